#include "mainwindow/qt/Disegni.h"

#include "common/Superficie.h"
#include "platform/Caratteri.h"
#include "platform/Immagini.h"
#include "platform/Pittura.h"

#include <QFileInfo>
#include <QPainter>
#include <qdrawutil.h>

namespace tastiella {

namespace {

QRectF inPixel(const Rettangolo& r)
{
    return {pixelDaTwips(r.Left), pixelDaTwips(r.Top), pixelDaTwips(r.Width),
            pixelDaTwips(r.Height)};
}

} // namespace

QString righeEtichetta(const std::string& testo)
{
    QString t = QString::fromStdString(testo);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

Immagine::Immagine(const QString& risorsa, QWidget* parent)
    : QWidget(parent), nome_(QFileInfo(risorsa).completeBaseName())
{
    setAttribute(Qt::WA_TranslucentBackground);
}

Immagine::~Immagine() = default;

void Immagine::paintEvent(QPaintEvent*)
{
    const QPixmap pm = ImmaginePronta(nome_, size(), devicePixelRatioF());
    if (pm.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, pm);
}

AreaOUT::AreaOUT(QWidget* parent) : QWidget(parent)
{
    for (EtichettaOUT* e : {&Label2, &Label3_0, &Label3_1})
        e->cambiata = [this] { update(); };
}

AreaOUT::~AreaOUT()
{
    for (EtichettaOUT* e : {&Label2, &Label3_0, &Label3_1})
        e->cambiata = nullptr;
}

void AreaOUT::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    bordoIncavato(p, rect(), kBordo);
    const QRect interno = rect().adjusted(kBordo, kBordo, -kBordo, -kBordo);
    p.setClipRect(interno);
    p.translate(interno.topLeft());
    const qreal densita = devicePixelRatioF();
    const QPixmap sfondo = ImmaginePronta(QStringLiteral("citta"), interno.size(), densita);
    if (!sfondo.isNull())
        p.drawPixmap(0, 0, sfondo);
    else
        p.fillRect(QRect(QPoint(0, 0), interno.size()), Qt::black);

    const QRectF Image1 = inPixel({0, 0, 1680, 1440});
    const QPixmap icona = ImmaginePronta(QStringLiteral("icona"), Image1.size().toSize(), densita);
    if (!icona.isNull())
        p.drawPixmap(Image1.topLeft(), icona);

    for (const EtichettaOUT* e : etichette()) {
        if (e->Caption().empty())
            continue;
        const QRectF r = inPixel(e->rettangolo());
        p.save();
        p.setClipRect(r, Qt::IntersectClip);
        p.setFont(carattere(QString::fromStdString(e->FontName()), e->FontSize(), e->FontBold()));
        const Colore c = e->ForeColor();
        p.setPen(QColor(c.r, c.g, c.b));
        p.drawText(r, Qt::AlignHCenter | Qt::AlignTop, righeEtichetta(e->Caption()));
        p.restore();
    }
}

} // namespace tastiella
