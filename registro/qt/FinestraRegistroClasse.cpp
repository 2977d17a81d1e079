// SPDX-License-Identifier: GPL-3.0-or-later
// The class tab of the register window: the filters and the class table,
// one row per pupil, and the status line under it.
#include "registro/qt/FinestraRegistro.h"

#include "registro/qt/ModelliRegistro.h"
#include "registro/qt/VistaTasti.h"
#include "results/Righe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace tastiella {

// Builds the filter row above the class table. The level, the dates and the absence threshold go
// through riempi, a full refresh. The search and "da seguire" go through riempiTabella only.
QWidget* FinestraRegistro::costruisciClasse()
{
    auto* pagina = new QWidget;
    auto* filtri = new QHBoxLayout;

    auto* etichettaLivello = new QLabel(tr("&Livello:"));
    livello_ = new QComboBox;
    livello_->setAccessibleName(tr("Livello"));
    etichettaLivello->setBuddy(livello_);
    // Data 0 stands for no level filter. filtro and descrizione both read it that way, and
    // riempiLivelli always puts it back first.
    livello_->addItem(tr("Tutti i livelli"), 0);

    dalAttivo_ = new QCheckBox(tr("&Dal"));
    dalAttivo_->setAccessibleName(tr("Solo dal giorno"));
    dal_ = new QDateEdit;
    dal_->setAccessibleName(tr("Primo giorno"));
    alAttivo_ = new QCheckBox(tr("&Al"));
    alAttivo_->setAccessibleName(tr("Solo fino al giorno"));
    al_ = new QDateEdit;
    al_->setAccessibleName(tr("Ultimo giorno"));
    for (auto* d : {dal_, al_}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        // Both dates start at today and disabled, until seguiGiorni moves them to the days the
        // results span.
        d->setDate(QDate::currentDate());
        d->setEnabled(false);
    }
    connect(dalAttivo_, &QCheckBox::toggled, dal_, &QWidget::setEnabled);
    connect(alAttivo_, &QCheckBox::toggled, al_, &QWidget::setEnabled);

    auto* etichettaCerca = new QLabel(tr("Ce&rca:"));
    cerca_ = new QLineEdit;
    cerca_->setAccessibleName(tr("Cerca un alunno"));
    cerca_->setPlaceholderText(tr("parte del nome"));
    cerca_->setClearButtonEnabled(true);
    etichettaCerca->setBuddy(cerca_);

    filtri->addWidget(etichettaLivello);
    filtri->addWidget(livello_);
    filtri->addSpacing(12);
    filtri->addWidget(dalAttivo_);
    filtri->addWidget(dal_);
    filtri->addWidget(alAttivo_);
    filtri->addWidget(al_);
    filtri->addSpacing(12);
    filtri->addWidget(etichettaCerca);
    filtri->addWidget(cerca_, 1);
    filtri->addSpacing(12);
    daSeguire_ = new QCheckBox(tr("Solo da s&eguire"));
    daSeguire_->setAccessibleName(tr("Solo gli alunni da seguire"));
    auto* etichettaLezioni = new QLabel(tr("Assente da le&zioni:"));
    lezioniAssenza_ = new QSpinBox;
    // Zero shows as "mai" through the special value text and, as the tooltip says, turns off the
    // absence warning. The starting value is SoglieDaSeguire's default.
    lezioniAssenza_->setRange(0, 100);
    lezioniAssenza_->setValue(SoglieDaSeguire{}.lezioniAssenza);
    lezioniAssenza_->setSpecialValueText(tr("mai"));
    lezioniAssenza_->setAccessibleName(tr("Lezioni della classe senza esercizi per dirlo assente"));
    lezioniAssenza_->setToolTip(
        tr("Una lezione è un giorno in cui la classe ha giocato: le vacanze non contano; "
           "0: non segnalare le assenze"));
    etichettaLezioni->setBuddy(lezioniAssenza_);
    filtri->addWidget(daSeguire_);
    filtri->addWidget(etichettaLezioni);
    filtri->addWidget(lezioniAssenza_);

    tabella_ = nuovaTabella(ordine_, tr("Tabella della classe"));
    tabella_->setAccessibleDescription(tr("Un alunno per riga. Invio apre la scheda dell'alunno."));
    // Several pupils can be selected. alunniScelti reads them, and riempiTabella keeps them
    // selected across refreshes.
    tabella_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A long name narrowed by the column keeps both ends: "Tagliaferri
    // Bartolomeo Giovanni" and "… Giuseppe" differ at their end, which a cut
    // on the right would hide.
    tabella_->setTextElideMode(Qt::ElideMiddle);
    // The view shows ordine_, so sorting by the pupil column reorders the proxy, not modello_.
    tabella_->sortByColumn(ModelloClasse::cAlunno, Qt::AscendingOrder);
    tabella_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tabella_->horizontalHeader()->setSectionResizeMode(ModelloClasse::cAlunno,
                                                       QHeaderView::Stretch);
    tabella_->horizontalHeader()->setSectionResizeMode(ModelloClasse::cDaSeguire,
                                                       QHeaderView::Stretch);
    // The row's key comes from RuoloChiave, not from the shown text, so a sorted or narrowed table
    // still opens the right pupil. Tab 1 is then made current.
    connect(tabella_, &QAbstractItemView::activated, this, [this](const QModelIndex& i) {
        mostraAlunno(i.data(RuoloChiave).toString());
        schede_->setCurrentIndex(1);
    });

    auto* colonna = new QVBoxLayout(pagina);
    colonna->addLayout(filtri);
    colonna->addWidget(tabella_, 1);

    connect(livello_, &QComboBox::currentIndexChanged, this, &FinestraRegistro::riempi);
    for (auto* c : {dalAttivo_, alAttivo_})
        connect(c, &QCheckBox::toggled, this, &FinestraRegistro::riempi);
    for (auto* d : {dal_, al_})
        connect(d, &QDateEdit::dateChanged, this, &FinestraRegistro::riempi);
    // The search and "Solo da seguire" narrow the class table alone: the
    // pupil's page, the levels and the letters show the whole class, and a
    // school's thousands of pupils are not summarised again at each key.
    connect(cerca_, &QLineEdit::textChanged, this, &FinestraRegistro::riempiTabella);
    connect(daSeguire_, &QCheckBox::toggled, this, &FinestraRegistro::riempiTabella);
    // Unlike the search, the absence threshold goes through riempi, so the summaries, the pupil
    // page and the levels are all worked out again.
    connect(lezioniAssenza_, &QSpinBox::valueChanged, this, &FinestraRegistro::riempi);
    return pagina;
}

// Days become integers as year*10000 + month*100 + day, so their order as numbers is the order of
// the dates, e.g. month 3, day 7 ends in 0307. An unticked date leaves its bound unset.
FiltroRegistro FinestraRegistro::filtro() const
{
    FiltroRegistro f;
    f.livello = livello_->currentData().toInt();
    auto giorno = [](const QDate& d) { return (d.year() * 100 + d.month()) * 100 + d.day(); };
    if (dalAttivo_->isChecked())
        f.dal = giorno(dal_->date());
    if (alAttivo_->isChecked())
        f.al = giorno(al_->date());
    f.cerca = cerca_->text().toStdString();
    f.soloDaSeguire = daSeguire_->isChecked();
    f.soglie.lezioniAssenza = lezioniAssenza_->value();
    return f;
}

// Only active filters are listed: the level's text in lower case, the search trimmed. With none
// active the list reads "nessuno".
QString FinestraRegistro::descrizione() const
{
    QStringList filtri;
    if (livello_->currentData().toInt() != 0)
        filtri << livello_->currentText().toLower();
    if (dalAttivo_->isChecked())
        filtri << tr("dal %1").arg(dal_->date().toString(QStringLiteral("dd/MM/yyyy")));
    if (alAttivo_->isChecked())
        filtri << tr("al %1").arg(al_->date().toString(QStringLiteral("dd/MM/yyyy")));
    if (!cerca_->text().trimmed().isEmpty())
        filtri << tr("nomi con «%1»").arg(cerca_->text().trimmed());
    if (daSeguire_->isChecked())
        filtri << tr("solo gli alunni da seguire");
    return tr("Cartella del corso: %1\nFiltri: %2")
        .arg(QDir::toNativeSeparators(cartella()),
             filtri.isEmpty() ? tr("nessuno") : filtri.join(QStringLiteral(", ")));
}

// On opening, ancheSpuntati resets both dates. On a refresh only unticked ones follow the results,
// so a date the teacher ticked stays put.
void FinestraRegistro::seguiGiorni(bool ancheSpuntati)
{
    // An unticked date follows the days the results span, so ticking it
    // later starts from today's rows, not from those of the opening.
    const auto g = registro_ ? registro_->giorni() : std::nullopt;
    if (!g)
        return;
    // This undoes the day encoding of filtro: year = g/10000, month = g/100%100, day = g%100.
    auto data = [](int giorno) { return QDate(giorno / 10000, giorno / 100 % 100, giorno % 100); };
    // Signals are blocked so setting the dates does not run riempi through dateChanged. The
    // callers refresh once afterwards.
    const QSignalBlocker b1(dal_), b2(al_);
    if (ancheSpuntati || !dalAttivo_->isChecked())
        dal_->setDate(data(g->first));
    if (ancheSpuntati || !alAttivo_->isChecked())
        al_->setDate(data(g->second));
}

void FinestraRegistro::riempiLivelli()
{
    const int scelto = livello_->currentData().toInt();
    // The combo is rebuilt with signals blocked, so clearing it and adding items does not run
    // riempi once per change.
    const QSignalBlocker blocco(livello_);
    livello_->clear();
    livello_->addItem(tr("Tutti i livelli"), 0);
    std::vector<int> livelli = registro_ ? registro_->livelli() : std::vector<int>{};
    // A chosen level missing from the results stays in the list, so the filter is not dropped
    // without notice. E.g. chosen 4 with levels {1,2} gives 1, 2, 4, and 4 stays chosen.
    if (scelto != 0 && std::find(livelli.begin(), livelli.end(), scelto) == livelli.end())
        livelli.push_back(scelto);
    std::sort(livelli.begin(), livelli.end());
    for (int l : livelli)
        livello_->addItem(tr("Livello %1").arg(l), l);
    // If the chosen level cannot be found, findData returns -1, which becomes 0: all levels.
    livello_->setCurrentIndex(std::max(0, livello_->findData(scelto)));
}

void FinestraRegistro::riempi()
{
    if (!registro_)
        return;
    auto classe = filtro();
    classe.cerca.clear();
    classe.soloDaSeguire = false;
    // tutti_ must be filled before riempiAlunno, since alunnoMostrato searches it.
    tutti_ = registro_->riepilogo(classe);
    riempiTabella();
    riempiAlunno();
    riempiPerLivello();
    // The letters of a school's thousands of pupils are laid out when their
    // tab is shown, not before the class table.
    tastiDaRifare_ = true;
    // The letters are laid out now only if their tab is showing. Otherwise tastiDaRifare_ leaves
    // them for tastiClasse() or riempiTasti later.
    if (schede_->currentWidget() == tastiClasse_)
        riempiTasti();
}

void FinestraRegistro::riempiTabella()
{
    if (!registro_)
        return;
    // Keep the teacher's selection and current row across the refresh.
    const auto scelti = alunniScelti();
    QString corrente = tabella_->currentIndex().data(RuoloChiave).toString();
    modello_->imposta(registro_->riepilogo(filtro()));

    auto* selezione = tabella_->selectionModel();
    // Rows are walked through ordine_ because the view and its selection model work on proxy
    // indexes.
    for (int r = 0; r < ordine_->rowCount(); ++r) {
        const auto i = ordine_->index(r, 0);
        const auto chiave = i.data(RuoloChiave).toString();
        if (std::find(scelti.begin(), scelti.end(), chiave.toStdString()) != scelti.end())
            selezione->select(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (chiave == corrente)
            selezione->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    }

    int esercizi = 0;
    // Only the rows shown are counted, after the search, so the status line matches the table.
    for (const auto& a : modello_->alunni())
        esercizi += a.esercizi;
    const auto fonte = registro_->fileInUso();
    if (fonte.empty()) {
        scrivi(stato_, tr("Stato del registro"),
               tr("Nessun risultato in questa cartella: mancano %1 e %2.")
                   .arg(daStd(std::string(kFileCsv)), daStd(std::string(kFileTesto))));
    } else {
        scrivi(stato_, tr("Stato del registro"),
               tr("%1, %2 — letti da %3")
                   .arg(Quanti(modello_->rowCount(), QT_TRANSLATE_NOOP("ModelliRegistro", "alunno"),
                               QT_TRANSLATE_NOOP("ModelliRegistro", "alunni")),
                        Quanti(esercizi, QT_TRANSLATE_NOOP("ModelliRegistro", "esercizio"),
                               QT_TRANSLATE_NOOP("ModelliRegistro", "esercizi")),
                        daStd(fonte)));
    }
    const auto illeggibili = registro_->illeggibili();
    illeggibili_->setVisible(!illeggibili.empty());
    // One unreadable row gets the singular text. Zero hides the button.
    illeggibili_->setText(illeggibili.size() == 1
                              ? tr("1 riga illeggibile…")
                              : tr("%1 righe illeggibili…").arg(illeggibili.size()));
}

std::vector<std::string> FinestraRegistro::alunniScelti() const
{
    std::vector<std::string> out;
    for (const auto& i : tabella_->selectionModel()->selectedRows())
        out.push_back(i.data(RuoloChiave).toString().toStdString());
    return out;
}

void FinestraRegistro::alunnoVicino(int passo)
{
    // With an empty table there is nobody to move to.
    const int n = ordine_->rowCount();
    if (n == 0)
        return;
    int r = -1;
    for (int i = 0; i < n; ++i)
        if (ordine_->index(i, 0).data(RuoloChiave).toString().toStdString() == chiaveAlunno_)
            r = i;
    // A pupil not in the table starts from the first row going forward, or from the last going
    // back. Otherwise the step is clamped, e.g. 5 rows, row 4, step +1: clamp(5, 0, 4) = 4, so it
    // stays on the last.
    r = r < 0 ? (passo > 0 ? 0 : n - 1) : std::clamp(r + passo, 0, n - 1);
    const auto i = ordine_->index(r, 0);
    // The table's current row follows too, so Esc back to the class lands on this pupil.
    tabella_->setCurrentIndex(i);
    mostraAlunno(i.data(RuoloChiave).toString());
    schede_->setCurrentIndex(1);
}

} // namespace tastiella
