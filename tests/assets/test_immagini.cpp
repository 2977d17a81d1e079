// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures compiled into the program: each one loads from the resources
// at the size the windows are laid out for, and the two with a job beyond
// looking nice do it (a transparent START face, a town the letters read on).

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <cmath>

namespace tastiella {
namespace {

struct Immagine {
    const char* risorsa;
    int larghezza, altezza;
};

void PrintTo(const Immagine& i, std::ostream* os)
{
    *os << i.risorsa;
}

// What the SVG renderer complains about while it reads and draws: an
// element it cannot parse is silently left out of the picture.
QStringList lamentele;
void raccogli(QtMsgType, const QMessageLogContext& contesto, const QString& messaggio)
{
    if (contesto.category && QByteArray(contesto.category).startsWith("qt.svg"))
        lamentele << messaggio;
}

class Immagini : public ::testing::TestWithParam<Immagine> {};

TEST_P(Immagini, LoadsAndDrawsWholeAtItsSize)
{
    lamentele.clear();
    const auto prima = qInstallMessageHandler(raccogli);
    QSvgRenderer r(QString::fromLatin1(GetParam().risorsa));
    QImage img(r.defaultSize(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    r.render(&p);
    p.end();
    qInstallMessageHandler(prima);
    ASSERT_TRUE(r.isValid()) << GetParam().risorsa;
    EXPECT_EQ(lamentele.join('\n').toStdString(), "");
    EXPECT_EQ(r.defaultSize(), QSize(GetParam().larghezza, GetParam().altezza));
    EXPECT_EQ(r.viewBoxF(), QRectF(0, 0, GetParam().larghezza, GetParam().altezza));
}

INSTANTIATE_TEST_SUITE_P(Tutte, Immagini,
                         ::testing::Values(Immagine{":/immagini/icona.svg", 48, 48},
                                           Immagine{":/immagini/start.svg", 54, 22},
                                           Immagine{":/immagini/suono_spento.svg", 376, 322},
                                           Immagine{":/immagini/suono_acceso.svg", 376, 322},
                                           Immagine{":/immagini/citta.svg", 700, 457}),
                         [](const auto& info) {
                             QString n = QString::fromLatin1(info.param.risorsa).section('/', -1);
                             return n.section('.', 0, 0).toStdString();
                         });

QImage disegna(const char* risorsa)
{
    QSvgRenderer r(QString::fromLatin1(risorsa));
    QImage img(r.defaultSize(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    r.render(&p);
    p.end();
    return img;
}

TEST(Start, KeyCapStandsOnATransparentBackground)
{
    const QImage img = disegna(":/immagini/start.svg");
    const QRect r = img.rect();
    for (QPoint angolo : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
        EXPECT_EQ(qAlpha(img.pixel(angolo)), 0) << angolo.x() << "," << angolo.y();
    EXPECT_EQ(qAlpha(img.pixel(r.center())), 255);
}

// Relative luminance and contrast ratio as used for readable text.
double luminanza(QRgb c)
{
    auto lineare = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lineare(qRed(c)) + 0.7152 * lineare(qGreen(c)) + 0.0722 * lineare(qBlue(c));
}

double contrasto(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

struct Zona {
    const char* nome;
    QRect area;
    QRgb testo;
    double minimo; // contrast ratio against the zone's mean
};

void PrintTo(const Zona& z, std::ostream* os)
{
    *os << z.nome;
}

class Citta : public ::testing::TestWithParam<Zona> {
protected:
    static void SetUpTestSuite() { img = new QImage(disegna(":/immagini/citta.svg")); }
    static void TearDownTestSuite() { delete img; }
    static QImage* img;
};
QImage* Citta::img = nullptr;

// Letters fall through the whole picture and rest on the pavement; the
// instructions sit over the sky and houses. Each text colour must read over
// the zone it crosses, and the pavement must be plain, not a busy pattern.
TEST_P(Citta, TextColourReadsOverTheZone)
{
    const Zona& z = GetParam();
    double somma = 0, quadrati = 0;
    int n = 0;
    for (int y = z.area.top(); y <= z.area.bottom(); ++y)
        for (int x = z.area.left(); x <= z.area.right(); ++x) {
            const double l = luminanza(img->pixel(x, y));
            somma += l;
            quadrati += l * l;
            ++n;
        }
    const double media = somma / n;
    const double scarto = std::sqrt(std::max(0.0, quadrati / n - media * media));
    EXPECT_GE(contrasto(media, luminanza(z.testo)), z.minimo) << "mean luminance " << media;
    EXPECT_LE(scarto, 0.08) << "mean luminance " << media;
}

// The pavement band is the bottom sixth, where the letters lie still.
INSTANTIATE_TEST_SUITE_P(
    Zone, Citta,
    ::testing::Values(Zona{"WhiteLetterOnPavement", QRect(35, 381, 630, 76), qRgb(255, 255, 255),
                           3.0},
                      Zona{"BlueLetterOnPavement", QRect(35, 381, 630, 76), qRgb(0, 0, 128), 3.0},
                      Zona{"WhiteTitleOnSky", QRect(0, 0, 540, 120), qRgb(255, 255, 255), 7.0}),
    [](const auto& info) { return std::string(info.param.nome); });

} // namespace
} // namespace tastiella

int main(int argc, char** argv)
{
    // SVG text needs the font database, which lives in the GUI application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
