// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/Geometria.h"

#include <algorithm>
#include <cmath>

namespace tastiella {

Dimensioni DimensioniEsterne(double OUTWidth, double OUTHeight, double Frame1Height)
{
    return {OUTWidth + 2 * kMargine, OUTHeight + kFattoreStriscia * Frame1Height + 2 * kMargine};
}

GeometriaPrincipale CalcolaGeometria(const Rettangolo& OUT, const Rettangolo& Frame1,
                                     const CorniceNominale& cornice, double altezzaMenuPx)
{
    GeometriaPrincipale g;
    g.esterna = DimensioniEsterne(OUT.Width, OUT.Height, Frame1.Height);
    const double esternaPxW = PixelDaTwips(g.esterna.larghezza);
    const double esternaPxH = PixelDaTwips(g.esterna.altezza);
    g.finestraPx = {std::round(esternaPxW - 2 * cornice.bordo),
                    std::round(esternaPxH - 2 * cornice.bordo - cornice.titolo)};
    g.clientePx = {g.finestraPx.larghezza,
                   std::max(1.0, g.finestraPx.altezza - std::round(altezzaMenuPx))};
    // The logical client size is the outer size, although the client area is
    // smaller by the frame, the title bar and the menu bar.
    g.scala = ScalaLogica(g.esterna, g.clientePx);

    g.OUT = {kMargine, kMargine, g.scala.larghezzaUnita(PixelDaTwips(OUT.Width)),
             g.scala.altezzaUnita(PixelDaTwips(OUT.Height))};
    const double altezzaFrame1 = g.scala.altezzaUnita(PixelDaTwips(Frame1.Height));
    g.Frame1 = {g.scala.larghezzaUnita(PixelDaTwips(Frame1.Left)),
                g.scala.ScaleHeight() - altezzaFrame1,
                g.scala.larghezzaUnita(PixelDaTwips(Frame1.Width)), altezzaFrame1};
    return g;
}

void AdattaPannelli(BarraPannelli& Sb1, double W)
{
    constexpr int kPannelli = 7;
    if (Sb1.Count() < kPannelli)
        return;
    const auto imposta = [&Sb1](int i, float larghezza) {
        // The bar keeps a width at its minimum too; saying so here keeps a
        // negative width from ever reaching it.
        Sb1.Width(i, std::max<double>({larghezza, Sb1.MinWidth(i), 0.0}));
    };

    float somma = 0;
    for (int i = 1; i <= kPannelli; ++i)
        somma += static_cast<float>(Sb1.Width(i));
    const float S = kFattorePannelli * somma;
    if (!(S > 0))
        return;

    float T = 0;
    for (int i = 1; i <= kPannelli; ++i) {
        const float Wf = static_cast<float>(W);
        imposta(i, Wf * static_cast<float>(Sb1.Width(i)) / S);
        T += static_cast<float>(Sb1.Width(i));
    }
    const float D = static_cast<float>(Sb1.WidthBarra()) - T;
    imposta(1, static_cast<float>(Sb1.Width(1)) + D / 2);
    imposta(kPannelli, static_cast<float>(Sb1.Width(kPannelli)) + D / 2);
}

} // namespace tastiella
