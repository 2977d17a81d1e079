// SPDX-License-Identifier: GPL-3.0-or-later
// The register's side of a class folder with a drop: while a teacher has
// the class open, the pupils' dropped results are gathered into the tables
// (on opening, when the drop folder changes, and every little while), off
// the window's thread; the status bar tells what was gathered, set aside
// or is missing from the tables, and the teacher can restore missing rows
// from the archive.
#pragma once

#include "results/Raccolta.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <memory>
#include <vector>

class QLabel;
class QMenu;
class QMenuBar;
class QWidget;

namespace tastiella {

class ConsegneRegistro : public QObject {
    Q_OBJECT
public:
    explicit ConsegneRegistro(QWidget* finestra);
    ~ConsegneRegistro() override;

    // Follows another course folder: a round at once where it has a drop.
    void segui(const QString& cartella);
    // The label for the status bar and the menu for the menu bar.
    QLabel* etichetta() const { return etichetta_; }
    QMenu* menu(QMenuBar* barra);
    // Whether a round runs now (tests wait for it).
    bool inCorso() const { return lavoro_ != nullptr; }

    static constexpr int kIntervalloMs = 20000;

public slots:
    void raccogliOra();

signals:
    // Rows went into the tables.
    void tabelleCambiate();
    // The archive as read after the round: who dropped what.
    void consegneLette(std::shared_ptr<const std::vector<Consegna>> consegne);
    void giroFinito();

private:
    struct Esito;
    void giro(bool ripristina);
    void finito(const Esito& e);
    void mostraMesseDaParte();
    void ripristina();

    QWidget* finestra_;
    QString cartella_;
    bool cassetta_ = false;
    QPointer<QThread> lavoro_;
    bool ancora_ = false;         // a round was asked while one ran
    bool ripristinaDopo_ = false; // and the teacher asked to restore
    int mancantiDetti_ = 0;       // missing rows the teacher was already told of
    std::vector<std::string> messeDaParte_;
    QLabel* etichetta_ = nullptr;
    QTimer periodico_;
    QTimer ritardo_;
    QFileSystemWatcher osservatore_;
};

} // namespace tastiella
