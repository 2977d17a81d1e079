// The exercise that runs in the exercise window: its lifecycle, the falling
// phrase, key judging, the exercise clock and the sound cues. Plain C++: the
// window (OUTFrm01) forwards its events here and draws what this records.
#pragma once

#include "common/Barra.h"
#include "common/Dichiarazioni.h"
#include "common/Servizi.h"
#include "common/Superficie.h"

#include <functional>
#include <string>

namespace tastiella {

// What the exercise sees of its window.
class VistaEsercizio {
public:
    virtual ~VistaEsercizio() = default;
    virtual SuperficieTesto& OUTpct() = 0;
    // Enabled = true and the keyboard focus to OUTpct.
    virtual void AbilitaEFocus() = 0;
    // The caption of the window's only menu, `vuota`: the info line.
    virtual void CaptionMenu(const std::string& testo) = 0;
    virtual BarraPannelli& Sb1() = 0;
    virtual bool Visible() const = 0;
    virtual void Hide() = 0;
    // Cornice3D on the window around OUTpct, raised, pen width 11.
    virtual void Cornice() = 0;
    // A frame has been drawn into OUTpct: show it.
    virtual void MostraFotogramma() = 0;
};

struct ServiziEsercizio {
    Dichiarazioni& d;
    const Orologio& orologio;
    Casuale& casuale;
    CicloEventi& ciclo;
    Dialoghi& dialoghi;
    ComboLivelli& LivelliCmb;
    DispositivoMci& Mci33;
    DispositivoMci& MciApplausi;
    DispositivoMci& MciClick;
    DispositivoMci& MciPing;
    // Closes a finished exercise (score, result files, report).
    std::function<void(int giusta)> CHIUSURA;
};

} // namespace tastiella
