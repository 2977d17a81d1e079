// SPDX-License-Identifier: GPL-3.0-or-later
// The register window's menus and what their actions do: open, export and
// print, merge and part pupils, the targets, the guide.
#include "registro/qt/FinestraRegistro.h"

#include "registro/qt/Consegne.h"
#include "registro/qt/DialogoObiettivi.h"
#include "registro/qt/Guida.h"
#include "registro/qt/ModelliRegistro.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>

namespace tastiella {

// Builds the window's menu bar and carries out what its actions do. Each action is connected to a
// slot: file actions go to esporta_, pupil actions to the methods below, and consegne_ adds its
// own menu. Merging reads the pupils chosen in the class table, matches their keys against tutti_,
// and asks which spelling stays. It then merges every other key into that one through registro_
// and refills the views. doppioni offers similar-looking pairs, selects the chosen pair's rows
// through ordine_ and then reuses unisci, so it shares that method's selection rules.
void FinestraRegistro::costruisciMenu()
{
    auto* file = menuBar()->addMenu(tr("&File"));
    // Takes the slot as auto, so member-function pointers and lambdas both work. An empty key
    // sequence leaves the action without a shortcut. The action is returned so that the caller can
    // keep it.
    auto aggiungi = [this](QMenu* menu, const QString& testo, auto slot,
                           const QKeySequence& tasti = {}) {
        auto* a = menu->addAction(testo);
        if (!tasti.isEmpty())
            a->setShortcut(tasti);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    aggiungi(file, tr("&Apri cartella del corso…"), &FinestraRegistro::scegliCartella,
             QKeySequence::Open);
    aggiungi(file, tr("A&ggiorna"), &FinestraRegistro::aggiornaDaiFile, QKeySequence::Refresh);
    file->addSeparator();
    aggiungi(
        file, tr("&Esporta la tabella in CSV…"), [this] { esporta_.esportaCsv(); },
        QKeySequence(QStringLiteral("Ctrl+E")));
    aggiungi(
        file, tr("S&tampa il resoconto della classe…"), [this] { esporta_.stampaClasse(); },
        QKeySequence::Print);
    aggiungi(
        file, tr("Salva il resoconto della classe in &PDF…"), [this] { esporta_.pdfClasse(); },
        QKeySequence(QStringLiteral("Ctrl+Shift+P")));
    // Kept in members because the two pupil-card actions are enabled and disabled one by one; both
    // start disabled at the end of this method.
    azioneScheda_ =
        aggiungi(file, tr("Stampa la sc&heda dell'alunno…"), [this] { esporta_.stampaScheda(); });
    azionePdfScheda_ = aggiungi(file, tr("Salva la scheda dell'alunno in P&DF…"),
                                [this] { esporta_.pdfScheda(); });
    file->addSeparator();
    aggiungi(file, tr("E&sci"), &QWidget::close, QKeySequence::Quit);

    auto* alunni = menuBar()->addMenu(tr("Al&unni"));
    aggiungi(
        alunni, tr("&Cerca"),
        [this] {
            // Switches to tab 0 before giving focus to the search field. Selecting its text means
            // the next keys typed replace the old search.
            schede_->setCurrentIndex(0);
            cerca_->setFocus();
            cerca_->selectAll();
        },
        QKeySequence::Find);
    aggiungi(alunni, tr("&Unisci gli alunni scelti…"), &FinestraRegistro::unisci,
             QKeySequence(QStringLiteral("Ctrl+U")));
    azioneSepara_ = aggiungi(alunni, tr("&Separa l'alunno…"), &FinestraRegistro::separa);
    aggiungi(alunni, tr("&Possibili doppioni…"), &FinestraRegistro::doppioni);
    aggiungi(alunni, tr("&Obiettivi…"), [this] { obiettivi({}); });
    alunni->addSeparator();
    aggiungi(
        alunni, tr("Alunno s&uccessivo"), [this] { alunnoVicino(1); },
        QKeySequence(QStringLiteral("Alt+Right")));
    aggiungi(
        alunni, tr("Alunno p&recedente"), [this] { alunnoVicino(-1); },
        QKeySequence(QStringLiteral("Alt+Left")));

    consegne_->menu(menuBar());

    auto* aiuto = menuBar()->addMenu(tr("Aiu&to"));
    aggiungi(
        aiuto, tr("&Guida del registro"), [this] { MostraGuida(this, IndirizzoGuidaRegistro()); },
        QKeySequence(Qt::Key_F1));
    aggiungi(aiuto, tr("Guida per l'&insegnante (installare, laboratorio, anno scolastico)"),
             [this] { MostraGuida(this); });
    aggiungi(aiuto, tr("&Informazioni sul Registro di Tastiella"), &FinestraRegistro::informazioni);
    azioneScheda_->setEnabled(false);
    azionePdfScheda_->setEnabled(false);
}

void FinestraRegistro::scegliCartella()
{
    const QString scelta =
        QFileDialog::getExistingDirectory(this, tr("Apri la cartella del corso"),
                                          cartella().isEmpty() ? QDir::homePath() : cartella());
    if (!scelta.isEmpty())
        apri(scelta);
}

void FinestraRegistro::unisci()
{
    if (!registro_)
        return;
    const auto scelti = alunniScelti();
    // A merge needs at least two keys: one that stays and at least one that is folded into it.
    if (scelti.size() < 2) {
        QMessageBox::information(
            this, tr("Unisci alunni"),
            tr("Scegli nella tabella della classe almeno due nomi dello stesso alunno "
               "(Maiuscolo o Ctrl con le frecce e la barra spaziatrice, o Ctrl+clic)."));
        return;
    }
    QStringList nomi;
    // The spelling with the most exercises is proposed: the one the pupil
    // writes, usually.
    int proposto = 0, piu = -1;
    // Each chosen key adds the name of each entry in tutti_ that has that key. proposto is the
    // position of the name with the most exercises, and ties keep the first because the test is
    // strictly greater. For example, with exercises 3, 10 and 10 the dialog proposes the second
    // name.
    for (const auto& k : scelti)
        for (const auto& a : tutti_)
            if (a.chiave == k) {
                if (a.esercizi > piu) {
                    piu = a.esercizi;
                    proposto = static_cast<int>(nomi.size());
                }
                nomi << daStd(a.nome);
            }
    bool ok = false;
    const QString resta = QInputDialog::getItem(
        this, tr("Unisci alunni"),
        tr("Sono lo stesso alunno: %1.\nQuale nome resta?").arg(nomi.join(QStringLiteral(", "))),
        nomi, proposto, false, &ok);
    if (!ok)
        return;
    // The position of the chosen name in nomi is used as a position in scelti. The two match when
    // each chosen key appears exactly once in tutti_. indexOf returns the first name that is equal
    // to the chosen one.
    const auto k = scelti[static_cast<std::size_t>(nomi.indexOf(resta))];
    // Every other key is merged into k one at a time. The loop stops at the first error, and
    // merges already done are kept.
    for (const auto& u : scelti) {
        if (u == k)
            continue;
        if (const auto errore = registro_->unisci(u, k); !errore.empty()) {
            QMessageBox::warning(this, tr("Unisci alunni"), daStd(errore));
            break;
        }
    }
    // Both the levels and the class table are refilled even after an error, because some merges
    // may already have happened.
    riempiLivelli();
    riempi();
}

void FinestraRegistro::separa()
{
    if (!registro_)
        return;
    auto scelti = alunniScelti();
    // With nothing selected, the pupil shown on tab 1 is used instead, if one is shown there.
    if (scelti.empty() && schede_->currentIndex() == 1 && alunnoMostrato())
        scelti.push_back(chiaveAlunno_);
    const RiepilogoAlunno* a = nullptr;
    for (const auto& x : tutti_)
        if (scelti.size() == 1 && x.chiave == scelti[0])
            a = &x;
    // Only a pupil with other spellings merged into it has anything to part.
    if (!a || a->altriNomi.empty()) {
        QMessageBox::information(this, tr("Separa l'alunno"),
                                 tr("Scegli un alunno che hai unito ad altri nomi."));
        return;
    }
    if (QMessageBox::question(this, tr("Separa l'alunno"),
                              tr("Annullo le unioni di «%1»?").arg(daStd(a->nome))) !=
        QMessageBox::Yes)
        return;
    // Refills even after an error, since the register may have changed in part.
    if (const auto errore = registro_->separa(a->chiave); !errore.empty())
        QMessageBox::warning(this, tr("Separa l'alunno"), daStd(errore));
    riempi();
}

void FinestraRegistro::obiettivi(const std::string& chiave)
{
    if (!registro_)
        return;
    // The dialog gets every pupil as (key, name) pairs. An empty chiave, as passed from the menu,
    // preselects no pupil.
    std::vector<std::pair<std::string, std::string>> alunni;
    for (const auto& a : tutti_)
        alunni.emplace_back(a.chiave, a.nome);
    DialogoObiettivi dialogo(*registro_, filtro(), std::move(alunni), chiave, this);
    // The table is refilled only when the dialog is accepted.
    if (dialogo.exec() == QDialog::Accepted)
        riempi();
}

void FinestraRegistro::doppioni()
{
    if (!registro_)
        return;
    std::vector<std::pair<std::string, std::string>> nomi;
    for (const auto& a : tutti_)
        nomi.emplace_back(a.chiave, a.nome);
    const auto coppie = PossibiliDoppioni(nomi);
    if (coppie.empty()) {
        QMessageBox::information(this, tr("Possibili doppioni"),
                                 tr("Nessun nome somiglia a un altro."));
        return;
    }
    QStringList voci;
    // One line per pair: the first name, the second name and the reason, translated in the context
    // "Alunni".
    for (const auto& c : coppie)
        voci << QStringLiteral("%1  —  %2 (%3)")
                    .arg(daStd(c.primo), daStd(c.secondo), Tradotto("Alunni", c.perche));
    bool ok = false;
    const QString scelta = QInputDialog::getItem(
        this, tr("Possibili doppioni"),
        tr("Questi nomi si somigliano: scegli una coppia per unirla se è lo stesso "
           "alunno."),
        voci, 0, false, &ok);
    if (!ok)
        return;
    // voci was built from coppie in the same order, so the index of the chosen line is the index
    // of its pair.
    const auto& c = coppie[static_cast<std::size_t>(voci.indexOf(scelta))];
    // The pair chosen in the class table, then the usual merge.
    schede_->setCurrentIndex(0);
    cerca_->clear();
    daSeguire_->setChecked(false);
    auto* selezione = tabella_->selectionModel();
    selezione->clearSelection();
    for (int r = 0; r < ordine_->rowCount(); ++r) {
        const auto i = ordine_->index(r, 0);
        const auto k = i.data(RuoloChiave).toString().toStdString();
        if (k == c.chiavePrimo || k == c.chiaveSecondo)
            selezione->select(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    unisci();
}

void FinestraRegistro::mostraIlleggibili()
{
    if (!registro_)
        return;
    const auto righe = registro_->illeggibili();
    QStringList testo;
    // Each unreadable line is a message, translated here and listed in the box's detailed text.
    for (const auto& r : righe)
        testo << Tradotto(r);
    QMessageBox box(QMessageBox::Information, tr("Righe illeggibili"),
                    tr("Queste righe non sono risultati del gioco (tagliate, "
                       "incomplete o scritte da altri): il registro le salta."),
                    QMessageBox::Ok, this);
    box.setDetailedText(testo.join(QLatin1Char('\n')));
    box.exec();
}

void FinestraRegistro::informazioni()
{
    // The version shown is the application's version, placed into %1 after translation.
    QMessageBox::about(
        this, tr("Registro di Tastiella"),
        tr("<p><b>Registro di Tastiella</b> %1</p>"
           "<p>I risultati di una classe a colpo d'occhio: legge i file DatiLett.csv "
           "e DatiLett.txt della cartella del corso senza mai modificarli.</p>"
           "<p>Licenza GPL-3.0 o successiva.</p>")
            .arg(QApplication::applicationVersion()));
}

} // namespace tastiella
