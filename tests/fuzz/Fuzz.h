// SPDX-License-Identifier: GPL-3.0-or-later
// What the file fuzzers share: a check that stops the run where it fails,
// and one temporary folder for the whole run.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#define CONTROLLA(c)                                                                               \
    do {                                                                                           \
        if (!(c))                                                                                  \
            __builtin_trap();                                                                      \
    } while (0)

namespace tastiella {

// A folder made once, on first use, under the system's temporary folder.
inline std::filesystem::path cartellaFuzz(const char* nome)
{
    std::string modello = (std::filesystem::temp_directory_path() / nome).string() + "-XXXXXX";
    if (!::mkdtemp(modello.data()))
        std::abort();
    return modello;
}

} // namespace tastiella
