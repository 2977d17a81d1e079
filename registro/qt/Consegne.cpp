// SPDX-License-Identifier: GPL-3.0-or-later
#include "registro/qt/Consegne.h"

#include "results/Cassetta.h"
#include "results/FilePosix.h"

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStringList>
#include <QWidget>

#include <exception>

namespace tastiella {

// What one background round finds. It is filled on the worker thread and read on this object's
// thread once the thread has finished. The archive is held through a shared pointer so it can be
// handed on with consegneLette.
struct ConsegneRegistro::Esito {
    EsitoRaccolta raccolta;
    EsitoRicostruzione mancanti;
    EsitoRicostruzione ripristino;
    bool ripristinato = false;
    std::shared_ptr<std::vector<Consegna>> archivio = std::make_shared<std::vector<Consegna>>();
    std::string erroreArchivio;
    std::vector<std::string> messeDaParte;
};

ConsegneRegistro::ConsegneRegistro(QWidget* finestra) : QObject(finestra), finestra_(finestra)
{
    // Stays hidden until a folder with a drop box is followed.
    etichetta_ = new QLabel;
    etichetta_->setAccessibleName(tr("Consegne degli alunni"));
    etichetta_->hide();
    // Drops come one by one as pupils finish: one round after a burst.
    ritardo_.setSingleShot(true);
    // QTimer::start restarts a running timer, so each directory change within a second pushes the
    // round back, and a burst of drops makes one round.
    ritardo_.setInterval(1000);
    connect(&ritardo_, &QTimer::timeout, this, &ConsegneRegistro::raccogliOra);
    connect(&osservatore_, &QFileSystemWatcher::directoryChanged, &ritardo_,
            qOverload<>(&QTimer::start));
    // A share does not tell this machine what others drop: a look now and then.
    periodico_.setInterval(kIntervalloMs);
    connect(&periodico_, &QTimer::timeout, this, &ConsegneRegistro::raccogliOra);
}

// Waits for a round still running, so the worker thread is not left running once this object is
// gone.
ConsegneRegistro::~ConsegneRegistro()
{
    if (lavoro_)
        lavoro_->wait();
}

QMenu* ConsegneRegistro::menu(QMenuBar* barra)
{
    auto* m = barra->addMenu(tr("&Consegne"));
    connect(m->addAction(tr("&Raccogli le consegne adesso")), &QAction::triggered, this,
            &ConsegneRegistro::raccogliOra);
    connect(m->addAction(tr("Consegne &messe da parte…")), &QAction::triggered, this,
            &ConsegneRegistro::mostraMesseDaParte);
    connect(m->addAction(tr("R&ipristina le righe mancanti…")), &QAction::triggered, this,
            &ConsegneRegistro::ripristina);
    return m;
}

// Following the same folder again does nothing. Otherwise the warned count, the set-aside list and
// the watched paths are reset, and with no drop box the periodic look stops and the label hides.
void ConsegneRegistro::segui(const QString& cartella)
{
    if (cartella == cartella_)
        return;
    cartella_ = cartella;
    FilePosix fs;
    cassetta_ = !cartella.isEmpty() && HaCassetta(fs, cartella.toStdString());
    mancantiDetti_ = 0;
    messeDaParte_.clear();
    if (!osservatore_.directories().isEmpty())
        osservatore_.removePaths(osservatore_.directories());
    etichetta_->setVisible(cassetta_);
    if (!cassetta_) {
        periodico_.stop();
        return;
    }
    const QString cassetta = QDir(cartella).filePath(
        QString::fromUtf8(kCartellaConsegne.data(), int(kCartellaConsegne.size())));
    osservatore_.addPath(cassetta); // only where this account may read it
    periodico_.start();
    etichetta_->setText(tr("Consegne: raccolta in corso…"));
    // The first round starts at once rather than waiting for a change or the timer.
    giro(false);
}

void ConsegneRegistro::raccogliOra()
{
    if (cassetta_)
        giro(false);
}

// Only one worker runs at a time. A request during a run is remembered, with its restore flag ORed
// in so a restore asked mid-run is not lost, and a single further round follows when the current
// one ends.
void ConsegneRegistro::giro(bool ripristina)
{
    if (lavoro_) {
        ancora_ = true;
        ripristinaDopo_ = ripristinaDopo_ || ripristina;
        return;
    }
    auto esito = std::make_shared<Esito>();
    const std::string cartella = cartella_.toStdString();
    // A restore runs before the rest, so the missing-row count taken afterwards is read on the
    // restored tables. Any exception becomes the gathering error, so the finished handler still
    // gets a result.
    auto* lavoro = QThread::create([esito, cartella, ripristina] {
        try {
            FilePosix fs;
            if (ripristina) {
                esito->ripristino = Ricostruisci(fs, cartella, true);
                esito->ripristinato = true;
            }
            esito->raccolta = Raccogli(fs, cartella);
            *esito->archivio = LeggiArchivio(fs, cartella, esito->erroreArchivio);
            esito->mancanti = Ricostruisci(fs, cartella, false);
            esito->messeDaParte = LeggiMesseDaParte(fs, cartella);
        } catch (const std::exception& e) {
            esito->raccolta.errore = std::string("errore inatteso: ") + e.what();
        } catch (...) {
            esito->raccolta.errore = "errore inatteso";
        }
    });
    // The folder at start is kept so a result for a folder no longer followed (segui called
    // meanwhile) is dropped, though a pending round still runs.
    const QString questa = cartella_;
    connect(lavoro, &QThread::finished, this, [this, lavoro, esito, questa] {
        lavoro->deleteLater();
        // Cleared before the pending round, else giro would only set ancora_ again.
        lavoro_ = nullptr;
        if (questa == cartella_)
            finito(*esito);
        if (ancora_) {
            ancora_ = false;
            const bool r = ripristinaDopo_;
            ripristinaDopo_ = false;
            giro(r);
        }
        emit giroFinito();
    });
    lavoro_ = lavoro;
    lavoro->start(QThread::LowPriority);
}

void ConsegneRegistro::finito(const Esito& e)
{
    messeDaParte_ = e.messeDaParte;
    // The tables are signalled as changed only when rows were added, by gathering or by restoring.
    if (e.raccolta.raccolte > 0 || e.ripristino.aggiunte > 0)
        emit tabelleCambiate();
    emit consegneLette(e.archivio);

    QStringList parti;
    // The count shown as gathered is the size of the whole archive.
    parti << tr("Consegne: %n raccolte", nullptr, static_cast<int>(e.archivio->size()));
    if (!messeDaParte_.empty())
        parti << tr("%n messe da parte", nullptr, static_cast<int>(messeDaParte_.size()));
    if (e.raccolta.restano > 0)
        parti << tr("%n in attesa", nullptr, e.raccolta.restano);
    if (e.mancanti.mancanti > 0)
        parti << tr("%n righe mancano dalle tabelle", nullptr, e.mancanti.mancanti);
    QString testo = parti.join(QStringLiteral(" · "));
    if (!e.raccolta.ok())
        testo += tr(" · raccolta non riuscita: %1").arg(QString::fromStdString(e.raccolta.errore));
    etichetta_->setText(testo);
    etichetta_->setToolTip(e.erroreArchivio.empty()
                               ? QString()
                               : tr("Archivio: %1").arg(QString::fromStdString(e.erroreArchivio)));

    if (e.ripristinato) {
        // Opened without blocking and deleted when closed, so the periodic rounds go on while it
        // is shown.
        auto* box = new QMessageBox(
            e.ripristino.ok() ? QMessageBox::Information : QMessageBox::Warning,
            e.ripristino.ok() ? tr("Righe ripristinate") : tr("Righe non ripristinate"),
            e.ripristino.ok() ? tr("%n righe rimesse nelle tabelle dall'archivio.", nullptr,
                                   e.ripristino.aggiunte)
                              : tr("Il ripristino non è riuscito: %1")
                                    .arg(QString::fromStdString(e.ripristino.errore)),
            QMessageBox::Ok, finestra_);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
    // Rows removed or changed since they were gathered: said once for each
    // new loss, with the offer to put them back.
    if (e.mancanti.mancanti > mancantiDetti_ && !e.ripristinato) {
        // The count already warned about keeps each round from asking again: with 3 rows warned, a
        // round still finding 3 says nothing, and one finding 5 warns again. A round that restored
        // never warns.
        mancantiDetti_ = e.mancanti.mancanti;
        auto* box = new QMessageBox(
            QMessageBox::Warning, tr("Righe mancanti"),
            tr("Nelle tabelle della classe mancano %n righe di risultati consegnati: qualcuno "
               "le ha tolte o cambiate. L'archivio delle consegne le ha ancora.\n\n"
               "Rimetterle in fondo alle tabelle?",
               nullptr, e.mancanti.mancanti),
            QMessageBox::NoButton, finestra_);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->addButton(tr("&Ripristina"), QMessageBox::AcceptRole);
        box->addButton(tr("&Non ora"), QMessageBox::RejectRole);
        // Accepting starts a round that restores first; "Non ora" leaves the count recorded, so
        // only a larger loss asks again.
        connect(box, &QMessageBox::accepted, this, [this] { giro(true); });
        box->open();
    }
    // Once nothing is missing the count is reset, so any later loss, even a smaller one, warns
    // again.
    if (e.mancanti.mancanti == 0)
        mancantiDetti_ = 0;
}

// Shows the list from the latest round, names in the details; modal, unlike the boxes from finito.
void ConsegneRegistro::mostraMesseDaParte()
{
    QStringList righe;
    for (const auto& r : messeDaParte_)
        righe << QString::fromStdString(r);
    QMessageBox box(QMessageBox::Information, tr("Consegne messe da parte"),
                    messeDaParte_.empty()
                        ? tr("Nessuna consegna messa da parte.")
                        : tr("%n file nella cartella delle consegne non sono risultati del gioco "
                             "(o non dell'account che li ha lasciati): non entrano nelle tabelle.",
                             nullptr, static_cast<int>(messeDaParte_.size())),
                    QMessageBox::Ok, finestra_);
    box.setDetailedText(righe.join(QLatin1Char('\n')));
    box.exec();
}

void ConsegneRegistro::ripristina()
{
    // Needs only a followed folder; whether it has a drop box is not checked here.
    if (cartella_.isEmpty())
        return;
    if (QMessageBox::question(finestra_, tr("Ripristina le righe mancanti"),
                              tr("Rimettere in fondo alle tabelle le righe dell'archivio delle "
                                 "consegne che non ci sono più? Le righe presenti restano come "
                                 "sono.")) == QMessageBox::Yes)
        giro(true);
}

} // namespace tastiella
