// SPDX-License-Identifier: GPL-3.0-or-later
// Painting rules the windows share: the sunken 3-D border and the lines
// recorded on a window surface.
#pragma once

#include "common/Superficie.h"

#include <QPointF>
#include <QRect>

#include <functional>
#include <vector>

class QPainter;

namespace tastiella {

// A sunken border along the inside of the rectangle, one or two pixels
// wide, in the classic colours whatever the desktop theme: grey above and
// left, white below and right; the second ring dark grey and light grey.
void BordoIncavato(QPainter& p, const QRect& fuori, int spessore);

// The recorded segments, each in its colour and pen width with round ends;
// `inPixel` maps a point of the surface to the widget's pixels.
void DipingiSegmenti(QPainter& p, const std::vector<Segmento>& segmenti,
                     const std::function<QPointF(double x, double y)>& inPixel);

} // namespace tastiella
