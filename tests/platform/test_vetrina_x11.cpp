// SPDX-License-Identifier: GPL-3.0-or-later
// The picture area on a real X server (Xvfb): with shared memory its inside
// is a window of its own, and what the server shows is, pixel for pixel,
// what the area shows painted as a plain widget; a sibling lying over its
// foot stays on top. The town is the game's own picture, so the letters'
// soft edges are blended over the same pixels as in the game.
#include "platform/AreaTesto.h"
#include "platform/VetrinaX11.h"

#include <QScreen>
#include <QtTest>

#include <memory>

using namespace tastiella;

namespace {

// A window holding a picture area and, over its foot, a red strip (as the
// exercise window's status bar lies over the picture's last rows).
struct Finestra {
    QWidget finestra;
    AreaTesto* area;
    QWidget* striscia;
    Finestra()
    {
        area = new AreaTesto(&finestra);
        striscia = new QWidget(&finestra);
        striscia->setAutoFillBackground(true);
        QPalette p = striscia->palette();
        p.setColor(QPalette::Window, Qt::red);
        striscia->setPalette(p);
        finestra.resize(area->width() + 20, area->height());
        striscia->setGeometry(0, area->height() - 12, finestra.width(), 12);
    }
    // A phrase in two colours, its letters at row `riga` (character units).
    void scrivi(double riga)
    {
        SuperficieTesto& s = area->superficie();
        s.Cls();
        s.ScaleMode(4);
        s.FontName("Courier New");
        s.FontSize(30);
        s.FontBold(true);
        const std::string frase = "falla salda la salsa";
        for (std::size_t i = 0; i < frase.size(); ++i) {
            s.ForeColor(i < 7 ? Colore{0, 0, 128} : Colore{255, 255, 255});
            s.CurrentX(2 + static_cast<double>(i) * 1.6);
            s.CurrentY(riga + (i % 3) * 0.37);
            s.Print(frase.substr(i, 1));
        }
        area->mostra();
    }
    // What the server shows, the window raised over the other one (the
    // picture's window then shows again what it keeps).
    QImage sulloSchermo()
    {
        finestra.raise();
        QTest::qWait(100);
        return finestra.screen()
            ->grabWindow(finestra.winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
};

} // namespace

class TestVetrinaX11 : public QObject {
    Q_OBJECT
private slots:
    void ilServerMostraGliStessiPixelDelWidget();
};

void TestVetrinaX11::ilServerMostraGliStessiPixelDelWidget()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    qunsetenv("QT_XCB_NO_MITSHM");
    Finestra conVetrina;
    conVetrina.finestra.show();
    QVERIFY(QTest::qWaitForWindowExposed(&conVetrina.finestra));
    auto* vetrina = conVetrina.area->findChild<VetrinaX11*>();
    QVERIFY2(vetrina && vetrina->isVisible(), "Xvfb shares memory: the inside has its own window");
    // Only the uncovered inside: the strip keeps its rows.
    QCOMPARE(vetrina->geometry().bottom(), conVetrina.striscia->y() - 1);

    qputenv("QT_XCB_NO_MITSHM", "1");
    Finestra comeWidget;
    comeWidget.finestra.show();
    QVERIFY(QTest::qWaitForWindowExposed(&comeWidget.finestra));
    QVERIFY(!comeWidget.area->findChild<VetrinaX11*>());
    qunsetenv("QT_XCB_NO_MITSHM");

    // The bare town, then the letters falling down in steps (each frame
    // repaints only around them), then back to the bare town.
    QCOMPARE(conVetrina.sulloSchermo(), comeWidget.sulloSchermo());
    for (double riga : {0.0, 0.4, 1.3, 3.0, 7.5, 11.2, 11.9}) {
        conVetrina.scrivi(riga);
        comeWidget.scrivi(riga);
        const QImage a = conVetrina.sulloSchermo(), b = comeWidget.sulloSchermo();
        QCOMPARE(a.size(), b.size());
        if (a != b) {
            int diversi = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x)
                    diversi += a.pixel(x, y) != b.pixel(x, y);
            QFAIL(qPrintable(QStringLiteral("row %1: %2 pixels differ").arg(riga).arg(diversi)));
        }
        QCOMPARE(a.pixel(a.width() / 2, a.height() - 3), QColor(Qt::red).rgb());
    }
    conVetrina.area->superficie().Cls();
    conVetrina.area->mostra();
    comeWidget.area->superficie().Cls();
    comeWidget.area->mostra();
    QCOMPARE(conVetrina.sulloSchermo(), comeWidget.sulloSchermo());
}

QTEST_MAIN(TestVetrinaX11)
#include "test_vetrina_x11.moc"
