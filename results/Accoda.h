// SPDX-License-Identifier: GPL-3.0-or-later
// Appending to a file shared by a whole class: several pupils, on several
// machines, may finish at the same moment and write to the same course
// folder, which may be a network share (SMB, NFS), a FAT stick or a folder
// where locks do not reach the other machines.
#pragma once

#include "common/FileSistema.h"

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tastiella {

// What a shared table looks like, to tell a row cut short by a writer that
// died from a whole row that only lacks its line end.
struct FormatoRighe {
    std::string intestazione; // with its line end
    bool (*rigaIntera)(std::string_view senzaFineRiga) = nullptr;
};

struct EsitoAccoda {
    bool ok = false;
    bool giaPresente = false; // the very row was already in the file: nothing written
    std::string motivo;       // why not, when !ok
};

// The lock file beside the shared files, taken by creating it exclusively:
// the one lock that every file system honours across machines. It holds the
// machine, the process and the time, for the teacher and for the stale rule.
// A lock is stale when its process is gone (same machine), or when it has
// stayed byte for byte the same for kScadenzaBlocco seconds of our own clock
// (another machine: clocks of a lab disagree, so its time is never compared
// with ours). Holders keep it for milliseconds, but a share can keep one
// much longer: an NFS server holds back the removal of a lock file that
// another machine has open until that machine gives up its delegation,
// ten seconds and more when the call back to it fails. So a holder of this
// machine whose process is alive, with a time of ours less than
// kVitaBloccoVivo seconds old, is never judged stale by the unchanged rule:
// breaking it would let two writers in at once, and a row written at an
// end one of them has not seen yet overwrites another. Past that age it is
// taken for a crashed holder whose number another process got.
inline constexpr double kScadenzaBlocco = 10.0;
inline constexpr std::int64_t kVitaBloccoVivo = 120;
// How long a writer waits for the lock before it gives up for this time.
inline constexpr double kAttesaBlocco = 15.0;

class BloccoCartella {
public:
    // Waits at most attesaMassima seconds; gives up at once, without the
    // lock, when `fermata` becomes true (the program is ending).
    BloccoCartella(FileSistema& fs, std::filesystem::path file,
                   double attesaMassima = kAttesaBlocco,
                   const std::atomic<bool>* fermata = nullptr);
    ~BloccoCartella();
    BloccoCartella(const BloccoCartella&) = delete;
    BloccoCartella& operator=(const BloccoCartella&) = delete;

    bool preso() const { return preso_; }
    const std::string& motivo() const { return motivo_; }

private:
    FileSistema& fs_;
    std::filesystem::path file_;
    std::string contenuto_;
    bool preso_ = false;
    std::string motivo_;
};

// Appends one row (with its line end) to the file, creating it with the
// header when missing; an existing empty file gets the header too. Call it
// holding the folder's BloccoCartella. With `cercaPrima`, a row already
// present byte for byte as a whole line is not written again: that is how a
// delivery retried after a crash or a failed read-back stays exactly once.
// Waiting for another program's lock on the file ends when `fermata` is set.
EsitoAccoda AccodaRiga(FileSistema& fs, const std::filesystem::path& file,
                       const FormatoRighe& formato, std::string_view riga, bool cercaPrima,
                       const std::atomic<bool>* fermata = nullptr);

// A short description of an errno value, for the log.
std::string DescriviErrore(int errore);

// Creates the file with the given contents only if nothing by that name
// exists; an existing file (or link) is left untouched. Returns whether it
// created and wrote the whole file.
bool CreaSeManca(const std::filesystem::path& file, std::string_view contenuto) noexcept;

// The first bytes of a regular file, at most `massimo`; nothing when it
// cannot be opened or is not a regular file.
std::optional<std::string> InizioFile(const std::filesystem::path& file,
                                      std::size_t massimo) noexcept;

} // namespace tastiella
