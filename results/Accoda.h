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

// The lock file beside the shared files, taken by creating it exclusively:
// the one lock that every file system honours across machines. It holds
// "HOST PROCESS TIME IDENTITY" (FileSistema::identita), for the teacher and
// for the stale rule. A lock is stale:
//  - when its process is gone, judged only where the host name and the
//    identity are both our own (a lab cloned from one image shares host
//    names, and a process number means nothing on another system);
//  - when it stays byte for byte the same for kScadenzaBlocco seconds of our
//    own clock (clocks of a lab disagree, so another system's time is never
//    compared with ours). A holder rewrites its time every kRinnovoBlocco
//    seconds while it holds the lock, so only a holder that stopped (a
//    crash, a suspended laptop, a stalled network) goes stale this way;
//  - when it is empty for kScadenzaVuoto seconds: a writer killed right
//    after creating it, or a release where the name could not be removed.
// A live holder of this machine, with a time of ours that is neither in the
// future nor older than kVitaBloccoVivo seconds, is not judged by the
// unchanged rule: a share may hold back the removal of a released lock, and
// breaking it then would let two writers in at once.
//
// Whoever breaks a lock removes it; in a sticky folder, where only its owner
// may, it takes it over by rewriting its content under the file lock. A
// holder whose lock was broken (it paused past the limit) finds out through
// ancoraNostro() and writes nothing.
inline constexpr double kScadenzaBlocco = 10.0;
inline constexpr double kRinnovoBlocco = 2.0;
inline constexpr double kScadenzaVuoto = 1.0;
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

    // Whether the lock file still holds what this holder last wrote there;
    // when kRinnovoBlocco seconds have passed since, its time is written
    // anew. False, with the reason, when it was taken or cannot be renewed.
    bool ancoraNostro(std::string& perche);

private:
    std::string contenutoAdesso();
    bool prendiScaduto(const std::string& presente);
    int scriviContenuto(int fd, const std::string& contenuto);

    FileSistema& fs_;
    std::filesystem::path file_;
    std::string contenuto_;
    double scrittoA_ = 0;
    bool preso_ = false;
    std::string motivo_;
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
