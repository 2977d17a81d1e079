// SPDX-License-Identifier: GPL-3.0-or-later
// The journal and the append protocol, walked through their failures with a
// file layer that injects them.
#include "results/Chiusura.h"
#include "results/Giornale.h"
#include "results/Righe.h"
#include "tests/support/CartellaTemporanea.h"
#include "tests/support/CorsoDiProva.h"
#include "tests/support/FileFinto.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <functional>
#include <stdexcept>

namespace tastiella {
namespace {

namespace fs = std::filesystem;
using test::CartellaTemporanea;
using test::FileFinto;
using test::leggiTutto;
using test::scriviTutto;
using Op = FileFinto::Op;

EsitoEsercizio esito(int n)
{
    return {"Alunno " + std::to_string(n), " Tastiella Liv3", 40 + n, n, 5};
}

DataOra alle(int secondo, int minuto = 5)
{
    return {2006, 3, 7, 9, minuto, secondo};
}

std::vector<std::string> voci(const fs::path& stato)
{
    std::vector<std::string> v;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(stato, ec))
        if (e.path().extension() == ".risultato")
            v.push_back(e.path().filename().string());
    return v;
}

class Giornale : public ::testing::Test, protected test::CorsoDiProva {
protected:
    Salvataggio registra(int n, DataOra quando)
    {
        return RegistraRisultato(a, lavoro, esito(n), quando);
    }
    std::string txt() const { return leggiTutto(corso / "DatiLett.txt"); }
    std::string csv() const { return leggiTutto(corso / "DatiLett.csv"); }
    std::string tasti() const { return leggiTutto(corso / "DatiTasti.csv"); }
    std::string log() const { return leggiTutto(stato / "tastiella.log"); }
    static std::string righeTesto(std::initializer_list<std::pair<int, DataOra>> r)
    {
        std::string s = IntestazioneTesto();
        for (const auto& [n, q] : r)
            s += RigaTesto(esito(n), q);
        return s;
    }
    static std::string righeCsv(std::initializer_list<std::pair<int, DataOra>> r)
    {
        std::string s = IntestazioneCsv();
        for (const auto& [n, q] : r)
            s += RigaCsv(esito(n), q);
        return s;
    }
    static std::string righeTasti(std::initializer_list<std::pair<int, DataOra>> r)
    {
        std::string s = IntestazioneTasti();
        for (const auto& [n, q] : r)
            s += RigaTasti(esito(n), q);
        return s;
    }
};

TEST_F(Giornale, AResultIsDurablyJournaledBeforeTheCourseFolderIsTouched)
{
    EXPECT_EQ(registra(1, alle(30)), Salvataggio::Salvato);
    EXPECT_EQ(txt(), righeTesto({{1, alle(30)}}));
    EXPECT_EQ(csv(), righeCsv({{1, alle(30)}}));
    EXPECT_TRUE(voci(stato).empty());

    const auto& c = file.chiamate;
    const auto dove = [&](const std::string& inizio) {
        return std::find_if(c.begin(), c.end(),
                            [&](const std::string& s) { return s.rfind(inizio, 0) == 0; }) -
               c.begin();
    };
    const auto flush = dove("sincronizza " + stato.string());
    const auto nome = dove("rinomina " + stato.string());
    const auto cartella = dove("sincronizza-cartella " + stato.string());
    const auto corsoToccato = dove("apri " + corso.string());
    EXPECT_LT(flush, nome);
    EXPECT_LT(nome, cartella);
    EXPECT_LT(cartella, corsoToccato);
    // The data files are flushed too, and the entry leaves only afterwards.
    EXPECT_LT(dove("sincronizza " + (corso / "DatiLett.csv").string()),
              dove("rimuovi " + stato.string()));
    // The course folder's lock file is gone once the rows are in.
    EXPECT_FALSE(fs::exists(corso / "DatiLett.lock"));
}

// An entry not written whole, flushed and named is no entry: nothing of it
// stays in the journal, and the reason names it.
TEST_F(Giornale, AnEntryThatCannotBeWrittenWholeLeavesNothingAndSaysWhy)
{
    for (const Op op : {Op::Scrivi, Op::Sincronizza, Op::Rinomina}) {
        SCOPED_TRACE(static_cast<int>(op));
        file.guasti = {{op, ".nuovo", EIO}};
        std::string nome, motivo;
        EXPECT_FALSE(ScriviNelGiornale(a, alle(10), RisultatoDi(a, lavoro, esito(1), alle(10)),
                                       nome, motivo));
        EXPECT_NE(motivo.find(nome), std::string::npos) << motivo;
        EXPECT_TRUE(fs::is_empty(stato));
    }
}

// A fault while delivering: the result stays in the journal, the files hold
// only whole rows, the reason is logged, and the next delivery puts the row
// into each file exactly once.
struct CasoGuasto {
    const char* nome;
    std::function<void(Giornale&, FileFinto&)> prepara;
    std::string motivo; // in the log
    std::function<void(Giornale&)> ripara = nullptr;
};

void PrintTo(const CasoGuasto& c, std::ostream* os)
{
    *os << c.nome;
}

class GuastiConsegna : public Giornale, public ::testing::WithParamInterface<CasoGuasto> {
public:
    fs::path corsoDi() const { return corso; }
};

TEST_P(GuastiConsegna, KeepTheResultAndDeliverItOnceLater)
{
    // One result already delivered, so the files exist.
    ASSERT_EQ(registra(1, alle(10)), Salvataggio::Salvato);
    GetParam().prepara(*this, file);
    EXPECT_EQ(registra(2, alle(20)), Salvataggio::Conservato);
    EXPECT_EQ(voci(stato).size(), 1u);
    EXPECT_NE(log().find(GetParam().motivo), std::string::npos) << log();
    // Nothing half-written is left behind: either the row or nothing.
    for (const auto& [attuale, prima, dopo] :
         {std::tuple{txt(), righeTesto({{1, alle(10)}}),
                     righeTesto({{1, alle(10)}, {2, alle(20)}})},
          std::tuple{csv(), righeCsv({{1, alle(10)}}), righeCsv({{1, alle(10)}, {2, alle(20)}})}})
        if (!attuale.empty()) {
            EXPECT_TRUE(attuale == prima || attuale == dopo) << attuale;
        }

    // Mended: the next exercise delivers the kept one first, each once.
    file.guasti.clear();
    file.letturaAlterata.clear();
    if (GetParam().ripara)
        GetParam().ripara(*this);
    EXPECT_EQ(registra(3, alle(30)), Salvataggio::Salvato);
    EXPECT_TRUE(voci(stato).empty());
    EXPECT_EQ(txt(), righeTesto({{1, alle(10)}, {2, alle(20)}, {3, alle(30)}}));
    EXPECT_EQ(csv(), righeCsv({{1, alle(10)}, {2, alle(20)}, {3, alle(30)}}));
    EXPECT_EQ(tasti(), righeTasti({{1, alle(10)}, {2, alle(20)}, {3, alle(30)}}));
}

INSTANTIATE_TEST_SUITE_P(
    Casi, GuastiConsegna,
    ::testing::Values(CasoGuasto{"DiskFullPartWayThroughTheTextRow",
                                 [](Giornale&, FileFinto& f) {
                                     f.guasti.push_back({Op::Scrivi, "DatiLett.txt", ENOSPC, -1,
                                                         IntestazioneTesto().size() + 93 + 40});
                                 },
                                 "No space left on device"},
                      CasoGuasto{"DiskFullOnTheCsvAfterTheTextRowWentIn",
                                 [](Giornale&, FileFinto& f) {
                                     f.guasti.push_back({Op::Scrivi, "DatiLett.csv", ENOSPC, -1,
                                                         IntestazioneCsv().size() + 60});
                                 },
                                 "DatiLett.csv: scrittura: No space"},
                      CasoGuasto{"DiskFullOnTheThirdFileAfterTheTwoWentIn",
                                 [](Giornale&, FileFinto& f) {
                                     f.guasti.push_back({Op::Scrivi, "DatiTasti.csv", ENOSPC, -1,
                                                         IntestazioneTasti().size() + 60});
                                 },
                                 "DatiTasti.csv: scrittura: No space"},
                      CasoGuasto{"IoErrorOnFlushAfterTheRowWasWritten",
                                 [](Giornale&, FileFinto& f) {
                                     f.guasti.push_back({Op::Sincronizza, "DatiLett.txt", EIO});
                                 },
                                 "scrittura su disco: Input/output error"},
                      CasoGuasto{
                          "ReadBackDiffers",
                          [](Giornale&, FileFinto& f) { f.letturaAlterata = "DatiLett.csv"; },
                          "la riga riletta non è quella scritta"},
                      CasoGuasto{"IoErrorReadingTheEnd",
                                 [](Giornale&, FileFinto& f) {
                                     f.guasti.push_back({Op::Leggi, "DatiLett.txt", EIO});
                                 },
                                 "lettura: Input/output error"},
                      CasoGuasto{"LockFileRefused",
                                 [](Giornale&, FileFinto& f) {
                                     f.guasti.push_back({Op::Apri, "DatiLett.lock", EACCES, -1});
                                 },
                                 "il file di blocco non si può creare"},
                      CasoGuasto{"CourseFolderRemoved",
                                 [](Giornale& g, FileFinto&) {
                                     const auto c = static_cast<GuastiConsegna&>(g).corsoDi();
                                     fs::rename(c, c.string() + ".via");
                                 },
                                 "non c'è",
                                 [](Giornale& g) {
                                     const auto c = static_cast<GuastiConsegna&>(g).corsoDi();
                                     fs::rename(c.string() + ".via", c);
                                 }},
                      CasoGuasto{"FileOfAnotherAccountNotWritable",
                                 [](Giornale&, FileFinto& f) {
                                     f.guasti.push_back({Op::Apri, "DatiLett.csv", EACCES, -1});
                                 },
                                 "scrittura non permessa (proprietario uid"}),
    [](const auto& info) { return std::string(info.param.nome); });

// The machine's log, where an IT person looks across a lab, hears what the
// pupil's own log hears: a result kept and why, the same result delivered
// after its wait, a lost one with its rows. One that goes in at once is no
// news there.
TEST_F(Giornale, TheMachinesLogHearsOfKeptDeliveredAndLostResults)
{
    std::vector<std::pair<Gravita, std::string>> sistema;
    a.sistema = [&](Gravita g, const std::string& m) { sistema.emplace_back(g, m); };
    const auto quanti = [&](Gravita g, std::initializer_list<std::string> parti) {
        return std::count_if(sistema.begin(), sistema.end(), [&](const auto& riga) {
            return riga.first == g && std::all_of(parti.begin(), parti.end(), [&](const auto& p) {
                       return riga.second.find(p) != std::string::npos;
                   });
        });
    };
    const auto tutte = [&] {
        std::string s;
        for (const auto& [g, m] : sistema)
            s += std::to_string(static_cast<int>(g)) + " " + m + "\n";
        return s;
    };

    ASSERT_EQ(registra(1, alle(10)), Salvataggio::Salvato);
    EXPECT_TRUE(sistema.empty()) << tutte();

    file.guasti.push_back({Op::Apri, "DatiLett.csv", EACCES, -1});
    ASSERT_EQ(registra(2, alle(20)), Salvataggio::Conservato);
    EXPECT_EQ(
        quanti(Gravita::Avviso, {"1 risultati per " + corso.string() + "/ restano nel giornale",
                                 "scrittura non permessa"}),
        1)
        << tutte();

    file.guasti.clear();
    ASSERT_EQ(registra(3, alle(30)), Salvataggio::Salvato);
    EXPECT_EQ(quanti(Gravita::Notizia,
                     {"1 risultati rimasti nel giornale", "consegnati a " + corso.string() + "/"}),
              1)
        << tutte();
    EXPECT_EQ(quanti(Gravita::Notizia, {}), 1) << tutte();
    // The pupil's own log keeps every line too.
    for (const auto& [g, m] : sistema)
        EXPECT_NE(log().find(m), std::string::npos) << m;

    // Where the pupil's home cannot be written, the machine's log alone
    // still hears of the lost result, with its rows.
    file.guasti.push_back({Op::Cartelle, stato.string(), EACCES, -1});
    fs::remove_all(corso);
    ASSERT_EQ(registra(4, alle(40)), Salvataggio::Perso);
    const std::string riga = RigaCsv(esito(4), alle(40));
    EXPECT_EQ(quanti(Gravita::Errore, {"risultato perso", riga.substr(0, riga.find('\r'))}), 1)
        << tutte();
}

// The game's own environment is the one whose lines reach the machine's
// log (not called here: no real syslog in a test).
TEST(AmbienteProgramma, HasTheMachinesLog)
{
    EXPECT_TRUE(static_cast<bool>(AmbienteProgramma().sistema));
}

TEST_F(Giornale, ShortWritesStillGiveWholeRows)
{
    file.scritturaMassima = 7;
    EXPECT_EQ(registra(1, alle(10)), Salvataggio::Salvato);
    EXPECT_EQ(registra(2, alle(20)), Salvataggio::Salvato);
    EXPECT_EQ(txt(), righeTesto({{1, alle(10)}, {2, alle(20)}}));
    EXPECT_EQ(csv(), righeCsv({{1, alle(10)}, {2, alle(20)}}));
}

// A network client's cached size lags behind another machine's append: the
// row must go after the true end, not over that machine's row.
TEST_F(Giornale, AStaleSizeNeverOverwritesAnotherMachinesRow)
{
    ASSERT_EQ(registra(1, alle(10)), Salvataggio::Salvato);
    file.dimensioneIndietro = 60;
    ASSERT_EQ(registra(2, alle(20)), Salvataggio::Salvato);
    file.dimensioneIndietro = -5000; // and ahead of it
    ASSERT_EQ(registra(3, alle(30)), Salvataggio::Salvato);
    EXPECT_EQ(txt(), righeTesto({{1, alle(10)}, {2, alle(20)}, {3, alle(30)}}));
    EXPECT_EQ(csv(), righeCsv({{1, alle(10)}, {2, alle(20)}, {3, alle(30)}}));
}

// A holder paused past the stale limit (a suspended laptop) loses its lock
// to another machine, which appends meanwhile: woken, it must not write at
// the end it read before, over that row; its result waits in the journal.
TEST_F(Giornale, AHolderWhoseLockWasTakenWhileItPausedWritesNothing)
{
    ASSERT_EQ(registra(1, alle(10)), Salvataggio::Salvato);
    file.dopoBlocco = [&](const fs::path& f) {
        if (f.filename() != "DatiLett.txt")
            return;
        scriviTutto(corso / "DatiLett.lock", "aula-pc02 9 0 c10e-2a/1\r\n");
        scriviTutto(f, righeTesto({{1, alle(10)}, {5, alle(15)}}));
    };
    EXPECT_EQ(registra(2, alle(20)), Salvataggio::Conservato);
    EXPECT_NE(log().find("preso da aula-pc02 9 0"), std::string::npos) << log();
    EXPECT_EQ(txt(), righeTesto({{1, alle(10)}, {5, alle(15)}}));
    EXPECT_EQ(csv(), righeCsv({{1, alle(10)}}));

    file.dopoBlocco = nullptr;
    fs::remove(corso / "DatiLett.lock"); // released by the other machine
    EXPECT_EQ(registra(3, alle(30)), Salvataggio::Salvato);
    EXPECT_EQ(txt(), righeTesto({{1, alle(10)}, {5, alle(15)}, {2, alle(20)}, {3, alle(30)}}));
    EXPECT_EQ(csv(), righeCsv({{1, alle(10)}, {2, alle(20)}, {3, alle(30)}}));
}

// A result kept while its class's folder could not be reached belongs to
// that folder: never delivered to the one percorso.txt names later (another
// class's), told in the log while it waits, delivered once it is back.
TEST_F(Giornale, AKeptResultGoesOnlyToTheFolderItWasFinishedFor)
{
    const auto altra = radice.percorso() / "classe4b";
    fs::create_directories(altra);
    fs::rename(corso, corso.string() + ".via");
    EXPECT_EQ(registra(1, alle(10)), Salvataggio::Conservato);
    scriviTutto(lavoro / "percorso.txt", altra.string() + "/\r\n");
    EXPECT_EQ(registra(2, alle(20)), Salvataggio::Salvato);
    EXPECT_EQ(leggiTutto(altra / "DatiLett.csv"), righeCsv({{2, alle(20)}}));
    EXPECT_EQ(voci(stato).size(), 1u);
    EXPECT_NE(log().find("1 risultati per " + corso.string() + "/ restano"), std::string::npos)
        << log();
    EXPECT_NE(log().find("non c'è"), std::string::npos) << log();

    fs::rename(corso.string() + ".via", corso);
    EXPECT_EQ(registra(3, alle(30)), Salvataggio::Salvato);
    EXPECT_TRUE(voci(stato).empty());
    EXPECT_EQ(csv(), righeCsv({{1, alle(10)}}));
    EXPECT_EQ(txt(), righeTesto({{1, alle(10)}}));
    EXPECT_EQ(leggiTutto(altra / "DatiLett.csv"), righeCsv({{2, alle(20)}, {3, alle(30)}}));
}

// Results kept while the folder was missing go in oldest first, with the
// moment their exercise ended, and only once.
TEST_F(Giornale, KeptResultsGoInOldestFirstWithTheirOwnMoment)
{
    fs::remove_all(corso);
    EXPECT_EQ(registra(3, alle(30, 7)), Salvataggio::Conservato);
    EXPECT_EQ(registra(1, alle(10, 5)), Salvataggio::Conservato);
    EXPECT_EQ(registra(2, alle(20, 6)), Salvataggio::Conservato);
    EXPECT_EQ(voci(stato).size(), 3u);
    fs::create_directories(corso);

    // A second run of the same account (another program start) delivers them.
    AmbienteRisultati altro{file, stato, a.cartelle, false};
    const EsitoConsegna e = ConsegnaGiornale(altro, lavoro);
    EXPECT_EQ(e.consegnati, 3);
    EXPECT_EQ(e.inAttesa, 0);
    const auto attesoTesto = righeTesto({{1, alle(10, 5)}, {2, alle(20, 6)}, {3, alle(30, 7)}});
    EXPECT_EQ(txt(), attesoTesto);
    // The first run, which still counts them as never tried, finds nothing to do.
    EXPECT_EQ(ConsegnaGiornale(a, lavoro).consegnati, 0);
    EXPECT_EQ(txt(), attesoTesto);
}

// A run killed after the text row went in but before the entry left the
// journal: the next start finds the row and adds only the missing one.
TEST_F(Giornale, ARetryAfterACrashAddsOnlyTheMissingRow)
{
    std::string nome, motivo;
    ASSERT_TRUE(
        ScriviNelGiornale(a, alle(10), RisultatoDi(a, lavoro, esito(1), alle(10)), nome, motivo));
    scriviTutto(corso / "DatiLett.txt", righeTesto({{1, alle(10)}}));
    AmbienteRisultati dopoIlRiavvio{file, stato, a.cartelle, false};
    EXPECT_EQ(ConsegnaGiornale(dopoIlRiavvio, lavoro).consegnati, 1);
    EXPECT_EQ(txt(), righeTesto({{1, alle(10)}}));
    EXPECT_EQ(csv(), righeCsv({{1, alle(10)}}));
}

TEST_F(Giornale, AnUnreadableEntryIsSetAsideAndTheOthersGoIn)
{
    fs::create_directories(stato);
    scriviTutto(stato / "20060307-090500-0000000001-000000.risultato",
                "Tastiella risultato 1\r\nmezza");
    EXPECT_EQ(registra(1, alle(10)), Salvataggio::Salvato);
    EXPECT_EQ(txt(), righeTesto({{1, alle(10)}}));
    EXPECT_TRUE(fs::exists(stato / "20060307-090500-0000000001-000000.risultato.illeggibile"));
    EXPECT_NE(log().find("illeggibile"), std::string::npos);
}

TEST_F(Giornale, WithoutAJournalOneDirectTryIsMadeAndAFailureIsNeverSuccess)
{
    file.guasti.push_back({Op::Cartelle, stato.string(), EACCES, -1});
    EXPECT_EQ(registra(1, alle(10)), Salvataggio::Salvato);
    EXPECT_EQ(txt(), righeTesto({{1, alle(10)}}));
    fs::remove_all(corso);
    EXPECT_EQ(registra(2, alle(20)), Salvataggio::Perso);
}

// A file layer whose look at a journal entry's name throws, on the given
// look and only then, as no file call should.
class FileCheLancia : public FileFinto {
public:
    int lanciaAlla = 0;
    int infoNome(const fs::path& file, InfoFile& i) override
    {
        if (file.extension() == ".risultato" && --lanciaAlla == 0)
            throw std::runtime_error("guasto inatteso");
        return FileFinto::infoNome(file, i);
    }
};

// The journal took the result before the error: it keeps it for the next
// delivery, the pupil is told so, and the log says what happened.
TEST_F(Giornale, AnErrorNobodyExpectedAfterJournalingKeepsTheResultAndIsLogged)
{
    fs::remove_all(corso);
    FileCheLancia lancia;
    lancia.lanciaAlla = 2; // the first look is for a free name, the second after the delivery
    AmbienteRisultati b{lancia, stato, a.cartelle, false};
    EXPECT_EQ(RegistraRisultato(b, lavoro, esito(1), alle(10)), Salvataggio::Conservato);
    EXPECT_EQ(voci(stato).size(), 1u);
    EXPECT_NE(log().find("registrazione interrotta: guasto inatteso"), std::string::npos) << log();
}

// What stands by a result file's name and is no regular file of ours keeps
// the row in the journal, with the reason; a link's target is never touched.
struct CasoRifiuto {
    const char* nome;
    std::function<void(const fs::path& file, const fs::path& altrove)> pianta;
    std::string motivo;
};

void PrintTo(const CasoRifiuto& c, std::ostream* os)
{
    *os << c.nome;
}

class Rifiuti : public Giornale, public ::testing::WithParamInterface<CasoRifiuto> {};

TEST_P(Rifiuti, KeepTheRowInTheJournalAndSayWhy)
{
    const auto altrove = radice.percorso() / "altrove.txt";
    scriviTutto(altrove, "intatto");
    GetParam().pianta(corso / "DatiLett.txt", altrove);
    EXPECT_EQ(registra(1, alle(10)), Salvataggio::Conservato);
    EXPECT_EQ(voci(stato).size(), 1u);
    EXPECT_NE(log().find(GetParam().motivo), std::string::npos) << log();
    EXPECT_EQ(leggiTutto(altrove), "intatto");
    EXPECT_FALSE(fs::exists(corso / "DatiLett.csv"))
        << "the two files would tell different stories";
}

INSTANTIATE_TEST_SUITE_P(
    Casi, Rifiuti,
    ::testing::Values(
        CasoRifiuto{"Link", [](const fs::path& f, const fs::path& a) { fs::create_symlink(a, f); },
                    "collegamento simbolico"},
        CasoRifiuto{"DanglingLink",
                    [](const fs::path& f, const fs::path& a) {
                        fs::create_symlink(a.string() + ".nuovo", f);
                    },
                    "collegamento simbolico"},
        CasoRifiuto{"Fifo", [](const fs::path& f, const fs::path&) { ::mkfifo(f.c_str(), 0666); },
                    "FIFO"},
        CasoRifiuto{"Folder", [](const fs::path& f, const fs::path&) { fs::create_directory(f); },
                    "cartella"},
        CasoRifiuto{"HardLink",
                    [](const fs::path& f, const fs::path& a) { fs::create_hard_link(a, f); },
                    "collegamento fisico"}),
    [](const auto& info) { return std::string(info.param.nome); });

// A last line left without its line end (a writer killed, a disk full, a
// teacher's note) is closed and kept, or completed when it is the start of
// our own row: never cut, never glued to the next row. A spreadsheet's
// re-save with LF line ends is kept as it is.
struct CasoRammendo {
    const char* nome;
    std::string prima; // the file before
    std::string dopo;  // after appending the row of pupil 9
};

void PrintTo(const CasoRammendo& c, std::ostream* os)
{
    *os << c.nome;
}

class Rammendo : public ::testing::TestWithParam<CasoRammendo> {};

const std::string kH = IntestazioneTesto();
const std::string kR1 = RigaTesto(esito(1), alle(10));
const std::string kR2 = RigaTesto(esito(2), alle(20));
const std::string kNostra = RigaTesto(esito(9), alle(50));

std::string lf(std::string s)
{
    for (auto i = s.find("\r\n"); i != std::string::npos; i = s.find("\r\n", i))
        s.erase(i, 1);
    return s;
}

TEST_P(Rammendo, ClosesOrCompletesTheLastLineAndNeverCutsIt)
{
    CartellaTemporanea c;
    const auto f = c.percorso() / "DatiLett.txt";
    if (GetParam().prima != "-")
        scriviTutto(f, GetParam().prima);
    FileFinto file;
    BloccoCartella b(file, c.percorso() / "DatiLett.lock");
    const EsitoAccoda e = AccodaRiga(file, b, f, FormatoTesto(), kNostra, false);
    EXPECT_TRUE(e.ok) << e.motivo;
    EXPECT_EQ(leggiTutto(f), GetParam().dopo);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, Rammendo,
    ::testing::Values(
        CasoRammendo{"NewFile", "-", kH + kNostra},
        // An existing empty file gets its header too.
        CasoRammendo{"EmptyFile", "", kH + kNostra}, CasoRammendo{"HeaderOnly", kH, kH + kNostra},
        CasoRammendo{"TornHeader", kH.substr(0, 20), kH + kNostra},
        CasoRammendo{"OurOwnRowCutAt40", kH + kR1 + kNostra.substr(0, 40), kH + kR1 + kNostra},
        CasoRammendo{"OurOwnRowLackingItsLineFeed", kH + kR1 + kNostra.substr(0, 92),
                     kH + kR1 + kNostra},
        CasoRammendo{"AnotherPupilsRowCut", kH + kR1 + kR2.substr(0, 40),
                     kH + kR1 + kR2.substr(0, 40) + "\r\n" + kNostra},
        CasoRammendo{"ATeachersNoteWithoutLineEnd", kH + kR1 + "Nota: Bianchi assente",
                     kH + kR1 + "Nota: Bianchi assente\r\n" + kNostra},
        CasoRammendo{"ASpreadsheetsReSaveWithLf", lf(kH + kR1 + kR2), lf(kH + kR1 + kR2) + kNostra},
        CasoRammendo{"AReSaveWithLfAndANoteWithoutLineEnd", lf(kH + kR1) + "nota",
                     lf(kH + kR1) + "nota\r\n" + kNostra},
        CasoRammendo{"OurOwnRowCutAfterLfRows", lf(kH + kR1) + kNostra.substr(0, 40),
                     lf(kH + kR1) + kNostra},
        CasoRammendo{"AHeaderReSavedWithLf", lf(kH), lf(kH) + kNostra},
        CasoRammendo{"AWholeRowLackingItsLineEnd", kH + kR1 + kR2.substr(0, 91),
                     kH + kR1 + kR2 + kNostra},
        CasoRammendo{"AWholeRowLackingItsLineFeed", kH + kR1 + kR2.substr(0, 92),
                     kH + kR1 + kR2 + kNostra},
        // Not a row of ours at all: closed with a line end, never cut.
        CasoRammendo{"ALongForeignTail", kH + std::string(5000, 'x'),
                     kH + std::string(5000, 'x') + "\r\n" + kNostra}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(RammendoCsv, ClosesAWholeRowOrAPieceAndFindsARowReSavedWithLf)
{
    CartellaTemporanea c;
    const auto f = c.percorso() / "DatiLett.csv";
    const std::string h = IntestazioneCsv(), r1 = RigaCsv(esito(1), alle(10)),
                      r2 = RigaCsv(esito(2), alle(20)), nostra = RigaCsv(esito(9), alle(50));
    FileFinto file;
    BloccoCartella b(file, c.percorso() / "DatiLett.lock");
    for (const std::string& pezzo :
         {r2.substr(0, r2.size() - 2), r2.substr(0, 30), r2.substr(0, r2.size() - 3)}) {
        scriviTutto(f, h + r1 + pezzo);
        EXPECT_TRUE(AccodaRiga(file, b, f, FormatoCsv(), nostra, false).ok);
        EXPECT_EQ(leggiTutto(f), h + r1 + pezzo + "\r\n" + nostra);
    }
    // Delivered again after a spreadsheet saved the file with LF: found.
    scriviTutto(f, lf(h + nostra + r1));
    const EsitoAccoda e = AccodaRiga(file, b, f, FormatoCsv(), nostra, true);
    EXPECT_TRUE(e.ok && e.giaPresente) << e.motivo;
    EXPECT_EQ(leggiTutto(f), lf(h + nostra + r1));
}

// The lock file beside the result files: who may break it and when.
class BloccoFile : public ::testing::Test {
protected:
    CartellaTemporanea c;
    fs::path blocco = c.percorso() / "DatiLett.lock";
    FileFinto file;
};

const std::string kQui = "aula-pc01 4242 1165482330 b007-1d/4026531836\r\n";

TEST_F(BloccoFile, IsCreatedWithWhoHoldsItAndRemovedOnRelease)
{
    {
        BloccoCartella b(file, blocco);
        ASSERT_TRUE(b.preso()) << b.motivo();
        EXPECT_EQ(leggiTutto(blocco), kQui);
        struct stat st;
        ASSERT_EQ(::stat(blocco.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0664u);
    }
    EXPECT_FALSE(fs::exists(blocco));
}

// How long a waiter takes to judge a lock it finds stale. A process number
// is trusted only where the host name and the system's identity are both
// ours: a lab cloned from one image shares host names, and the number of a
// process on another machine says nothing here.
struct CasoScaduto {
    const char* nome;
    std::string contenuto;
    double daSecondi, entroSecondi;
};

void PrintTo(const CasoScaduto& c, std::ostream* os)
{
    *os << c.nome;
}

class BloccoScaduto : public BloccoFile, public ::testing::WithParamInterface<CasoScaduto> {};

TEST_P(BloccoScaduto, IsBrokenAfterItsRuleAndNeverBlocksForLong)
{
    scriviTutto(blocco, GetParam().contenuto);
    file.processiVivi = {1, 777};
    const double inizio = file.ora;
    BloccoCartella b(file, blocco);
    EXPECT_TRUE(b.preso()) << b.motivo();
    EXPECT_GE(file.ora - inizio, GetParam().daSecondi);
    EXPECT_LT(file.ora - inizio, GetParam().entroSecondi);
    EXPECT_EQ(leggiTutto(blocco), kQui);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, BloccoScaduto,
    ::testing::Values(CasoScaduto{"DeadProcessOfThisSystem",
                                  "aula-pc01 778 1165482000 b007-1d/4026531836\r\n", 0, 0.1},
                      CasoScaduto{"SameHostNameAnotherBootDeadProcessLooksAlive",
                                  "aula-pc01 778 1165482329 c10e-2a/4026531836\r\n",
                                  kScadenzaBlocco, kScadenzaBlocco + 1.1},
                      CasoScaduto{"SameHostNameAnotherPidNamespace",
                                  "aula-pc01 778 1165482329 b007-1d/4026532999\r\n",
                                  kScadenzaBlocco, kScadenzaBlocco + 1.1},
                      CasoScaduto{"AnOlderGameOfTheSameHostName", "aula-pc01 778 1165482329\r\n",
                                  kScadenzaBlocco, kScadenzaBlocco + 1.1},
                      CasoScaduto{"AnotherMachine", "aula-pc02 777 1165482329 c10e-2a/1\r\n",
                                  kScadenzaBlocco, kScadenzaBlocco + 1.1},
                      CasoScaduto{"LiveProcessOfThisSystemLongAgo",
                                  "aula-pc01 777 1165482100 b007-1d/4026531836\r\n",
                                  kScadenzaBlocco, kScadenzaBlocco + 1.1},
                      CasoScaduto{"ATimeInTheFutureWithProcessOne",
                                  "aula-pc01 1 1999999999 b007-1d/4026531836\r\n", kScadenzaBlocco,
                                  kScadenzaBlocco + 1.1},
                      CasoScaduto{"Empty", "", kScadenzaVuoto, kScadenzaVuoto + 1.1}),
    [](const auto& info) { return std::string(info.param.nome); });

// A live holder of this system may be slow to let go (a share holding back
// its removal): breaking its lock would let two writers in at once. Only a
// holder of this system is judged by its time, and only while it is young.
TEST_F(BloccoFile, OfALiveProcessOfThisSystemIsNotBrokenWhileYoung)
{
    scriviTutto(blocco, "aula-pc01 777 1165482325 b007-1d/4026531836\r\n");
    file.processiVivi = {777};
    const double inizio = file.ora;
    {
        BloccoCartella b(file, blocco, kAttesaBlocco);
        EXPECT_FALSE(b.preso());
        EXPECT_NE(b.motivo().find("bloccata da aula-pc01 777"), std::string::npos) << b.motivo();
    }
    EXPECT_GE(file.ora - inizio, kAttesaBlocco);
    EXPECT_EQ(leggiTutto(blocco), "aula-pc01 777 1165482325 b007-1d/4026531836\r\n");
}

TEST_F(BloccoFile, KeptBusyByOthersIsGivenUpWithTheirName)
{
    int giro = 0;
    // Another machine takes it again and again: never stale, never ours.
    scriviTutto(blocco, "aula-pc02 1 0\r\n");
    struct Occupato : FileFinto {
        int* giro;
        fs::path blocco;
        void dormi(double s) override
        {
            FileFinto::dormi(s);
            scriviTutto(blocco, "aula-pc02 " + std::to_string(++*giro) + " 0\r\n");
        }
    } occupato;
    occupato.giro = &giro;
    occupato.blocco = blocco;
    BloccoCartella b(occupato, blocco, 15.0);
    EXPECT_FALSE(b.preso());
    EXPECT_NE(b.motivo().find("bloccata da aula-pc02"), std::string::npos) << b.motivo();
    EXPECT_TRUE(fs::exists(blocco));
}

TEST_F(BloccoFile, ThatIsALinkIsRefused)
{
    fs::create_symlink(c.percorso() / "altrove", blocco);
    BloccoCartella b(file, blocco);
    EXPECT_FALSE(b.preso());
    EXPECT_NE(b.motivo().find("collegamento"), std::string::npos) << b.motivo();
}

// A holder keeps its lock alive: its time is written anew while it holds
// it, so a waiter sees it change; one whose lock was taken learns it and
// leaves the new holder's lock in place.
TEST_F(BloccoFile, IsRenewedWhileHeldAndATakenOneIsLeftToItsNewHolder)
{
    {
        BloccoCartella b(file, blocco);
        ASSERT_TRUE(b.preso());
        std::string perche;
        file.ora += kRinnovoBlocco;
        file.epoca += 3;
        EXPECT_TRUE(b.ancoraNostro(perche)) << perche;
        EXPECT_EQ(leggiTutto(blocco), "aula-pc01 4242 1165482333 b007-1d/4026531836\r\n");
        scriviTutto(blocco, "aula-pc02 9 0\r\n");
        EXPECT_FALSE(b.ancoraNostro(perche));
        EXPECT_NE(perche.find("preso da aula-pc02 9 0"), std::string::npos) << perche;
    }
    EXPECT_EQ(leggiTutto(blocco), "aula-pc02 9 0\r\n");
}

// In a sticky folder only a file's owner may remove it: a stale lock of
// another account is taken over by rewriting it, and released by emptying
// it, which the next writer takes for free after a moment.
TEST_F(BloccoFile, OfAnotherAccountInAStickyFolderIsTakenOverAndReleasedEmpty)
{
    scriviTutto(blocco, "aula-pc02 9 0\r\n");
    file.guasti.push_back({Op::Rimuovi, "DatiLett.lock", EPERM, -1});
    {
        BloccoCartella b(file, blocco);
        ASSERT_TRUE(b.preso()) << b.motivo();
        EXPECT_EQ(leggiTutto(blocco), kQui);
    }
    EXPECT_EQ(leggiTutto(blocco), "");
    const double inizio = file.ora;
    BloccoCartella di(file, blocco);
    EXPECT_TRUE(di.preso()) << di.motivo();
    EXPECT_LT(file.ora - inizio, kScadenzaVuoto + 1.5);
}

// What a crash leaves while an entry is being written: tidied at start-up
// once it is old enough that no writer can still be at it, and a finished
// entry or one set aside is never touched.
struct CasoAvanzo {
    const char* nome;
    bool intero;           // the leftover holds a whole entry
    std::int64_t eta;      // seconds since it was last written
    const char* giaFinale; // the entry's own name is taken: "" no, "=" by the same, "!" by another
    const char* atteso;    // "consegnato", "tolto" or "lasciato"
};

void PrintTo(const CasoAvanzo& c, std::ostream* os)
{
    *os << c.nome;
}

class AvanziDelGiornale : public Giornale, public ::testing::WithParamInterface<CasoAvanzo> {
protected:
    void invecchia(const fs::path& f, std::int64_t eta)
    {
        const timespec t[2] = {{file.epoca - eta, 0}, {file.epoca - eta, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), t, AT_SYMLINK_NOFOLLOW), 0);
    }
};

TEST_P(AvanziDelGiornale, AreTidiedOnlyWhenOldAndWholeOnesAreDelivered)
{
    const CasoAvanzo& c = GetParam();
    const auto voce = [&](int n, DataOra q) {
        std::string nome, motivo;
        EXPECT_TRUE(ScriviNelGiornale(a, q, RisultatoDi(a, lavoro, esito(n), q), nome, motivo));
        return stato / nome;
    };
    // A finished entry and one set aside, both old: never touched.
    const auto finita = voce(1, alle(10));
    const auto daParte = stato / "20060307-090000-0000000001-000000.risultato.illeggibile";
    scriviTutto(daParte, "Tastiella risultato 1\r\nmezza");
    // The leftover: an entry whose renaming never happened.
    const auto propria = voce(2, alle(20));
    const auto avanzo = fs::path(propria.string() + ".nuovo");
    fs::rename(propria, avanzo);
    if (!c.intero)
        fs::resize_file(avanzo, fs::file_size(avanzo) - 30);
    if (std::string(c.giaFinale) == "=")
        fs::copy_file(avanzo, propria);
    if (std::string(c.giaFinale) == "!")
        fs::copy_file(voce(3, alle(30)), propria);
    for (const auto& f : {finita, daParte, avanzo})
        invecchia(f, 100 * kEtaAvanzi);
    invecchia(avanzo, c.eta);
    const std::string primaFinita = leggiTutto(finita), primaDaParte = leggiTutto(daParte),
                      primaAvanzo = leggiTutto(avanzo);

    PulisciGiornale(a);
    EXPECT_EQ(leggiTutto(finita), primaFinita);
    EXPECT_EQ(leggiTutto(daParte), primaDaParte);
    const std::string atteso = c.atteso;
    if (atteso == "lasciato") {
        EXPECT_EQ(leggiTutto(avanzo), primaAvanzo);
    } else {
        EXPECT_FALSE(fs::exists(avanzo));
        EXPECT_NE(log().find(avanzo.string()), std::string::npos) << log();
    }
    if (atteso == "tolto" && std::string(c.giaFinale).empty()) {
        EXPECT_FALSE(fs::exists(propria));
    }

    // Then the start-up delivery: a leftover taken back goes in like any other.
    ConsegnaGiornale(a, lavoro);
    const bool seconda = atteso == "consegnato" || std::string(c.giaFinale) == "=";
    EXPECT_EQ(csv().find(RigaCsv(esito(2), alle(20))) != std::string::npos, seconda) << csv();
    EXPECT_NE(csv().find(RigaCsv(esito(1), alle(10))), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, AvanziDelGiornale,
    ::testing::Values(CasoAvanzo{"WholeAndOld", true, 2 * kEtaAvanzi, "", "consegnato"},
                      CasoAvanzo{"TornAndOld", false, 2 * kEtaAvanzi, "", "tolto"},
                      CasoAvanzo{"WholeButRecent", true, kEtaAvanzi / 6, "", "lasciato"},
                      CasoAvanzo{"TornButRecent", false, kEtaAvanzi / 6, "", "lasciato"},
                      CasoAvanzo{"ACopyOfTheEntryThere", true, 2 * kEtaAvanzi, "=", "tolto"},
                      CasoAvanzo{"AnotherEntryHasItsName", true, 2 * kEtaAvanzi, "!", "lasciato"}),
    [](const auto& info) { return std::string(info.param.nome); });

} // namespace
} // namespace tastiella
