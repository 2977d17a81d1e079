// SPDX-License-Identifier: GPL-3.0-or-later
// Fonts of the two windows: the designed font names are mapped once, at
// start, to metric-compatible free fonts, and sizes in points become pixel
// sizes at 96 dots per inch, so text keeps its designed size relative to a
// layout measured in pixels whatever the font settings of the desktop.
#pragma once

#include <QFont>
#include <QString>

#include <string>

namespace tastiella {

// "MS Sans Serif" and "Arial" -> Liberation Sans; "Courier New" -> Liberation
// Mono; "Times New Roman" -> Liberation Serif, for every font of the run.
void InstallaSostituzioniCaratteri();

// The free family standing in for a designed font name (matched exactly),
// or the name itself when none does: for painters that do not rely on the
// substitutions being installed.
QString FamigliaLibera(const std::string& nome);

// A font of the designed name and size in points, sized in pixels.
QFont Carattere(const QString& nome, double punti, bool grassetto);

} // namespace tastiella
