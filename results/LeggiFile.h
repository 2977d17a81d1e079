// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a file that a pupil's account may have made or replaced: the
// course folder is writable by the class, so a name there may be a FIFO
// that never answers, a link to somebody else's file, a folder, or a table
// gigabytes long. Such a file is opened without following a link and
// without blocking, read only when it is a regular file, and never beyond a
// bound; what it is instead is told, so the teacher can be told.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace tastiella {

// Why a file was not read.
enum class Rifiuto {
    Nessuno,      // read
    Manca,        // nothing by that name
    Collegamento, // a symbolic link
    Fifo,
    Cartella,
    Speciale,     // a device or a socket
    TroppoGrande, // more bytes than the bound
    Errore,       // the system refused (permissions, I/O): see the error
};

struct EsitoApertura {
    Rifiuto rifiuto = Rifiuto::Nessuno;
    int errore = 0;               // errno, with Rifiuto::Errore
    std::uint64_t dimensione = 0; // as found, also when too large
    bool operator==(const EsitoApertura&) const = default;
};

// A regular file open for reading, or why not. Never blocks and never
// follows a link as the last part of the name.
class FileInLettura {
public:
    FileInLettura(const std::filesystem::path& file, std::uint64_t massimo);
    ~FileInLettura();
    FileInLettura(const FileInLettura&) = delete;
    FileInLettura& operator=(const FileInLettura&) = delete;

    bool aperto() const { return fd_ >= 0; }
    const EsitoApertura& esito() const { return esito_; }
    std::uint64_t dimensione() const { return esito_.dimensione; }
    std::uint64_t dispositivo() const { return dispositivo_; }
    std::uint64_t inode() const { return inode_; }

    // Up to n bytes from pos into dati; fewer only at the end of the file or
    // on an error. Returns how many.
    std::size_t leggiA(std::uint64_t pos, char* dati, std::size_t n) const;
    std::string leggiA(std::uint64_t pos, std::size_t n) const;

private:
    int fd_ = -1;
    EsitoApertura esito_;
    std::uint64_t dispositivo_ = 0, inode_ = 0;
};

struct TestoLetto {
    EsitoApertura esito;
    std::string byte; // empty unless read
};

// A small file read whole, at most `massimo` bytes: one that is larger, or
// grows past the bound while it is read, is refused as TroppoGrande.
TestoLetto LeggiFilePiccolo(const std::filesystem::path& file, std::size_t massimo);

} // namespace tastiella
