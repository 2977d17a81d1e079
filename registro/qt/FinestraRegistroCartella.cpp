// SPDX-License-Identifier: GPL-3.0-or-later
// The register window's course folder: opening it (a large one read in a
// worker) and keeping up with what the pupils append while they play.
#include "registro/qt/FinestraRegistro.h"

#include "registro/qt/Consegne.h"
#include "registro/qt/ModelliRegistro.h"
#include "results/Righe.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>

namespace tastiella {
namespace {

constexpr int kRitardoMs = 250;
constexpr int kSguardoMs = 5000;

} // namespace

void FinestraRegistro::preparaSorveglianza()
{
    // Pupils finish in bursts; one read after the burst is enough.
    ritardo_.setSingleShot(true);
    ritardo_.setInterval(kRitardoMs);
    connect(&ritardo_, &QTimer::timeout, this, &FinestraRegistro::aggiornaDaiFile);
    connect(&osservatore_, &QFileSystemWatcher::fileChanged, &ritardo_,
            qOverload<>(&QTimer::start));
    connect(&osservatore_, &QFileSystemWatcher::directoryChanged, &ritardo_,
            qOverload<>(&QTimer::start));
    // File watching sees what this machine writes, but not always what other
    // machines append to a shared network folder (SMB, NFS): a look every few
    // seconds, which reads only the new bytes, catches those too.
    sguardo_.setInterval(kSguardoMs);
    connect(&sguardo_, &QTimer::timeout, this, &FinestraRegistro::aggiornaDaiFile);
}

bool FinestraRegistro::apri(const QString& cartella, qint64 sottofondoDa)
{
    const QFileInfo info(cartella);
    if (!info.isDir())
        return false;
    auto nuovo = std::make_shared<Registro>(info.absoluteFilePath().toStdString());
    const int questa = ++aperture_;
    registro_.reset();
    chiaveAlunno_.clear();
    setWindowTitle(
        tr("Registro di Tastiella — %1").arg(QDir::toNativeSeparators(info.absoluteFilePath())));
    qint64 byte = 0;
    for (const auto& f : QDir(info.absoluteFilePath()).entryInfoList(QDir::Files))
        if (f.fileName().compare(daStd(std::string(kFileCsv)), Qt::CaseInsensitive) == 0 ||
            f.fileName().compare(daStd(std::string(kFileTesto)), Qt::CaseInsensitive) == 0)
            byte += f.size();
    if (byte < sottofondoDa) {
        nuovo->aggiorna();
        aperto(std::move(nuovo));
        return true;
    }
    modello_->imposta({});
    modelloStoria_->imposta({});
    scrivi(
        stato_, tr("Stato del registro"),
        tr("Lettura dei risultati di %1…").arg(QDir::toNativeSeparators(info.absoluteFilePath())));
    avanzamento_->store(0);
    barra_->setValue(0);
    barra_->show();
    auto avanzamento = avanzamento_;
    auto* lettura = QThread::create([nuovo, avanzamento] {
        try {
            nuovo->aggiorna([&](std::uint64_t letti, std::uint64_t tutti) {
                avanzamento->store(tutti == 0 ? 1000 : static_cast<int>(letti * 1000 / tutti));
            });
        } catch (const std::exception& e) {
            qWarning("tastiella-registro: lettura interrotta: %s", e.what());
        } catch (...) {
            qWarning("tastiella-registro: lettura interrotta");
        }
    });
    connect(lettura, &QThread::finished, this, [this, lettura, nuovo, questa] {
        lettura->deleteLater();
        if (questa != aperture_)
            return;
        guardaLettura_.stop();
        barra_->hide();
        aperto(nuovo);
    });
    lettura_ = lettura;
    guardaLettura_.start();
    lettura->start();
    return true;
}

void FinestraRegistro::aperto(std::shared_ptr<Registro> registro)
{
    registro_ = std::move(registro);
    sorveglia();
    sguardo_.start();
    consegne_->segui(cartella());
    // The date filters start from the days the results span.
    seguiGiorni(true);
    riempiLivelli();
    riempi();
    riempiAlunno();
}

QString FinestraRegistro::cartella() const
{
    return registro_ ? QString::fromStdString(registro_->cartella().string()) : QString();
}

void FinestraRegistro::sorveglia()
{
    if (!registro_)
        return;
    // A file replaced by a rename (or removed and made again) drops out of
    // the watch: put back whatever exists now.
    const QString c = cartella();
    QStringList voluti{c};
    for (auto nome : {kFileCsv, kFileTesto, Unioni::kFile, Obiettivi::kFile}) {
        const QString f = QDir(c).filePath(QString::fromUtf8(nome.data(), int(nome.size())));
        if (QFileInfo::exists(f))
            voluti << f;
    }
    const QStringList giaSorvegliati = osservatore_.files() + osservatore_.directories();
    for (const auto& p : giaSorvegliati)
        if (!voluti.contains(p))
            osservatore_.removePath(p);
    for (const auto& p : voluti)
        if (!giaSorvegliati.contains(p))
            osservatore_.addPath(p);
}

void FinestraRegistro::aggiornaDaiFile()
{
    if (!registro_)
        return;
    sorveglia();
    if (registro_->aggiorna()) {
        seguiGiorni(false);
        riempiLivelli();
        riempi();
    }
}

} // namespace tastiella
