// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/Istruzioni.h"
#include "tests/support/CicloSimulato.h"
#include "tests/support/Finti.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tastiella {
namespace {

// Each line, the last included, gets a carriage return and line feed, so an empty first entry
// yields a leading blank line: {"", "A"} gives "\r\nA\r\n".
std::string conFineRiga(std::initializer_list<const char*> righe)
{
    std::string t;
    for (const char* r : righe)
        t += std::string(r) + "\r\n";
    return t;
}

TEST(Istruzioni, TextsAreLinesEndedByCarriageReturnAndLineFeed)
{
    EXPECT_EQ(TitoloIstruzioni(),
              conFineRiga({"", "Tastiella", "Gioco didattico (adattamento)", kRigaAutore}));
    EXPECT_EQ(
        TestoIstruzioni(),
        conFineRiga({"", "Istruzioni", "", "Digita le parole che cadono nel minor tempo possibile!",
                     "Prima di iniziare scegli il livello di gioco.",
                     "Ti verrà chiesto di inserire il tuo Cognome", "ed il tuo Nome.", "",
                     "Premi ESC per abbandonare.", "START per iniziare!"}));
}

// The labels start with their design rectangles, whose widths (5655, 5625) differ from the 10560
// and 6915 handed to the services, so the tests can tell which sizes the screen sets and which it
// keeps.
class SchermataTest : public ::testing::Test {
protected:
    Dichiarazioni d;
    test::MciFinto Mci33;
    test::CicloSimulato ciclo;
    EtichettaOUT Label2{{-60, -60, 5655, 3015}};
    EtichettaOUT Label3_0{{0, 2160, 5625, 3735}};
    EtichettaOUT Label3_1{{0, 0, 5625, 3735}};
    ServiziIstruzioni s{d, Mci33, ciclo, Label2, Label3_0, Label3_1, 10560, 6915};
};

TEST_F(SchermataTest, WritesTheTitleAndTheShadowedInstructions)
{
    SchermataIstruzioni(s);

    EXPECT_EQ(Label2.Caption(), TitoloIstruzioni());
    EXPECT_EQ(Label2.FontName(), "COURIER NEW");
    EXPECT_DOUBLE_EQ(Label2.FontSize(), 24);
    EXPECT_TRUE(Label2.FontBold());
    EXPECT_EQ(Label2.ForeColor(), (Colore{255, 255, 255}));
    EXPECT_DOUBLE_EQ(Label2.Left(), -60);
    EXPECT_DOUBLE_EQ(Label2.Top(), -60);
    // Width and height become the 10560 by 6915 passed in, while left and top keep the design's
    // -60.
    EXPECT_DOUBLE_EQ(Label2.Width(), 10560);
    EXPECT_DOUBLE_EQ(Label2.Height(), 6915);

    for (const EtichettaOUT* e : {&Label3_0, &Label3_1}) {
        EXPECT_EQ(e->Caption(), TestoIstruzioni());
        EXPECT_EQ(e->FontName(), "COURIER NEW");
        EXPECT_DOUBLE_EQ(e->FontSize(), 14);
        EXPECT_TRUE(e->FontBold());
        EXPECT_DOUBLE_EQ(e->Width(), 10560);
        // Only the width is widened to 10560; the design height of 3735 is kept.
        EXPECT_DOUBLE_EQ(e->Height(), 3735);
    }
    EXPECT_EQ(Label3_0.ForeColor(), (Colore{0, 0, 0}));
    EXPECT_EQ(Label3_1.ForeColor(), (Colore{0, 255, 255}));
    EXPECT_DOUBLE_EQ(Label3_0.Left(), 0);
    EXPECT_DOUBLE_EQ(Label3_0.Top(), 2160);
    // The cyan copy sits 20 twips up and left of the black one at 0, 2160, which is what draws the
    // black one as its shadow.
    EXPECT_DOUBLE_EQ(Label3_1.Left(), -20);
    EXPECT_DOUBLE_EQ(Label3_1.Top(), 2140);

    // The shared phrase is left holding the instructions.
    EXPECT_EQ(d.FraseScelta, TestoIstruzioni());
}

TEST_F(SchermataTest, StartsTheMusicFromItsBeginningWhateverTheSoundSwitch)
{
    // Both values of the switch, 0 and -1, must give the same sequence: reopen, rewind, play.
    for (std::int16_t suono : {std::int16_t{0}, std::int16_t{-1}}) {
        d.SuonoAttivo = suono;
        Mci33.comandi.clear();
        SchermataIstruzioni(s);
        EXPECT_EQ(Mci33.comandi,
                  (std::vector<std::string>{"FileName=trentatre.mid", "Open", "Prev", "Play"}))
            << "SuonoAttivo " << suono;
    }
}

// The offset is an absolute position, not a step: moving by -20 on each showing would put the copy
// at -60, 2120 the third time.
TEST_F(SchermataTest, TheLightCopyStaysTwentyTwipsUpAndLeftHoweverOftenShown)
{
    for (int volta = 1; volta <= 3; ++volta) {
        SchermataIstruzioni(s);
        EXPECT_DOUBLE_EQ(Label3_1.Left(), -20) << "time " << volta;
        EXPECT_DOUBLE_EQ(Label3_1.Top(), 2140) << "time " << volta;
    }
}

// A callback due at time 0 on the simulated loop runs when the screen lets pending events through;
// consegne being 1 shows that this happens exactly once, after the black copy is written and
// before the light copy is.
TEST_F(SchermataTest, PendingEventsRunBeforeTheLightCopyIsPlaced)
{
    // A report written earlier by the end of an exercise is still on the
    // light copy while pending events run; the black copy is already new.
    Label3_1.Caption("resoconto");
    std::string nero, chiaro;
    int consegne = 0;
    ciclo.alTempo(0, [&] {
        ++consegne;
        nero = Label3_0.Caption();
        chiaro = Label3_1.Caption();
    });
    SchermataIstruzioni(s);
    EXPECT_EQ(consegne, 1);
    EXPECT_EQ(nero, TestoIstruzioni());
    EXPECT_EQ(chiaro, "resoconto");
    EXPECT_EQ(Label3_1.Caption(), TestoIstruzioni());
}

// Four different setters each trigger the callback once, so no property change is left without a
// repaint request.
TEST(EtichettaOUT, EveryChangeAsksForARepaint)
{
    EtichettaOUT e({0, 0, 100, 100});
    int richieste = 0;
    e.cambiata = [&] { ++richieste; };
    e.Caption("a");
    e.Left(-20);
    e.FontSize(14);
    e.ForeColor(QBColor(11));
    EXPECT_EQ(richieste, 4);
}

} // namespace
} // namespace tastiella
