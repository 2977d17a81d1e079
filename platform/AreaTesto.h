// The exercise's picture area: a sunken box that shows the background
// picture and, over it, the characters printed on its SuperficieTesto. It
// takes the keyboard and hands each typed character on as a Windows-1252 code.
#pragma once

#include "common/Superficie.h"

#include <QFont>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <unordered_map>

namespace tastiella {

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
    // Repaints if something was printed or cleared since the last paint.
    void mostra();

    // Qt fonts come in whole pixels: the size in points actually used for a
    // requested one, at 96 dots per inch.
    static double corpoEffettivo(double punti);
    // The Windows-1252 code of a character; a character the code page
    // cannot hold gives a code above 255.
    static int codiceCarattere(char32_t c);

    QSize sizeHint() const override;
    // Where the glyphs lie, in widget pixels: what a frame repaints.
    QRect ingombro() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool focusNextPrevChild(bool) override { return false; } // Tab is a key too

private:
    const QPixmap& sfondo();
    // Large letters are drawn as outlines by Qt on every paint; each letter
    // is drawn once into a pixmap at the display's scale and then copied.
    struct Immagine {
        QPixmap pixmap;
        QPointF scarto; // from the cell's corner to the pixmap's corner, pixels
    };
    const Immagine& immagine(const Glifo& g, qreal rapporto);

    SuperficieTesto superficie_;
    std::function<void(int)> suTasto_;
    QPixmap sfondo_;
    qreal rapportoSfondo_ = 0;
    std::unordered_map<std::string, Immagine> immagini_;
    std::uint64_t versioneDipinta_ = ~std::uint64_t{0};
    QRect ingombroMostrato_;
};

} // namespace tastiella
