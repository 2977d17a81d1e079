// SPDX-License-Identifier: GPL-3.0-or-later
#include "registro/qt/FinestraRegistro.h"

#include "registro/qt/Consegne.h"
#include "registro/qt/ModelliRegistro.h"
#include "registro/qt/VistaTasti.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>

namespace tastiella {

// Sorting is done by clicking the header, whole rows are selected and nothing is edited. Tab
// leaves the table instead of moving between its cells, so keyboard users can go on to the next
// control.
QTableView* FinestraRegistro::nuovaTabella(QAbstractItemModel* modello, const QString& nome)
{
    auto* t = new QTableView;
    t->setModel(modello);
    t->setSortingEnabled(true);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setAlternatingRowColors(true);
    t->setTabKeyNavigation(false);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setHighlightSections(false);
    t->setAccessibleName(nome);
    return t;
}

// A label whose text changes: a screen reader hears what it says, after
// what it is ("Stato del registro: 6 alunni, ...").
void FinestraRegistro::scrivi(QLabel* etichetta, const QString& cosa, const QString& testo)
{
    // The accessible name puts everything on one line. With an empty text it is just what the
    // label is.
    etichetta->setText(testo);
    QString parole = testo;
    parole.replace(QLatin1Char('\n'), QLatin1Char(' '));
    etichetta->setAccessibleName(parole.isEmpty() ? cosa : cosa + QStringLiteral(": ") + parole);
    etichetta->setAccessibleDescription(parole);
}

// The proxy sorts on the values the models give under RuoloOrdine, not on the text shown.
QSortFilterProxyModel* FinestraRegistro::ordinatore(QAbstractItemModel* sorgente, QObject* genitore)
{
    auto* o = new QSortFilterProxyModel(genitore);
    o->setSourceModel(sorgente);
    o->setSortRole(RuoloOrdine);
    return o;
}

FinestraRegistro::FinestraRegistro(QWidget* genitore) : QMainWindow(genitore)
{
    setWindowTitle(tr("Registro di Tastiella"));
    modello_ = new ModelloClasse(this);
    ordine_ = ordinatore(modello_, this);
    modelloStoria_ = new ModelloStoria(this);
    ordineStoria_ = ordinatore(modelloStoria_, this);

    schede_ = new QTabWidget;
    schede_->setAccessibleName(tr("Viste del registro"));
    schede_->addTab(costruisciClasse(), tr("&Classe"));
    schede_->addTab(costruisciAlunno(), tr("Alunn&o"));
    schede_->addTab(costruisciLivelli(), tr("Per li&vello"));
    schede_->addTab(costruisciLettere(), tr("&Lettere"));
    // The keys view is filled only when its page comes to the front, not on every update.
    connect(schede_, &QTabWidget::currentChanged, this, [this] {
        if (schede_->currentWidget() == tastiClasse_)
            riempiTasti();
    });
    setCentralWidget(schede_);

    stato_ = new QLabel;
    stato_->setAccessibleName(tr("Stato del registro"));
    illeggibili_ = new QPushButton;
    illeggibili_->setAccessibleName(tr("Righe illeggibili"));
    illeggibili_->setFlat(true);
    illeggibili_->hide();
    connect(illeggibili_, &QPushButton::clicked, this, &FinestraRegistro::mostraIlleggibili);
    barra_ = new QProgressBar;
    // The bar runs from 0 to 1000. While the timer runs, every 100 ms it copies the shared
    // avanzamento_ counter, read with load(), into the bar.
    barra_->setRange(0, 1000);
    barra_->setTextVisible(false);
    barra_->setMaximumWidth(240);
    barra_->setAccessibleName(tr("Lettura dei risultati"));
    barra_->hide();
    guardaLettura_.setInterval(100);
    connect(&guardaLettura_, &QTimer::timeout, this,
            [this] { barra_->setValue(avanzamento_->load()); });
    statusBar()->addWidget(stato_, 1);
    statusBar()->addPermanentWidget(barra_);
    statusBar()->addPermanentWidget(illeggibili_);
    consegne_ = new ConsegneRegistro(this);
    statusBar()->addPermanentWidget(consegne_->etichetta());
    connect(consegne_, &ConsegneRegistro::tabelleCambiate, this,
            &FinestraRegistro::aggiornaDaiFile);
    // Ignored while no register is open. Otherwise the archive's drops are handed to the register
    // and the pupil page is refilled.
    connect(consegne_, &ConsegneRegistro::consegneLette, this,
            [this](std::shared_ptr<const std::vector<Consegna>> c) {
                if (!registro_)
                    return;
                registro_->impostaConsegne(*c);
                riempiAlunno();
            });
    costruisciMenu();

    preparaSorveglianza();
    // Where the teacher left it, at the size it had; the first time, most of
    // the screen, so names are not cut short.
    const QByteArray geometria =
        QSettings().value(QStringLiteral("finestra/geometria")).toByteArray();
    // With no saved geometry, or one that cannot be restored, the window takes 4/5 of the free
    // screen, at least 1100 by 650. Example: 1920 by 1080 gives 1536 by 864, and 1280 by 800 gives
    // 1100 by 650. With no screen known, 1280 by 800 is assumed.
    if (geometria.isEmpty() || !restoreGeometry(geometria)) {
        const QRect schermo = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 800);
        resize(std::max(1100, schermo.width() * 4 / 5), std::max(650, schermo.height() * 4 / 5));
    }
}

void FinestraRegistro::closeEvent(QCloseEvent* evento)
{
    // Saved on each close and read back by the constructor.
    QSettings().setValue(QStringLiteral("finestra/geometria"), saveGeometry());
    QMainWindow::closeEvent(evento);
}

FinestraRegistro::~FinestraRegistro()
{
    // The worker holds its own reference to the register it reads: only
    // the window must not go before it ends.
    if (lettura_)
        lettura_->wait();
}

// A snapshot for EsportaStampa. Its pointers point into this window's models and register, so it
// is used at once. ordine maps each proxy row back to its model row, in the order shown. suAlunno
// compares with index 1, the pupil tab, which is the second one added.
EsportaStampa::Vista FinestraRegistro::vista() const
{
    EsportaStampa::Vista v;
    v.registro = registro_.get();
    v.filtro = filtro();
    v.descrizione = descrizione();
    v.classe = &modello_->alunni();
    for (int r = 0; r < ordine_->rowCount(); ++r)
        v.ordine.push_back(
            static_cast<std::size_t>(ordine_->mapToSource(ordine_->index(r, 0)).row()));
    v.alunno = alunnoMostrato();
    v.storia = &modelloStoria_->storia();
    v.suAlunno = schede_->currentIndex() == 1;
    return v;
}

} // namespace tastiella
