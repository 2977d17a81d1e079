// SPDX-License-Identifier: GPL-3.0-or-later
// Whole exercises in simulated time.
#include "tests/engine/Banco.h"

#include "common/Testo.h"
#include "phrases/LivelliM.h"

#include <gtest/gtest.h>

#include <set>

namespace tastiella::test {
namespace {

std::string finale(const std::string& riga)
{
    const auto p = riga.find("frase: ");
    return p == std::string::npos ? riga : riga.substr(p);
}

struct CasoLivello {
    int livello;
    int frasi;
};

class EsercizioCompleto : public testing::TestWithParam<CasoLivello> {};

TEST_P(EsercizioCompleto, PlaysEveryPhraseAndCloses)
{
    const auto c = GetParam();
    Banco b;
    b.d.SuonoAttivo = -1;
    b.d.NomeAlunno = "Rossi Maria";
    b.LivelliCmb.indice = c.livello - 1;
    b.conTimer1();
    b.conAlunno();
    b.es.Form_Activate();
    b.ciclo.avanza(0.5);

    EXPECT_EQ(b.d.Livello, c.livello);
    EXPECT_EQ(b.d.TotFrasi, c.frasi);
    EXPECT_EQ(b.d.NumFrase, c.frasi);
    ASSERT_EQ(b.vista.didascalie.size(), static_cast<std::size_t>(c.frasi));
    for (int n = 0; n < c.frasi; ++n)
        EXPECT_EQ(finale(b.vista.didascalie[static_cast<std::size_t>(n)]),
                  "frase: " + std::to_string(n + 1) + " di " + std::to_string(c.frasi));
    EXPECT_EQ(b.vista.didascalie[0].substr(0, 22), "  Alunno : Rossi Maria");

    std::set<std::string> frasi;
    std::size_t caratteri = 0;
    for (int n = 0; n < c.frasi; ++n) {
        const auto& f = b.d.FrasiUsate[static_cast<std::size_t>(n)];
        frasi.insert(f);
        caratteri += LunghezzaCaratteri(f);
        const auto& banca = Banca(c.livello);
        EXPECT_NE(std::find(banca.begin(), banca.end(), f), banca.end()) << f;
    }
    EXPECT_EQ(frasi.size(), static_cast<std::size_t>(c.frasi)) << "a phrase came twice";
    EXPECT_EQ(b.d.Battute, static_cast<int>(caratteri));
    EXPECT_EQ(b.d.Errori, 0);
    EXPECT_EQ(b.chiusure, std::vector<int>{1});
    EXPECT_FALSE(b.vista.visibile);
    EXPECT_EQ(b.vista.cornici, 1);
    EXPECT_EQ(b.Mci33.comandi, std::vector<std::string>{"Stop"});
    for (auto* m : {&b.MciApplausi, &b.MciClick, &b.MciPing})
        EXPECT_EQ(m->comandi.front(), "Open");
    EXPECT_EQ(std::count(b.MciApplausi.comandi.begin(), b.MciApplausi.comandi.end(), "Play"),
              c.frasi);
    EXPECT_EQ(b.vista.barra.Text(6),
              (c.livello == 10 ? " Liv.: " : " Liv.: 0") + std::to_string(c.livello) + " ");
    EXPECT_GT(b.d.Secondi, 1.0 + 2.0 * c.frasi);
    EXPECT_EQ(b.vista.barra.Text(7),
              "frase: " + std::to_string(c.frasi + 1) + "/" + std::to_string(c.frasi));
}

INSTANTIATE_TEST_SUITE_P(Livelli, EsercizioCompleto,
                         testing::Values(CasoLivello{1, 4}, CasoLivello{2, 4}, CasoLivello{5, 5},
                                         CasoLivello{8, 6}, CasoLivello{10, 7}));

// The start texts stand until the first tick; panel 7 keeps the last text of
// the previous exercise meanwhile.
TEST(EsercizioCompleto, StartTextsStandUntilTheFirstTick)
{
    Banco b;
    b.conTimer1();
    b.conAlunno();
    b.es.Form_Activate();
    b.ciclo.avanza(0.5);
    ASSERT_EQ(b.vista.barra.Text(7), "frase: 5/4");
    ASSERT_EQ(b.d.Errori, 0);
    b.d.Errori = 9; // left from the last exercise

    b.vista.visibile = true;
    b.LivelliCmb.indice = 2;
    std::map<int, std::string> allAvvio;
    b.vista.allaCornice = [&] { allAvvio = b.vista.barra.testi; };
    b.es.Form_Activate();
    b.ciclo.avanza(0.5);
    EXPECT_EQ(allAvvio[3], " s: 0000 ");
    EXPECT_EQ(allAvvio[4], " err.: 0000 ");
    EXPECT_EQ(allAvvio[5], " batt.: 0000 ");
    EXPECT_EQ(allAvvio[6], " Liv.: 03 ");
    EXPECT_EQ(allAvvio[7], "frase: 5/4");
    EXPECT_EQ(b.vista.barra.Text(7), "frase: 6/5");
    EXPECT_EQ(b.chiusure, (std::vector<int>{1, 1}));
}

// ESC at three moments: during the first pause, before the last phrase and
// during the last phrase (which is still closed and recorded).
struct CasoEsc {
    const char* nome;
    int durante;    // -1: the first pause; otherwise the 0-based phrase
    int didascalie; // phrases begun
    int numFrase;
    std::vector<int> chiusure;
};

void PrintTo(const CasoEsc& c, std::ostream* os)
{
    *os << c.nome;
}

class EscNellEsercizio : public testing::TestWithParam<CasoEsc> {};

TEST_P(EscNellEsercizio, HidesAndStopsOrCloses)
{
    const auto c = GetParam();
    Banco b;
    b.d.SuonoAttivo = -1;
    b.LivelliCmb.indice = 0;
    b.conTimer1();
    b.conAlunno(0.3);
    auto esc = [&b] { b.es.OUTPct_KeyPress(27); };
    if (c.durante < 0)
        b.ciclo.alTempo(0.5, esc);
    b.vista.allaDidascalia = [&](const std::string&) {
        if (b.d.NumFrase == c.durante)
            b.ciclo.alTempo(b.ciclo.monotono() + 1.0, esc);
    };
    b.es.Form_Activate();

    EXPECT_TRUE(b.d.Abbandono);
    EXPECT_FALSE(b.vista.visibile);
    EXPECT_EQ(static_cast<int>(b.vista.didascalie.size()), c.didascalie);
    EXPECT_EQ(b.d.NumFrase, c.numFrase);
    EXPECT_EQ(b.chiusure, c.chiusure);
    EXPECT_EQ(b.d.Errori, 1);
    EXPECT_EQ(b.MciPing.comandi.back(), "Play");
    // The abandoned phrase gets no applause.
    const auto applausi =
        std::count(b.MciApplausi.comandi.begin(), b.MciApplausi.comandi.end(), std::string("Play"));
    EXPECT_EQ(applausi, std::max(0, c.didascalie - 1));
}

INSTANTIATE_TEST_SUITE_P(Momenti, EscNellEsercizio,
                         testing::Values(CasoEsc{"firstPause", -1, 0, 0, {}},
                                         CasoEsc{"secondOfFour", 1, 2, 2, {}},
                                         CasoEsc{"lastPhraseIsRecorded", 3, 4, 4, {1}}),
                         [](const testing::TestParamInfo<CasoEsc>& i) {
                             return std::string(i.param.nome);
                         });

// Leaving the window resumes the music only with sound on.
TEST(UscitaDallaFinestra, TheMusicResumesOnlyWithTheSoundOn)
{
    for (const std::int16_t suono : {0, -1, 1}) {
        Banco b;
        b.d.SuonoAttivo = suono;
        b.es.Form_Deactivate();
        EXPECT_EQ(b.Mci33.comandi,
                  suono ? std::vector<std::string>{"Play"} : std::vector<std::string>{})
            << suono;
    }
}

// Without a level the draw can never give a new phrase: the exercise ends
// at once, once told "Scegli il livello", with no result.
TEST(EsercizioSenzaFrasi, WithoutALevelEndsWithoutAResult)
{
    Banco b;
    b.LivelliCmb.indice = -1;
    b.conTimer1();
    b.es.Form_Activate();
    EXPECT_EQ(b.d.Livello, 0);
    EXPECT_EQ(b.d.TotFrasi, 4);
    EXPECT_EQ(b.dialoghi.messaggi, std::vector<std::string>{"Scegli il livello"});
    EXPECT_TRUE(b.chiusure.empty());
    EXPECT_FALSE(b.vista.visibile);
    EXPECT_EQ(b.d.Residuo, "");
    EXPECT_LT(b.ciclo.monotono(), 1.5);
}

TEST(EsercizioSenzaFrasi, ASpentBankEndsInsteadOfAskingForever)
{
    Banco b;
    b.LivelliCmb.indice = 0;
    std::set<std::string_view> distinte(Banca(1).begin(), Banca(1).end());
    int n = 0;
    for (auto f : distinte)
        b.d.FrasiUsate[static_cast<std::size_t>(n++)] = std::string(f);
    b.d.NumFrase = n;
    b.d.FraseInCorso = true;
    EXPECT_FALSE(b.es.CADUTA());
    EXPECT_TRUE(b.dialoghi.messaggi.empty());
    EXPECT_TRUE(b.vista.fotogrammi.empty());
}

// The exercise clock woken only on the quarters that change a panel: every
// panel text changes at the same instant as with a wake on every quarter,
// and the closing reads the same Secondi; while the letters rest, it wakes
// half as often, and a still picture's loop still rides on its wakes.
struct CasoOrologio {
    const char* nome;
    int livello;
    double primoTasto;   // the pupil's first key, then one every 0.15 s
    int sbagliaOgni;     // every n-th key is wrong (0: none)
    double esc;          // ESC at this instant (0: never)
    double quotaSveglie; // most wakes of the sparing clock per wake of the other
    // The interface busy this long before each key is judged (a frame, a
    // repaint): keys then land just past a quarter whose wake has not run.
    double occupato = 0;
};

struct Partita {
    std::vector<BarraFinta::Cambio> cambi;
    std::vector<double> secondiAllaChiusura;
    double secondi = 0;
    int sveglie = 0;
    int sveglieDaFerme = 0, atteseDaFerme = 0; // of the still picture, before the first key
};

Partita gioca(const CasoOrologio& c, bool ogniQuarto)
{
    Banco b;
    b.d.SuonoAttivo = -1;
    b.d.NomeAlunno = "Rossi Maria";
    b.LivelliCmb.indice = c.livello - 1;
    // The beat begins off the wall clock's seconds, as it does on a machine.
    b.ciclo.avanza(0.37);
    if (ogniQuarto)
        b.conTimer1();
    else
        b.conOrologio();
    int tasti = 0;
    b.ciclo.ogni(
        0.15,
        [&] {
            if (!b.d.FraseInCorso || b.d.Residuo.empty() || !b.vista.visibile)
                return;
            ++tasti;
            b.ciclo.occupa(c.occupato);
            b.es.OUTPct_KeyPress(c.sbagliaOgni && tasti % c.sbagliaOgni == 0 ? '~'
                                                                             : b.primoCodice());
        },
        c.primoTasto);
    Partita p;
    b.ciclo.alTempo(c.primoTasto - 0.07, [&] {
        p.sveglieDaFerme = b.ciclo.sveglieRicevute;
        p.atteseDaFerme = b.ciclo.attesePerSveglia;
    });
    if (c.esc > 0)
        b.ciclo.alTempo(c.esc, [&b] { b.es.OUTPct_KeyPress(27); });
    b.es.Form_Activate(); // returns with the window hidden
    p.cambi = b.vista.barra.cambi;
    p.secondiAllaChiusura = b.secondiAllaChiusura;
    p.secondi = b.d.Secondi;
    p.sveglie = b.sveglieOrologio;
    return p;
}

class OrologioARisparmio : public testing::TestWithParam<CasoOrologio> {};

TEST_P(OrologioARisparmio, ShowsTheSameTextsAtTheSameInstants)
{
    const auto c = GetParam();
    const Partita quarti = gioca(c, true), risparmio = gioca(c, false);
    EXPECT_EQ(risparmio.cambi.size(), quarti.cambi.size());
    for (std::size_t i = 0; i < std::min(quarti.cambi.size(), risparmio.cambi.size()); ++i) {
        const auto &a = quarti.cambi[i], &b = risparmio.cambi[i];
        EXPECT_NEAR(b.istante, a.istante, 1e-9) << i << ": " << a.testo;
        EXPECT_EQ(b.pannello, a.pannello) << i;
        ASSERT_EQ(b.testo, a.testo) << i << " at " << a.istante;
    }
    EXPECT_EQ(risparmio.secondiAllaChiusura, quarti.secondiAllaChiusura);
    EXPECT_EQ(risparmio.secondiAllaChiusura.size(), c.esc > 0 ? 0U : 1U);
    EXPECT_EQ(risparmio.secondi, quarti.secondi);
    EXPECT_LE(risparmio.sveglie, quarti.sveglie * c.quotaSveglie);
    // While the letters rest, no wait of the loop ends by its own limit.
    if (risparmio.atteseDaFerme > 0)
        EXPECT_EQ(risparmio.sveglieDaFerme, risparmio.atteseDaFerme - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, OrologioARisparmio,
    testing::Values(
        // Keys from the start, every quarter has a change to show.
        CasoOrologio{"TypedThroughout", 1, 1.01, 0, 0, 1.0},
        CasoOrologio{"WithMistakes", 5, 1.01, 4, 0, 1.0},
        // The first phrase lies still for seconds before the first key.
        CasoOrologio{"LettersRestBeforeTheFirstKey", 1, 25.01, 0, 0, 0.75},
        CasoOrologio{"EscapedMidPhrase", 3, 1.01, 3, 9.3, 1.0},
        // Every fifth key falls a millisecond before a quarter's
        // instant and is judged two after it, its wake still due.
        CasoOrologio{"BusyAcrossTheQuarterBeforeARightKey", 1, 1.019, 0, 0, 1.0, 0.003},
        CasoOrologio{"BusyAcrossTheQuarterBeforeAWrongKey", 2, 1.019, 2, 0, 1.0, 0.003}),
    [](const testing::TestParamInfo<CasoOrologio>& i) { return std::string(i.param.nome); });

// The rest after a completed phrase: 2 s with sound on, 1 s with it off.
TEST(Suoni, ApplauseRestsTwoSecondsWithSoundAndOneWithout)
{
    for (const bool suono : {true, false}) {
        Banco b;
        b.d.SuonoAttivo = suono ? -1 : 0;
        b.es.Suoni("Applausi");
        EXPECT_DOUBLE_EQ(b.ciclo.monotono(), suono ? 2.0 : 1.0);
        EXPECT_EQ(b.MciApplausi.comandi, suono ? (std::vector<std::string>{"Prev", "Play", "Stop"})
                                               : std::vector<std::string>{});
        b.es.Suoni("applausi");
        b.es.Suoni("ping");
        b.es.Suoni("CLICK");
        EXPECT_DOUBLE_EQ(b.ciclo.monotono(), suono ? 2.0 : 1.0);
        EXPECT_TRUE(b.MciPing.comandi.empty());
        EXPECT_TRUE(b.MciClick.comandi.empty());
    }
}

} // namespace
} // namespace tastiella::test
