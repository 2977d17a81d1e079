#include "mainwindow/qt/Disegni.h"

#include "common/Superficie.h"
#include "platform/Caratteri.h"
#include "platform/Pittura.h"

#include <QPainter>
#include <QSvgRenderer>

namespace tastiella {

namespace {

// The picture drawn once at the widget's size and pixel density, then reused.
const QPixmap& pittura(QSvgRenderer& svg, QPixmap& cache, QSize dimensione, qreal densita)
{
    const QSize fisica = dimensione * densita;
    if (cache.size() != fisica || cache.devicePixelRatio() != densita) {
        cache = QPixmap(fisica);
        cache.fill(Qt::transparent);
        QPainter p(&cache);
        svg.render(&p, QRectF(QPointF(0, 0), QSizeF(fisica)));
        p.end();
        cache.setDevicePixelRatio(densita);
    }
    return cache;
}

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
    : QWidget(parent), svg_(std::make_unique<QSvgRenderer>(risorsa))
{
    setAttribute(Qt::WA_TranslucentBackground);
}

Immagine::~Immagine() = default;

void Immagine::paintEvent(QPaintEvent*)
{
    if (!svg_->isValid())
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, pittura(*svg_, cache_, size(), devicePixelRatioF()));
}

AreaOUT::AreaOUT(QWidget* parent)
    : QWidget(parent),
      sfondo_(std::make_unique<QSvgRenderer>(QStringLiteral(":/immagini/citta.svg"))),
      icona_(std::make_unique<QSvgRenderer>(QStringLiteral(":/immagini/icona.svg")))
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
    if (sfondo_->isValid())
        p.drawPixmap(0, 0, pittura(*sfondo_, cacheSfondo_, interno.size(), densita));
    else
        p.fillRect(QRect(QPoint(0, 0), interno.size()), Qt::black);

    const QRectF Image1 = inPixel({0, 0, 1680, 1440});
    if (icona_->isValid())
        p.drawPixmap(Image1.topLeft(),
                     pittura(*icona_, cacheIcona_, Image1.size().toSize(), densita));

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
