// SPDX-License-Identifier: GPL-3.0-or-later
// The main window with the real exercise window, offscreen: the exercise is
// shown modally, the main window takes no input meanwhile, and is usable
// again once the exercise window hides.
#include "common/Casuale.h"
#include "mainwindow/qt/EsercizioQt.h"
#include "mainwindow/qt/frmMain.h"
#include "platform/AreaTesto.h"
#include "platform/Caratteri.h"
#include "platform/CicloQt.h"
#include "platform/OrologioSistema.h"
#include "tests/mainwindow/qt/Controlli.h"
#include "tests/support/Finti.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

using tastiella::test::controllo;

#include <filesystem>

namespace tastiella {
namespace {

class InsiemeTest : public ::testing::Test {
protected:
    InsiemeTest()
    {
        cartella = std::filesystem::temp_directory_path() /
                   ("tastiella-insieme-" + std::to_string(QCoreApplication::applicationPid()));
        std::filesystem::create_directories(cartella);
        ServiziPrincipale s{.d = d,
                            .orologio = orologio,
                            .casuale = casuale,
                            .ciclo = ciclo,
                            .dialoghi = dialoghi,
                            .Mci33 = Mci33,
                            .cartellaLavoro = cartella};
        s.creaEsercizio = [this](frmMain& f) -> std::unique_ptr<FinestraEsercizio> {
            auto e = std::make_unique<EsercizioQt>(
                f, d, orologio, casuale, ciclo, dialoghi,
                DispositiviEsercizio{Mci33, MciApplausi, MciClick, MciPing}, cartella);
            esercizio = e.get();
            return e;
        };
        s.Termina = [this] { ++terminazioni; };
        f = std::make_unique<frmMain>(std::move(s));
        f->Form_Load();
    }
    ~InsiemeTest() override
    {
        f.reset();
        std::error_code ec;
        std::filesystem::remove_all(cartella, ec);
    }

    // A click on START as the window system delivers it, so a window blocked
    // by a modal one does not get it.
    void clickSuStart()
    {
        const QPoint centro =
            controllo<QPushButton>(*f, "cmdLetItRain")
                ->mapTo(f.get(), controllo<QPushButton>(*f, "cmdLetItRain")->rect().center());
        QTest::mouseClick(f->windowHandle(), Qt::LeftButton, {}, centro);
    }

    std::filesystem::path cartella;
    Dichiarazioni d;
    OrologioSistema orologio;
    CicloQt ciclo{orologio};
    GeneratoreCasuale casuale{11};
    test::DialoghiFinti dialoghi;
    test::MciFinto Mci33, MciApplausi, MciClick, MciPing;
    int terminazioni = 0;
    EsercizioQt* esercizio = nullptr;
    std::unique_ptr<frmMain> f;
};

TEST_F(InsiemeTest, ExerciseWindowTakesTheMainWindowsRectangleAndCaption)
{
    ASSERT_NE(esercizio, nullptr);
    EXPECT_EQ(esercizio->finestra().geometry(), f->geometry());
    EXPECT_EQ(esercizio->finestra().windowTitle(), f->windowTitle());
    EXPECT_FALSE(esercizio->finestra().windowIcon().isNull());
    EXPECT_DOUBLE_EQ(esercizio->finestra().OUTpctRettangolo().Left, 245);
    EXPECT_DOUBLE_EQ(esercizio->finestra().OUTpctRettangolo().Top, 245);
    EXPECT_FALSE(esercizio->finestra().isVisible());
}

// The first START fits the panels to the bar as the exercise window will
// show it: a bar still at the window's designed width would leave them
// overflowing the narrower window.
TEST_F(InsiemeTest, FirstStartFitsThePanelsToTheBarOfTheShownWindow)
{
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    dialoghi.risposte.push_back(std::string("Rossi Mario"));

    double somma = 0, barra = 0, finestra = 0;
    QTimer::singleShot(300, [&] {
        BarraPannelli& Sb1 = esercizio->Sb1();
        for (int i = 1; i <= 7; ++i)
            somma += Sb1.Width(i);
        barra = Sb1.WidthBarra();
        finestra = esercizio->finestra().width() * kTwipsPerPixel;
        QTest::keyClick(&esercizio->finestra().OUTpct(), Qt::Key_Escape);
    });
    clickSuStart();

    EXPECT_DOUBLE_EQ(barra, finestra);
    EXPECT_NEAR(somma, barra, 0.5);
}

TEST_F(InsiemeTest, MainWindowTakesNoInputWhileTheExerciseIsShown)
{
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    dialoghi.risposte.push_back(std::string("Rossi Mario"));

    bool modaleVisto = false;
    std::size_t richiesteDurante = 0;
    int terminazioniDurante = -1;
    QTimer::singleShot(300, [&] {
        modaleVisto = QApplication::activeModalWidget() == &esercizio->finestra() &&
                      esercizio->finestra().isVisible();
        clickSuStart();
        QTest::keyClick(f->windowHandle(), Qt::Key_Escape);
        richiesteDurante = dialoghi.richieste.size();
        terminazioniDurante = terminazioni;
        // The pupil abandons during the first rest.
        QTest::keyClick(&esercizio->finestra().OUTpct(), Qt::Key_Escape);
    });
    clickSuStart();

    EXPECT_TRUE(modaleVisto);
    EXPECT_EQ(richiesteDurante, 1u);
    EXPECT_EQ(terminazioniDurante, 0);
    EXPECT_FALSE(esercizio->finestra().isVisible());
    EXPECT_TRUE(d.Abbandono);
    // Abandoned before its last phrase: no report, the instructions stay.
    EXPECT_EQ(f->Label3(1).Caption(), TestoIstruzioni());

    // Usable again: START asks the name again, proposing the last one.
    clickSuStart();
    ASSERT_EQ(dialoghi.richieste.size(), 2u);
    EXPECT_EQ(dialoghi.richieste[1].proposta, "Rossi Mario");
    QTest::keyClick(f->windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(terminazioni, 1);
}

} // namespace
} // namespace tastiella
