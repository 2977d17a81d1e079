// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/qt/EsercizioQt.h"

#include "common/Dichiarazioni.h"
#include "mainwindow/Geometria.h"
#include "mainwindow/qt/frmMain.h"
#include "platform/Immagini.h"

#include <QIcon>

namespace tastiella {

// chiusura_ is declared before finestra_, so it is built first; the window's closing callback
// captures this and passes its int to CHIUSURA with chiusura_.
EsercizioQt::EsercizioQt(frmMain& principale, Dichiarazioni& d, const Orologio& orologio,
                         Casuale& casuale, CicloEventi& ciclo, Dialoghi& dialoghi,
                         DispositiviEsercizio dispositivi, std::filesystem::path cartellaLavoro,
                         Postino* postino)
    : chiusura_{.d = d,
                .orologio = orologio,
                .Label1 = principale.Label1(),
                .Label2 = principale.Label2(),
                .Label3_0 = principale.Label3(0),
                .Label3_1 = principale.Label3(1),
                .cartellaLavoro = std::move(cartellaLavoro),
                .postino = postino},
      finestra_(ServiziEsercizio{d, orologio, casuale, ciclo, dialoghi, principale.LivelliCmb(),
                                 dispositivi.Mci33, dispositivi.MciApplausi, dispositivi.MciClick,
                                 dispositivi.MciPing,
                                 [this](int giusta) { CHIUSURA(chiusura_, giusta); }})
{
    // The exercise window gets the same program icon as the main window.
    finestra_.setWindowIcon(IconaProgramma());
}

void EsercizioQt::Caption(const std::string& testo)
{
    finestra_.Caption(testo);
}

void EsercizioQt::StatoNormale()
{
    finestra_.setWindowState(Qt::WindowNoState);
}

void EsercizioQt::Sposta(QPoint posizione)
{
    finestra_.move(posizione);
}

void EsercizioQt::Colloca(QRect geometria)
{
    // Position and size are set separately; the window may still be hidden here.
    finestra_.move(geometria.topLeft());
    finestra_.resize(geometria.size());
    // A hidden window gets its resize event only when shown; its controls are
    // placed now, so the first START fits the panels to the bar it will show.
    const Rettangolo OUTpct = finestra_.OUTpctRettangolo();
    finestra_.spostaOUTpct(OUTpct.Left, OUTpct.Top);
}

// This is the same placement call that Colloca repeats with the current left and top.
void EsercizioQt::SpostaOUTpct(double left, double top)
{
    finestra_.spostaOUTpct(left, top);
}

void EsercizioQt::Cornice()
{
    // The raised frame is drawn on the exercise window's own surface around its current OUTpct
    // rectangle.
    Cornice3D(finestra_.superficie(), finestra_.OUTpctRettangolo(), true, kPennaCornice);
}

BarraPannelli& EsercizioQt::Sb1()
{
    // The main window fits this bar to its outer width just before showing the window modally.
    return finestra_.Sb1();
}

void EsercizioQt::MostraModale(QWidget* proprietario)
{
    // This call blocks until the exercise window is hidden again, so control returns to
    // cmdLetItRain_Click only then.
    finestra_.mostraModale(proprietario);
}

} // namespace tastiella
