// SPDX-License-Identifier: GPL-3.0-or-later
// Status bar and info line texts.
#include "engine/TestiStato.h"

#include "tests/engine/Banco.h"

#include <gtest/gtest.h>

namespace tastiella::test {
namespace {

// Each case stores the text already produced when the value list is built, so the formatting
// functions run at instantiation and the test body only compares the two strings.
struct CasoTesto {
    const char* nome;
    std::string ottenuto;
    std::string atteso;
};

// gtest prints a failing parameter through this, so a failure shows the case's name rather than
// its raw strings.
void PrintTo(const CasoTesto& c, std::ostream* os)
{
    *os << c.nome;
}

class TestoPannello : public testing::TestWithParam<CasoTesto> {};

TEST_P(TestoPannello, ReadsAsThePupilSeesIt)
{
    EXPECT_EQ(GetParam().ottenuto, GetParam().atteso);
}

// Worked numbers: seconds round half up, so 0.25 gives 0000, 0.5 gives 0001, 1.5 gives 0002 and
// 2.5 gives 0003, and Formato0(-2.5) gives -3. TestoFrase shows its first argument plus one. The
// name in RigaInfo fills exactly 21 characters: "Abbracciavacca Gianma" is 14+1+6=21, and the
// accented name is 6 characters plus 15 spaces, its two-byte letter counting as one.
INSTANTIATE_TEST_SUITE_P(
    Testi, TestoPannello,
    testing::Values(CasoTesto{"sec025", TestoSecondi(0.25), "sec:  0000 "},
                    CasoTesto{"sec050RoundsHalfUp", TestoSecondi(0.5), "sec:  0001 "},
                    CasoTesto{"sec075", TestoSecondi(0.75), "sec:  0001 "},
                    CasoTesto{"sec100", TestoSecondi(1.0), "sec:  0001 "},
                    CasoTesto{"sec125", TestoSecondi(1.25), "sec:  0001 "},
                    CasoTesto{"sec150", TestoSecondi(1.5), "sec:  0002 "},
                    CasoTesto{"sec2_5", TestoSecondi(2.5), "sec:  0003 "},
                    CasoTesto{"sec37_5", TestoSecondi(37.5), "sec:  0038 "},
                    CasoTesto{"sec10000FiveDigits", TestoSecondi(10000), "sec:  10000 "},
                    CasoTesto{"errori", TestoErrori(3), "err.: 0003 "},
                    CasoTesto{"battute", TestoBattute(45), "batt.: 0045 "},
                    CasoTesto{"frase", TestoFrase(1, 5), "frase: 2/5"},
                    CasoTesto{"fraseAfterTheEnd", TestoFrase(4, 4), "frase: 5/4"},
                    CasoTesto{"avvioSecondi", TestoAvvioSecondi(), " s: 0000 "},
                    CasoTesto{"avvioErrori", TestoAvvioErrori(), " err.: 0000 "},
                    CasoTesto{"avvioBattute", TestoAvvioBattute(), " batt.: 0000 "},
                    CasoTesto{"livello3", TestoLivello(3), " Liv.: 03 "},
                    CasoTesto{"livello10", TestoLivello(10), " Liv.: 10 "},
                    CasoTesto{"livello0", TestoLivello(0), " Liv.: 00 "},
                    CasoTesto{"ora", TestoOra(DataOra{2006, 3, 7, 9, 5, 3}), "09:05:03"},
                    CasoTesto{"ora24", TestoOra(DataOra{2006, 3, 7, 23, 59, 59}), "23:59:59"},
                    CasoTesto{"formato0NegativeHalf", Formato0(-2.5), "-3"},
                    CasoTesto{"rigaInfoEmptyName", RigaInfo("", 1, 5),
                              "  Alunno : " + std::string(21, ' ') + "Esercizio :  Tastiella " +
                                  std::string(27, ' ') + "frase: 2 di 5"},
                    CasoTesto{"rigaInfoLongNameCut",
                              RigaInfo("Abbracciavacca Gianmaria Luisa", 6, 7),
                              "  Alunno : Abbracciavacca GianmaEsercizio :  Tastiella " +
                                  std::string(27, ' ') + "frase: 7 di 7"},
                    CasoTesto{"rigaInfoAccentsCountAsOne", RigaInfo("Nicol\xc3\xb2", 0, 4),
                              "  Alunno : Nicol\xc3\xb2" + std::string(15, ' ') +
                                  "Esercizio :  Tastiella " + std::string(27, ' ') +
                                  "frase: 1 di 4"}),
    [](const testing::TestParamInfo<CasoTesto>& i) { return std::string(i.param.nome); });

// The tick: time of day, a quarter second more, the live counters.
TEST(Timer1, EveryTickUpdatesTheLivePanels)
{
    Banco b;
    b.d.Secondi = 37.25;
    b.d.Errori = 3;
    b.d.Battute = 45;
    b.d.NumFrase = 1;
    b.d.TotFrasi = 5;
    // Panel 6 gets a marker text so the test can show that a tick leaves it alone.
    b.vista.barra.Text(6, "liv");
    // Ticks already due are not run by this call; only the explicit Timer1_Timer below makes the
    // tick.
    b.ciclo.avanza(3 * 3600 + 62.5); // 13:01:02.5 on the simulated clock
    b.es.Timer1_Timer();
    const BarraFinta& t = b.vista.barra;
    EXPECT_EQ(t.Text(1), "");
    EXPECT_EQ(t.Text(2), "13:01:02");
    // One tick adds a quarter second: 37.25 becomes 37.5, which panel 3 shows as 0038 because the
    // half rounds up.
    EXPECT_EQ(b.d.Secondi, 37.5);
    EXPECT_EQ(t.Text(3), "sec:  0038 ");
    EXPECT_EQ(t.Text(4), "err.: 0003 ");
    EXPECT_EQ(t.Text(5), "batt.: 0045 ");
    EXPECT_EQ(t.Text(6), "liv");
    // NumFrase 1 with TotFrasi 5 reads "2/5".
    EXPECT_EQ(t.Text(7), "frase: 2/5");
}

// A tick remakes only the texts whose values changed, yet every panel shows
// its value after each tick, also once an exercise has put its start texts
// back with the counters as they were.
TEST(Timer1, ThePanelsFollowTheValues)
{
    Banco b;
    b.ciclo.avanza(3 * 3600 + 62.5);
    b.es.Timer1_Timer();
    const BarraFinta& t = b.vista.barra;
    // The error counter was never set, so the first tick shows its starting value of 0.
    EXPECT_EQ(t.Text(4), "err.: 0000 ");

    b.d.Errori = 4;
    b.d.NumFrase = 2;
    // 62.5 plus 0.25 is 62.75 seconds past the minute, still second 02 on the clock.
    b.ciclo.avanza(0.25);
    b.es.Timer1_Timer();
    EXPECT_EQ(t.Text(2), "13:01:02");
    EXPECT_EQ(t.Text(4), "err.: 0004 ");
    EXPECT_EQ(t.Text(5), "batt.: 0000 ");
    // TotFrasi was never set here, so the total reads 0.
    EXPECT_EQ(t.Text(7), "frase: 3/0");
    // A second quarter reaches 63.0, and the clock moves to 13:01:03.
    b.ciclo.avanza(0.25);
    b.es.Timer1_Timer();
    EXPECT_EQ(t.Text(2), "13:01:03");

    // A whole exercise with no mistake: it starts from " err.: 0000 " and
    // its ticks must turn that into the clock's own text, though the count
    // of errors is 0 before and after.
    b.d.Errori = 0;
    // This tick shows errors as 0. The exercise started next puts " err.: 0000 " back, so a later
    // tick must rewrite panel 4 although the count is still 0.
    b.es.Timer1_Timer();
    b.conTimer1();
    b.conAlunno();
    b.es.Form_Activate();
    b.ciclo.avanza(0.5);
    EXPECT_EQ(b.d.Errori, 0);
    // Only the prefix is checked, because the seconds shown depend on when the exercise started.
    EXPECT_EQ(t.Text(3).substr(0, 4), "sec:");
    EXPECT_EQ(t.Text(4), "err.: 0000 ");
}

} // namespace
} // namespace tastiella::test
