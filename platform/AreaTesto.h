// SPDX-License-Identifier: GPL-3.0-or-later
// The exercise's picture area: a sunken box that shows the background
// picture and, over it, the characters printed on its SuperficieTesto. It
// takes the keyboard and hands each typed character on as a Windows-1252 code.
#pragma once

#include "common/Superficie.h"

#include <QFont>
#include <QPixmap>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tastiella {

class VetrinaX11;

class AreaTesto : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBordo = 2; // pixels of the sunken border
    static constexpr int kLarghezzaInterna = 700;
    static constexpr int kAltezzaInterna = 457;
    static constexpr const char* kSfondo = ":/immagini/citta.svg";

    explicit AreaTesto(QWidget* parent = nullptr);

    SuperficieTesto& superficie() { return superficie_; }
    // Receives each typed character's code (see codiceTasto).
    void suTasto(std::function<void(int)> gestore) { suTasto_ = std::move(gestore); }
    // Shows what the surface now holds: repaints only where a letter
    // appeared, went, moved by at least one device pixel or changed colour.
    void mostra();
    // Called after each frame shown by mostra() (benchmarks count them).
    void suFotogramma(std::function<void()> f) { suFotogramma_ = std::move(f); }

    // What a screen reader is told: the phrase on show (empty when none)
    // and how many of its characters are typed.
    void descrivi(const QString& frase, int fatte);
    const QString& frase() const { return frase_; }
    int fatte() const { return fatte_; }

    // Qt fonts come in whole pixels: the size in points actually used for a
    // requested one, at 96 dots per inch.
    static double corpoEffettivo(double punti);
    // The Windows-1252 code of a character; a character the code page
    // cannot hold gives a code above 255.
    static int codiceCarattere(char32_t c);

    QSize sizeHint() const override;
    // Where the glyphs' cells lie, margins included, in widget pixels: the
    // most a frame can repaint.
    QRect ingombro() const;
    // Places the inside's own window (where there is one) over the part of
    // the inside no sibling covers; called again when the layout changes.
    void collocaVetrina();

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool focusNextPrevChild(bool) override { return false; } // Tab is a key too

private:
    const QPixmap& sfondo();
    // Large letters are drawn as outlines by Qt on every paint; each letter
    // is drawn once into a pixmap at the display's scale and then copied.
    // The pixmap holds only the letter's ink: the margins it was drawn with
    // are cut away, so a moving letter repaints no more than it covers.
    struct Immagine {
        QPixmap pixmap; // null for a letter with no ink
        QPointF scarto; // from the cell's corner to the drawing's corner, pixels
        QPoint taglio;  // from the drawing's corner to the ink's, device pixels
    };
    const Immagine& immagine(const Glifo& g, qreal rapporto);
    // The smallest rectangle holding every pixel with ink; empty for none.
    static QRect contornoInchiostro(const QImage& im);
    // What makes one letter picture differ from another. Looked up for every
    // letter of every frame: built without formatting or allocating.
    struct ChiaveImmagine {
        std::string font;
        std::string testo;
        int pixel;
        bool bold;
        std::uint32_t colore; // 0xRRGGBB
        qreal rapporto;
        friend bool operator==(const ChiaveImmagine& a, const ChiaveImmagine& b)
        {
            return a.pixel == b.pixel && a.bold == b.bold && a.colore == b.colore &&
                   a.rapporto == b.rapporto && a.testo == b.testo && a.font == b.font;
        }
    };
    struct HashImmagine {
        std::size_t operator()(const ChiaveImmagine& c) const;
    };
    // A letter as shown: its picture at a whole device pixel.
    struct Posato {
        QPoint punto; // device pixels
        QRect zona;   // widget pixels it covers
        QPixmap pixmap;
        // The same picture at the same place: nothing to repaint. A picture
        // is known by its pixmap: one per letter, colour and size.
        friend bool operator==(const Posato& a, const Posato& b)
        {
            return a.punto == b.punto && a.pixmap.cacheKey() == b.pixmap.cacheKey();
        }
    };
    std::vector<Posato> posati();
    // The town and the letters over it, where `regione` (widget pixels)
    // meets the inside of the border.
    void dipingiDentro(QPainter& p, const QRegion& regione);
    // Repaints a changed part: in the window of its own when there is one.
    void ridipingi(const QRegion& regione);
    // The part of the inside that no sibling widget lies over, when it is
    // one rectangle; empty otherwise.
    QRect dentroScoperto() const;

    SuperficieTesto superficie_;
    std::function<void(int)> suTasto_;
    std::function<void()> suFotogramma_;
    QPixmap sfondo_;
    qreal rapportoSfondo_ = 0;
    // The letter pictures of one phrase: one size, white and blue.
    std::unordered_map<ChiaveImmagine, Immagine, HashImmagine> immagini_;
    int pixelImmagini_ = 0;
    std::vector<Posato> mostrati_;
    QString frase_;
    int fatte_ = 0;
    // Where the X server shares memory with the program, the inside of the
    // border is a window of its own whose picture the server copies from
    // that memory: a frame sends no image through the socket.
    VetrinaX11* vetrina_ = nullptr;
    bool vetrinaProvata_ = false;
    bool vetrinaInUso_ = false;
};

} // namespace tastiella
