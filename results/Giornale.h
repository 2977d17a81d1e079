// SPDX-License-Identifier: GPL-3.0-or-later
// The local journal of finished results. Like a mail queue: a result is
// written here, durably, before the course folder is touched, and leaves
// only once both its rows are verified in the course folder. What is still
// here is delivered at the next start and after every later exercise,
// oldest first, each exactly once, with the moment its exercise ended.
#pragma once

#include "common/FileSistema.h"
#include "common/Servizi.h"
#include "results/Accoda.h"
#include "results/Percorso.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>

namespace tastiella {

inline constexpr std::string_view kFileBlocco = "DatiLett.lock";
inline constexpr std::string_view kFileLog = "tastiella.log";
inline constexpr std::string_view kEstensioneVoce = ".risultato";

// Where results are kept and sent: the file layer, the pupil's state folder
// (journal and log) and where the course folder is looked for.
struct AmbienteRisultati {
    FileSistema& file;
    std::filesystem::path cartellaStato;
    CartelleCorso cartelle{};
    // Reasons also go to standard error (the program), or only to the log.
    bool suStderr = true;
    // Results journaled by this run and not yet tried: only these can be
    // written without looking first whether they are already there.
    std::set<std::string> maiTentate{};
    unsigned prossima = 0;
    // The window's thread journals while a delivery thread may be sending:
    // this guards the two above.
    std::mutex guardia{};
    // Set when the program ends: a delivery under way gives up at its next
    // safe point (waiting for a lock, between two results) and leaves the
    // rest in the journal for the next start.
    std::atomic<bool> fermata{false};
};

enum class Salvataggio {
    Salvato,    // both rows verified in the course folder
    Conservato, // kept in the journal, to be delivered later
    Perso       // neither: the pupil is told to call the teacher
};

// $XDG_STATE_HOME/tastiella (by default ~/.local/state/tastiella).
std::filesystem::path CartellaStatoPredefinita();

// The program's own: POSIX files, the XDG folders, /etc/tastiella/percorso.txt.
AmbienteRisultati& AmbienteProgramma();

// The two result tables as the append protocol sees them.
const FormatoRighe& FormatoTesto();
const FormatoRighe& FormatoCsv();

// A line for the teacher: standard error and "tastiella.log" in the state folder.
void Annota(AmbienteRisultati& a, const std::string& messaggio);

// Writes one result into the journal: created exclusively under a temporary
// name, flushed, renamed into place and the folder flushed, so a crash never
// leaves half a result to deliver. Gives its name, or false and why.
bool ScriviNelGiornale(AmbienteRisultati& a, const DataOra& fine, const std::string& rigaTesto,
                       const std::string& rigaCsv, std::string& nome, std::string& motivo);

struct EsitoConsegna {
    int consegnati = 0;
    int inAttesa = 0;
    std::string motivo; // why some are still waiting
};

// Delivers what the journal holds, oldest first, under the course folder's
// lock; stops at the first failure so the order is kept. Failures go to the
// log.
EsitoConsegna ConsegnaGiornale(AmbienteRisultati& a, const std::filesystem::path& cartellaLavoro);

// What a crash left in the journal while an entry was being written (the
// temporary ".nuovo" files), once it is old enough that no writer can still
// be at work on it: a whole entry is put into place, to be delivered like
// any other; anything else is removed. Finished entries are never touched.
inline constexpr std::int64_t kEtaAvanzi = 3600;
void PulisciGiornale(AmbienteRisultati& a);

// Whether the journal still holds the result of that name.
bool NelGiornale(AmbienteRisultati& a, const std::string& nome);

// Appends the two rows straight to the course folder (when the journal
// cannot be written), under the same protocol.
bool ConsegnaDiretta(AmbienteRisultati& a, const std::filesystem::path& cartellaLavoro,
                     const std::string& rigaTesto, const std::string& rigaCsv, std::string& motivo);

} // namespace tastiella
