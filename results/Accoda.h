// SPDX-License-Identifier: GPL-3.0-or-later
// Appending to a file shared by a whole class: several pupils, on several
// machines, may finish at the same moment and write to the same course
// folder, which may be a network share (SMB, NFS), a FAT stick or a folder
// where locks do not reach the other machines.
#pragma once

#include "common/FileSistema.h"
#include "results/BloccoCartella.h"

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tastiella {

// What a shared table looks like: its header, and how a reader tells a whole
// row from a piece of one.
struct FormatoRighe {
    std::string intestazione; // with its line end
    bool (*rigaIntera)(std::string_view senzaFineRiga) = nullptr;
};

struct EsitoAccoda {
    bool ok = false;
    bool giaPresente = false; // the very row was already in the file: nothing written
    std::string motivo;       // why not, when !ok
};

// Appends one row (with its line end) to the file, creating it with the
// header when missing; an existing empty file gets the header too. `blocco`
// is the folder's lock, held: it is checked to be still ours right before
// anything is written and again after. With `cercaPrima`, a row already
// present as a whole line (with either line end) is not written again: that
// is how a delivery retried after a crash or a failed read-back stays
// exactly once. Waiting for another program's lock on the file ends when
// `fermata` is set.
EsitoAccoda AccodaRiga(FileSistema& fs, BloccoCartella& blocco, const std::filesystem::path& file,
                       const FormatoRighe& formato, std::string_view riga, bool cercaPrima,
                       const std::atomic<bool>* fermata = nullptr);

// Creates the file with the given contents only if nothing by that name
// exists; an existing file (or link) is left untouched. Returns whether it
// created and wrote the whole file.
bool CreaSeManca(const std::filesystem::path& file, std::string_view contenuto) noexcept;

// The first bytes of a regular file, at most `massimo`; nothing when it
// cannot be opened or is not a regular file. Only memory running out throws.
std::optional<std::string> InizioFile(const std::filesystem::path& file, std::size_t massimo);

} // namespace tastiella
