// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/TestiStato.h"

#include "common/Messaggio.h"

#include "common/Testo.h"

#include <cmath>
#include <cstdio>

namespace tastiella {

std::string Cifre(double valore, int n)
{
    const double r = std::round(valore); // halves away from zero
    char buf[64];
    // A negative value gets one more place, so the minus sign takes no digit: -7 with n 4 prints
    // "-0007", and 3.5 rounds to 4, giving "0004". With n 0 the width adds no zeros, so 123 prints
    // "123".
    std::snprintf(buf, sizeof buf, "%0*.0f", r < 0 ? n + 1 : n, r);
    return buf;
}

std::string Formato0000(double valore)
{
    // For example 12.6 becomes " 0013 ", with a space on each side.
    return " " + Cifre(valore, 4) + " ";
}
std::string Formato00(double valore)
{
    return " " + Cifre(valore, 2) + " ";
}
std::string Formato0(double valore)
{
    return Cifre(valore, 0);
}

std::string TestoAvvioSecondi()
{
    return DA_TRADURRE("TestiStato", " s:") + Formato0000(0);
}
std::string TestoAvvioErrori()
{
    return DA_TRADURRE("TestiStato", " err.:") + Formato0000(0);
}
std::string TestoAvvioBattute()
{
    return DA_TRADURRE("TestiStato", " batt.:") + Formato0000(0);
}
std::string TestoLivello(int livello)
{
    return DA_TRADURRE("TestiStato", " Liv.:") + Formato00(livello);
}

std::string TestoOra(const DataOra& ora)
{
    char buf[32];
    // Each field is padded to two digits: 9, 5 and 3 give "09:05:03".
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", ora.ora, ora.minuto, ora.secondo);
    return buf;
}

std::string TestoSecondi(double secondi)
{
    return DA_TRADURRE("TestiStato", "sec: ") + Formato0000(secondi);
}
std::string TestoErrori(int errori)
{
    return DA_TRADURRE("TestiStato", "err.:") + Formato0000(errori);
}
std::string TestoBattute(int battute)
{
    return DA_TRADURRE("TestiStato", "batt.:") + Formato0000(battute);
}

std::string TestoFrase(int numFrase, int totFrasi)
{
    // numFrase counts from 0 and is shown plus one: numFrase 0 with totFrasi 10 gives "frase:
    // 1/10".
    return DA_TRADURRE("TestiStato", "frase: ") + Formato0(numFrase + 1) + "/" + Formato0(totFrasi);
}

std::string RigaInfo(const std::string& nomeAlunno, int numFrase, int totFrasi)
{
    // The phrase counter is shown as n + 1 here too: numFrase 2 of 10 ends the line with "frase: 3
    // di 10".
    return "  " + Riempi(DA_TRADURRE("TestiStato", "Alunno : ") + nomeAlunno, 30) +
           Riempi(std::string(DA_TRADURRE("TestiStato", "Esercizio : ")) + " Tastiella ", 50) +
           DA_TRADURRE("TestiStato", "frase: ") + Formato0(numFrase + 1) +
           DA_TRADURRE("TestiStato", " di ") + Formato0(totFrasi);
}

} // namespace tastiella
