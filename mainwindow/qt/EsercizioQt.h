// SPDX-License-Identifier: GPL-3.0-or-later
// The exercise window as the main window drives it, built over the main
// window's level list, with the closing of an exercise writing its report
// into the main window's labels.
#pragma once

#include "engine/qt/OUTFrm01.h"
#include "mainwindow/qt/FinestraEsercizio.h"
#include "results/Chiusura.h"

#include <filesystem>

namespace tastiella {

class frmMain;

struct DispositiviEsercizio {
    DispositivoMci& Mci33;
    DispositivoMci& MciApplausi;
    DispositivoMci& MciClick;
    DispositivoMci& MciPing;
};

class EsercizioQt final : public FinestraEsercizio {
public:
    EsercizioQt(frmMain& principale, Dichiarazioni& d, const Orologio& orologio, Casuale& casuale,
                CicloEventi& ciclo, Dialoghi& dialoghi, DispositiviEsercizio dispositivi,
                std::filesystem::path cartellaLavoro, Postino* postino = nullptr);

    OUTFrm01& finestra() { return finestra_; }

    void Caption(const std::string& testo) override;
    void StatoNormale() override;
    void Sposta(QPoint posizione) override;
    void Colloca(QRect geometria) override;
    void SpostaOUTpct(double left, double top) override;
    void Cornice() override;
    BarraPannelli& Sb1() override;
    void MostraModale(QWidget* proprietario) override;

private:
    ServiziChiusura chiusura_;
    OUTFrm01 finestra_;
};

} // namespace tastiella
