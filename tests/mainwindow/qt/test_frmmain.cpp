// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as the pupil meets it, under the offscreen platform, with
// recording fakes for the sound device, the dialogs and the exercise window.
#include "mainwindow/qt/Disegni.h"
#include "mainwindow/qt/frmMain.h"
#include "phrases/LivelliM.h"
#include "platform/Caratteri.h"
#include "platform/DialoghiQt.h"
#include "results/Chiusura.h"
#include "tests/mainwindow/qt/Controlli.h"
#include "tests/support/CartellaTemporanea.h"
#include "tests/support/CicloSimulato.h"
#include "tests/support/Finti.h"
#include "tests/support/FintiFinestra.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDial>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QFrame>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using tastiella::test::controllo;

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace tastiella {
namespace {

using test::CartellaTemporanea;
using test::leggiTutto;

// Fixture that builds a frmMain wired to recording fakes: a temporary work folder, the fake
// services, and hooks that log start-up steps into registro, knob positions into manopola and
// termination requests into terminazioni. The constructor only builds the window; each test loads
// it itself through carica() or Form_Load().
class FinestraTest : public ::testing::Test {
protected:
    FinestraTest()
    {
        // Designated initializers must name the members in ServiziPrincipale's declaration order;
        // the one CicloSimulato fills both the orologio and the ciclo slots.
        ServiziPrincipale s{.d = d,
                            .orologio = ciclo,
                            .casuale = casuale,
                            .ciclo = ciclo,
                            .dialoghi = dialoghi,
                            .Mci33 = Mci33,
                            .cartellaLavoro = cartella.percorso()};
        // ApriMixer only records its name, so the start-up test can check that it comes before
        // creaEsercizio.
        s.ApriMixer = [this] { registro.push_back("ApriMixer"); };
        s.Knob2_PositionChanged = [this](std::int16_t p) { manopola.push_back(p); };
        // The factory hands ownership of the fake exercise to the window but keeps a raw pointer
        // in esercizio; that pointer is valid only while f lives, and it stays null until loading
        // asks for the exercise.
        s.creaEsercizio = [this](frmMain&) {
            registro.push_back("creaEsercizio");
            auto e = std::make_unique<test::EsercizioFinto>(registro);
            esercizio = e.get();
            return e;
        };
        // Termina counts instead of quitting, so a test can tell how many ways of ending the
        // program were taken.
        s.Termina = [this] { ++terminazioni; };
        f = std::make_unique<frmMain>(std::move(s));
    }

    // Loads the window, then forgets the MCI commands the start-up sent, so later command checks
    // see only what the test itself caused.
    void carica()
    {
        f->Form_Load();
        // Only the command log is cleared; registro keeps the start-up entries, and tests that
        // compare it call registro.clear() themselves.
        Mci33.comandi.clear();
    }

    // The services are declared before f, so they are built before the window and destroyed after
    // it; the window never outlives anything it refers to.
    CartellaTemporanea cartella;
    Dichiarazioni d;
    test::CicloSimulato ciclo;
    // The random source gives 0, which the level tests rely on to expect each level's first
    // phrase.
    test::CasualeFinto casuale{{0.0}};
    test::DialoghiFinti dialoghi;
    test::MciFinto Mci33;
    std::vector<std::string> registro;
    std::vector<std::int16_t> manopola;
    int terminazioni = 0;
    // Non-owning; the object belongs to the window through the unique_ptr the factory returned.
    test::EsercizioFinto* esercizio = nullptr;
    std::unique_ptr<frmMain> f;
};

// --- Layout ----------------------------------------------------------------

struct CasoControllo {
    const char* nome;
    // Compared with QWidget::geometry(), which is relative to the parent widget, here Frame1.
    QRect rettangolo; // pixels in its container
};

// Runs the fixture once for each CasoControllo listed in the Frame1 instantiation.
class DisposizioneTest : public FinestraTest,
                         public ::testing::WithParamInterface<CasoControllo> {};

// Each named control must be a direct child of Frame1 and have exactly its listed rectangle after
// loading.
TEST_P(DisposizioneTest, ControlsOfTheStripSitAtTheirDesignedPlace)
{
    carica();
    const CasoControllo c = GetParam();
    // findChild searches by object name; the ASSERT ends this case early if no widget carries the
    // name.
    auto* w = f->findChild<QWidget*>(QString::fromLatin1(c.nome));
    ASSERT_NE(w, nullptr);
    // Compares with the widget's direct parent, so a control nested in another container inside
    // Frame1 fails here.
    EXPECT_EQ(w->parentWidget(), controllo<QFrame>(*f, "Frame1"));
    EXPECT_EQ(w->geometry(), c.rettangolo);
}

// The two sound pictures share one rectangle because only one of them shows at a time; the name
// generator uses the control's name, so a failure names the control.
INSTANTIATE_TEST_SUITE_P(Frame1, DisposizioneTest,
                         ::testing::Values(CasoControllo{"cmdLetItRain", {4, 4, 77, 25}},
                                           CasoControllo{"LivelliCmb", {112, 4, 173, 24}},
                                           CasoControllo{"Label4", {324, 8, 57, 17}},
                                           CasoControllo{"AlunnoTxt", {396, 4, 205, 23}},
                                           CasoControllo{"Label1", {456, 0, 65, 25}},
                                           CasoControllo{"Knob2", {612, 4, 33, 29}},
                                           CasoControllo{"Suonoimg0", {652, 0, 39, 35}},
                                           CasoControllo{"Suonoimg1", {652, 0, 39, 35}}),
                         [](const auto& info) { return std::string(info.param.nome); });

// Checks the outer size in twips, the window and client sizes in pixels, centring on screen, and
// the geometry handed to the exercise window.
TEST_F(FinestraTest, WindowIsLaidOutFromItsPictureArea)
{
    carica();
    const GeometriaPrincipale& g = f->geometria();
    // Outer width and height in twips, frame and title bar included.
    EXPECT_DOUBLE_EQ(g.esterna.larghezza, 11050);
    EXPECT_DOUBLE_EQ(g.esterna.altezza, 8444.5);
    EXPECT_EQ(f->size(), QSize(static_cast<int>(g.finestraPx.larghezza),
                               static_cast<int>(g.finestraPx.altezza)));
    EXPECT_EQ(f->centralWidget()->height(), static_cast<int>(g.clientePx.altezza));
    // The whole window, frame and title bar included, opens centred.
    const QPointF centro = QRectF(f->screen()->availableGeometry()).center();
    // The top-left position plus half the outer size, converted from twips to pixels, must land
    // within one pixel of the centre of the screen's available area.
    EXPECT_NEAR(f->pos().x() + g.esterna.larghezza / kTwipsPerPixel / 2, centro.x(), 1);
    EXPECT_NEAR(f->pos().y() + g.esterna.altezza / kTwipsPerPixel / 2, centro.y(), 1);

    EXPECT_EQ(controllo<QWidget>(*f, "OUT")->size(), QSize(704, 461));
    // OUT sits at 245 twips from the left and top, converted by the scale and rounded to whole
    // pixels.
    EXPECT_EQ(controllo<QWidget>(*f, "OUT")->pos(),
              QPoint(static_cast<int>(std::lround(g.scala.xPx(245))),
                     static_cast<int>(std::lround(g.scala.yPx(245)))));
    EXPECT_EQ(controllo<QFrame>(*f, "Frame1")->size(), QSize(701, 33));
    // QRect::bottom() is the last row inclusive, so bottom()+1 equal to the client height means
    // Frame1 ends exactly at the client area's bottom edge.
    EXPECT_EQ(controllo<QFrame>(*f, "Frame1")->geometry().bottom() + 1,
              f->centralWidget()->height());
    // Frame1 starts below OUT's last row, so the two never overlap.
    EXPECT_GT(controllo<QFrame>(*f, "Frame1")->y(),
              controllo<QWidget>(*f, "OUT")->geometry().bottom());

    ASSERT_NE(esercizio, nullptr);
    // The exercise window gets the main window's position and rectangle, and OUT's offsets in the
    // same 245-twip units.
    EXPECT_EQ(esercizio->posizione, f->pos());
    EXPECT_EQ(esercizio->geometria, QRect(f->pos(), f->size()));
    EXPECT_DOUBLE_EQ(esercizio->OUTpctLeft, 245);
    EXPECT_DOUBLE_EQ(esercizio->OUTpctTop, 245);
}

// Each control must resolve to the substitute family at the listed pixel size and weight.
TEST_F(FinestraTest, FontsAreTheDesignedOnesThroughTheirFreeSubstitutes)
{
    carica();
    struct Caso {
        QWidget* w;
        const char* famiglia;
        int pixel;
        bool grassetto;
    };
    for (const Caso& c :
         {Caso{controllo<QLabel>(*f, "Label4"), "Liberation Sans", 13, false},
          Caso{controllo<QLineEdit>(*f, "AlunnoTxt"), "Liberation Sans", 13, true},
          Caso{controllo<QComboBox>(*f, "LivelliCmb"), "Liberation Sans", 13, true}}) {
        // QFontInfo reports the family actually matched, so this sees the substitute installed at
        // start-up rather than the family that was asked for.
        const QFontInfo info(c.w->font());
        EXPECT_EQ(info.family().toStdString(), c.famiglia) << c.w->objectName().toStdString();
        // The pixel size comes from the requested font itself, not from the matched one.
        EXPECT_EQ(c.w->font().pixelSize(), c.pixel) << c.w->objectName().toStdString();
        EXPECT_EQ(info.bold(), c.grassetto) << c.w->objectName().toStdString();
    }
    // The monospaced family asked for is served by its substitute.
    EXPECT_EQ(QFontInfo(Carattere("COURIER NEW", 14, true)).family().toStdString(),
              "Liberation Mono");
    // Carattere's point-to-pixel mapping is pinned at two sizes: 14 gives 19 pixels and 24 gives
    // 32.
    EXPECT_EQ(Carattere("COURIER NEW", 14, true).pixelSize(), 19);
    EXPECT_EQ(Carattere("COURIER NEW", 24, true).pixelSize(), 32);
}

// Checks the menu captions in order, that no action carries a shortcut or an ampersand, and that
// the sound item starts unchecked.
TEST_F(FinestraTest, MenusHoldTheirItemsInOrderWithoutShortcuts)
{
    carica();
    std::vector<std::string> barra;
    for (QAction* a : f->menuBar()->actions())
        barra.push_back(a->text().toStdString());
    // The question mark is a top-level entry of the menu bar.
    EXPECT_EQ(barra, (std::vector<std::string>{"File", "Modifica", "?"}));

    const auto testi = [](QMenu* m) {
        std::vector<std::string> t;
        for (QAction* a : m->actions())
            t.push_back(a->text().toStdString());
        return t;
    };
    EXPECT_EQ(testi(controllo<QMenu>(*f, "mnuFile")), (std::vector<std::string>{"Esci"}));
    // The edit menu is reached through the window's MnuModifuca accessor, not by name.
    EXPECT_EQ(testi(f->MnuModifuca()),
              (std::vector<std::string>{"Alunno", "Livello 1-10", "Suono"}));
    std::vector<std::string> livelli;
    for (int n = 1; n <= 10; ++n)
        livelli.push_back("Livello " + std::to_string(n));
    EXPECT_EQ(testi(controllo<QMenu>(*f, "mnuLivello")), livelli);

    // Gathers the bar's actions and every item of the three menus into one list so a single loop
    // checks them all.
    const QList<QAction*> barraAzioni = f->menuBar()->actions();
    std::vector<QAction*> tutte(barraAzioni.begin(), barraAzioni.end());
    for (QMenu* m :
         {controllo<QMenu>(*f, "mnuFile"), f->MnuModifuca(), controllo<QMenu>(*f, "mnuLivello")})
        for (QAction* a : m->actions())
            tutte.push_back(a);
    // Qt reads an ampersand in an action's text as a mnemonic marker, so none may appear.
    for (QAction* a : tutte) {
        EXPECT_TRUE(a->shortcut().isEmpty()) << a->text().toStdString();
        EXPECT_FALSE(a->text().contains(QLatin1Char('&'))) << a->text().toStdString();
    }
    EXPECT_FALSE(controllo<QAction>(*f, "Mnusuono")->isChecked());
    // The info entry is a plain action, not a submenu.
    EXPECT_EQ(controllo<QAction>(*f, "mnuInfo")->menu(), nullptr);
}

// After loading and showing, focus starts on START, and Tab stops follow the listed order.
TEST_F(FinestraTest, TabOrderRunsFromStartToTheKnobAndStartHoldsTheFocus)
{
    carica();
    f->show();
    // Focus checks need an active window; the ASSERT stops the test if activation never arrives.
    QApplication::setActiveWindow(f.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    EXPECT_EQ(QApplication::focusWidget(), controllo<QPushButton>(*f, "cmdLetItRain"));

    std::vector<std::string> ordine;
    QWidget* w = controllo<QPushButton>(*f, "cmdLetItRain");
    // Walks the focus chain as Tab does, skipping widgets without tab focus, hidden or disabled
    // ones, and those with a focus proxy; five stops are recorded, beginning with START.
    for (int passi = 0; passi < 5; ++passi) {
        ordine.push_back(w->objectName().toStdString());
        do {
            w = w->nextInFocusChain();
        } while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() || !w->isEnabled() ||
                 w->focusProxy());
    }
    // OUT is a tab stop between the name field and the knob.
    EXPECT_EQ(ordine, (std::vector<std::string>{"cmdLetItRain", "LivelliCmb", "AlunnoTxt", "OUT",
                                                "Knob2"}));
}

// --- Start-up --------------------------------------------------------------

TEST_F(FinestraTest, StartUpRunsItsStepsInOrder)
{
    // Calls Form_Load directly instead of carica() so the start-up MCI commands stay in the log.
    f->Form_Load();
    // Exact order of the start-up steps: mixer, exercise creation, then the five calls on the
    // exercise.
    EXPECT_EQ(registro, (std::vector<std::string>{"ApriMixer", "creaEsercizio", "esercizio.Caption",
                                                  "esercizio.StatoNormale", "esercizio.Sposta",
                                                  "esercizio.SpostaOUTpct", "esercizio.Colloca"}));
    // The music is loaded, rewound, played and then paused, because sound starts off.
    EXPECT_EQ(Mci33.comandi, (std::vector<std::string>{"FileName=trentatre.mid", "Open", "Prev",
                                                       "Play", "Pause"}));
    EXPECT_EQ(f->windowTitle().toStdString(), "Tastiella Liv.1-10 v.01 settembre 2005");
    EXPECT_EQ(esercizio->caption, "Tastiella Liv.1-10 v.01 settembre 2005");
    EXPECT_FALSE(f->windowIcon().isNull());

    EXPECT_EQ(controllo<QComboBox>(*f, "LivelliCmb")->currentIndex(), 0);
    EXPECT_EQ(controllo<QComboBox>(*f, "LivelliCmb")->currentText().toStdString(), "Livello 1");

    // Sound off: no mark, the stop-sign picture, the flag clear.
    EXPECT_FALSE(controllo<QAction>(*f, "Mnusuono")->isChecked());
    // With sound off, picture 0 shows and picture 1 is hidden.
    EXPECT_FALSE(controllo<QWidget>(*f, QStringLiteral("Suonoimg%1").arg(0))->isHidden());
    EXPECT_TRUE(controllo<QWidget>(*f, QStringLiteral("Suonoimg%1").arg(1))->isHidden());
    EXPECT_EQ(d.SuonoAttivo, 0);

    // Both copies of Label3 carry the same instruction text.
    EXPECT_EQ(f->Label2().Caption(), TitoloIstruzioni());
    EXPECT_EQ(f->Label3(0).Caption(), TestoIstruzioni());
    EXPECT_EQ(f->Label3(1).Caption(), TestoIstruzioni());
    // A normal start shows no message box.
    EXPECT_TRUE(dialoghi.messaggi.empty());
}

// With no percorso.txt in the folder, start-up writes the default path followed by CR LF.
TEST_F(FinestraTest, FirstStartInAnEmptyFolderWritesTheDefaultCourseFolder)
{
    carica();
    // The file's bytes are compared exactly, line ending included.
    EXPECT_EQ(leggiTutto(cartella.percorso() / "percorso.txt"), "C:\\CorsoComputer\\\r\n");
    // Only the file is written; no folder of that name is created.
    EXPECT_FALSE(fs::exists("C:\\CorsoComputer\\"));
}

// Three existing contents, empty, with CR LF and trailing text, and raw bytes including a NUL,
// each survive start-up unchanged.
TEST_F(FinestraTest, AnExistingCourseFolderFileIsLeftByteForByte)
{
    // The length argument keeps the embedded zero byte, which a plain C string would cut off.
    for (const std::string& contenuto :
         {std::string(), std::string("/scuola/classe3\r\naltro"), std::string("\xE0\x00\xff", 3)}) {
        // Binary mode avoids newline translation; the temporary stream closes at the end of the
        // statement, before the window reads the file.
        std::ofstream(cartella.percorso() / "percorso.txt", std::ios::binary) << contenuto;
        // A second window with only the shared fakes and none of the fixture's hooks, so each
        // content is loaded afresh.
        frmMain altra(ServiziPrincipale{.d = d,
                                        .orologio = ciclo,
                                        .casuale = casuale,
                                        .ciclo = ciclo,
                                        .dialoghi = dialoghi,
                                        .Mci33 = Mci33,
                                        .cartellaLavoro = cartella.percorso()});
        altra.Form_Load();
        // Compared after each load, so any rewrite of the file shows up.
        EXPECT_EQ(leggiTutto(cartella.percorso() / "percorso.txt"), contenuto);
    }
}

// Each repaint must record the four bevel segments again and paint white above and left of OUT and
// grey below and right.
TEST_F(FinestraTest, EveryRepaintDrawsTheRaisedFrameAroundOUTAgain)
{
    carica();
    // Expected start of the first segment: OUT's Left and Top moved back by 8 and rounded.
    const auto atteso = [this] {
        const Rettangolo& o = f->geometria().OUT;
        const double x1 = std::round(o.Left - 8), y1 = std::round(o.Top - 8);
        return std::pair{x1, y1};
    }();
    // Runs twice, clearing the segment record before each grab, so the frame must be drawn on
    // every paint and not just the first.
    for (int volta = 0; volta < 2; ++volta) {
        f->superficie().Pulisci();
        const QPixmap immagine = f->centralWidget()->grab();
        const auto& segmenti = f->superficie().segmenti();
        // Exactly four segments; the first and third carry the two bevel colours, and every one
        // has thickness 11.
        ASSERT_EQ(segmenti.size(), 4u);
        EXPECT_DOUBLE_EQ(segmenti[0].x1, atteso.first);
        EXPECT_DOUBLE_EQ(segmenti[0].y2, atteso.second);
        EXPECT_EQ(segmenti[0].colore, QBColor(15));
        EXPECT_EQ(segmenti[2].colore, QBColor(8));
        for (const Segmento& s : segmenti)
            EXPECT_EQ(s.spessore, 11);

        // The white top-left bevel and the grey bottom-right one show just
        // outside OUT.
        const QImage pixel = immagine.toImage();
        // Samples three pixels outside each edge of OUT at that edge's middle.
        const QRect out = controllo<QWidget>(*f, "OUT")->geometry();
        // Left and top samples are white, right and bottom ones grey.
        EXPECT_EQ(pixel.pixelColor(out.left() - 3, out.center().y()), QColor(255, 255, 255));
        EXPECT_EQ(pixel.pixelColor(out.center().x(), out.top() - 3), QColor(255, 255, 255));
        EXPECT_EQ(pixel.pixelColor(out.right() + 3, out.center().y()), QColor(128, 128, 128));
        EXPECT_EQ(pixel.pixelColor(out.center().x(), out.bottom() + 3), QColor(128, 128, 128));
    }
}

// Labels must let the picture show through wherever they have no text.
TEST_F(FinestraTest, LabelsAreTransparentOverThePicture)
{
    carica();
    // Grabs OUT with the instructions, then blanks every label and grabs again.
    const QImage conTesto = controllo<QWidget>(*f, "OUT")->grab().toImage();
    for (int i : {0, 1})
        f->Label3(i).Caption("");
    f->Label2().Caption("");
    const QImage senzaTesto = controllo<QWidget>(*f, "OUT")->grab().toImage();

    // Where the labels carry no text the picture shows unchanged; where the
    // instructions are written, it does not.
    const QPoint angoloVuoto(690, 440); // inside every label, far from any text
    // Same colour at a point no text covers, so the labels paint no background of their own.
    EXPECT_EQ(conTesto.pixelColor(angoloVuoto), senzaTesto.pixelColor(angoloVuoto));
    // The grabs differ overall, so the text was drawn at all.
    EXPECT_NE(conTesto, senzaTesto);
}

// RigheEtichetta turns CR LF and a lone CR into LF, keeps LF as it is, and leaves UTF-8 bytes
// unchanged.
TEST(Etichette, EveryKindOfLineEndBreaksTheLine)
{
    // The instructions end their lines with CR LF, the report with LF alone.
    struct Caso {
        const char* testo;
        const char* righe;
    };
    // "a\n\r\nb" gives two breaks: the LF and then the CR LF pair counted once.
    for (const Caso& c :
         {Caso{"a\r\nb\r\n", "a\nb\n"}, Caso{"\na\nb", "\na\nb"}, Caso{"a\rb", "a\nb"},
          Caso{"a\n\r\nb", "a\n\nb"}, Caso{"\xc3\xa8", "\xc3\xa8"}})
        EXPECT_EQ(RigheEtichetta(c.testo).toStdString(), c.righe) << c.testo;
}

// --- Ending the program ----------------------------------------------------

struct CasoTasto {
    const char* nome;
    Qt::Key tasto;
    int terminazioni;
};

class TastiTest : public FinestraTest, public ::testing::WithParamInterface<CasoTasto> {};

// Esc ends the program once from each of three places, the name field, START and OUT; Enter and a
// letter never end it.
TEST_P(TastiTest, OnlyEscTypedInTheWindowEndsTheProgram)
{
    carica();
    f->show();
    for (QWidget* dove : {static_cast<QWidget*>(controllo<QLineEdit>(*f, "AlunnoTxt")),
                          static_cast<QWidget*>(controllo<QPushButton>(*f, "cmdLetItRain")),
                          controllo<QWidget>(*f, "OUT")}) {
        // Reset per widget, so each keystroke is counted on its own.
        terminazioni = 0;
        // The key goes to that widget directly; whether it ends the program depends on the window
        // handling it from any child.
        QTest::keyClick(dove, GetParam().tasto);
        EXPECT_EQ(terminazioni, GetParam().terminazioni) << dove->objectName().toStdString();
    }
    // Only Enter on START presses it, which asks the name.
    EXPECT_EQ(dialoghi.richieste.size(), GetParam().tasto == Qt::Key_Return ? 1u : 0u);
}

// Each case is named after its key so a failure shows which one.
INSTANTIATE_TEST_SUITE_P(Tasti, TastiTest,
                         ::testing::Values(CasoTasto{"Esc", Qt::Key_Escape, 1},
                                           CasoTasto{"Invio", Qt::Key_Return, 0},
                                           CasoTasto{"Lettera", Qt::Key_A, 0}),
                         [](const auto& info) { return std::string(info.param.nome); });

// Esci and closing the frame each call Termina once, with no message or question, even while music
// plays.
TEST_F(FinestraTest, EsciAndTheFrameEndTheProgramWithoutAQuestion)
{
    carica();
    // Turns sound on first, so ending with the music playing is covered.
    controllo<QAction>(*f, "Mnusuono")->trigger(); // music playing
    controllo<QAction>(*f, "mnuEsci")->trigger();
    EXPECT_EQ(terminazioni, 1);
    f->show();
    // Closing the window is the second way out and adds one termination.
    f->close();
    EXPECT_EQ(terminazioni, 2);
    EXPECT_TRUE(dialoghi.messaggi.empty());
    EXPECT_TRUE(dialoghi.richieste.empty());
}

// --- Levels ----------------------------------------------------------------

TEST_F(FinestraTest, EveryLevelMenuItemSelectsItsLevelAndDrawsAPhrase)
{
    // Each of the ten level items selects its index in the list and draws that level's phrase.
    carica();
    for (int n = 1; n <= 10; ++n) {
        // The n-th action of the menu stands for level n, and index n-1 in the list.
        controllo<QMenu>(*f, "mnuLivello")->actions().at(n - 1)->trigger();
        EXPECT_EQ(controllo<QComboBox>(*f, "LivelliCmb")->currentIndex(), n - 1);
        EXPECT_EQ(controllo<QComboBox>(*f, "LivelliCmb")->currentText().toStdString(),
                  "Livello " + std::to_string(n));
        // The random source gives 0: the level's first phrase.
        EXPECT_EQ(d.FraseScelta, std::string(Banca(n).front())) << "level " << n;
    }
    EXPECT_TRUE(dialoghi.messaggi.empty());
}

// Moving through the list with arrow keys only changes the selection; no phrase is drawn and no
// seed is taken.
TEST_F(FinestraTest, PickingFromTheListOnlySelects)
{
    carica();
    const std::string prima = d.FraseScelta;
    QComboBox* cmb = controllo<QComboBox>(*f, "LivelliCmb");
    cmb->setFocus();
    // Three Down presses from index 0 land on index 3.
    QTest::keyClick(cmb, Qt::Key_Down);
    QTest::keyClick(cmb, Qt::Key_Down);
    QTest::keyClick(cmb, Qt::Key_Down);
    EXPECT_EQ(cmb->currentIndex(), 3);
    EXPECT_EQ(cmb->currentText().toStdString(), "Livello 4");
    EXPECT_EQ(f->LivelliCmb().ListIndex(), 3);
    EXPECT_TRUE(dialoghi.messaggi.empty());
    EXPECT_EQ(d.FraseScelta, prima);
    // casuale.semi stays empty, so the random source was not touched.
    EXPECT_TRUE(casuale.semi.empty());
}

// Each edit that leaves no level shows a message, empties the field, clears the selection and the
// phrase; a menu item or a list pick brings a level back.
TEST_F(FinestraTest, EveryEditThatLeavesNoLevelSaysSoAndEmptiesTheField)
{
    carica();
    QLineEdit* campo = controllo<QComboBox>(*f, "LivelliCmb")->lineEdit();
    campo->setFocus();
    // Moves the cursor to the end without selecting, so each key appends instead of replacing.
    campo->end(false);
    // Three edits in a row give three messages; a repeated bad edit is reported each time.
    for (int lettera = 1; lettera <= 3; ++lettera) {
        QTest::keyClick(campo, Qt::Key_X);
        EXPECT_EQ(dialoghi.messaggi.size(), static_cast<std::size_t>(lettera));
        // The fake records each message's text, and the last one must be this one.
        EXPECT_EQ(dialoghi.messaggi.back(), "Scegli il livello");
        EXPECT_EQ(campo->text().toStdString(), "");
        EXPECT_EQ(f->LivelliCmb().ListIndex(), -1);
        EXPECT_EQ(d.FraseScelta, "");
    }

    // A menu item or a pick from the list brings a level back.
    controllo<QMenu>(*f, "mnuLivello")->actions().at(7 - 1)->trigger();
    EXPECT_EQ(f->LivelliCmb().ListIndex(), 6);
    EXPECT_EQ(campo->text().toStdString(), "Livello 7");
    // Backspace turns "Livello 7" into "Livello ", which names no level, so a fourth message
    // follows.
    QTest::keyClick(campo, Qt::Key_Backspace);
    EXPECT_EQ(dialoghi.messaggi.size(), 4u);
    EXPECT_EQ(f->LivelliCmb().ListIndex(), -1);
    QComboBox* cmb = controllo<QComboBox>(*f, "LivelliCmb");
    cmb->setFocus();
    // From no selection, Down picks index 0 and shows no further message.
    QTest::keyClick(cmb, Qt::Key_Down);
    EXPECT_EQ(f->LivelliCmb().ListIndex(), 0);
    EXPECT_EQ(dialoghi.messaggi.size(), 4u);
}

// Typing that completes a level's name selects that level silently and draws its phrase.
TEST_F(FinestraTest, AnEditThatNamesALevelKeepsItWithoutAMessage)
{
    carica();
    QLineEdit* campo = controllo<QComboBox>(*f, "LivelliCmb")->lineEdit();
    campo->setText("Livello 1");
    campo->setFocus();
    campo->end(false);
    // "Livello 1" plus "0" gives "Livello 10", which selects index 9.
    QTest::keyClick(campo, Qt::Key_0); // "Livello 10"
    EXPECT_EQ(f->LivelliCmb().ListIndex(), 9);
    EXPECT_EQ(campo->text().toStdString(), "Livello 10");
    EXPECT_TRUE(dialoghi.messaggi.empty());
    // The random source gives 0, so the first phrase of level 10 is drawn.
    EXPECT_EQ(d.FraseScelta, std::string(Banca(10).front()));
}

// --- Sound switch and music ------------------------------------------------

TEST_F(FinestraTest, SoundSwitchFlipsMarkPicturesFlagAndMusic)
{
    // Three triggers of the sound item toggle it on, off and on, updating mark, pictures, flag and
    // music each time.
    carica();
    struct Passo {
        bool segno;
        int immagine;
        std::int16_t SuonoAttivo;
        const char* comando;
    };
    // On: checked, picture 1 shown, SuonoAttivo -1, Play. Off: unchecked, picture 0, 0, Pause.
    for (const Passo& p :
         {Passo{true, 1, -1, "Play"}, Passo{false, 0, 0, "Pause"}, Passo{true, 1, -1, "Play"}}) {
        // Cleared per step so each trigger must send exactly one command.
        Mci33.comandi.clear();
        controllo<QAction>(*f, "Mnusuono")->trigger();
        EXPECT_EQ(controllo<QAction>(*f, "Mnusuono")->isChecked(), p.segno);
        EXPECT_EQ(controllo<QWidget>(*f, QStringLiteral("Suonoimg%1").arg(p.immagine))->isHidden(),
                  false);
        EXPECT_EQ(
            controllo<QWidget>(*f, QStringLiteral("Suonoimg%1").arg(1 - p.immagine))->isHidden(),
            true);
        EXPECT_EQ(d.SuonoAttivo, p.SuonoAttivo);
        EXPECT_EQ(Mci33.comandi, (std::vector<std::string>{p.comando}));
    }
}

// The info item reloads and plays the music but leaves the sound switch and flag off, and moves
// Label3(1).
TEST_F(FinestraTest, InstructionsRestartTheMusicButLeaveTheSwitchOff)
{
    carica();
    controllo<QAction>(*f, "mnuInfo")->trigger();
    // A full restart of the music, the same four commands as start-up without the final Pause.
    EXPECT_EQ(Mci33.comandi,
              (std::vector<std::string>{"FileName=trentatre.mid", "Open", "Prev", "Play"}));
    EXPECT_FALSE(controllo<QAction>(*f, "Mnusuono")->isChecked());
    EXPECT_EQ(d.SuonoAttivo, 0);
    // Label3(1) is placed at -20, 2140 in the window's units.
    EXPECT_DOUBLE_EQ(f->Label3(1).Left(), -20);
    EXPECT_DOUBLE_EQ(f->Label3(1).Top(), 2140);
}

struct CasoCompletamento {
    int codice;
    std::vector<std::string> comandi;
};

class CompletamentoTest : public FinestraTest,
                          public ::testing::WithParamInterface<CasoCompletamento> {};

// Only completion code 1 rewinds and plays the music again; codes 2, 4 and 8 send nothing,
// whatever the sound flag.
TEST_P(CompletamentoTest, OnlyAPlayReachingTheEndRestartsTheMusic)
{
    carica();
    // The completion handler is a std::function, and loading must have installed it.
    ASSERT_TRUE(Mci33.done);
    // Each code is tried with sound off and on, and both must give the same commands.
    for (std::int16_t suono : {std::int16_t{0}, std::int16_t{-1}}) {
        d.SuonoAttivo = suono;
        Mci33.comandi.clear();
        Mci33.done(GetParam().codice);
        EXPECT_EQ(Mci33.comandi, GetParam().comandi) << "SuonoAttivo " << suono;
    }
}

// The codes form the test names.
INSTANTIATE_TEST_SUITE_P(Codici, CompletamentoTest,
                         ::testing::Values(CasoCompletamento{1, {"Prev", "Play"}},
                                           CasoCompletamento{2, {}}, CasoCompletamento{4, {}},
                                           CasoCompletamento{8, {}}),
                         [](const auto& info) { return std::to_string(info.param.codice); });

// --- START and the name ----------------------------------------------------

TEST_F(FinestraTest, StartWithANameShowsTheExerciseAfterPreparingIt)
{
    // START with a name asks for it, stops the music, resets the seconds, fits the panels and
    // shows the exercise modally over the main window.
    carica();
    // A nonzero value, so the reset to 0 can be seen.
    d.Secondi = 42.75;
    controllo<QLineEdit>(*f, "AlunnoTxt")->setText("Rossi Mario");
    dialoghi.risposte.push_back(std::string("Rossi Mario"));
    std::vector<std::string> durante;
    double secondiDurante = -1;
    // durante runs while the exercise is shown, capturing the commands and seconds at that moment
    // rather than after it closes.
    esercizio->durante = [&] {
        durante = Mci33.comandi;
        secondiDurante = d.Secondi;
    };
    // Drops the start-up entries so only START's steps are compared.
    registro.clear();
    controllo<QPushButton>(*f, "cmdLetItRain")->click();

    // Exactly one request, its proposal taken from the name field's text.
    ASSERT_EQ(dialoghi.richieste.size(), 1u);
    EXPECT_EQ(dialoghi.richieste[0].titolo, "Inserimento nome alunno");
    EXPECT_EQ(dialoghi.richieste[0].prompt, "Inserisci prima il Cognome e poi il Nome");
    EXPECT_EQ(dialoghi.richieste[0].proposta, "Rossi Mario");
    EXPECT_EQ(d.NomeAlunno, "Rossi Mario");
    // The exercise is framed first and then shown modally, and only these two calls happen.
    EXPECT_EQ(registro, (std::vector<std::string>{"esercizio.Cornice", "esercizio.MostraModale"}));
    EXPECT_EQ(esercizio->proprietario, f.get());
    EXPECT_EQ(durante, (std::vector<std::string>{"Stop"}));
    EXPECT_DOUBLE_EQ(secondiDurante, 0);
    // The panels were fitted to the window's outer width.
    EXPECT_NEAR(esercizio->barra.somma(), 10930, 0.05);
    // The first panel's width stays below the bound computed from these figures.
    EXPECT_LT(esercizio->barra.w[0], 1440 * 11050 / (0.99 * 9316));
}

// A cancelled or empty answer starts nothing and keeps the seconds; a single blank is a name, so
// the exercise starts.
TEST_F(FinestraTest, StartAcceptsASingleBlankButNotAnEmptyName)
{
    carica();
    struct Caso {
        std::optional<std::string> risposta;
        bool parte;
    };
    // std::nullopt is the fake dialog's cancel; the empty string is an accepted empty answer.
    for (const Caso& c :
         {Caso{std::nullopt, false}, Caso{std::string(), false}, Caso{std::string(" "), true}}) {
        registro.clear();
        d.Secondi = 7.5;
        controllo<QLineEdit>(*f, "AlunnoTxt")->setText("Bianchi Anna");
        dialoghi.risposte.push_back(c.risposta);
        f->cmdLetItRain_Click();
        // Both a cancel and an empty answer leave the name and the field empty, hence
        // value_or("").
        EXPECT_EQ(d.NomeAlunno, c.risposta.value_or(""));
        EXPECT_EQ(controllo<QLineEdit>(*f, "AlunnoTxt")->text().toStdString(),
                  c.risposta.value_or(""));
        // registro gains entries only when the exercise is shown, so a non-empty log means it
        // started.
        EXPECT_EQ(!registro.empty(), c.parte);
        EXPECT_DOUBLE_EQ(d.Secondi, c.parte ? 0 : 7.5);
    }
    EXPECT_TRUE(dialoghi.messaggi.empty());
}

// Two hundred one starts in a row each propose the last name given, and every panel keeps at least
// its minimum width throughout.
TEST_F(FinestraTest, RepeatedStartsProposeTheLastNameAndKeepThePanelsSound)
{
    carica();
    dialoghi.risposte.push_back(std::string("Verdi Luca"));
    f->cmdLetItRain_Click();
    // Each round queues one answer before pressing, because the fake answers in order.
    for (int volta = 0; volta < 200; ++volta) {
        // The pupil confirms the proposed name.
        dialoghi.risposte.push_back(std::string("Verdi Luca"));
        f->cmdLetItRain_Click();
        ASSERT_EQ(dialoghi.richieste.back().proposta, "Verdi Luca");
        for (int i = 1; i <= 7; ++i)
            ASSERT_GE(esercizio->barra.Width(i), esercizio->barra.MinWidth(i));
    }
    // The first start plus two hundred repeats.
    EXPECT_EQ(std::count(registro.begin(), registro.end(), "esercizio.MostraModale"), 201);
}

struct CasoPressione {
    const char* nome;
    Qt::Key tasto;
    Qt::KeyboardModifiers modificatori;
};

class PressioneTest : public FinestraTest, public ::testing::WithParamInterface<CasoPressione> {};

// A focused START was pressed by the space bar only; Enter did nothing.
TEST_P(PressioneTest, AFocusedStartIsPressedFromTheKeyboard)
{
    // The window is shown and START focused before the key is sent.
    carica();
    f->show();
    controllo<QPushButton>(*f, "cmdLetItRain")->setFocus();
    // One queued answer, so a second press would find no answer waiting.
    dialoghi.risposte.push_back(std::string("Gialli Ada"));
    // The keypad Enter case carries KeypadModifier, as the keypad key does.
    QTest::keyClick(controllo<QPushButton>(*f, "cmdLetItRain"), GetParam().tasto,
                    GetParam().modificatori);
    ASSERT_EQ(dialoghi.richieste.size(), 1u);
    EXPECT_EQ(d.NomeAlunno, "Gialli Ada");
    EXPECT_EQ(std::count(registro.begin(), registro.end(), "esercizio.MostraModale"), 1);
}

// Space, Return and keypad Enter must each press START exactly once.
INSTANTIATE_TEST_SUITE_P(Tasti, PressioneTest,
                         ::testing::Values(CasoPressione{"Spazio", Qt::Key_Space, Qt::NoModifier},
                                           CasoPressione{"Invio", Qt::Key_Return, Qt::NoModifier},
                                           CasoPressione{"InvioTastierino", Qt::Key_Enter,
                                                         Qt::KeypadModifier}),
                         [](const auto& info) { return std::string(info.param.nome); });

// The name item asks the name and fills the field and d.NomeAlunno, but starts no exercise, sends
// no music command and keeps the seconds.
TEST_F(FinestraTest, AlunnoAsksTheNameAndStartsNothing)
{
    carica();
    d.Secondi = 3.25;
    dialoghi.risposte.push_back(std::string("Neri Sara"));
    registro.clear();
    controllo<QAction>(*f, "mnuAlunno")->trigger();
    EXPECT_EQ(d.NomeAlunno, "Neri Sara");
    EXPECT_EQ(controllo<QLineEdit>(*f, "AlunnoTxt")->text().toStdString(), "Neri Sara");
    // The log was cleared before the trigger, so an empty log means no exercise call.
    EXPECT_TRUE(registro.empty());
    EXPECT_TRUE(Mci33.comandi.empty());
    EXPECT_DOUBLE_EQ(d.Secondi, 3.25);
}

// --- Knob ------------------------------------------------------------------

TEST_F(FinestraTest, KnobRestsAtTenAndReportsEveryPosition)
{
    // The knob's range is 0 to 150, it rests at 10 without wrapping, and loading reports no
    // position.
    carica();
    EXPECT_EQ(controllo<QDial>(*f, "Knob2")->minimum(), 0);
    EXPECT_EQ(controllo<QDial>(*f, "Knob2")->maximum(), 150);
    EXPECT_EQ(controllo<QDial>(*f, "Knob2")->value(), 10);
    EXPECT_FALSE(controllo<QDial>(*f, "Knob2")->wrapping());
    EXPECT_TRUE(manopola.empty());
    controllo<QDial>(*f, "Knob2")->setFocus();
    // setValue reports 75, Up moves one step to 76, and End jumps to the maximum 150.
    controllo<QDial>(*f, "Knob2")->setValue(75);
    QTest::keyClick(controllo<QDial>(*f, "Knob2"), Qt::Key_Up);
    QTest::keyClick(controllo<QDial>(*f, "Knob2"), Qt::Key_End);
    // Every change, whether set by code or from the keyboard, reaches Knob2_PositionChanged in
    // order.
    EXPECT_EQ(manopola, (std::vector<std::int16_t>{75, 76, 150}));
}

// --- What a screen reader reads ----------------------------------------------

TEST_F(FinestraTest, EveryControlHasAnItalianAccessibleNameAndDescription)
{
    // Each control must have its role, its Italian name and a non-empty description for a screen
    // reader.
    carica();
    struct Caso {
        QWidget* w;
        QAccessible::Role ruolo;
        const char* nome;
    };
    for (const Caso& c :
         {Caso{controllo<QPushButton>(*f, "cmdLetItRain"), QAccessible::Button,
               "START: inizia l'esercizio"},
          // On Linux a combo box is named by its text.
          Caso{controllo<QComboBox>(*f, "LivelliCmb"), QAccessible::ComboBox, "Livello 1"},
          Caso{controllo<QLineEdit>(*f, "AlunnoTxt"), QAccessible::EditableText, "Alunno"},
          Caso{controllo<QDial>(*f, "Knob2"), QAccessible::Dial, "Volume"},
          Caso{controllo<QWidget>(*f, QStringLiteral("Suonoimg%1").arg(0)), QAccessible::Graphic,
               "Suono spento"},
          Caso{controllo<QWidget>(*f, QStringLiteral("Suonoimg%1").arg(1)), QAccessible::Graphic,
               "Suono acceso"},
          Caso{controllo<QWidget>(*f, "OUT"), QAccessible::StaticText, "Istruzioni"}}) {
        // queryAccessibleInterface gives Qt's accessibility view of the widget; the ASSERT ends
        // the test if none exists.
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(c.w);
        ASSERT_NE(i, nullptr) << c.nome;
        EXPECT_EQ(i->role(), c.ruolo) << c.nome;
        EXPECT_EQ(i->text(QAccessible::Name).toStdString(), c.nome);
        // Only that a description exists is checked, not its text.
        EXPECT_FALSE(i->text(QAccessible::Description).isEmpty()) << c.nome;
    }
    // The knob tells where it stands.
    QAccessibleInterface* manopola =
        QAccessible::queryAccessibleInterface(controllo<QDial>(*f, "Knob2"));
    // The knob reports its resting value through the value interface.
    ASSERT_NE(manopola->valueInterface(), nullptr);
    EXPECT_EQ(manopola->valueInterface()->currentValue().toInt(), 10);
    // Only the picture that shows is seen.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(
                    controllo<QWidget>(*f, QStringLiteral("Suonoimg%1").arg(1)))
                    ->state()
                    .invisible);

    // The menus are read by their captions, unchanged.
    QAccessibleInterface* barra = QAccessible::queryAccessibleInterface(f->menuBar());
    // The menu bar's accessible children, in order, carry the same names as the captions.
    std::vector<std::string> voci;
    for (int i = 0; i < barra->childCount(); ++i)
        voci.push_back(barra->child(i)->text(QAccessible::Name).toStdString());
    EXPECT_EQ(voci, (std::vector<std::string>{"File", "Modifica", "?"}));
}

// The instructions and the report are painted on OUT; a screen reader reads
// them there, one line after the other.
TEST_F(FinestraTest, ThePictureAreaReadsOutTheInstructionsAndThenTheReport)
{
    // OUT's accessible name and description follow what is painted: the instructions, then the
    // report, then the instructions again.
    carica();
    QAccessibleInterface* out =
        QAccessible::queryAccessibleInterface(controllo<QWidget>(*f, "OUT"));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->text(QAccessible::Name).toStdString(), "Istruzioni");
    // The description holds the instructions with lines separated by LF.
    const QString istruzioni = out->text(QAccessible::Description);
    EXPECT_TRUE(istruzioni.startsWith("Tastiella\nGioco didattico (adattamento)\n"))
        << istruzioni.toStdString();
    EXPECT_TRUE(istruzioni.contains("\nDigita le parole che cadono nel minor tempo possibile!\n"));
    EXPECT_TRUE(istruzioni.endsWith("\nSTART per iniziare!"));

    // What the end of an exercise writes into the labels.
    const std::string resoconto = TestoResoconto("Rossi Mario", " Tastiella Liv3", 3, 44, 2);
    // Blanking Label1 and Label2 and writing the report into both Label3 copies is what switches
    // OUT's accessible name.
    f->Label1().Caption("");
    f->Label2().Caption("");
    f->Label3(0).Caption(resoconto);
    f->Label3(1).Caption(resoconto);
    // With the report shown, OUT is named as the exercise results.
    EXPECT_EQ(out->text(QAccessible::Name).toStdString(), "Risultati dell'esercizio");
    EXPECT_EQ(out->text(QAccessible::Description).toStdString(),
              "Alunno Rossi Mario,   l'esercizio è finito !\nScrivi i tuoi risultati.\n"
              "Esercizio :  Tastiella Liv3\nLivello   :  3\nBattute/m :  44\nErrori    :  2");

    // The info item restores the instructions, and the description matches the first reading
    // exactly.
    controllo<QAction>(*f, "mnuInfo")->trigger();
    EXPECT_EQ(out->text(QAccessible::Name).toStdString(), "Istruzioni");
    EXPECT_EQ(out->text(QAccessible::Description), istruzioni);
}

// Tab stops on OUT (it is in the keyboard order), but nothing showed it.
TEST_F(FinestraTest, TheFocusOnThePictureAreaShows)
{
    // Three Tabs from START reach OUT, as in the tab order test, and the grab must then differ
    // from the unfocused one.
    carica();
    f->show();
    QApplication::setActiveWindow(f.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    controllo<QPushButton>(*f, "cmdLetItRain")->setFocus();
    const QImage senza = controllo<QWidget>(*f, "OUT")->grab().toImage();
    // Each Tab goes to whichever widget holds the focus at that moment.
    for (int tab = 0; tab < 3; ++tab)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), controllo<QWidget>(*f, "OUT"));
    const QImage con = controllo<QWidget>(*f, "OUT")->grab().toImage();
    // The focused OUT must paint differently.
    EXPECT_NE(con, senza);
    controllo<QPushButton>(*f, "cmdLetItRain")->setFocus();
    // When the focus leaves, OUT paints exactly as before.
    EXPECT_EQ(controllo<QWidget>(*f, "OUT")->grab().toImage(), senza);
}

// A long name was cut at both edges of the report's second line.
TEST_F(FinestraTest, ALongNameStaysWholeOnTheReport)
{
    // Blanks Label2 so only the report changes pixels, then tries a name with spaces and one long
    // single word.
    carica();
    f->Label2().Caption("");
    // The second name has no space, so it cannot be broken between words.
    for (const std::string nome :
         {"Abbondanzieri Bartolomeo Massimiliano", "Abbondanzieribartolomeomassimilianodelfiore"}) {
        const std::string resoconto = TestoResoconto(nome, " Tastiella Liv1", 1, 44, 2);
        for (int i : {0, 1})
            f->Label3(i).Caption("");
        const QImage senza =
            controllo<QWidget>(*f, "OUT")->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (int i : {0, 1})
            f->Label3(i).Caption(resoconto);
        const QImage con =
            controllo<QWidget>(*f, "OUT")->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The text stays clear of both edges of the picture inside its border.
        const QRect interno = controllo<QWidget>(*f, "OUT")->rect().adjusted(
            AreaOUT::kBordo, AreaOUT::kBordo, -AreaOUT::kBordo, -AreaOUT::kBordo);
        // Counts changed pixels inside the border and those within three pixels of the inner left
        // or right edge.
        int alMargine = 0, scritti = 0;
        for (int y = interno.top(); y <= interno.bottom(); ++y)
            for (int x = interno.left(); x <= interno.right(); ++x)
                if (con.pixel(x, y) != senza.pixel(x, y)) {
                    ++scritti;
                    // A changed pixel this close to either side counts as text reaching the
                    // margin.
                    if (x < interno.left() + 3 || x > interno.right() - 3)
                        ++alMargine;
                }
        // More than 1000 changed pixels shows the report was drawn; none at the margin shows it
        // stayed inside.
        EXPECT_GT(scritti, 1000) << nome;
        EXPECT_EQ(alMargine, 0) << nome;
        // The labels, and so what is read and recorded, keep the text as it is.
        EXPECT_EQ(f->Label3(1).Caption(), resoconto);
    }
}

// CarattereCheEntra keeps the font while wrapping can fit the text and shrinks it only when it
// cannot.
TEST(Etichette, ATextIsMadeSmallerOnlyWhenWrappingCannotMakeItFit)
{
    const QFont corpo = Carattere("COURIER NEW", 14, true);
    const QSizeF spazio(704, 249);
    // A short word fits as it is.
    EXPECT_EQ(CarattereCheEntra("Istruzioni", corpo, spazio).pixelSize(), corpo.pixelSize());
    EXPECT_EQ(CarattereCheEntra("Alunno Abbondanzieri Bartolomeo Massimiliano,   l'esercizio è "
                                "finito !",
                                corpo, spazio)
                  .pixelSize(),
              corpo.pixelSize());
    // Eighty 'm' letters form one unbreakable word, so only a smaller font can fit it.
    const QFont piccolo = CarattereCheEntra(QString(80, QLatin1Char('m')), corpo, spazio);
    EXPECT_LT(piccolo.pixelSize(), corpo.pixelSize());
    // The shrunk font's width fits the 704-pixel space within half a pixel.
    EXPECT_LE(QFontMetricsF(piccolo).horizontalAdvance(QString(80, QLatin1Char('m'))), 704.5);
}

// --- The real dialogs --------------------------------------------------------

// Answers the next modal dialog once it is open.
template <class Dialogo, class Azione> void rispondi(Azione azione)
{
    // A zero-delay single shot runs once the event loop turns, which happens inside the modal
    // dialog's own loop; rispondi must therefore be called before the dialog is opened.
    QTimer::singleShot(0, [azione] {
        // The active modal widget is the dialog the call under test just opened.
        auto* box = qobject_cast<Dialogo*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // An ASSERT inside this void lambda only leaves the lambda; the action must still close
        // the dialog, or the call under test would not return.
        azione(*box);
    });
}

// MsgBox shows the application title and the given text, and returns once OK is clicked.
TEST(DialoghiQt, MessageBoxCarriesTheApplicationTitleAndCloses)
{
    DialoghiQt dialoghi;
    QString titolo, testo;
    rispondi<QMessageBox>([&](QMessageBox& box) {
        titolo = box.windowTitle();
        testo = box.text();
        box.button(QMessageBox::Ok)->click();
    });
    // Blocks until the queued answer clicks OK.
    dialoghi.MsgBox("Non trovo il mixer.");
    EXPECT_EQ(titolo.toStdString(), "Tastiella");
    EXPECT_EQ(testo.toStdString(), "Non trovo il mixer.");
}

// InputBox shows title, prompt and proposal with Italian buttons and a named field; accepting
// returns the edited text, rejecting returns nullopt.
TEST(DialoghiQt, InputBoxProposesAndReturnsOrCancels)
{
    DialoghiQt dialoghi;
    rispondi<QInputDialog>([](QInputDialog& box) {
        EXPECT_EQ(box.windowTitle().toStdString(), "Inserimento nome alunno");
        EXPECT_EQ(box.labelText().toStdString(), "Inserisci prima il Cognome e poi il Nome");
        EXPECT_EQ(box.textValue().toStdString(), "Rossi");
        // Every word the pupil reads is Italian, the buttons' too.
        EXPECT_EQ(box.okButtonText().toStdString(), "OK");
        EXPECT_EQ(box.cancelButtonText().toStdString(), "Annulla");
        // A screen reader names the field and reads the prompt with it.
        auto* campo = box.findChild<QLineEdit*>();
        // EXPECT plus the if, not ASSERT, so the action goes on to accept() and the dialog closes
        // even without the field.
        EXPECT_NE(campo, nullptr);
        if (campo) {
            EXPECT_EQ(campo->accessibleName().toStdString(), "Inserimento nome alunno");
            EXPECT_EQ(campo->accessibleDescription().toStdString(),
                      "Inserisci prima il Cognome e poi il Nome");
        }
        // The answer ends with a non-ASCII letter, so the check covers UTF-8 on its way back.
        box.setTextValue(QStringLiteral("Rossi Mario è"));
        box.accept();
    });
    // The argument order is prompt, title, proposal.
    EXPECT_EQ(dialoghi.InputBox("Inserisci prima il Cognome e poi il Nome",
                                "Inserimento nome alunno", "Rossi"),
              std::optional<std::string>("Rossi Mario è"));

    // Rejecting is the cancel case and must give no value.
    rispondi<QInputDialog>([](QInputDialog& box) { box.reject(); });
    EXPECT_EQ(dialoghi.InputBox("p", "t", "Rossi"), std::nullopt);
}

} // namespace
} // namespace tastiella
