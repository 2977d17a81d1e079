// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/qt/frmMain.h"

#include "mainwindow/qt/Disegni.h"
#include "platform/Caratteri.h"
#include "platform/Immagini.h"
#include "platform/Pittura.h"
#include "results/Percorso.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDial>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <cmath>

namespace tastiella {
namespace {

// This file's texts, marked for Qt's translation tools; the game installs
// no translation of its own, so they show as written.
class Testi {
    Q_DECLARE_TR_FUNCTIONS(frmMain)
};

} // namespace

namespace {

// A designed rectangle in twips, as pixels.
QRect pixel(double left, double top, double width, double height)
{
    return {PixelInteriDaTwips(left), PixelInteriDaTwips(top), PixelInteriDaTwips(width),
            PixelInteriDaTwips(height)};
}

const QString kSansSerif = QStringLiteral("MS Sans Serif");

// START: with the focus on it, Enter and the keypad's Enter press it as the
// space bar does, as push buttons do on the desktop the game was made for.
class PulsanteStart : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        const bool invio = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        const auto modificatori = e->modifiers() & ~Qt::KeypadModifier;
        if (invio && modificatori == Qt::NoModifier) {
            e->accept();
            if (!e->isAutoRepeat())
                click();
            return;
        }
        QPushButton::keyPressEvent(e);
    }
};

} // namespace

// The client area under the menu bar: it carries the lines drawn on the
// window (the raised frame around OUT) in the window's logical units.
class frmMain::Cliente : public QWidget {
public:
    Cliente(frmMain& finestra) : QWidget(&finestra), finestra_(finestra) {}
    SuperficieLinee superficie;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The window's surface keeps nothing: the frame is drawn again on
        // every repaint.
        finestra_.disegnaCornice();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, false);
        const ScalaLogica& scala = finestra_.geometria_.scala;
        DipingiSegmenti(p, superficie.segmenti(), [&scala](double x, double y) {
            return QPointF(scala.xPx(x), scala.yPx(y));
        });
    }

private:
    frmMain& finestra_;
};

// The level list. Selecting by program runs no handler of the window; the
// field always shows the selected item, empty when there is none.
class frmMain::Combo : public ComboLivelli {
public:
    explicit Combo(QComboBox& c) : c_(c) {}
    int ListIndex() const override { return c_.currentIndex(); }
    void ListIndex(int indice) override
    {
        if (indice < -1 || indice >= c_.count())
            indice = -1;
        c_.setCurrentIndex(indice);
        if (c_.lineEdit())
            c_.lineEdit()->setText(indice >= 0 ? c_.itemText(indice) : QString());
    }

private:
    QComboBox& c_;
};

class frmMain::Casella : public CasellaTesto {
public:
    explicit Casella(QLineEdit& e) : e_(e) {}
    std::string Text() const override { return e_.text().toStdString(); }
    void Text(const std::string& testo) override { e_.setText(QString::fromStdString(testo)); }

private:
    QLineEdit& e_;
};

class frmMain::EtichettaQt : public Etichetta {
public:
    explicit EtichettaQt(QLabel& l) : l_(l) {}
    void Caption(const std::string& testo) override { l_.setText(RigheEtichetta(testo)); }
    std::string Caption() const override { return testo_(); }

private:
    std::string testo_() const { return l_.text().toStdString(); }
    QLabel& l_;
};

frmMain::frmMain(ServiziPrincipale servizi, QWidget* parent)
    : QMainWindow(parent), s_(std::move(servizi))
{
    creaControlli();
    creaMenu();
    s_.Mci33.OnDone([this](int codice) { Mci33_Done(static_cast<std::int16_t>(codice)); });
    qApp->installEventFilter(this);
}

frmMain::~frmMain()
{
    qApp->removeEventFilter(this);
    s_.Mci33.OnDone({});
}

void frmMain::creaControlli()
{
    cliente_ = new Cliente(*this);
    setCentralWidget(cliente_);

    OUT_ = new AreaOUT(cliente_);
    OUT_->setObjectName(QStringLiteral("OUT"));
    OUT_->setGeometry(
        pixel(kOUTProgetto.Left, kOUTProgetto.Top, kOUTProgetto.Width, kOUTProgetto.Height));
    OUT_->setFocusPolicy(Qt::TabFocus);

    Frame1_ = new QFrame(cliente_);
    Frame1_->setObjectName(QStringLiteral("Frame1"));
    Frame1_->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Frame1_->setGeometry(pixel(kFrame1Progetto.Left, kFrame1Progetto.Top, kFrame1Progetto.Width,
                               kFrame1Progetto.Height));
    {
        // Scroll bar colour behind the strip, window text colour on it.
        QPalette tavolozza = Frame1_->palette();
        tavolozza.setColor(QPalette::Window, tavolozza.color(QPalette::Button));
        Frame1_->setPalette(tavolozza);
        Frame1_->setAutoFillBackground(true);
    }

    cmdLetItRain_ = new PulsanteStart(Frame1_);
    cmdLetItRain_->setObjectName(QStringLiteral("cmdLetItRain"));
    cmdLetItRain_->setGeometry(pixel(60, 60, 1155, 375));
    cmdLetItRain_->setIcon(QIcon(ImmaginePronta(QStringLiteral("start"), QSize(54, 22))));
    cmdLetItRain_->setIconSize(QSize(54, 22));
    cmdLetItRain_->setFocusPolicy(Qt::StrongFocus);
    cmdLetItRain_->setAutoDefault(false);
    cmdLetItRain_->setAccessibleName(Testi::tr("START: inizia l'esercizio"));
    cmdLetItRain_->setAccessibleDescription(
        Testi::tr("Chiede il tuo Cognome e Nome, poi fa cadere le frasi del livello scelto"));
    connect(cmdLetItRain_, &QPushButton::clicked, this, [this] { cmdLetItRain_Click(); });

    LivelliCmb_ = new QComboBox(Frame1_);
    LivelliCmb_->setObjectName(QStringLiteral("LivelliCmb"));
    LivelliCmb_->setGeometry(pixel(1680, 60, 2595, 360));
    LivelliCmb_->setEditable(true);
    LivelliCmb_->setInsertPolicy(QComboBox::NoInsert);
    // Inline completion would rewrite what the pupil types.
    LivelliCmb_->setCompleter(nullptr);
    LivelliCmb_->setFont(Carattere(kSansSerif, 9.75, true));
    // On Linux a screen reader names a combo box by its text ("Livello 3");
    // the description says what it is for.
    LivelliCmb_->setAccessibleName(Testi::tr("Livello di gioco"));
    LivelliCmb_->setAccessibleDescription(
        Testi::tr("Livello di gioco: scegli il livello, da 1 a %1, prima di premere START")
            .arg(kNumeroLivelli));
    for (int i = 1; i <= kNumeroLivelli; ++i)
        LivelliCmb_->addItem(Testi::tr("Livello %1").arg(i));
    // Only an edit of the field is handled; a pick from the list just selects.
    connect(LivelliCmb_->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString&) { LivelliCmb_Change(); });
    combo_ = std::make_unique<Combo>(*LivelliCmb_);

    Label4_ = new QLabel(Testi::tr("Alunno :"), Frame1_);
    Label4_->setObjectName(QStringLiteral("Label4"));
    Label4_->setGeometry(pixel(4860, 120, 855, 255));
    Label4_->setFont(Carattere(kSansSerif, 9.75, false));

    // Label1 comes before AlunnoTxt, which covers it.
    Label1_ = new QLabel(Frame1_);
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label1_->setGeometry(pixel(6840, 0, 975, 375));
    Label1_->setFont(Carattere(kSansSerif, 8.25, false));
    etichetta1_ = std::make_unique<EtichettaQt>(*Label1_);

    AlunnoTxt_ = new QLineEdit(Frame1_);
    AlunnoTxt_->setObjectName(QStringLiteral("AlunnoTxt"));
    AlunnoTxt_->setGeometry(pixel(5940, 60, 3075, 345));
    AlunnoTxt_->setFont(Carattere(kSansSerif, 9.75, true));
    AlunnoTxt_->setAccessibleName(Testi::tr("Alunno"));
    AlunnoTxt_->setAccessibleDescription(Testi::tr("Il tuo Cognome e il tuo Nome"));
    casella_ = std::make_unique<Casella>(*AlunnoTxt_);
    // The label names the field for a screen reader too.
    Label4_->setBuddy(AlunnoTxt_);

    Knob2_ = new QDial(Frame1_);
    Knob2_->setObjectName(QStringLiteral("Knob2"));
    Knob2_->setGeometry(pixel(9180, 60, 495, 435));
    // The knob's own stored settings: 0 to 150, resting at 10.
    Knob2_->setRange(0, 150);
    Knob2_->setValue(10);
    Knob2_->setWrapping(false);
    Knob2_->setFocusPolicy(Qt::StrongFocus);
    Knob2_->setAccessibleName(Testi::tr("Volume"));
    Knob2_->setAccessibleDescription(
        Testi::tr("Volume generale del computer, da 0 a 150: frecce per cambiarlo"));
    connect(Knob2_, &QDial::valueChanged, this, [this](int posizione) {
        if (s_.Knob2_PositionChanged)
            s_.Knob2_PositionChanged(static_cast<std::int16_t>(posizione));
    });

    Suonoimg_[0] = new Immagine(QStringLiteral(":/immagini/suono_spento.svg"), Frame1_);
    Suonoimg_[1] = new Immagine(QStringLiteral(":/immagini/suono_acceso.svg"), Frame1_);
    for (int i = 0; i < 2; ++i) {
        Suonoimg_[i]->setObjectName(QStringLiteral("Suonoimg%1").arg(i));
        Suonoimg_[i]->setGeometry(pixel(9780, 0, 585, 525));
    }
    Suonoimg_[0]->setAccessibleName(Testi::tr("Suono spento"));
    Suonoimg_[1]->setAccessibleName(Testi::tr("Suono acceso"));
    for (Immagine* immagine : Suonoimg_)
        immagine->setAccessibleDescription(
            Testi::tr("Il suono si accende e si spegne dal menu Modifica, voce Suono"));
    Suonoimg_[1]->hide();

    setTabOrder(cmdLetItRain_, LivelliCmb_);
    setTabOrder(LivelliCmb_, AlunnoTxt_);
    setTabOrder(AlunnoTxt_, OUT_);
    setTabOrder(OUT_, Knob2_);
}

void frmMain::creaMenu()
{
    QMenuBar* barra = menuBar();
    // Mnemonics would give the items access keys.
    mnuFile_ = barra->addMenu(Testi::tr("File"));
    mnuFile_->setObjectName(QStringLiteral("mnuFile"));
    mnuEsci_ = mnuFile_->addAction(Testi::tr("Esci"));
    mnuEsci_->setObjectName(QStringLiteral("mnuEsci"));
    connect(mnuEsci_, &QAction::triggered, this, [this] { mnuEsci_Click(); });

    MnuModifuca_ = barra->addMenu(Testi::tr("Modifica"));
    MnuModifuca_->setObjectName(QStringLiteral("MnuModifuca"));
    mnuAlunno_ = MnuModifuca_->addAction(Testi::tr("Alunno"));
    mnuAlunno_->setObjectName(QStringLiteral("mnuAlunno"));
    connect(mnuAlunno_, &QAction::triggered, this, [this] { mnuAlunno_Click(); });

    mnuLivello_ = MnuModifuca_->addMenu(Testi::tr("Livello 1-%1").arg(kNumeroLivelli));
    mnuLivello_->setObjectName(QStringLiteral("mnuLivello"));
    for (int n = 1; n <= kNumeroLivelli; ++n) {
        QAction* voce = mnuLivello_->addAction(Testi::tr("Livello %1").arg(n));
        voce->setObjectName(n <= 6 ? QStringLiteral("smnuLiv%1").arg(n, 2, 10, QLatin1Char('0'))
                                   : QStringLiteral("smnuliv%1").arg(n, 2, 10, QLatin1Char('0')));
        connect(voce, &QAction::triggered, this, [this, n] { smnuLiv_Click(n); });
    }

    Mnusuono_ = MnuModifuca_->addAction(Testi::tr("Suono"));
    Mnusuono_->setObjectName(QStringLiteral("Mnusuono"));
    Mnusuono_->setCheckable(true);
    Mnusuono_->setChecked(false);
    connect(Mnusuono_, &QAction::triggered, this, [this](bool) {
        // The toolkit has already flipped the mark; the handler decides from
        // the mark as it was.
        Mnusuono_->setChecked(!Mnusuono_->isChecked());
        Mnusuono_Click();
    });

    mnuInfo_ = barra->addAction(QStringLiteral("?"));
    mnuInfo_->setObjectName(QStringLiteral("mnuInfo"));
    connect(mnuInfo_, &QAction::triggered, this, [this] { mnuInfo_Click(); });
}

ComboLivelli& frmMain::LivelliCmb()
{
    return *combo_;
}
CasellaTesto& frmMain::AlunnoTxt()
{
    return *casella_;
}
Etichetta& frmMain::Label1()
{
    return *etichetta1_;
}
EtichettaOUT& frmMain::Label2()
{
    return OUT_->Label2;
}
EtichettaOUT& frmMain::Label3(int indice)
{
    return indice == 0 ? OUT_->Label3_0 : OUT_->Label3_1;
}
SuperficieLinee& frmMain::superficie()
{
    return cliente_->superficie;
}

ServiziFrasi frmMain::serviziFrasi()
{
    return ServiziFrasi{s_.d, *combo_, s_.casuale, s_.orologio, s_.dialoghi};
}

void frmMain::Form_Load()
{
    if (caricata_)
        return;
    caricata_ = true;

    // 1. Mixer and first volume.
    if (s_.ApriMixer)
        s_.ApriMixer();

    // 2. Captions; the exercise window comes into being here.
    setWindowTitle(QString::fromUtf8(kTitoloFinestre));
    setWindowIcon(IconaProgramma());
    if (s_.creaEsercizio)
        esercizio_ = s_.creaEsercizio(*this);
    if (esercizio_)
        esercizio_->Caption(kTitoloFinestre);

    // 3. Level 1.
    combo_->ListIndex(0);

    // 4. The course-folder file, when missing.
    CreaPercorso(s_.cartellaLavoro);

    // 5. Normal window state.
    setWindowState(Qt::WindowNoState);
    if (esercizio_)
        esercizio_->StatoNormale();

    // 6. OUT keeps what is drawn on it: it paints everything from its labels.

    // 7. Window size, with a logical client area as large as the outer size.
    geometria_ =
        CalcolaGeometria(kOUTProgetto, kFrame1Progetto, s_.cornice, menuBar()->sizeHint().height());
    const QSize dimensione(static_cast<int>(geometria_.finestraPx.larghezza),
                           static_cast<int>(geometria_.finestraPx.altezza));
    setFixedSize(dimensione);
    // Places the menu bar and the client area now, before the window shows.
    layout()->activate();
    if (const QScreen* schermo = screen()) {
        // Centred with the frame the layout assumes around it.
        const QPointF centro = QRectF(schermo->availableGeometry()).center();
        move(QPointF(centro.x() - PixelDaTwips(geometria_.esterna.larghezza) / 2,
                     centro.y() - PixelDaTwips(geometria_.esterna.altezza) / 2)
                 .toPoint());
    }
    const ScalaLogica& scala = geometria_.scala;
    const auto xPx = [&scala](double x) { return static_cast<int>(std::lround(scala.xPx(x))); };
    const auto yPx = [&scala](double y) { return static_cast<int>(std::lround(scala.yPx(y))); };

    // 8. OUT at 245, 245.
    OUT_->move(xPx(geometria_.OUT.Left), yPx(geometria_.OUT.Top));

    // 9. The exercise window on the same rectangle.
    if (esercizio_) {
        esercizio_->Sposta(pos());
        esercizio_->SpostaOUTpct(kMargine, kMargine);
        esercizio_->Colloca(QRect(pos(), dimensione));
    }

    // 10. The strip on the bottom edge of the client area.
    Frame1_->move(xPx(geometria_.Frame1.Left), yPx(geometria_.Frame1.Top));

    // 11. The raised frame around OUT.
    disegnaCornice();
    cliente_->update();

    // 12. The instructions screen, which starts the music.
    mnuInfo_Click();

    // 13. Sound starts switched off.
    s_.Mci33.Command("Pause");

    cmdLetItRain_->setFocus();
}

void frmMain::disegnaCornice()
{
    SuperficieLinee& superficie = cliente_->superficie;
    superficie.Pulisci();
    Cornice3D(superficie, geometria_.OUT, true, kPennaCornice);
}

void frmMain::cmdLetItRain_Click()
{
    ChiediAlunno(s_.d, *casella_, s_.dialoghi);
    if (s_.d.NomeAlunno.empty())
        return;
    s_.d.Secondi = 0;
    if (!esercizio_)
        return;
    esercizio_->Cornice();
    s_.Mci33.Command("Stop");
    AdattaPannelli(esercizio_->Sb1(), geometria_.esterna.larghezza);
    esercizio_->MostraModale(this);
}

void frmMain::mnuAlunno_Click()
{
    ChiediAlunno(s_.d, *casella_, s_.dialoghi);
}

void frmMain::smnuLiv_Click(int livello)
{
    ServiziFrasi sf = serviziFrasi();
    ScegliFrase(sf, livello);
}

void frmMain::LivelliCmb_Change()
{
    // The item whose text the field now holds, if any.
    const int i = LivelliCmb_->findText(LivelliCmb_->currentText(), Qt::MatchExactly);
    ServiziFrasi sf = serviziFrasi();
    ScegliFrase(sf, static_cast<std::int16_t>(i + 1));
}

void frmMain::mnuInfo_Click()
{
    ServiziIstruzioni si{s_.d,           s_.Mci33,       s_.ciclo,           OUT_->Label2,
                         OUT_->Label3_0, OUT_->Label3_1, kOUTProgetto.Width, kOUTProgetto.Height};
    SchermataIstruzioni(si);
}

void frmMain::Mnusuono_Click()
{
    if (Mnusuono_->isChecked()) {
        Mnusuono_->setChecked(false);
        Suonoimg_[1]->hide();
        Suonoimg_[0]->show();
        s_.d.SuonoAttivo = 0;
        s_.Mci33.Command("Pause");
    } else {
        Mnusuono_->setChecked(true);
        Suonoimg_[0]->hide();
        Suonoimg_[1]->show();
        s_.d.SuonoAttivo = -1;
        s_.Mci33.Command("Play");
    }
}

void frmMain::Mci33_Done(std::int16_t NotifyCode)
{
    if (NotifyCode == 1) {
        s_.Mci33.Command("Prev");
        s_.Mci33.Command("Play");
    }
}

void frmMain::Form_KeyPress(std::int16_t KeyAscii)
{
    if (KeyAscii == 27)
        mnuEsci_Click();
}

void frmMain::mnuEsci_Click()
{
    if (s_.Termina)
        s_.Termina();
}

bool frmMain::eventFilter(QObject* oggetto, QEvent* evento)
{
    // Keys typed anywhere in this window reach the key handler first.
    if (evento->type() == QEvent::KeyPress && oggetto->isWidgetType() &&
        static_cast<QWidget*>(oggetto)->window() == this) {
        const auto* tasto = static_cast<QKeyEvent*>(evento);
        const QString testo = tasto->text();
        const int codice = tasto->key() == Qt::Key_Escape ? 27
                           : testo.size() == 1            ? testo.at(0).unicode()
                                                          : 0;
        if (codice == 27) {
            Form_KeyPress(27);
            return true;
        }
        if (codice > 0)
            Form_KeyPress(static_cast<std::int16_t>(codice));
    }
    return QMainWindow::eventFilter(oggetto, evento);
}

void frmMain::closeEvent(QCloseEvent* evento)
{
    // Closing through the frame ends the program as "Esci" does.
    evento->accept();
    mnuEsci_Click();
}

} // namespace tastiella
