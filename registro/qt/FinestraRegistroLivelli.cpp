// SPDX-License-Identifier: GPL-3.0-or-later
// The per-level tab of the register window: the class at each level, and
// its median month by month.
#include "registro/qt/FinestraRegistro.h"

#include "registro/qt/Grafici.h"
#include "registro/qt/ModelliRegistro.h"

#include <QChartView>
#include <QHeaderView>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace tastiella {

// Builds the per-level tab and fills it from the register. costruisciLivelli sets up a read-only
// table over a QStandardItemModel and a chart view, stacked in a vertical splitter, with the level
// legend below them. riempiPerLivello clears and refills that model and swaps in a new class
// chart, so it must run only after costruisciLivelli has created modelloLivelli_, livelli_ and
// graficoClasse_. Both methods read registro_ and the window's filter.
QWidget* FinestraRegistro::costruisciLivelli()
{
    auto* pagina = new QWidget;
    // Parented to the window, so Qt deletes the model with the window even though the view does
    // not own it.
    modelloLivelli_ = new QStandardItemModel(this);
    livelli_ = new QTableView;
    livelli_->setModel(modelloLivelli_);
    livelli_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    livelli_->setSelectionBehavior(QAbstractItemView::SelectRows);
    livelli_->setTabKeyNavigation(false);
    livelli_->setAlternatingRowColors(true);
    livelli_->verticalHeader()->hide();
    livelli_->setWordWrap(true);
    livelli_->setAccessibleName(tr("La classe per livello"));
    livelli_->setAccessibleDescription(
        tr("Un livello per riga: gli alunni che ci sono ora, mediana e quartili della "
           "classe in battute al minuto e in errori a quel livello."));
    graficoClasse_ = new QChartView;
    graficoClasse_->setAccessibleName(tr("Grafico della mediana della classe per mese e livello"));
    graficoClasse_->setRenderHint(QPainter::Antialiasing);
    graficoClasse_->setMinimumHeight(220);
    // The chart takes no keyboard focus, so Tab moves between the table and the other controls
    // without stopping on a picture.
    graficoClasse_->setFocusPolicy(Qt::NoFocus);
    auto* divisore = new QSplitter(Qt::Vertical);
    divisore->addWidget(livelli_);
    divisore->addWidget(graficoClasse_);
    auto* legenda = new LegendaLivelli;
    auto* colonna = new QVBoxLayout(pagina);
    colonna->addWidget(divisore, 1);
    colonna->addWidget(legenda);
    return pagina;
}

void FinestraRegistro::riempiPerLivello()
{
    // With no register open there is nothing to show, and the old rows and chart stay as they are.
    if (!registro_)
        return;
    auto f = filtro();
    // The table's search text and its to-follow switch are dropped from this copy of the filter,
    // so every level shows the whole class; the same copy also feeds the chart below.
    f.cerca.clear();
    f.soloDaSeguire = false;
    const auto livelli = registro_->perLivello(f);
    modelloLivelli_->clear();
    // clear() also removes the header labels, so they are set again on each refill.
    modelloLivelli_->setHorizontalHeaderLabels(TitoliPerLivello());
    for (const auto& l : livelli) {
        QList<QStandardItem*> riga;
        for (const auto& t : RigaPerLivello(l)) {
            auto* x = new QStandardItem(t);
            // Screen readers get the same text that is shown.
            x->setData(t, Qt::AccessibleTextRole);
            riga << x;
        }
        modelloLivelli_->appendRow(riga);
    }
    livelli_->resizeColumnsToContents();
    livelli_->horizontalHeader()->setStretchLastSection(true);
    livelli_->resizeRowsToContents();
    QChart* vecchio = graficoClasse_->chart();
    graficoClasse_->setChart(GraficoClasse(registro_->medianeMensili(f, false)));
    // setChart takes the new chart without deleting the one it replaces, so the old chart is
    // deleted here, after the view has let go of it.
    delete vecchio;
}

} // namespace tastiella
