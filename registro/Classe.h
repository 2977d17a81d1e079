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
    // Absent from this many of the class's latest lessons in a row (a
    // lesson: a day on which the class played), set in the window; 0 turns
    // the rule off. Days are never counted, so a holiday flags nobody.
    int lezioniAssenza = 3;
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
    // Below the target: the latest `eserciziObiettivo` exercises at the
    // pupil's current level all slower than the target there (or all with
    // more errors). Where the teacher set none, the register proposes one
    // from the pupils' medians at the level, with `compagniObiettivo`
    // pupils there or more: the lower of their lower quartile and
    // `quotaBattute` of their median B/m, the higher of their upper
    // quartile and `quotaErrori` times their median errors; never asking
    // less than the tables below, and the tables alone with fewer pupils.
    int eserciziObiettivo = 3;
    int compagniObiettivo = 5;
    double quotaBattute = 2.0 / 3;
    double quotaErrori = 1.5;
    // Errors rising: over the class's latest `settimaneAumento` weeks with
    // lessons against the as many before, the median errors per exercise at
    // least `volteAumento` times as many (per letter of the phrases too, so
    // longer phrases alone do not count) and `piuAumento` more, with
    // `eserciziAumento` exercises in each stretch.
    int settimaneAumento = 3;
    double volteAumento = 2.0;
    double piuAumento = 3.0;
    int eserciziAumento = 4;
    // Little practice: exercises per lesson over the class's latest
    // `lezioniEsercizio` lessons (from the pupil's first on), below
    // `quotaEsercizio` of the class median, with `lezioniMinime` lessons of
    // the pupil's to count and `compagniMinimi` pupils to compare with.
    int lezioniEsercizio = 10;
    int lezioniMinime = 5;
    double quotaEsercizio = 0.5;

    bool operator==(const SoglieDaSeguire&) const = default;
};

// The least the register's own target asks at each level, 1 to 10: the B/m
// of a pupil who still looks for every key (a key in 3 s at level 1, in
// 1.5 s at level 10), and the errors per exercise always allowed (a wrong
// key in fifteen letters of four phrases of the level).
inline constexpr int kBattuteMinime[] = {20, 20, 25, 25, 30, 30, 35, 35, 40, 40};
inline constexpr int kErroriConcessi[] = {4, 4, 4, 4, 5, 5, 6, 6, 6, 6};

// A target at one level: at least `battute` B/m, at most `errori` errors
// per exercise.
struct Obiettivo {
    int battute = 0;
    int errori = 0;
    bool operator==(const Obiettivo&) const = default;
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

enum class Motivo {
    Assente,
    Fermo,
    TroppiErrori,
    BattuteImpossibili,
    SottoObiettivo,
    ErroriSopraObiettivo,
    ErroriInAumento,
    PocoEsercizio
};

struct Segnalazione {
    Motivo motivo;
    Messaggio parole; // "assente da 4 lezioni della classe", for the teacher
};

// Days from one yyyymmdd to another (negative when the second is earlier).
int GiorniTra(int da, int a);
// "12/02/2026"
std::string GiornoItaliano(int giorno);

// The days (yyyymmdd) of a Monday-to-Sunday week share its number.
int SettimanaDi(int giorno);

// `lezioniPerse`: the class's lessons since the pupil's last exercise.
std::optional<Segnalazione> Assente(int lezioniPerse, int ultimoGiornoAlunno,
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

// The register's own target at a level, from the pupils' medians there
// (SoglieDaSeguire::compagniObiettivo tells how).
Obiettivo ObiettivoProposto(int livello, const std::vector<double>& battute,
                            const std::vector<double>& errori, const SoglieDaSeguire& s);
// `ultime`: the pupil's latest exercises at the level, B/m or errors, as
// many as there are up to s.eserciziObiettivo; `classe`: the class median
// there, none when the pupil is alone at the level.
std::optional<Segnalazione> SottoObiettivo(int livello, const std::vector<int>& ultime,
                                           int obiettivo, std::optional<double> classe,
                                           const SoglieDaSeguire& s);
std::optional<Segnalazione> ErroriSopraObiettivo(int livello, const std::vector<int>& ultime,
                                                 int obiettivo, std::optional<double> classe,
                                                 const SoglieDaSeguire& s);
// The exercises of a stretch of weeks: errors, and errors per letter the
// phrases asked (BattuteAttese).
struct ErroriPeriodo {
    std::vector<double> errori, perLettera;
};
std::optional<Segnalazione> ErroriInAumento(const ErroriPeriodo& prima, const ErroriPeriodo& dopo,
                                            const SoglieDaSeguire& s);
// `esercizi` over `lezioni` of the class; `medianaClasse` of the pupils'
// exercises per lesson, `compagni` of them.
std::optional<Segnalazione> PocoEsercizio(int esercizi, int lezioni, double medianaClasse,
                                          int compagni, const SoglieDaSeguire& s);

// One level of the class.
struct StatisticheLivello {
    int livello = 0;
    std::vector<std::string> alunni; // whose latest exercise is at this level
    int esercitati = 0;              // pupils with exercises at this level
    Quartili battute, errori;        // over those pupils' medians there
};

} // namespace tastiella
