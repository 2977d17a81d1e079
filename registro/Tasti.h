// SPDX-License-Identifier: GPL-3.0-or-later
// What the class stumbles on: accuracy, time on task and the letters a pupil
// or the whole class gets wrong, from the rows of "DatiTasti.csv". Exercises
// that only the two older tables hold add nothing here: no figure is ever
// made up for them. An exercise the register judges not believable (a hand
// on the keyboard, not typing) is counted apart and adds to no figure.
#pragma once

#include "common/Messaggio.h"
#include "common/Servizi.h"
#include "results/Lettura.h"
#include "results/MemoriaGrande.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tastiella {

// A letter is ranked among the hard ones, or coloured on the keyboard, only
// once asked this often: for the class 20 times (one wrong key among 20
// moves its share by 5 points, less than the gap between a hard letter and
// an easy one), for a pupil 10 times (one slip alone is not yet "missing"
// it). A pupil "misses" a letter from this share of wrong keys in its place
// on.
inline constexpr int kMinimoChiesteClasse = 20;
inline constexpr int kMinimoChiesteAlunno = 10;
inline constexpr double kQuotaDifficile = 0.10;

// Whether an exercise is not believable: the rule of the flag "battute non
// credibili" (more wrong keys than the letters its phrases hold), with the
// register's thresholds.
bool NonCredibile(int livello, int errori, int frasi);

struct LetteraTasti {
    int codice = 0; // Windows-1252, the small letter
    std::int64_t chiesta = 0, sbagliata = 0;
    bool operator==(const LetteraTasti&) const = default;
};

struct Confusione {
    int lettera = 0, tasto = 0;
    std::int64_t volte = 0;
    bool operator==(const Confusione&) const = default;
};

struct RiepilogoTasti {
    int esercizi = 0; // the believable ones, behind every figure below
    int esclusi = 0;  // not believable: counted, nothing else
    std::int64_t secondi = 0, battute = 0, errori = 0;
    std::vector<LetteraTasti> lettere;  // by code
    std::vector<Confusione> confusioni; // by letter, then key
    // Seconds per week (by its Monday, yyyymmdd) and per month (yyyymm).
    std::vector<std::pair<int, std::int64_t>> secondiPerSettimana, secondiPerMese;

    // One row of "DatiTasti.csv" with the level, errors and phrases it holds.
    void aggiungi(const DataOra& quando, int livello, int errori, int frasi, const TastiLetti& t);
    void aggiungi(const RiepilogoTasti& altro);
    const LetteraTasti* lettera(int codice) const;
    // Right keystrokes over all keystrokes; nothing without a keystroke.
    std::optional<double> precisione() const;
};

struct LetteraDifficile {
    int lettera = 0; // Windows-1252 code
    std::int64_t chiesta = 0, sbagliata = 0;
    double quota = 0; // sbagliata / chiesta
    int alunni = 0;   // in a class: how many pupils miss it
};
// The letters asked at least `minimo` times with a wrong key, the highest
// share of wrong keys first (ties: the more asked first), at most `quante`.
std::vector<LetteraDifficile> LettereDifficili(const RiepilogoTasti& r, std::size_t quante,
                                               int minimo = kMinimoChiesteAlunno);
// The same for a class (kMinimoChiesteClasse), each with how many of its
// pupils miss that letter (asked at least kMinimoChiesteAlunno times).
std::vector<LetteraDifficile> LettereDifficiliClasse(const std::vector<RiepilogoTasti>& alunni,
                                                     std::size_t quante);

// The keys most often typed in a letter's place, most first.
std::vector<Confusione> ConfusioniFrequenti(const RiepilogoTasti& r, std::size_t quante);

// The Monday of a day's week, as yyyymmdd.
int InizioSettimana(const DataOra& d);
// "7/12" for yyyymmdd 20261207.
std::string GiornoEMese(int yyyymmdd);

// A letter or key as a teacher reads it: "a", "spazio", "Esc", "Invio".
std::string NomeTastoLeggibile(int codice);

// The third table summed as it is read, per spelling of a name (an index
// the caller gives), level and day: the register's filters need no finer
// grain, and no row is kept. A day's sums are packed into a few bytes each
// once a later day comes; those of the latest day stay open for the rows
// still to come.
class SommeTasti {
public:
    struct Chiave {
        std::uint32_t nome = 0;
        int livello = 0;
        int giorno = 0; // yyyymmdd
        bool operator==(const Chiave&) const = default;
    };

    // One row of "DatiTasti.csv" (r.tasti set).
    void aggiungi(std::uint32_t nome, const RigaRisultato& r);
    void svuota();
    // Adds each day's sums into the summary `dove` names for its key;
    // nothing for a null one.
    void somma(const std::function<RiepilogoTasti*(const Chiave&)>& dove) const;

private:
    struct Somma {
        int esercizi = 0, esclusi = 0;
        std::int64_t secondi = 0, battute = 0, errori = 0;
        std::vector<LetteraTasti> lettere;
        std::vector<Confusione> confusioni;
    };
    // The open days, kept for reuse once packed, found through their name
    // (a day's rows name few levels). The first kPosti letters the table
    // names each have a place where they are counted (a school's day has
    // thousands of open days: small places keep them in the cache), the
    // places touched listed to pack and clear them; any other letter, or a
    // count too large for its place, goes to `altre`.
    static constexpr std::size_t kPosti = 64;
    struct Aperto {
        Chiave chiave;
        int esercizi = 0, esclusi = 0;
        std::int64_t secondi = 0, battute = 0, errori = 0;
        std::array<std::uint32_t, kPosti> chiesta{}, sbagliata{};
        std::vector<std::uint8_t> toccate;
        std::vector<LetteraTasti> altre;
        std::vector<Confusione> confusioni; // as the rows list them
        std::int32_t prossimo = -1;         // the name's next open day
        void comeSomma(Somma& s, const std::vector<int>& codici) const;
        void svuota();
    };
    // The place of each letter below 256 (kNessuno: none yet, kPieno: no
    // place left), and the letter of each place.
    static constexpr std::uint8_t kNessuno = 255, kPieno = 254;
    std::array<std::uint8_t, 256> posto_ = fatto(kNessuno);
    std::vector<int> codici_;
    static std::array<std::uint8_t, 256> fatto(std::uint8_t v)
    {
        std::array<std::uint8_t, 256> a;
        a.fill(v);
        return a;
    }
    Aperto& aperto(const Chiave& k);
    void chiudi();
    static void aggiungiA(RiepilogoTasti& r, const Chiave& k, int lunedi, const Somma& s);

    std::vector<std::unique_ptr<Aperto>> aperti_;
    std::size_t quantiAperti_ = 0;
    std::vector<std::int32_t> primoAperto_; // by name
    int ultimoGiorno_ = 0;
    struct Blocco {
        TabellaGrande<std::uint8_t> byte;
        std::size_t usati = 0;
    };
    std::vector<Blocco> blocchi_;
};

} // namespace tastiella

namespace tastiella {

// The two lists as lines of text, for the window, the page and a screen
// reader alike: "a: 3 errori su 6 (50%)" and "a → s: 3 volte"; with the
// number of pupils for a class ("2 alunni").
std::vector<Messaggio> RigheLettereDifficili(const std::vector<LetteraDifficile>& lettere,
                                             bool classe);
std::vector<Messaggio> RigheConfusioni(const std::vector<Confusione>& confusioni);

} // namespace tastiella
