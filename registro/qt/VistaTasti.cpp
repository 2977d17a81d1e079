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
    // Gives Testi a tr() that files these texts under the "VistaTasti" context.
    Q_DECLARE_TR_FUNCTIONS(VistaTasti)
};

QString minuti(qint64 secondi)
{
    // Rounds to the nearest minute: 89 s gives (89 + 30) / 60 = 1, and 90 s gives 2.
    return Testi::tr("%1 min").arg((secondi + 30) / 60);
}

// A label whose text a screen reader hears after what it is.
void scrivi(QLabel* etichetta, const QString& cosa, const QString& testo)
{
    etichetta->setText(testo);
    QString parole = testo;
    // The label shows one figure per line; a screen reader gets them joined by "; ", with the name
    // led by what the label holds.
    parole.replace(QLatin1Char('\n'), QStringLiteral("; "));
    etichetta->setAccessibleName(cosa + QStringLiteral(": ") + parole);
    etichetta->setAccessibleDescription(parole);
}

// A cell sorted by a number, not by its text ("9%" after "89%").
class CellaNumerica : public QTableWidgetItem {
public:
    CellaNumerica(const QString& testo, double valore) : QTableWidgetItem(testo)
    {
        // The number is kept under RuoloOrdine, so the shown text can carry a "%" or "–" and the
        // row still sorts by value.
        setData(RuoloOrdine, valore);
        setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    bool operator<(const QTableWidgetItem& altra) const override
    {
        return data(RuoloOrdine).toDouble() < altra.data(RuoloOrdine).toDouble();
    }
};

std::int64_t secondiIn(const std::vector<std::pair<int, std::int64_t>>& v, int chiave)
{
    // v must be sorted by key, ascending, for lower_bound. A key that is absent gives 0: looking
    // up 202604 in {(202603, 1200)} returns 0.
    const auto i = std::lower_bound(v.begin(), v.end(), chiave,
                                    [](const auto& x, int k) { return x.first < k; });
    return i != v.end() && i->first == chiave ? i->second : 0;
}

// After the texts: lupdate loses the file's context after a "std::" here.
constexpr std::size_t kQuanteLettere = 5;
constexpr std::size_t kQuanteConfusioni = 5;

} // namespace

// Takes the last entry of each vector as that pupil's latest, and keeps the largest across pupils;
// yyyymmdd and yyyymm numbers compare in date order. An empty map gives zeros.
Periodo UltimoPeriodo(const std::map<std::string, RiepilogoTasti>& tasti)
{
    Periodo p;
    for (const auto& [chiave, r] : tasti) {
        if (!r.secondiPerSettimana.empty())
            p.settimana = std::max(p.settimana, r.secondiPerSettimana.back().first);
        if (!r.secondiPerMese.empty())
            p.mese = std::max(p.mese, r.secondiPerMese.back().first);
    }
    return p;
}

QString TestoPrecisione(const RiepilogoTasti& r)
{
    const auto p = r.precisione();
    // A missing accuracy, when there is no keystroke, gives "–"; otherwise the percentage is
    // rounded half up.
    return p ? QStringLiteral("%1%").arg(static_cast<int>(*p * 100 + 0.5)) : QStringLiteral("–");
}

std::int64_t SecondiSettimana(const RiepilogoTasti& r, const Periodo& periodo)
{
    return secondiIn(r.secondiPerSettimana, periodo.settimana);
}

QString TestoTempo(const RiepilogoTasti& r, const Periodo& periodo,
                   std::optional<int> obiettivoMinuti)
{
    // Only the month is checked: zero means no period was found among the summaries.
    if (periodo.mese == 0)
        return QStringLiteral("–");
    const QString settimana = QString::fromStdString(GiornoEMese(periodo.settimana));
    // yyyymm becomes month/year, padded to two digits: 202603 gives "03/2026".
    const QString mese = QStringLiteral("%1/%2")
                             .arg(periodo.mese % 100, 2, 10, QLatin1Char('0'))
                             .arg(periodo.mese / 100);
    // A pupil with no time in that week shows "0 min", not a dash.
    const QString inSettimana = minuti(SecondiSettimana(r, periodo));
    const QString inMese = minuti(secondiIn(r.secondiPerMese, periodo.mese));
    if (obiettivoMinuti)
        return Testi::tr("%1 nella settimana dal %2 (obiettivo %3 min), %4 nel mese %5")
            .arg(inSettimana, settimana)
            .arg(*obiettivoMinuti)
            .arg(inMese, mese);
    return Testi::tr("%1 nella settimana dal %2, %3 nel mese %4")
        .arg(inSettimana, settimana, inMese, mese);
}

QString TestoEsclusi(const RiepilogoTasti& r)
{
    if (r.esclusi == 0)
        return {};
    if (r.esclusi == 1)
        return Testi::tr("1 esercizio non credibile (più tasti sbagliati delle lettere delle sue "
                         "frasi) è escluso da lettere e precisione.");
    return Testi::tr("%1 esercizi non credibili (più tasti sbagliati delle lettere delle loro "
                     "frasi) sono esclusi da lettere e precisione.")
        .arg(r.esclusi);
}

QStringList RigheElenchi(const RiepilogoTasti& r, const std::vector<RiepilogoTasti>* alunni)
{
    QStringList righe;
    // In the class view, the hardest letters come from the per-pupil summaries and use the class
    // threshold; the confusions always come from r, which there is the class total.
    const auto difficili = alunni ? LettereDifficiliClasse(*alunni, kQuanteLettere)
                                  : LettereDifficili(r, kQuanteLettere);
    righe << Testi::tr("Lettere più difficili:");
    for (const auto& riga : RigheLettereDifficili(difficili, alunni != nullptr))
        righe << QStringLiteral("  ") + Tradotto(riga);
    // The fallback line names whichever threshold was applied, so an empty list is explained.
    if (difficili.empty())
        righe << Testi::tr("  nessuna lettera chiesta almeno %1 volte con errori")
                     .arg(alunni ? kMinimoChiesteClasse : kMinimoChiesteAlunno);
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
    // Reached with Tab and read aloud like any other field.
    cifre_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Lets Tab reach the label, so the figures are read aloud like any other field.
    cifre_->setFocusPolicy(Qt::StrongFocus);
    cifre_->setAccessibleName(classe ? Testi::tr("Precisione e tempo della classe")
                                     : Testi::tr("Precisione e tempo dell'alunno"));
    colonna->addWidget(cifre_);
    auto* riga = new QHBoxLayout;
    tastiera_ = new TastieraErrori(this);
    // The class's keyboard needs more asks before a key is coloured, since it sums many pupils.
    tastiera_->setMinimo(classe ? kMinimoChiesteClasse : kMinimoChiesteAlunno);
    riga->addWidget(tastiera_, 3);
    elenchi_ = new QLabel(this);
    elenchi_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    elenchi_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    elenchi_->setFocusPolicy(Qt::StrongFocus);
    elenchi_->setAccessibleName(Testi::tr("Lettere più difficili e confusioni"));
    riga->addWidget(elenchi_, 2);
    // In the class view the keyboard row gets 2 of 5 shares of the height, and the table gets 3.
    colonna->addLayout(riga, classe ? 2 : 1);
    if (classe) {
        // Only the class view has the table. tabella_ stays null otherwise, and imposta stops
        // before filling it.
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
                         const std::vector<RiepilogoAlunno>& alunni, const std::string& chiave,
                         const Registro::StatoTasti& stato)
{
    RiepilogoTasti tutto;
    std::vector<RiepilogoTasti> perAlunno;
    QString chi;
    const Periodo periodo = UltimoPeriodo(tasti);
    std::optional<int> obiettivo;
    if (classe_) {
        // Sums only the pupils listed in alunni who have a summary. Summaries of pupils left out
        // by the filters are ignored, and pupils without one are skipped.
        for (const auto& a : alunni)
            if (const auto i = tasti.find(a.chiave); i != tasti.end()) {
                tutto.aggiungi(i->second);
                perAlunno.push_back(i->second);
            }
        chi = Testi::tr("la classe");
    } else {
        // A pupil without a summary keeps an empty one, and so gets the no-exercise texts; chi
        // stays empty if the key is not in alunni.
        if (const auto i = tasti.find(chiave); i != tasti.end())
            tutto = i->second;
        for (const auto& a : alunni)
            if (a.chiave == chiave)
                chi = QString::fromStdString(a.nome);
        // The goal appears only in the pupil view here; the table asks for each pupil's goal on
        // its own.
        if (obiettivo_)
            obiettivo = obiettivo_(chiave);
    }
    const QString cosa = classe_ ? Testi::tr("Precisione e tempo della classe")
                                 : Testi::tr("Precisione e tempo dell'alunno");
    QString testo;
    // The reasons for having no figures are tried in order: no third table at all, then a table
    // with no readable row, then filters that leave nothing.
    if (tutto.esercizi > 0) {
        testo = Testi::tr("%1 esercizi con le battute lettera per lettera. "
                          "Precisione (battute giuste su tutte): %2. Tempo: %3.")
                    .arg(tutto.esercizi)
                    .arg(TestoPrecisione(tutto), TestoTempo(tutto, periodo, obiettivo));
    } else if (!stato.esiste) {
        testo = Testi::tr("Nessun esercizio con le battute lettera per lettera: manca "
                          "DatiTasti.csv, che i giochi più vecchi non scrivono.");
    } else if (stato.righe == 0 && stato.illeggibili > 0) {
        testo = Testi::tr("DatiTasti.csv non ha righe leggibili: le sue righe non sono "
                          "esercizi del gioco (tagliate o scritte da altri) e sono saltate.");
    } else {
        testo = Testi::tr("Nessun esercizio con le battute lettera per lettera con questi "
                          "filtri.");
    }
    if (const QString esclusi = TestoEsclusi(tutto); !esclusi.isEmpty())
        testo += QLatin1Char(' ') + esclusi;
    if (stato.illeggibili > 0)
        testo +=
            QLatin1Char(' ') + (stato.illeggibili == 1
                                    ? Testi::tr("DatiTasti.csv: 1 riga illeggibile, saltata.")
                                    : Testi::tr("DatiTasti.csv: %1 righe illeggibili, saltate.")
                                          .arg(stato.illeggibili));
    scrivi(cifre_, cosa, testo);
    tastiera_->imposta(tutto, chi);
    scrivi(elenchi_, Testi::tr("Lettere più difficili e confusioni"),
           RigheElenchi(tutto, classe_ ? &perAlunno : nullptr).join(QLatin1Char('\n')));
    if (!tabella_)
        return;
    // Sorting is turned off while filling; with it on, a row can move after its first cell is set,
    // and the next cells would land in another row.
    tabella_->setSortingEnabled(false);
    // Clears the earlier pupils' items before the new rows are made.
    tabella_->setRowCount(0);
    // The loop below visits the same pupils that filled perAlunno, so r reaches this count;
    // setRowCount(r) later keeps the two in step.
    tabella_->setRowCount(static_cast<int>(perAlunno.size()));
    int r = 0;
    for (const auto& a : alunni) {
        const auto i = tasti.find(a.chiave);
        if (i == tasti.end())
            continue;
        const RiepilogoTasti& t = i->second;
        QStringList lettere;
        // Three letters per pupil, to keep the last column short.
        for (const auto& l : LettereDifficili(t, 3))
            lettere << Tradotto("Tasti", NomeTastoLeggibile(l.lettera));
        const auto precisione = t.precisione();
        const auto obiettivoAlunno = obiettivo_ ? obiettivo_(a.chiave) : std::nullopt;
        tabella_->setItem(r, 0, new QTableWidgetItem(QString::fromStdString(a.nome)));
        tabella_->setItem(r, 1,
                          new CellaNumerica(TestoPrecisione(t), precisione ? *precisione : -1.0));
        tabella_->setItem(r, 2, new CellaNumerica(QString::number(t.esercizi), t.esercizi));
        // The time cell sorts by the seconds in the latest week, not by the month; its text is
        // realigned to the left because it is a sentence.
        auto* tempo = new CellaNumerica(TestoTempo(t, periodo, obiettivoAlunno),
                                        static_cast<double>(SecondiSettimana(t, periodo)));
        tempo->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        tabella_->setItem(r, 3, tempo);
        tabella_->setItem(r, 4, new QTableWidgetItem(lettere.join(QStringLiteral(", "))));
        ++r;
    }
    tabella_->setRowCount(r);
    // Turning sorting back on re-sorts by the column the user last chose.
    tabella_->setSortingEnabled(true);
    // The last column already stretches, so only the first three are fitted to their contents.
    tabella_->resizeColumnToContents(0);
    tabella_->resizeColumnToContents(1);
    tabella_->resizeColumnToContents(2);
}

} // namespace tastiella
