// SPDX-License-Identifier: GPL-3.0-or-later
// A temporary folder per test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

#include <stdlib.h>
#include <sys/stat.h>

namespace tastiella::test {

// Copies are deleted so that two objects can never remove the same folder twice.
class CartellaTemporanea {
public:
    // mkdtemp replaces the trailing XXXXXX in the buffer with a unique suffix and creates the
    // folder with owner-only permissions. If it fails, the constructor throws, so an object never
    // exists without its folder.
    CartellaTemporanea()
    {
        std::string modello =
            (std::filesystem::temp_directory_path() / "tastiella-prova-XXXXXX").string();
        if (!::mkdtemp(modello.data()))
            throw std::runtime_error("mkdtemp");
        percorso_ = modello;
    }
    // Every error goes into ec instead of throwing, so the destructor cannot throw. Symlinks are
    // skipped so that no folder outside the tree has its permissions changed.
    ~CartellaTemporanea()
    {
        std::error_code ec;
        // Read-only folders made by a test must become writable to be removed.
        for (auto it = std::filesystem::recursive_directory_iterator(percorso_, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_directory(ec) && !it->is_symlink(ec))
                ::chmod(it->path().c_str(), 0700);
        std::filesystem::remove_all(percorso_, ec);
    }
    CartellaTemporanea(const CartellaTemporanea&) = delete;
    CartellaTemporanea& operator=(const CartellaTemporanea&) = delete;

    const std::filesystem::path& percorso() const { return percorso_; }

private:
    std::filesystem::path percorso_;
};

// Returns the whole file byte for byte, with no newline translation; a file that cannot be opened
// gives an empty string.
inline std::string leggiTutto(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces any earlier content. Errors are not reported.
inline void scriviTutto(const std::filesystem::path& file, const std::string& byte)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << byte;
}

} // namespace tastiella::test
