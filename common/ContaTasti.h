// SPDX-License-Identifier: GPL-3.0-or-later
// What the keys of one exercise were, letter by letter: how often each letter
// of the phrases was asked for, how often a wrong key came in its place, and
// which keys those were. Kept beside the judging, which it never changes:
// every judged key is counted exactly as the judging counts it (a right key
// in Battute, a wrong one, ESC included, in Errori).
#pragma once

#include <map>

namespace tastiella {

struct ContaTasti {
    struct Lettera {
        int chiesta = 0;          // places in the phrases where it was the letter to type
        int sbagliata = 0;        // wrong keys typed in its place
        std::map<int, int> tasti; // those wrong keys, by Windows-1252 code (small letters)
        bool operator==(const Lettera&) const = default;
    };
    // By the Windows-1252 code of the letter asked for, as a small letter.
    std::map<int, Lettera> lettere;
    // Wrong keys when no letter was asked for (between two phrases).
    int fuoriFrase = 0;

    // One judged key. `atteso` is the code of the letter expected (-1: none),
    // `posto` tells one place of one phrase from every other (a letter is
    // asked once per place, however many keys it takes), `tasto` the key's
    // code and `giusto` the judging's verdict.
    void Tasto(int atteso, long posto, int tasto, bool giusto);

    bool operator==(const ContaTasti&) const = default;

private:
    long ultimoPosto_ = -1;
};

// A Windows-1252 code as a small letter, when it is a capital one.
int MinuscolaCp1252(int codice);

} // namespace tastiella
