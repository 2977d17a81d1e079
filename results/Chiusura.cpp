#include "results/Chiusura.h"

#include "common/Testo.h"
#include "results/Accoda.h"
#include "results/Percorso.h"

#include <cmath>
#include <limits>

namespace tastiella {
namespace {

// " ####0": a space, then the number without leading zeros.
std::string numeroConSpazio(int n)
{
    return " " + std::to_string(n);
}

// One result file: the row is formatted with the time of this very moment.
void accodaNelCorso(const std::filesystem::path& cartellaLavoro, const std::string& prefisso,
                    std::string_view nome, const std::string& intestazione,
                    std::string (*formatta)(const EsitoEsercizio&, const DataOra&),
                    const EsitoEsercizio& esito, const Orologio& orologio)
{
    try {
        const auto file = FileNelCorso(cartellaLavoro, prefisso, nome);
        if (!file)
            return;
        AccodaRiga(*file, intestazione, formatta(esito, orologio.adesso()));
    } catch (...) {
    }
}

} // namespace

int BattuteAlMinuto(int Battute, double Secondi)
{
    if (!(Secondi > 0) || !std::isfinite(Secondi))
        return 0;
    const double r = std::floor(60.0 * Battute / Secondi);
    if (r >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

std::string NomeEsercizioDi(int Livello)
{
    return std::string(kPrefissoEsercizio) + std::to_string(Livello);
}

std::string TestoResoconto(const std::string& NomeAlunno, const std::string& NomeEsercizio,
                           int Livello, int battuteMinuto, int Errori)
{
    const char lf = '\n';
    std::string t;
    t += lf;
    t += "Alunno " + NomeAlunno + ",   l'esercizio è finito !" + lf;
    t += std::string("Scrivi i tuoi risultati.") + lf;
    t += lf;
    t += "Esercizio : " + riempi(NomeEsercizio, 22) + lf;
    t += "Livello   : " + riempi(numeroConSpazio(Livello), 10) + lf;
    t += "Battute/m : " + riempi(numeroConSpazio(battuteMinuto), 10) + lf;
    t += "Errori    : " + riempi(numeroConSpazio(Errori), 10) + lf;
    return t;
}

void RegistraRisultato(const std::filesystem::path& cartellaLavoro, const EsitoEsercizio& esito,
                       const Orologio& orologio)
{
    // 1. The course folder, from the first line of the configuration file.
    std::string prefisso;
    try {
        prefisso = LeggiPercorso(cartellaLavoro);
    } catch (...) {
    }
    // 2-3. The text table: its header when new, then the row.
    accodaNelCorso(cartellaLavoro, prefisso, kFileTesto, IntestazioneTesto(), RigaTesto, esito,
                   orologio);
    // 4-5. The semicolon-separated table, the same way.
    accodaNelCorso(cartellaLavoro, prefisso, kFileCsv, IntestazioneCsv(), RigaCsv, esito, orologio);
}

void CHIUSURA(ServiziChiusura& s, int giusta)
{
    if (giusta == 0)
        return;
    Dichiarazioni& d = s.d;

    // 1. Keystroke rate.
    const int battuteMinuto = BattuteAlMinuto(d.Battute, d.Secondi);

    // 2. The exercise's name.
    try {
        d.NomeEsercizio = NomeEsercizioDi(d.Livello);
    } catch (...) {
    }

    // 3. Record the result.
    try {
        RegistraRisultato(
            s.cartellaLavoro,
            EsitoEsercizio{d.NomeAlunno, d.NomeEsercizio, battuteMinuto, d.Errori, d.NumFrase},
            s.orologio);
    } catch (...) {
    }

    // 4. The report.
    std::string resoconto;
    try {
        resoconto =
            TestoResoconto(d.NomeAlunno, d.NomeEsercizio, d.Livello, battuteMinuto, d.Errori);
    } catch (...) {
    }

    // 5. Onto the main window, in place of the instructions.
    s.Label1.Caption("");
    s.Label2.Caption("");
    s.Label3_0.Caption(resoconto);
    s.Label3_1.Caption(resoconto);
}

} // namespace tastiella
