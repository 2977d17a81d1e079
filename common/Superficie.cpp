// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Superficie.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tastiella {

// Rounds halves away from zero, so 22.5 twips (1.5 pixels) gives 2.
int PixelInteriDaTwips(double twips)
{
    return static_cast<int>(std::lround(PixelDaTwips(twips)));
}

double PixelDaPunti(double punti)
{
    // The floor at one keeps tiny sizes visible: 0.3 points is 0.4 pixels, which rounds to 0 and
    // is raised to 1.
    return std::max(1.0, std::round(PixelEsattiDaPunti(punti)));
}

Colore QBColor(int indice)
{
    static constexpr std::array<Colore, 16> tavolozza{{
        {0, 0, 0},
        {0, 0, 128},
        {0, 128, 0},
        {0, 128, 128},
        {128, 0, 0},
        {128, 0, 128},
        {128, 128, 0},
        {192, 192, 192},
        {128, 128, 128},
        {0, 0, 255},
        {0, 255, 0},
        {0, 255, 255},
        {255, 0, 0},
        {255, 0, 255},
        {255, 255, 0},
        {255, 255, 255},
    }};
    // The range check comes before the cast to size_t, so a negative index gives black instead of
    // wrapping to a huge position.
    if (indice < 0 || indice > 15)
        return tavolozza[0];
    return tavolozza[static_cast<std::size_t>(indice)];
}

SuperficieTesto::SuperficieTesto(double larghezzaInternaTwips, double altezzaInternaTwips,
                                 std::function<double(double)> corpoEffettivo)
    : larghezzaTwips_(larghezzaInternaTwips), altezzaTwips_(altezzaInternaTwips),
      corpoEffettivo_(std::move(corpoEffettivo))
{
}

void SuperficieTesto::ScaleMode(int modo)
{
    scaleMode_ = modo;
}

double SuperficieTesto::twipsPerUnitaX() const
{
    // Every mode except 3 and 4, including 0, 1 and unknown values, counts one twip per unit.
    switch (scaleMode_) {
    case 3:
        return kTwipsPerPixel;
    case 4:
        return kTwipsPerUnitaX;
    default:
        return 1.0;
    }
}

double SuperficieTesto::twipsPerUnitaY() const
{
    switch (scaleMode_) {
    case 3:
        return kTwipsPerPixel;
    case 4:
        return kTwipsPerUnitaY;
    default:
        return 1.0;
    }
}

double SuperficieTesto::ScaleWidth() const
{
    // The stored size stays in twips, so changing ScaleMode changes the result without resizing:
    // 4800 twips are 40 units in mode 4 and 320 in mode 3.
    return larghezzaTwips_ / twipsPerUnitaX();
}
double SuperficieTesto::ScaleHeight() const
{
    return altezzaTwips_ / twipsPerUnitaY();
}

void SuperficieTesto::FontSize(double punti)
{
    // Stores the adjusted size when a function was given, so FontSize() reads back the size the
    // toolkit uses; otherwise the request is kept as it is.
    fontSize_ = corpoEffettivo_ ? corpoEffettivo_(punti) : punti;
}

void SuperficieTesto::Print(const std::string& testo)
{
    // The glyph captures the font, colour and position as they are now, so later changes leave it
    // alone; Print does not move CurrentX or CurrentY.
    glifi_.push_back(Glifo{currentX_, currentY_, testo, foreColor_, fontName_, fontSize_, bold_});
    ++versione_;
}

void SuperficieTesto::Cls()
{
    glifi_.clear();
    // Only the position returns to the origin; font, colour and scale mode stay.
    currentX_ = currentY_ = 0;
    ++versione_;
}

void SuperficieLinee::Line(double x1, double y1, double x2, double y2)
{
    segmenti_.push_back(Segmento{x1, y1, x2, y2, foreColor_, drawWidth_});
    // Remembers the end point so LineTo continues from it; before any line it is (0, 0).
    ultimoX_ = x2;
    ultimoY_ = y2;
    ++versione_;
    // The hook runs after the segment and the new version are already recorded.
    segmentoAggiunto();
}

void SuperficieLinee::LineTo(double x2, double y2)
{
    Line(ultimoX_, ultimoY_, x2, y2);
}

} // namespace tastiella
