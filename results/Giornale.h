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
#include "results/Righe.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tastiella {

inline constexpr std::string_view kFileBlocco = "DatiLett.lock";
inline constexpr std::string_view kFileLog = "tastiella.log";
// The log is set aside as "tastiella.log.1" (one generation) past this size.
inline constexpr std::int64_t kLogMassimo = 1024 * 1024;
inline constexpr std::string_view kEstensioneVoce = ".risultato";

// How much a line for the system's log matters.
enum class Gravita {
    Notizia, // kept results delivered at last
    Avviso,  // a result kept, a folder that cannot be written, a file refused
    Errore   // a result lost
};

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
    // The machine's log, where an IT person looks across a lab's machines
    // (the program's: syslog, identifier "tastiella"); none when empty.
    std::function<void(Gravita, const std::string&)> sistema{};
};

// One finished exercise as the course folder receives it: a row for each
// result file, and the course folder it was finished for. It travels as one
// value from the closing step through the journal to the files.
struct RigaPerFile {
    std::string file; // its name in the course folder: "DatiLett.txt"
    std::string riga; // with its line end, in the file's own bytes
    bool operator==(const RigaPerFile&) const = default;
};
struct Risultato {
    // The course folder's prefix when the exercise ended, made absolute: a
    // kept result goes there and to no other class's folder. Empty for an
    // entry journaled by an older game: where percorso.txt names at delivery.
    std::string corso;
    std::vector<RigaPerFile> righe;
};

// A journal entry's text: "Tastiella risultato 2", the course folder, then a
// line per row, "FILE<Tab>ROW". A dropped result is the same text.
std::string TestoVoce(const Risultato& r);
// An entry's text made into a result; nothing for a text that is none (also
// the two-row entries of an older game are read).
std::optional<Risultato> LeggiTestoVoce(std::string_view testo);

enum class Salvataggio {
    Salvato,    // every row verified in the course folder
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
// The format of a result file by its name (no header for one unknown here).
const FormatoRighe& FormatoDi(std::string_view file);

// The result of one exercise, with the course folder that percorso.txt (or
// the system's default) names now, relative to the working folder.
Risultato RisultatoDi(AmbienteRisultati& a, const std::filesystem::path& cartellaLavoro,
                      const EsitoEsercizio& esito, const DataOra& fine);

// A line for the teacher: standard error, "tastiella.log" in the state
// folder and the machine's log.
void Annota(AmbienteRisultati& a, const std::string& messaggio, Gravita gravita = Gravita::Avviso);
// A result that could be neither kept nor delivered: its rows go to the log
// whole, for the teacher to copy by hand.
void AnnotaPerso(AmbienteRisultati& a, const std::string& perche, const Risultato& r);

// Writes one result into the journal: created exclusively under a temporary
// name, flushed, renamed into place and the folder flushed, so a crash never
// leaves half a result to deliver. Gives its name, or false and why.
bool ScriviNelGiornale(AmbienteRisultati& a, const DataOra& fine, const Risultato& r,
                       std::string& nome, std::string& motivo);

struct EsitoConsegna {
    int consegnati = 0;
    int inAttesa = 0;
    std::string motivo; // why some are still waiting
};

// Delivers what the journal holds to the course folder each result was
// finished for, oldest first, under that folder's lock; for a folder, stops
// at the first failure so the order is kept. Failures go to the log, with
// the folders that cannot be reached, and so do results delivered after
// they had to wait.
EsitoConsegna ConsegnaGiornale(AmbienteRisultati& a, const std::filesystem::path& cartellaLavoro);

// What a crash left in the journal while an entry was being written (the
// temporary ".nuovo" files), once it is old enough that no writer can still
// be at work on it: a whole entry is put into place, to be delivered like
// any other; anything else is removed. Finished entries are never touched.
inline constexpr std::int64_t kEtaAvanzi = 3600;
void PulisciGiornale(AmbienteRisultati& a);

// Whether the journal still holds the result of that name.
bool NelGiornale(AmbienteRisultati& a, const std::string& nome);

// Appends the rows straight to the course folder (when the journal cannot
// be written), under the same protocol: as one append, ok or the first
// failure's reason.
EsitoAccoda ConsegnaDiretta(AmbienteRisultati& a, const Risultato& r);

} // namespace tastiella
