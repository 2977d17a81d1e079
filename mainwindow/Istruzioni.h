// SPDX-License-Identifier: GPL-3.0-or-later
// The instructions screen: the title block and the instructions, written
// into three transparent labels over the main window's picture area.
#pragma once

#include "common/Dichiarazioni.h"

#include "common/Messaggio.h"
#include "common/Servizi.h"
#include "common/Superficie.h"

#include <functional>
#include <string>

namespace tastiella {

// The author line of the title block.
inline constexpr const char* kRigaAutore = DA_TRADURRE("Istruzioni", "a cura del gruppo Tastiella");

// Title block and instructions, each line ended by CR LF.
std::string TitoloIstruzioni();
std::string TestoIstruzioni();

// A text label lying on the picture area OUT: transparent, centred text,
// lines split at line ends and wrapped at word breaks when too long. Positions in OUT's twips,
// relative to its inner top-left corner. The area paints it; `cambiata`
// asks for that.
class EtichettaOUT : public Etichetta {
public:
    explicit EtichettaOUT(Rettangolo r) : r_(r) {}

    void Caption(const std::string& testo) override { imposta(testo_, testo); }
    std::string Caption() const override { return testo_; }

    double Left() const { return r_.Left; }
    double Top() const { return r_.Top; }
    double Width() const { return r_.Width; }
    double Height() const { return r_.Height; }
    void Left(double v) { imposta(r_.Left, v); }
    void Top(double v) { imposta(r_.Top, v); }
    void Width(double v) { imposta(r_.Width, v); }
    void Height(double v) { imposta(r_.Height, v); }
    Rettangolo rettangolo() const { return r_; }

    const std::string& FontName() const { return fontName_; }
    void FontName(const std::string& nome) { imposta(fontName_, nome); }
    double FontSize() const { return fontSize_; }
    void FontSize(double punti) { imposta(fontSize_, punti); }
    bool FontBold() const { return bold_; }
    void FontBold(bool b) { imposta(bold_, b); }
    Colore ForeColor() const { return colore_; }
    void ForeColor(Colore c) { imposta(colore_, c); }

    std::function<void()> cambiata;

private:
    template <class T> void imposta(T& campo, const T& valore)
    {
        campo = valore;
        if (cambiata)
            cambiata();
    }

    Rettangolo r_;
    std::string testo_;
    std::string fontName_ = "MS Sans Serif";
    double fontSize_ = 8.25;
    bool bold_ = true;
    Colore colore_{255, 255, 255};
};

struct ServiziIstruzioni {
    Dichiarazioni& d;
    DispositivoMci& Mci33;
    CicloEventi& ciclo;
    EtichettaOUT& Label2;
    EtichettaOUT& Label3_0; // the black shadow
    EtichettaOUT& Label3_1; // the light cyan text in front of it
    double OUTWidth;        // OUT's outer size, twips
    double OUTHeight;
};

// Starts the music from its beginning, whatever the sound switch says, and
// writes the title block and the instructions. Runs the same every time: the
// light cyan copy is placed from the black one, which never moves.
void SchermataIstruzioni(ServiziIstruzioni& s);

} // namespace tastiella
