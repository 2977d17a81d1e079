// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/Istruzioni.h"

#include "common/Messaggio.h"

#include <initializer_list>

namespace tastiella {

namespace {

// Builds a block that starts with a line end and puts one after each text, so n texts give n+1
// line ends and each "" becomes a blank line; for example {"A", "B"} gives end, A, end, B, end.
std::string righe(std::initializer_list<const char*> testi)
{
    std::string r = ACapo();
    for (const char* t : testi)
        r += std::string(t) + ACapo();
    return r;
}

} // namespace

std::string TitoloIstruzioni()
{
    return righe(
        {"Tastiella", DA_TRADURRE("Istruzioni", "Gioco didattico (adattamento)"), kRigaAutore});
}

std::string TestoIstruzioni()
{
    return righe(
        {DA_TRADURRE("Istruzioni", "Istruzioni"), "",
         DA_TRADURRE("Istruzioni", "Digita le parole che cadono nel minor tempo possibile!"),
         DA_TRADURRE("Istruzioni", "Prima di iniziare scegli il livello di gioco."),
         DA_TRADURRE("Istruzioni", "Ti verrà chiesto di inserire il tuo Cognome"),
         DA_TRADURRE("Istruzioni", "ed il tuo Nome."), "",
         DA_TRADURRE("Istruzioni", "Premi ESC per abbandonare."),
         DA_TRADURRE("Istruzioni", "START per iniziare!")});
}

// The music is opened, rewound with Prev and played whatever the sound switch says; the title then
// goes into Label2 at 24 points and the instructions into both Label3 labels.
void SchermataIstruzioni(ServiziIstruzioni& s)
{
    s.Mci33.FileName("trentatre.mid");
    s.Mci33.Command("Open");
    s.Mci33.Command("Prev");
    s.Mci33.Command("Play");

    s.d.FraseScelta = TitoloIstruzioni();
    s.Label2.Width(s.OUTWidth);
    s.Label3_0.Width(s.OUTWidth);
    s.Label2.Height(s.OUTHeight);
    s.Label2.FontName("COURIER NEW");
    s.Label2.FontSize(24);
    s.Label2.Caption(s.d.FraseScelta);

    // FraseScelta is reused as scratch: after this call it holds the instructions text, not the
    // title.
    s.d.FraseScelta = TestoIstruzioni();
    s.Label3_0.FontName("COURIER NEW");
    // The front copy takes its font name and size from the shadow, so changing the shadow's font
    // here changes both.
    s.Label3_1.FontName(s.Label3_0.FontName());
    s.Label3_0.FontSize(14);
    s.Label3_1.FontSize(s.Label3_0.FontSize());
    s.Label3_0.ForeColor(QBColor(0));
    s.Label3_0.Caption(s.d.FraseScelta);

    // Lets a pending tick or click run before the light copy is placed.
    s.ciclo.eventiPendenti();

    // Width is set only now, after pending events have run.
    s.Label3_1.Width(s.OUTWidth);
    // The cyan copy sits 20 twips up and left of the shadow, so the black shows below and right of
    // it; with the shadow at top 2160, left 0, the copy lands at top 2140, left -20.
    s.Label3_1.Top(s.Label3_0.Top() - 20);
    s.Label3_1.Left(s.Label3_0.Left() - 20);
    s.Label3_1.ForeColor(QBColor(11));
    s.Label3_1.Caption(s.d.FraseScelta);
}

} // namespace tastiella
