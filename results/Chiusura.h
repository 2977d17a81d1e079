// SPDX-License-Identifier: GPL-3.0-or-later
// Closing a finished exercise: the keystroke rate, the exercise's name, one
// row in each result file of the course folder, and the report that the
// main window shows in place of the instructions.
#pragma once

#include "common/Dichiarazioni.h"
#include "common/Servizi.h"
#include "results/Giornale.h"
#include "results/Postino.h"
#include "results/Righe.h"

#include <filesystem>
#include <string>

namespace tastiella {

struct ServiziChiusura {
    Dichiarazioni& d;
    const Orologio& orologio;
    Etichetta& Label1;
    Etichetta& Label2;
    Etichetta& Label3_0;
    Etichetta& Label3_1;
    std::filesystem::path cartellaLavoro;
    // Where results are journaled and sent; the program's own when not given.
    AmbienteRisultati* risultati = nullptr;
    // When given, the result is journaled at once and sent by this one's
    // thread: the report shows straight away and the line about where the
    // result is follows when the delivery ends. Otherwise it is all done
    // before the report shows.
    Postino* postino = nullptr;
};

// giusta = 0 does nothing; any other value closes the exercise. Never fails:
// a step that cannot be done is skipped, told in the log, and the report is
// still shown. With
// a Postino the labels must outlive the outcomes it hands back.
void CHIUSURA(ServiziChiusura& s, int giusta);

// Keystrokes per minute, rounded down. Without elapsed time there is no rate
// to speak of, so it is 0; a rate beyond the range of int is held at its top.
int BattuteAlMinuto(int Battute, double Secondi);

// " Tastiella Liv" followed by the level.
std::string NomeEsercizioDi(int Livello);

// The report for the pupil, lines separated by a line feed alone.
std::string TestoResoconto(const std::string& NomeAlunno, const std::string& NomeEsercizio,
                           int Livello, int battuteMinuto, int Errori);

// Records one finished exercise, whose rows carry the moment it ended:
// first into the journal, then everything the journal holds, oldest first,
// into the result files of the course folder.
Salvataggio RegistraRisultato(AmbienteRisultati& a, const std::filesystem::path& cartellaLavoro,
                              const EsitoEsercizio& esito, const DataOra& fine);

// The line the pupil reads under the report; empty when all went well.
std::string AvvisoSalvataggio(Salvataggio s);

} // namespace tastiella
