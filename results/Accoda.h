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
#include <string>
#include <string_view>

namespace tastiella {

// What a shared table looks like to the appender: its header.
struct FormatoRighe {
    std::string intestazione; // with its line end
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

} // namespace tastiella
