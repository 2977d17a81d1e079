// SPDX-License-Identifier: GPL-3.0-or-later
// The falling and bouncing letters, in the picture area's character units.
// Pure arithmetic over clock readings, so tests can step time exactly.
#pragma once

#include <string>

namespace tastiella {

constexpr double kMezzaGravita = 4.905;  // half the acceleration, units/s^2
constexpr double kTolleranzaApice = 0.1; // units
constexpr double kFattoreCorpo = 0.65 * 14;

struct Lettera {
    double PosY = 0;        // top edge in the last drawn frame
    double Apice = 0;       // where the current fall starts
    double TempoInizio = 0; // monotonic clock reading
    double TempoApice = 0;  // seconds from the bottom edge up to Apice
    double Smorzamento = 0; // share of the drop lost at each bounce
    bool InDiscesa = false;
    bool CambioFase = false;
};

// The sizes a phrase is laid out with.
struct GeometriaFrase {
    double W = 0; // inner width, character units
    double H = 0; // inner height, character units
    double S = 0; // font size the area reports back, points
    int L = 0;    // characters in the phrase
    double passo() const { return S / 10; }
    double fondo() const { return H - passo(); }
    // Left edge of the k-th letter (1-based).
    double x(int k) const;
};

// Font size asked for a phrase of L characters in an area W units wide.
double CorpoRichiesto(double W, int L);

// One frame's motion of a letter at clock reading `adesso`: its new PosY,
// and CambioFase set when it reached the bottom line or its apex.
void MuoviLettera(Lettera& l, double adesso, double fondo);

// After the frame: a letter marked for a change bounces or starts falling.
void CambiaFase(Lettera& l, double adesso, double H);

// True when the letter, drawn by the frame at clock reading `fotogramma` and
// then passed through cambiaFase, lies on the bottom line and stays there at
// every later frame: its bounces have shrunk below the bottom margin, or it
// rose past a missed apex and is held on the bottom line for good.
bool Ferma(const Lettera& l, double fotogramma, double fondo);

} // namespace tastiella
