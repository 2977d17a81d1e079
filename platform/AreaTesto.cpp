// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/AreaTesto.h"

#include "common/Testo.h"
#include "platform/Accessibilita.h"
#include "platform/Caratteri.h"
#include "platform/Immagini.h"
#include "platform/Pittura.h"
#include "platform/VetrinaX11.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QShowEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tastiella {
namespace {

// This file's texts, marked for Qt's translation tools; the game installs
// no translation of its own, so they show as written.
class Testi {
    Q_DECLARE_TR_FUNCTIONS(AreaTesto)
};

} // namespace

AreaTesto::AreaTesto(QWidget* parent)
    : QWidget(parent), superficie_(kLarghezzaInterna * kTwipsPerPixel,
                                   kAltezzaInterna * kTwipsPerPixel, &AreaTesto::corpoEffettivo)
{
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    InstallaAccessibilita();
    setAccessibleName(Testi::tr("Frase da scrivere"));
}

QSize AreaTesto::sizeHint() const
{
    return {kLarghezzaInterna + 2 * kBordo, kAltezzaInterna + 2 * kBordo};
}

double AreaTesto::corpoEffettivo(double punti)
{
    if (!(punti > 0) || !std::isfinite(punti))
        return 0;
    return PuntiDaPixel(PixelDaPunti(punti));
}

int AreaTesto::codiceCarattere(char32_t c)
{
    const int codice = Cp1252DaUnicode(c);
    if (codice >= 0)
        return codice;
    return c > 255 ? static_cast<int>(c) : 256 + static_cast<int>(c);
}

void AreaTesto::mostra()
{
    std::vector<Posato> ora = posati();
    if (ora == mostrati_)
        return;
    // The place each changed letter leaves and the one it takes (empty for
    // a letter that came or went).
    const std::size_t comuni = std::min(ora.size(), mostrati_.size());
    const auto perOgniCambio = [&](auto&& fai) {
        for (std::size_t i = 0; i < comuni; ++i)
            if (!(ora[i] == mostrati_[i]))
                fai(mostrati_[i].zona, ora[i].zona);
        for (std::size_t i = comuni; i < ora.size(); ++i)
            fai(QRect(), ora[i].zona);
        for (std::size_t i = comuni; i < mostrati_.size(); ++i)
            fai(mostrati_[i].zona, QRect());
    };
    const auto area = [](const QRect& r) { return static_cast<long>(r.width()) * r.height(); };
    QRect insieme;
    long pixel = 0;
    perOgniCambio([&](const QRect& prima, const QRect& dopo) {
        insieme |= prima | dopo;
        pixel += area(prima) + area(dopo) - area(prima & dopo);
    });
    // Each piece costs a paint and a transfer of its own: letters falling
    // side by side go as one band, letters far apart as pieces. A region is
    // built only for those: uniting rectangles costs more than painting a
    // falling phrase's band. Painted now, not through a posted request: a
    // frame costs one wake of the thread, and a key is blue as soon as it is
    // judged.
    if (area(insieme) <= 2 * pixel) {
        mostrati_ = std::move(ora);
        ridipingi(insieme);
        return;
    }
    QRegion daRifare;
    perOgniCambio([&](const QRect& prima, const QRect& dopo) {
        daRifare += prima;
        daRifare += dopo;
    });
    mostrati_ = std::move(ora);
    ridipingi(daRifare);
}

void AreaTesto::ridipingi(const QRegion& regione)
{
    if (!vetrinaInUso_) {
        repaint(regione);
    } else if (const QRegion dentro = regione & vetrina_->quadro(); !dentro.isEmpty()) {
        {
            QPainter p(&vetrina_->immagine());
            p.translate(-vetrina_->quadro().topLeft());
            dipingiDentro(p, dentro);
        }
        vetrina_->mostra(dentro);
    }
    if (suFotogramma_)
        suFotogramma_();
}

void AreaTesto::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!e->spontaneous())
        collocaVetrina();
}

QRect AreaTesto::dentroScoperto() const
{
    QRegion r(kBordo, kBordo, kLarghezzaInterna, kAltezzaInterna);
    // Siblings later in a parent's list lie over a widget: a status bar over
    // the picture's foot, say. A window of its own would show over them.
    for (const QWidget* w = this; w->parentWidget() && !w->isWindow(); w = w->parentWidget()) {
        const QWidget* genitore = w->parentWidget();
        r &= QRect(mapFrom(genitore, QPoint(0, 0)), genitore->size());
        bool sopra = false;
        for (const QObject* o : genitore->children()) {
            if (o == w) {
                sopra = true;
                continue;
            }
            const auto* fratello = qobject_cast<const QWidget*>(o);
            if (sopra && fratello && !fratello->isWindow() && !fratello->isHidden())
                r -= QRect(mapFrom(genitore, fratello->pos()), fratello->size());
        }
    }
    return r.rectCount() == 1 ? r.boundingRect() : QRect();
}

void AreaTesto::collocaVetrina()
{
    if (!isVisible())
        return;
    const QRect dentro(kBordo, kBordo, kLarghezzaInterna, kAltezzaInterna);
    const QRect scoperto = dentroScoperto();
    if (!vetrinaProvata_ && !scoperto.isEmpty()) {
        vetrinaProvata_ = true;
        // At one device pixel per pixel only: the picture is held at that scale.
        if (devicePixelRatioF() == 1)
            vetrina_ = VetrinaX11::crea(this, dentro);
    }
    if (!vetrina_)
        return;
    if (scoperto.isEmpty()) {
        // Painted as any widget again.
        if (std::exchange(vetrinaInUso_, false)) {
            vetrina_->hide();
            update();
        }
        return;
    }
    if (!vetrinaInUso_) {
        // Its picture was not kept while it was not in use.
        QPainter p(&vetrina_->immagine());
        p.translate(-dentro.topLeft());
        dipingiDentro(p, dentro);
    }
    vetrinaInUso_ = true;
    vetrina_->setGeometry(scoperto);
    vetrina_->show();
}

std::vector<AreaTesto::Posato> AreaTesto::posati()
{
    std::vector<Posato> v;
    const qreal rapporto = devicePixelRatioF();
    const double sx = superficie_.twipsPerUnitaX() / kTwipsPerPixel;
    const double sy = superficie_.twipsPerUnitaY() / kTwipsPerPixel;
    v.reserve(superficie_.glifi().size());
    for (const auto& g : superficie_.glifi()) {
        if (g.testo.empty() || g.testo == " ")
            continue;
        const auto& im = immagine(g, rapporto);
        if (im.pixmap.isNull())
            continue;
        // Each character is placed by its own cell corner, never by the
        // advance of the text before it; snapped to whole device pixels, a
        // pixmap is copied rather than resampled.
        const QPointF angolo = QPointF(kBordo + g.x * sx, kBordo + g.y * sy) + im.scarto;
        const QPoint punto = QPoint(static_cast<int>(std::lround(angolo.x() * rapporto)),
                                    static_cast<int>(std::lround(angolo.y() * rapporto))) +
                             im.taglio;
        const QRectF zona(QPointF(punto) / rapporto,
                          QSizeF(im.pixmap.size()) / im.pixmap.devicePixelRatio());
        v.push_back({punto, zona.toAlignedRect().adjusted(-1, -1, 1, 1), im.pixmap});
    }
    return v;
}

void AreaTesto::descrivi(const QString& frase, int fatte)
{
    fatte = std::clamp(fatte, 0, static_cast<int>(frase.size()));
    const bool nuova = frase != frase_;
    const bool avanzata = fatte != fatte_;
    if (!nuova && !avanzata)
        return;
    const QString vecchia = frase_;
    frase_ = frase;
    fatte_ = fatte;
    if (!QAccessible::isActive())
        return;
    if (nuova) {
        QAccessibleTextUpdateEvent testo(this, 0, vecchia, frase_);
        QAccessible::updateAccessibility(&testo);
    }
    QAccessibleValueChangeEvent valore(this, fatte_);
    QAccessible::updateAccessibility(&valore);
    QAccessibleTextCursorEvent cursore(this, fatte_);
    QAccessible::updateAccessibility(&cursore);
    QAccessibleEvent descrizione(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&descrizione);
}

QRect AreaTesto::ingombro() const
{
    const double sx = PixelDaTwips(superficie_.twipsPerUnitaX());
    const double sy = PixelDaTwips(superficie_.twipsPerUnitaY());
    QRectF r;
    for (const auto& g : superficie_.glifi()) {
        const double px = std::max(1.0, PixelEsattiDaPunti(g.fontSize));
        // Generous: bold italic overhangs and antialiasing spill over the cell.
        r = r.united(
            QRectF(kBordo + g.x * sx - px / 2, kBordo + g.y * sy - px / 4, px * 2, px * 1.5));
    }
    return r.toAlignedRect().adjusted(-2, -2, 2, 2) & rect();
}

void AreaTesto::keyPressEvent(QKeyEvent* e)
{
    auto consegna = [this](int codice) {
        if (suTasto_)
            suTasto_(codice);
    };
    switch (e->key()) {
    case Qt::Key_Escape:
        consegna(27);
        return;
    case Qt::Key_Backspace:
        consegna(8);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        consegna(13);
        return;
    case Qt::Key_Space:
        consegna(32);
        return;
    case Qt::Key_Delete:
        // X11 gives Delete the character 127; as on the desktop the game was
        // made for, it is no character key and is not judged.
        e->ignore();
        return;
    default:
        break;
    }
    const QString testo = e->text();
    if (testo.isEmpty() || testo == QChar(127)) {
        e->ignore(); // no character: not a key for the exercise
        return;
    }
    for (char32_t c : testo.toUcs4())
        consegna(codiceCarattere(c));
}

const QPixmap& AreaTesto::sfondo()
{
    const qreal rapporto = devicePixelRatioF();
    if (rapporto == rapportoSfondo_)
        return sfondo_;
    // At device pixels, so it stays sharp; the same picture as the main
    // window's, held once.
    rapportoSfondo_ = rapporto;
    const QSize dimensione(kLarghezzaInterna, kAltezzaInterna);
    sfondo_ = ImmaginePronta(QStringLiteral("citta"), dimensione, rapporto);
    if (sfondo_.isNull()) {
        sfondo_ = QPixmap(dimensione * rapporto);
        sfondo_.setDevicePixelRatio(rapporto);
        sfondo_.fill(QColor(0, 0, 64));
    }
    return sfondo_;
}

QRect AreaTesto::contornoInchiostro(const QImage& im)
{
    // Premultiplied: a pixel with no ink is all zero.
    const int w = im.width(), h = im.height();
    int sinistra = w, destra = -1, alto = h, basso = -1;
    for (int y = 0; y < h; ++y) {
        const auto* riga = reinterpret_cast<const QRgb*>(im.constScanLine(y));
        int a = 0;
        while (a < w && riga[a] == 0)
            ++a;
        if (a == w)
            continue;
        int b = w - 1;
        while (riga[b] == 0)
            --b;
        sinistra = std::min(sinistra, a);
        destra = std::max(destra, b);
        alto = std::min(alto, y);
        basso = y;
    }
    if (destra < 0)
        return {};
    return QRect(QPoint(sinistra, alto), QPoint(destra, basso));
}

const AreaTesto::Immagine& AreaTesto::immagine(const Glifo& g, qreal rapporto)
{
    const int pixel = static_cast<int>(PixelDaPunti(g.fontSize));
    const std::uint32_t colore =
        std::uint32_t{g.colore.r} << 16 | std::uint32_t{g.colore.g} << 8 | g.colore.b;
    ChiaveImmagine chiave{g.fontName, g.testo, pixel, g.bold, colore, rapporto};
    auto it = immagini_.find(chiave);
    if (it != immagini_.end())
        return it->second;
    // A phrase prints in one size: a new size is a new phrase, and the
    // pictures of the one before are not needed again.
    if (pixel != pixelImmagini_ || immagini_.size() >= 128) {
        immagini_.clear();
        pixelImmagini_ = pixel;
    }

    QFont f(FamigliaLibera(g.fontName));
    f.setPixelSize(pixel);
    f.setBold(g.bold);
    f.setKerning(false);
    const QFontMetricsF m(f);
    const QString testo = QString::fromUtf8(g.testo);
    const QRectF contorno = m.boundingRect(testo);
    // The cell's top-left corner sits at (margine, margine) in the pixmap.
    const double margine = std::ceil(std::max({0.0, -contorno.left(), pixel / 4.0})) + 2;
    const QSizeF dimensione(
        std::ceil(std::max(m.horizontalAdvance(testo), contorno.right())) + 2 * margine,
        std::ceil(std::max(m.height(), m.ascent() + contorno.bottom())) + 2 * margine);
    QImage disegno((dimensione * rapporto).toSize(), QImage::Format_ARGB32_Premultiplied);
    disegno.setDevicePixelRatio(rapporto);
    disegno.fill(Qt::transparent);
    {
        QPainter p(&disegno);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(f);
        p.setPen(QColor(g.colore.r, g.colore.g, g.colore.b));
        p.drawText(QPointF(margine, margine + m.ascent()), testo);
    }
    const QRect inchiostro = contornoInchiostro(disegno);
    QPixmap pm;
    if (!inchiostro.isEmpty()) {
        pm = QPixmap::fromImage(disegno.copy(inchiostro));
        pm.setDevicePixelRatio(rapporto);
    }
    return immagini_
        .emplace(std::move(chiave), Immagine{pm, QPointF(-margine, -margine), inchiostro.topLeft()})
        .first->second;
}

std::size_t AreaTesto::HashImmagine::operator()(const ChiaveImmagine& c) const
{
    std::size_t h = std::hash<std::string>{}(c.testo);
    const auto mescola = [&h](std::size_t v) {
        h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    };
    mescola(std::hash<std::string>{}(c.font));
    mescola(static_cast<std::size_t>(c.pixel) << 1 | (c.bold ? 1 : 0));
    mescola(c.colore);
    mescola(std::hash<qreal>{}(c.rapporto));
    return h;
}

void AreaTesto::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    // Sunken border, then the picture inside it. A frame repaints only
    // around the letters, mostly well inside the border.
    const QRect fuori = rect();
    const QRect dentro(kBordo, kBordo, kLarghezzaInterna, kAltezzaInterna);
    if (!dentro.contains(e->rect()))
        BordoIncavato(p, fuori, kBordo);

    // Inside, the window of its own shows the picture, when there is one.
    if (!vetrinaInUso_ && e->rect().intersects(dentro))
        dipingiDentro(p, e->region());
}

void AreaTesto::dipingiDentro(QPainter& p, const QRegion& regione)
{
    const QRect dentro(kBordo, kBordo, kLarghezzaInterna, kAltezzaInterna);
    const QPixmap& pm = sfondo();
    const qreal rapporto = pm.devicePixelRatio();

    // Piece by piece: the picture under it, then the letters on it. Letters
    // falling side by side make one band, letters far apart a few pieces.
    for (const QRect& pezzo : regione) {
        const QRect r = pezzo & dentro;
        if (r.isEmpty())
            continue;
        const QRect sorgente = r.translated(-kBordo, -kBordo);
        p.setClipRect(r);
        p.drawPixmap(r, pm,
                     QRectF(sorgente.topLeft() * rapporto, sorgente.size() * rapporto).toRect());
        for (const Posato& l : mostrati_)
            if (l.zona.intersects(r))
                p.drawPixmap(QPointF(l.punto) / rapporto, l.pixmap);
    }
}

} // namespace tastiella
