// SPDX-License-Identifier: GPL-3.0-or-later
// A window of its own for a quadro that changes many times a second, on an
// X server that shares memory with the program (MIT-SHM, a local display).
// The quadro lives in a shared segment; showing a changed part asks the
// server to copy those rectangles from it. No image crosses the socket and
// nothing waits for the server: the segment always holds the whole current
// quadro, so a copy the server makes late still shows the latest pixels of
// its rectangles, and the next copy brings the rest.
#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>

struct xcb_connection_t;

namespace tastiella {

class VetrinaX11 : public QWidget {
public:
    // A child of `genitore` for a quadro that lies at `quadro` in it, or
    // nullptr where the display is not an X server sharing memory with the
    // program (a remote display, another platform, a depth other than 24
    // bits): the caller paints as usual then.
    static VetrinaX11* crea(QWidget* genitore, const QRect& quadro);
    ~VetrinaX11() override;

    // The quadro, RGB32 like the toolkit's own backing store, at 1:1 pixels.
    QImage& immagine() { return immagine_; }
    // Where the quadro lies in the parent.
    QRect quadro() const { return {origine_, immagine_.size()}; }
    // Shows the given part of the quadro (parent's coordinates); the window
    // covers only its own geometry, a part of the quadro.
    void mostra(const QRegion& regione);

    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    explicit VetrinaX11(QWidget* genitore);
    bool prepara(xcb_connection_t* c);

    xcb_connection_t* c_ = nullptr;
    std::uint32_t segmento_ = 0;
    std::uint32_t gc_ = 0;
    std::uint8_t profondita_ = 0;
    QPoint origine_;
    void* memoria_ = nullptr;
    QImage immagine_;
};

} // namespace tastiella
