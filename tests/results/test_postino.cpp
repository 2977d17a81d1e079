// SPDX-License-Identifier: GPL-3.0-or-later
// Results sent by the delivery thread: the window never waits for the
// course folder, the pupil still reads where the result is, quitting in the
// middle loses and repeats nothing, and one delivery runs at a time. The
// thread is held at chosen points (a wait for the lock, a write) by a gate;
// time inside the file layer is simulated.
#include "results/Chiusura.h"
#include "results/Postino.h"
#include "results/Righe.h"
#include "tests/support/CartellaTemporanea.h"
#include "tests/support/FileFinto.h"
#include "tests/support/Finti.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace tastiella {
namespace {

namespace fs = std::filesystem;
using test::CartellaTemporanea;
using test::EtichettaFinta;
using test::FileFinto;
using test::leggiTutto;
using test::scriviTutto;

// Only so that a broken build fails instead of hanging; never a measure.
constexpr auto kRete = std::chrono::seconds(60);

const std::string kConservato = "Risultati tenuti su questo computer: saranno salvati più tardi.\n";
const std::string kPerso = "Attenzione: risultati non salvati. Avvisa l'insegnante.\n";

DataOra alle(int secondo)
{
    return {2006, 3, 7, 9, 5, secondo};
}

const EsitoEsercizio kEsito{"Rossi Mario", " Tastiella Liv3", 44, 2, 5};

// Where the delivery thread is held once, until the test opens the gate.
enum class Dove { Niente, Attesa, Scrittura };

class FileSorvegliato : public FileFinto {
public:
    void arma(Dove dove, std::string file = {})
    {
        const std::lock_guard<std::mutex> g(m_);
        dove_ = dove;
        fileCancello_ = std::move(file);
        raggiunto_ = aperto_ = false;
    }
    // Whether the thread has come to the gate.
    bool raggiunto()
    {
        std::unique_lock<std::mutex> l(m_);
        return cv_.wait_for(l, kRete, [this] { return raggiunto_; });
    }
    void apri()
    {
        const std::lock_guard<std::mutex> g(m_);
        aperto_ = true;
        cv_.notify_all();
    }
    // Another machine holds the course folder's lock and takes it again
    // every time we wait: never stale, never ours.
    void altraMacchina(const fs::path& blocco)
    {
        bloccoAltrui_ = blocco;
        scriviTutto(blocco, "aula-pc02 1 0\r\n");
        altraMacchinaAttiva_ = true;
    }
    void altraMacchinaSeNeVa()
    {
        altraMacchinaAttiva_ = false;
        fs::remove(bloccoAltrui_);
    }

    fs::path corso;
    // The most calls on the course folder ever under way at once.
    std::atomic<int> massimoInVolo{0};
    // The next write to the course folder throws, as no file call should.
    std::atomic<bool> lanciaUnaVolta{false};

    int apri(const fs::path& file, Apertura modo, unsigned permessi, int& fd) override
    {
        const Volo v(*this, file.string());
        return FileFinto::apri(file, modo, permessi, fd);
    }
    int scriviA(int fd, const char* dati, std::size_t n, std::int64_t posizione,
                std::size_t& scritti) override
    {
        const std::string nome = nomeDi(fd);
        const Volo v(*this, nome);
        if (!fileCancello_.empty() && nome.find(fileCancello_) != std::string::npos)
            passa(Dove::Scrittura);
        if (!corso.empty() && nome.find(corso.string()) != std::string::npos &&
            lanciaUnaVolta.exchange(false))
            throw std::runtime_error("guasto inatteso");
        return FileFinto::scriviA(fd, dati, n, posizione, scritti);
    }
    void dormi(double secondi) override
    {
        passa(Dove::Attesa);
        if (altraMacchinaAttiva_)
            scriviTutto(bloccoAltrui_, "aula-pc02 " + std::to_string(++giro_) + " 0\r\n");
        FileFinto::dormi(secondi);
    }

private:
    struct Volo {
        Volo(FileSorvegliato& f, const std::string& nome)
            : f_(f), conta_(!f.corso.empty() && nome.find(f.corso.string()) != std::string::npos)
        {
            if (!conta_)
                return;
            const int n = ++f_.inVolo_;
            int m = f_.massimoInVolo;
            while (n > m && !f_.massimoInVolo.compare_exchange_weak(m, n)) {
            }
        }
        ~Volo()
        {
            if (conta_)
                --f_.inVolo_;
        }
        FileSorvegliato& f_;
        bool conta_;
    };

    void passa(Dove qui)
    {
        std::unique_lock<std::mutex> l(m_);
        if (dove_ != qui)
            return;
        dove_ = Dove::Niente; // once
        raggiunto_ = true;
        cv_.notify_all();
        cv_.wait_for(l, kRete, [this] { return aperto_; });
    }

    std::mutex m_;
    std::condition_variable cv_;
    Dove dove_ = Dove::Niente;
    std::string fileCancello_;
    bool raggiunto_ = false, aperto_ = false;
    fs::path bloccoAltrui_;
    std::atomic<bool> altraMacchinaAttiva_{false};
    int giro_ = 1;
    std::atomic<int> inVolo_{0};
};

class OrologioFisso : public Orologio {
public:
    double monotono() const override { return 0; }
    double secondiDaMezzanotte() const override { return 0; }
    DataOra adesso() const override { return quando; }
    DataOra quando = alle(30);
};

class Consegne : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(lavoro);
        fs::create_directories(corso);
        scriviTutto(lavoro / "percorso.txt", corso.string() + "/\r\n");
        file.corso = corso;
        d.NomeAlunno = kEsito.NomeAlunno;
        d.Livello = 3;
        d.Battute = 45;
        d.Secondi = 60.25;
        d.Errori = 2;
        d.NumFrase = 5;
        postino = nuovoPostino(a);
    }
    void TearDown() override { postino.reset(); }

    std::unique_ptr<Postino> nuovoPostino(AmbienteRisultati& amb)
    {
        return std::make_unique<Postino>(amb, lavoro, [this](std::function<void()> f) {
            const std::lock_guard<std::mutex> g(m_);
            posta_.push_back(std::move(f));
            cv_.notify_all();
        });
    }

    // Runs the next outcome handed back, here, as the window's event loop would.
    bool eseguiEsito()
    {
        std::function<void()> f;
        {
            std::unique_lock<std::mutex> l(m_);
            if (!cv_.wait_for(l, kRete, [this] { return !posta_.empty(); }))
                return false;
            f = std::move(posta_.front());
            posta_.pop_front();
        }
        f();
        return true;
    }
    void dimenticaEsiti()
    {
        const std::lock_guard<std::mutex> g(m_);
        posta_.clear();
    }

    void chiudi(DataOra quando)
    {
        orologio.quando = quando;
        ServiziChiusura s{.d = d,
                          .orologio = orologio,
                          .Label1 = l1,
                          .Label2 = l2,
                          .Label3_0 = l30,
                          .Label3_1 = l31,
                          .cartellaLavoro = lavoro,
                          .risultati = &a,
                          .postino = postino.get()};
        CHIUSURA(s, 1);
    }

    static std::string resoconto()
    {
        return TestoResoconto(kEsito.NomeAlunno, kEsito.NomeEsercizio, 3, 44, 2);
    }
    // What both labels of the report show.
    std::string mostrato() const
    {
        EXPECT_EQ(l30.testo, l31.testo);
        return l31.testo;
    }
    // The journal entry of an earlier run, still waiting.
    void giaNelGiornale(DataOra quando)
    {
        AmbienteRisultati prima{file, stato, a.cartelle, false};
        std::string nome, motivo;
        ASSERT_TRUE(ScriviNelGiornale(prima, quando, RisultatoDi(prima, lavoro, kEsito, quando),
                                      nome, motivo))
            << motivo;
    }
    std::size_t voci() const
    {
        std::size_t n = 0;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(stato, ec))
            n += e.path().extension() == ".risultato";
        return n;
    }
    static std::string righeTesto(std::initializer_list<int> secondi)
    {
        std::string s = IntestazioneTesto();
        for (int q : secondi)
            s += RigaTesto(kEsito, alle(q));
        return s;
    }
    static std::string righeCsv(std::initializer_list<int> secondi)
    {
        std::string s = IntestazioneCsv();
        for (int q : secondi)
            s += RigaCsv(kEsito, alle(q));
        return s;
    }
    std::string txt() const { return leggiTutto(corso / "DatiLett.txt"); }
    std::string csv() const { return leggiTutto(corso / "DatiLett.csv"); }
    std::string log() const { return leggiTutto(stato / "tastiella.log"); }

    CartellaTemporanea radice;
    fs::path lavoro = radice.percorso() / "lavoro";
    fs::path corso = radice.percorso() / "corso";
    fs::path stato = radice.percorso() / "stato" / "tastiella";
    FileSorvegliato file;
    AmbienteRisultati a{file, stato,
                        CartelleCorso{radice.percorso() / "etc" / "percorso.txt",
                                      radice.percorso() / "dati" / "CorsoComputer"},
                        false};
    Dichiarazioni d;
    OrologioFisso orologio;
    EtichettaFinta l1, l2, l30, l31;
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> posta_;
    std::unique_ptr<Postino> postino;
};

TEST_F(Consegne, TheReportShowsAtOnceWhileAnotherMachineHoldsTheLockAndTheLineFollows)
{
    file.altraMacchina(corso / "DatiLett.lock");
    file.arma(Dove::Attesa);
    chiudi(alle(30));
    // The report is up while the delivery thread is still waiting for the lock.
    ASSERT_TRUE(file.raggiunto());
    EXPECT_EQ(l1.testo, "");
    EXPECT_EQ(l2.testo, "");
    EXPECT_EQ(mostrato(), resoconto());
    EXPECT_EQ(voci(), 1u) << "journaled before anything else";

    file.apri();
    ASSERT_TRUE(eseguiEsito());
    EXPECT_EQ(mostrato(), resoconto() + kConservato);
    EXPECT_NE(log().find("bloccata da aula-pc02"), std::string::npos) << log();
    EXPECT_FALSE(fs::exists(corso / "DatiLett.txt"));

    // The other machine lets go: the next exercise brings both in, oldest first.
    file.altraMacchinaSeNeVa();
    chiudi(alle(40));
    ASSERT_TRUE(eseguiEsito());
    EXPECT_EQ(mostrato(), resoconto());
    EXPECT_EQ(txt(), righeTesto({30, 40}));
    EXPECT_EQ(csv(), righeCsv({30, 40}));
    EXPECT_EQ(voci(), 0u);
}

// The line under the report tells where the result ended up.
struct CasoEsito {
    const char* nome;
    bool corsoManca;
    bool giornaleNegato;
    std::string riga;   // under the report
    bool righeNelCorso; // both rows in the course folder
};

void PrintTo(const CasoEsito& c, std::ostream* os)
{
    *os << c.nome;
}

class EsitoSottoIlResoconto : public Consegne, public ::testing::WithParamInterface<CasoEsito> {};

TEST_P(EsitoSottoIlResoconto, SaysWhereTheResultIs)
{
    const CasoEsito& c = GetParam();
    if (c.corsoManca)
        fs::remove_all(corso);
    if (c.giornaleNegato)
        file.guasti.push_back({FileFinto::Op::Cartelle, stato.string(), EACCES, -1});
    chiudi(alle(30));
    ASSERT_TRUE(eseguiEsito());
    EXPECT_EQ(mostrato(), resoconto() + c.riga);
    EXPECT_EQ(fs::exists(corso / "DatiLett.csv"), c.righeNelCorso);
    if (c.righeNelCorso) {
        EXPECT_EQ(txt(), righeTesto({30}));
        EXPECT_EQ(csv(), righeCsv({30}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casi, EsitoSottoIlResoconto,
    ::testing::Values(CasoEsito{"Delivered", false, false, "", true},
                      CasoEsito{"CourseFolderMissing", true, false, kConservato, false},
                      CasoEsito{"NoJournalButTheFolderIsThere", false, true, "", true},
                      CasoEsito{"NeitherJournalNorFolder", true, true, kPerso, false}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(Consegne, AnErrorNobodyExpectedIsToldAndTheResultWaitsForTheNextTry)
{
    file.lanciaUnaVolta = true;
    chiudi(alle(30));
    ASSERT_TRUE(eseguiEsito());
    EXPECT_EQ(mostrato(), resoconto() + kConservato);
    EXPECT_NE(log().find("errore inatteso"), std::string::npos) << log();
    EXPECT_EQ(voci(), 1u);

    chiudi(alle(40));
    ASSERT_TRUE(eseguiEsito());
    EXPECT_EQ(mostrato(), resoconto());
    EXPECT_EQ(csv(), righeCsv({30, 40}));
    EXPECT_EQ(voci(), 0u);
}

TEST_F(Consegne, ALateLineNeverOverwritesWhatThePupilHasMovedOnTo)
{
    fs::remove_all(corso);
    chiudi(alle(30));
    // Meanwhile the next exercise's instructions came up.
    for (auto* e : {&l30, &l31})
        e->testo = "istruzioni";
    ASSERT_TRUE(eseguiEsito());
    EXPECT_EQ(mostrato(), "istruzioni");
}

// The program ends while a delivery runs: the thread stops at its next safe
// point, and the next start delivers what is left, each row exactly once.
struct CasoUscita {
    const char* nome;
    Dove dove;
    std::string file; // for Dove::Scrittura
};

void PrintTo(const CasoUscita& c, std::ostream* os)
{
    *os << c.nome;
}

class UscitaDuranteLaConsegna : public Consegne,
                                public ::testing::WithParamInterface<CasoUscita> {};

TEST_P(UscitaDuranteLaConsegna, LosesNothingAndRepeatsNothing)
{
    giaNelGiornale(alle(10));
    if (GetParam().dove == Dove::Attesa)
        file.altraMacchina(corso / "DatiLett.lock");
    file.arma(GetParam().dove, GetParam().file);
    chiudi(alle(20));
    ASSERT_TRUE(file.raggiunto());

    EXPECT_FALSE(postino->Ferma(0)) << "the thread is held at the gate";
    file.apri();
    postino.reset();
    dimenticaEsiti();
    // Each file holds whole rows only, and the two tell the same story.
    for (const auto& [attuale, possibili] :
         {std::pair{txt(), std::vector{std::string(), righeTesto({10}), righeTesto({10, 20})}},
          std::pair{csv(), std::vector{std::string(), righeCsv({10}), righeCsv({10, 20})}}})
        EXPECT_NE(std::find(possibili.begin(), possibili.end(), attuale), possibili.end())
            << attuale;
    EXPECT_GE(voci(), 1u) << "what was not delivered waits in the journal";
    if (GetParam().dove == Dove::Attesa) {
        EXPECT_NE(log().find("attesa interrotta"), std::string::npos)
            << "gave up the wait at once, not after it ran out\n"
            << log();
    }

    // The next start.
    if (GetParam().dove == Dove::Attesa)
        file.altraMacchinaSeNeVa();
    EXPECT_FALSE(fs::exists(corso / "DatiLett.lock")) << "our lock left behind";
    AmbienteRisultati dopo{file, stato, a.cartelle, false};
    postino = nuovoPostino(dopo);
    Salvataggio esito = Salvataggio::Perso;
    postino->ConsegnaAllAvvio([&](Salvataggio s) { esito = s; });
    ASSERT_TRUE(eseguiEsito());
    EXPECT_EQ(esito, Salvataggio::Salvato);
    EXPECT_EQ(txt(), righeTesto({10, 20}));
    EXPECT_EQ(csv(), righeCsv({10, 20}));
    EXPECT_EQ(voci(), 0u);
    postino.reset();
}

INSTANTIATE_TEST_SUITE_P(
    Casi, UscitaDuranteLaConsegna,
    ::testing::Values(CasoUscita{"WaitingForAnotherMachinesLock", Dove::Attesa, ""},
                      CasoUscita{"WritingATextRow", Dove::Scrittura, "DatiLett.txt"},
                      CasoUscita{"WritingACsvRow", Dove::Scrittura, "DatiLett.csv"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(Consegne, StartUpAndEndOfExerciseDeliveriesNeverOverlap)
{
    giaNelGiornale(alle(10));
    file.arma(Dove::Scrittura, "DatiLett.txt");
    Salvataggio avvio = Salvataggio::Perso;
    postino->ConsegnaAllAvvio([&](Salvataggio s) { avvio = s; });
    ASSERT_TRUE(file.raggiunto());
    // The start-up delivery is in the middle of a row: the exercise that
    // ends now is journaled and shown without touching the course folder.
    chiudi(alle(20));
    EXPECT_EQ(mostrato(), resoconto());
    file.apri();
    ASSERT_TRUE(eseguiEsito());
    ASSERT_TRUE(eseguiEsito());
    EXPECT_EQ(avvio, Salvataggio::Salvato);
    EXPECT_EQ(mostrato(), resoconto());
    EXPECT_EQ(file.massimoInVolo, 1);
    EXPECT_EQ(txt(), righeTesto({10, 20}));
    EXPECT_EQ(csv(), righeCsv({10, 20}));
}

// A whole entry that a crash left under its temporary name, long ago, is
// delivered at the next start.
TEST_F(Consegne, StartUpTakesBackAWholeEntryLeftUnderItsTemporaryName)
{
    giaNelGiornale(alle(10));
    const auto voce = fs::directory_iterator(stato)->path();
    const auto avanzo = voce.string() + ".nuovo";
    fs::rename(voce, avanzo);
    const timespec vecchio[2] = {{file.epoca - 2 * kEtaAvanzi, 0},
                                 {file.epoca - 2 * kEtaAvanzi, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, avanzo.c_str(), vecchio, AT_SYMLINK_NOFOLLOW), 0);

    Salvataggio avvio = Salvataggio::Perso;
    postino->ConsegnaAllAvvio([&](Salvataggio s) { avvio = s; });
    ASSERT_TRUE(eseguiEsito());
    EXPECT_EQ(avvio, Salvataggio::Salvato);
    EXPECT_EQ(txt(), righeTesto({10}));
    EXPECT_EQ(csv(), righeCsv({10}));
    EXPECT_FALSE(fs::exists(avanzo));
    EXPECT_EQ(voci(), 0u);
}

} // namespace
} // namespace tastiella
