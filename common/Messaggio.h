// SPDX-License-Identifier: GPL-3.0-or-later
// Interface texts written in the logic folders, which know no toolkit.
// DA_TRADURRE marks a text where it is written, so Qt's lupdate finds it
// (run with -tr-function-alias QT_TRANSLATE_NOOP+=DA_TRADURRE, as the
// `traduzioni` target does); the window that shows it translates it. Texts
// of the file formats are never marked: they live in results/Righe.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#define DA_TRADURRE(contesto, testo) testo

namespace tastiella {

// A text with values in it: the template in Italian, marked, with %1, %2...
// where the values go, so a window can translate the template before it
// fills it in.
struct Messaggio {
    const char* contesto = "";
    const char* modello = "";
    std::vector<std::string> valori;

    std::string italiano() const;
};

// `modello` with %1...%99 replaced by the values (a missing one leaves the
// mark as it stands); a value's own "%" is never read as a mark.
std::string Componi(std::string_view modello, const std::vector<std::string>& valori);

} // namespace tastiella
