// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures the windows show. Each comes ready for the size it is shown
// at (rendered when the program is built, so start-up parses no SVG) and is
// held once, whoever shows it; at a display scale the build did not render
// for, it is drawn from its SVG, once.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace tastiella {

// `nome` is a picture of the game: "citta", "icona", "start",
// "suono_spento", "suono_acceso". Null when the picture is missing.
QPixmap ImmaginePronta(const QString& nome, QSize dimensione, qreal densita = 1);

// The program icon at the sizes window decorations use.
QIcon IconaProgramma();

} // namespace tastiella
