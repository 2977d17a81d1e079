// SPDX-License-Identifier: GPL-3.0-or-later
// The exercise window as the exercise sees it, recording what it was asked:
// captions, frames shown (with their instant and letters), hiding, focus.
#pragma once

#include "common/Superficie.h"
#include "engine/Esercizio.h"
#include "tests/support/BarraFinta.h"

#include <functional>
#include <string>
#include <vector>

namespace tastiella::test {

class VistaFinta : public VistaEsercizio {
public:
    // 700 x 457 pixels inside, exact font sizes.
    SuperficieTesto area{700.0 * kTwipsPerPixel, 457.0 * kTwipsPerPixel};
    BarraFinta barra;
    bool visibile = true;
    int nascosta = 0;
    int focus = 0;
    int cornici = 0;
    std::vector<std::string> didascalie;
    struct Fotogramma {
        double istante;
        std::vector<Glifo> glifi;
    };
    std::vector<Fotogramma> fotogrammi;
    const Orologio* orologio = nullptr;
    std::function<void(const std::string&)> allaDidascalia;

    SuperficieTesto& OUTpct() override { return area; }
    void AbilitaEFocus() override { ++focus; }
    void CaptionMenu(const std::string& t) override
    {
        didascalie.push_back(t);
        if (allaDidascalia)
            allaDidascalia(t);
    }
    BarraPannelli& Sb1() override { return barra; }
    bool Visible() const override { return visibile; }
    void Hide() override
    {
        visibile = false;
        ++nascosta;
    }
    void Cornice() override
    {
        ++cornici;
        if (allaCornice)
            allaCornice();
    }
    std::function<void()> allaCornice;
    void MostraFotogramma() override
    {
        fotogrammi.push_back({orologio ? orologio->monotono() : 0, area.glifi()});
    }
    std::function<void()> aiPannelliCambiati;
    void PannelliCambiati() override
    {
        if (aiPannelliCambiati)
            aiPannelliCambiati();
    }
    // What a key showed between frames.
    std::vector<Fotogramma> tasti;
    void MostraTasto() override
    {
        tasti.push_back({orologio ? orologio->monotono() : 0, area.glifi()});
    }
};

} // namespace tastiella::test
