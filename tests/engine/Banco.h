// A bench for the exercise in simulated time: recording fakes for the view
// and every service, and an Esercizio wired to them.
#pragma once

#include "common/Casuale.h"
#include "engine/Esercizio.h"
#include "tests/support/CicloSimulato.h"
#include "tests/support/Finti.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tastiella::test {

class BarraFinta : public BarraPannelli {
public:
    int Count() const override { return 7; }
    double Width(int p) const override { return larghezze[static_cast<std::size_t>(p - 1)]; }
    void Width(int p, double w) override { larghezze[static_cast<std::size_t>(p - 1)] = w; }
    double MinWidth(int) const override { return 0; }
    double WidthBarra() const override { return 11880; }
    void Text(int p, const std::string& t) override { testi[static_cast<std::size_t>(p - 1)] = t; }
    std::string Text(int p) const override { return testi[static_cast<std::size_t>(p - 1)]; }
    std::array<double, 7> larghezze{};
    std::array<std::string, 7> testi{};
};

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
    // What a key showed between frames.
    std::vector<Fotogramma> tasti;
    void MostraTasto() override
    {
        tasti.push_back({orologio ? orologio->monotono() : 0, area.glifi()});
    }
};

struct Banco {
    explicit Banco(std::unique_ptr<Casuale> c = std::make_unique<GeneratoreCasuale>(12345))
        : casuale(std::move(c))
    {
        vista.orologio = &ciclo;
    }
    CicloSimulato ciclo;
    Dichiarazioni d;
    std::unique_ptr<Casuale> casuale;
    DialoghiFinti dialoghi;
    ComboFinta LivelliCmb;
    MciFinto Mci33, MciApplausi, MciClick, MciPing;
    VistaFinta vista;
    std::vector<int> chiusure;
    Esercizio es{ServiziEsercizio{d, ciclo, *casuale, ciclo, dialoghi, LivelliCmb, Mci33,
                                  MciApplausi, MciClick, MciPing,
                                  [this](int giusta) { chiusure.push_back(giusta); }},
                 vista};

    // The clock as the window runs it.
    void conTimer1()
    {
        ciclo.ogni(
            0.25, [this] { es.Timer1_Timer(); }, 0.25);
    }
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
};

// The random value that draws the phrase from the level's bank.
double valorePer(int livello, const std::string& frase);

} // namespace tastiella::test
