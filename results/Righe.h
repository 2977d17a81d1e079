// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of the result tables, as the bytes that go into the files:
// Windows-1252, carriage return and line feed at the end of every row.
#pragma once

#include "common/ContaTasti.h"
#include "common/Messaggio.h"
#include "common/Servizi.h"

#include <optional>
#include <string>
#include <string_view>

namespace tastiella {

inline constexpr std::string_view kFileTesto = "DatiLett.txt";
inline constexpr std::string_view kFileCsv = "DatiLett.csv";
// The keys of each exercise, letter by letter, beside the two tables.
inline constexpr std::string_view kFileTasti = "DatiTasti.csv";

inline constexpr std::string_view kFineRiga = "\r\n";
inline constexpr char kSeparatoreCsv = ';';

// The exercise's name is this followed by the level.
inline constexpr std::string_view kPrefissoEsercizio = " Tastiella Liv";

// One column of "DatiLett.txt": its header text and width, the width of the
// data field and the label that starts the data field.
struct ColonnaTesto {
    std::string_view intestazione;
    std::size_t larghezzaIntestazione;
    std::size_t larghezzaDati;
    std::string_view etichetta;
};
// The header's second and third columns are 21 and 10 wide, the data rows'
// 22 and 9; both put the fourth at 57.
inline constexpr ColonnaTesto kColonneTesto[] = {
    {"Nome alunno ", 25, 25, ""}, {"Esercizio", 21, 22, ""},  {"Punti-B/m ", 10, 9, "B/m:"},
    {"Errori", 10, 10, "Err:"},   {"Data   Ora", 20, 20, ""}, {"Avanzamento", 5, 5, "Av:"},
};
enum ColonnaRisultato { cNome, cEsercizio, cBattute, cErrori, cDataOra, cAvanzamento, kNumColonne };

// The header fields of "DatiLett.csv", in order.
inline constexpr std::string_view kIntestazioniCsv[kNumColonne] = {
    "Nome alunno", "Esercizio", "Punti-B/m", "Errori", "Data", "Avanzamento"};

// The header fields of the register's CSV exports for a spreadsheet: the
// class table, and one pupil's exercises.
inline constexpr std::string_view kIntestazioniCsvClasse[] = {
    "Alunno",     "Esercizi",     "Livello massimo",      "Ultimo esercizio",     "Livello ultimo",
    "B/m ultimo", "B/m migliore", "B/m mediana ultimi 5", "Errori per esercizio", "Tendenza",
    "Da seguire"};
inline constexpr std::string_view kIntestazioniCsvStoria[] = {"Alunno", "Data",   "Livello",
                                                              "B/m",    "Errori", "Frasi"};

// "mm-dd-yyyy hh:mm:ss": 19 characters.
inline constexpr std::size_t kLunghezzaDataOra = 19;

// A leading character that makes a spreadsheet take a name for a formula;
// such a name is written after an apostrophe.
inline constexpr std::string_view kInizioFormula = "=+-@";
inline constexpr char kDisinnesco = '\'';

// One finished exercise as it is recorded. Texts are UTF-8.
struct EsitoEsercizio {
    std::string NomeAlunno;
    std::string NomeEsercizio;
    int battuteMinuto = 0;
    int Errori = 0;
    int NumFrase = 0;
    // For "DatiTasti.csv".
    int Battute = 0;
    double Secondi = 0;
    ContaTasti Tasti{};
};

// Cut or filled with spaces at the end to exactly n bytes.
std::string RiempiByte(std::string_view byte, std::size_t n);

// "mm-dd-yyyy hh:mm:ss", whatever the regional settings.
std::string DataOraRiga(const DataOra& quando);
// The date and time of a row read back: exactly that form, a real calendar
// date, a time of the 24-hour clock. Nothing otherwise.
std::optional<DataOra> LeggiDataOra(std::string_view testo);

// "DatiLett.txt": fixed-width columns (kColonneTesto).
std::string IntestazioneTesto();
std::string RigaTesto(const EsitoEsercizio& esito, const DataOra& quando);

// "DatiLett.csv": fields separated by kSeparatoreCsv.
std::string IntestazioneCsv();
std::string RigaCsv(const EsitoEsercizio& esito, const DataOra& quando);

// A pupil's name (UTF-8) with every run of characters Windows-1252 lacks
// written in Latin letters the code page has, by ICU's transliterators:
// letters with other marks become their base letters ("Nguyễn" ->
// "Nguyen", "Ștefănescu" -> "Stefanescu"), Cyrillic takes the BGN
// romanisation ("Жуков" -> "Zhukov"), any other script its Latin form
// ("Αλέξανδρος" -> "Alexandros"); only what none of them can write becomes
// "?". Characters of the code page, controls and invalid bytes pass as they
// are.
std::string TraslitteraNome(std::string_view utf8);
// The same rule carried to every character outside ASCII, the code page's
// letters too, for comparing names: "Niccolò Müller" -> "Niccolo Muller",
// "Straße" -> "Strasse", "Ștefănescu" -> "Stefanescu", "D’Amico" ->
// "D'Amico", and so a name and what the tables hold for it come out the
// same. Case is kept; what the code page lacks after it becomes "?".
// The register folds names through it.
std::string NomeSenzaSegni(std::string_view utf8);
// A pupil's name as Windows-1252 bytes for both tables, transliterated as
// above. Tab and control characters are kept here, for campoNomeCsv to see;
// Spazi() turns them into spaces.
std::string NomeCp1252(std::string_view utf8);
// Control characters (Tab, CR, LF, ESC, ...) turned into spaces: a Tab would
// split the column of a tab-separated import, ESC would run as a terminal
// escape when the table is shown.
std::string Spazi(std::string byte);

// "DatiTasti.csv", in the style of "DatiLett.csv": the pupil, the exercise
// and the moment of its row there, then the whole seconds of the exercise
// clock, the right keys, the wrong ones, the phrases played; "Lettere",
// each letter asked for as "a:12/1" (asked 12 times, a wrong key once in
// its place), a space as "_"; "Confusioni", for each letter the
// kConfusioniPerLettera keys most often typed in its place, as "a>s:3".
// Keys without a letter of their own are named "Esc", "BS", "Invio",
// "Tab" or "#" and their code. Wrong keys between phrases are in Errori
// and in no letter.
inline constexpr std::string_view kIntestazioniTasti[] = {"Nome alunno", "Esercizio", "Data",
                                                          "Secondi",     "Battute",   "Errori",
                                                          "Frasi",       "Lettere",   "Confusioni"};
inline constexpr std::size_t kConfusioniPerLettera = 3;
// The keys without a letter of their own: their Windows-1252 code, their
// name in the file, and how a teacher reads them.
struct NomeTasto {
    int codice;
    std::string_view nelFile, leggibile;
};
inline constexpr NomeTasto kNomiTasti[] = {{8, "BS", DA_TRADURRE("Tasti", "Backspace")},
                                           {9, "Tab", DA_TRADURRE("Tasti", "Tab")},
                                           {13, "Invio", DA_TRADURRE("Tasti", "Invio")},
                                           {27, "Esc", DA_TRADURRE("Tasti", "Esc")},
                                           {' ', "_", DA_TRADURRE("Tasti", "spazio")}};
std::string IntestazioneTasti();
std::string RigaTasti(const EsitoEsercizio& esito, const DataOra& quando);

// A Windows-1252 field made safe for the table: quoted (inner quotes doubled)
// when it holds ";", a double quote or a line end.
std::string CampoCsv(std::string_view byte);
// The pupil's name (Windows-1252) as a field: also kept from being taken for
// a formula by a spreadsheet when it starts with "=", "+", "-", "@", Tab or
// carriage return; control characters become spaces.
std::string CampoNomeCsv(std::string_view byte);

} // namespace tastiella
