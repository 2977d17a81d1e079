// SPDX-License-Identifier: GPL-3.0-or-later
// The falling letters, played through CADUTA in simulated time.
#include "tests/engine/Banco.h"

#include "common/Testo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tastiella::test {
namespace {

// One phrase played alone: the letters fall from the start; at `digitaAl`
// the pupil types the whole phrase in one go.
struct Frase {
    Frase(int livello, const std::string& frase, std::vector<double> smorzamenti,
          double fotogramma = 1.0 / 60, double digitaAl = 45)
        : b(std::make_unique<CasualeFinto>(valori(livello, frase, smorzamenti)))
    {
        b.ciclo.fotogramma = fotogramma;
        b.LivelliCmb.indice = livello - 1;
        b.d.TotFrasi = 4;
        b.d.FraseInCorso = true;
        b.ciclo.alTempo(digitaAl, [this] {
            while (!b.d.Residuo.empty())
                b.es.OUTPct_KeyPress(b.primoCodice());
        });
        EXPECT_TRUE(b.es.CADUTA());
        EXPECT_EQ(b.d.FraseScelta, frase);
    }
    static std::vector<double> valori(int livello, const std::string& frase,
                                      std::vector<double> smorzamenti)
    {
        smorzamenti.insert(smorzamenti.begin(), valorePer(livello, frase));
        return smorzamenti;
    }
    // Frames of the fall loop (the redraw of the last letter excluded).
    std::vector<VistaFinta::Fotogramma> cadute() const
    {
        auto f = b.vista.fotogrammi;
        f.pop_back();
        return f;
    }
    double fondo() const { return b.es.geometria().fondo(); }
    Banco b;
};

bool tutteAlFondo(const VistaFinta::Fotogramma& f, double fondo)
{
    for (const auto& g : f.glifi)
        if (g.y != fondo)
            return false;
    return true;
}

TEST(LettereCadenti, LaSalsaSaldaFallsAsInTheExample)
{
    Frase f(1, "la salsa salda",
            {0.1, 0.9, 0.5, 0.3, 0.7, 0.2, 0.8, 0.4, 0.6, 0.0, 0.99, 0.35, 0.65, 0.15});
    const auto& g = f.b.es.geometria();
    EXPECT_EQ(g.L, 14);
    EXPECT_DOUBLE_EQ(g.W, 87.5);
    EXPECT_DOUBLE_EQ(g.H, 28.5625);
    EXPECT_DOUBLE_EQ(g.S, 56.875);
    EXPECT_DOUBLE_EQ(g.fondo(), 22.875);

    const auto fotogrammi = f.cadute();
    ASSERT_GT(fotogrammi.size(), 200u);
    const auto& primo = fotogrammi.front();
    ASSERT_EQ(primo.glifi.size(), 14u);
    const std::string frase = "la salsa salda";
    for (std::size_t k = 0; k < 14; ++k) {
        EXPECT_DOUBLE_EQ(primo.glifi[k].x, 3.9375 + static_cast<double>(k) * 5.6875) << k;
        EXPECT_EQ(primo.glifi[k].testo, frase.substr(k, 1));
        EXPECT_EQ(primo.glifi[k].colore, QBColor(15));
        EXPECT_EQ(primo.glifi[k].fontName, "Courier New");
        EXPECT_TRUE(primo.glifi[k].bold);
        EXPECT_DOUBLE_EQ(primo.glifi[k].fontSize, 56.875);
    }

    // Every letter falls in step with the others and they all land together.
    std::size_t atterraggio = 0;
    for (std::size_t i = 0; i < fotogrammi.size() && atterraggio == 0; ++i) {
        const auto& gl = fotogrammi[i].glifi;
        for (const auto& l : gl)
            EXPECT_EQ(l.y, gl.front().y) << "frame " << i;
        if (gl.front().y == f.fondo())
            atterraggio = i;
    }
    ASSERT_GT(atterraggio, 0u);
    EXPECT_NEAR(fotogrammi[atterraggio].istante - primo.istante, 2.16, 0.03);

    // Afterwards they bounce out of step ...
    bool fuoriPasso = false;
    for (std::size_t i = atterraggio; i < fotogrammi.size(); ++i) {
        const auto& gl = fotogrammi[i].glifi;
        for (const auto& l : gl)
            fuoriPasso = fuoriPasso || l.y != gl.front().y;
    }
    EXPECT_TRUE(fuoriPasso);
    // ... and come to rest on the bottom line.
    for (const auto& fr : fotogrammi) {
        if (fr.istante > 40) {
            EXPECT_TRUE(tutteAlFondo(fr, f.fondo())) << "at " << fr.istante;
        }
    }
}

TEST(LettereCadenti, ThePhraseEndsAllBlueWhereTheLettersStand)
{
    Banco b(std::make_unique<CasualeFinto>(Frase::valori(1, "la salsa salda", {0.5})));
    b.LivelliCmb.indice = 0;
    b.d.TotFrasi = 4;
    b.d.FraseInCorso = true;
    b.conAlunno(0.1);
    ASSERT_TRUE(b.es.CADUTA());
    const auto& ultimo = b.vista.fotogrammi.back();
    const auto& prima = b.vista.fotogrammi[b.vista.fotogrammi.size() - 2];
    ASSERT_EQ(ultimo.glifi.size(), 14u);
    ASSERT_EQ(prima.glifi.size(), 14u);
    for (std::size_t k = 0; k < 14; ++k) {
        EXPECT_EQ(ultimo.glifi[k].colore, QBColor(1)) << k;
        EXPECT_DOUBLE_EQ(ultimo.glifi[k].x, prima.glifi[k].x) << k;
        EXPECT_DOUBLE_EQ(ultimo.glifi[k].y, prima.glifi[k].y) << k;
    }
    EXPECT_EQ(ultimo.glifi.back().testo, "a");
    // The frame before the last key already showed the others blue.
    for (std::size_t k = 0; k < 13; ++k)
        EXPECT_EQ(prima.glifi[k].colore, QBColor(1)) << k;
    EXPECT_EQ(prima.glifi[13].colore, QBColor(15));
}

// Keys that arrive together after the last frame (a fast typist, or keys
// queued while the machine was busy) must not leave white letters behind.
TEST(LettereCadenti, KeysCloseTogetherAtTheEndLeaveThePhraseAllBlue)
{
    Frase f(1, "la salsa salda", {0.5}, 1.0 / 60, 3.0);
    const auto& ultimo = f.b.vista.fotogrammi.back();
    ASSERT_EQ(ultimo.glifi.size(), 14u);
    for (const auto& g : ultimo.glifi)
        EXPECT_EQ(g.colore, QBColor(1)) << g.testo << " at x " << g.x;
}

TEST(LettereCadenti, ATypedLetterMovesAsBefore)
{
    Frase libera(1, "la salsa salda", {0.3, 0.6}, 1.0 / 60, 20);
    // Same draw, the first letter typed at 1.3 s.
    Banco c(std::make_unique<CasualeFinto>(Frase::valori(1, "la salsa salda", {0.3, 0.6})));
    c.LivelliCmb.indice = 0;
    c.d.TotFrasi = 4;
    c.d.FraseInCorso = true;
    c.ciclo.alTempo(1.3, [&c] { c.es.OUTPct_KeyPress('l'); });
    c.ciclo.alTempo(20, [&c] {
        while (!c.d.Residuo.empty())
            c.es.OUTPct_KeyPress(c.primoCodice());
    });
    ASSERT_TRUE(c.es.CADUTA());
    const auto& a = libera.b.vista.fotogrammi;
    const auto& z = c.vista.fotogrammi;
    ASSERT_EQ(a.size(), z.size());
    bool blu = false;
    for (std::size_t i = 0; i + 1 < a.size(); ++i) {
        EXPECT_EQ(a[i].glifi[0].y, z[i].glifi[0].y) << i;
        blu = blu || z[i].glifi[0].colore == QBColor(1);
    }
    EXPECT_TRUE(blu);
}

// Frames 0.4 s apart around an apex 1.8 s up (share lost 0.4436): no frame
// comes within 0.143 s of the apex, so the letter rises past it and back
// down along the same path, and then stays on the bottom line for good.
TEST(LettereCadenti, SparseFramesMissThePeakAndTheLetterStaysDown)
{
    const double perduto = (0.4436 - 0.2) * 4;
    Frase rada(1, "la salsa salda", {perduto}, 0.4, 30);
    Frase fitta(1, "la salsa salda", {perduto}, 1.0 / 60, 30);
    // Rises off the bottom line after the first landing.
    auto salite = [](const Frase& f) {
        int n = 0;
        bool atterrata = false, giu = false;
        for (const auto& fr : f.cadute()) {
            const bool alFondo = fr.glifi[0].y == f.fondo();
            atterrata = atterrata || alFondo;
            if (atterrata && giu && !alFondo)
                ++n;
            giu = alFondo;
        }
        return n;
    };
    EXPECT_EQ(salite(rada), 1);
    EXPECT_EQ(salite(fitta), 2); // apices at 12.67 and 19.72, then at rest
    EXPECT_FALSE(rada.b.es.lettere()[0].InDiscesa);
    // The highest point reached is the apex itself, passed unnoticed.
    double cima = rada.fondo();
    for (const auto& fr : rada.cadute())
        if (fr.istante > 4)
            cima = std::min(cima, fr.glifi[0].y);
    EXPECT_NEAR(cima, 28.5625 * 0.4436, 0.2);
}

struct Centratura {
    int livello;
    const char* frase;
    double corpo;
};

class FraseCentrata : public testing::TestWithParam<Centratura> {};

TEST_P(FraseCentrata, SizeAndPlacesDependOnTheLength)
{
    const auto c = GetParam();
    Frase f(c.livello, c.frase, {0.5}, 1.0 / 60, 3);
    const auto& g = f.b.es.geometria();
    const int L = static_cast<int>(LunghezzaCaratteri(c.frase));
    EXPECT_NEAR(g.S, c.corpo, 1e-9);
    const double p = g.passo();
    const auto& gl = f.b.vista.fotogrammi.front().glifi;
    ASSERT_EQ(static_cast<int>(gl.size()), L);
    const double sinistra = gl.front().x;
    const double destra = gl.back().x + p;
    if (L % 2 == 0) {
        EXPECT_NEAR(sinistra, g.W / 2 - L / 2.0 * p, 1e-9);
        EXPECT_NEAR(destra, g.W / 2 + L / 2.0 * p, 1e-9);
    } else {
        EXPECT_NEAR(sinistra, g.W / 2 - (L - 1) / 2.0 * p, 1e-9);
        EXPECT_NEAR(destra, g.W / 2 + (L + 1) / 2.0 * p, 1e-9);
    }
    for (std::size_t k = 1; k < gl.size(); ++k)
        EXPECT_NEAR(gl[k].x - gl[k - 1].x, p, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Lunghezze, FraseCentrata,
                         testing::Values(Centratura{1, "a galla", 113.75},
                                         Centratura{1, "la salsa salda", 56.875},
                                         Centratura{8, "la grotta dei pipistrelli", 31.85}));

// A surface that rounds the size to whole pixels: pitch and bottom line
// follow the size it reports back, not the one asked for.
TEST(LettereCadenti, PitchAndBottomFollowTheSizeReportedBack)
{
    Banco b(std::make_unique<CasualeFinto>(Frase::valori(1, "la salsa salda", {0.5})));
    b.vista.area = SuperficieTesto(700.0 * kTwipsPerPixel, 457.0 * kTwipsPerPixel,
                                   [](double pt) { return std::round(pt * 4 / 3) * 3 / 4; });
    b.LivelliCmb.indice = 0;
    b.d.TotFrasi = 4;
    b.d.FraseInCorso = true;
    b.ciclo.alTempo(5, [&b] {
        while (!b.d.Residuo.empty())
            b.es.OUTPct_KeyPress(b.primoCodice());
    });
    ASSERT_TRUE(b.es.CADUTA());
    const auto& g = b.es.geometria();
    EXPECT_DOUBLE_EQ(g.S, 57.0); // 75.83 px -> 76 px
    EXPECT_DOUBLE_EQ(g.fondo(), 28.5625 - 5.7);
    const auto& gl = b.vista.fotogrammi.front().glifi;
    EXPECT_DOUBLE_EQ(gl[1].x - gl[0].x, 5.7);
    EXPECT_DOUBLE_EQ(gl[0].fontSize, 57.0);
}

// Once every letter lies still for good, nothing on the picture can change
// but by a key: the loop must stop asking for frames (a sleeping machine, not
// a picture redrawn sixty times a second) and wake only for a key or the
// one-second clock.
TEST(FotogrammiARichiesta, AtRestNoFrameUntilTheKey)
{
    double ultimoMoto = 0;
    Frase f(1, "la salsa salda", {0.99}, 1.0 / 60, 45);
    const auto& fr = f.cadute();
    for (std::size_t i = 1; i < fr.size(); ++i)
        for (std::size_t k = 0; k < fr[i].glifi.size(); ++k)
            if (fr[i].glifi[k].y != fr[i - 1].glifi[k].y)
                ultimoMoto = fr[i].istante;
    ASSERT_GT(ultimoMoto, 2.0);
    ASSERT_LT(ultimoMoto, 20.0);
    // Frames of the motion, at the 60 Hz beat, up to the last move ...
    const double primo = fr.front().istante;
    int primaDelRiposo = 0, dopo = 0;
    for (const auto& x : fr)
        ++(x.istante <= ultimoMoto ? primaDelRiposo : dopo);
    EXPECT_NEAR(primaDelRiposo, (ultimoMoto - primo) * 60 + 1, 1);
    // ... then, a few frames on, one a second at most until the key at 45 s.
    EXPECT_LE(dopo, static_cast<int>(45 - ultimoMoto) + 5);
    EXPECT_LE(f.b.ciclo.fotogrammiAttesi, static_cast<int>((ultimoMoto - primo) * 60) + 5);
    EXPECT_GE(f.b.ciclo.attesePerSveglia, static_cast<int>(45 - ultimoMoto) - 2);
}

// The exercise clock wakes the process four times a second anyway: a still
// picture's loop must wake on one of those ticks rather than on a wake of
// its own, and not on every tick either (each wake costs a frame's work).
TEST(FotogrammiARichiesta, AtRestTheLoopWakesOnTheClocksTick)
{
    Banco b(std::make_unique<CasualeFinto>(Frase::valori(1, "la salsa salda", {0.99})));
    b.LivelliCmb.indice = 0;
    b.d.TotFrasi = 4;
    b.d.FraseInCorso = true;
    b.conTimer1();
    // Just before the key: one wait in progress, every earlier one over.
    int attese = 0, sveglie = 0;
    b.ciclo.alTempo(44.9, [&] {
        attese = b.ciclo.attesePerSveglia;
        sveglie = b.ciclo.sveglieRicevute;
    });
    b.ciclo.alTempo(45, [&b] {
        while (!b.d.Residuo.empty())
            b.es.OUTPct_KeyPress(b.primoCodice());
    });
    ASSERT_TRUE(b.es.CADUTA());
    double ultimoMoto = 0;
    const auto& fr = b.vista.fotogrammi;
    for (std::size_t i = 1; i + 1 < fr.size(); ++i)
        for (std::size_t k = 0; k < fr[i].glifi.size(); ++k)
            if (fr[i].glifi[k].y != fr[i - 1].glifi[k].y)
                ultimoMoto = fr[i].istante;
    ASSERT_GT(ultimoMoto, 2.0);
    ASSERT_LT(ultimoMoto, 20.0);
    // Every wait was ended by a tick, none by its own one-second limit ...
    EXPECT_EQ(sveglie, attese - 1);
    // ... about one every three ticks.
    EXPECT_GE(attese, static_cast<int>((45 - ultimoMoto) / 0.75) - 2);
    EXPECT_LE(attese, static_cast<int>((45 - ultimoMoto) / 0.75) + 3);
}

struct MomentoTasto {
    const char* nome;
    double istante;
    double attesaFine; // longest wait from the last key to the phrase's end
};

class TastoSubito : public testing::TestWithParam<MomentoTasto> {};

// A right key shows its letter blue at the moment it is handled, where the
// last frame put it, without waiting for a frame; at rest the phrase's last
// key ends the phrase at once, not at the next one-second wake.
TEST_P(TastoSubito, TheLetterTurnsBlueWithoutWaitingForAFrame)
{
    const double t = GetParam().istante;
    Banco b(std::make_unique<CasualeFinto>(Frase::valori(1, "la salsa salda", {0.99})));
    b.LivelliCmb.indice = 0;
    b.d.TotFrasi = 4;
    b.d.FraseInCorso = true;
    b.ciclo.alTempo(t, [&b] { b.es.OUTPct_KeyPress('l'); });
    double fine = -1;
    b.ciclo.alTempo(t + 0.004, [&b, &fine] {
        while (!b.d.Residuo.empty())
            b.es.OUTPct_KeyPress(b.primoCodice());
        fine = b.ciclo.monotono();
    });
    ASSERT_TRUE(b.es.CADUTA());

    ASSERT_GE(b.vista.tasti.size(), 1u);
    const auto& tasto = b.vista.tasti.front();
    EXPECT_DOUBLE_EQ(tasto.istante, t);
    // The frame before the key, as the pupil last saw it.
    const VistaFinta::Fotogramma* prima = nullptr;
    for (const auto& fr : b.vista.fotogrammi)
        if (fr.istante < t)
            prima = &fr;
    ASSERT_NE(prima, nullptr);
    ASSERT_EQ(tasto.glifi.size(), prima->glifi.size());
    EXPECT_EQ(tasto.glifi[0].colore, QBColor(1));
    EXPECT_EQ(prima->glifi[0].colore, QBColor(15));
    for (std::size_t k = 0; k < tasto.glifi.size(); ++k) {
        EXPECT_EQ(tasto.glifi[k].y, prima->glifi[k].y) << k;
        if (k > 0) {
            EXPECT_EQ(tasto.glifi[k].colore, QBColor(15)) << k;
        }
    }
    // The completed phrase ends with the frame in flight, or at once when
    // nothing moves: its last picture comes no later.
    EXPECT_GE(b.vista.fotogrammi.back().istante, fine);
    EXPECT_LE(b.vista.fotogrammi.back().istante, fine + GetParam().attesaFine);
    for (const auto& g : b.vista.fotogrammi.back().glifi)
        EXPECT_EQ(g.colore, QBColor(1));
}

INSTANTIATE_TEST_SUITE_P(Momenti, TastoSubito,
                         testing::Values(MomentoTasto{"falling", 1.3, 1.0 / 60},
                                         MomentoTasto{"atRest", 30.0, 0.0}),
                         [](const auto& i) { return std::string(i.param.nome); });

} // namespace
} // namespace tastiella::test
