// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/qt/OUTFrm01.h"

#include "common/Testo.h"
#include "engine/TestiStato.h"
#include "platform/AreaTesto.h"
#include "platform/BarraStato.h"
#include "platform/Pittura.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace tastiella {
namespace {

// This file's texts, marked for Qt's translation tools; the game installs
// no translation of its own, so they show as written.
class Testi {
    Q_DECLARE_TR_FUNCTIONS(OUTFrm01)
};

} // namespace

namespace {
constexpr double kLarghezzaClient = 11880; // twips
constexpr double kAltezzaClient = 7500;
constexpr double kLarghezzaOUTpct = 10560;
constexpr double kAltezzaOUTpct = 6915;

// The info line's menu bar must never take the keyboard: with Alt
// navigation, Alt alone would hand it the pupil's next keys.
class StileSenzaAlt : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* opzione, const QWidget* widget,
                  QStyleHintReturn* ritorno) const override
    {
        if (hint == SH_MenuBar_AltKeyNavigation)
            return 0;
        return QProxyStyle::styleHint(hint, opzione, widget, ritorno);
    }
};

} // namespace

// The lines Cornice3D draws on the window: every new one asks for a repaint.
class OUTFrm01::Linee : public SuperficieLinee {
public:
    explicit Linee(QWidget& w) : w_(w) {}

protected:
    void segmentoAggiunto() override { w_.update(); }

private:
    QWidget& w_;
};

class OUTFrm01::Vista : public VistaEsercizio {
public:
    explicit Vista(OUTFrm01& f) : f_(f) {}
    SuperficieTesto& OUTpct() override { return f_.OUTpct_->superficie(); }
    void AbilitaEFocus() override
    {
        f_.OUTpct_->setEnabled(true);
        f_.OUTpct_->setFocus(Qt::OtherFocusReason);
    }
    void CaptionMenu(const std::string& testo) override
    {
        // An ampersand in a pupil's name must not become a menu shortcut.
        f_.vuota_->setTitle(QString::fromUtf8(testo).replace(QLatin1Char('&'), "&&"));
    }
    BarraPannelli& Sb1() override { return *f_.Sb1_; }
    bool Visible() const override { return f_.isVisible(); }
    void Hide() override { f_.hide(); }
    void Cornice() override { Cornice3D(*f_.linee_, f_.OUTpctRettangolo(), true, 11); }
    void MostraFotogramma() override
    {
        f_.OUTpct_->mostra();
        f_.descriviFrase();
    }
    // A key's recolouring is shown as a frame is.
    void MostraTasto() override { MostraFotogramma(); }
    void PannelliCambiati() override { f_.programmaOrologio(); }

private:
    OUTFrm01& f_;
};

OUTFrm01::OUTFrm01(ServiziEsercizio servizi, QWidget* parent)
    : QWidget(parent, Qt::Window), servizi_(servizi)
{
    menuBar_ = new QMenuBar(this);
    menuBar_->setNativeMenuBar(false);
    menuBar_->setFocusPolicy(Qt::NoFocus);
    // A click on the info line would open its empty menu, which would then
    // take the keys meant for the exercise: the mouse goes through it.
    menuBar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    stileMenu_ = std::make_unique<StileSenzaAlt>();
    menuBar_->setStyle(stileMenu_.get());
    vuota_ = menuBar_->addMenu(QString());
    vuota_->setObjectName("vuota");
    // One line high whatever the caption, so the client area never moves.
    vuota_->setTitle(Testi::tr("Alunno"));
    altezzaMenu_ = menuBar_->sizeHint().height();
    vuota_->setTitle(QString());

    OUTpct_ = new AreaTesto(this);
    OUTpct_->setObjectName("OUTpct");
    Sb1_ = new BarraStato(BarraStato::larghezzeEsercizio(), 1, this);
    Sb1_->setObjectName("Sb1");
    Sb1_->descrizioni({Testi::tr("Data"), Testi::tr("Ora"), Testi::tr("Tempo dell'esercizio"),
                       Testi::tr("Errori"), Testi::tr("Battute"), Testi::tr("Livello"),
                       Testi::tr("Frase")});

    linee_ = std::make_unique<Linee>(*this);
    vista_ = std::make_unique<Vista>(*this);
    esercizio_ = std::make_unique<Esercizio>(servizi_, *vista_);
    OUTpct_->suTasto([this](int codice) {
        esercizio_->OUTPct_KeyPress(codice);
        descriviFrase();
    });

    resize(PixelInteriDaTwips(kLarghezzaClient),
           PixelInteriDaTwips(kAltezzaClient) + altezzaMenu());
    disponi();

    // The exercise clock counts quarter-seconds while the window shows, but
    // wakes only on the quarters that change a panel (about twice a second
    // once the letters rest). Hidden, it would only rewrite panels nobody
    // sees: the elapsed time it counts starts again from 0 at START, before
    // the window shows. Precise: a coarse timer may fire a quarter early.
    Timer1_ = new QTimer(this);
    Timer1_->setSingleShot(true);
    Timer1_->setTimerType(Qt::PreciseTimer);
    connect(Timer1_, &QTimer::timeout, this, [this] {
        esercizio_->Timer1_Timer();
        programmaOrologio();
    });
}

OUTFrm01::~OUTFrm01()
{
    menuBar_->setStyle(nullptr); // the style goes before the menu bar
}

Esercizio& OUTFrm01::esercizio()
{
    return *esercizio_;
}
BarraPannelli& OUTFrm01::Sb1()
{
    return *Sb1_;
}
SuperficieLinee& OUTFrm01::superficie()
{
    return *linee_;
}
AreaTesto& OUTFrm01::OUTpct()
{
    return *OUTpct_;
}
QMenu& OUTFrm01::vuota()
{
    return *vuota_;
}
QTimer& OUTFrm01::Timer1()
{
    return *Timer1_;
}

Rettangolo OUTFrm01::OUTpctRettangolo() const
{
    return Rettangolo{OUTpctLeft_, OUTpctTop_, kLarghezzaOUTpct, kAltezzaOUTpct};
}

void OUTFrm01::spostaOUTpct(double leftTwips, double topTwips)
{
    OUTpctLeft_ = leftTwips;
    OUTpctTop_ = topTwips;
    disponi();
}

void OUTFrm01::descriviFrase()
{
    const Dichiarazioni& d = servizi_.d;
    if (OUTpct_->superficie().glifi().empty()) {
        OUTpct_->descrivi(QString(), 0);
        return;
    }
    const auto fatte = static_cast<long>(LunghezzaCaratteri(d.FraseScelta)) -
                       static_cast<long>(LunghezzaCaratteri(d.Residuo));
    OUTpct_->descrivi(QString::fromUtf8(d.FraseScelta), static_cast<int>(std::max(0L, fatte)));
}

void OUTFrm01::programmaOrologio()
{
    if (!orologioInMoto_)
        return;
    const double resta = esercizio_->prossimoScatto() - servizi_.orologio.monotono();
    Timer1_->start(std::max(0, static_cast<int>(std::ceil(resta * 1000))));
}

void OUTFrm01::Caption(const std::string& testo)
{
    setWindowTitle(QString::fromUtf8(testo));
}

int OUTFrm01::altezzaMenu() const
{
    return altezzaMenu_;
}

void OUTFrm01::disponi()
{
    const int menu = altezzaMenu();
    menuBar_->setGeometry(0, 0, width(), menu);
    OUTpct_->move(PixelInteriDaTwips(OUTpctLeft_), menu + PixelInteriDaTwips(OUTpctTop_));
    Sb1_->setGeometry(0, height() - Sb1_->height(), width(), Sb1_->height());
    OUTpct_->collocaVetrina();
}

void OUTFrm01::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    disponi();
}

void OUTFrm01::mostraModale(QWidget* proprietario)
{
    setWindowModality(Qt::ApplicationModal);
    if (proprietario && !parentWidget()) {
        winId();
        if (windowHandle() && proprietario->window()->windowHandle())
            windowHandle()->setTransientParent(proprietario->window()->windowHandle());
    }
    QEventLoop attesa;
    const auto finito = connect(this, &OUTFrm01::nascosta, &attesa, &QEventLoop::quit);
    show();
    raise();
    activateWindow();
    if (isVisible())
        attesa.exec();
    disconnect(finito);
    // The keyboard goes back to the owner, whatever the window manager does
    // (or without one): the pupil goes on without reaching for the mouse.
    if (proprietario)
        proprietario->window()->activateWindow();
}

void OUTFrm01::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (e->spontaneous())
        return;
    if (!orologioInMoto_) {
        // The clock panel shows the time now, not the time the window was
        // last hidden, until the first tick.
        Sb1_->Text(2, TestoOra(servizi_.orologio.adesso()));
        esercizio_->avviaOrologio();
        orologioInMoto_ = true;
        programmaOrologio();
    }
    if (attivazioneInCoda_)
        return;
    // The picture area keeps no drawing while its window is hidden: each
    // exercise opens on the bare town, not on the last one's letters.
    OUTpct_->superficie().Cls();
    OUTpct_->mostra();
    descriviFrase();
    // The window manager's activation is unreliable (or absent offscreen):
    // the exercise starts from the event loop right after the showing.
    attivazioneInCoda_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            attivazioneInCoda_ = false;
            if (isVisible())
                esercizio_->Form_Activate();
        },
        Qt::QueuedConnection);
}

void OUTFrm01::closeEvent(QCloseEvent* e)
{
    // The window is never closed; closing it is the pupil's ESC.
    e->ignore();
    if (isVisible())
        esercizio_->OUTPct_KeyPress(27);
}

void OUTFrm01::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    if (e->spontaneous())
        return;
    Timer1_->stop();
    orologioInMoto_ = false;
    esercizio_->fermaOrologio();
    esercizio_->Form_Deactivate();
    emit nascosta();
}

void OUTFrm01::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setRenderHint(QPainter::Antialiasing);
    const double y0 = altezzaMenu();
    DipingiSegmenti(p, linee_->segmenti(), [y0](double x, double y) {
        return QPointF(PixelDaTwips(x), y0 + PixelDaTwips(y));
    });
}

} // namespace tastiella
