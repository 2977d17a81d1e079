// The exercise window as the main window drives it.
#pragma once

#include "engine/OUTFrm01.h"
#include "mainwindow/FinestraEsercizio.h"

namespace tastiella {

// Owns its OUTFrm01 by value, so the window is built with this object and goes with it; nothing
// here is shared with the main window beyond the calls below.
class EsercizioQt final : public FinestraEsercizio {
public:
    explicit EsercizioQt(ServiziEsercizio servizi);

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
    OUTFrm01 finestra_;
};

} // namespace tastiella
