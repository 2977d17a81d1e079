// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the background tune "trentatre.mid": a cheerful little march of
// sixteen bars, clarinet melody over an oom-pah of tuba and piano, written
// note by note. Standard MIDI file, format 0.
//
// The game plays the tune in a loop, so every voice stops exactly at the end
// of the last bar and the end-of-track event follows right there: the next
// round starts on the beat, without a gap.
//
// usage: genera_musica OUTPUT_FILE

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string_view>
#include <vector>

namespace tastiella {
namespace {

constexpr int tickPerQuarto = 480;
constexpr int ottavo = tickPerQuarto / 2;
constexpr int battuta = 4 * tickPerQuarto;
constexpr int bpm = 128; // 16 bars of 4/4 at 128 beats per minute = 30 s

constexpr int canaleMelodia = 0;
constexpr int canaleAccordi = 1;
constexpr int canaleBasso = 2;

// General MIDI programs, counted from 0.
constexpr int clarinetto = 71;
constexpr int pianoforte = 0;
constexpr int tuba = 58;

struct Evento {
    int tick;
    int ordine; // at the same tick: controls first, then note-offs, then note-ons
    std::vector<std::uint8_t> byte;
};

class Brano {
public:
    void controllo(int tick, std::vector<std::uint8_t> byte) { eventi_.push_back({tick, 0, byte}); }

    void nota(int canale, int altezza, int inizio, int durata, int velocita)
    {
        const auto c = static_cast<std::uint8_t>(canale);
        const auto n = static_cast<std::uint8_t>(altezza);
        eventi_.push_back(
            {inizio,
             2,
             {static_cast<std::uint8_t>(0x90 | c), n, static_cast<std::uint8_t>(velocita)}});
        eventi_.push_back({inizio + durata, 1, {static_cast<std::uint8_t>(0x80 | c), n, 64}});
        fine_ = std::max(fine_, inizio + durata);
    }

    std::vector<std::uint8_t> traccia()
    {
        std::stable_sort(eventi_.begin(), eventi_.end(), [](const Evento& a, const Evento& b) {
            return a.tick != b.tick ? a.tick < b.tick : a.ordine < b.ordine;
        });
        std::vector<std::uint8_t> t;
        int ora = 0;
        for (const auto& e : eventi_) {
            delta(t, e.tick - ora);
            ora = e.tick;
            t.insert(t.end(), e.byte.begin(), e.byte.end());
        }
        delta(t, fine_ - ora);
        t.insert(t.end(), {0xff, 0x2f, 0x00});
        return t;
    }

private:
    static void delta(std::vector<std::uint8_t>& t, int valore)
    {
        auto v = static_cast<std::uint32_t>(valore);
        std::uint8_t gruppi[5];
        int n = 0;
        do {
            gruppi[n++] = v & 0x7f;
            v >>= 7;
        } while (v != 0);
        while (n > 1)
            t.push_back(static_cast<std::uint8_t>(gruppi[--n] | 0x80));
        t.push_back(gruppi[0]);
    }

    std::vector<Evento> eventi_;
    int fine_ = 0;
};

// Note names to MIDI numbers: "C4" is 60, "F#5" is 78.
constexpr int altezza(std::string_view nome)
{
    constexpr int gradi[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    int n = gradi[nome[0] - 'A'];
    std::size_t i = 1;
    if (nome[i] == '#') {
        ++n;
        ++i;
    } else if (nome[i] == 'b') {
        --n;
        ++i;
    }
    return n + 12 * (nome[i] - '0' + 1);
}

struct Nota {
    std::string_view nome;
    int ottavi;
};

// The melody, bar by bar; every bar adds up to eight eighths.
const std::vector<std::vector<Nota>> melodia = {
    // A
    {{"G4", 1}, {"E4", 1}, {"G4", 1}, {"E4", 1}, {"G4", 2}, {"C5", 2}},
    {{"E5", 1}, {"D5", 1}, {"C5", 1}, {"D5", 1}, {"E5", 2}, {"E5", 2}},
    {{"F5", 1}, {"E5", 1}, {"D5", 1}, {"C5", 1}, {"B4", 2}, {"G4", 2}},
    {{"C5", 2}, {"E5", 2}, {"C5", 4}},
    // A'
    {{"A4", 1}, {"C5", 1}, {"F5", 1}, {"C5", 1}, {"A4", 2}, {"F5", 2}},
    {{"G5", 1}, {"F5", 1}, {"E5", 1}, {"D5", 1}, {"E5", 2}, {"C5", 2}},
    {{"D5", 1}, {"E5", 1}, {"F5", 1}, {"D5", 1}, {"B4", 2}, {"D5", 2}},
    {{"C5", 2}, {"G4", 2}, {"C5", 4}},
    // B
    {{"F5", 1}, {"F5", 1}, {"A5", 1}, {"F5", 1}, {"C5", 2}, {"F5", 2}},
    {{"E5", 1}, {"E5", 1}, {"G5", 1}, {"E5", 1}, {"C5", 2}, {"E5", 2}},
    {{"D5", 1}, {"F#5", 1}, {"A5", 1}, {"F#5", 1}, {"D5", 1}, {"E5", 1}, {"F#5", 2}},
    {{"G5", 2}, {"F5", 1}, {"E5", 1}, {"D5", 2}, {"G4", 2}},
    // A''
    {{"G4", 1}, {"E4", 1}, {"G4", 1}, {"E4", 1}, {"G4", 2}, {"C5", 2}},
    {{"A4", 1}, {"C5", 1}, {"F5", 1}, {"A5", 1}, {"G5", 2}, {"F5", 2}},
    {{"F5", 1}, {"E5", 1}, {"D5", 1}, {"B4", 1}, {"G4", 1}, {"A4", 1}, {"B4", 2}},
    {{"C5", 2}, {"G4", 1}, {"B4", 1}, {"C5", 4}},
};

struct Accordo {
    std::string_view basso, quinta;
    std::vector<std::string_view> voci;
};

const Accordo C{"C3", "G2", {"E4", "G4", "C5"}};
const Accordo F{"F2", "C3", {"F4", "A4", "C5"}};
const Accordo G7{"G2", "D3", {"F4", "G4", "B4"}};
const Accordo D7{"D3", "A2", {"F#4", "A4", "C5"}};

const std::vector<const Accordo*> armonia = {&C, &C, &G7, &C,  &F, &C, &G7, &C,
                                             &F, &C, &D7, &G7, &C, &F, &G7, &C};

std::vector<std::uint8_t> componi()
{
    Brano b;
    const std::uint32_t microsecondi = 60'000'000 / bpm;
    b.controllo(0, {0xff, 0x03, 9, 'T', 'r', 'e', 'n', 't', 'a', 't', 'r', 'e'});
    b.controllo(0, {0xff, 0x51, 0x03, static_cast<std::uint8_t>(microsecondi >> 16),
                    static_cast<std::uint8_t>(microsecondi >> 8),
                    static_cast<std::uint8_t>(microsecondi)});
    b.controllo(0, {0xff, 0x58, 0x04, 4, 2, 24, 8}); // 4/4
    b.controllo(0, {0xff, 0x59, 0x02, 0, 0});        // C major
    const struct {
        int canale, programma, volume, panorama;
    } strumenti[] = {{canaleMelodia, clarinetto, 110, 64},
                     {canaleAccordi, pianoforte, 80, 76},
                     {canaleBasso, tuba, 100, 52}};
    for (const auto& s : strumenti) {
        const auto c = static_cast<std::uint8_t>(s.canale);
        b.controllo(0,
                    {static_cast<std::uint8_t>(0xc0 | c), static_cast<std::uint8_t>(s.programma)});
        b.controllo(0,
                    {static_cast<std::uint8_t>(0xb0 | c), 7, static_cast<std::uint8_t>(s.volume)});
        b.controllo(
            0, {static_cast<std::uint8_t>(0xb0 | c), 10, static_cast<std::uint8_t>(s.panorama)});
    }

    const int ultima = static_cast<int>(melodia.size()) - 1;
    for (int n = 0; n <= ultima; ++n) {
        const int inizio = n * battuta;
        // Melody, slightly detached so repeated notes are heard; the last
        // note is held to the bar line.
        int t = inizio;
        for (const auto& nota : melodia[n]) {
            const int durata = nota.ottavi * ottavo;
            const bool finale = n == ultima && t + durata == inizio + battuta;
            const int accento = (t - inizio) % tickPerQuarto == 0 ? 100 : 88;
            b.nota(canaleMelodia, altezza(nota.nome), t, finale ? durata : durata * 7 / 8, accento);
            t += durata;
        }
        const Accordo& a = *armonia[n];
        if (n == ultima) {
            // Final chord: everybody together on the downbeat, held to the end.
            b.nota(canaleBasso, altezza(a.basso), inizio, battuta, 100);
            for (auto voce : a.voci)
                b.nota(canaleAccordi, altezza(voce), inizio, battuta, 70);
            continue;
        }
        // Oom-pah: bass on beats 1 and 3, short chords on beats 2 and 4.
        b.nota(canaleBasso, altezza(a.basso), inizio, tickPerQuarto * 3 / 4, 96);
        b.nota(canaleBasso, altezza(a.quinta), inizio + 2 * tickPerQuarto, tickPerQuarto * 3 / 4,
               84);
        for (int battito : {1, 3})
            for (auto voce : a.voci)
                b.nota(canaleAccordi, altezza(voce), inizio + battito * tickPerQuarto,
                       tickPerQuarto / 2, battito == 1 ? 62 : 56);
    }
    return b.traccia();
}

void scriviBE(std::ofstream& f, std::uint32_t v, int byte)
{
    for (int i = byte - 1; i >= 0; --i)
        f.put(static_cast<char>((v >> (8 * i)) & 0xff));
}

} // namespace
} // namespace tastiella

int main(int argc, char** argv)
{
    using namespace tastiella;
    if (argc != 2) {
        std::cerr << "usage: genera_musica OUTPUT_FILE\n";
        return 2;
    }
    const std::filesystem::path percorso = argv[1];
    std::error_code errore;
    if (percorso.has_parent_path())
        std::filesystem::create_directories(percorso.parent_path(), errore);
    const auto traccia = componi();
    std::ofstream f(percorso, std::ios::binary | std::ios::trunc);
    f.write("MThd", 4);
    scriviBE(f, 6, 4);
    scriviBE(f, 0, 2); // format 0: one track
    scriviBE(f, 1, 2);
    scriviBE(f, tickPerQuarto, 2);
    f.write("MTrk", 4);
    scriviBE(f, static_cast<std::uint32_t>(traccia.size()), 4);
    f.write(reinterpret_cast<const char*>(traccia.data()),
            static_cast<std::streamsize>(traccia.size()));
    if (!f) {
        std::cerr << "genera_musica: cannot write " << percorso << '\n';
        return 1;
    }
    return 0;
}
