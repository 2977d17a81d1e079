// SPDX-License-Identifier: GPL-3.0-or-later
#include "registro/qt/Grafici.h"

#include "registro/qt/ModelliRegistro.h"

#include <QDateTimeAxis>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>

#include <algorithm>
#include <map>

namespace tastiella {

QChart* GraficoAlunno(const std::vector<ProvaRegistrata>& storia, Misura misura,
                      double medianaClasse)
{
    auto* grafico = new QChart;
    grafico->setTitle(misura == Misura::Battute ? QStringLiteral("Battute al minuto")
                                                : QStringLiteral("Errori per esercizio"));
    grafico->legend()->setAlignment(Qt::AlignBottom);
    grafico->setMargins(QMargins(4, 4, 4, 4));

    auto* asseX = new QDateTimeAxis;
    asseX->setFormat(QStringLiteral("dd/MM"));
    asseX->setTitleText(QStringLiteral("Data"));
    auto* asseY = new QValueAxis;
    asseY->setLabelFormat(QStringLiteral("%d"));
    asseY->setTitleText(misura == Misura::Battute ? QStringLiteral("B/m")
                                                  : QStringLiteral("Errori"));
    grafico->addAxis(asseX, Qt::AlignBottom);
    grafico->addAxis(asseY, Qt::AlignLeft);

    std::map<int, QLineSeries*> perLivello;
    qint64 primo = 0, ultimo = 0;
    double massimo = std::max(medianaClasse, 1.0);
    for (const auto& e : storia) {
        auto*& serie = perLivello[e.livello];
        if (!serie) {
            serie = new QLineSeries;
            serie->setName(QStringLiteral("Livello %1").arg(e.livello));
            serie->setPointsVisible(true);
        }
        const qint64 x = DataOraQt(e.quando).toMSecsSinceEpoch();
        const double y = misura == Misura::Battute ? e.battuteMinuto : e.errori;
        serie->append(static_cast<qreal>(x), y);
        primo = primo == 0 ? x : std::min(primo, x);
        ultimo = std::max(ultimo, x);
        massimo = std::max(massimo, y);
    }
    for (auto& [livello, serie] : perLivello) {
        grafico->addSeries(serie);
        serie->attachAxis(asseX);
        serie->attachAxis(asseY);
    }
    // A single day still needs a width to draw on.
    constexpr qint64 kGiorno = 24LL * 3600 * 1000;
    if (storia.empty())
        primo = ultimo = QDateTime::currentMSecsSinceEpoch();
    if (ultimo - primo < kGiorno) {
        primo -= kGiorno / 2;
        ultimo += kGiorno / 2;
    }
    asseX->setRange(QDateTime::fromMSecsSinceEpoch(primo), QDateTime::fromMSecsSinceEpoch(ultimo));
    // Over a few days the ticks fall within a day: show the hour too.
    if (ultimo - primo < 4 * kGiorno)
        asseX->setFormat(QStringLiteral("dd/MM HH:mm"));
    asseY->setRange(0, massimo * 1.1);
    asseY->applyNiceNumbers();

    auto* mediana = new QLineSeries;
    mediana->setName(QStringLiteral("Mediana della classe"));
    QPen penna(QColor(0x60, 0x60, 0x60));
    penna.setStyle(Qt::DashLine);
    penna.setWidthF(1.5);
    mediana->setPen(penna);
    mediana->append(static_cast<qreal>(primo), medianaClasse);
    mediana->append(static_cast<qreal>(ultimo), medianaClasse);
    grafico->addSeries(mediana);
    mediana->attachAxis(asseX);
    mediana->attachAxis(asseY);
    return grafico;
}

} // namespace tastiella
