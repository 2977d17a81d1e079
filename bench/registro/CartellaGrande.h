// SPDX-License-Identifier: GPL-3.0-or-later
// A school's course folder as the game fills it: the three tables, the same
// exercises in each, many pupils in classes of 25 that play two lessons a
// week, three exercises each at the level they have reached. The keys of
// each exercise are typed against the level's own phrases by a pupil who
// misses a share of them for a neighbouring key; one pupil holds a key down
// for one exercise. Written in time order, the classes' rows interleaved as
// the labs write them.
#pragma once

#include "common/Testo.h"
#include "phrases/LivelliM.h"
#include "results/Righe.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace tastiella::bench {

inline constexpr int kAlunniPerClasse = 25;
inline constexpr int kEserciziPerLezione = 3;

// Days since 1970-01-01 and back (proleptic Gregorian).
inline int giorniDa1970(int a, int m, int g)
{
    a -= m <= 2;
    const int era = (a >= 0 ? a : a - 399) / 400;
    const int annoEra = a - era * 400;
    const int giornoAnno = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + g - 1;
    const int giornoEra = annoEra * 365 + annoEra / 4 - annoEra / 100 + giornoAnno;
    return era * 146097 + giornoEra - 719468;
}

inline DataOra dataDi(int giorni)
{
    giorni += 719468;
    const int era = (giorni >= 0 ? giorni : giorni - 146096) / 146097;
    const int giornoEra = giorni - era * 146097;
    const int annoEra =
        (giornoEra - giornoEra / 1460 + giornoEra / 36524 - giornoEra / 146096) / 365;
    const int giornoAnno = giornoEra - (365 * annoEra + annoEra / 4 - annoEra / 100);
    const int mp = (5 * giornoAnno + 2) / 153;
    DataOra d;
    d.giorno = giornoAnno - (153 * mp + 2) / 5 + 1;
    d.mese = mp < 10 ? mp + 3 : mp - 9;
    d.anno = annoEra + era * 400 + (d.mese <= 2);
    return d;
}

// A school day: Monday to Friday from 15 September to 10 June, with the
// Christmas and Easter breaks (Easter taken as the second week of April).
inline bool giornoDiScuola(int giorni)
{
    const DataOra d = dataDi(giorni);
    const int settimana = ((giorni + 3) % 7 + 7) % 7; // 0 Monday
    if (settimana >= 5)
        return false;
    const int md = d.mese * 100 + d.giorno;
    if (md > 610 && md < 915)
        return false;
    if (md >= 1223 || md <= 106)
        return false;
    return !(md >= 408 && md <= 415);
}

// One exercise as typed, kept as its three rows but the name and moment.
struct EsercizioSimulato {
    EsitoEsercizio esito;
};

// A pupil of a tier types the phrases of a level: a wrong key (a key next
// to the right one) at a tier's share of the places, sometimes two.
inline EsercizioSimulato simula(int livello, int fascia, std::mt19937& caso)
{
    static constexpr std::array<std::string_view, 4> kFile{"1234567890'", "qwertyuiop", "asdfghjkl",
                                                           "zxcvbnm,.-"};
    static constexpr double kQuote[] = {0.01, 0.04, 0.10};
    static constexpr int kBattuteMinuto[] = {90, 60, 35};
    auto vicino = [&](int codice) {
        for (std::size_t f = 0; f < kFile.size(); ++f) {
            const auto i = kFile[f].find(static_cast<char>(codice));
            if (i == std::string_view::npos)
                continue;
            const std::size_t j = i == 0 || (i + 1 < kFile[f].size() && caso() % 2) ? i + 1 : i - 1;
            return static_cast<int>(static_cast<unsigned char>(kFile[f][j]));
        }
        return static_cast<int>('a' + caso() % 26);
    };
    const auto& banca = Banca(livello);
    const int frasi = 4 + livello / 3;
    EsercizioSimulato s;
    EsitoEsercizio& e = s.esito;
    e.NomeEsercizio = " Tastiella Liv" + std::to_string(livello);
    e.NumFrase = frasi;
    std::uniform_real_distribution<double> uno(0, 1);
    long posto = 0;
    int lettere = 0;
    for (int f = 0; f < frasi; ++f) {
        const std::string frase = Utf8ACp1252(banca[caso() % banca.size()]);
        for (const char c : frase) {
            const int codice = static_cast<unsigned char>(c);
            ++posto;
            ++lettere;
            for (int sbagli = 0; sbagli < 2 && uno(caso) < kQuote[fascia]; ++sbagli) {
                e.Tasti.Tasto(codice, posto, vicino(MinuscolaCp1252(codice)), false);
                ++e.Errori;
            }
            e.Tasti.Tasto(codice, posto, codice, true);
            ++e.Battute;
        }
    }
    e.battuteMinuto = kBattuteMinuto[fascia] + static_cast<int>(caso() % 15) + 3 * livello;
    e.Secondi = 60.0 * lettere / e.battuteMinuto + 4.0 * frasi;
    return s;
}

// A key held down in the place of an "s": 1,675 wrong keys in four phrases.
inline EsercizioSimulato pestaTasti()
{
    EsercizioSimulato s;
    EsitoEsercizio& e = s.esito;
    e.NomeEsercizio = " Tastiella Liv5";
    e.NumFrase = 4;
    e.battuteMinuto = 304;
    long posto = 0;
    for (const char c : std::string_view("sala falsa")) {
        ++posto;
        if (c == 's' && posto == 1)
            for (int i = 0; i < 1675; ++i) {
                e.Tasti.Tasto('s', posto, 'k', false);
                ++e.Errori;
            }
        e.Tasti.Tasto(c, posto, c, true);
        ++e.Battute;
    }
    e.Secondi = 330;
    return s;
}

// The name of pupil `a` of the school, as ScriviCartella writes it.
inline std::string NomeAlunno(int a)
{
    static const char* const kCognomi[] = {"Rossi",    "Bianchi", "Verdi",  "Neri",  "Gallo",
                                           "Conti",    "Ferri",   "Marino", "Greco", "Ricci",
                                           "Romano",   "Colombo", "Bruno",  "Costa", "Fontana",
                                           "Esposito", "Russo",   "Villa",  "Longo", "Leone"};
    static const char* const kNomi[] = {"Mario", "Anna",  "Luca",    "Sara",   "Pietro",
                                        "Elena", "Aldo",  "Giulia",  "Franco", "Carla",
                                        "Paolo", "Marta", "Niccolò", "Chiara", "Davide"};
    std::string nome = std::string(kCognomi[a % 20]) + " " + kNomi[(a / 20) % 15];
    if (a >= 300)
        nome += " " + std::to_string(a / 300);
    return nome;
}

struct Figure {
    std::size_t righe = 0, alunni = 0, giorni = 0;
    std::uintmax_t byteTasti = 0;
};

// Writes `righe` exercises of `alunni` pupils into the three tables of
// `cartella`; `dalGiorno` (days since 1970) is the first school day tried.
inline Figure ScriviCartella(const std::filesystem::path& cartella, std::size_t righe, int alunni,
                             int dalGiorno = giorniDa1970(2019, 9, 16))
{
    std::filesystem::create_directories(cartella);
    std::ofstream csv(cartella / std::string(kFileCsv), std::ios::binary);
    std::ofstream txt(cartella / std::string(kFileTesto), std::ios::binary);
    std::ofstream tasti(cartella / std::string(kFileTasti), std::ios::binary);
    csv << IntestazioneCsv();
    txt << IntestazioneTesto();
    tasti << IntestazioneTasti();

    std::mt19937 caso(29);
    // Exercises typed once and used again under many names and moments: a
    // pool per level and tier.
    constexpr int kPerFascia = 40;
    std::vector<std::vector<EsercizioSimulato>> pool(10 * 3);
    for (int livello = 1; livello <= 10; ++livello)
        for (int fascia = 0; fascia < 3; ++fascia)
            for (int i = 0; i < kPerFascia; ++i)
                pool[static_cast<std::size_t>((livello - 1) * 3 + fascia)].push_back(
                    simula(livello, fascia, caso));
    const EsercizioSimulato pesta = pestaTasti();

    struct Alunno {
        std::string nome, variante;
        int fascia;
    };
    std::vector<Alunno> classe;
    for (int a = 0; a < alunni; ++a) {
        const std::string nome = NomeAlunno(a);
        std::string variante = nome;
        for (char& c : variante)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        classe.push_back({nome, variante, a % 7 == 0 ? 2 : a % 3 == 0 ? 0 : 1});
    }
    const int classi = (alunni + kAlunniPerClasse - 1) / kAlunniPerClasse;
    // Lessons each class has had, for the level it has reached.
    std::vector<int> lezioni(static_cast<std::size_t>(classi), 0);
    // Lessons before a class moves up a level, and the lesson of the masher.
    const double perAlunnoLezione = kEserciziPerLezione;
    const int lezioniTotali =
        static_cast<int>(static_cast<double>(righe) / (perAlunnoLezione * alunni)) + 1;
    const int lezioniPerLivello = std::max(1, lezioniTotali / 10);

    Figure fig;
    fig.alunni = static_cast<std::size_t>(alunni);
    bool pestato = false;
    for (int giorno = dalGiorno; fig.righe < righe; ++giorno) {
        if (!giornoDiScuola(giorno))
            continue;
        ++fig.giorni;
        const int settimana = ((giorno + 3) % 7 + 7) % 7;
        const DataOra data = dataDi(giorno);
        // Two lessons a week per class: days c and c + 2 (Monday 0).
        for (int ora = 8; ora < 14 && fig.righe < righe; ++ora)
            for (int esercizio = 0; esercizio < kEserciziPerLezione && fig.righe < righe;
                 ++esercizio)
                for (int c = 0; c < classi && fig.righe < righe; ++c) {
                    if (8 + c % 6 != ora || (c % 5 != settimana && (c + 2) % 5 != settimana))
                        continue;
                    const int livello =
                        std::min(10, 1 + lezioni[static_cast<std::size_t>(c)] / lezioniPerLivello);
                    for (int k = 0; k < kAlunniPerClasse && fig.righe < righe; ++k) {
                        const int a = c * kAlunniPerClasse + k;
                        if (a >= alunni)
                            break;
                        const Alunno& chi = classe[static_cast<std::size_t>(a)];
                        // Now and then typed another way.
                        const bool variante =
                            (fig.righe * 7 + static_cast<std::size_t>(a)) % 23 == 0;
                        const auto& p =
                            pool[static_cast<std::size_t>((livello - 1) * 3 + chi.fascia)];
                        EsitoEsercizio e =
                            (!pestato && a == 3 && lezioni[0] >= 2)
                                ? pesta.esito
                                : p[(fig.righe * 31 + static_cast<std::size_t>(a)) % p.size()]
                                      .esito;
                        pestato = pestato || (a == 3 && lezioni[0] >= 2);
                        e.NomeAlunno = variante ? chi.variante : chi.nome;
                        DataOra quando = data;
                        quando.ora = ora;
                        quando.minuto = esercizio * 15 + k % 10;
                        quando.secondo = (k * 7) % 60;
                        csv << RigaCsv(e, quando);
                        txt << RigaTesto(e, quando);
                        tasti << RigaTasti(e, quando);
                        ++fig.righe;
                    }
                    if (esercizio + 1 == kEserciziPerLezione)
                        ++lezioni[static_cast<std::size_t>(c)];
                }
    }
    tasti.flush();
    fig.byteTasti = std::filesystem::file_size(cartella / std::string(kFileTasti));
    return fig;
}

} // namespace tastiella::bench
