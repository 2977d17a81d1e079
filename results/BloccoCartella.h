// SPDX-License-Identifier: GPL-3.0-or-later
// The lock of a shared course folder: a file beside the result files that
// one writer of the whole class holds while it appends.
#pragma once

#include "common/FileSistema.h"

#include <atomic>
#include <filesystem>
#include <string>

namespace tastiella {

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
inline constexpr double kScadenzaVuoto = 3.0;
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
    // What a waiter has seen of a held lock: its content, and since when.
    struct Sguardo {
        std::string visto;
        double vistoDa = 0;
        bool primaVolta = true;
    };
    // Creates the lock file with our content; false with the error when
    // it cannot (EEXIST: someone holds it).
    bool creaNostro(int& errore);
    // Reads who holds the lock into `presente`; false when it has just gone.
    bool leggiPresente(std::string& presente);
    // Whether the lock holding `presente` is stale: its holder's process gone
    // (on this very system), or its content unchanged for longer than the rule.
    bool giudicaScaduto(const std::string& presente, const std::string& io, const std::string& mia,
                        Sguardo& s);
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

// A short description of an errno value, for the log.
std::string DescriviErrore(int errore);
// What stands by a name that is no regular file: "è una cartella".
std::string DescriviTipo(TipoFile t);

} // namespace tastiella
