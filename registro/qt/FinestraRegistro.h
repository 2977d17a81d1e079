// SPDX-License-Identifier: GPL-3.0-or-later
// The register's window: the class at a glance, one pupil's progress, the
// teacher's merges; printing and export through EsportaStampa. Watches the
// course folder and shows rows as pupils finish. Its parts live in files of
// their own: FinestraRegistroClasse, -Alunno, -Livelli, -Lettere (the tabs),
// -Menu (the actions) and -Cartella (opening and watching the folder).
#pragma once

#include "registro/Registro.h"
#include "registro/qt/EsportaStampa.h"

#include <QFileSystemWatcher>
#include <QMainWindow>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

class QAbstractItemModel;
class QAction;
class QChartView;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QSpinBox;
class QStandardItemModel;
class QTabWidget;
class QTableView;

namespace tastiella {

class ConsegneRegistro;
class ModelloClasse;
class ModelloStoria;
class VistaTasti;

class FinestraRegistro : public QMainWindow {
    Q_OBJECT
public:
    explicit FinestraRegistro(QWidget* genitore = nullptr);
    ~FinestraRegistro() override;

    // Opens a course folder (it need not hold results yet); false when it is
    // no folder. Result tables of `sottofondoDa` bytes or more are read in a
    // worker thread, with the progress in the status bar; the window answers
    // meanwhile and fills in when the reading ends.
    static constexpr qint64 kSottofondoDa = 8 << 20;
    bool apri(const QString& cartella, qint64 sottofondoDa = kSottofondoDa);
    // Whether a folder is still being read.
    bool staLeggendo() const { return !registro_ && lettura_; }
    QString cartella() const;
    // The gathering of the pupils' drops, where the folder has them.
    ConsegneRegistro* consegne() const { return consegne_; }

    // The printouts as PDF files; false when the file cannot be written.
    bool salvaPdfClasse(const QString& file) const { return esporta_.salvaPdfClasse(file); }
    bool salvaPdfScheda(const QString& file) const { return esporta_.salvaPdfScheda(file); }
    void mostraAlunno(const QString& chiave);

    QTableView* tabellaClasse() const { return tabella_; }
    QTableView* tabellaStoria() const { return storia_; }
    QTableView* tabellaLivelli() const { return livelli_; }
    // The letters tab, laid out first if it was left for when it shows.
    VistaTasti* tastiClasse()
    {
        riempiTasti();
        return tastiClasse_;
    }
    VistaTasti* tastiAlunno() const { return tastiAlunno_; }
    // The next (+1) or previous (-1) pupil in the class table's order.
    void alunnoVicino(int passo);

public slots:
    // Reads what the game appended since and shows it.
    void aggiornaDaiFile();

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    void aperto(std::shared_ptr<Registro> registro);
    void costruisciMenu();
    QWidget* costruisciClasse();
    QWidget* costruisciAlunno();
    QWidget* costruisciLivelli();
    QWidget* costruisciLettere();
    // The timers that read the folder again when it changes.
    void preparaSorveglianza();
    void riempiPerLivello();
    FiltroRegistro filtro() const;
    QString descrizione() const; // the folder and the filters, for printouts
    void riempi();
    void riempiTabella(); // the class table alone, under the search
    void riempiTasti();
    void riempiAlunno();
    void riempiLivelli();
    void seguiGiorni(bool ancheSpuntati);
    void sorveglia();
    std::vector<std::string> alunniScelti() const;
    const RiepilogoAlunno* alunnoMostrato() const;

    void scegliCartella();
    void unisci();
    void separa();
    void doppioni();
    // The targets of the class, or of a pupil (folded name).
    void obiettivi(const std::string& chiave);
    void mostraIlleggibili();
    void informazioni();
    EsportaStampa::Vista vista() const;

    static QString daStd(const std::string& s) { return QString::fromStdString(s); }
    static QTableView* nuovaTabella(QAbstractItemModel* modello, const QString& nome);
    // A label whose text changes, told to a screen reader.
    static void scrivi(QLabel* etichetta, const QString& cosa, const QString& testo);
    static QSortFilterProxyModel* ordinatore(QAbstractItemModel* sorgente, QObject* genitore);

    std::shared_ptr<Registro> registro_;
    // The reading in the worker, its share done (per mille) and which opening
    // it belongs to, so a folder opened meanwhile wins.
    QPointer<QThread> lettura_;
    std::shared_ptr<std::atomic<int>> avanzamento_ = std::make_shared<std::atomic<int>>(0);
    int aperture_ = 0;
    QProgressBar* barra_ = nullptr;
    QTimer guardaLettura_;
    std::string chiaveAlunno_;
    std::vector<RiepilogoAlunno> tutti_; // the class under the filters, without the search

    QTabWidget* schede_ = nullptr;
    QComboBox* livello_ = nullptr;
    QCheckBox* dalAttivo_ = nullptr;
    QCheckBox* alAttivo_ = nullptr;
    QDateEdit* dal_ = nullptr;
    QDateEdit* al_ = nullptr;
    QLineEdit* cerca_ = nullptr;
    QCheckBox* daSeguire_ = nullptr;
    QSpinBox* lezioniAssenza_ = nullptr;
    QTableView* tabella_ = nullptr;
    ModelloClasse* modello_ = nullptr;
    QSortFilterProxyModel* ordine_ = nullptr;

    QLabel* titoloAlunno_ = nullptr;
    QLabel* cifreAlunno_ = nullptr;
    QPushButton* obiettiviAlunno_ = nullptr;
    QTableView* storia_ = nullptr;
    ModelloStoria* modelloStoria_ = nullptr;
    QSortFilterProxyModel* ordineStoria_ = nullptr;
    QChartView* graficoBattute_ = nullptr;
    QChartView* graficoErrori_ = nullptr;

    QTableView* livelli_ = nullptr;
    QStandardItemModel* modelloLivelli_ = nullptr;
    QChartView* graficoClasse_ = nullptr;

    VistaTasti* tastiClasse_ = nullptr;
    bool tastiDaRifare_ = false;
    VistaTasti* tastiAlunno_ = nullptr;

    QLabel* stato_ = nullptr;
    QPushButton* illeggibili_ = nullptr;
    QAction* azioneScheda_ = nullptr;
    QAction* azionePdfScheda_ = nullptr;
    QAction* azioneSepara_ = nullptr;

    ConsegneRegistro* consegne_ = nullptr;
    EsportaStampa esporta_{this, [this] { return vista(); }};
    QFileSystemWatcher osservatore_;
    QTimer ritardo_;
    QTimer sguardo_;
};

} // namespace tastiella
