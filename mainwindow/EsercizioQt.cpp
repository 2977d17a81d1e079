/*
 * Adapts the exercise window to the interface the main window drives. Each call passes straight to
 * the owned OUTFrm01, and only Colloca and Cornice do more than one forward.
 */
#include "mainwindow/EsercizioQt.h"

#include "common/Dichiarazioni.h"
#include "mainwindow/Geometria.h"

namespace tastiella {

// The services go into the window, which builds its Esercizio and its view from them.
EsercizioQt::EsercizioQt(ServiziEsercizio servizi) : finestra_(std::move(servizi)) {}

void EsercizioQt::Caption(const std::string& testo) { finestra_.Caption(testo); }

void EsercizioQt::StatoNormale() { finestra_.setWindowState(Qt::WindowNoState); }

void EsercizioQt::Sposta(QPoint posizione) { finestra_.move(posizione); }

void EsercizioQt::Colloca(QRect geometria)
{
    // Colloca moves before it resizes; the window's own resizeEvent then lays out its children
    // again.
    finestra_.move(geometria.topLeft());
    finestra_.resize(geometria.size());
}

void EsercizioQt::SpostaOUTpct(double left, double top) { finestra_.spostaOUTpct(left, top); }

void EsercizioQt::Cornice()
{
    // The frame goes onto the window's line surface, and each segment added there asks the window
    // for a repaint.
    Cornice3D(finestra_.superficie(), finestra_.OUTpctRettangolo(), true, kPennaCornice);
}

BarraPannelli& EsercizioQt::Sb1() { return finestra_.Sb1(); }

void EsercizioQt::MostraModale(QWidget* proprietario) { finestra_.mostraModale(proprietario); }

} // namespace tastiella
