// SPDX-License-Identifier: GPL-3.0-or-later
// The arithmetic behind the main window's layout and the exercise window's
// status bar, kept free of Qt so it can be checked figure by figure.
#pragma once

#include "common/Barra.h"
#include "common/Messaggio.h"
#include "common/Superficie.h"

namespace tastiella {

// Caption of both windows.
inline constexpr const char* kTitoloFinestre =
    DA_TRADURRE("Geometria", "Tastiella Liv.1-10 v.01 settembre 2005");

constexpr double kMargine = 245;          // logical units around OUT
constexpr double kFattoreStriscia = 2.1;  // outer height reserved per Frame1 height
constexpr int kPennaCornice = 11;         // pen width of the raised frame, pixels
constexpr float kFattorePannelli = 0.99f; // status bar panel scaling

// Designed rectangles in twips (main window client area, Frame1 and OUT).
constexpr Rettangolo kOUTProgetto{180, 180, 10560, 6915};
constexpr Rettangolo kFrame1Progetto{180, 7200, 10515, 495};

struct Dimensioni {
    double larghezza = 0, altezza = 0;
};

// Outer size of the main window, twips: OUT plus two margins across; OUT,
// 2.1 control strips (the strip, the title bar, the menu bar) and two
// margins down. With the designed sizes: 11050 x 8444.5.
Dimensioni DimensioniEsterne(double OUTWidth, double OUTHeight, double Frame1Height);

// The window manager's frame as the layout assumes it, in pixels: the real
// one is only known once the window is on screen, and the layout is worked
// out before that, once.
struct CorniceNominale {
    double bordo = 4;   // left, right and bottom edges, and above the title bar
    double titolo = 19; // title bar
};

// A coordinate system running from 0 to ScaleWidth across and from 0 to
// ScaleHeight down a client area of the given pixel size.
class ScalaLogica {
public:
    ScalaLogica() = default;
    ScalaLogica(Dimensioni unita, Dimensioni pixel) : unita_(unita), pixel_(pixel) {}
    double ScaleWidth() const { return unita_.larghezza; }
    double ScaleHeight() const { return unita_.altezza; }
    Dimensioni pixel() const { return pixel_; }
    double xPx(double x) const { return x * pixel_.larghezza / unita_.larghezza; }
    double yPx(double y) const { return y * pixel_.altezza / unita_.altezza; }
    double larghezzaUnita(double px) const { return px * unita_.larghezza / pixel_.larghezza; }
    double altezzaUnita(double px) const { return px * unita_.altezza / pixel_.altezza; }

private:
    Dimensioni unita_{1, 1};
    Dimensioni pixel_{1, 1};
};

// Where everything of the main window goes at start-up. Positions on the
// window are in its logical units; controls keep their designed size in
// pixels (15 twips each), as a control does not grow when its container's
// scale changes.
struct GeometriaPrincipale {
    Dimensioni esterna;    // outer size, twips (also the logical client size)
    Dimensioni finestraPx; // the window without the window manager's frame
    Dimensioni clientePx;  // the client area under the menu bar
    ScalaLogica scala;     // logical units over clientePx
    Rettangolo OUT;        // logical units
    Rettangolo Frame1;     // logical units; touches the bottom of the client area
};

// The main window laid out from the designed sizes (twips), the frame the
// window manager is assumed to add and the height of the menu bar (pixels).
// Pixel sizes are whole, as the toolkit places widgets on whole pixels.
GeometriaPrincipale CalcolaGeometria(const Rettangolo& OUT, const Rettangolo& Frame1,
                                     const CorniceNominale& cornice, double altezzaMenuPx);

// Fits the status bar's seven panels to the main window's outer width W
// (twips): all panels are scaled by W / (0.99 x their sum), then panels 1 and
// 7 share what the total misses of the bar's width. A width is never set
// below the panel's minimum, so no panel gets a negative one.
void AdattaPannelli(BarraPannelli& Sb1, double W);

} // namespace tastiella
