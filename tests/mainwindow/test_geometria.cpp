// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/Geometria.h"
#include "tests/support/BarraFinta.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace tastiella {
namespace {

TEST(Geometria, DesignedSizesGiveTheOuterSizeOfTheWindow)
{
    const Dimensioni d = DimensioniEsterne(10560, 6915, 495);
    EXPECT_DOUBLE_EQ(d.larghezza, 11050);
    EXPECT_DOUBLE_EQ(d.altezza, 8444.5);
}

struct CasoMenu {
    double altezzaMenuPx;
};

class GeometriaConMenu : public ::testing::TestWithParam<CasoMenu> {};

// Whatever the menu bar's height, the logical client space is the outer size,
// OUT sits at 245, 245 with its designed pixel size, Frame1 touches the bottom
// of the client area and does not run into OUT.
TEST_P(GeometriaConMenu, LaysOutTheClientAreaInLogicalUnits)
{
    const GeometriaPrincipale g = CalcolaGeometria(kOUTProgetto, kFrame1Progetto, CorniceNominale{},
                                                   GetParam().altezzaMenuPx);

    EXPECT_DOUBLE_EQ(g.esterna.larghezza, 11050);
    EXPECT_DOUBLE_EQ(g.esterna.altezza, 8444.5);
    EXPECT_DOUBLE_EQ(g.scala.ScaleWidth(), 11050);
    EXPECT_DOUBLE_EQ(g.scala.ScaleHeight(), 8444.5);

    // The window without the window manager's frame: 11050 / 15 less two
    // borders, 8444.5 / 15 less two borders and the title bar.
    EXPECT_DOUBLE_EQ(g.finestraPx.larghezza, std::round(11050.0 / 15 - 8));
    EXPECT_DOUBLE_EQ(g.finestraPx.altezza, std::round(8444.5 / 15 - 27));
    EXPECT_DOUBLE_EQ(g.clientePx.larghezza, g.finestraPx.larghezza);
    EXPECT_DOUBLE_EQ(g.clientePx.altezza, g.finestraPx.altezza - GetParam().altezzaMenuPx);

    EXPECT_DOUBLE_EQ(g.OUT.Left, 245);
    EXPECT_DOUBLE_EQ(g.OUT.Top, 245);
    EXPECT_NEAR(g.scala.xPx(g.OUT.Width), 704, 1e-9);
    EXPECT_NEAR(g.scala.yPx(g.OUT.Height), 461, 1e-9);

    EXPECT_NEAR(g.Frame1.Top + g.Frame1.Height, g.scala.ScaleHeight(), 1e-9);
    EXPECT_NEAR(g.scala.yPx(g.Frame1.Top), g.clientePx.altezza - 33, 1e-9);
    EXPECT_NEAR(g.scala.xPx(g.Frame1.Left), 12, 1e-9);
    EXPECT_GE(g.Frame1.Top, g.OUT.Top + g.OUT.Height);
    EXPECT_LE(g.scala.xPx(g.OUT.Left + g.OUT.Width), g.clientePx.larghezza);
}

INSTANTIATE_TEST_SUITE_P(AltezzeMenu, GeometriaConMenu,
                         ::testing::Values(CasoMenu{0}, CasoMenu{19}, CasoMenu{22}, CasoMenu{25}));

TEST(Geometria, AClientAreaOfTheOuterSizeInTwipsMakesLogicalUnitsTwips)
{
    // No frame, no title bar, no menu: then one logical unit is one twip, and
    // Frame1's top is the logical client height less its 495 twips.
    // Sizes chosen so the outer size is a whole number of pixels.
    const Rettangolo OUT{0, 0, 10565, 6915.5};
    const Rettangolo Frame1{180, 7200, 10515, 495};
    const GeometriaPrincipale g = CalcolaGeometria(OUT, Frame1, CorniceNominale{0, 0}, 0);
    ASSERT_DOUBLE_EQ(g.clientePx.larghezza * 15, g.esterna.larghezza);
    ASSERT_DOUBLE_EQ(g.clientePx.altezza * 15, g.esterna.altezza);
    EXPECT_DOUBLE_EQ(g.Frame1.Top, g.scala.ScaleHeight() - 495);
    EXPECT_DOUBLE_EQ(g.OUT.Width, 10565);
}

// --- Status bar panels -------------------------------------------------

double somma(const std::vector<double>& w)
{
    return std::accumulate(w.begin(), w.end(), 0.0);
}

TEST(Pannelli, SevenPanelsOfOneThousandFitTheBar)
{
    test::BarraFinta barra({1000, 1000, 1000, 1000, 1000, 1000, 1000}, 10930);
    AdattaPannelli(barra, 11050);
    EXPECT_NEAR(barra.w[0], 1478.71, 0.01);
    for (int i = 1; i <= 5; ++i)
        EXPECT_NEAR(barra.w[static_cast<std::size_t>(i)], 1594.52, 0.01) << "panel " << i + 1;
    EXPECT_NEAR(barra.w[6], 1478.71, 0.01);
    EXPECT_NEAR(somma(barra.w), 10930, 0.01);
}

TEST(Pannelli, DesignWidthsGrowInProportionThenTheEndsGiveBackTheExcess)
{
    const std::vector<double> progetto{1440, 1440, 1306, 1259, 1306, 1259, 1306};
    test::BarraFinta barra(progetto, 10930);
    AdattaPannelli(barra, 11050);

    const double S = 0.99 * somma(progetto);
    for (std::size_t i = 1; i <= 5; ++i)
        EXPECT_NEAR(barra.w[i], 11050 * progetto[i] / S, 0.01) << "panel " << i + 1;
    const double eccesso = 11050 / 0.99 - 10930; // about 231.6
    EXPECT_NEAR(barra.w[0], 11050 * progetto[0] / S - eccesso / 2, 0.02);
    EXPECT_NEAR(barra.w[6], 11050 * progetto[6] / S - eccesso / 2, 0.02);
    EXPECT_NEAR(somma(barra.w), 10930, 0.02);
}

struct CasoRipetuto {
    const char* nome;
    bool barraTrattiene; // the bar itself keeps widths at their minimum
    double larghezzaBarra;
};

class PannelliRipetuti : public ::testing::TestWithParam<CasoRipetuto> {};

// Each START narrows panels 1 and 7; the arithmetic alone would take them
// below their minimum and then below zero. No request may go there.
TEST_P(PannelliRipetuti, ManyStartsNeverAskForLessThanTheMinimum)
{
    const CasoRipetuto c = GetParam();
    test::BarraFinta barra({1440, 1440, 1306, 1259, 1306, 1259, 1306}, c.larghezzaBarra);
    barra.rifiutaSottoMinimo = c.barraTrattiene;
    for (int start = 0; start < 2000; ++start) {
        AdattaPannelli(barra, 11050);
        for (int i = 1; i <= 7; ++i)
            ASSERT_GE(barra.Width(i), barra.MinWidth(i)) << "START " << start << " panel " << i;
    }
    for (double r : barra.richieste)
        ASSERT_GE(r, 1259);
    // Panels 2 to 6 keep their proportions to one another.
    EXPECT_NEAR(barra.w[1] / barra.w[2], 1440.0 / 1306, 1e-3);
    EXPECT_NEAR(barra.w[3] / barra.w[4], 1259.0 / 1306, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Casi, PannelliRipetuti,
                         ::testing::Values(CasoRipetuto{"barraCheTrattiene", true, 10930},
                                           CasoRipetuto{"barraCheAccettaTutto", false, 10930},
                                           CasoRipetuto{"barraStretta", false, 6000}),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST(Pannelli, TheFirstStartsNarrowTheEndsAndWidenTheMiddle)
{
    test::BarraFinta barra({1440, 1440, 1306, 1259, 1306, 1259, 1306}, 10930);
    AdattaPannelli(barra, 11050);
    const std::vector<double> primo = barra.w;
    AdattaPannelli(barra, 11050);
    EXPECT_LT(barra.w[0], primo[0]);
    EXPECT_LT(barra.w[6], primo[6]);
    for (std::size_t i = 1; i <= 5; ++i)
        EXPECT_GT(barra.w[i], primo[i]) << "panel " << i + 1;
    EXPECT_NEAR(somma(barra.w), 10930, 0.05);
}

TEST(Pannelli, ABarWithoutPanelsOrWidthIsLeftAlone)
{
    test::BarraFinta vuota({}, 10930);
    AdattaPannelli(vuota, 11050);
    EXPECT_TRUE(vuota.richieste.empty());

    test::BarraFinta zeri({0, 0, 0, 0, 0, 0, 0}, 10930);
    AdattaPannelli(zeri, 11050);
    EXPECT_TRUE(zeri.richieste.empty());
}

} // namespace
} // namespace tastiella
