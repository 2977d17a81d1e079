// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ContaTasti.h"

namespace tastiella {

int MinuscolaCp1252(int codice)
{
    // A-Z, and the capitals of the upper half but the multiplication sign;
    // Š, Œ, Ž and Ÿ sit apart.
    if ((codice >= 'A' && codice <= 'Z') || (codice >= 0xC0 && codice <= 0xDE && codice != 0xD7))
        return codice + 32;
    switch (codice) {
    case 0x8A:
    case 0x8C:
    case 0x8E:
        return codice + 16;
    case 0x9F:
        return 0xFF;
    default:
        return codice;
    }
}

void ContaTasti::Tasto(int atteso, long posto, int tasto, bool giusto)
{
    if (atteso < 0) {
        ++fuoriFrase;
        return;
    }
    Lettera& l = lettere[MinuscolaCp1252(atteso)];
    if (posto != ultimoPosto_) {
        ++l.chiesta;
        ultimoPosto_ = posto;
    }
    if (giusto)
        return;
    ++l.sbagliata;
    ++l.tasti[MinuscolaCp1252(tasto)];
}

} // namespace tastiella
