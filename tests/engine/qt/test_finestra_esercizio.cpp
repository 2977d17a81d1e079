// SPDX-License-Identifier: GPL-3.0-or-later
// The exercise window under the offscreen platform: the letters over the
// picture, a right key turning its letter blue, ESC ending the modal showing,
// the clock ticking while hidden, the keys as the exercise receives them.
#include "common/Casuale.h"
#include "engine/qt/OUTFrm01.h"
#include "platform/AreaTesto.h"
#include "platform/BarraStato.h"
#include "platform/CicloQt.h"
#include "platform/OrologioSistema.h"
#include "tests/support/Finti.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTimer>
#include <QtTest>

#include <map>

using namespace tastiella;
using namespace tastiella::test;

namespace {

struct Servizi {
    OrologioSistema orologio;
    CicloQt ciclo{orologio};
    GeneratoreCasuale casuale{7};
    Dichiarazioni d;
    DialoghiFinti dialoghi;
    ComboFinta LivelliCmb;
    MciFinto Mci33, MciApplausi, MciClick, MciPing;
    int chiusure = 0;
    ServiziEsercizio servizi()
    {
        return ServiziEsercizio{d,
                                orologio,
                                casuale,
                                ciclo,
                                dialoghi,
                                LivelliCmb,
                                Mci33,
                                MciApplausi,
                                MciClick,
                                MciPing,
                                [this](int) { ++chiusure; }};
    }
};

// Pixels of the glyph's cell that differ from the bare picture, by colour.
std::map<QRgb, int> coloriDelGlifo(const QImage& con, const QImage& senza, const Glifo& g,
                                   qreal dpr)
{
    const double px = g.fontSize * 4 / 3;
    const QRectF cella(AreaTesto::kBordo + g.x * 8, AreaTesto::kBordo + g.y * 16, px * 0.6, px);
    const QRect r = QRectF(cella.topLeft() * dpr, cella.size() * dpr).toRect() & con.rect();
    std::map<QRgb, int> n;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (con.pixel(x, y) != senza.pixel(x, y))
                ++n[con.pixel(x, y) & 0xffffff];
    return n;
}

int quanti(const std::map<QRgb, int>& n, QRgb c)
{
    const auto it = n.find(c & 0xffffff);
    return it == n.end() ? 0 : it->second;
}

} // namespace

class TestFinestraEsercizio : public QObject {
    Q_OBJECT
private slots:
    void lettersLieOnTheTownAndARightKeyTurnsOneBlue();
    void escEndsTheModalShowAndResumesTheMusic();
    void theClockTicksOnlyWhileTheWindowShows();
    void theMenuNeverTakesTheKeys();
    void closingTheWindowIsEsc();
    void theTownIsSharpAtTheScreensScale();
    void repaintsOnlyWhatChanged_data();
    void repaintsOnlyWhatChanged();
    void framesInPiecesLookLikeWholeOnes();
    void aClickOnTheInfoLineNeverTakesTheKeys();
    void everyExerciseOpensOnTheBareTown();
    void aScreenReaderReadsThePhraseTheProgressAndThePanels();
    void keysGiveTheirWindows1252Codes_data();
    void keysGiveTheirWindows1252Codes();
};

void TestFinestraEsercizio::lettersLieOnTheTownAndARightKeyTurnsOneBlue()
{
    Servizi s;
    OUTFrm01 f(s.servizi());
    AreaTesto nuda; // the bare picture, to tell letters from the town
    nuda.resize(nuda.sizeHint());
    const QImage sfondo = nuda.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The picture is drawn, not the plain fill of a missing picture.
    QCOMPARE_NE(sfondo.pixel(350, 100) & 0xffffff, QColor(0, 0, 64).rgb() & 0xffffff);

    QImage prima, dopo;
    std::vector<Glifo> glifiPrima, glifiDopo;
    QString info;
    auto& area = f.OUTpct();
    QTimer passo;
    int fase = 0;
    QObject::connect(&passo, &QTimer::timeout, [&] {
        if (!s.d.FraseInCorso || area.superficie().glifi().empty())
            return;
        if (fase == 0) {
            info = f.vuota().title();
            glifiPrima = area.superficie().glifi();
            prima = area.grab().toImage().convertToFormat(QImage::Format_RGB32);
            QTest::keyClick(&area, static_cast<char>(s.d.Residuo[0]));
            fase = 1;
        } else if (fase == 1) {
            glifiDopo = area.superficie().glifi();
            dopo = area.grab().toImage().convertToFormat(QImage::Format_RGB32);
            QTest::keyClick(&area, Qt::Key_Escape);
            fase = 2;
        }
    });
    passo.start(100);
    s.LivelliCmb.indice = 0;
    s.d.NomeAlunno = "Bianchi Luca";
    f.mostraModale(nullptr);
    QCOMPARE(fase, 2);
    QVERIFY(info.contains("Alunno : Bianchi Luca"));
    QVERIFY(info.endsWith("frase: 1 di 4"));
    QCOMPARE(s.d.Battute, 1);

    const qreal dpr = prima.devicePixelRatio();
    const Glifo primo = glifiPrima.front();
    const auto colori = coloriDelGlifo(prima, sfondo, primo, dpr);
    QVERIFY2(quanti(colori, qRgb(255, 255, 255)) > 20, "the first letter is drawn white");
    const auto blu = coloriDelGlifo(dopo, sfondo, glifiDopo.front(), dpr);
    QVERIFY2(quanti(blu, qRgb(0, 0, 128)) > 20, "the typed letter turns blue");
    QCOMPARE(quanti(blu, qRgb(255, 255, 255)), 0);
    // The next letter is still white.
    const auto secondo = coloriDelGlifo(dopo, sfondo, glifiDopo[1], dpr);
    if (glifiDopo[1].testo != " ")
        QVERIFY(quanti(secondo, qRgb(255, 255, 255)) > 20);
}

void TestFinestraEsercizio::escEndsTheModalShowAndResumesTheMusic()
{
    Servizi s;
    s.d.SuonoAttivo = -1;
    OUTFrm01 f(s.servizi());
    QTimer::singleShot(300, &f.OUTpct(), [&] { QTest::keyClick(&f.OUTpct(), Qt::Key_Escape); });
    f.mostraModale(nullptr);
    QVERIFY(!f.isVisible());
    QVERIFY(s.d.Abbandono);
    QCOMPARE(s.chiusure, 0);
    QCOMPARE(s.d.Errori, 1);
    // Stop at the start, Play when the window was left with sound on.
    QCOMPARE(s.Mci33.comandi, (std::vector<std::string>{"Stop", "Play"}));
    // Shown again, the exercise starts again.
    QTimer::singleShot(300, &f.OUTpct(), [&] { QTest::keyClick(&f.OUTpct(), Qt::Key_Escape); });
    f.mostraModale(nullptr);
    QCOMPARE(s.Mci33.comandi.size(), 4u);
}

// Alt alone would hand the keyboard to the menu bar, and the pupil's next
// keys would vanish there instead of being judged.
void TestFinestraEsercizio::theMenuNeverTakesTheKeys()
{
    Servizi s;
    OUTFrm01 f(s.servizi());
    QTimer::singleShot(1500, &f, [&] {
        QTest::keyClick(f.windowHandle(), Qt::Key_Alt);
        QTest::keyClick(f.windowHandle(), Qt::Key_Q);
    });
    QTimer::singleShot(1800, &f, [&] { QTest::keyClick(f.windowHandle(), Qt::Key_Escape); });
    // A stuck test ends anyway.
    QTimer::singleShot(4000, &f, [&] { f.esercizio().OUTPct_KeyPress(27); });
    f.mostraModale(nullptr);
    QCOMPARE(s.d.Errori, 2); // q (no level-1 phrase has one) and ESC
    QVERIFY(s.d.Abbandono);
}

// Closed by its title bar, the window would vanish while the exercise ran on
// unseen with the main window locked; it is taken as ESC instead.
void TestFinestraEsercizio::closingTheWindowIsEsc()
{
    Servizi s;
    OUTFrm01 f(s.servizi());
    QTimer::singleShot(1500, &f, [&] { f.close(); });
    QTimer::singleShot(4000, &f, [&] { f.esercizio().OUTPct_KeyPress(27); }); // if stuck
    QElapsedTimer t;
    t.start();
    f.mostraModale(nullptr);
    QVERIFY(t.elapsed() < 3500);
    QVERIFY(!f.isVisible());
    QVERIFY(s.d.Abbandono);
    QCOMPARE(s.chiusure, 0);
}

// The clock ticks while the window shows and rests while it is hidden (an
// idle machine is not woken for panels nobody sees);
// the clock panel is current from the moment the window shows.
void TestFinestraEsercizio::theClockTicksOnlyWhileTheWindowShows()
{
    Servizi s;
    OUTFrm01 f(s.servizi());
    QVERIFY(f.Timer1().isSingleShot()); // set for each useful quarter
    QVERIFY(!f.Timer1().isActive());
    QVERIFY(f.Sb1().Text(2).empty());
    // Read before the first tick could have written it.
    std::string oraAllaComparsa;
    QTimer::singleShot(0, &f, [&] { oraAllaComparsa = f.Sb1().Text(2); });
    QTimer esc;
    QObject::connect(&esc, &QTimer::timeout, &f, [&] {
        if (s.d.Secondi >= 0.5 && f.isVisible())
            f.esercizio().OUTPct_KeyPress(27);
    });
    esc.start(20);
    QTimer::singleShot(5000, &f, [&] { f.esercizio().OUTPct_KeyPress(27); }); // if stuck
    f.mostraModale(nullptr);
    esc.stop();
    QVERIFY2(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$")
                 .match(QString::fromStdString(oraAllaComparsa))
                 .hasMatch(),
             oraAllaComparsa.c_str());
    QCOMPARE(std::fmod(s.d.Secondi, 0.25), 0.0);
    QVERIFY(f.Sb1().Text(3).rfind("sec: ", 0) == 0);
    QVERIFY(f.Sb1().Text(7).rfind("frase: ", 0) == 0);
    // Hidden again: the clock rests.
    QVERIFY(!f.Timer1().isActive());
    const double fermo = s.d.Secondi;
    QTest::qWait(600);
    QCOMPARE(s.d.Secondi, fermo);
    // Shown again, it ticks on from where it rested.
    QObject::disconnect(&esc, nullptr, &f, nullptr);
    QObject::connect(&esc, &QTimer::timeout, &f, [&] {
        if (s.d.Secondi >= fermo + 0.5 && f.isVisible())
            f.esercizio().OUTPct_KeyPress(27);
    });
    esc.start(20);
    QTimer::singleShot(5000, &f, [&] { f.esercizio().OUTPct_KeyPress(27); }); // if stuck
    f.mostraModale(nullptr);
    QVERIFY(s.d.Secondi >= fermo + 0.5);
    QVERIFY(!f.Timer1().isActive());
}

void TestFinestraEsercizio::theTownIsSharpAtTheScreensScale()
{
    AreaTesto a;
    a.resize(a.sizeHint());
    a.show();
    const qreal dpr = a.devicePixelRatioF();
    const QImage img = a.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(img.size(), a.sizeHint() * dpr);
    // The picture drawn straight at device pixels, as a sharp one must look.
    const QSize dentro(qRound(AreaTesto::kLarghezzaInterna * dpr),
                       qRound(AreaTesto::kAltezzaInterna * dpr));
    QImage atteso(dentro, QImage::Format_RGB32);
    atteso.fill(Qt::black);
    {
        QSvgRenderer svg(QString::fromLatin1(AreaTesto::kSfondo));
        QVERIFY(svg.isValid());
        QPainter p(&atteso);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p, QRectF(QPointF(0, 0), QSizeF(dentro)));
    }
    const int bordo = qRound(AreaTesto::kBordo * dpr);
    int lontani = 0;
    for (int y = 0; y < dentro.height(); ++y)
        for (int x = 0; x < dentro.width(); ++x) {
            const QColor c = img.pixelColor(x + bordo, y + bordo);
            const QColor e = atteso.pixelColor(x, y);
            if (std::abs(c.red() - e.red()) + std::abs(c.green() - e.green()) +
                    std::abs(c.blue() - e.blue()) >
                24)
                ++lontani;
        }
    QVERIFY2(lontani < dentro.width() * dentro.height() / 200,
             qPrintable(QString::number(lontani)));
}

void TestFinestraEsercizio::keysGiveTheirWindows1252Codes_data()
{
    QTest::addColumn<int>("tasto");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QList<int>>("codici");
    QTest::newRow("esc") << int(Qt::Key_Escape) << QString("\x1b") << QList<int>{27};
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << QString("\b") << QList<int>{8};
    QTest::newRow("return") << int(Qt::Key_Return) << QString("\r") << QList<int>{13};
    QTest::newRow("enter") << int(Qt::Key_Enter) << QString("\r") << QList<int>{13};
    QTest::newRow("space") << int(Qt::Key_Space) << QString(" ") << QList<int>{32};
    QTest::newRow("tab") << int(Qt::Key_Tab) << QString("\t") << QList<int>{9};
    QTest::newRow("a") << int(Qt::Key_A) << QString("a") << QList<int>{'a'};
    QTest::newRow("A") << int(Qt::Key_A) << QString("A") << QList<int>{'A'};
    QTest::newRow("agrave") << int(Qt::Key_Agrave) << QString::fromUtf8("\xc3\xa0")
                            << QList<int>{0xE0};
    QTest::newRow("euro") << int(Qt::Key_unknown) << QString::fromUtf8("\xe2\x82\xac")
                          << QList<int>{128};
    QTest::newRow("outsideCodePage")
        << int(Qt::Key_unknown) << QString::fromUtf8("\xe2\x98\xba") << QList<int>{0x263A};
    QTest::newRow("c1Control") << int(Qt::Key_unknown) << QString(QChar(0x81))
                               << QList<int>{256 + 0x81};
    // X11 gives Delete the character 127: still no character key.
    QTest::newRow("delete") << int(Qt::Key_Delete) << QString(QChar(127)) << QList<int>{};
    QTest::newRow("del127") << int(Qt::Key_unknown) << QString(QChar(127)) << QList<int>{};
    QTest::newRow("shiftAlone") << int(Qt::Key_Shift) << QString() << QList<int>{};
    QTest::newRow("arrow") << int(Qt::Key_Left) << QString() << QList<int>{};
    QTest::newRow("f1") << int(Qt::Key_F1) << QString() << QList<int>{};
}

void TestFinestraEsercizio::keysGiveTheirWindows1252Codes()
{
    QFETCH(int, tasto);
    QFETCH(QString, testo);
    QFETCH(QList<int>, codici);
    QWidget finestra;
    auto* a = new AreaTesto(&finestra);
    auto* altro = new QWidget(&finestra);
    altro->setFocusPolicy(Qt::StrongFocus);
    finestra.show();
    a->setFocus();
    QList<int> ricevuti;
    a->suTasto([&](int c) { ricevuti.push_back(c); });
    QKeyEvent e(QEvent::KeyPress, tasto, Qt::NoModifier, testo);
    QApplication::sendEvent(a, &e);
    QCOMPARE(ricevuti, codici);
}

namespace {

// Shows the area on screen, printing in pixels, bold, in the given font.
bool mostraArea(AreaTesto& a, const char* font, double punti)
{
    a.resize(a.sizeHint());
    a.show();
    auto& s = a.superficie();
    s.ScaleMode(4);
    s.FontName(font);
    s.FontSize(punti);
    s.FontBold(true);
    return QTest::qWaitForWindowExposed(&a);
}

} // namespace

void TestFinestraEsercizio::repaintsOnlyWhatChanged_data()
{
    QTest::addColumn<double>("dy");  // character units (16 pixels each)
    QTest::addColumn<int>("colore"); // palette index
    QTest::addColumn<QString>("testo");
    QTest::addColumn<bool>("ridipinge");
    QTest::newRow("unchanged") << 0.0 << 15 << "a" << false;
    QTest::newRow("underAPixel") << 0.02 << 15 << "a" << false;
    QTest::newRow("onePixel") << 1.0 / 16 << 15 << "a" << true;
    QTest::newRow("blue") << 0.0 << 1 << "a" << true;
    QTest::newRow("otherLetter") << 0.0 << 15 << "b" << true;
}

// A frame whose letters stand where they stood, to the device pixel and in
// the same colour, must not repaint the area: at rest it would cost a paint
// sixty times a second for nothing.
void TestFinestraEsercizio::repaintsOnlyWhatChanged()
{
    QFETCH(double, dy);
    QFETCH(int, colore);
    QFETCH(QString, testo);
    QFETCH(bool, ridipinge);
    AreaTesto a;
    QVERIFY(mostraArea(a, "Courier New", 40));
    auto& s = a.superficie();
    auto stampa = [&](double y, int c, const std::string& t) {
        s.Cls();
        s.CurrentX(20);
        s.CurrentY(y);
        s.ForeColor(QBColor(c));
        s.Print(t);
        a.mostra();
    };
    stampa(10, 15, "a");
    QCoreApplication::processEvents();
    if (a.devicePixelRatioF() != 1.0 && dy > 0 && dy < 1.0 / 16)
        QSKIP("sub-pixel steps are measured at one device pixel per pixel");
    struct Conta : QObject {
        int dipinti = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            dipinti += e->type() == QEvent::Paint;
            return false;
        }
    } conta;
    a.installEventFilter(&conta);
    stampa(10 + dy, colore, testo.toStdString());
    QCoreApplication::processEvents();
    QCOMPARE(conta.dipinti > 0, ridipinge);
}

// Frames repaint only the pieces where letters were and are: after letters
// fell, turned blue, went and came, the window shows what painting it whole
// shows, with no ink left behind and none missing.
void TestFinestraEsercizio::framesInPiecesLookLikeWholeOnes()
{
    AreaTesto a;
    QVERIFY(mostraArea(a, "Times New Roman", 36));
    auto& s = a.superficie();
    const std::string frase = "Il gatto, gioca!";
    auto fotogramma = [&](int passo) {
        s.Cls();
        for (std::size_t k = 0; k < frase.size(); ++k) {
            if (passo >= 3 && k == 4)
                continue; // a letter that went
            s.CurrentX(2.0 + 2.5 * static_cast<double>(k));
            // Letters at different heights, some falling faster, one going up.
            s.CurrentY(k == 7 ? 12.0 - passo * 0.9 : 1.0 + passo * (0.4 + 0.1 * (k % 3)));
            s.ForeColor(QBColor(k < static_cast<std::size_t>(passo) ? 1 : 15));
            s.Print(frase.substr(k, 1));
        }
        a.mostra();
        QCoreApplication::processEvents();
    };
    for (int passo = 0; passo < 8; ++passo)
        fotogramma(passo);
    const QImage mostrata =
        a.screen()->grabWindow(a.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage intera = a.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(mostrata.size(), intera.size());
    int diverse = 0;
    for (int y = 0; y < intera.height(); ++y)
        for (int x = 0; x < intera.width(); ++x)
            diverse += mostrata.pixel(x, y) != intera.pixel(x, y);
    QCOMPARE(diverse, 0);
}

// A click on the info line opened its empty menu, which then took every key
// until the pupil clicked the picture or pressed Esc.
void TestFinestraEsercizio::aClickOnTheInfoLineNeverTakesTheKeys()
{
    Servizi s;
    OUTFrm01 f(s.servizi());
    QWidget* popup = nullptr;
    int battutePrima = -1;
    QTimer passo;
    QObject::connect(&passo, &QTimer::timeout, [&] {
        if (!s.d.FraseInCorso || f.OUTpct().superficie().glifi().empty() || battutePrima >= 0)
            return;
        battutePrima = s.d.Battute;
        const QPoint rigaInfo(60, f.vuota().parentWidget()->height() / 2);
        QTest::mouseClick(f.windowHandle(), Qt::LeftButton, {}, rigaInfo);
        popup = QApplication::activePopupWidget();
        // The key goes where the window system sends it: an open popup
        // would swallow it.
        QTest::keyClick(f.windowHandle(), static_cast<char>(s.d.Residuo[0]));
        QTest::keyClick(f.windowHandle(), Qt::Key_Escape);
    });
    passo.start(50);
    QTimer::singleShot(6000, &f, [&] { f.esercizio().OUTPct_KeyPress(27); }); // if stuck
    s.d.NomeAlunno = "Rossi Mario";
    f.mostraModale(nullptr);
    QCOMPARE(popup, nullptr);
    QCOMPARE(battutePrima, 0);
    QCOMPARE(s.d.Battute, 1);
    QVERIFY(s.d.Abbandono);
}

// Shown again, the window showed the last exercise's letters (blue, or
// frozen mid-air after ESC) during the first second's pause.
void TestFinestraEsercizio::everyExerciseOpensOnTheBareTown()
{
    Servizi s;
    OUTFrm01 f(s.servizi());
    AreaTesto nuda;
    nuda.resize(nuda.sizeHint());
    const QImage paesaggio = nuda.grab().toImage().convertToFormat(QImage::Format_RGB32);
    auto& area = f.OUTpct();

    // First exercise: one right key, then ESC with the letters in the air.
    QTimer passo;
    QObject::connect(&passo, &QTimer::timeout, [&] {
        if (s.d.FraseInCorso && !area.superficie().glifi().empty() && s.d.Battute == 0) {
            QTest::keyClick(&area, static_cast<char>(s.d.Residuo[0]));
            QTimer::singleShot(100, &area, [&] { QTest::keyClick(&area, Qt::Key_Escape); });
        }
    });
    passo.start(50);
    f.mostraModale(nullptr);
    passo.stop();
    QVERIFY(!area.superficie().glifi().empty());

    // Second exercise, during its first second.
    std::size_t glifi = 99;
    QImage vista;
    QTimer::singleShot(400, &area, [&] {
        glifi = area.superficie().glifi().size();
        vista = area.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QTest::keyClick(&area, Qt::Key_Escape);
    });
    f.mostraModale(nullptr);
    QCOMPARE(glifi, 0u);
    QCOMPARE(vista.size(), paesaggio.size());
    QVERIFY(vista == paesaggio);
}

// What a screen reader reads through the toolkit's accessibility interfaces.
void TestFinestraEsercizio::aScreenReaderReadsThePhraseTheProgressAndThePanels()
{
    Servizi s;
    OUTFrm01 f(s.servizi());
    auto& area = f.OUTpct();
    QAccessibleInterface* frase = QAccessible::queryAccessibleInterface(&area);
    QVERIFY(frase);
    QCOMPARE(frase->role(), QAccessible::StaticText);
    QCOMPARE(frase->text(QAccessible::Name), QString("Frase da scrivere"));
    QVERIFY(frase->textInterface());
    QVERIFY(frase->valueInterface());

    struct Lettura {
        QString testo, descrizione;
        int cursore = -1, valore = -1, massimo = -1;
    };
    auto leggi = [&] {
        return Lettura{frase->textInterface()->text(0, frase->textInterface()->characterCount()),
                       frase->text(QAccessible::Description),
                       frase->textInterface()->cursorPosition(),
                       frase->valueInterface()->currentValue().toInt(),
                       frase->valueInterface()->maximumValue().toInt()};
    };
    Lettura inizio, dopoUna, inPausa;
    std::string fraseVera;
    QStringList pannelli, descrizioni, testiBarra;
    QTimer passo;
    int fase = 0;
    QObject::connect(&passo, &QTimer::timeout, [&] {
        if (fase == 0) {
            inPausa = leggi();
            fase = 1;
        }
        if (fase != 1 || !s.d.FraseInCorso || area.superficie().glifi().empty())
            return;
        fraseVera = s.d.FraseScelta;
        inizio = leggi();
        QTest::keyClick(&area, static_cast<char>(s.d.Residuo[0]));
        QTest::keyClick(&area, Qt::Key_Delete); // no key: no wrong key either
        dopoUna = leggi();
        QAccessibleInterface* barra =
            QAccessible::queryAccessibleInterface(f.findChild<BarraStato*>("Sb1"));
        QCOMPARE(barra->role(), QAccessible::StatusBar);
        QCOMPARE(barra->childCount(), 7);
        for (int i = 0; i < barra->childCount(); ++i) {
            QAccessibleInterface* p = barra->child(i);
            QCOMPARE(p->parent(), barra);
            QCOMPARE(barra->indexOfChild(p), i);
            QVERIFY(p->rect().width() > 0);
            pannelli << p->text(QAccessible::Name);
            descrizioni << p->text(QAccessible::Description);
        }
        // Read at the same moment: ESC below counts an error and changes panel 4.
        testiBarra << f.findChild<BarraStato*>("Sb1")->testoMostrato(1).trimmed();
        for (int p = 2; p <= 7; ++p)
            testiBarra << QString::fromStdString(f.Sb1().Text(p)).trimmed();
        QTest::keyClick(&area, Qt::Key_Escape);
        fase = 2;
    });
    passo.start(50);
    s.d.NomeAlunno = "Rossi Mario";
    f.mostraModale(nullptr);
    QCOMPARE(fase, 2);

    QCOMPARE(inPausa.testo, QString());
    QCOMPARE(inPausa.descrizione, QString("Nessuna frase in gioco"));
    const QString attesa = QString::fromStdString(fraseVera);
    QCOMPARE(inizio.testo, attesa);
    QCOMPARE(inizio.cursore, 0);
    QCOMPARE(inizio.valore, 0);
    QCOMPARE(inizio.massimo, attesa.size());
    QCOMPARE(dopoUna.testo, attesa);
    QCOMPARE(dopoUna.cursore, 1);
    QCOMPARE(dopoUna.valore, 1);
    QCOMPARE(dopoUna.descrizione, QString("Scritti 1 caratteri su %1").arg(attesa.size()));
    QCOMPARE(s.d.Errori, 1); // ESC alone

    QCOMPARE(pannelli.size(), 7);
    QCOMPARE(pannelli, testiBarra);
    QVERIFY(!pannelli[0].isEmpty());
    QVERIFY(pannelli[5].startsWith("Liv.:"));
    QCOMPARE(descrizioni, (QStringList{"Data", "Ora", "Tempo dell'esercizio", "Errori", "Battute",
                                       "Livello", "Frase"}));
}

QTEST_MAIN(TestFinestraEsercizio)
#include "test_finestra_esercizio.moc"
