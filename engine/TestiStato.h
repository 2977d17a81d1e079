// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the exercise window's status bar and info line.
#pragma once

#include "common/Servizi.h"

#include <string>

namespace tastiella {

// The value rounded to a whole number (halves away from zero) with at least
// `cifre` digits; cifre 0 gives as many as it needs.
std::string cifre(double valore, int cifre);
// " 0000 ", " 00 " and "0".
std::string formato0000(double valore);
std::string formato00(double valore);
std::string formato0(double valore);

// Texts written when an exercise starts (panels 3 to 6).
std::string testoAvvioSecondi();
std::string testoAvvioErrori();
std::string testoAvvioBattute();
std::string testoLivello(int livello);

// Texts written on every tick (panels 2, 3, 4, 5 and 7).
std::string testoOra(const DataOra& ora);
std::string testoSecondi(double secondi);
std::string testoErrori(int errori);
std::string testoBattute(int battute);
std::string testoFrase(int numFrase, int totFrasi);

// The info line shown in the window's only menu while a phrase is played.
std::string rigaInfo(const std::string& nomeAlunno, int numFrase, int totFrasi);

} // namespace tastiella
