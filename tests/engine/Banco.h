// SPDX-License-Identifier: GPL-3.0-or-later
// A bench for the exercise in simulated time: recording fakes for the view
// and every service, and an Esercizio wired to them.
#pragma once

#include "common/Casuale.h"
#include "engine/Esercizio.h"
#include "tests/support/CicloSimulato.h"
#include "tests/support/Finti.h"
#include "tests/support/VistaFinta.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tastiella::test {

struct Banco {
    explicit Banco(std::unique_ptr<Casuale> c = std::make_unique<GeneratoreCasuale>(12345))
        : casuale(std::move(c))
    {
        vista.orologio = &ciclo;
        vista.barra.orologio = &ciclo;
    }
    CicloSimulato ciclo;
    Dichiarazioni d;
    std::unique_ptr<Casuale> casuale;
    DialoghiFinti dialoghi;
    ComboFinta LivelliCmb;
    MciFinto Mci33, MciApplausi, MciClick, MciPing;
    VistaFinta vista;
    std::vector<int> chiusure;
    // What the closing read of the elapsed time.
    std::vector<double> secondiAllaChiusura;
    Esercizio es{ServiziEsercizio{d, ciclo, *casuale, ciclo, dialoghi, LivelliCmb, Mci33,
                                  MciApplausi, MciClick, MciPing,
                                  [this](int giusta) {
                                      chiusure.push_back(giusta);
                                      secondiAllaChiusura.push_back(d.Secondi);
                                  }},
                 vista};

    // The clock woken on every quarter-second.
    void conTimer1()
    {
        ciclo.ogni(
            0.25,
            [this] {
                ++sveglieOrologio;
                es.Timer1_Timer();
            },
            ciclo.monotono() + 0.25);
    }
    // The clock as the window runs it: woken only on the quarters the
    // exercise asks for, and asked again whenever a panel's value changes.
    void conOrologio()
    {
        es.avviaOrologio();
        vista.aiPannelliCambiati = [this] { programmaOrologio(); };
        programmaOrologio();
    }
    int sveglieOrologio = 0;
    // A pupil who types the next character every `passo` seconds while a
    // phrase is in play.
    void conAlunno(double passo = 0.15)
    {
        ciclo.ogni(
            passo,
            [this] {
                if (d.FraseInCorso && !d.Residuo.empty() && vista.visibile)
                    es.OUTPct_KeyPress(primoCodice());
            },
            passo);
    }
    int primoCodice() const;

private:
    void programmaOrologio()
    {
        const long mia = ++generazioneOrologio_; // a newer call replaces this one
        ciclo.alTempo(es.prossimoScatto(), [this, mia] {
            if (mia != generazioneOrologio_)
                return;
            ++sveglieOrologio;
            es.Timer1_Timer();
            programmaOrologio();
        });
    }
    long generazioneOrologio_ = 0;
};

// The random value that draws the phrase from the level's bank.
double valorePer(int livello, const std::string& frase);

} // namespace tastiella::test
