// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Casuale.h"
#include "common/Dichiarazioni.h"
#include "common/Testo.h"
#include "tests/support/CicloSimulato.h"
#include "tests/support/Finti.h"

#include <gtest/gtest.h>

namespace tastiella {
namespace {

using test::CasellaFinta;
using test::CicloSimulato;
using test::DialoghiFinti;

TEST(ACapo, IsCarriageReturnThenLineFeed)
{
    EXPECT_EQ(ACapo(), std::string("\x0D\x0A"));
}

TEST(Dichiarazioni, EveryValueStartsEmpty)
{
    Dichiarazioni d;
    EXPECT_EQ(d.NomeAlunno, "");
    EXPECT_EQ(d.Livello, 0);
    EXPECT_EQ(d.Secondi, 0.0);
    EXPECT_FALSE(d.FraseInCorso);
    EXPECT_EQ(d.SuonoAttivo, 0);
    EXPECT_EQ(d.ControlloVolume.lMaximum, 0);
    for (const auto& f : d.FrasiUsate)
        EXPECT_EQ(f, "");
}

// A raised bevel is one path: white up the left and along the top, grey down
// the right and back along the bottom, 8 units outside the control.
struct CasoCornice {
    bool rialzata;
    // primo is the colour of the first two segments (left and top) and secondo that of the last
    // two; the instantiation gives raised white then grey, and sunken the reverse.
    Colore primo, secondo;
};

class CorniceTest : public ::testing::TestWithParam<CasoCornice> {};

TEST_P(CorniceTest, DrawsOnePathAndRestoresThePen)
{
    SuperficieLinee finestra;
    // A pen of colour 4 and width 3 is set first, so the last two checks can show that Cornice3D
    // puts the caller's pen back after drawing at width 11.
    finestra.ForeColor(QBColor(4));
    finestra.DrawWidth(3);
    Cornice3D(finestra, Rettangolo{100, 200, 1000, 500}, GetParam().rialzata, 11);

    const auto& s = finestra.segmenti();
    ASSERT_EQ(s.size(), 4u);
    // For the rectangle at 100,200 sized 1000 by 500, each edge moves 8 out: left 100-8=92, top
    // 200-8=192, right 100+1000+8=1108, bottom 200+500+8=708; the path goes up the left, across
    // the top, down the right and back along the bottom.
    const double atteso[4][4] = {
        {92, 708, 92, 192}, {92, 192, 1108, 192}, {1108, 192, 1108, 708}, {1108, 708, 92, 708}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s[i].x1, atteso[i][0]) << i;
        EXPECT_EQ(s[i].y1, atteso[i][1]) << i;
        EXPECT_EQ(s[i].x2, atteso[i][2]) << i;
        EXPECT_EQ(s[i].y2, atteso[i][3]) << i;
        EXPECT_EQ(s[i].spessore, 11) << i;
        EXPECT_EQ(s[i].colore, i < 2 ? GetParam().primo : GetParam().secondo) << i;
    }
    EXPECT_EQ(finestra.ForeColor(), QBColor(4));
    EXPECT_EQ(finestra.DrawWidth(), 3);
}

INSTANTIATE_TEST_SUITE_P(RaisedAndSunken, CorniceTest,
                         ::testing::Values(CasoCornice{true, QBColor(15), QBColor(8)},
                                           CasoCornice{false, QBColor(8), QBColor(15)}));

TEST(ChiediAlunno, ProposesTheNameBoxAndStoresTheAnswerUntrimmed)
{
    Dichiarazioni d;
    CasellaFinta casella;
    casella.testo = "Rossi Anna";
    DialoghiFinti dialoghi;
    // The spaces around the answer are kept in both the name and the box, so ChiediAlunno stores
    // the answer as typed.
    dialoghi.risposte.push_back(std::string(" Bianchi Luca "));
    ChiediAlunno(d, casella, dialoghi);
    ASSERT_EQ(dialoghi.richieste.size(), 1u);
    EXPECT_EQ(dialoghi.richieste[0].titolo, "Inserimento nome alunno");
    EXPECT_EQ(dialoghi.richieste[0].prompt, "Inserisci prima il Cognome e poi il Nome");
    EXPECT_EQ(dialoghi.richieste[0].proposta, "Rossi Anna");
    EXPECT_EQ(d.NomeAlunno, " Bianchi Luca ");
    EXPECT_EQ(casella.testo, " Bianchi Luca ");
}

TEST(ChiediAlunno, CancelEmptiesTheNameAndTheBox)
{
    Dichiarazioni d;
    d.NomeAlunno = "Rossi Anna";
    CasellaFinta casella;
    casella.testo = "Rossi Anna";
    DialoghiFinti dialoghi; // no answer queued: Cancel
    ChiediAlunno(d, casella, dialoghi);
    // Cancel clears a name that was already set, not only a new one.
    EXPECT_EQ(d.NomeAlunno, "");
    EXPECT_EQ(casella.testo, "");
}

TEST(Pausa, ReturnsNoEarlierThanItsTimeAndHandlesTicksMeanwhile)
{
    CicloSimulato ciclo;
    int tick = 0;
    ciclo.ogni(
        0.25, [&] { ++tick; }, 0.25);
    // The pause starts at 0.1, between ticks, so it must end at 1.1 or later; a count of four
    // ticks also means it ended before the tick due at 1.25.
    ciclo.avanza(0.1);
    const double inizio = ciclo.monotono();
    Pausa(ciclo, ciclo, 1);
    EXPECT_GE(ciclo.monotono(), inizio + 1.0);
    EXPECT_EQ(tick, 4); // 0.25, 0.5, 0.75, 1.0
}

TEST(Pausa, AcrossMidnightStillEndsAfterItsSeconds)
{
    CicloSimulato ciclo(1.0 / 60, 86399.5);
    Pausa(ciclo, ciclo, 2);
    // The clock starts at 86399.5 seconds since midnight, so two seconds later is 86401.5, which
    // wraps to 1.5, while the monotonic clock runs from 0 to exactly 2: the pause still lasts two
    // seconds across the wrap.
    EXPECT_DOUBLE_EQ(ciclo.monotono(), 2.0);
    EXPECT_NEAR(ciclo.secondiDaMezzanotte(), 1.5, 1e-9);
}

TEST(GeneratoreCasuale, DrawsInTheHalfOpenUnitIntervalAndReseedsDiffer)
{
    GeneratoreCasuale g;
    for (int i = 0; i < 10000; ++i) {
        const double r = g.rnd();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
    }
    g.randomize(36000.5);
    const double a = g.rnd();
    g.randomize(36000.5);
    EXPECT_NE(a, g.rnd()); // same clock reading, different draw
}

struct CasoMaiuscola {
    int codice, atteso;
};
class MaiuscolaTest : public ::testing::TestWithParam<CasoMaiuscola> {};
TEST_P(MaiuscolaTest, FollowsWindows1252)
{
    EXPECT_EQ(MaiuscolaCp1252(GetParam().codice), GetParam().atteso);
}
// Beyond ASCII, the cases cover the codes where Windows-1252 is no plain 0x20 offset: 0xF7 and
// 0xDF have no capital and stay, 0xFF goes to 0x9F and 0x9C to 0x8C, while space and control code
// 27 are left alone.
INSTANTIATE_TEST_SUITE_P(Codes, MaiuscolaTest,
                         ::testing::Values(CasoMaiuscola{'a', 'A'}, CasoMaiuscola{'z', 'Z'},
                                           CasoMaiuscola{'A', 'A'}, CasoMaiuscola{0xE0, 0xC0},
                                           CasoMaiuscola{0xF9, 0xD9}, CasoMaiuscola{0xF7, 0xF7},
                                           CasoMaiuscola{0xFF, 0x9F}, CasoMaiuscola{0x9C, 0x8C},
                                           CasoMaiuscola{0xDF, 0xDF}, CasoMaiuscola{' ', ' '},
                                           CasoMaiuscola{27, 27}));

TEST(Testo, Windows1252RoundTripAndReplacement)
{
    EXPECT_EQ(Utf8ACp1252("àèéìòù"), std::string("\xE0\xE8\xE9\xEC\xF2\xF9"));
    // The euro sign has a Windows-1252 code, 0x80, but the other two have none, so each becomes a
    // single '?' however many UTF-8 bytes it took.
    EXPECT_EQ(Utf8ACp1252("€ Ł 日"), std::string("\x80 ? ?"));
    EXPECT_EQ(Cp1252AUtf8("\xE0\x80"), "à€");
    EXPECT_TRUE(Utf8Valido("Nicolò"));
    EXPECT_FALSE(Utf8Valido("Nicol\xF2"));
}

TEST(Testo, FillCountsCharactersNotBytes)
{
    // "Nicolò" is six characters in seven bytes, so a width of 8 adds two spaces; four à in eight
    // bytes cut to 2 keep two characters, which is four bytes.
    EXPECT_EQ(Riempi("Nicolò", 8), "Nicolò  ");
    EXPECT_EQ(Riempi("àààà", 2), "àà");
    EXPECT_EQ(LunghezzaCaratteri("àb"), 2u);
    EXPECT_EQ(SenzaPrimo("àb"), "b");
    EXPECT_EQ(PrimoCodiceCp1252("àb"), 0xE0);
    EXPECT_EQ(PrimoCodiceCp1252(""), -1);
}

} // namespace
} // namespace tastiella
