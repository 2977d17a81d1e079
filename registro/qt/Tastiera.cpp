// SPDX-License-Identifier: GPL-3.0-or-later
#include "registro/qt/Tastiera.h"

#include "registro/qt/ModelliRegistro.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <array>

namespace tastiella {
namespace {

// This file's texts for the translator.
class Testi {
    // Gives Testi a tr() that files these texts under the "Tastiera" context, so the translator
    // finds them together.
    Q_DECLARE_TR_FUNCTIONS(Tastiera)
};

// The Italian layout's four rows of characters (Windows-1252 codes) and how
// far each row starts from the left, in keys; the space bar below them.
struct Fila {
    // How far this row starts from the left edge, in key widths.
    double scarto;
    std::string_view tasti;
};
// Each character becomes one key, and its byte, read as unsigned char, is the key's code; the
// row's index sets how far down it is drawn.
constexpr std::array<Fila, 4> kFile{{{0.0, "\\1234567890'\xEC"},
                                     {0.5, "qwertyuiop\xE8+"},
                                     {0.75, "asdfghjkl\xF2\xE0\xF9"},
                                     {0.25, "<zxcvbnm,.-"}}};
// Thirteen key widths hold every row: the first has 13 characters from offset 0, and the second
// ends at 0.5 + 12 = 12.5.
constexpr double kColonne = 13.0;
// Four rows of characters plus the row of the space bar.
constexpr double kRighe = 5.0;
// The space bar spans from 3.5 to 9.5 key widths, on the fifth row.
constexpr double kInizioSpazio = 3.5, kLarghezzaSpazio = 6.0;

struct Tasto {
    int codice;
    QRectF rettangolo;
};

// The one layout shared by drawing and hit testing, so a tooltip names the key that is drawn under
// the pointer. The square side is the largest that fits 13 across and 5 down: a 520×200 area gives
// min(40, 40) = 40. The keyboard is centred across and aligned to the top, and each rectangle is
// shrunk by 2 on every side to leave a gap.
std::vector<Tasto> tasti(const QRectF& dove)
{
    const double lato = std::min(dove.width() / kColonne, dove.height() / kRighe);
    const QPointF origine(dove.left() + (dove.width() - lato * kColonne) / 2, dove.top());
    std::vector<Tasto> v;
    for (std::size_t f = 0; f < kFile.size(); ++f)
        for (std::size_t i = 0; i < kFile[f].tasti.size(); ++i)
            v.push_back({static_cast<unsigned char>(kFile[f].tasti[i]),
                         QRectF(origine.x() + (kFile[f].scarto + static_cast<double>(i)) * lato,
                                origine.y() + static_cast<double>(f) * lato, lato, lato)
                             .adjusted(2, 2, -2, -2)});
    v.push_back({' ', QRectF(origine.x() + kInizioSpazio * lato, origine.y() + 4 * lato,
                             kLarghezzaSpazio * lato, lato)
                          .adjusted(2, 2, -2, -2)});
    return v;
}

// The share of wrong keys, when the letter was asked for often enough to
// tell.
std::optional<double> quota(const RiepilogoTasti& r, int codice, int minimo)
{
    // A letter missing from the summary, or never asked, gives no share, which also keeps chiesta
    // from being a divisor of zero. Example: 3 wrong out of 20 asked, with minimo 5, gives 0.15.
    const auto* l = r.lettera(codice);
    if (!l || l->chiesta == 0 || l->chiesta < minimo)
        return std::nullopt;
    return static_cast<double>(l->sbagliata) / static_cast<double>(l->chiesta);
}

} // namespace

TastieraErrori::TastieraErrori(QWidget* genitore) : QWidget(genitore)
{
    setMinimumSize(260, 100);
    setAccessibleName(Testi::tr("Tastiera degli errori"));
}

// Copies the summary, so the widget keeps its own data, then asks for a repaint.
void TastieraErrori::imposta(const RiepilogoTasti& r, const QString& chi)
{
    r_ = r;
    // A screen reader hears the same lists the window shows beside it.
    QStringList righe;
    // The five hardest letters under the widget's own threshold, so the spoken list matches what
    // is coloured.
    for (const auto& riga : RigheLettereDifficili(LettereDifficili(r_, 5, minimo_), false))
        righe << Tradotto(riga);
    setAccessibleDescription(righe.isEmpty()
                                 ? Testi::tr("Nessun errore da mostrare per %1").arg(chi)
                                 : Testi::tr("Lettere più difficili per %1: %2")
                                       .arg(chi, righe.join(QStringLiteral("; "))));
    update();
}

QSize TastieraErrori::sizeHint() const
{
    return {520, heightForWidth(520)};
}

// Keeps the keyboard's 13:5 shape: a width of 520 gives 200. The result is truncated.
int TastieraErrori::heightForWidth(int larghezza) const
{
    return static_cast<int>(larghezza * kRighe / kColonne);
}

// Static, so the printed page draws with its own painter. save() and restore() leave that
// painter's pen, brush and font as they were found.
void TastieraErrori::disegna(QPainter& p, const QRectF& dove, const RiepilogoTasti& r, int minimo)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (const Tasto& t : tasti(dove)) {
        // A key asked too seldom is drawn as asked, but neither coloured nor
        // given a share: one slip is no pattern.
        const auto q = quota(r, t.codice, minimo);
        const auto* l = r.lettera(t.codice);
        // The label stays black for a key asked at least once, even below minimo, while the
        // outline is gray until the share is known.
        const bool chiesta = l && l->chiesta > 0;
        const QRectF& k = t.rettangolo;
        p.setPen(QPen(q ? Qt::black : Qt::gray, q ? 1.2 : 0.6));
        // White for no wrong key, deeper red with more; a denser hatch for
        // the same steps, which a black and white page keeps.
        QColor fondo = Qt::white;
        Qt::BrushStyle trama = Qt::NoBrush;
        if (q && *q > 0) {
            // Red saturates at a share of one half. A share of 0.25 gives v = 0.5, so the fill is
            // (1, 0.625, 0.575); a share of 0 stays white and has no hatch.
            const double v = std::min(1.0, *q / 0.5);
            fondo = QColor::fromRgbF(1.0, 1.0 - 0.75 * v, 1.0 - 0.85 * v);
            // From Dense7 up to Dense4, each step is denser, so more wrong keys give more ink:
            // 0.20 falls in the 0.15 step.
            trama = *q >= 0.30   ? Qt::Dense4Pattern
                    : *q >= 0.15 ? Qt::Dense5Pattern
                    : *q >= 0.05 ? Qt::Dense6Pattern
                                 : Qt::Dense7Pattern;
        }
        QPainterPath bordo;
        bordo.addRoundedRect(k, k.height() * 0.12, k.height() * 0.12);
        p.setBrush(fondo);
        p.drawPath(bordo);
        if (trama != Qt::NoBrush) {
            p.save();
            p.setClipPath(bordo);
            // The hatch fills only the lower part of the key, from 55% of its height down, and is
            // clipped to the rounded outline so the corners stay clean.
            p.fillRect(k.adjusted(1, k.height() * 0.55, -1, -1), QBrush(Qt::black, trama));
            p.restore();
        }
        QFont f = p.font();
        f.setPixelSize(std::max(6, static_cast<int>(k.height() * 0.34)));
        p.setFont(f);
        p.setPen(chiesta ? Qt::black : Qt::gray);
        // The space bar is named by a text of this file; every other key gets its readable name,
        // translated under the "Tasti" context.
        const QString nome =
            t.codice == ' ' ? Testi::tr("spazio") : Tradotto("Tasti", NomeTastoLeggibile(t.codice));
        // The name sits in the top 55% of the key, above the hatch.
        p.drawText(k.adjusted(0, 1, 0, -k.height() * 0.45), Qt::AlignCenter, nome);
        if (q) {
            f.setPixelSize(std::max(6, static_cast<int>(k.height() * 0.26)));
            f.setBold(true);
            p.setFont(f);
            // On a white plate over the hatch, so it reads in print.
            const QString cifra = QStringLiteral("%1%").arg(static_cast<int>(*q * 100 + 0.5));
            QRectF piastra = p.fontMetrics().boundingRect(cifra);
            // The plate fits the text, centred across the key at 76% of its height, and is widened
            // by one pixel on each side.
            piastra.moveCenter(QPointF(k.center().x(), k.top() + k.height() * 0.76));
            p.fillRect(piastra.adjusted(-1, 0, 1, 0), Qt::white);
            p.drawText(piastra, Qt::AlignCenter, cifra);
            f.setBold(false);
        }
    }
    p.restore();
}

// Returns empty when the point falls in a gap or outside every key.
QString TastieraErrori::descrizioneTasto(const QRectF& dove, const QPointF& punto,
                                         const RiepilogoTasti& r, int minimo)
{
    for (const Tasto& t : tasti(dove)) {
        if (!t.rettangolo.contains(punto))
            continue;
        const QString nome = Tradotto("Tasti", NomeTastoLeggibile(t.codice));
        const auto* l = r.lettera(t.codice);
        if (!l || l->chiesta == 0)
            return Testi::tr("%1: mai chiesta").arg(nome);
        // The share is shown even below minimo, with a note that gives the threshold.
        QString s = Testi::tr("%1: chiesta %2 volte, %3 errori (%4%)")
                        .arg(nome)
                        .arg(l->chiesta)
                        .arg(l->sbagliata)
                        .arg(static_cast<int>(100.0 * static_cast<double>(l->sbagliata) /
                                                  static_cast<double>(l->chiesta) +
                                              0.5));
        if (l->chiesta < minimo)
            s += Testi::tr(", troppo poche volte per dirlo (ne servono %1)").arg(minimo);
        QStringList al;
        // Lists, in the summary's order, each key typed in this letter's place, with how many
        // times.
        for (const auto& c : r.confusioni)
            if (c.lettera == t.codice)
                al << QStringLiteral("%1 %2")
                          .arg(Tradotto("Tasti", NomeTastoLeggibile(c.tasto)))
                          .arg(c.volte);
        if (!al.isEmpty())
            s += Testi::tr(". Al suo posto: ") + al.join(QStringLiteral(", "));
        return s;
    }
    return {};
}

void TastieraErrori::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    disegna(p, QRectF(rect()), r_, minimo_);
}

// The tooltip is handled here, and true is returned so QWidget shows none of its own; a point with
// no key hides any tooltip already shown.
bool TastieraErrori::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* h = static_cast<QHelpEvent*>(e);
        const QString d = descrizioneTasto(QRectF(rect()), h->pos(), r_, minimo_);
        if (d.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(h->globalPos(), d, this);
        return true;
    }
    return QWidget::event(e);
}

} // namespace tastiella
