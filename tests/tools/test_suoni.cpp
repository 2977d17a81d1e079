// SPDX-License-Identifier: GPL-3.0-or-later
// The three synthesised cues: well-formed WAV files the audio device can
// open, of the right length, loud enough to hear and never clipped.

#include "FileBinari.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace tastiella {
namespace {

using prova::leggiFile;

struct Wav {
    int formato = 0, canali = 0, frequenza = 0, bit = 0, blocco = 0, byteAlSecondo = 0;
    std::vector<std::int16_t> campioni; // interleaved
    double secondi() const { return static_cast<double>(campioni.size()) / canali / frequenza; }
};

std::uint32_t le(const std::vector<std::uint8_t>& b, std::size_t i, int n)
{
    std::uint32_t v = 0;
    for (int k = n - 1; k >= 0; --k)
        v = (v << 8) | b[i + k];
    return v;
}

// Walks the RIFF chunks as a strict reader would; any inconsistency fails.
void leggiWav(const std::filesystem::path& percorso, Wav& w)
{
    const auto b = leggiFile(percorso);
    ASSERT_GE(b.size(), 44u) << percorso;
    ASSERT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    ASSERT_EQ(le(b, 4, 4), b.size() - 8) << "RIFF size must cover the whole file";
    ASSERT_EQ(std::string(b.begin() + 8, b.begin() + 12), "WAVE");
    bool formatoVisto = false, datiVisti = false;
    std::size_t i = 12;
    while (i + 8 <= b.size()) {
        const std::string id(b.begin() + i, b.begin() + i + 4);
        const std::size_t lunghezza = le(b, i + 4, 4);
        ASSERT_LE(i + 8 + lunghezza, b.size()) << "chunk " << id << " runs past the end";
        if (id == "fmt ") {
            ASSERT_GE(lunghezza, 16u);
            w.formato = le(b, i + 8, 2);
            w.canali = le(b, i + 10, 2);
            w.frequenza = le(b, i + 12, 4);
            w.byteAlSecondo = le(b, i + 16, 4);
            w.blocco = le(b, i + 20, 2);
            w.bit = le(b, i + 22, 2);
            formatoVisto = true;
        } else if (id == "data") {
            ASSERT_TRUE(formatoVisto) << "data before fmt";
            ASSERT_EQ(lunghezza % 2, 0u);
            w.campioni.resize(lunghezza / 2);
            std::memcpy(w.campioni.data(), b.data() + i + 8, lunghezza);
            datiVisti = true;
        }
        i += 8 + lunghezza + (lunghezza & 1);
    }
    ASSERT_EQ(i, b.size()) << "trailing bytes after the last chunk";
    ASSERT_TRUE(formatoVisto);
    ASSERT_TRUE(datiVisti);
}

struct Suono {
    const char* nome;
    double minimo, massimo; // seconds
};

void PrintTo(const Suono& s, std::ostream* os)
{
    *os << s.nome;
}

class SuonoGenerato : public ::testing::TestWithParam<Suono> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(leggiWav(prova::cartellaDati() / GetParam().nome, w));
    }
    Wav w;
};

TEST_P(SuonoGenerato, IsSixteenBitPcmWithConsistentHeader)
{
    EXPECT_EQ(w.formato, 1);
    EXPECT_EQ(w.bit, 16);
    EXPECT_GE(w.canali, 1);
    EXPECT_LE(w.canali, 2);
    EXPECT_GE(w.frequenza, 22050);
    EXPECT_EQ(w.blocco, w.canali * 2);
    EXPECT_EQ(w.byteAlSecondo, w.frequenza * w.blocco);
    EXPECT_EQ(w.campioni.size() % w.canali, 0u);
}

TEST_P(SuonoGenerato, LastsItsStatedTime)
{
    EXPECT_GE(w.secondi(), GetParam().minimo);
    EXPECT_LE(w.secondi(), GetParam().massimo);
}

TEST_P(SuonoGenerato, IsAudibleButNeverClipped)
{
    int picco = 0;
    double energia = 0;
    for (auto c : w.campioni) {
        picco = std::max(picco, std::abs(static_cast<int>(c)));
        energia += static_cast<double>(c) * c;
    }
    const double rms = std::sqrt(energia / static_cast<double>(w.campioni.size()));
    EXPECT_LT(picco, 32767) << "a sample reaches full scale: clipped";
    EXPECT_GE(picco, 32768 / 4) << "too quiet to hear over the music";
    EXPECT_GE(rms, 32768 * 0.02);
}

// A sound that stops or starts away from zero makes a pop of its own.
TEST_P(SuonoGenerato, StartsAndEndsWithoutAPop)
{
    const std::size_t bordo = static_cast<std::size_t>(w.frequenza / 1000) * w.canali; // 1 ms
    ASSERT_GT(w.campioni.size(), 2 * bordo);
    for (int i = 0; i < w.canali; ++i)
        EXPECT_LE(std::abs(static_cast<int>(w.campioni[i])), 328) << "first sample";
    for (std::size_t i = w.campioni.size() - bordo; i < w.campioni.size(); ++i)
        EXPECT_LE(std::abs(static_cast<int>(w.campioni[i])), 328) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(Cues, SuonoGenerato,
                         ::testing::Values(Suono{"CLICK.WAV", 0.030, 0.060},
                                           Suono{"Ping.wav", 0.20, 0.30},
                                           Suono{"applauso.wav", 2.3, 2.7}),
                         [](const auto& info) {
                             std::string n = info.param.nome;
                             return n.substr(0, n.find('.'));
                         });

// Mean crossings of zero per second: half the pitch of a tone, high for noise.
double passaggiPerZero(const Wav& w)
{
    int n = 0;
    for (std::size_t i = w.canali; i < w.campioni.size(); i += w.canali)
        n += (w.campioni[i - w.canali] < 0) != (w.campioni[i] < 0);
    return n / w.secondi();
}

// The wrong-key ping must be told apart from the click at once and must not
// be shrill for a child: a lower, rounder sound, and not louder.
TEST(Cues, WrongKeyPingIsLowerAndNoLouderThanTheClick)
{
    Wav click, ping;
    ASSERT_NO_FATAL_FAILURE(leggiWav(prova::cartellaDati() / "CLICK.WAV", click));
    ASSERT_NO_FATAL_FAILURE(leggiWav(prova::cartellaDati() / "Ping.wav", ping));
    const double tonoPing = passaggiPerZero(ping) / 2;
    EXPECT_GE(tonoPing, 200.0);
    EXPECT_LE(tonoPing, 1200.0);
    EXPECT_GE(passaggiPerZero(click) / 2, 2 * tonoPing);
    auto picco = [](const Wav& w) {
        int p = 0;
        for (auto c : w.campioni)
            p = std::max(p, std::abs(static_cast<int>(c)));
        return p;
    };
    EXPECT_LE(picco(ping), picco(click));
}

// Applause is many separate claps, not a steady hiss: the loudness measured
// in 10 ms windows rises and falls again and again.
TEST(Cues, ApplauseIsManySeparateClaps)
{
    Wav w;
    ASSERT_NO_FATAL_FAILURE(leggiWav(prova::cartellaDati() / "applauso.wav", w));
    const std::size_t finestra = static_cast<std::size_t>(w.frequenza / 100) * w.canali;
    std::vector<double> livelli;
    for (std::size_t i = 0; i + finestra <= w.campioni.size(); i += finestra) {
        double e = 0;
        for (std::size_t k = i; k < i + finestra; ++k)
            e += std::abs(static_cast<double>(w.campioni[k]));
        livelli.push_back(e / finestra);
    }
    int colpi = 0;
    for (std::size_t i = 1; i + 1 < livelli.size(); ++i)
        colpi += livelli[i] > livelli[i - 1] * 1.3 && livelli[i] >= livelli[i + 1];
    // Steady noise of this length shows no such rise at all; a few claps a
    // handful. Applause has well over eight a second.
    EXPECT_GE(colpi, 20);
}

// Built twice, the sounds come out byte for byte the same.
TEST(Generatore, SynthesisesTheSameBytesEveryTime)
{
    const auto altrove = prova::cartellaTemporanea("suoni");
    ASSERT_EQ(prova::esegui(TASTIELLA_GENERA_SUONI, altrove), 0);
    for (const char* nome : {"CLICK.WAV", "Ping.wav", "applauso.wav"}) {
        const auto nuovo = leggiFile(altrove / nome);
        EXPECT_FALSE(nuovo.empty()) << nome;
        EXPECT_EQ(nuovo, leggiFile(prova::cartellaDati() / nome)) << nome;
    }
    std::filesystem::remove_all(altrove);
}

TEST(Generatore, FailsWhenItCannotWrite)
{
    const auto cartella = prova::cartellaTemporanea("occupato");
    const auto bloccato = cartella / "file";
    std::ofstream(bloccato) << "x";
    // A regular file where the output folder should be.
    EXPECT_NE(prova::esegui(TASTIELLA_GENERA_SUONI, bloccato), 0);
    std::filesystem::remove_all(cartella);
}

} // namespace
} // namespace tastiella
