// SPDX-License-Identifier: GPL-3.0-or-later
// The pupil tab of the register window: one pupil's figures, exercises,
// charts and letters.
#include "registro/qt/FinestraRegistro.h"

#include "registro/qt/Grafici.h"
#include "registro/qt/ModelliRegistro.h"
#include "registro/qt/VistaTasti.h"

#include <QChartView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <map>

namespace tastiella {

// Builds the pupil page and keeps its widgets in members, so riempiAlunno can refill them each
// time without building the page again. The exercise table shows ordineStoria_, the sorting proxy,
// so that proxy must exist before this is called.
QWidget* FinestraRegistro::costruisciAlunno()
{
    auto* pagina = new QWidget;
    titoloAlunno_ = new QLabel(tr("Nessun alunno scelto: apri una riga della classe."));
    QFont grande = titoloAlunno_->font();
    grande.setPointSizeF(grande.pointSizeF() * 1.4);
    grande.setBold(true);
    titoloAlunno_->setFont(grande);
    titoloAlunno_->setAccessibleName(tr("Alunno"));
    cifreAlunno_ = new QLabel;
    cifreAlunno_->setAccessibleName(tr("Cifre dell'alunno"));
    // The figures can be selected and take focus, so someone using only the keyboard or a screen
    // reader can reach the figures and copy them.
    cifreAlunno_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    cifreAlunno_->setFocusPolicy(Qt::StrongFocus);

    storia_ = nuovaTabella(ordineStoria_, tr("Esercizi dell'alunno"));
    // Sorting the proxy on the cData column, descending, sets the starting order without touching
    // the order of modelloStoria_'s rows.
    storia_->sortByColumn(ModelloStoria::cData, Qt::DescendingOrder);
    storia_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    storia_->horizontalHeader()->setStretchLastSection(true);

    graficoBattute_ = new QChartView;
    graficoBattute_->setAccessibleName(tr("Grafico delle battute al minuto"));
    graficoErrori_ = new QChartView;
    graficoErrori_->setAccessibleName(tr("Grafico degli errori"));
    // The charts take no focus, so Tab moves only between the table, the button and the letters.
    for (auto* g : {graficoBattute_, graficoErrori_}) {
        g->setRenderHint(QPainter::Antialiasing);
        g->setMinimumHeight(180);
        g->setFocusPolicy(Qt::NoFocus);
    }
    auto* grafici = new QSplitter(Qt::Vertical);
    grafici->addWidget(graficoBattute_);
    grafici->addWidget(graficoErrori_);
    auto* divisore = new QSplitter(Qt::Horizontal);
    divisore->addWidget(storia_);
    divisore->addWidget(grafici);
    divisore->setStretchFactor(0, 2);
    divisore->setStretchFactor(1, 3);
    // The starting widths of 420 and 680 keep the same 2:3 share as the stretch factors above.
    divisore->setSizes({420, 680});

    // Esc from anywhere in the pupil's page goes back to the class.
    auto* indietro = new QShortcut(QKeySequence(Qt::Key_Escape), pagina);
    // With this context Esc fires only while focus is inside this page or its children, so Esc on
    // the class tab or in a dialog is left alone. Tab 0 is the class, and focus moves to its table
    // so the keyboard carries on from there.
    indietro->setContext(Qt::WidgetWithChildrenShortcut);
    connect(indietro, &QShortcut::activated, this, [this] {
        schede_->setCurrentIndex(0);
        tabella_->setFocus();
    });

    // Below, the pupil's keys letter by letter.
    tastiAlunno_ = new VistaTasti(false);
    // registro_ is read when the lookup runs, not when it is set, so after a new folder is opened
    // the letters see the new register. With no register open the lookup gives no goal.
    tastiAlunno_->impostaObiettivo([this](const std::string& chiave) {
        return registro_ ? registro_->minutiSettimana(chiave).inVigore() : std::nullopt;
    });
    auto* sotto = new QSplitter(Qt::Vertical);
    sotto->addWidget(divisore);
    sotto->addWidget(tastiAlunno_);
    sotto->setStretchFactor(0, 3);
    sotto->setStretchFactor(1, 2);

    auto* colonna = new QVBoxLayout(pagina);
    colonna->addWidget(titoloAlunno_);
    obiettiviAlunno_ = new QPushButton(tr("O&biettivi dell'alunno…"));
    obiettiviAlunno_->setAccessibleName(tr("Obiettivi dell'alunno"));
    // The button stays off until riempiAlunno finds a pupil to show.
    obiettiviAlunno_->setEnabled(false);
    // chiaveAlunno_ is read at click time, so the button always opens the targets of the pupil
    // shown then.
    connect(obiettiviAlunno_, &QPushButton::clicked, this, [this] { obiettivi(chiaveAlunno_); });
    auto* cifre = new QHBoxLayout;
    cifre->addWidget(cifreAlunno_, 1);
    cifre->addWidget(obiettiviAlunno_, 0, Qt::AlignTop);
    colonna->addLayout(cifre);
    colonna->addWidget(sotto, 1);
    colonna->addWidget(new LegendaLivelli);
    return pagina;
}

// Searches only tutti_, the class under the level and date filters but without the search. A pupil
// those filters leave out gives nullptr, so the page says so instead of showing old figures. The
// pointer lasts only until riempi fills tutti_ again.
const RiepilogoAlunno* FinestraRegistro::alunnoMostrato() const
{
    for (const auto& a : tutti_)
        if (a.chiave == chiaveAlunno_)
            return &a;
    return nullptr;
}

void FinestraRegistro::mostraAlunno(const QString& chiave)
{
    // The key is kept even when no pupil matches it, so widening the filters later brings the same
    // pupil back.
    chiaveAlunno_ = chiave.toStdString();
    riempiAlunno();
}

// Rebuilds the whole page from the register. It is called by mostraAlunno and by riempi after
// every refresh.
void FinestraRegistro::riempiAlunno()
{
    const auto* a = alunnoMostrato();
    azioneScheda_->setEnabled(a != nullptr);
    azionePdfScheda_->setEnabled(a != nullptr);
    std::vector<ProvaRegistrata> storia;
    MedianeClasse mediane;
    if (registro_) {
        mediane = registro_->mediane(filtro());
        // The class medians are read even without a pupil, but only the figures of a shown pupil
        // use them.
        if (a)
            storia = registro_->storia(a->chiave, filtro());
    }
    // An empty key means no pupil was ever chosen. A key that matches nobody means the filters
    // hide every exercise of that pupil.
    if (!a) {
        scrivi(titoloAlunno_, tr("Alunno"),
               chiaveAlunno_.empty()
                   ? tr("Nessun alunno scelto: apri una riga della classe con Invio.")
                   : tr("Nessun esercizio di questo alunno con i filtri scelti."));
        scrivi(cifreAlunno_, tr("Cifre dell'alunno"), {});
    } else {
        QString altri;
        if (!a->altriNomi.empty()) {
            QStringList l;
            for (const auto& n : a->altriNomi)
                l << daStd(n);
            // Each other spelling is listed after the name, e.g. two other spellings A and B give
            // "  (scritto anche: A, B)".
            altri = tr("  (scritto anche: %1)").arg(l.join(QStringLiteral(", ")));
        }
        scrivi(titoloAlunno_, tr("Alunno"),
               ModelloClasse::testo(*a, ModelloClasse::cAlunno) + altri);
        // The five single calls fill %1 to %5 in turn. The five-argument arg then fills %6 to %10
        // in one pass.
        scrivi(cifreAlunno_, tr("Cifre dell'alunno"),
               tr("Esercizi: %1 · livello massimo %2 · ultimo esercizio %3\n"
                  "Battute al minuto: ultimo %4, migliore %5, mediana degli ultimi cinque "
                  "%6 (classe %7) · errori per esercizio %8 (classe %9) · tendenza: %10")
                   .arg(a->esercizi)
                   .arg(a->livelloMassimo)
                   .arg(ModelloClasse::testo(*a, ModelloClasse::cUltimo))
                   .arg(a->battuteUltime)
                   .arg(a->battuteMigliori)
                   .arg(Decimale(a->battuteMediana5), Decimale(mediane.battute),
                        Decimale(a->erroriPerEsercizio), Decimale(mediane.errori),
                        ParoleTendenza(a->tendenza)));
        // The targets the pupil is held to at their level now.
        for (const auto& o : registro_->obiettiviPer(a->chiave, filtro()))
            if (o.livello == a->livelloUltimo)
                scrivi(cifreAlunno_, tr("Cifre dell'alunno"),
                       cifreAlunno_->text() + QLatin1Char('\n') +
                           tr("Obiettivo al livello %1: almeno %2 battute al minuto, al massimo "
                              "%3 errori per esercizio")
                               .arg(o.livello)
                               .arg(o.inVigore.battute)
                               .arg(o.inVigore.errori));
        // The weekly minutes are added only when a goal is in force. They go onto the end of the
        // last line, after any target lines.
        if (const auto minuti = registro_->minutiSettimana(a->chiave).inVigore())
            scrivi(cifreAlunno_, tr("Cifre dell'alunno"),
                   cifreAlunno_->text() + tr(" · esercizio: %1 minuti a settimana").arg(*minuti));
    }
    obiettiviAlunno_->setEnabled(a != nullptr);
    // Who dropped these exercises, where the folder keeps its drops; more
    // than one account for one pupil is worth a look.
    std::map<std::string, int> account;
    // Only exercises with a non-empty account are counted. A folder without drops leaves the map
    // empty, so the account column is hidden.
    for (const auto& e : storia)
        if (!e.account.empty())
            ++account[e.account];
    storia_->setColumnHidden(ModelloStoria::cAccount, account.empty());
    // The warning needs at least two distinct accounts. The map is ordered by name, so accounts a
    // with 3 exercises and b with 1 read "a (3), b (1)".
    if (a && account.size() > 1) {
        QStringList l;
        for (const auto& [chi, quanti] : account)
            l << QStringLiteral("%1 (%2)").arg(daStd(chi)).arg(quanti);
        scrivi(cifreAlunno_, tr("Cifre dell'alunno"),
               cifreAlunno_->text() + QLatin1Char('\n') +
                   tr("Attenzione: esercizi consegnati da più account: %1")
                       .arg(l.join(QStringLiteral(", "))));
    }
    modelloStoria_->imposta(storia);
    // Without a pupil or a register, the pupil's letters are emptied.
    if (registro_ && a)
        tastiAlunno_->imposta(registro_->tasti(filtro()), tutti_, a->chiave,
                              registro_->statoTasti());
    else
        tastiAlunno_->imposta({}, {});
    // QChartView gives up ownership of the chart it replaces, so the old one is deleted here. The
    // new chart is set first, so the view never holds a deleted chart.
    auto cambia = [](QChartView* vista, QChart* nuovo) {
        QChart* vecchio = vista->chart();
        vista->setChart(nuovo);
        delete vecchio;
    };
    // Without a pupil, the class series stay empty and are passed empty to both charts.
    MedianeMensili classeBattute, classeErrori;
    if (registro_ && a) {
        // The flag picks the series: false for keystrokes and true for errors, matching the
        // Battute and Errori charts below.
        classeBattute = registro_->medianeMensili(filtro(), false);
        classeErrori = registro_->medianeMensili(filtro(), true);
    }
    cambia(graficoBattute_, GraficoAlunno(storia, Misura::Battute, classeBattute));
    cambia(graficoErrori_, GraficoAlunno(storia, Misura::Errori, classeErrori));
}

} // namespace tastiella
