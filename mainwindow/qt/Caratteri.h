// Fonts of the two windows: the designed font names are mapped once, at
// start, to metric-compatible free fonts, and sizes in points become pixel
// sizes at 96 dots per inch, so text keeps its designed size relative to a
// layout measured in pixels whatever the font settings of the desktop.
#pragma once

#include <QFont>
#include <QString>

namespace tastiella {

// "MS Sans Serif" -> Liberation Sans; "Courier New" -> Liberation Mono.
void installaSostituzioniCaratteri();

QFont carattere(const QString& nome, double punti, bool grassetto);

// Pixels of a size in points at 96 dots per inch (20 twips per point).
int pixelDaPunti(double punti);

} // namespace tastiella
