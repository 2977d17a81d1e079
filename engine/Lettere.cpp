// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Lettere.h"

#include <cmath>

namespace tastiella {

double GeometriaFrase::x(int k) const
{
    return W / 2 - std::floor(L / 2.0 + 1) * passo() + k * passo();
}

double CorpoRichiesto(double W, int L)
{
    return W * 0.65 / L * 14;
}

void MuoviLettera(Lettera& l, double adesso, double fondo)
{
    const double t = adesso - l.TempoInizio;
    double y;
    if (l.InDiscesa) {
        y = l.Apice + kMezzaGravita * t * t;
        if (fondo <= l.PosY)
            l.CambioFase = true;
    } else {
        const double r = l.TempoApice - t;
        y = l.Apice + kMezzaGravita * r * r;
        if (l.Apice + kTolleranzaApice >= l.PosY)
            l.CambioFase = true;
    }
    l.PosY = y;
    if (fondo < l.PosY)
        l.PosY = fondo;
}

void CambiaFase(Lettera& l, double adesso, double H)
{
    if (!l.CambioFase)
        return;
    if (l.InDiscesa) {
        l.InDiscesa = false;
        l.Apice = l.Apice + (H - l.Apice) * l.Smorzamento;
        l.TempoApice = std::sqrt((H - l.Apice) / kMezzaGravita);
    } else {
        l.InDiscesa = true;
    }
    l.TempoInizio = adesso;
    l.CambioFase = false;
}

bool Ferma(const Lettera& l, double fotogramma, double fondo)
{
    if (l.PosY < fondo || l.CambioFase)
        return false;
    // Every path starts at or below Apice: from there on only the bottom line.
    if (l.Apice >= fondo)
        return true;
    // Rising past its apex the path only goes down again; the apex test
    // compares with the bottom line, which it can no longer pass.
    return !l.InDiscesa && fotogramma - l.TempoInizio >= l.TempoApice &&
           !(l.Apice + kTolleranzaApice >= fondo);
}

} // namespace tastiella
