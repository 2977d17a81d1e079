// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/TestiStato.h"

#include "common/Messaggio.h"

#include "common/Testo.h"

#include <cmath>
#include <cstdio>

namespace tastiella {

std::string cifre(double valore, int n)
{
    const double r = std::round(valore); // halves away from zero
    char buf[64];
    std::snprintf(buf, sizeof buf, "%0*.0f", r < 0 ? n + 1 : n, r);
    return buf;
}

std::string formato0000(double valore)
{
    return " " + cifre(valore, 4) + " ";
}
std::string formato00(double valore)
{
    return " " + cifre(valore, 2) + " ";
}
std::string formato0(double valore)
{
    return cifre(valore, 0);
}

std::string testoAvvioSecondi()
{
    return DA_TRADURRE("TestiStato", " s:") + formato0000(0);
}
std::string testoAvvioErrori()
{
    return DA_TRADURRE("TestiStato", " err.:") + formato0000(0);
}
std::string testoAvvioBattute()
{
    return DA_TRADURRE("TestiStato", " batt.:") + formato0000(0);
}
std::string testoLivello(int livello)
{
    return DA_TRADURRE("TestiStato", " Liv.:") + formato00(livello);
}

std::string testoOra(const DataOra& ora)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", ora.ora, ora.minuto, ora.secondo);
    return buf;
}

std::string testoSecondi(double secondi)
{
    return DA_TRADURRE("TestiStato", "sec: ") + formato0000(secondi);
}
std::string testoErrori(int errori)
{
    return DA_TRADURRE("TestiStato", "err.:") + formato0000(errori);
}
std::string testoBattute(int battute)
{
    return DA_TRADURRE("TestiStato", "batt.:") + formato0000(battute);
}

std::string testoFrase(int numFrase, int totFrasi)
{
    return DA_TRADURRE("TestiStato", "frase: ") + formato0(numFrase + 1) + "/" + formato0(totFrasi);
}

std::string rigaInfo(const std::string& nomeAlunno, int numFrase, int totFrasi)
{
    return "  " + riempi(DA_TRADURRE("TestiStato", "Alunno : ") + nomeAlunno, 30) +
           riempi(std::string(DA_TRADURRE("TestiStato", "Esercizio : ")) + " Tastiella ", 50) +
           DA_TRADURRE("TestiStato", "frase: ") + formato0(numFrase + 1) +
           DA_TRADURRE("TestiStato", " di ") + formato0(totFrasi);
}

} // namespace tastiella
