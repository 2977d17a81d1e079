// SPDX-License-Identifier: GPL-3.0-or-later
#include "registro/qt/Grafici.h"

#include "common/Dichiarazioni.h"
#include "registro/qt/ModelliRegistro.h"

#include <QCoreApplication>
#include <QDateTimeAxis>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace tastiella {
namespace {

// This file's texts for the translator.
class Testi {
    // Gives Testi::tr, which translates in the context "Grafici".
    Q_DECLARE_TR_FUNCTIONS(Grafici)
};

constexpr int kLivelli = kNumeroLivelli;
constexpr qreal kLatoSimbolo = 11;
// Milliseconds in a day: 86,400,000.
constexpr qint64 kGiorno = 24LL * 3600 * 1000;

// Five shapes, filled for levels 1 to 5 and hollow for 6 to 10, with a
// solid line below 6 and a dashed one from 6: told apart without colour.
int forma(int livello)
{
    // Levels 1–5 give shapes 0–4, and levels 6–10 give the same shapes again. A level below 1
    // counts as 1. Level 7, for example, gives (7−1)%5 = 1, the square.
    return (std::max(livello, 1) - 1) % 5;
}
bool vuoto(int livello)
{
    // True for levels 6–10 and again for 16–20. Level 7, for example, gives (6/5)%2 = 1, so its
    // shape is hollow.
    return ((std::max(livello, 1) - 1) / 5) % 2 == 1;
}

QImage immagineSimbolo(int livello, qreal lato)
{
    // The image has twice the pixels and a device pixel ratio of 2, so it stays sharp on
    // high-density screens. With lato 11: px is 15, the image is 30×30 pixels (15×15 logical), and
    // the symbol is drawn at the logical point (7.5, 7.5).
    const int px = static_cast<int>(std::ceil(lato)) + 4;
    QImage im(px * 2, px * 2, QImage::Format_ARGB32_Premultiplied);
    im.setDevicePixelRatio(2);
    im.fill(Qt::transparent);
    QPainter p(&im);
    p.setRenderHint(QPainter::Antialiasing);
    DisegnaSimbolo(p, QPointF(px / 2.0, px / 2.0), lato, livello);
    return im;
}

qint64 metaMese(int yyyymm)
{
    // A month is placed at noon on its 15th day, so 202403 becomes 15 March 2024 at 12:00 local
    // time.
    return QDateTime(QDate(yyyymm / 100, yyyymm % 100, 15), QTime(12, 0)).toMSecsSinceEpoch();
}

void nuovoAsseX(QChart* g, QDateTimeAxis*& asse, qint64 primo, qint64 ultimo)
{
    asse = new QDateTimeAxis;
    asse->setTitleText(Testi::tr("Data"));
    // A span shorter than a day, such as a single exercise, is widened by half a day on each side,
    // so the axis never has zero width.
    if (ultimo - primo < kGiorno) {
        primo -= kGiorno / 2;
        ultimo += kGiorno / 2;
    }
    asse->setRange(QDateTime::fromMSecsSinceEpoch(primo), QDateTime::fromMSecsSinceEpoch(ultimo));
    // Over a few days the ticks fall within a day: show the hour too.
    asse->setFormat(ultimo - primo < 4 * kGiorno ? QStringLiteral("dd/MM HH:mm")
                                                 : QStringLiteral("dd/MM/yy"));
    g->addAxis(asse, Qt::AlignBottom);
}

QPen pennaLivello(int livello, bool riferimento)
{
    QPen penna(ColoreLivello(livello));
    penna.setWidthF(riferimento ? 1.2 : 2);
    // Class reference lines are thin and dotted. A level's own line is solid for filled levels and
    // dashed for hollow ones.
    penna.setStyle(riferimento ? Qt::DotLine : vuoto(livello) ? Qt::DashLine : Qt::SolidLine);
    return penna;
}

QLineSeries* lineaLivello(int livello, bool riferimento)
{
    auto* s = new QLineSeries;
    s->setPen(pennaLivello(livello, riferimento));
    return s;
}

QScatterSeries* puntiLivello(int livello)
{
    auto* s = new QScatterSeries;
    s->setLightMarker(immagineSimbolo(livello, kLatoSimbolo));
    // The marker is 4 units larger than the symbol, matching the margin added in immagineSimbolo.
    s->setMarkerSize(kLatoSimbolo + 4);
    return s;
}

void attacca(QChart* g, QAbstractSeries* s, QAbstractAxis* x, QAbstractAxis* y)
{
    // The series is added to the chart first, because Qt attaches axes only to a series that is
    // already in a chart.
    g->addSeries(s);
    s->attachAxis(x);
    s->attachAxis(y);
}

} // namespace

QColor ColoreLivello(int livello)
{
    // Ten hues that stay apart for most colour-blind readers too.
    static const QColor colori[kLivelli] = {QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e),
                                            QColor(0x2c, 0xa0, 0x2c), QColor(0xd6, 0x27, 0x28),
                                            QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
                                            QColor(0xe3, 0x77, 0xc2), QColor(0x7f, 0x7f, 0x7f),
                                            QColor(0xbc, 0xbd, 0x22), QColor(0x17, 0xbe, 0xcf)};
    // Levels above ten wrap around, so level 11 takes level 1's colour, and a level below 1 counts
    // as 1.
    return colori[(std::max(livello, 1) - 1) % kLivelli];
}

void DisegnaSimbolo(QPainter& p, QPointF c, qreal lato, int livello)
{
    p.save();
    const QColor colore = ColoreLivello(livello);
    // Filled symbols have a black outline and a coloured fill, while hollow ones have a coloured
    // outline and a white fill. The outline is a sixth of the side.
    p.setPen(QPen(vuoto(livello) ? colore : Qt::black, lato / 6));
    p.setBrush(vuoto(livello) ? QBrush(Qt::white) : QBrush(colore));
    const qreal r = lato / 2;
    QPainterPath path;
    switch (forma(livello)) {
    case 0:
        path.addEllipse(c, r, r);
        break;
    case 1:
        // The square's side is 1.7r, slightly less than the circle's diameter of 2r.
        path.addRect(QRectF(c.x() - r * 0.85, c.y() - r * 0.85, r * 1.7, r * 1.7));
        break;
    case 2:
        path.moveTo(c.x(), c.y() - r);
        path.lineTo(c.x() + r, c.y());
        path.lineTo(c.x(), c.y() + r);
        path.lineTo(c.x() - r, c.y());
        path.closeSubpath();
        break;
    case 3:
        path.moveTo(c.x(), c.y() - r);
        path.lineTo(c.x() + r, c.y() + r * 0.8);
        path.lineTo(c.x() - r, c.y() + r * 0.8);
        path.closeSubpath();
        break;
    default: // a triangle pointing down
        path.moveTo(c.x(), c.y() + r);
        path.lineTo(c.x() + r, c.y() - r * 0.8);
        path.lineTo(c.x() - r, c.y() - r * 0.8);
        path.closeSubpath();
        break;
    }
    p.drawPath(path);
    p.restore();
}

double CimaRobusta(std::vector<double> v)
{
    // An empty list gives a top of 1, so the axis range is never zero.
    if (v.empty())
        return 1;
    std::sort(v.begin(), v.end());
    const double massimo = std::max(v.back(), 1.0);
    // The 90th percentile is taken at index floor(0.9·(n−1)) of the sorted values. For {10, 12,
    // 14, 15, 100}: the index is 3, p90 is 15, limite is 30 and massimo is 100, so the top is 30
    // and 100 is drawn at the edge. The result is never below 1.
    const double p90 = v[static_cast<std::size_t>(0.9 * static_cast<double>(v.size() - 1))];
    const double limite = std::max(2 * p90, 1.0);
    return std::min(massimo, limite);
}

QChart* GraficoAlunno(const std::vector<ProvaRegistrata>& storia, Misura misura,
                      const MedianeMensili& classe)
{
    auto* grafico = new QChart;
    grafico->legend()->hide();
    grafico->setMargins(QMargins(4, 4, 4, 4));
    const QString titolo = misura == Misura::Battute ? Testi::tr("Battute al minuto")
                                                     : Testi::tr("Errori per esercizio");

    std::vector<double> valori;
    // 0 marks "no time yet": the first exercise sets primo, and later ones can only lower it.
    qint64 primo = 0, ultimo = 0;
    for (const auto& e : storia) {
        valori.push_back(misura == Misura::Battute ? e.battuteMinuto : e.errori);
        const qint64 x = DataOraQt(e.quando).toMSecsSinceEpoch();
        primo = primo == 0 ? x : std::min(primo, x);
        ultimo = std::max(ultimo, x);
    }
    // Without exercises, the axis is centred on the present moment and then widened by nuovoAsseX.
    if (storia.empty())
        primo = ultimo = QDateTime::currentMSecsSinceEpoch();
    double cima = CimaRobusta(valori);
    std::map<int, bool> livelli;
    for (const auto& e : storia)
        livelli[e.livello] = true;
    // The top also covers the class medians of the levels the pupil played, because the reference
    // lines below are not clipped to the edge.
    for (const auto& [livello, mesi] : classe)
        if (livelli.count(livello))
            for (const auto& [mese, v] : mesi)
                cima = std::max(cima, v);

    QDateTimeAxis* asseX = nullptr;
    nuovoAsseX(grafico, asseX, primo, ultimo);
    auto* asseY = new QValueAxis;
    asseY->setLabelFormat(QStringLiteral("%d"));
    asseY->setTitleText(misura == Misura::Battute ? Testi::tr("B/m") : Testi::tr("Errori"));
    // 8% of headroom, then rounded by applyNiceNumbers. The edge used for outliers is read after
    // rounding, so it matches the drawn axis.
    asseY->setRange(0, cima * 1.08);
    asseY->applyNiceNumbers();
    grafico->addAxis(asseY, Qt::AlignLeft);
    const double bordo = asseY->max();

    // The class median of each level the pupil played, month by month.
    for (const auto& [livello, mesi] : classe) {
        if (!livelli.count(livello))
            continue;
        auto* riferimento = lineaLivello(livello, true);
        for (const auto& [mese, v] : mesi) {
            const qint64 x = metaMese(mese);
            // Only the months within 31 days of the pupil's first and last exercise are drawn.
            if (x >= primo - 31 * kGiorno && x <= ultimo + 31 * kGiorno)
                riferimento->append(static_cast<qreal>(x), v);
        }
        attacca(grafico, riferimento, asseX, asseY);
    }
    int fuori = 0;
    double massimo = 0;
    std::map<int, std::pair<QLineSeries*, QScatterSeries*>> perLivello;
    for (const auto& e : storia) {
        // One line and one marker series per level, created the first time the level appears, so
        // the levels come out in ascending order.
        auto& [linea, punti] = perLivello[e.livello];
        if (!linea) {
            linea = lineaLivello(e.livello, false);
            punti = puntiLivello(e.livello);
        }
        const auto x = static_cast<qreal>(DataOraQt(e.quando).toMSecsSinceEpoch());
        double y = misura == Misura::Battute ? e.battuteMinuto : e.errori;
        // A value above the edge is drawn on the edge, counted, and its maximum is kept for the
        // title.
        if (y > bordo) {
            ++fuori;
            massimo = std::max(massimo, y);
            y = bordo;
        }
        linea->append(x, y);
        punti->append(x, y);
    }
    for (auto& [livello, serie] : perLivello) {
        attacca(grafico, serie.first, asseX, asseY);
        attacca(grafico, serie.second, asseX, asseY);
    }
    grafico->setTitle(
        fuori == 0 ? titolo
                   : Testi::tr("%1 — %2 fuori scala sul bordo (fino a %3)")
                         .arg(titolo, Quanti(fuori, QT_TRANSLATE_NOOP("ModelliRegistro", "valore"),
                                             QT_TRANSLATE_NOOP("ModelliRegistro", "valori")))
                         .arg(massimo));
    return grafico;
}

QChart* GraficoClasse(const MedianeMensili& classe)
{
    auto* grafico = new QChart;
    grafico->legend()->hide();
    grafico->setMargins(QMargins(4, 4, 4, 4));
    grafico->setTitle(Testi::tr("Mediana della classe per mese, battute al minuto"));
    qint64 primo = 0, ultimo = 0;
    std::vector<double> valori;
    for (const auto& [livello, mesi] : classe)
        for (const auto& [mese, v] : mesi) {
            const qint64 x = metaMese(mese);
            primo = primo == 0 ? x : std::min(primo, x);
            ultimo = std::max(ultimo, x);
            valori.push_back(v);
        }
    if (valori.empty())
        primo = ultimo = QDateTime::currentMSecsSinceEpoch();
    QDateTimeAxis* asseX = nullptr;
    // Half a month of padding is added on each side. The format set by nuovoAsseX is then replaced
    // by month and year.
    nuovoAsseX(grafico, asseX, primo - 15 * kGiorno, ultimo + 15 * kGiorno);
    asseX->setFormat(QStringLiteral("MM/yyyy"));
    auto* asseY = new QValueAxis;
    asseY->setLabelFormat(QStringLiteral("%d"));
    asseY->setTitleText(Testi::tr("B/m"));
    asseY->setRange(0, CimaRobusta(valori) * 1.08);
    asseY->applyNiceNumbers();
    grafico->addAxis(asseY, Qt::AlignLeft);
    for (const auto& [livello, mesi] : classe) {
        auto* linea = lineaLivello(livello, false);
        auto* punti = puntiLivello(livello);
        for (const auto& [mese, v] : mesi) {
            // A median above the axis top is drawn at the top. Unlike in GraficoAlunno, no count
            // is shown in the title.
            const double y = std::min(v, asseY->max());
            linea->append(static_cast<qreal>(metaMese(mese)), y);
            punti->append(static_cast<qreal>(metaMese(mese)), y);
        }
        attacca(grafico, linea, asseX, asseY);
        attacca(grafico, punti, asseX, asseY);
    }
    return grafico;
}

LegendaLivelli::LegendaLivelli(QWidget* genitore) : QWidget(genitore)
{
    setAccessibleName(Testi::tr("Legenda dei grafici"));
    setAccessibleDescription(Testi::tr(
        "Ogni livello ha il suo colore e il suo simbolo; la linea a puntini è la mediana della "
        "classe allo stesso livello, mese per mese."));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize LegendaLivelli::sizeHint() const
{
    // The height of two text lines plus 12 pixels, matching the legend's two rows.
    return {600, fontMetrics().height() * 2 + 12};
}

void LegendaLivelli::disegna(QPainter& p, const QRectF& area)
{
    // Six cells a row: five levels and, in the first row, the reference.
    // Sizes in screen pixels, scaled to the device: on a printer's page a
    // pixel-sized symbol would be a dot no one could tell apart.
    const qreal scala =
        p.device() ? std::max<qreal>(1.0, p.device()->logicalDpiY() / 96.0) : qreal(1.0);
    const qreal alto = area.height() / 2, largo = area.width() / 6;
    // The symbol takes at most 60% of a row's height.
    const qreal lato = std::min(alto * 0.6, kLatoSimbolo * 1.2 * scala);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (int l = 1; l <= kLivelli; ++l) {
        // Level 7, for example, goes in row 1, column 1. Column 5 of both rows is left for the
        // reference.
        const int riga = (l - 1) / 5, col = (l - 1) % 5;
        const QRectF cella(area.left() + col * largo, area.top() + riga * alto, largo, alto);
        QPen linea = pennaLivello(l, false);
        linea.setWidthF(linea.widthF() * scala);
        p.setPen(linea);
        const qreal y = cella.center().y();
        p.drawLine(QPointF(cella.left() + 2, y), QPointF(cella.left() + lato * 3, y));
        // The symbol sits in the middle of the sample line, which runs from cella.left()+2 to
        // 3·lato.
        DisegnaSimbolo(p, QPointF(cella.left() + lato * 1.5 + 1, y), lato, l);
        p.setPen(Qt::black);
        p.drawText(cella.adjusted(lato * 3 + 6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   Testi::tr("Livello %1").arg(l));
    }
    // The reference cell spans both rows in the sixth column, so its text can wrap over two lines.
    const QRectF cella(area.left() + 5 * largo, area.top(), largo, area.height());
    QPen penna(Qt::black, 1.2 * scala, Qt::DotLine);
    p.setPen(penna);
    const qreal y = cella.center().y();
    p.drawLine(QPointF(cella.left() + 2, y), QPointF(cella.left() + lato * 3, y));
    p.setPen(Qt::black);
    p.drawText(cella.adjusted(lato * 3 + 6, 0, 0, 0),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
               Testi::tr("Mediana della classe allo stesso livello"));
    p.restore();
}

void LegendaLivelli::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Drawn inside small margins of 4 pixels to the sides and 2 pixels above and below.
    disegna(p, QRectF(rect()).adjusted(4, 2, -4, -2));
}

} // namespace tastiella
