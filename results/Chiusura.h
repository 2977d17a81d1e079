// Closing a finished exercise: the keystroke rate, the exercise's name, one
// row in each result file of the course folder, and the report that the
// main window shows in place of the instructions.
#pragma once

#include "common/Dichiarazioni.h"
#include "common/Servizi.h"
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
};

// giusta = 0 does nothing; any other value closes the exercise. Never fails:
// a step that cannot be done is skipped and the report is still shown.
void CHIUSURA(ServiziChiusura& s, int giusta);

// Keystrokes per minute, rounded down. Without elapsed time there is no rate
// to speak of, so it is 0; a rate beyond the range of int is held at its top.
int BattuteAlMinuto(int Battute, double Secondi);

// " Tastiella Liv" followed by the level.
std::string NomeEsercizioDi(int Livello);

// The report for the pupil, lines separated by a line feed alone.
std::string TestoResoconto(const std::string& NomeAlunno, const std::string& NomeEsercizio,
                           int Livello, int battuteMinuto, int Errori);

// Appends one row to each result file of the course folder named by
// "percorso.txt" in the working folder, reading the date and time for each
// row separately.
void RegistraRisultato(const std::filesystem::path& cartellaLavoro, const EsitoEsercizio& esito,
                       const Orologio& orologio);

} // namespace tastiella
