// SPDX-License-Identifier: GPL-3.0-or-later
// The class as a whole: figures per level, and which pupils the teacher
// should look at, each with the reason in words. Every rule is a small
// function of plain figures; their thresholds are here, in one place.
#pragma once

#include "common/Messaggio.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tastiella {

struct SoglieDaSeguire {
    // Not seen for this many days before the newest row of the folder (set
    // in the window).
    int giorniAssenza = 14;
    // The latest exercises all at one level, at least this many, while half
    // the class or more is at a higher level now.
    int eserciziFermo = 12;
    // Errors per exercise at a level at least this many times the class
    // median there, and at least kPiuErrori more, with at least
    // `compagniMinimi` pupils at the level to compare with and
    // `eserciziMinimi` exercises of the pupil there.
    double volteMediana = 2.0;
    double piuErrori = 4.0;
    int compagniMinimi = 3;
    int eserciziMinimi = 3;
    // More wrong keys than letters in the phrases played: no pupil types
    // like that, a hand on the keyboard does. Looked for among the latest
    // `eserciziRecenti` exercises.
    double erroriPerBattuta = 1.0;
    int eserciziRecenti = 10;
    // A trend needs this many exercises at the pupil's current level.
    int eserciziTendenza = 6;

    bool operator==(const SoglieDaSeguire&) const = default;
};

// A pupil's figures at one level: medians of their exercises there.
struct FigureLivello {
    int esercizi = 0;
    double battute = 0;
    double errori = 0;
};

// The first quartile, the median and the third (the class's spread).
struct Quartili {
    double primo = 0, mediana = 0, terzo = 0;
};
Quartili QuartiliDi(std::vector<double> valori);

enum class Motivo { Assente, Fermo, TroppiErrori, BattuteImpossibili };

struct Segnalazione {
    Motivo motivo;
    Messaggio parole; // "non si vede da 23 giorni", for the teacher
};

// Days from one yyyymmdd to another (negative when the second is earlier).
int GiorniTra(int da, int a);
// "12/02/2026"
std::string GiornoItaliano(int giorno);

std::optional<Segnalazione> Assente(int ultimoGiornoAlunno, int ultimoGiornoCartella,
                                    const SoglieDaSeguire& s);
// `stessoLivello`: how many of the latest exercises were at `livello`, in a row.
std::optional<Segnalazione> Fermo(int livello, int stessoLivello, double livelloMedianoClasse,
                                  const SoglieDaSeguire& s);
std::optional<Segnalazione> TroppiErrori(int livello, const FigureLivello& alunno,
                                         double medianaClasse, int compagni,
                                         const SoglieDaSeguire& s);
// Letters an exercise of `frasi` phrases of the level asks for, on average.
double BattuteAttese(int livello, int frasi);
std::optional<Segnalazione> BattuteImpossibili(int livello, int battuteMinuto, int errori,
                                               int frasi, int giorno, const SoglieDaSeguire& s);

// One level of the class.
struct StatisticheLivello {
    int livello = 0;
    std::vector<std::string> alunni; // whose latest exercise is at this level
    int esercitati = 0;              // pupils with exercises at this level
    Quartili battute, errori;        // over those pupils' medians there
};

} // namespace tastiella
