// SPDX-License-Identifier: GPL-3.0-or-later
// A status bar fake: seven panels (or as many as given) with minimum widths.
#pragma once

#include "common/Barra.h"
#include "common/Servizi.h"

#include <map>
#include <string>
#include <vector>

namespace tastiella::test {

// Panels with their minimum widths (the widths given at the start);
// `rifiutaSottoMinimo` keeps a width at the minimum as the real bar does,
// otherwise every width is taken as it comes so a test sees what was asked.
// Texts are kept by panel number, from 1.
class BarraFinta : public BarraPannelli {
public:
    BarraFinta(std::vector<double> larghezze = std::vector<double>(7, 0.0),
               double larghezzaBarra = 11880)
        : w(std::move(larghezze)), minimi(w), barra(larghezzaBarra)
    {
    }
    int Count() const override { return static_cast<int>(w.size()); }
    double Width(int i) const override { return w.at(static_cast<std::size_t>(i - 1)); }
    void Width(int i, double twips) override
    {
        richieste.push_back(twips);
        const double minimo = MinWidth(i);
        w.at(static_cast<std::size_t>(i - 1)) =
            rifiutaSottoMinimo && twips < minimo ? minimo : twips;
    }
    double MinWidth(int i) const override { return minimi.at(static_cast<std::size_t>(i - 1)); }
    double WidthBarra() const override { return barra; }
    void Text(int i, const std::string& t) override
    {
        auto& testo = testi[i];
        if (testo != t && orologio)
            cambi.push_back({orologio->monotono(), i, t});
        testo = t;
    }
    std::string Text(int i) const override
    {
        auto it = testi.find(i);
        return it == testi.end() ? std::string() : it->second;
    }
    double somma() const
    {
        double s = 0;
        for (double x : w)
            s += x;
        return s;
    }

    std::vector<double> w;
    std::vector<double> minimi;
    double barra;
    bool rifiutaSottoMinimo = true;
    std::vector<double> richieste;
    std::map<int, std::string> testi;
    // Every change of a text, with its instant, once an orologio is given.
    const Orologio* orologio = nullptr;
    struct Cambio {
        double istante;
        int pannello;
        std::string testo;
        friend bool operator==(const Cambio&, const Cambio&) = default;
    };
    std::vector<Cambio> cambi;
};

} // namespace tastiella::test
