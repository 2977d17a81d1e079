// SPDX-License-Identifier: GPL-3.0-or-later
// Gathering a class's drops into its tables, as a teacher's account (or a
// service account) does it: every drop a pupil's game left in "consegne" is
// checked as the hostile input it may be, kept in the teachers' archive,
// and its rows appended to "DatiLett.txt", "DatiLett.csv" and
// "DatiTasti.csv" in their own formats, each once, in the order the
// exercises ended. The archive keeps every gathered drop (and who dropped
// it), so the tables can be rebuilt from it and a row removed from them
// does not go unnoticed.
#pragma once

#include "common/FileSistema.h"
#include "common/Servizi.h"
#include "results/Cassetta.h"
#include "results/Giornale.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tastiella {

// In the course folder, the teachers' own.
inline constexpr std::string_view kCartellaArchivio = "archivio";
// In the archive: a copy of every gathered drop, and the ledger that says
// which drops were gathered and which were set aside, and why.
inline constexpr std::string_view kCartellaArchivioConsegne = "consegne";
inline constexpr std::string_view kFileRaccolte = "raccolte.txt";
// Copies of the tables taken when an open folder was made a protected one:
// their rows are part of what a rebuild restores.
inline constexpr std::string_view kInizioCopiaTabelle = "prima-della-protezione-";

// Drops looked at in one round; more wait for the next (a pupil who made
// ten thousand files slows nobody down for long).
inline constexpr std::size_t kMassimoPerGiro = 2000;

struct EsitoRaccolta {
    int raccolte = 0;
    int scartate = 0;
    // Drops left for a later round (the round's bound, or a failure).
    int restano = 0;
    // One line per drop set aside this round: its name, its account, why.
    std::vector<std::string> messeDaParte;
    // Why the gathering stopped; the rest waits for the next round.
    std::string errore;
    bool ok() const { return errore.empty(); }
};

// Whether the course folder has a drop to gather from.
bool HaCassetta(FileSistema& fs, const std::filesystem::path& cartella);

// One round of gathering under the folder's lock. A drop is kept in the
// archive before its rows go into the tables, and marked gathered in the
// ledger after: a round killed at any moment is finished by the next one,
// nothing lost and nothing twice. A drop that is not a whole result of the
// game, not a regular file with one name, too large, or named for another
// account is set aside with its reason in the ledger and never stops the
// others. Gathered drops are removed where this account may (a service
// account owning the drop folder); elsewhere the ledger keeps them apart.
EsitoRaccolta Raccogli(FileSistema& fs, const std::filesystem::path& cartella,
                       const std::atomic<bool>* fermata = nullptr);

// The archive's gathered drops, oldest exercise first.
std::vector<Consegna> LeggiArchivio(FileSistema& fs, const std::filesystem::path& cartella,
                                    std::string& errore);

// What the ledger says of drops set aside: one line each.
std::vector<std::string> LeggiMesseDaParte(FileSistema& fs, const std::filesystem::path& cartella);

struct EsitoRicostruzione {
    int mancanti = 0; // rows of the archive not found in the tables
    int aggiunte = 0; // of them, appended now
    std::string errore;
    bool ok() const { return errore.empty(); }
};

// The rows of every gathered drop (and of the tables' copies taken when the
// folder was protected) that the tables no longer hold: counted, and with
// `scrivi` appended again, under the folder's lock, in the order the
// exercises ended. Rows still there are never touched.
EsitoRicostruzione Ricostruisci(FileSistema& fs, const std::filesystem::path& cartella,
                                bool scrivi);

} // namespace tastiella
