// SPDX-License-Identifier: GPL-3.0-or-later
#include "registro/qt/Stampa.h"

#include "registro/qt/Tastiera.h"
#include "registro/qt/VistaTasti.h"

#include "registro/SalvaFile.h"
#include "registro/qt/Grafici.h"
#include "registro/qt/ModelliRegistro.h"
#include "results/FilePosix.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>

namespace tastiella {
namespace {

// This file's texts for the translator.
class Testi {
    // Gives the helper class a tr() whose translation context is "Stampa", so every Testi::tr text
    // in this file is looked up there. The singular and plural words handed to Quanti are marked
    // in the "ModelliRegistro" context instead.
    Q_DECLARE_TR_FUNCTIONS(Stampa)
};

// Builds every font used on the printed pages from one family and a point size. The style hint
// lets a sans-serif face stand in when the named family is missing. Sizes are in points, so text
// keeps its printed size whatever resolution the writer uses.
QFont Carattere(double punti, bool grassetto = false)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(punti);
    f.setBold(grassetto);
    return f;
}

// Both print functions call this before opening their QPainter, so the first page already has the
// A4 size, the orientation and the 15 mm side and 12 mm top and bottom margins.
void prepara(QPagedPaintDevice& foglio, QPageLayout::Orientation orientamento)
{
    foglio.setPageSize(QPageSize(QPageSize::A4));
    foglio.setPageOrientation(orientamento);
    foglio.setPageMargins(QMarginsF(15, 12, 15, 12), QPageLayout::Millimeter);
}

// Title and subtitle; returns the height they took.
qreal intestazione(QPainter& p, const QRectF& area, const QString& titolo,
                   const QString& sottotitolo)
{
    // The title wraps to the area's width, and boundingRect measures its height before it is
    // drawn, so the subtitle can start just below it.
    p.setFont(Carattere(16, true));
    const QRectF t = p.boundingRect(area, Qt::AlignLeft | Qt::TextWordWrap, titolo);
    p.drawText(t, Qt::AlignLeft | Qt::TextWordWrap, titolo);
    p.setFont(Carattere(9));
    // The print time is appended on its own line to whatever subtitle the caller gave.
    const QString sotto = sottotitolo + Testi::tr("\nStampato il ") +
                          QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    QRectF s = area.adjusted(0, t.height() + 2, 0, 0);
    s = p.boundingRect(s, Qt::AlignLeft | Qt::TextWordWrap, sotto);
    p.drawText(s, Qt::AlignLeft | Qt::TextWordWrap, sotto);
    // Adds one 9-point line as a gap after the subtitle. Callers use the returned height directly
    // as a y coordinate, which works because their page rectangle starts at zero.
    return t.height() + s.height() + QFontMetricsF(p.font(), p.device()).height();
}

// A table in `area` of the rows from `da` on, the font shrunk until every
// row fits (down to `minimo` points); rows that do not fit even then are
// counted at the foot (unless `restanti` is empty: a page to follow takes
// them). Returns where the table ends; `disegnate` hears how many rows it
// drew.
qreal tabella(QPainter& p, QRectF area, const QStringList& titoli, const std::vector<double>& pesi,
              const std::vector<QStringList>& tutte, const QString& restanti, double minimo,
              std::size_t da = 0, std::size_t* disegnate = nullptr)
{
    // Clamps `da` to the row count, so a start past the end gives an empty span instead of an
    // out-of-range subspan.
    const auto righe = std::span(tutte).subspan(std::min(da, tutte.size()));
    double punti = 10;
    qreal alto = 0;
    // Tries 10 pt, then 9.5, 9 and so on, stopping at the first size where all rows plus three
    // more row heights (headers and foot) fit, or at `minimo`. With `minimo` 8 at most five sizes
    // are tried; the 0.5 steps are exact in binary, so a minimum that is a multiple of 0.5 is
    // reached exactly.
    for (;; punti -= 0.5) {
        p.setFont(Carattere(punti));
        // Row height is 1.35 font lines, measured on the device, so it is in device units. At 300
        // dpi a 10-point line is about 42 units before that factor.
        alto = QFontMetricsF(p.font(), p.device()).height() * 1.35;
        if (alto * static_cast<qreal>(righe.size() + 3) <= area.height() || punti <= minimo)
            break;
    }
    double somma = 0;
    for (double w : pesi)
        somma += w;
    // Column edges come from the weights normalised by their sum. With {3, 1, 1, 4, 2} the sum is
    // 11, so the first column gets 3/11 of the width. `x` holds one more entry than `pesi`.
    std::vector<qreal> x{area.left()};
    for (double w : pesi)
        x.push_back(x.back() + area.width() * w / somma);
    auto riga = [&](const QStringList& celle, qreal y, bool grassetto) {
        p.setFont(Carattere(punti, grassetto));
        // Cells beyond the last column edge are dropped, and each cell is inset by 3 units on both
        // sides.
        for (int c = 0; c < celle.size() && c + 1 < static_cast<int>(x.size()); ++c) {
            const QRectF r(x[c] + 3, y, x[c + 1] - x[c] - 6, alto);
            // The first column holds names and reads from the left; the other columns hold figures
            // and are right-aligned.
            const auto allinea = (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
            // A cell too long for its width is cut with an ellipsis, so it never spills into the
            // next column.
            p.drawText(
                r, allinea,
                p.fontMetrics().elidedText(celle[c], Qt::ElideRight, static_cast<int>(r.width())));
        }
    };
    qreal y = area.top();
    // Headers may need two lines.
    p.setFont(Carattere(punti, true));
    // Headers get 1.6 row heights and may wrap. They are bottom-aligned, so one-line headers sit
    // on the rule under them.
    const qreal altoTitoli = alto * 1.6;
    for (int c = 0; c < titoli.size(); ++c)
        p.drawText(QRectF(x[c] + 3, y, x[c + 1] - x[c] - 6, altoTitoli),
                   (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignBottom | Qt::TextWordWrap,
                   titoli[c]);
    y += altoTitoli;
    // A pen of width 0 is cosmetic: the rules are one device pixel wide at any scale.
    p.setPen(QPen(Qt::black, 0));
    p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    std::size_t stampate = 0;
    for (const auto& r : righe) {
        // A row is drawn only while two row heights remain, which keeps room for the foot line
        // counting the rows left out.
        if (y + alto * 2 > area.bottom())
            break;
        // Every second row on this page is shaded grey, starting with the second drawn row,
        // whatever `da` was.
        if (stampate % 2 == 1)
            p.fillRect(QRectF(area.left(), y, area.width(), alto), QColor(0xee, 0xee, 0xee));
        riga(r, y, false);
        y += alto;
        ++stampate;
    }
    p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    // Tells a paging caller how far to advance `da` for the next page.
    if (disegnate)
        *disegnate = stampate;
    // Example: 40 rows with 31 drawn writes the count 9 into `%1` of `restanti`. An empty
    // `restanti` draws no foot, and the caller pages on instead.
    if (stampate < righe.size() && !restanti.isEmpty()) {
        p.setFont(Carattere(punti, true));
        p.drawText(QRectF(area.left(), y, area.width(), alto), Qt::AlignLeft | Qt::AlignVCenter,
                   restanti.arg(righe.size() - stampate));
        y += alto;
    }
    // The end is below the closing rule, or below the foot line when one was drawn.
    return y;
}

// The legend explains the class medians and the trend marks; both medians are formatted with
// Decimale.
QString legendaMediane(const MedianeClasse& m)
{
    return Testi::tr("Mediana della classe: %1 battute al minuto (mediana degli ultimi cinque "
                     "esercizi di ogni alunno), %2 errori per esercizio.  Tendenza: ▲ in "
                     "crescita, = stabile, ▼ in calo (ultimi esercizi contro i precedenti, "
                     "allo stesso livello).  Da seguire: i motivi nella pagina seguente.")
        .arg(Decimale(m.battute), Decimale(m.errori));
}

void disegnaGrafico(QPainter& p, const QRectF& area, QChart* grafico)
{
    // After addItem the scene owns the chart and deletes it when the scene goes out of scope at
    // return. The caller must therefore neither reuse nor delete the chart it passed.
    QGraphicsScene scena;
    scena.addItem(grafico); // the scene owns it now
    // Laid out at screen size, then scaled to the paper, so its fonts keep
    // their proportion to the lines.
    const QSizeF schermo(900, 900 * area.height() / area.width());
    grafico->resize(schermo);
    // Turns off the chart's own background fill, so it sits directly on the page.
    grafico->setBackgroundVisible(false);
    scena.setSceneRect(QRectF(QPointF(0, 0), schermo));
    scena.render(&p, area, scena.sceneRect());
}

} // namespace

void StampaClasse(QPagedPaintDevice& foglio, const std::vector<RiepilogoAlunno>& alunni,
                  const MedianeClasse& mediane, const std::vector<StatisticheLivello>& livelli,
                  const TastiAlunni& tasti, const QString& sottotitolo)
{
    // Landscape gives the ten-column class table its width.
    prepara(foglio, QPageLayout::Landscape);
    QPainter p(&foglio);
    const QRectF pagina(0, 0, foglio.width(), foglio.height());
    // Sums the exercises of the shown pupils, only for the count in the subtitle.
    int esercizi = 0;
    for (const auto& a : alunni)
        esercizi += a.esercizi;
    // The count words are marked in the "ModelliRegistro" context because Quanti translates them
    // there, not in this file's context.
    const qreal alto = intestazione(
        p, pagina, Testi::tr("Registro di Tastiella — Resoconto della classe"),
        sottotitolo + QStringLiteral("\n%1, %2")
                          .arg(Quanti(static_cast<long long>(alunni.size()),
                                      QT_TRANSLATE_NOOP("ModelliRegistro", "alunno"),
                                      QT_TRANSLATE_NOOP("ModelliRegistro", "alunni")),
                               Quanti(esercizi, QT_TRANSLATE_NOOP("ModelliRegistro", "esercizio"),
                                      QT_TRANSLATE_NOOP("ModelliRegistro", "esercizi"))));
    // The legend is drawn first at the page bottom, so its measured height can be taken off the
    // table's area.
    p.setFont(Carattere(8));
    const QString legenda = legendaMediane(mediane);
    const QRectF piede = p.boundingRect(pagina, Qt::AlignLeft | Qt::TextWordWrap, legenda);
    p.drawText(
        QRectF(pagina.left(), pagina.bottom() - piede.height(), pagina.width(), piede.height()),
        Qt::AlignLeft | Qt::TextWordWrap, legenda);

    // The reasons are long: the table marks the pupil, the next page says why.
    QStringList titoli;
    // The columns before cDaSeguire use the model's own cell text. The last column is replaced by
    // "sì (n)" with the number of flags, because the reasons themselves go on the next page.
    for (int c = 0; c < ModelloClasse::cDaSeguire; ++c)
        titoli << ModelloClasse::titolo(c);
    titoli << ModelloClasse::titolo(ModelloClasse::cDaSeguire);
    std::vector<QStringList> righe;
    for (const auto& a : alunni) {
        QStringList r;
        for (int c = 0; c < ModelloClasse::cDaSeguire; ++c)
            r << ModelloClasse::testo(a, c);
        r << (a.segnalazioni.empty() ? QString() : Testi::tr("sì (%1)").arg(a.segnalazioni.size()));
        righe.push_back(r);
    }
    // The table's height leaves out the header, the legend and an 8-unit gap. It shrinks down to 5
    // pt, and rows that still don't fit are only counted in the foot, never paged.
    tabella(p,
            QRectF(pagina.left(), pagina.top() + alto, pagina.width(),
                   pagina.height() - alto - piede.height() - 8),
            titoli, {3.2, 1, 1, 2.2, 1, 1, 1.3, 1.3, 1, 1}, righe,
            Testi::tr("… e altri %1 alunni: restringi i filtri per vederli."), 5);

    // Who needs help, and the class per level.
    foglio.newPage();
    qreal y =
        intestazione(p, pagina, Testi::tr("Da seguire, e la classe per livello"), sottotitolo);
    p.setFont(Carattere(10));
    // One bullet line per flagged pupil, with all of that pupil's reasons joined by Motivi's
    // default separator.
    QString motivi;
    for (const auto& a : alunni)
        if (!a.segnalazioni.empty())
            motivi += QStringLiteral("• %1: %2\n")
                          .arg(ModelloClasse::testo(a, ModelloClasse::cAlunno), Motivi(a));
    // When no pupil is flagged, a single line says so, so the section is never empty.
    if (motivi.isEmpty())
        motivi = Testi::tr("Nessun alunno da seguire con questi filtri.\n");
    const QRectF testo =
        p.boundingRect(pagina.adjusted(0, y, 0, 0), Qt::AlignLeft | Qt::TextWordWrap, motivi);
    p.drawText(testo, Qt::AlignLeft | Qt::TextWordWrap, motivi);
    y += testo.height() + QFontMetricsF(p.font(), p.device()).height();
    // The figures as a table, the names after it: a list of names wraps,
    // a cell would cut it.
    std::vector<QStringList> righeLivelli;
    QString chi;
    // The last cell of each level row is the list of names. It goes into `chi`, only for levels
    // that have pupils, and is removed from the row; the last header is removed to match, so
    // headers and cells keep the same count.
    for (const auto& l : livelli) {
        auto riga = RigaPerLivello(l);
        if (!l.alunni.empty())
            chi += Testi::tr("Livello %1: %2\n").arg(l.livello).arg(riga.back());
        riga.removeLast();
        righeLivelli.push_back(riga);
    }
    auto titoliLivelli = TitoliPerLivello();
    titoliLivelli.removeLast();
    // The level table takes 70% of the width, shrinks no lower than 6 pt, and `y` moves to where
    // it ends.
    y = tabella(p, QRectF(pagina.left(), y, pagina.width() * 0.7, pagina.bottom() - y),
                titoliLivelli, {0.8, 1, 1, 1, 1.4, 1, 1.4}, righeLivelli,
                Testi::tr("… e altri %1 livelli."), 6);
    p.setFont(Carattere(9));
    y += QFontMetricsF(p.font(), p.device()).height();
    p.drawText(QRectF(pagina.left(), y, pagina.width(), pagina.bottom() - y),
               Qt::AlignLeft | Qt::TextWordWrap, Testi::tr("Chi è a ogni livello ora\n") + chi);

    // The letters the class stumbles on, where the third table has them:
    // every pupil's row, on as many pages as they take.
    RiepilogoTasti classe;
    std::vector<RiepilogoTasti> perAlunno;
    std::vector<QStringList> righeTasti;
    // One period, taken from all pupils' data, is passed to every TestoTempo call on this page.
    const Periodo periodo = UltimoPeriodo(tasti);
    // Only pupils found in `tasti` get a row and count toward the class totals. Each pupil's
    // summary is both added into `classe` and kept in `perAlunno` for RigheElenchi.
    for (const auto& a : alunni) {
        const auto i = tasti.find(a.chiave);
        if (i == tasti.end())
            continue;
        classe.aggiungi(i->second);
        perAlunno.push_back(i->second);
        QStringList difficili;
        // Up to three hardest letters per pupil, with their readable names translated in the
        // "Tasti" context.
        for (const auto& l : LettereDifficili(i->second, 3))
            difficili << Tradotto("Tasti", NomeTastoLeggibile(l.lettera));
        righeTasti.push_back({ModelloClasse::testo(a, ModelloClasse::cAlunno),
                              TestoPrecisione(i->second), QString::number(i->second.esercizi),
                              TestoTempo(i->second, periodo),
                              difficili.join(QStringLiteral(", "))});
    }
    // With neither exercises nor excluded ones in the letter data, the third page is left out and
    // the report ends after two pages.
    if (classe.esercizi == 0 && classe.esclusi == 0)
        return;
    foglio.newPage();
    QString cifre = Testi::tr("\n%1 esercizi con le battute lettera per "
                              "lettera: precisione %2, tempo %3")
                        .arg(classe.esercizi)
                        .arg(TestoPrecisione(classe), TestoTempo(classe, periodo));
    if (const QString esclusi = TestoEsclusi(classe); !esclusi.isEmpty())
        cifre += QStringLiteral("\n") + esclusi;
    y = intestazione(p, pagina, Testi::tr("Le lettere della classe"), sottotitolo + cifre);
    // The keyboard takes 36% of the page height and 62% of its width; the lists start at 64%,
    // leaving a 2% gap.
    const qreal altoTastiera = pagina.height() * 0.36;
    TastieraErrori::disegna(p, QRectF(pagina.left(), y, pagina.width() * 0.62, altoTastiera),
                            classe, kMinimoChiesteClasse);
    p.setFont(Carattere(9));
    p.drawText(
        QRectF(pagina.left() + pagina.width() * 0.64, y, pagina.width() * 0.36, altoTastiera),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
        RigheElenchi(classe, &perAlunno).join(QLatin1Char('\n')));
    y += altoTastiera + 8;
    const QStringList titoliTasti{Testi::tr("Alunno"), Testi::tr("Precisione"),
                                  Testi::tr("Esercizi"), Testi::tr("Tempo"),
                                  Testi::tr("Lettere più difficili")};
    // Each pass draws as many rows as fit, starting from `da`, with no foot. Example: 60 rows with
    // 20 fitting on the first page continue on a new page headed "from pupil 21 of 60". If the
    // first page fits none, the next page starts the table fresh; a continuation page that fits
    // none ends the loop.
    for (std::size_t da = 0, pagine = 0;; ++pagine) {
        std::size_t disegnate = 0;
        tabella(p, QRectF(pagina.left(), y, pagina.width(), pagina.bottom() - y), titoliTasti,
                {3, 1, 1, 4, 2}, righeTasti, {}, 8, da, &disegnate);
        da += disegnate;
        // Not a row on a page of its own: the page is too small for any.
        if (da >= righeTasti.size() || (disegnate == 0 && pagine > 0))
            break;
        foglio.newPage();
        y = intestazione(p, pagina,
                         Testi::tr("Le lettere della classe (segue: dall'alunno %1 di %2)")
                             .arg(da + 1)
                             .arg(righeTasti.size()),
                         sottotitolo);
    }
}

void StampaScheda(QPagedPaintDevice& foglio, const RiepilogoAlunno& a,
                  const std::vector<ProvaRegistrata>& storia, const MedianeClasse& mediane,
                  const MedianeMensili& classeBattute, const MedianeMensili& classeErrori,
                  const TastiAlunni& tasti, const QString& sottotitolo)
{
    prepara(foglio, QPageLayout::Portrait);
    QPainter p(&foglio);
    const QRectF pagina(0, 0, foglio.width(), foglio.height());
    QString sotto = sottotitolo;
    // Other spellings of the pupil's name go before the caller's subtitle.
    if (!a.altriNomi.empty()) {
        QStringList altri;
        for (const auto& n : a.altriNomi)
            altri << QString::fromStdString(n);
        sotto = Testi::tr("Scritto anche: ") + altri.join(QStringLiteral(", ")) +
                QStringLiteral("\n") + sotto;
    }
    // Column 0 is cAlunno, the pupil's name.
    qreal y = intestazione(p, pagina, Testi::tr("Scheda di ") + ModelloClasse::testo(a, 0), sotto);
    // Each single arg fills the lowest-numbered marker left, so the five chained calls take %1 to
    // %5 and the last call fills %6 to %10 in order.
    const QString cifre =
        Testi::tr("Esercizi: %1    Livello massimo: %2    Ultimo esercizio: %3\n"
                  "Battute al minuto: ultimo %4, migliore %5, mediana degli ultimi cinque %6"
                  " (classe %7)\nErrori per esercizio: %8 (classe %9)    Tendenza: %10")
            .arg(a.esercizi)
            .arg(a.livelloMassimo)
            .arg(ModelloClasse::testo(a, ModelloClasse::cUltimo))
            .arg(a.battuteUltime)
            .arg(a.battuteMigliori)
            .arg(Decimale(a.battuteMediana5), Decimale(mediane.battute),
                 Decimale(a.erroriPerEsercizio), Decimale(mediane.errori),
                 ParoleTendenza(a.tendenza));
    p.setFont(Carattere(10));
    // No word wrap here: the figures break only at their explicit newlines.
    const QRectF r = p.boundingRect(pagina.adjusted(0, y, 0, 0), Qt::AlignLeft, cifre);
    p.drawText(r, Qt::AlignLeft, cifre);
    y += r.height() + QFontMetricsF(p.font(), p.device()).height();

    const auto tastiAlunno = tasti.find(a.chiave);
    // The letters block needs the pupil in `tasti` with at least one exercise; excluded exercises
    // alone don't count here, unlike on the class page.
    const bool conTasti = tastiAlunno != tasti.end() && tastiAlunno->second.esercizi > 0;
    // Each chart shrinks from 24% to 19% of the page height when the letters block needs room.
    const qreal altoGrafico = pagina.height() * (conTasti ? 0.19 : 0.24);
    // The speed and error charts each show the pupil against the class's monthly medians.
    disegnaGrafico(p, QRectF(pagina.left(), y, pagina.width(), altoGrafico),
                   GraficoAlunno(storia, Misura::Battute, classeBattute));
    y += altoGrafico + 4;
    disegnaGrafico(p, QRectF(pagina.left(), y, pagina.width(), altoGrafico),
                   GraficoAlunno(storia, Misura::Errori, classeErrori));
    y += altoGrafico + 4;
    {
        // The legend at the charts' own scale, so it reads as on screen.
        p.setFont(Carattere(8));
        // The legend's block is three 8-point lines tall.
        const qreal alto = QFontMetricsF(p.font(), p.device()).height() * 3;
        LegendaLivelli::disegna(p, QRectF(pagina.left(), y, pagina.width(), alto));
        y += alto + 6;
    }
    if (conTasti) {
        // The pupil's letters: the keyboard and the two lists beside it.
        const RiepilogoTasti& t = tastiAlunno->second;
        p.setFont(Carattere(9));
        QString riga = Testi::tr("Precisione %1 · tempo %2")
                           .arg(TestoPrecisione(t), TestoTempo(t, UltimoPeriodo(tasti)));
        if (const QString esclusi = TestoEsclusi(t); !esclusi.isEmpty())
            riga += QStringLiteral(" · ") + esclusi;
        p.drawText(QRectF(pagina.left(), y, pagina.width(), pagina.height()), Qt::AlignLeft, riga);
        y += QFontMetricsF(p.font(), p.device()).height() + 2;
        // The keyboard takes 14% of the page height and 55% of its width; the lists start at 57%.
        const qreal alto = pagina.height() * 0.14;
        TastieraErrori::disegna(p, QRectF(pagina.left(), y, pagina.width() * 0.55, alto), t,
                                kMinimoChiesteAlunno);
        p.setFont(Carattere(8));
        p.drawText(QRectF(pagina.left() + pagina.width() * 0.57, y, pagina.width() * 0.43, alto),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   RigheElenchi(t, nullptr).join(QLatin1Char('\n')));
        y += alto + 6;
    }

    // The latest exercises first: the ones a teacher talks about.
    QStringList titoli;
    for (int c = 0; c < ModelloStoria::kColonne; ++c)
        titoli << ModelloStoria::titolo(c);
    std::vector<QStringList> righe;
    // The history is walked from its end, so rows come out in reverse of the stored order.
    for (auto it = storia.rbegin(); it != storia.rend(); ++it) {
        QStringList riga;
        for (int c = 0; c < ModelloStoria::kColonne; ++c)
            riga << ModelloStoria::testo(*it, c);
        righe.push_back(riga);
    }
    // At 8 points at the least: a card shows the latest rows, not all.
    tabella(p, QRectF(pagina.left(), y, pagina.width(), pagina.bottom() - y), titoli,
            {2.2, 1, 1, 1, 1, 3}, righe,
            Testi::tr("… e altri %1 esercizi precedenti (nella tabella del registro)."), 8);
}

// Writes through SalvaFile with mode 0600, after converting the path with QFile::encodeName.
bool SalvaByte(const QString& file, std::string_view byte, QString* motivo)
{
    // Reports and exports tell of pupils: readable by the teacher alone.
    constexpr unsigned kPrivato = 0600;
    FilePosix fs;
    // A failure only at the folder step still counts as saved. Any other failure reports strerror
    // of the error code, decoded as local 8-bit text.
    const auto e = SalvaFile(fs, QFile::encodeName(file).toStdString(), byte, kPrivato);
    // The file is in place even when its folder could not be flushed.
    if (e.ok() || e.passo == EsitoSostituzione::Passo::Cartella)
        return true;
    if (motivo)
        *motivo = QString::fromLocal8Bit(std::strerror(e.errore));
    // On failure `motivo` is set only if the caller passed one.
    return false;
}

bool SalvaPdf(const QString& file, const QString& titolo, int risoluzione,
              const std::function<void(QPagedPaintDevice&)>& disegna, QString* motivo)
{
    // Drawn in memory (a few hundred KiB), then written as one file.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        // The writer lives only in this block. Once it is destroyed, after `disegna` has drawn the
        // pages, the buffer holds the finished document.
        QPdfWriter scrittore(&pdf);
        scrittore.setTitle(titolo);
        scrittore.setCreator(Testi::tr("Registro di Tastiella"));
        // The resolution sets how many device units make an inch, and so the sizes that every page
        // measurement in `disegna` works in.
        scrittore.setResolution(risoluzione);
        disegna(scrittore);
    }
    // This reference stays valid only while `pdf` lives, which covers the SalvaByte call.
    const QByteArray& byte = pdf.data();
    return SalvaByte(
        file, std::string_view(byte.constData(), static_cast<std::size_t>(byte.size())), motivo);
}

bool PdfClasse(const QString& file, const std::vector<RiepilogoAlunno>& alunni,
               const MedianeClasse& mediane, const std::vector<StatisticheLivello>& livelli,
               const TastiAlunni& tasti, const QString& sottotitolo, QString* motivo)
{
    // The class report is rendered at 300 dpi.
    return SalvaPdf(
        file, Testi::tr("Registro di Tastiella — Resoconto della classe"), 300,
        [&](QPagedPaintDevice& foglio) {
            StampaClasse(foglio, alunni, mediane, livelli, tasti, sottotitolo);
        },
        motivo);
}

} // namespace tastiella
