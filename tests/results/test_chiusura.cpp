// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/Chiusura.h"
#include "results/Righe.h"
#include "tests/support/CartellaTemporanea.h"
#include "tests/support/FileFinto.h"
#include "tests/support/Finti.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace tastiella {
namespace {

namespace fs = std::filesystem;
using test::CartellaTemporanea;
using test::EtichettaFinta;
using test::leggiTutto;
using test::scriviTutto;

// Hands out the scripted moments in turn, then keeps the last one.
class OrologioFinto : public Orologio {
public:
    explicit OrologioFinto(std::vector<DataOra> momenti) : momenti_(std::move(momenti)) {}
    double monotono() const override { return 0; }
    double secondiDaMezzanotte() const override { return 0; }
    DataOra adesso() const override
    {
        const DataOra q = momenti_[i_ < momenti_.size() ? i_ : momenti_.size() - 1];
        ++i_;
        return q;
    }

private:
    std::vector<DataOra> momenti_;
    mutable std::size_t i_ = 0;
};

const std::string kIntestazioneTesto = "Nome alunno              Esercizio            Punti-B/m "
                                       "Errori    Data   Ora          Avanz\r\n";
const std::string kIntestazioneCsv = "Nome alunno;Esercizio;Punti-B/m;Errori;Data;Avanzamento\r\n";
const std::string kRigaTesto = "Rossi Mario               Tastiella Liv3       B/m:44   Err:2     "
                               "03-07-2006 09:05:30 Av:5 \r\n";
const std::string kRigaCsv = "Rossi Mario; Tastiella Liv3;44;2;03-07-2006 09:05:30;5\r\n";

class ChiusuraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        corso = lavoro.percorso() / "corso";
        fs::create_directory(corso);
        percorso(corso.string() + "/\r\n");
        d.NomeAlunno = "Rossi Mario";
        d.Livello = 3;
        d.Battute = 45;
        d.Secondi = 60.25;
        d.Errori = 2;
        d.NumFrase = 5;
        for (auto* e : {&l1, &l2, &l30, &l31})
            e->testo = "istruzioni";
    }

    void percorso(const std::string& byte)
    {
        scriviTutto(lavoro.percorso() / "percorso.txt", byte);
    }

    void chiudi(int giusta = 1)
    {
        ServiziChiusura s{d, orologio, l1, l2, l30, l31, lavoro.percorso(), &risultati};
        CHIUSURA(s, giusta);
    }

    // The report, and under it the line for the pupil when the result is
    // not in the course folder.
    void reportShown(const std::string& avviso = "")
    {
        EXPECT_EQ(l1.testo, "");
        EXPECT_EQ(l2.testo, "");
        EXPECT_EQ(l30.testo, TestoResoconto("Rossi Mario", " Tastiella Liv3", 3, 44, 2) + avviso);
        EXPECT_EQ(l31.testo, l30.testo);
    }

    // Every entry of the working folder, recursively, to prove nothing appeared.
    std::vector<fs::path> contenuto() const
    {
        std::vector<fs::path> v;
        for (const auto& e : fs::recursive_directory_iterator(lavoro.percorso()))
            v.push_back(e.path());
        std::sort(v.begin(), v.end());
        return v;
    }

    CartellaTemporanea lavoro;
    CartellaTemporanea altrove; // the pupil's state and data folders, the system-wide file
    test::FileFinto file;
    AmbienteRisultati risultati{file, altrove.percorso() / "stato",
                                CartelleCorso{altrove.percorso() / "etc" / "percorso.txt",
                                              altrove.percorso() / "dati" / "CorsoComputer"},
                                false};
    fs::path corso;
    Dichiarazioni d;
    OrologioFinto orologio{{{2006, 3, 7, 9, 5, 30}}};
    EtichettaFinta l1, l2, l30, l31;
};

TEST_F(ChiusuraTest, FirstExerciseWritesHeadersThenRowsLaterOnlyRows)
{
    chiudi();
    EXPECT_EQ(d.NomeEsercizio, " Tastiella Liv3");
    EXPECT_EQ(leggiTutto(corso / "DatiLett.txt"), kIntestazioneTesto + kRigaTesto);
    EXPECT_EQ(leggiTutto(corso / "DatiLett.csv"), kIntestazioneCsv + kRigaCsv);
    reportShown();

    chiudi();
    EXPECT_EQ(leggiTutto(corso / "DatiLett.txt"), kIntestazioneTesto + kRigaTesto + kRigaTesto);
    EXPECT_EQ(leggiTutto(corso / "DatiLett.csv"), kIntestazioneCsv + kRigaCsv + kRigaCsv);
}

TEST_F(ChiusuraTest, ADeletedFileGetsANewHeader)
{
    chiudi();
    fs::remove(corso / "DatiLett.csv");
    chiudi();
    EXPECT_EQ(leggiTutto(corso / "DatiLett.csv"), kIntestazioneCsv + kRigaCsv);
    // The other file kept its one header and has two rows.
    EXPECT_EQ(leggiTutto(corso / "DatiLett.txt"), kIntestazioneTesto + kRigaTesto + kRigaTesto);
}

// Both rows carry the moment the exercise ended, also when they reach the
// course folder later.
TEST_F(ChiusuraTest, BothRowsCarryTheMomentTheExerciseEnded)
{
    orologio = OrologioFinto{{{2006, 3, 7, 9, 5, 30}, {2006, 3, 7, 9, 5, 31}}};
    chiudi();
    EXPECT_NE(leggiTutto(corso / "DatiLett.txt").find("03-07-2006 09:05:30"), std::string::npos);
    EXPECT_NE(leggiTutto(corso / "DatiLett.csv").find("03-07-2006 09:05:30"), std::string::npos);
}

TEST_F(ChiusuraTest, AResultKeptForLaterIsSaidUnderTheReport)
{
    fs::remove_all(corso);
    chiudi();
    reportShown("Risultati tenuti su questo computer: saranno salvati più tardi.\n");
    fs::create_directory(corso);
    orologio = OrologioFinto{{{2006, 3, 7, 9, 7, 0}}};
    chiudi();
    reportShown();
    EXPECT_EQ(leggiTutto(corso / "DatiLett.csv"),
              kIntestazioneCsv + kRigaCsv +
                  "Rossi Mario; Tastiella Liv3;44;2;03-07-2006 09:07:00;5\r\n");
}

TEST_F(ChiusuraTest, AResultNeitherKeptNorSavedIsNeverShownAsSaved)
{
    fs::remove_all(corso);
    file.guasti.push_back({test::FileFinto::Op::Cartelle, "stato", EACCES, -1});
    chiudi();
    reportShown("Attenzione: risultati non salvati. Avvisa l'insegnante.\n");
}

TEST_F(ChiusuraTest, GiustaZeroDoesNothing)
{
    d.NomeEsercizio = "prima";
    const auto prima = contenuto();
    chiudi(0);
    EXPECT_EQ(contenuto(), prima);
    EXPECT_EQ(d.NomeEsercizio, "prima");
    for (auto* e : {&l1, &l2, &l30, &l31})
        EXPECT_EQ(e->testo, "istruzioni");
}

TEST_F(ChiusuraTest, APrefixWithoutItsSeparatorWritesBesideTheFolder)
{
    percorso(corso.string() + "\r\n");
    chiudi();
    EXPECT_EQ(leggiTutto(lavoro.percorso() / "corsoDatiLett.txt"), kIntestazioneTesto + kRigaTesto);
    EXPECT_EQ(leggiTutto(lavoro.percorso() / "corsoDatiLett.csv"), kIntestazioneCsv + kRigaCsv);
    EXPECT_TRUE(fs::is_empty(corso));
}

TEST_F(ChiusuraTest, WithoutPercorsoTheWorkingFolderIsUsed)
{
    fs::remove(lavoro.percorso() / "percorso.txt");
    chiudi();
    EXPECT_EQ(leggiTutto(lavoro.percorso() / "DatiLett.txt"), kIntestazioneTesto + kRigaTesto);
    EXPECT_EQ(leggiTutto(lavoro.percorso() / "DatiLett.csv"), kIntestazioneCsv + kRigaCsv);
    reportShown();
}

// A result file whose name differs only in letter case is the same file:
// the rows go on in it, with no second header and no second file.
TEST_F(ChiusuraTest, AResultFileInOtherLetterCaseIsAppendedTo)
{
    scriviTutto(corso / "DATILETT.TXT", kIntestazioneTesto);
    scriviTutto(corso / "datilett.csv", kIntestazioneCsv);
    chiudi();
    EXPECT_EQ(leggiTutto(corso / "DATILETT.TXT"), kIntestazioneTesto + kRigaTesto);
    EXPECT_EQ(leggiTutto(corso / "datilett.csv"), kIntestazioneCsv + kRigaCsv);
    EXPECT_FALSE(fs::exists(corso / "DatiLett.txt"));
    EXPECT_FALSE(fs::exists(corso / "DatiLett.csv"));
}

// A course folder that cannot be written: no file, no folder, but the report
// and the line saying the result waits on this computer.
struct CasoSenzaCorso {
    const char* nome;
    std::string percorso; // the first line of percorso.txt; "@" is the course folder
    bool sola_lettura;
};

void PrintTo(const CasoSenzaCorso& c, std::ostream* os)
{
    *os << c.nome;
}

class ChiusuraSenzaCorso : public ChiusuraTest,
                           public ::testing::WithParamInterface<CasoSenzaCorso> {};

TEST_P(ChiusuraSenzaCorso, WritesNothingAndStillShowsTheReport)
{
    std::string riga = GetParam().percorso;
    if (const auto at = riga.find('@'); at != std::string::npos)
        riga.replace(at, 1, corso.string());
    percorso(riga + "\r\n");
    if (GetParam().sola_lettura) {
        if (::geteuid() == 0)
            GTEST_SKIP() << "root writes into read-only folders";
        fs::permissions(corso, fs::perms::owner_read | fs::perms::owner_exec);
    }
    const auto prima = contenuto();
    chiudi();
    EXPECT_EQ(contenuto(), prima);
    reportShown("Risultati tenuti su questo computer: saranno salvati più tardi.\n");
}

INSTANTIATE_TEST_SUITE_P(
    Casi, ChiusuraSenzaCorso,
    ::testing::Values(CasoSenzaCorso{"MissingFolder", "@/manca/", false},
                      CasoSenzaCorso{"ReadOnlyFolder", "@/", true},
                      // Refuses new files even to root, who ignores read-only folders.
                      CasoSenzaCorso{"FolderThatRefusesFiles", "/proc/", false}),
    [](const auto& info) { return std::string(info.param.nome); });

// The default line a new working folder gets names no folder on Linux: the
// rows go to the pupil's own course folder.
TEST_F(ChiusuraTest, TheWindowsDefaultWritesToThePupilsOwnCourseFolder)
{
    percorso("C:\\CorsoComputer\\\r\n");
    chiudi();
    const auto locale = altrove.percorso() / "dati" / "CorsoComputer";
    EXPECT_EQ(leggiTutto(locale / "DatiLett.txt"), kIntestazioneTesto + kRigaTesto);
    EXPECT_EQ(leggiTutto(locale / "DatiLett.csv"), kIntestazioneCsv + kRigaCsv);
    reportShown();
}

} // namespace
} // namespace tastiella
