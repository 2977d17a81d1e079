// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Pittura.h"

#include <QColor>
#include <QPainter>
#include <QPen>

namespace tastiella {

// The outer ring lies on the rectangle's own edges, and a thickness of 2 or more adds a ring one
// pixel inside it. save() and restore() hand the painter back with its pen unchanged.
void BordoIncavato(QPainter& p, const QRect& fuori, int spessore)
{
    p.save();
    p.setPen(QColor(128, 128, 128));
    p.drawLine(fuori.topLeft(), fuori.topRight());
    p.drawLine(fuori.topLeft(), fuori.bottomLeft());
    p.setPen(QColor(255, 255, 255));
    p.drawLine(fuori.bottomLeft(), fuori.bottomRight());
    p.drawLine(fuori.topRight(), fuori.bottomRight());
    if (spessore >= 2) {
        p.setPen(QColor(64, 64, 64));
        p.drawLine(fuori.left() + 1, fuori.top() + 1, fuori.right() - 1, fuori.top() + 1);
        p.drawLine(fuori.left() + 1, fuori.top() + 1, fuori.left() + 1, fuori.bottom() - 1);
        p.setPen(QColor(192, 192, 192));
        p.drawLine(fuori.left() + 1, fuori.bottom() - 1, fuori.right() - 1, fuori.bottom() - 1);
        p.drawLine(fuori.right() - 1, fuori.top() + 1, fuori.right() - 1, fuori.bottom() - 1);
    }
    p.restore();
}

void DipingiSegmenti(QPainter& p, const std::vector<Segmento>& segmenti,
                     const std::function<QPointF(double x, double y)>& inPixel)
{
    for (const Segmento& s : segmenti) {
        // Each segment gets its own pen. Round caps and joins keep short, thick strokes from
        // looking square.
        QPen penna(QColor(s.colore.r, s.colore.g, s.colore.b));
        penna.setWidthF(s.spessore);
        penna.setCapStyle(Qt::RoundCap);
        penna.setJoinStyle(Qt::RoundJoin);
        p.setPen(penna);
        // Both ends are mapped through inPixel, so the segments follow whatever scaling the widget
        // applies.
        p.drawLine(inPixel(s.x1, s.y1), inPixel(s.x2, s.y2));
    }
}

} // namespace tastiella
