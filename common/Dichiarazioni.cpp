// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Dichiarazioni.h"

#include "common/Messaggio.h"

#include <cmath>

namespace tastiella {

std::string ACapo()
{
    return "\r\n";
}

void ChiediAlunno(Dichiarazioni& d, CasellaTesto& AlunnoTxt, Dialoghi& dialoghi)
{
    const std::string proposta = AlunnoTxt.Text();
    const auto risposta =
        dialoghi.InputBox(DA_TRADURRE("Dichiarazioni", "Inserisci prima il Cognome e poi il Nome"),
                          DA_TRADURRE("Dichiarazioni", "Inserimento nome alunno"), proposta);
    d.NomeAlunno = risposta.value_or(std::string());
    AlunnoTxt.Text(d.NomeAlunno);
}

void Pausa(CicloEventi& ciclo, const Orologio& orologio, double secondi)
{
    // The monotonic clock makes a wait across midnight end on time too.
    ciclo.attendiFino(orologio.monotono() + secondi);
}

void Cornice3D(SuperficieLinee& finestra, const Rettangolo& controllo, bool rialzata, int spessore)
{
    const double x1 = std::round(controllo.Left - 8);
    const double y1 = std::round(controllo.Top - 8);
    const double x2 = std::round(x1 + controllo.Width + 16);
    const double y2 = std::round(y1 + controllo.Height + 16);

    const Colore penna = finestra.ForeColor();
    const int larghezza = finestra.DrawWidth();
    const Colore chiaro = rialzata ? QBColor(15) : QBColor(8);
    const Colore scuro = rialzata ? QBColor(8) : QBColor(15);

    finestra.DrawWidth(spessore);
    finestra.ForeColor(chiaro);
    finestra.Line(x1, y2, x1, y1);
    finestra.LineTo(x2, y1);
    finestra.ForeColor(scuro);
    finestra.LineTo(x2, y2);
    finestra.LineTo(x1, y2);

    finestra.ForeColor(penna);
    finestra.DrawWidth(larghezza);
}

} // namespace tastiella
