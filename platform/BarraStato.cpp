// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/BarraStato.h"

#include "common/Superficie.h"
#include "platform/Accessibilita.h"
#include "platform/Caratteri.h"
#include "platform/Pittura.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFontMetricsF>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace tastiella {
namespace {

// This file's texts, marked for Qt's translation tools; the game installs
// no translation of its own, so they show as written.
class Testi {
    Q_DECLARE_TR_FUNCTIONS(BarraStato)
};

} // namespace

BarraStato::BarraStato(std::vector<double> larghezzeDesign, int pannelloData, QWidget* parent)
    : QWidget(parent), pannelloData_(pannelloData)
{
    InstallaAccessibilita();
    setAccessibleName(Testi::tr("Barra di stato"));
    for (double w : larghezzeDesign)
        pannelli_.push_back({std::max(0.0, w), std::max(0.0, w), {}});
    QFont f(FamigliaLibera("MS Sans Serif"));
    f.setPointSizeF(9.75);
    f.setBold(true);
    setFont(f);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedHeight(static_cast<int>(PixelDaTwips(kAltezza)));
    if (valido(pannelloData_)) {
        mezzanotte_ = new QTimer(this);
        mezzanotte_->setSingleShot(true);
        connect(mezzanotte_, &QTimer::timeout, this, [this] {
            update();
            annunciaPannello(pannelloData_);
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
    // Only this panel: the clock changes a panel or two every second, and
    // the rest of the bar, with its other texts, stays as it was. Painted
    // now, in the tick that changed it, rather than in a pass of its own.
    repaint(rettangoloPannello(p));
    annunciaPannello(p);
}

void BarraStato::annunciaPannello(int p)
{
    // A screen reader hears the panel's new text; nothing is built for it
    // while none listens.
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* barra = QAccessible::queryAccessibleInterface(this);
    QAccessibleInterface* pannello = barra ? barra->child(p - 1) : nullptr;
    if (!pannello)
        return;
    QAccessibleEvent evento(pannello, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&evento);
}

QString BarraStato::descrizione(int p) const
{
    const auto i = static_cast<std::size_t>(p - 1);
    return valido(p) && i < descrizioni_.size() ? descrizioni_[i] : QString();
}

bool BarraStato::dataItaliana(const std::function<const char*(const char*)>& ambiente)
{
    // The variable that decides the time category, as the C library reads it.
    std::string_view valore;
    for (const char* nome : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* v = ambiente(nome);
        if (v && *v) {
            valore = v;
            break;
        }
    }
    const std::string_view lingua = valore.substr(0, valore.find('.'));
    return lingua.empty() || lingua == "C" || lingua == "POSIX";
}

QLocale BarraStato::localeData()
{
    if (dataItaliana([](const char* nome) { return std::getenv(nome); }))
        return QLocale(QLocale::Italian, QLocale::Italy);
    return QLocale::system();
}

std::string BarraStato::Text(int p) const
{
    return valido(p) ? pannelli_[static_cast<std::size_t>(p - 1)].testo : std::string();
}

QString BarraStato::testoMostrato(int p) const
{
    if (p == pannelloData_)
        return localeData().toString(QDate::currentDate(), QLocale::ShortFormat);
    return QString::fromUtf8(Text(p));
}

QRect BarraStato::rettangoloPannello(int p) const
{
    double x = 0;
    for (int i = 1; i < p && i <= Count(); ++i)
        x += PixelDaTwips(Width(i));
    const double w = PixelDaTwips(Width(p));
    return {static_cast<int>(x) + 1, 2, std::max(0, static_cast<int>(w) - 2), height() - 3};
}

void BarraStato::paintEvent(QPaintEvent* e)
{
    QPainter pt(this);
    const QColor faccia(192, 192, 192);
    const QRect daRifare = e->rect();
    pt.fillRect(daRifare, faccia);
    pt.setFont(font());
    pt.setPen(Qt::black);
    const QFontMetricsF m(pt.font(), pt.device());
    for (int p = 1; p <= Count(); ++p) {
        const QRect r = rettangoloPannello(p);
        if (r.width() <= 0 || !r.intersects(daRifare))
            continue;
        BordoIncavato(pt, r, 1);
        // One line, left, centred upright and cut at the panel's edge, where
        // Qt's rectangle layout puts it, without laying out paragraphs.
        const QRect testo = r.adjusted(3, 0, -2, 0);
        pt.save();
        pt.setClipRect(testo, Qt::IntersectClip);
        pt.drawText(QPointF(testo.x(), testo.y() + (testo.height() - m.height()) / 2 + m.ascent()),
                    testoMostrato(p));
        pt.restore();
    }
}

} // namespace tastiella
