// SPDX-License-Identifier: GPL-3.0-or-later
// Synthesises the game's three cues as 16-bit mono PCM WAV files:
//   CLICK.WAV    a short crisp key click for a right key
//   Ping.wav     a soft bell-like ping for a wrong key, gentle for children
//   applauso.wav a round of applause for a finished phrase
// Everything is computed from fixed seeds, so every build writes the same bytes.
//
// usage: genera_suoni OUTPUT_FOLDER

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

namespace tastiella {
namespace {

constexpr int frequenza = 44100;
constexpr double duePi = 2.0 * std::numbers::pi;

// Our own generator rather than <random>'s distributions, whose output is
// left to each standard library: the files must be identical everywhere.
class Rumore {
public:
    explicit Rumore(std::uint64_t seme) : stato_(seme) {}
    // Uniform in [0, 1).
    double uniforme()
    {
        stato_ += 0x9e3779b97f4a7c15ULL;
        std::uint64_t z = stato_;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * 0x1.0p-53;
    }
    double tra(double a, double b) { return a + (b - a) * uniforme(); }
    double bianco() { return 2.0 * uniforme() - 1.0; }

private:
    std::uint64_t stato_;
};

// Band-pass biquad (constant peak gain), enough to colour noise bursts.
class PassaBanda {
public:
    PassaBanda(double centro, double q)
    {
        const double w = duePi * centro / frequenza;
        const double alfa = std::sin(w) / (2.0 * q);
        const double a0 = 1.0 + alfa;
        b0_ = alfa / a0;
        b2_ = -alfa / a0;
        a1_ = -2.0 * std::cos(w) / a0;
        a2_ = (1.0 - alfa) / a0;
    }
    double operator()(double x)
    {
        const double y = b0_ * x + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    double b0_, b2_, a1_, a2_;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

std::vector<double> silenzio(double secondi)
{
    return std::vector<double>(static_cast<std::size_t>(std::lround(secondi * frequenza)), 0.0);
}

// Scales to the given peak so every cue sits at a known loudness, and
// fades the last milliseconds so no cue ends on a step.
void normalizza(std::vector<double>& s, double picco)
{
    double massimo = 0;
    for (double v : s)
        massimo = std::max(massimo, std::abs(v));
    if (massimo > 0)
        for (double& v : s)
            v *= picco / massimo;
    const std::size_t coda = std::min<std::size_t>(s.size(), frequenza / 200);
    for (std::size_t i = 0; i < coda; ++i)
        s[s.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(coda);
}

std::vector<double> click()
{
    auto s = silenzio(0.045);
    Rumore r(0xC11C);
    PassaBanda alto(4200, 1.2);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / frequenza;
        // A very short noisy snap on top of a tiny wooden "tock".
        const double scatto = alto(r.bianco()) * std::exp(-t / 0.0025);
        const double tocco = std::sin(duePi * 1750 * t) * std::exp(-t / 0.004) +
                             0.5 * std::sin(duePi * 620 * t) * std::exp(-t / 0.007);
        const double attacco = std::min(1.0, t / 0.0003);
        s[i] = attacco * (1.6 * scatto + 0.6 * tocco);
    }
    normalizza(s, 0.70);
    return s;
}

std::vector<double> ping()
{
    auto s = silenzio(0.25);
    // A soft bell sliding down a little: it says "not that one" without
    // sounding like an alarm. Low partials only, no harsh overtones.
    double fase1 = 0, fase2 = 0, fase3 = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / frequenza;
        const double f = 523.25 * (1.0 - 0.12 * (1.0 - std::exp(-t / 0.06)));
        fase1 += duePi * f / frequenza;
        fase2 += duePi * 2.0 * f / frequenza;
        fase3 += duePi * 3.01 * f / frequenza;
        const double attacco = std::min(1.0, t / 0.008);
        const double tono = std::sin(fase1) + 0.30 * std::sin(fase2) * std::exp(-t / 0.05) +
                            0.08 * std::sin(fase3) * std::exp(-t / 0.03);
        s[i] = attacco * std::exp(-t / 0.075) * tono;
    }
    normalizza(s, 0.50);
    return s;
}

std::vector<double> applauso()
{
    constexpr double durata = 2.5;
    auto s = silenzio(durata);
    Rumore r(0xA991A050);
    // A class of clappers, each with its own hand sound and pace.
    constexpr int clappers = 28;
    for (int c = 0; c < clappers; ++c) {
        const double centro = r.tra(900, 2600);
        const double q = r.tra(0.8, 1.8);
        const double passo = r.tra(0.14, 0.24);
        const double forza = r.tra(0.5, 1.0);
        double t = r.tra(0.0, 0.25);
        while (t < durata - 0.05) {
            // Fewer claps in the last second: the applause dies away.
            const double calo = t < 1.4 ? 1.0 : std::max(0.0, 1.0 - (t - 1.4) / 1.05);
            if (r.uniforme() < 0.2 + 0.8 * calo) {
                PassaBanda filtro(centro * r.tra(0.9, 1.1), q);
                const double decadimento = r.tra(0.007, 0.018);
                const double ampiezza = forza * r.tra(0.7, 1.0) * (0.25 + 0.75 * calo);
                const auto inizio = static_cast<std::size_t>(t * frequenza);
                const auto lunghezza = static_cast<std::size_t>(decadimento * 7 * frequenza);
                for (std::size_t k = 0; k < lunghezza && inizio + k < s.size(); ++k) {
                    const double tk = static_cast<double>(k) / frequenza;
                    const double inviluppo =
                        std::min(1.0, tk / 0.0007) * std::exp(-tk / decadimento);
                    s[inizio + k] += ampiezza * inviluppo * filtro(r.bianco());
                }
            }
            t += passo * r.tra(0.85, 1.15);
        }
    }
    // A soft bed of room noise so the claps blend into one sound.
    PassaBanda stanza(1500, 0.5);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / frequenza;
        const double livello = std::min(1.0, t / 0.15) * std::max(0.0, 1.0 - t / durata);
        s[i] += 0.05 * livello * stanza(r.bianco());
    }
    normalizza(s, 0.80);
    return s;
}

void scriviLE(std::ofstream& f, std::uint32_t v, int byte)
{
    for (int i = 0; i < byte; ++i)
        f.put(static_cast<char>((v >> (8 * i)) & 0xff));
}

bool scriviWav(const std::filesystem::path& percorso, const std::vector<double>& s)
{
    std::ofstream f(percorso, std::ios::binary | std::ios::trunc);
    if (!f)
        return false;
    const auto dati = static_cast<std::uint32_t>(s.size() * 2);
    f.write("RIFF", 4);
    scriviLE(f, 36 + dati, 4);
    f.write("WAVEfmt ", 8);
    scriviLE(f, 16, 4);
    scriviLE(f, 1, 2); // PCM
    scriviLE(f, 1, 2); // mono
    scriviLE(f, frequenza, 4);
    scriviLE(f, frequenza * 2, 4);
    scriviLE(f, 2, 2);
    scriviLE(f, 16, 2);
    f.write("data", 4);
    scriviLE(f, dati, 4);
    for (double v : s) {
        const long campione = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
        scriviLE(f, static_cast<std::uint32_t>(static_cast<std::int16_t>(campione)), 2);
    }
    return static_cast<bool>(f);
}

} // namespace
} // namespace tastiella

int main(int argc, char** argv)
{
    using namespace tastiella;
    if (argc != 2) {
        std::cerr << "usage: genera_suoni OUTPUT_FOLDER\n";
        return 2;
    }
    const std::filesystem::path cartella = argv[1];
    std::error_code errore;
    std::filesystem::create_directories(cartella, errore);
    const struct {
        const char* nome;
        std::vector<double> (*sintesi)();
    } suoni[] = {{"CLICK.WAV", click}, {"Ping.wav", ping}, {"applauso.wav", applauso}};
    for (const auto& suono : suoni) {
        if (!scriviWav(cartella / suono.nome, suono.sintesi())) {
            std::cerr << "genera_suoni: cannot write " << (cartella / suono.nome) << '\n';
            return 1;
        }
    }
    return 0;
}
