// SPDX-License-Identifier: GPL-3.0-or-later
// Charts a teacher can read, on screen and in black and white on paper:
// each of the ten levels has its colour, its marker and its line, so two
// levels never look alike; one legend for all the charts; the class
// reference is the class median of the same level, month by month; a
// single outlier is drawn at the chart's edge instead of flattening it.
#pragma once

#include "registro/Registro.h"

#include <QChart>
#include <QWidget>

#include <map>
#include <utility>
#include <vector>

namespace tastiella {

enum class Misura { Battute, Errori };

// Per level, (yyyymm, class median) in order of month.
using MedianeMensili = std::map<int, std::vector<std::pair<int, double>>>;

// A level's marker, in a square of side `lato` centred on `centro`.
void DisegnaSimbolo(QPainter& p, QPointF centro, qreal lato, int livello);
QColor ColoreLivello(int livello);

// The top of the value axis: the data's own top unless one value lies far
// above the rest (more than twice the 90th percentile); the values above
// it are drawn at the edge.
double CimaRobusta(std::vector<double> valori);

// New charts, owned by the caller (or by the view they are given to). Their
// own legends are hidden: LegendaLivelli speaks for all of them.
QChart* GraficoAlunno(const std::vector<ProvaRegistrata>& storia, Misura misura,
                      const MedianeMensili& classe);
// The class median B/m per month, one line per level.
QChart* GraficoClasse(const MedianeMensili& classe);

// The ten levels' markers and the class reference, in two rows.
class LegendaLivelli : public QWidget {
    Q_OBJECT
public:
    explicit LegendaLivelli(QWidget* genitore = nullptr);
    QSize sizeHint() const override;
    // Also for paper: drawn in `area`.
    static void disegna(QPainter& p, const QRectF& area);

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace tastiella
