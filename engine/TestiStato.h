// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the exercise window's status bar and info line.
#pragma once

#include "common/Servizi.h"

#include <string>

namespace tastiella {

// The value rounded to a whole number (halves away from zero) with at least
// `Cifre` digits; cifre 0 gives as many as it needs.
std::string Cifre(double valore, int cifre);
// " 0000 ", " 00 " and "0".
std::string Formato0000(double valore);
std::string Formato00(double valore);
std::string Formato0(double valore);

// Texts written when an exercise starts (panels 3 to 6).
std::string TestoAvvioSecondi();
std::string TestoAvvioErrori();
std::string TestoAvvioBattute();
std::string TestoLivello(int livello);

// Texts written on every tick (panels 2, 3, 4, 5 and 7).
std::string TestoOra(const DataOra& ora);
std::string TestoSecondi(double secondi);
std::string TestoErrori(int errori);
std::string TestoBattute(int battute);
std::string TestoFrase(int numFrase, int totFrasi);

// The info line shown in the window's only menu while a phrase is played.
std::string RigaInfo(const std::string& nomeAlunno, int numFrase, int totFrasi);

} // namespace tastiella
