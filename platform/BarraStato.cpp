#include "platform/BarraStato.h"

#include "common/Superficie.h"
#include "platform/Caratteri.h"
#include "platform/Pittura.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace tastiella {

BarraStato::BarraStato(std::vector<double> larghezzeDesign, int pannelloData, QWidget* parent)
    : QWidget(parent), pannelloData_(pannelloData)
{
    for (double w : larghezzeDesign)
        pannelli_.push_back({std::max(0.0, w), std::max(0.0, w), {}});
    QFont f(famigliaLibera("MS Sans Serif"));
    f.setPointSizeF(9.75);
    f.setBold(true);
    setFont(f);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedHeight(static_cast<int>(pixelDaTwips(kAltezza)));
    if (valido(pannelloData_)) {
        mezzanotte_ = new QTimer(this);
        mezzanotte_->setSingleShot(true);
        connect(mezzanotte_, &QTimer::timeout, this, [this] {
            update();
            armaMezzanotte();
        });
        armaMezzanotte();
    }
}

std::vector<double> BarraStato::larghezzeEsercizio()
{
    // Designed in hundredths of a millimetre.
    const double mm = 1440.0 / 2540.0;
    return {2540 * mm, 2540 * mm, 2303 * mm, 2221 * mm, 2303 * mm, 2221 * mm, 2303 * mm};
}

void BarraStato::armaMezzanotte()
{
    // Wakes once a day, just after midnight, to show the new date.
    const QDateTime adesso = QDateTime::currentDateTime();
    const QDateTime domani(adesso.date().addDays(1), QTime(0, 0, 1));
    const qint64 ms = std::max<qint64>(1000, adesso.msecsTo(domani));
    mezzanotte_->start(static_cast<int>(std::min<qint64>(ms, 3600 * 1000)));
}

int BarraStato::Count() const
{
    return static_cast<int>(pannelli_.size());
}

double BarraStato::Width(int p) const
{
    return valido(p) ? pannelli_[static_cast<std::size_t>(p - 1)].larghezza : 0;
}

void BarraStato::Width(int p, double twips)
{
    if (!valido(p))
        return;
    auto& pn = pannelli_[static_cast<std::size_t>(p - 1)];
    pn.larghezza = std::max(twips, pn.minima);
    update();
}

double BarraStato::MinWidth(int p) const
{
    return valido(p) ? pannelli_[static_cast<std::size_t>(p - 1)].minima : 0;
}

double BarraStato::WidthBarra() const
{
    return width() * kTwipsPerPixel;
}

void BarraStato::Text(int p, const std::string& testo)
{
    if (!valido(p))
        return;
    auto& t = pannelli_[static_cast<std::size_t>(p - 1)].testo;
    if (t == testo)
        return;
    t = testo;
    update();
}

std::string BarraStato::Text(int p) const
{
    return valido(p) ? pannelli_[static_cast<std::size_t>(p - 1)].testo : std::string();
}

QString BarraStato::testoMostrato(int p) const
{
    if (p == pannelloData_)
        return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    return QString::fromUtf8(Text(p));
}

void BarraStato::paintEvent(QPaintEvent*)
{
    QPainter pt(this);
    const QColor faccia(192, 192, 192);
    pt.fillRect(rect(), faccia);
    pt.setFont(font());
    double x = 0;
    for (int p = 1; p <= Count(); ++p) {
        const double w = pixelDaTwips(Width(p));
        const QRect r(static_cast<int>(x) + 1, 2, std::max(0, static_cast<int>(w) - 2),
                      height() - 3);
        x += w;
        if (r.width() <= 0)
            continue;
        bordoIncavato(pt, r, 1);
        pt.setPen(Qt::black);
        pt.drawText(r.adjusted(3, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                    testoMostrato(p));
    }
}

} // namespace tastiella
