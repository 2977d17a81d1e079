// SPDX-License-Identifier: GPL-3.0-or-later
// Fakes of what the main window drives in the exercise window.
#pragma once

#include "mainwindow/qt/FinestraEsercizio.h"
#include "tests/support/BarraFinta.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tastiella::test {

// Records what the main window asks of the exercise window, in order.
class EsercizioFinto : public FinestraEsercizio {
public:
    explicit EsercizioFinto(std::vector<std::string>& registro) : registro_(registro) {}
    void Caption(const std::string& t) override
    {
        caption = t;
        registro_.push_back("esercizio.Caption");
    }
    void StatoNormale() override { registro_.push_back("esercizio.StatoNormale"); }
    void Sposta(QPoint p) override
    {
        posizione = p;
        registro_.push_back("esercizio.Sposta");
    }
    void Colloca(QRect g) override
    {
        geometria = g;
        registro_.push_back("esercizio.Colloca");
    }
    void SpostaOUTpct(double l, double t) override
    {
        OUTpctLeft = l;
        OUTpctTop = t;
        registro_.push_back("esercizio.SpostaOUTpct");
    }
    void Cornice() override { registro_.push_back("esercizio.Cornice"); }
    BarraPannelli& Sb1() override { return barra; }
    void MostraModale(QWidget* p) override
    {
        proprietario = p;
        registro_.push_back("esercizio.MostraModale");
        if (durante)
            durante();
    }

    std::string caption;
    QPoint posizione;
    QRect geometria;
    double OUTpctLeft = 0, OUTpctTop = 0;
    QWidget* proprietario = nullptr;
    BarraFinta barra{{1440, 1440, 1306, 1259, 1306, 1259, 1306}, 10930};
    std::function<void()> durante; // runs while the window is shown

private:
    std::vector<std::string>& registro_;
};

} // namespace tastiella::test
