// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/qt/Disegni.h"

#include "common/Superficie.h"
#include "platform/Caratteri.h"
#include "platform/Immagini.h"
#include "platform/Pittura.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <qdrawutil.h>

#include <algorithm>

namespace tastiella {
namespace {

// This file's texts, marked for Qt's translation tools; the game installs
// no translation of its own, so they show as written.
class Testi {
    Q_DECLARE_TR_FUNCTIONS(Disegni)
};

} // namespace

namespace {

// For a screen reader the pictures are images and OUT is the text it shows
// (its name and description, set as the labels change).
QAccessibleInterface* fabbricaAccessibile(const QString& classe, QObject* oggetto)
{
    if (classe == QLatin1String("tastiella::Immagine"))
        if (auto* w = qobject_cast<Immagine*>(oggetto))
            return new QAccessibleWidget(w, QAccessible::Graphic);
    if (classe == QLatin1String("tastiella::AreaOUT"))
        if (auto* w = qobject_cast<AreaOUT*>(oggetto))
            return new QAccessibleWidget(w, QAccessible::StaticText);
    return nullptr;
}

void installaFabbricaAccessibile()
{
    static const bool installata = [] {
        QAccessible::installFactory(fabbricaAccessibile);
        return true;
    }();
    (void)installata;
}

// Pixels kept free between a wrapped text and the picture's side edges.
constexpr int kMargineTesto = 6;

QRectF inPixel(const Rettangolo& r)
{
    return {PixelDaTwips(r.Left), PixelDaTwips(r.Top), PixelDaTwips(r.Width),
            PixelDaTwips(r.Height)};
}

} // namespace

QString RigheEtichetta(const std::string& testo)
{
    QString t = QString::fromStdString(testo);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

QFont CarattereCheEntra(const QString& righe, QFont carattere, const QSizeF& spazio)
{
    const QRectF dentro(QPointF(0, 0), spazio);
    for (;;) {
        const QRectF serve = QFontMetricsF(carattere).boundingRect(
            dentro, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, righe);
        if ((serve.width() <= spazio.width() + 0.5 && serve.height() <= spazio.height() + 0.5) ||
            carattere.pixelSize() <= 6)
            return carattere;
        carattere.setPixelSize(carattere.pixelSize() - 1);
    }
}

Immagine::Immagine(const QString& risorsa, QWidget* parent)
    : QWidget(parent), nome_(QFileInfo(risorsa).completeBaseName())
{
    installaFabbricaAccessibile();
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
    installaFabbricaAccessibile();
    for (EtichettaOUT* e : {&Label2, &Label3_0, &Label3_1})
        e->cambiata = [this] {
            update();
            descrivi();
        };
}

void AreaOUT::descrivi()
{
    // The labels in front carry the text; the black shadow repeats it.
    QStringList righe;
    for (const EtichettaOUT* e : {&Label2, &Label3_1})
        for (const QString& riga : RigheEtichetta(e->Caption()).split(QLatin1Char('\n')))
            if (!riga.trimmed().isEmpty())
                righe << riga.trimmed();
    const QString nome = !Label2.Caption().empty()     ? Testi::tr("Istruzioni")
                         : !Label3_1.Caption().empty() ? Testi::tr("Risultati dell'esercizio")
                                                       : Testi::tr("Paesaggio");
    const QString descrizione = righe.join(QLatin1Char('\n'));
    if (accessibleName() != nome)
        setAccessibleName(nome);
    if (accessibleDescription() != descrizione)
        setAccessibleDescription(descrizione);
}

void AreaOUT::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    update();
}

void AreaOUT::focusOutEvent(QFocusEvent* e)
{
    QWidget::focusOutEvent(e);
    update();
}

AreaOUT::~AreaOUT()
{
    for (EtichettaOUT* e : {&Label2, &Label3_0, &Label3_1})
        e->cambiata = nullptr;
}

void AreaOUT::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    BordoIncavato(p, rect(), kBordo);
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
        // A line longer than the picture is wide (a long name in the report)
        // wraps at its word breaks rather than being cut at both edges. The
        // labels reach past the picture's right edge, so the room is the
        // picture's width less a margin, around the label's own centre:
        // lines that fit stay exactly where they were.
        const double largo = std::min(r.width(), interno.width() - 2.0 * kMargineTesto);
        const QRectF spazio(r.center().x() - largo / 2, r.top(), largo, r.height());
        const QString righe = RigheEtichetta(e->Caption());
        p.setFont(CarattereCheEntra(
            righe, Carattere(QString::fromStdString(e->FontName()), e->FontSize(), e->FontBold()),
            spazio.size()));
        const Colore c = e->ForeColor();
        p.setPen(QColor(c.r, c.g, c.b));
        p.drawText(spazio, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, righe);
        p.restore();
    }

    if (hasFocus()) {
        // A dotted white line over a black one shows on the dark sky and on
        // the lit houses alike.
        const QRectF bordo =
            QRectF(QPointF(0, 0), QSizeF(interno.size())).adjusted(2.5, 2.5, -2.5, -2.5);
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(bordo);
        p.setPen(QPen(Qt::white, 1, Qt::DotLine));
        p.drawRect(bordo);
    }
}

} // namespace tastiella
