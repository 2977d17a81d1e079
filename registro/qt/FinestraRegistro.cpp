// SPDX-License-Identifier: GPL-3.0-or-later
#include "registro/qt/FinestraRegistro.h"

#include "registro/qt/Consegne.h"
#include "registro/qt/DialogoObiettivi.h"
#include "registro/qt/Grafici.h"
#include "registro/qt/Guida.h"
#include "registro/qt/ModelliRegistro.h"
#include "registro/qt/VistaTasti.h"
#include "results/Righe.h"

#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace tastiella {
namespace {

constexpr int kRitardoMs = 250;
constexpr int kSguardoMs = 5000;

QString daStd(const std::string& s)
{
    return QString::fromStdString(s);
}

QTableView* nuovaTabella(QAbstractItemModel* modello, const QString& nome)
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
void scrivi(QLabel* etichetta, const QString& cosa, const QString& testo)
{
    etichetta->setText(testo);
    QString parole = testo;
    parole.replace(QLatin1Char('\n'), QLatin1Char(' '));
    etichetta->setAccessibleName(parole.isEmpty() ? cosa : cosa + QStringLiteral(": ") + parole);
    etichetta->setAccessibleDescription(parole);
}

QSortFilterProxyModel* ordinatore(QAbstractItemModel* sorgente, QObject* genitore)
{
    auto* o = new QSortFilterProxyModel(genitore);
    o->setSourceModel(sorgente);
    o->setSortRole(RuoloOrdine);
    return o;
}

} // namespace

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
    tastiClasse_ = new VistaTasti(true);
    // Each pupil's time in the week beside the practice goal in force.
    tastiClasse_->impostaObiettivo([this](const std::string& chiave) {
        return registro_ ? registro_->minutiSettimana(chiave).inVigore() : std::nullopt;
    });
    schede_->addTab(tastiClasse_, tr("&Lettere"));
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
    connect(consegne_, &ConsegneRegistro::consegneLette, this,
            [this](std::shared_ptr<const std::vector<Consegna>> c) {
                if (!registro_)
                    return;
                registro_->impostaConsegne(*c);
                riempiAlunno();
            });
    costruisciMenu();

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
    // Where the teacher left it, at the size it had; the first time, most of
    // the screen, so names are not cut short.
    const QByteArray geometria =
        QSettings().value(QStringLiteral("finestra/geometria")).toByteArray();
    if (geometria.isEmpty() || !restoreGeometry(geometria)) {
        const QRect schermo = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 800);
        resize(std::max(1100, schermo.width() * 4 / 5), std::max(650, schermo.height() * 4 / 5));
    }
}

void FinestraRegistro::closeEvent(QCloseEvent* evento)
{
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

void FinestraRegistro::costruisciMenu()
{
    auto* file = menuBar()->addMenu(tr("&File"));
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

QWidget* FinestraRegistro::costruisciClasse()
{
    auto* pagina = new QWidget;
    auto* filtri = new QHBoxLayout;

    auto* etichettaLivello = new QLabel(tr("&Livello:"));
    livello_ = new QComboBox;
    livello_->setAccessibleName(tr("Livello"));
    etichettaLivello->setBuddy(livello_);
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
    tabella_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A long name narrowed by the column keeps both ends: "Tagliaferri
    // Bartolomeo Giovanni" and "… Giuseppe" differ at their end, which a cut
    // on the right would hide.
    tabella_->setTextElideMode(Qt::ElideMiddle);
    tabella_->sortByColumn(ModelloClasse::cAlunno, Qt::AscendingOrder);
    tabella_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tabella_->horizontalHeader()->setSectionResizeMode(ModelloClasse::cAlunno,
                                                       QHeaderView::Stretch);
    tabella_->horizontalHeader()->setSectionResizeMode(ModelloClasse::cDaSeguire,
                                                       QHeaderView::Stretch);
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
    connect(lezioniAssenza_, &QSpinBox::valueChanged, this, &FinestraRegistro::riempi);
    return pagina;
}

QWidget* FinestraRegistro::costruisciAlunno()
{
    auto* pagina = new QWidget;
    titoloAlunno_ = new QLabel(tr("Nessun alunno scelto: apri una riga della classe."));
    QFont grande = titoloAlunno_->font();
    grande.setPointSizeF(grande.pointSizeF() * 1.4);
    grande.setBold(true);
    titoloAlunno_->setFont(grande);
    titoloAlunno_->setAccessibleName(tr("Alunno"));
    cifreAlunno_ = new QLabel;
    cifreAlunno_->setAccessibleName(tr("Cifre dell'alunno"));
    cifreAlunno_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    cifreAlunno_->setFocusPolicy(Qt::StrongFocus);

    storia_ = nuovaTabella(ordineStoria_, tr("Esercizi dell'alunno"));
    storia_->sortByColumn(ModelloStoria::cData, Qt::DescendingOrder);
    storia_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    storia_->horizontalHeader()->setStretchLastSection(true);

    graficoBattute_ = new QChartView;
    graficoBattute_->setAccessibleName(tr("Grafico delle battute al minuto"));
    graficoErrori_ = new QChartView;
    graficoErrori_->setAccessibleName(tr("Grafico degli errori"));
    for (auto* g : {graficoBattute_, graficoErrori_}) {
        g->setRenderHint(QPainter::Antialiasing);
        g->setMinimumHeight(180);
        g->setFocusPolicy(Qt::NoFocus);
    }
    auto* grafici = new QSplitter(Qt::Vertical);
    grafici->addWidget(graficoBattute_);
    grafici->addWidget(graficoErrori_);
    auto* divisore = new QSplitter(Qt::Horizontal);
    divisore->addWidget(storia_);
    divisore->addWidget(grafici);
    divisore->setStretchFactor(0, 2);
    divisore->setStretchFactor(1, 3);
    divisore->setSizes({420, 680});

    // Esc from anywhere in the pupil's page goes back to the class.
    auto* indietro = new QShortcut(QKeySequence(Qt::Key_Escape), pagina);
    indietro->setContext(Qt::WidgetWithChildrenShortcut);
    connect(indietro, &QShortcut::activated, this, [this] {
        schede_->setCurrentIndex(0);
        tabella_->setFocus();
    });

    // Below, the pupil's keys letter by letter.
    tastiAlunno_ = new VistaTasti(false);
    tastiAlunno_->impostaObiettivo([this](const std::string& chiave) {
        return registro_ ? registro_->minutiSettimana(chiave).inVigore() : std::nullopt;
    });
    auto* sotto = new QSplitter(Qt::Vertical);
    sotto->addWidget(divisore);
    sotto->addWidget(tastiAlunno_);
    sotto->setStretchFactor(0, 3);
    sotto->setStretchFactor(1, 2);

    auto* colonna = new QVBoxLayout(pagina);
    colonna->addWidget(titoloAlunno_);
    obiettiviAlunno_ = new QPushButton(tr("O&biettivi dell'alunno…"));
    obiettiviAlunno_->setAccessibleName(tr("Obiettivi dell'alunno"));
    obiettiviAlunno_->setEnabled(false);
    connect(obiettiviAlunno_, &QPushButton::clicked, this, [this] { obiettivi(chiaveAlunno_); });
    auto* cifre = new QHBoxLayout;
    cifre->addWidget(cifreAlunno_, 1);
    cifre->addWidget(obiettiviAlunno_, 0, Qt::AlignTop);
    colonna->addLayout(cifre);
    colonna->addWidget(sotto, 1);
    colonna->addWidget(new LegendaLivelli);
    return pagina;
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

void FinestraRegistro::seguiGiorni(bool ancheSpuntati)
{
    // An unticked date follows the days the results span, so ticking it
    // later starts from today's rows, not from those of the opening.
    const auto g = registro_ ? registro_->giorni() : std::nullopt;
    if (!g)
        return;
    auto data = [](int giorno) { return QDate(giorno / 10000, giorno / 100 % 100, giorno % 100); };
    const QSignalBlocker b1(dal_), b2(al_);
    if (ancheSpuntati || !dalAttivo_->isChecked())
        dal_->setDate(data(g->first));
    if (ancheSpuntati || !alAttivo_->isChecked())
        al_->setDate(data(g->second));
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

void FinestraRegistro::riempiLivelli()
{
    const int scelto = livello_->currentData().toInt();
    const QSignalBlocker blocco(livello_);
    livello_->clear();
    livello_->addItem(tr("Tutti i livelli"), 0);
    std::vector<int> livelli = registro_ ? registro_->livelli() : std::vector<int>{};
    if (scelto != 0 && std::find(livelli.begin(), livelli.end(), scelto) == livelli.end())
        livelli.push_back(scelto);
    std::sort(livelli.begin(), livelli.end());
    for (int l : livelli)
        livello_->addItem(tr("Livello %1").arg(l), l);
    livello_->setCurrentIndex(std::max(0, livello_->findData(scelto)));
}

void FinestraRegistro::riempi()
{
    if (!registro_)
        return;
    auto classe = filtro();
    classe.cerca.clear();
    classe.soloDaSeguire = false;
    tutti_ = registro_->riepilogo(classe);
    riempiTabella();
    riempiAlunno();
    riempiPerLivello();
    // The letters of a school's thousands of pupils are laid out when their
    // tab is shown, not before the class table.
    tastiDaRifare_ = true;
    if (schede_->currentWidget() == tastiClasse_)
        riempiTasti();
}

void FinestraRegistro::riempiTasti()
{
    if (!tastiDaRifare_ || !registro_)
        return;
    tastiDaRifare_ = false;
    auto classe = filtro();
    classe.cerca.clear();
    classe.soloDaSeguire = false;
    tastiClasse_->imposta(registro_->tasti(classe), tutti_, {}, registro_->statoTasti());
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
    for (int r = 0; r < ordine_->rowCount(); ++r) {
        const auto i = ordine_->index(r, 0);
        const auto chiave = i.data(RuoloChiave).toString();
        if (std::find(scelti.begin(), scelti.end(), chiave.toStdString()) != scelti.end())
            selezione->select(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (chiave == corrente)
            selezione->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    }

    int esercizi = 0;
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
    illeggibili_->setText(illeggibili.size() == 1
                              ? tr("1 riga illeggibile…")
                              : tr("%1 righe illeggibili…").arg(illeggibili.size()));
}

void FinestraRegistro::alunnoVicino(int passo)
{
    const int n = ordine_->rowCount();
    if (n == 0)
        return;
    int r = -1;
    for (int i = 0; i < n; ++i)
        if (ordine_->index(i, 0).data(RuoloChiave).toString().toStdString() == chiaveAlunno_)
            r = i;
    r = r < 0 ? (passo > 0 ? 0 : n - 1) : std::clamp(r + passo, 0, n - 1);
    const auto i = ordine_->index(r, 0);
    tabella_->setCurrentIndex(i);
    mostraAlunno(i.data(RuoloChiave).toString());
    schede_->setCurrentIndex(1);
}

QWidget* FinestraRegistro::costruisciLivelli()
{
    auto* pagina = new QWidget;
    modelloLivelli_ = new QStandardItemModel(this);
    livelli_ = new QTableView;
    livelli_->setModel(modelloLivelli_);
    livelli_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    livelli_->setSelectionBehavior(QAbstractItemView::SelectRows);
    livelli_->setTabKeyNavigation(false);
    livelli_->setAlternatingRowColors(true);
    livelli_->verticalHeader()->hide();
    livelli_->setWordWrap(true);
    livelli_->setAccessibleName(tr("La classe per livello"));
    livelli_->setAccessibleDescription(
        tr("Un livello per riga: gli alunni che ci sono ora, mediana e quartili della "
           "classe in battute al minuto e in errori a quel livello."));
    graficoClasse_ = new QChartView;
    graficoClasse_->setAccessibleName(tr("Grafico della mediana della classe per mese e livello"));
    graficoClasse_->setRenderHint(QPainter::Antialiasing);
    graficoClasse_->setMinimumHeight(220);
    graficoClasse_->setFocusPolicy(Qt::NoFocus);
    auto* divisore = new QSplitter(Qt::Vertical);
    divisore->addWidget(livelli_);
    divisore->addWidget(graficoClasse_);
    auto* legenda = new LegendaLivelli;
    auto* colonna = new QVBoxLayout(pagina);
    colonna->addWidget(divisore, 1);
    colonna->addWidget(legenda);
    return pagina;
}

void FinestraRegistro::riempiPerLivello()
{
    if (!registro_)
        return;
    auto f = filtro();
    f.cerca.clear();
    f.soloDaSeguire = false;
    const auto livelli = registro_->perLivello(f);
    modelloLivelli_->clear();
    modelloLivelli_->setHorizontalHeaderLabels(TitoliPerLivello());
    for (const auto& l : livelli) {
        QList<QStandardItem*> riga;
        for (const auto& t : RigaPerLivello(l)) {
            auto* x = new QStandardItem(t);
            x->setData(t, Qt::AccessibleTextRole);
            riga << x;
        }
        modelloLivelli_->appendRow(riga);
    }
    livelli_->resizeColumnsToContents();
    livelli_->horizontalHeader()->setStretchLastSection(true);
    livelli_->resizeRowsToContents();
    QChart* vecchio = graficoClasse_->chart();
    graficoClasse_->setChart(GraficoClasse(registro_->medianeMensili(f, false)));
    delete vecchio;
}

const RiepilogoAlunno* FinestraRegistro::alunnoMostrato() const
{
    for (const auto& a : tutti_)
        if (a.chiave == chiaveAlunno_)
            return &a;
    return nullptr;
}

void FinestraRegistro::mostraAlunno(const QString& chiave)
{
    chiaveAlunno_ = chiave.toStdString();
    riempiAlunno();
}

void FinestraRegistro::riempiAlunno()
{
    const auto* a = alunnoMostrato();
    azioneScheda_->setEnabled(a != nullptr);
    azionePdfScheda_->setEnabled(a != nullptr);
    std::vector<ProvaRegistrata> storia;
    MedianeClasse mediane;
    if (registro_) {
        mediane = registro_->mediane(filtro());
        if (a)
            storia = registro_->storia(a->chiave, filtro());
    }
    if (!a) {
        scrivi(titoloAlunno_, tr("Alunno"),
               chiaveAlunno_.empty()
                   ? tr("Nessun alunno scelto: apri una riga della classe con Invio.")
                   : tr("Nessun esercizio di questo alunno con i filtri scelti."));
        scrivi(cifreAlunno_, tr("Cifre dell'alunno"), {});
    } else {
        QString altri;
        if (!a->altriNomi.empty()) {
            QStringList l;
            for (const auto& n : a->altriNomi)
                l << daStd(n);
            altri = tr("  (scritto anche: %1)").arg(l.join(QStringLiteral(", ")));
        }
        scrivi(titoloAlunno_, tr("Alunno"),
               ModelloClasse::testo(*a, ModelloClasse::cAlunno) + altri);
        scrivi(cifreAlunno_, tr("Cifre dell'alunno"),
               tr("Esercizi: %1 · livello massimo %2 · ultimo esercizio %3\n"
                  "Battute al minuto: ultimo %4, migliore %5, mediana degli ultimi cinque "
                  "%6 (classe %7) · errori per esercizio %8 (classe %9) · tendenza: %10")
                   .arg(a->esercizi)
                   .arg(a->livelloMassimo)
                   .arg(ModelloClasse::testo(*a, ModelloClasse::cUltimo))
                   .arg(a->battuteUltime)
                   .arg(a->battuteMigliori)
                   .arg(Decimale(a->battuteMediana5), Decimale(mediane.battute),
                        Decimale(a->erroriPerEsercizio), Decimale(mediane.errori),
                        ParoleTendenza(a->tendenza)));
        // The targets the pupil is held to at their level now.
        for (const auto& o : registro_->obiettiviPer(a->chiave, filtro()))
            if (o.livello == a->livelloUltimo)
                scrivi(cifreAlunno_, tr("Cifre dell'alunno"),
                       cifreAlunno_->text() + QLatin1Char('\n') +
                           tr("Obiettivo al livello %1: almeno %2 battute al minuto, al massimo "
                              "%3 errori per esercizio")
                               .arg(o.livello)
                               .arg(o.inVigore.battute)
                               .arg(o.inVigore.errori));
        if (const auto minuti = registro_->minutiSettimana(a->chiave).inVigore())
            scrivi(cifreAlunno_, tr("Cifre dell'alunno"),
                   cifreAlunno_->text() + tr(" · esercizio: %1 minuti a settimana").arg(*minuti));
    }
    obiettiviAlunno_->setEnabled(a != nullptr);
    // Who dropped these exercises, where the folder keeps its drops; more
    // than one account for one pupil is worth a look.
    std::map<std::string, int> account;
    for (const auto& e : storia)
        if (!e.account.empty())
            ++account[e.account];
    storia_->setColumnHidden(ModelloStoria::cAccount, account.empty());
    if (a && account.size() > 1) {
        QStringList l;
        for (const auto& [chi, quanti] : account)
            l << QStringLiteral("%1 (%2)").arg(daStd(chi)).arg(quanti);
        scrivi(cifreAlunno_, tr("Cifre dell'alunno"),
               cifreAlunno_->text() + QLatin1Char('\n') +
                   tr("Attenzione: esercizi consegnati da più account: %1")
                       .arg(l.join(QStringLiteral(", "))));
    }
    modelloStoria_->imposta(storia);
    if (registro_ && a)
        tastiAlunno_->imposta(registro_->tasti(filtro()), tutti_, a->chiave,
                              registro_->statoTasti());
    else
        tastiAlunno_->imposta({}, {});
    auto cambia = [](QChartView* vista, QChart* nuovo) {
        QChart* vecchio = vista->chart();
        vista->setChart(nuovo);
        delete vecchio;
    };
    MedianeMensili classeBattute, classeErrori;
    if (registro_ && a) {
        classeBattute = registro_->medianeMensili(filtro(), false);
        classeErrori = registro_->medianeMensili(filtro(), true);
    }
    cambia(graficoBattute_, GraficoAlunno(storia, Misura::Battute, classeBattute));
    cambia(graficoErrori_, GraficoAlunno(storia, Misura::Errori, classeErrori));
}

std::vector<std::string> FinestraRegistro::alunniScelti() const
{
    std::vector<std::string> out;
    for (const auto& i : tabella_->selectionModel()->selectedRows())
        out.push_back(i.data(RuoloChiave).toString().toStdString());
    return out;
}

void FinestraRegistro::scegliCartella()
{
    const QString scelta =
        QFileDialog::getExistingDirectory(this, tr("Apri la cartella del corso"),
                                          cartella().isEmpty() ? QDir::homePath() : cartella());
    if (!scelta.isEmpty())
        apri(scelta);
}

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

void FinestraRegistro::unisci()
{
    if (!registro_)
        return;
    const auto scelti = alunniScelti();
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
    const auto k = scelti[static_cast<std::size_t>(nomi.indexOf(resta))];
    for (const auto& u : scelti) {
        if (u == k)
            continue;
        if (const auto errore = registro_->unisci(u, k); !errore.empty()) {
            QMessageBox::warning(this, tr("Unisci alunni"), daStd(errore));
            break;
        }
    }
    riempiLivelli();
    riempi();
}

void FinestraRegistro::separa()
{
    if (!registro_)
        return;
    auto scelti = alunniScelti();
    if (scelti.empty() && schede_->currentIndex() == 1 && alunnoMostrato())
        scelti.push_back(chiaveAlunno_);
    const RiepilogoAlunno* a = nullptr;
    for (const auto& x : tutti_)
        if (scelti.size() == 1 && x.chiave == scelti[0])
            a = &x;
    if (!a || a->altriNomi.empty()) {
        QMessageBox::information(this, tr("Separa l'alunno"),
                                 tr("Scegli un alunno che hai unito ad altri nomi."));
        return;
    }
    if (QMessageBox::question(this, tr("Separa l'alunno"),
                              tr("Annullo le unioni di «%1»?").arg(daStd(a->nome))) !=
        QMessageBox::Yes)
        return;
    if (const auto errore = registro_->separa(a->chiave); !errore.empty())
        QMessageBox::warning(this, tr("Separa l'alunno"), daStd(errore));
    riempi();
}

void FinestraRegistro::obiettivi(const std::string& chiave)
{
    if (!registro_)
        return;
    std::vector<std::pair<std::string, std::string>> alunni;
    for (const auto& a : tutti_)
        alunni.emplace_back(a.chiave, a.nome);
    DialogoObiettivi dialogo(*registro_, filtro(), std::move(alunni), chiave, this);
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
    QMessageBox::about(
        this, tr("Registro di Tastiella"),
        tr("<p><b>Registro di Tastiella</b> %1</p>"
           "<p>I risultati di una classe a colpo d'occhio: legge i file DatiLett.csv "
           "e DatiLett.txt della cartella del corso senza mai modificarli.</p>"
           "<p>Licenza GPL-3.0 o successiva.</p>")
            .arg(QApplication::applicationVersion()));
}

} // namespace tastiella
