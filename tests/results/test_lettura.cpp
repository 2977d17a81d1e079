// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/Lettura.h"
#include "results/Righe.h"
#include "tests/support/CartellaTemporanea.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace tastiella {
namespace {

using test::CartellaTemporanea;
using test::leggiTutto;
using test::scriviTutto;

struct Atteso {
    std::string nome;
    int livello, battute, errori, frasi;
    DataOra quando;
};

struct CasoLettura {
    const char* nome;
    FormatoRisultati formato;
    std::string byte; // one line, without its line end
    std::optional<Atteso> atteso;
};

void PrintTo(const CasoLettura& c, std::ostream* os)
{
    *os << c.nome;
}

class LetturaRigaTest : public ::testing::TestWithParam<CasoLettura> {};

TEST_P(LetturaRigaTest, ReadsEveryWayTheGameHasWrittenARow)
{
    const auto& c = GetParam();
    const auto r =
        c.formato == FormatoRisultati::Csv ? LeggiRigaCsv(c.byte) : LeggiRigaTesto(c.byte);
    ASSERT_EQ(r.has_value(), c.atteso.has_value());
    if (!r)
        return;
    EXPECT_EQ(r->nome, c.atteso->nome);
    EXPECT_EQ(r->livello, c.atteso->livello);
    EXPECT_EQ(r->battuteMinuto, c.atteso->battute);
    EXPECT_EQ(r->errori, c.atteso->errori);
    EXPECT_EQ(r->frasi, c.atteso->frasi);
    EXPECT_EQ(DataOraRiga(r->quando), DataOraRiga(c.atteso->quando));
}

constexpr auto Csv = FormatoRisultati::Csv;
constexpr auto Txt = FormatoRisultati::Testo;
const DataOra k7Marzo{2006, 3, 7, 9, 5, 30};
const std::string kCodaTxt = " Tastiella Liv3       B/m:44   Err:2     03-07-2006 09:05:30 Av:4 ";

INSTANTIATE_TEST_SUITE_P(
    Casi, LetturaRigaTest,
    ::testing::Values(
        // Older copies: Windows-1252, nothing quoted.
        CasoLettura{"OldCsvWindows1252", Csv,
                    "Niccol\xF2 Luc\xE0; Tastiella Liv3;44;2;03-07-2006 09:05:30;4",
                    Atteso{"Niccolò Lucà", 3, 44, 2, 4, k7Marzo}},
        CasoLettura{"OldCsvSemicolonInNameShiftsFields", Csv,
                    "Rossi;Mario; Tastiella Liv10;120;0;12-31-2025 23:59:59;7",
                    Atteso{"Rossi;Mario", 10, 120, 0, 7, {2025, 12, 31, 23, 59, 59}}},
        CasoLettura{"QuotedSemicolonAndQuotes", Csv,
                    "\"Verdi; \"\"Gigi\"\"\"; Tastiella Liv3;44;2;03-07-2006 09:05:30;4",
                    Atteso{"Verdi; \"Gigi\"", 3, 44, 2, 4, k7Marzo}},
        CasoLettura{"DefusedFormula", Csv,
                    "\"'=HYPERLINK(\"\"x\"\";1)\"; Tastiella Liv3;44;2;03-07-2006 09:05:30;4",
                    Atteso{"=HYPERLINK(\"x\";1)", 3, 44, 2, 4, k7Marzo}},
        CasoLettura{"DefusedLeadingTab", Csv, "'\tNeri; Tastiella Liv3;44;2;03-07-2006 09:05:30;4",
                    Atteso{" Neri", 3, 44, 2, 4, k7Marzo}},
        CasoLettura{"DefusedLeadingTabWrittenAsSpace", Csv,
                    "' Neri; Tastiella Liv3;44;2;03-07-2006 09:05:30;4",
                    Atteso{" Neri", 3, 44, 2, 4, k7Marzo}},
        CasoLettura{"ApostropheOfTheNameKept", Csv,
                    "'Ndrina; Tastiella Liv3;44;2;03-07-2006 09:05:30;4",
                    Atteso{"'Ndrina", 3, 44, 2, 4, k7Marzo}},
        CasoLettura{"Utf8SavedByAnEditor", Csv,
                    "\xEF\xBB\xBFNiccol\xC3\xB2; Tastiella Liv3;44;2;03-07-2006 09:05:30;4",
                    Atteso{"Niccolò", 3, 44, 2, 4, k7Marzo}},
        CasoLettura{"QuotedNameWithMoreFieldsIsForeign", Csv,
                    "\"Rossi\";x; Tastiella Liv3;44;2;03-07-2006 09:05:30;4", std::nullopt},
        CasoLettura{"TornCsvRowGluedToTheNext", Csv,
                    "Rossi Mario; Tastiella Liv3;4Bianchi; Tastiella Liv3;44;2;03-07-2006 "
                    "09:05:30;4",
                    std::nullopt},
        // Cut inside the exercise: the torn piece's " Tastiella Li" is no
        // part of the next pupil's name.
        CasoLettura{"OldCsvTornInTheExerciseGluedToTheNext", Csv,
                    "Bianchi Luca; Tastiella LiRossi Mario; Tastiella Liv2;30;3;09-22-2025 "
                    "09:00:00;4",
                    std::nullopt},
        CasoLettura{"OldCsvTornAfterTheSeparatorGluedToTheNext", Csv,
                    "Bianchi Luca; TastRossi Mario; Tastiella Liv2;30;3;09-22-2025 09:00:00;4",
                    std::nullopt},
        CasoLettura{"OldCsvSemicolonThenAShortWordStaysAName", Csv,
                    "Rossi; Tas; Tastiella Liv2;30;3;09-22-2025 09:00:00;4",
                    Atteso{"Rossi; Tas", 2, 30, 3, 4, {2025, 9, 22, 9, 0, 0}}},
        CasoLettura{"TeachersNoteInCsv", Csv, "Nota: Rossi assente dal 3 al 10 marzo;;;;;",
                    std::nullopt},
        CasoLettura{"CsvCutShort", Csv, "Rossi Mario; Tastiella Liv3;44;2;03-07-2006 09:0",
                    std::nullopt},
        CasoLettura{"NoSuchDay", Csv, "Rossi; Tastiella Liv3;44;2;02-30-2006 09:05:30;4",
                    std::nullopt},
        CasoLettura{"ForeignLine", Csv, "questa riga non \xE8 del gioco", std::nullopt},
        CasoLettura{"OtherProgramsExercise", Csv, "Rossi;Lezione 3;44;2;03-07-2006 09:05:30;4",
                    std::nullopt},
        CasoLettura{"OldTxtRow", Txt, "Niccol\xF2 Luc\xE0             " + kCodaTxt,
                    Atteso{"Niccolò Lucà", 3, 44, 2, 4, k7Marzo}},
        CasoLettura{"TxtNameCutAt25", Txt, "Tagliaferri Bartolomeo Gi" + kCodaTxt,
                    Atteso{"Tagliaferri Bartolomeo Gi", 3, 44, 2, 4, k7Marzo}},
        CasoLettura{"TxtSemicolonIsHarmless", Txt, "Verdi; \"Gigi\"            " + kCodaTxt,
                    Atteso{"Verdi; \"Gigi\"", 3, 44, 2, 4, k7Marzo}},
        CasoLettura{"TxtFillSpacesDroppedByAnEditor", Txt,
                    "Rossi Mario              " + kCodaTxt.substr(0, kCodaTxt.size() - 1),
                    Atteso{"Rossi Mario", 3, 44, 2, 4, k7Marzo}},
        CasoLettura{"TxtUtf8NameIs25Characters", Txt,
                    "Niccol\xC3\xB2 Luc\xC3\xA0             " + kCodaTxt,
                    Atteso{"Niccolò Lucà", 3, 44, 2, 4, k7Marzo}},
        CasoLettura{"TxtTornRowGluedToTheNext", Txt,
                    "Rossi Mario               Tastiella LivBianchi Luca             " + kCodaTxt,
                    std::nullopt},
        CasoLettura{"TxtCutShort", Txt, "Rossi Mario               Tastiella Liv3       B/m:44",
                    std::nullopt},
        CasoLettura{"TxtHeaderIsNoRow", Txt,
                    "Nome alunno              Esercizio            Punti-B/m Errori    Data   "
                    "Ora          Avanz",
                    std::nullopt}),
    [](const auto& info) { return std::string(info.param.nome); });

// What the game writes now reads back as it was meant.
TEST(Lettura, RowsWrittenByTheGameReadBackWhole)
{
    const EsitoEsercizio esiti[] = {
        {"Rossi Mario", " Tastiella Liv3", 44, 2, 4},
        {"Tagliaferri Bartolomeo Giovanni", " Tastiella Liv10", 120, 0, 7},
        {"Verdi; \"Gigi\"", " Tastiella Liv1", 5, 11, 4},
        {"=1+2", " Tastiella Liv2", 0, 0, 4},
        {"Niccolò", " Tastiella Liv9", 99999, 123, 7},
    };
    for (const auto& e : esiti) {
        SCOPED_TRACE(e.NomeAlunno);
        auto csv = RigaCsv(e, k7Marzo);
        csv.resize(csv.size() - 2);
        const auto r = LeggiRigaCsv(csv);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->nome, e.NomeAlunno);
        EXPECT_EQ(r->esercizio, e.NomeEsercizio);
        EXPECT_EQ(r->battuteMinuto, e.battuteMinuto);
        EXPECT_EQ(r->errori, e.Errori);
        EXPECT_EQ(r->frasi, e.NumFrase);
        EXPECT_EQ(DataOraRiga(r->quando), DataOraRiga(k7Marzo));
        auto txt = RigaTesto(e, k7Marzo);
        txt.resize(txt.size() - 2);
        const auto t = LeggiRigaTesto(txt);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->nome,
                  e.NomeAlunno.substr(0, e.NomeAlunno.size() > 25 ? 25 : std::string::npos));
        EXPECT_EQ(t->battuteMinuto, e.battuteMinuto);
    }
}

std::string righeCsv(const char* fine)
{
    std::string s = "Nome alunno;Esercizio;Punti-B/m;Errori;Data;Avanzamento";
    s += fine;
    s += "Rossi; Tastiella Liv1;20;5;09-15-2025 09:00:00;4";
    s += fine;
    s += "\"Neri";
    s += fine;
    s += "Luca\"; Tastiella Liv2;30;1;09-15-2025 09:10:00;4";
    s += fine;
    s += "questa no";
    s += fine;
    s += "Bianchi; Tastiella Liv3;40;0;09-16-2025 09:00:00;5";
    s += fine;
    return s;
}

// Byte-level files: line ends, a name split by a quoted line end, a foreign
// line, a torn last line, a missing file.
TEST(LettoreRisultati, ReadsCrLfAndLfAlikeAndListsWhatItCannotRead)
{
    for (const char* fine : {"\r\n", "\n"}) {
        SCOPED_TRACE(fine[0] == '\r' ? "CR LF" : "LF");
        CartellaTemporanea cartella;
        const auto file = cartella.percorso() / "DatiLett.csv";
        scriviTutto(file, righeCsv(fine) + "Verdi; Tastiella Li");
        LettoreRisultati l(file, Csv);
        const auto letti = l.leggi();
        EXPECT_FALSE(letti.daCapo);
        ASSERT_EQ(letti.righe.size(), 3u);
        EXPECT_EQ(letti.righe[0].nome, "Rossi");
        EXPECT_EQ(letti.righe[0].riga, 2u);
        // The line end inside the quotes shows as spaces.
        EXPECT_EQ(letti.righe[1].nome,
                  std::string("Neri") + (fine[0] == '\r' ? "  " : " ") + "Luca");
        EXPECT_EQ(letti.righe[1].riga, 3u);
        EXPECT_EQ(letti.righe[2].nome, "Bianchi");
        EXPECT_EQ(letti.righe[2].riga, 6u);
        EXPECT_EQ(letti.illeggibili, std::vector<std::uint64_t>{5});
        EXPECT_EQ(letti.codaIncompleta, std::optional<std::uint64_t>(7));
    }
}

TEST(LettoreRisultati, MissingFileReadsAsEmpty)
{
    CartellaTemporanea cartella;
    LettoreRisultati l(cartella.percorso() / "DatiLett.csv", Csv);
    const auto letti = l.leggi();
    EXPECT_FALSE(l.esiste());
    EXPECT_TRUE(letti.righe.empty());
    EXPECT_TRUE(letti.illeggibili.empty());
    EXPECT_FALSE(letti.codaIncompleta);
}

TEST(LettoreRisultati, ReadsOnlyWhatWasAppendedAndStartsAgainWhenTheFileChanges)
{
    CartellaTemporanea cartella;
    const auto file = cartella.percorso() / "DatiLett.txt";
    const EsitoEsercizio rossi{"Rossi", " Tastiella Liv1", 20, 5, 4};
    const EsitoEsercizio neri{"Neri", " Tastiella Liv2", 30, 1, 4};
    const std::string due =
        IntestazioneTesto() + RigaTesto(rossi, k7Marzo) + RigaTesto(neri, k7Marzo);
    // Torn: the row being written has not reached its line end yet.
    const auto bianchi = RigaTesto({"Bianchi", " Tastiella Liv3", 40, 0, 5}, k7Marzo);
    scriviTutto(file, due + bianchi.substr(0, 50));
    LettoreRisultati l(file, Txt);
    auto letti = l.leggi();
    ASSERT_EQ(letti.righe.size(), 2u);
    EXPECT_EQ(letti.codaIncompleta, std::optional<std::uint64_t>(4));
    EXPECT_EQ(l.posizione(), due.size());

    // The rest of the row arrives: only it is read, with its number.
    scriviTutto(file, due + bianchi);
    letti = l.leggi();
    EXPECT_FALSE(letti.daCapo);
    ASSERT_EQ(letti.righe.size(), 1u);
    EXPECT_EQ(letti.righe[0].nome, "Bianchi");
    EXPECT_EQ(letti.righe[0].riga, 4u);
    EXPECT_FALSE(letti.codaIncompleta);
    EXPECT_TRUE(l.leggi().righe.empty());

    // Cut back (a torn row mended by truncating): everything again.
    scriviTutto(file, due);
    letti = l.leggi();
    EXPECT_TRUE(letti.daCapo);
    EXPECT_EQ(letti.righe.size(), 2u);

    // Replaced by another file of the same size or more: everything again.
    const auto nuovo = cartella.percorso() / "nuovo";
    scriviTutto(nuovo, IntestazioneTesto() + RigaTesto(neri, k7Marzo) + RigaTesto(rossi, k7Marzo) +
                           RigaTesto(rossi, k7Marzo));
    std::filesystem::rename(nuovo, file);
    letti = l.leggi();
    EXPECT_TRUE(letti.daCapo);
    ASSERT_EQ(letti.righe.size(), 3u);
    EXPECT_EQ(letti.righe[0].nome, "Neri");

    // Rewritten in place with other bytes before the read position.
    std::string altro = leggiTutto(file);
    altro[IntestazioneTesto().size()] = 'M';
    {
        std::FILE* f = std::fopen(file.c_str(), "r+b");
        ASSERT_TRUE(f);
        std::fwrite(altro.data(), 1, altro.size(), f);
        std::fclose(f);
    }
    letti = l.leggi();
    EXPECT_TRUE(letti.daCapo);
    ASSERT_EQ(letti.righe.size(), 3u);
    EXPECT_EQ(letti.righe[0].nome, "Meri");

    // Removed: nothing left to show.
    std::filesystem::remove(file);
    letti = l.leggi();
    EXPECT_TRUE(letti.daCapo);
    EXPECT_FALSE(l.esiste());
}

// A spreadsheet saves the file again with LF; the game goes on appending
// CR LF. A teacher writes a note between the rows. A copy of the game tore a
// row, closed it with a line end and wrote the whole row again later: the
// torn piece still reads as a row (its last number cut short, or the fill
// spaces after it), so it is known as the strict beginning of a later row
// of the same pupil, exercise and moment.
TEST(LettoreRisultati, MixedLineEndsNotesAndTornCopiesOfALaterRow)
{
    const EsitoEsercizio rossi{"Rossi Mario", " Tastiella Liv3", 44, 2, 10};
    const EsitoEsercizio neri{"Neri", " Tastiella Liv2", 30, 1, 4};
    const DataOra dopo{2006, 3, 7, 9, 20, 0};
    auto senzaFine = [](std::string r) { return r.substr(0, r.size() - 2); };
    struct Formato {
        FormatoRisultati formato;
        std::string intestazione;
        std::string (*riga)(const EsitoEsercizio&, const DataOra&);
        std::size_t taglio; // bytes of the torn piece of Rossi's row
    };
    const Formato formati[] = {
        {Csv, IntestazioneCsv(), RigaCsv, senzaFine(RigaCsv(rossi, k7Marzo)).size() - 1},
        {Txt, IntestazioneTesto(), RigaTesto, senzaFine(RigaTesto(rossi, k7Marzo)).size() - 1},
    };
    for (const auto& f : formati) {
        SCOPED_TRACE(f.formato == Csv ? "CSV" : "testo");
        CartellaTemporanea cartella;
        const auto file = cartella.percorso() / "DatiLett";
        const auto intera = f.riga(rossi, k7Marzo);
        const auto strappata = intera.substr(0, f.taglio);
        // Line 2 LF only, 3 a note, 4 the torn piece, 5 another pupil, 6 the
        // whole row, 7 a row of the same moment that is no copy.
        std::string testo = senzaFine(f.intestazione) + "\n" + senzaFine(f.riga(neri, k7Marzo)) +
                            "\n" + "Nota della maestra: Neri ha cambiato tastiera\r\n" + strappata +
                            "\r\n" + f.riga(neri, dopo);
        scriviTutto(file, testo);
        LettoreRisultati l(file, f.formato);
        auto letti = l.leggi();
        ASSERT_EQ(letti.righe.size(), 3u);
        EXPECT_EQ(letti.illeggibili, std::vector<std::uint64_t>{3});
        EXPECT_EQ(letti.righe[1].riga, 4u)
            << "the torn piece reads as a row until its whole arrives";

        // The whole row arrives in a later read: the piece is taken back.
        testo += intera +
                 senzaFine(f.riga({"Rossi Mario", " Tastiella Liv3", 45, 2, 10}, k7Marzo)) + "\n";
        scriviTutto(file, testo);
        letti = l.leggi();
        EXPECT_FALSE(letti.daCapo);
        ASSERT_EQ(letti.righe.size(), 2u);
        EXPECT_EQ(letti.righe[0].riga, 6u);
        EXPECT_EQ(letti.righe[0].frasi, 10);
        EXPECT_EQ(letti.righe[1].riga, 7u);
        EXPECT_EQ(letti.ritirate, std::vector<std::uint64_t>{4});

        // All at once: the piece is unreadable from the start.
        LettoreRisultati tutto(file, f.formato);
        letti = tutto.leggi();
        std::vector<std::uint64_t> righe;
        for (const auto& r : letti.righe)
            righe.push_back(r.riga);
        EXPECT_EQ(righe, (std::vector<std::uint64_t>{2, 5, 6, 7}));
        EXPECT_EQ(letti.illeggibili, (std::vector<std::uint64_t>{3, 4}));
        EXPECT_TRUE(letti.ritirate.empty());
    }
}

// The torn piece a thousand rows back, past notes and a line too long for
// a row, read in parts and through a reader that gives each row as it
// reads it: it is still found, and only it.
TEST(LettoreRisultati, ATornCopyFarBackIsFoundByItsBytes)
{
    CartellaTemporanea cartella;
    const auto file = cartella.percorso() / "DatiLett.csv";
    const EsitoEsercizio rossi{"Rossi Mario", " Tastiella Liv3", 44, 2, 10};
    const auto intera = RigaCsv(rossi, k7Marzo);
    std::string testo = IntestazioneCsv();
    auto righe = [&](int da, int a) {
        for (int i = da; i < a; ++i)
            testo += RigaCsv({"Alunno " + std::to_string(i), " Tastiella Liv2", 30, 1, 4},
                             {2006, 3, 7, 9, i / 60 % 60, i % 60});
    };
    righe(0, 700);
    testo += intera.substr(0, intera.size() - 3) + "\r\n"; // "10" cut to "1": line 702
    righe(700, 900);
    testo += std::string(kMassimoLinea + 10, 'x') + "\r\n"; // line 903
    righe(900, 1500);
    testo += intera; // line 1504
    // Same pupil, exercise and moment, but not its beginning.
    testo += RigaCsv({"Rossi Mario", " Tastiella Liv3", 45, 2, 1}, k7Marzo);
    scriviTutto(file, testo);
    for (const bool date : {false, true}) {
        SCOPED_TRACE(date ? "given row by row" : "kept");
        LettoreRisultati l(file, Csv);
        std::vector<std::uint64_t> ritirate, illeggibili;
        std::size_t quante = 0;
        for (;;) {
            auto letti = date ? l.leggi(16 << 10, [&](const RigaRisultato&) { ++quante; })
                              : l.leggi(16 << 10);
            quante += letti.righe.size();
            ritirate.insert(ritirate.end(), letti.ritirate.begin(), letti.ritirate.end());
            illeggibili.insert(illeggibili.end(), letti.illeggibili.begin(),
                               letti.illeggibili.end());
            if (!letti.altro)
                break;
        }
        EXPECT_EQ(ritirate, std::vector<std::uint64_t>{702});
        EXPECT_EQ(illeggibili, std::vector<std::uint64_t>{903});
        EXPECT_EQ(quante, 1503u);
    }
}

// A large file is read in parts: the same rows, numbers and unreadable
// lines as in one read, a quoted name's line end across a cut included.
TEST(LettoreRisultati, ReadInPartsReadsTheSame)
{
    CartellaTemporanea cartella;
    const auto file = cartella.percorso() / "DatiLett.csv";
    std::string testo;
    for (int i = 0; i < 20; ++i)
        testo += righeCsv(i % 2 ? "\r\n" : "\n");
    scriviTutto(file, testo + "Verdi; Tastiella Li");
    LettoreRisultati intero(file, Csv);
    const auto atteso = intero.leggi();
    for (const std::size_t parte : {1, 37, 100, 1000}) {
        SCOPED_TRACE(parte);
        LettoreRisultati l(file, Csv);
        Letti tutti;
        for (int giri = 0; giri < 10000; ++giri) {
            auto letti = l.leggi(parte);
            for (auto& r : letti.righe)
                tutti.righe.push_back(std::move(r));
            tutti.illeggibili.insert(tutti.illeggibili.end(), letti.illeggibili.begin(),
                                     letti.illeggibili.end());
            tutti.codaIncompleta = letti.codaIncompleta;
            if (!letti.altro)
                break;
        }
        ASSERT_EQ(tutti.righe.size(), atteso.righe.size());
        for (std::size_t k = 0; k < atteso.righe.size(); ++k) {
            EXPECT_EQ(tutti.righe[k].riga, atteso.righe[k].riga);
            EXPECT_EQ(tutti.righe[k].nome, atteso.righe[k].nome);
        }
        EXPECT_EQ(tutti.illeggibili, atteso.illeggibili);
        EXPECT_EQ(tutti.codaIncompleta, atteso.codaIncompleta);
        EXPECT_EQ(l.posizione(), intero.posizione());
    }
}

// The process's peak memory (VmHWM), in bytes, counted again from now:
// nothing where the kernel does not restart the count on request, or where
// a sanitizer's own bookkeeping (a quarantine of freed memory) would be
// counted too.
std::optional<std::uint64_t> piccoOra()
{
    std::ifstream stato("/proc/self/status");
    for (std::string riga; std::getline(stato, riga);)
        if (riga.rfind("VmHWM:", 0) == 0)
            return std::stoull(riga.substr(6)) * 1024;
    return std::nullopt;
}

std::optional<std::uint64_t> piccoDaOra()
{
#if defined(__SANITIZE_ADDRESS__)
    return std::nullopt;
#else
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    const bool azzerato = fd >= 0 && ::write(fd, "5", 1) == 1;
    if (fd >= 0)
        ::close(fd);
    return azzerato ? piccoOra() : std::nullopt;
#endif
}

std::vector<std::uint64_t> numeri(const std::vector<RigaRisultato>& righe)
{
    std::vector<std::uint64_t> n;
    for (const auto& r : righe)
        n.push_back(r.riga);
    return n;
}

// A pupil's file: lines far longer than any row (text just over the bound, a
// hole of 128 MiB of NUL bytes, a long line still being written) among rows.
// Each is one unreadable line, skipped as it is read and never held whole;
// the rows around it keep their numbers, read whole, in parts, or as the
// file grows.
TEST(LettoreRisultati, ALineTooLongForARowIsOneUnreadableLineNeverHeldWhole)
{
    CartellaTemporanea cartella;
    const auto file = cartella.percorso() / "DatiLett.csv";
    auto riga = [](int minuto) {
        return RigaCsv({"Rossi", " Tastiella Liv1", 20, 5, 4}, {2006, 3, 7, 9, minuto, 0});
    };
    constexpr std::size_t kBuco = 128 << 20;
    const std::string inizio =
        IntestazioneCsv() + riga(1) + std::string(kMassimoLinea + 1, 'x') + "\r\n" + riga(2);
    scriviTutto(file, inizio);
    {
        const int fd = ::open(file.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(inizio.size() + kBuco)), 0);
        ::close(fd);
        std::ofstream f(file, std::ios::binary | std::ios::app);
        f << "\r\n" << riga(3) << std::string(kMassimoLinea + 1, 'y');
    }
    const auto dimensione = std::filesystem::file_size(file);

    const auto prima = piccoDaOra();
    LettoreRisultati intero(file, Csv);
    const auto letti = intero.leggi();
    const auto picco = piccoOra();
    EXPECT_EQ(numeri(letti.righe), (std::vector<std::uint64_t>{2, 4, 6}));
    EXPECT_EQ(letti.illeggibili, (std::vector<std::uint64_t>{3, 5, 7}));
    EXPECT_FALSE(letti.codaIncompleta) << "the long last line is told once, as unreadable";
    EXPECT_EQ(intero.posizione(), dimensione);
    if (prima && picco) {
        EXPECT_LT(*picco - *prima, std::uint64_t{64} << 20)
            << "a line of 128 MiB is read a part at a time";
    }

    for (const std::size_t parte : {std::size_t{1}, std::size_t{1000}, std::size_t{3} << 20}) {
        SCOPED_TRACE(parte);
        LettoreRisultati l(file, Csv);
        Letti tutti;
        for (;;) {
            auto p = l.leggi(parte);
            for (auto& r : p.righe)
                tutti.righe.push_back(std::move(r));
            tutti.illeggibili.insert(tutti.illeggibili.end(), p.illeggibili.begin(),
                                     p.illeggibili.end());
            if (!p.altro)
                break;
        }
        EXPECT_EQ(numeri(tutti.righe), numeri(letti.righe));
        EXPECT_EQ(tutti.illeggibili, letti.illeggibili);
        EXPECT_EQ(l.posizione(), dimensione);
    }

    // The line being written ends and a row follows: only the row is new.
    {
        std::ofstream f(file, std::ios::binary | std::ios::app);
        f << "yyy\r\n" << riga(4);
    }
    const auto dopo = intero.leggi();
    EXPECT_FALSE(dopo.daCapo);
    EXPECT_EQ(numeri(dopo.righe), std::vector<std::uint64_t>{8});
    EXPECT_TRUE(dopo.illeggibili.empty());
    EXPECT_FALSE(dopo.codaIncompleta);
}

} // namespace
} // namespace tastiella
