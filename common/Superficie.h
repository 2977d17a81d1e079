// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing surfaces as the game uses them: a picture area that prints text in
// character units, and a window surface that draws lines. Plain C++: the Qt
// widgets paint what these record (platform/), tests read it back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tastiella {

struct Colore {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Colore&, const Colore&) = default;
};

// The 16-colour palette, indices 0 to 15 (0 black, 1 dark blue, 8 grey,
// 11 light cyan, 15 white). An index outside 0..15 gives black.
Colore QBColor(int indice);

constexpr int kTwipsPerPixel = 15;
// Twips as pixels at 96 dots per inch, exact or rounded to whole pixels.
constexpr double PixelDaTwips(double twips)
{
    return twips / kTwipsPerPixel;
}
int PixelInteriDaTwips(double twips);
// Points and pixels at 96 dots per inch (20 twips to the point): the one
// rule every size in points goes by.
constexpr double PixelEsattiDaPunti(double punti)
{
    return punti * 4 / 3;
}
constexpr double PuntiDaPixel(double pixel)
{
    return pixel * 3 / 4;
}
// A font size in points as whole pixels, never below one.
double PixelDaPunti(double punti);
constexpr double kTwipsPerUnitaX = 120.0; // one character unit across
constexpr double kTwipsPerUnitaY = 240.0; // one character unit down

// Position and size of a control, in its container's units.
struct Rettangolo {
    double Left = 0, Top = 0, Width = 0, Height = 0;
};

// One character printed on a picture area, in the area's scale units.
struct Glifo {
    double x = 0, y = 0; // top-left corner of the character cell
    std::string testo;   // UTF-8, usually one character
    Colore colore;
    std::string fontName;
    double fontSize = 0; // points, as reported back by FontSize()
    bool bold = false;
};

// A picture area that prints text: the exercise's OUTpct. It records what is
// printed since the last Cls; the widget paints the background picture and
// then these glyphs.
class SuperficieTesto {
public:
    // The area's inner size in twips, and how a requested font size is
    // turned into the size actually used (the toolkit may round it).
    SuperficieTesto(double larghezzaInternaTwips, double altezzaInternaTwips,
                    std::function<double(double)> corpoEffettivo = {});

    // 0 or 1 = twips, 3 = pixels, 4 = character units.
    void ScaleMode(int modo);
    int ScaleMode() const { return scaleMode_; }
    double ScaleWidth() const;
    double ScaleHeight() const;

    void FontName(const std::string& nome) { fontName_ = nome; }
    const std::string& FontName() const { return fontName_; }
    void FontSize(double punti);
    double FontSize() const { return fontSize_; }
    void FontBold(bool b) { bold_ = b; }
    bool FontBold() const { return bold_; }

    void ForeColor(Colore c) { foreColor_ = c; }
    Colore ForeColor() const { return foreColor_; }
    void CurrentX(double x) { currentX_ = x; }
    void CurrentY(double y) { currentY_ = y; }
    double CurrentX() const { return currentX_; }
    double CurrentY() const { return currentY_; }

    // Prints at (CurrentX, CurrentY) over what is already there.
    void Print(const std::string& testo);
    // Everything printed is gone; the background picture is whole again.
    void Cls();

    const std::vector<Glifo>& glifi() const { return glifi_; }
    // Twips per scale unit, across and down, for the painter.
    double twipsPerUnitaX() const;
    double twipsPerUnitaY() const;
    // Counts Cls + Print rounds, so a widget knows when to repaint.
    std::uint64_t versione() const { return versione_; }

private:
    double larghezzaTwips_, altezzaTwips_;
    std::function<double(double)> corpoEffettivo_;
    int scaleMode_ = 1;
    std::string fontName_ = "MS Sans Serif";
    double fontSize_ = 8.25;
    bool bold_ = false;
    Colore foreColor_{0, 0, 0};
    double currentX_ = 0, currentY_ = 0;
    std::vector<Glifo> glifi_;
    std::uint64_t versione_ = 0;
};

// A straight line drawn on a window.
struct Segmento {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Colore colore;
    int spessore = 1; // pixels
};

// A window surface that draws lines (Cornice3D's bevels). Coordinates are in
// the window's own units; the widget maps them to pixels when painting.
class SuperficieLinee {
public:
    virtual ~SuperficieLinee() = default;
    int DrawWidth() const { return drawWidth_; }
    void DrawWidth(int pixel) { drawWidth_ = pixel; }
    Colore ForeColor() const { return foreColor_; }
    void ForeColor(Colore c) { foreColor_ = c; }
    // A line from (x1, y1) to (x2, y2).
    void Line(double x1, double y1, double x2, double y2);
    // A line continuing from the end of the previous one.
    void LineTo(double x2, double y2);
    // The window's surface keeps nothing over a repaint.
    void Pulisci()
    {
        segmenti_.clear();
        ++versione_;
    }

    const std::vector<Segmento>& segmenti() const { return segmenti_; }
    std::uint64_t versione() const { return versione_; }

protected:
    virtual void segmentoAggiunto() {}

private:
    int drawWidth_ = 1;
    Colore foreColor_{0, 0, 0};
    double ultimoX_ = 0, ultimoY_ = 0;
    std::vector<Segmento> segmenti_;
    std::uint64_t versione_ = 0;
};

} // namespace tastiella
