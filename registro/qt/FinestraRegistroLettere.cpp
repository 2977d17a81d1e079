// SPDX-License-Identifier: GPL-3.0-or-later
// The letters tab of the register window: the class letter by letter, laid
// out when the tab shows.
#include "registro/qt/FinestraRegistro.h"

#include "registro/qt/VistaTasti.h"

namespace tastiella {

QWidget* FinestraRegistro::costruisciLettere()
{
    tastiClasse_ = new VistaTasti(true);
    // Each pupil's time in the week beside the practice goal in force.
    tastiClasse_->impostaObiettivo([this](const std::string& chiave) {
        return registro_ ? registro_->minutiSettimana(chiave).inVigore() : std::nullopt;
    });
    return tastiClasse_;
}

void FinestraRegistro::riempiTasti()
{
    if (!tastiDaRifare_ || !registro_)
        return;
    tastiDaRifare_ = false;
    auto classe = filtro();
    classe.cerca.clear();
    classe.soloDaSeguire = false;
    tastiClasse_->imposta(registro_->tasti(classe), tutti_, {}, registro_->statoTasti());
}

} // namespace tastiella
