// SPDX-License-Identifier: GPL-3.0-or-later
#include "registro/qt/DialogoObiettivi.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tastiella {
namespace {

// Reads a field as a whole number after trimming spaces. An empty field, or text that toInt
// rejects, gives nullopt, which the dialog treats as "no figure set here", so the greyed
// placeholder applies. Example: " 35 " gives 35, and "" gives nullopt.
std::optional<int> cifra(const QLineEdit* campo)
{
    bool ok = false;
    const int n = campo->text().trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// The reverse of cifra: an unset figure becomes an empty field, so the field's placeholder shows
// through.
QString testoDi(const std::optional<int>& n)
{
    return n ? QString::number(*n) : QString();
}

} // namespace

DialogoObiettivi::DialogoObiettivi(Registro& registro, const FiltroRegistro& filtro,
                                   std::vector<std::pair<std::string, std::string>> alunni,
                                   const std::string& chiave, QWidget* genitore)
    : QDialog(genitore), registro_(registro), filtro_(filtro), alunni_(std::move(alunni))
{
    setWindowTitle(tr("Obiettivi"));
    // Pupils are sorted by the name shown, not by their key, so the combo box lists them in the
    // order the teacher reads them.
    std::sort(alunni_.begin(), alunni_.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });

    auto* etichettaPer = new QLabel(tr("Obiettivi &per:"));
    per_ = new QComboBox;
    per_->setAccessibleName(tr("Obiettivi per"));
    etichettaPer->setBuddy(per_);
    // The class entry carries an empty key as its data. An empty key is what mostra, tieni and
    // salva take to mean the class scope.
    per_->addItem(tr("tutta la classe"), QString());
    for (const auto& [k, nome] : alunni_)
        per_->addItem(QString::fromStdString(nome), QString::fromStdString(k));

    spiegazione_ = new QLabel;
    spiegazione_->setWordWrap(true);
    spiegazione_->setAccessibleName(tr("Come leggere gli obiettivi"));

    auto* griglia = new QGridLayout;
    griglia->addWidget(new QLabel(tr("Livello")), 0, 0);
    griglia->addWidget(new QLabel(tr("Battute al minuto, almeno")), 0, 1);
    griglia->addWidget(new QLabel(tr("Errori per esercizio, al massimo")), 0, 2);
    // The levels are taken once, from the class's targets. The grid's rows are built from this
    // list and stay fixed when the scope changes, so mostra skips any level that has no row here.
    for (const auto& o : registro_.obiettiviPer({}, filtro_))
        livelli_.push_back(o.livello);
    int riga = 1;
    for (int livello : livelli_) {
        auto* b = new QLineEdit;
        auto* e = new QLineEdit;
        // Speed must be at least 1 and errors at least 0, each bounded by the Obiettivi limits. A
        // field may still be left empty, which means unset.
        b->setValidator(new QIntValidator(1, Obiettivi::kMassimoBattute, b));
        e->setValidator(new QIntValidator(0, Obiettivi::kMassimoErrori, e));
        b->setAccessibleName(tr("Battute al minuto almeno, livello %1").arg(livello));
        e->setAccessibleName(tr("Errori per esercizio al massimo, livello %1").arg(livello));
        griglia->addWidget(new QLabel(QString::number(livello)), riga, 0);
        griglia->addWidget(b, riga, 1);
        griglia->addWidget(e, riga, 2);
        campi_[livello] = {b, e};
        ++riga;
    }
    minuti_ = new QLineEdit;
    minuti_->setValidator(new QIntValidator(1, Obiettivi::kMassimoMinuti, minuti_));
    minuti_->setAccessibleName(tr("Minuti di esercizio a settimana"));
    auto* modulo = new QFormLayout;
    modulo->addRow(tr("&Minuti di esercizio a settimana:"), minuti_);

    auto* pulsanti = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                          QDialogButtonBox::RestoreDefaults);
    pulsanti->button(QDialogButtonBox::RestoreDefaults)->setText(tr("&Svuota"));
    pulsanti->button(QDialogButtonBox::RestoreDefaults)
        ->setAccessibleName(tr("Svuota gli obiettivi mostrati"));
    connect(pulsanti, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pulsanti, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Svuota clears only the fields on show. Nothing is kept until tieni stores them, on a change
    // of scope or on saving.
    connect(pulsanti->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this,
            [this] {
                for (auto& [livello, c] : campi_) {
                    c.first->clear();
                    c.second->clear();
                }
                minuti_->clear();
            });

    auto* sopra = new QHBoxLayout;
    sopra->addWidget(etichettaPer);
    sopra->addWidget(per_, 1);
    auto* colonna = new QVBoxLayout(this);
    colonna->addLayout(sopra);
    colonna->addWidget(spiegazione_);
    colonna->addLayout(griglia);
    colonna->addLayout(modulo);
    colonna->addWidget(pulsanti);

    // findData gives -1 when chiave matches no entry, and max with 0 falls back to the class. The
    // fields are filled before the signal below is connected, so this first selection does not run
    // tieni, which would store the still-empty fields as the class's choices.
    per_->setCurrentIndex(std::max(0, per_->findData(QString::fromStdString(chiave))));
    mostra(per_->currentData().toString().toStdString());
    // The fields on show are stored under the scope being left, which chiave_ still names, before
    // mostra switches chiave_ and refills them.
    connect(per_, &QComboBox::currentIndexChanged, this, [this] {
        tieni();
        mostra(per_->currentData().toString().toStdString());
    });
}

QLineEdit* DialogoObiettivi::battute(int livello) const
{
    const auto it = campi_.find(livello);
    return it == campi_.end() ? nullptr : it->second.first;
}

QLineEdit* DialogoObiettivi::errori(int livello) const
{
    const auto it = campi_.find(livello);
    return it == campi_.end() ? nullptr : it->second.second;
}

// Searches the pupil list linearly; a key not found is returned as it is.
std::string DialogoObiettivi::nomeDi(const std::string& chiave) const
{
    for (const auto& [k, nome] : alunni_)
        if (k == chiave)
            return nome;
    return chiave;
}

void DialogoObiettivi::mostra(const std::string& chiave)
{
    chiave_ = chiave;
    const bool classe = chiave.empty();
    spiegazione_->setText(
        classe ? tr("Un campo vuoto tiene l'obiettivo proposto dal registro (in grigio): il "
                    "primo quartile della classe a quel livello, ma non più di due terzi della "
                    "sua mediana, e mai sotto una soglia minima; per gli errori il terzo "
                    "quartile, almeno una volta e mezza la mediana.")
               : tr("Un campo vuoto tiene l'obiettivo della classe (in grigio). Gli obiettivi "
                    "scritti qui valgono solo per %1.")
                     .arg(QString::fromStdString(nomeDi(chiave))));
    spiegazione_->setAccessibleDescription(spiegazione_->text());
    Scelte lette;
    for (const auto& o : registro_.obiettiviPer(chiave, filtro_)) {
        const auto it = campi_.find(o.livello);
        if (it == campi_.end())
            continue;
        // The figures the scope set itself: the class's own for the class, the pupil's own for a
        // pupil.
        const auto& proprio = classe ? o.classe : o.alunno;
        // What applies when the field is left empty.
        const int battuteSotto =
            classe ? o.proposto.battute : o.classe.battute.value_or(o.proposto.battute);
        const int erroriSotto =
            classe ? o.proposto.errori : o.classe.errori.value_or(o.proposto.errori);
        it->second.first->setPlaceholderText(QString::number(battuteSotto));
        it->second.second->setPlaceholderText(QString::number(erroriSotto));
        // Only levels with at least one figure set are recorded, as letteNeiCampi also does, so
        // salva compares like with like.
        if (!proprio.vuoto())
            lette.livelli[o.livello] = proprio;
    }
    const auto m = registro_.minutiSettimana(chiave);
    lette.minuti = classe ? m.classe : m.alunno;
    // The minutes placeholder shows the class's minutes only for a pupil when the class has them;
    // otherwise it says there is no target.
    minuti_->setPlaceholderText(classe || !m.classe ? tr("nessun obiettivo")
                                                    : QString::number(*m.classe));
    // try_emplace keeps the first reading. iniziali_ is the baseline from a scope's first visit,
    // and scelte_ keeps what the teacher left there, so edits survive switching away and back.
    iniziali_.try_emplace(chiave, lette);
    const auto& s = scelte_.try_emplace(chiave, lette).first->second;
    // Every row is overwritten, even with an empty text, so no figure from the previous scope
    // lingers.
    for (auto& [livello, c] : campi_) {
        const auto it = s.livelli.find(livello);
        c.first->setText(it == s.livelli.end() ? QString() : testoDi(it->second.battute));
        c.second->setText(it == s.livelli.end() ? QString() : testoDi(it->second.errori));
    }
    minuti_->setText(testoDi(s.minuti));
}

// Collects the fields on show, dropping levels where both figures are empty.
DialogoObiettivi::Scelte DialogoObiettivi::letteNeiCampi() const
{
    Scelte s;
    for (const auto& [livello, c] : campi_) {
        const ObiettivoImpostato o{cifra(c.first), cifra(c.second)};
        if (!o.vuoto())
            s.livelli[livello] = o;
    }
    s.minuti = cifra(minuti_);
    return s;
}

void DialogoObiettivi::tieni()
{
    // Stores under chiave_, so it must run before mostra changes chiave_.
    scelte_[chiave_] = letteNeiCampi();
}

bool DialogoObiettivi::salva()
{
    tieni();
    // Nothing changed: the file is left as it is, or not made.
    if (std::all_of(scelte_.begin(), scelte_.end(), [&](const auto& s) {
            const auto& prima = iniziali_.at(s.first);
            return prima.livelli == s.second.livelli && prima.minuti == s.second.minuti;
        }))
        return true;
    // The callback edits the file as it is read now. Only differences from each scope's baseline
    // are applied.
    const auto errore = registro_.cambiaObiettivi([&](Obiettivi& file) {
        for (const auto& [chiave, dopo] : scelte_) {
            const auto& prima = iniziali_.at(chiave);
            // The class is addressed with an empty name and a pupil with the name shown.
            const auto nome = chiave.empty() ? std::string() : nomeDi(chiave);
            for (int livello : livelli_) {
                const auto a = prima.livelli.find(livello);
                const auto b = dopo.livelli.find(livello);
                const auto vecchio = a == prima.livelli.end() ? ObiettivoImpostato{} : a->second;
                const auto nuovo = b == dopo.livelli.end() ? ObiettivoImpostato{} : b->second;
                if (vecchio == nuovo)
                    continue;
                // Figure by figure, onto what the file holds now.
                ObiettivoImpostato ora;
                if (const auto* d = file.di(nome); d && d->livelli.count(livello))
                    ora = d->livelli.at(livello);
                if (vecchio.battute != nuovo.battute)
                    ora.battute = nuovo.battute;
                if (vecchio.errori != nuovo.errori)
                    ora.errori = nuovo.errori;
                file.imposta(nome, livello, ora);
            }
            // Minutes are written only when changed; an unset value clears them.
            if (prima.minuti != dopo.minuti)
                file.impostaMinuti(nome, dopo.minuti);
        }
    });
    // On failure the reason is shown and false is returned, so accept leaves the dialog open with
    // the edits intact.
    if (!errore.empty()) {
        QMessageBox::warning(this, tr("Obiettivi"), QString::fromStdString(errore));
        return false;
    }
    return true;
}

// The dialog closes only after a save that succeeded or had nothing to write.
void DialogoObiettivi::accept()
{
    if (salva())
        QDialog::accept();
}

} // namespace tastiella
