// SPDX-License-Identifier: GPL-3.0-or-later
#include "registro/qt/VistaTasti.h"

#include "registro/qt/ModelliRegistro.h"
#include "registro/qt/Tastiera.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tastiella {
namespace {

// This file's texts for the translator.
class Testi {
    Q_DECLARE_TR_FUNCTIONS(VistaTasti)
};

QString minuti(qint64 secondi)
{
    return Testi::tr("%1 min").arg((secondi + 30) / 60);
}

// After the texts: lupdate loses the file's context after a "std::" here.
constexpr std::size_t kQuanteLettere = 5;
constexpr std::size_t kQuanteConfusioni = 5;

} // namespace

QString TestoPrecisione(const RiepilogoTasti& r)
{
    const auto p = r.precisione();
    return p ? QStringLiteral("%1%").arg(static_cast<int>(*p * 100 + 0.5)) : QStringLiteral("–");
}

QString TestoTempo(const RiepilogoTasti& r)
{
    if (r.secondiPerMese.empty())
        return QStringLiteral("–");
    const auto& [settimana, sSettimana] = *r.secondiPerSettimana.rbegin();
    const auto& [mese, sMese] = *r.secondiPerMese.rbegin();
    return Testi::tr("%1 nella settimana %2, %3 nel mese %4/%5")
        .arg(minuti(sSettimana))
        .arg(settimana % 100)
        .arg(minuti(sMese))
        .arg(mese % 100, 2, 10, QLatin1Char('0'))
        .arg(mese / 100);
}

QStringList RigheElenchi(const RiepilogoTasti& r, const std::vector<RiepilogoTasti>* alunni)
{
    QStringList righe;
    const auto difficili = alunni ? LettereDifficiliClasse(*alunni, kQuanteLettere)
                                  : LettereDifficili(r, kQuanteLettere);
    righe << Testi::tr("Lettere più difficili:");
    for (const auto& riga : RigheLettereDifficili(difficili, alunni != nullptr))
        righe << QStringLiteral("  ") + Tradotto(riga);
    if (difficili.empty())
        righe << Testi::tr("  nessuna (ogni lettera chiesta almeno %1 volte)").arg(kMinimoChieste);
    righe << Testi::tr("Confusioni più frequenti:");
    const auto confusioni = RigheConfusioni(ConfusioniFrequenti(r, kQuanteConfusioni));
    for (const auto& riga : confusioni)
        righe << QStringLiteral("  ") + Tradotto(riga);
    if (confusioni.empty())
        righe << Testi::tr("  nessuna");
    return righe;
}

VistaTasti::VistaTasti(bool classe, QWidget* genitore) : QWidget(genitore), classe_(classe)
{
    auto* colonna = new QVBoxLayout(this);
    cifre_ = new QLabel(this);
    cifre_->setWordWrap(true);
    cifre_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cifre_->setAccessibleName(classe ? Testi::tr("Precisione e tempo della classe")
                                     : Testi::tr("Precisione e tempo dell'alunno"));
    colonna->addWidget(cifre_);
    auto* riga = new QHBoxLayout;
    tastiera_ = new TastieraErrori(this);
    riga->addWidget(tastiera_, 3);
    elenchi_ = new QLabel(this);
    elenchi_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    elenchi_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    elenchi_->setAccessibleName(Testi::tr("Lettere più difficili e confusioni"));
    riga->addWidget(elenchi_, 2);
    colonna->addLayout(riga, classe ? 2 : 1);
    if (classe) {
        tabella_ = new QTableWidget(0, 5, this);
        tabella_->setObjectName(QStringLiteral("tabellaTasti"));
        tabella_->setAccessibleName(Testi::tr("Precisione e tempo di ogni alunno"));
        tabella_->setHorizontalHeaderLabels({Testi::tr("Alunno"), Testi::tr("Precisione"),
                                             Testi::tr("Esercizi"), Testi::tr("Tempo"),
                                             Testi::tr("Lettere più difficili")});
        tabella_->horizontalHeader()->setStretchLastSection(true);
        tabella_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tabella_->setSelectionBehavior(QAbstractItemView::SelectRows);
        tabella_->verticalHeader()->hide();
        tabella_->setSortingEnabled(true);
        colonna->addWidget(tabella_, 3);
    }
}

void VistaTasti::imposta(const std::map<std::string, RiepilogoTasti>& tasti,
                         const std::vector<RiepilogoAlunno>& alunni, const std::string& chiave)
{
    RiepilogoTasti tutto;
    std::vector<RiepilogoTasti> perAlunno;
    QString chi;
    if (classe_) {
        for (const auto& a : alunni)
            if (const auto i = tasti.find(a.chiave); i != tasti.end()) {
                tutto.aggiungi(i->second);
                perAlunno.push_back(i->second);
            }
        chi = Testi::tr("la classe");
    } else {
        if (const auto i = tasti.find(chiave); i != tasti.end())
            tutto = i->second;
        for (const auto& a : alunni)
            if (a.chiave == chiave)
                chi = QString::fromStdString(a.nome);
    }
    if (tutto.esercizi == 0) {
        cifre_->setText(
            Testi::tr("Nessun esercizio con le battute lettera per lettera (DatiTasti.csv): "
                      "i giochi più vecchi non le scrivono."));
    } else {
        cifre_->setText(Testi::tr("%1 esercizi con le battute lettera per lettera. "
                                  "Precisione (battute giuste su tutte): %2. Tempo: %3.")
                            .arg(tutto.esercizi)
                            .arg(TestoPrecisione(tutto), TestoTempo(tutto)));
    }
    tastiera_->imposta(tutto, chi);
    elenchi_->setText(RigheElenchi(tutto, classe_ ? &perAlunno : nullptr).join(QLatin1Char('\n')));
    if (!tabella_)
        return;
    tabella_->setSortingEnabled(false);
    tabella_->setRowCount(0);
    for (const auto& a : alunni) {
        const auto i = tasti.find(a.chiave);
        if (i == tasti.end())
            continue;
        const int r = tabella_->rowCount();
        tabella_->insertRow(r);
        QStringList lettere;
        for (const auto& l : LettereDifficili(i->second, 3))
            lettere << Tradotto("Tasti", NomeTastoLeggibile(l.lettera));
        const auto precisione = i->second.precisione();
        auto* cella = new QTableWidgetItem(TestoPrecisione(i->second));
        cella->setData(Qt::UserRole, precisione ? *precisione : -1.0);
        tabella_->setItem(r, 0, new QTableWidgetItem(QString::fromStdString(a.nome)));
        tabella_->setItem(r, 1, cella);
        auto* esercizi = new QTableWidgetItem;
        esercizi->setData(Qt::DisplayRole, i->second.esercizi);
        tabella_->setItem(r, 2, esercizi);
        tabella_->setItem(r, 3, new QTableWidgetItem(TestoTempo(i->second)));
        tabella_->setItem(r, 4, new QTableWidgetItem(lettere.join(QStringLiteral(", "))));
    }
    tabella_->setSortingEnabled(true);
    tabella_->resizeColumnsToContents();
}

} // namespace tastiella
