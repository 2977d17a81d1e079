// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window needs of the exercise window: it titles it, places it
// on its own rectangle, frames its picture area, fits its status bar and
// shows it modally.
#pragma once

#include "common/Barra.h"

#include <QPoint>
#include <QRect>

#include <string>

class QWidget;

namespace tastiella {

class FinestraEsercizio {
public:
    virtual ~FinestraEsercizio() = default;
    virtual void Caption(const std::string& testo) = 0;
    // Neither minimised nor maximised.
    virtual void StatoNormale() = 0;
    virtual void Sposta(QPoint posizione) = 0;
    virtual void Colloca(QRect geometria) = 0;
    // OUTpct's left and top, in the window's twips.
    virtual void SpostaOUTpct(double left, double top) = 0;
    // The raised frame around OUTpct, pen width 11.
    virtual void Cornice() = 0;
    virtual BarraPannelli& Sb1() = 0;
    // Returns once the window has been hidden again.
    virtual void MostraModale(QWidget* proprietario) = 0;
};

} // namespace tastiella
