// SPDX-License-Identifier: GPL-3.0-or-later
// The exercise that runs in the exercise window: its lifecycle, the falling
// phrase, key judging, the exercise clock and the sound cues. Plain C++: the
// window (OUTFrm01) forwards its events here and draws what this records.
#pragma once

#include "common/Barra.h"
#include "common/Dichiarazioni.h"
#include "common/Servizi.h"
#include "common/Superficie.h"

#include "engine/Lettere.h"

#include <functional>
#include <string>
#include <vector>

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
    // A key recoloured a letter between frames: show OUTpct as it now is,
    // without waiting for the next frame.
    virtual void MostraTasto() {}
    // A value a panel shows (errors, keystrokes, phrase) has changed: the
    // clock must wake on its next quarter, not later (see prossimoScatto).
    virtual void PannelliCambiati() {}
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

// One exercise window's exercise. The window calls the handlers; everything
// else (clock, waits, sounds, drawing) goes through the services and the view.
class Esercizio {
public:
    Esercizio(ServiziEsercizio servizi, VistaEsercizio& vista);

    // Runs a whole exercise: start texts, one second's pause, the phrases,
    // then CHIUSURA(1) and the window hidden. Returns early after ESC.
    void Form_Activate();
    void Form_Deactivate();
    // KeyAscii is a Windows-1252 code; a code outside 0..255 is a key that
    // the 8-bit set cannot hold, judged as a wrong key.
    void OUTPct_KeyPress(int KeyAscii);
    // The exercise clock counts quarter-seconds. Called on its own it is one
    // quarter. Once avviaOrologio has set the quarters' beat (the window
    // shows), a call counts every quarter due since the last one: the window
    // need only wake at prossimoScatto, not four times a second.
    void Timer1_Timer();
    void avviaOrologio();
    // Stops counting (the window hides), after counting what is past.
    void fermaOrologio();
    // Monotonic instant of the next quarter on which a panel's text changes
    // (elapsed seconds, time of day, a changed counter); never more than a
    // second ahead.
    double prossimoScatto() const;
    void Suoni(const std::string& tip);
    // Plays one phrase. Returns false when no phrase can be drawn (no level
    // selected, or the bank has no phrase left that this exercise has not
    // played): the exercise must then end.
    bool CADUTA();

    // The letters of the phrase in play (or the last one played).
    const std::vector<Lettera>& lettere() const { return lettere_; }
    const GeometriaFrase& geometria() const { return geometria_; }

private:
    bool scegliFraseNuova();
    void disegnaLettera(int k, Colore colore);
    // Clears OUTpct and prints every letter where the last frame put it.
    void disegnaLettere();

    ServiziEsercizio s_;
    VistaEsercizio& vista_;
    std::vector<Lettera> lettere_;
    std::vector<std::string> caratteri_;
    GeometriaFrase geometria_;
    // True while CADUTA's frame loop runs: a key then recolours at once.
    bool inCaduta_ = false;
    // Adds `quarti` quarter-seconds to Secondi and remakes the panels whose
    // text changed.
    void scatti(int quarti);
    // Adds to Secondi the quarters past by now that no wake has counted yet
    // (before Secondi is read).
    void scattiDovuti();
    // Quarters of the beat begun by avviaOrologio that are due by
    // `istante` + `anticipo`.
    long quartiDovuti(double istante, double anticipo) const;

    // True while the loop sleeps over a still picture; the clock's ticks
    // counted since it fell asleep.
    bool aRiposo_ = false;
    int tickARiposo_ = 0;
    // The quarters' beat: its origin, and how many of its quarters were
    // counted. Not running when the window drives the clock quarter by quarter.
    bool orologioAvviato_ = false;
    double origineQuarti_ = 0;
    long quartiContati_ = 0;
    // The quarter the last wake was asked for (by prossimoScatto).
    mutable long promesso_ = -1;
    // What the clock's panels were last given: a text is made again only
    // when what it shows has changed. Forgotten when the panels are reset.
    struct Mostrati {
        int secondoDelGiorno = -1;
        int errori = -1, battute = -1, numFrase = -1, totFrasi = -1;
        std::string secondi;
    } mostrati_;
};

} // namespace tastiella
