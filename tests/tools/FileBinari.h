// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers the generator tests share: whole-file reads and running a
// generator into a scratch folder.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace tastiella::prova {

inline std::vector<std::uint8_t> leggiFile(const std::filesystem::path& percorso)
{
    std::ifstream f(percorso, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline std::filesystem::path cartellaDati()
{
    return TASTIELLA_DATI;
}

// A fresh, empty scratch folder per test.
inline std::filesystem::path cartellaTemporanea(const std::string& nome)
{
    auto p = std::filesystem::temp_directory_path() /
             ("tastiella-" + nome + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}

inline int esegui(const std::string& programma, const std::filesystem::path& argomento)
{
    const std::string comando = "'" + programma + "' '" + argomento.string() + "'";
    return std::system(comando.c_str());
}

} // namespace tastiella::prova
