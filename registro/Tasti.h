// SPDX-License-Identifier: GPL-3.0-or-later
// What the class stumbles on: accuracy, time on task and the letters a pupil
// or the whole class gets wrong, from the rows of "DatiTasti.csv". Exercises
// that only the two older tables hold add nothing here: no figure is ever
// made up for them.
#pragma once

#include "common/ContaTasti.h"
#include "common/Messaggio.h"
#include "common/Servizi.h"
#include "results/Lettura.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tastiella {

// A letter counts among the hard ones only once asked this often, and a
// pupil "misses" it from this share of wrong keys in its place on.
inline constexpr int kMinimoChieste = 5;
inline constexpr double kQuotaDifficile = 0.10;

struct RiepilogoTasti {
    int esercizi = 0;
    std::int64_t secondi = 0, battute = 0, errori = 0;
    std::map<int, ContaTasti::Lettera> lettere;
    std::map<int, std::int64_t> secondiPerSettimana; // ISO week as yyyyww
    std::map<int, std::int64_t> secondiPerMese;      // yyyymm

    void aggiungi(const DataOra& quando, int errori, const TastiLetti& t);
    void aggiungi(const RiepilogoTasti& altro);
    // Right keystrokes over all keystrokes; nothing without a keystroke.
    std::optional<double> precisione() const;
};

struct LetteraDifficile {
    int lettera = 0; // Windows-1252 code
    int chiesta = 0, sbagliata = 0;
    double quota = 0; // sbagliata / chiesta
    int alunni = 0;   // in a class: how many pupils miss it
};
// The letters asked at least kMinimoChieste times, the highest share of
// wrong keys first (ties: the more asked first), at most `quante`.
std::vector<LetteraDifficile> LettereDifficili(const RiepilogoTasti& r, std::size_t quante);
// The same for a class, each with how many of its pupils miss that letter.
std::vector<LetteraDifficile> LettereDifficiliClasse(const std::vector<RiepilogoTasti>& alunni,
                                                     std::size_t quante);

struct Confusione {
    int lettera = 0, tasto = 0, volte = 0;
};
// The keys most often typed in a letter's place, most first.
std::vector<Confusione> ConfusioniFrequenti(const RiepilogoTasti& r, std::size_t quante);

// The ISO week of a day, as yyyyww (the year the week belongs to).
int SettimanaIso(const DataOra& d);

// A letter or key as a teacher reads it: "a", "spazio", "Esc", "Invio".
std::string NomeTastoLeggibile(int codice);

} // namespace tastiella

namespace tastiella {

// The two lists as lines of text, for the window, the page and a screen
// reader alike: "a: 3 errori su 6 (50%)" and "a → s: 3 volte"; with the
// number of pupils for a class ("2 alunni").
std::vector<Messaggio> RigheLettereDifficili(const std::vector<LetteraDifficile>& lettere,
                                             bool classe);
std::vector<Messaggio> RigheConfusioni(const std::vector<Confusione>& confusioni);

} // namespace tastiella
