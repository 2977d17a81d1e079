/*
 * Maps two designed font names to Liberation fonts and builds fonts with a pixel size from points,
 * at 20/15 pixels per point.
 */
#include "mainwindow/qt/Caratteri.h"

#include <algorithm>
#include <cmath>

namespace tastiella {

void installaSostituzioniCaratteri()
{
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
}

int pixelDaPunti(double punti)
{
    // 8.25 points gives 11 pixels; anything that rounds to 0 is raised to 1.
    return std::max(1, static_cast<int>(std::lround(punti * 20.0 / 15.0)));
}

QFont carattere(const QString& nome, double punti, bool grassetto)
{
    QFont f(nome);
    f.setPixelSize(pixelDaPunti(punti));
    f.setBold(grassetto);
    return f;
}

} // namespace tastiella
