// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/Chiusura.h"

#include "common/Messaggio.h"

#include "common/Testo.h"
#include "results/Percorso.h"

#include <cmath>
#include <exception>
#include <limits>
#include <new>
#include <optional>
#include <string_view>

namespace tastiella {
namespace {

// " ####0": a space, then the number without leading zeros.
std::string numeroConSpazio(int n)
{
    return " " + std::to_string(n);
}

// A step of CHIUSURA that could not be done is skipped, and told in the log
// (with the result's rows, when there are some).
void annotaSaltato(AmbienteRisultati* risultati, std::string_view passo, const std::exception& e,
                   const Risultato* r = nullptr) noexcept
{
    try {
        AmbienteRisultati& a = risultati ? *risultati : AmbienteProgramma();
        const std::string perche = std::string(passo) + ": " + e.what();
        if (r)
            AnnotaPerso(a, perche, *r);
        else
            Annota(a, perche);
    } catch (const std::bad_alloc&) {
        // No memory even for the line: nothing more can be told.
    }
}

// The report is shown twice, a shadow under the text: both always alike.
void mostraResoconto(Etichetta& ombra, Etichetta& testo, const std::string& resoconto)
{
    ombra.Caption(resoconto);
    testo.Caption(resoconto);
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
    t += DA_TRADURRE("Chiusura", "Alunno ") + NomeAlunno +
         DA_TRADURRE("Chiusura", ",   l'esercizio è finito !") + lf;
    t += std::string(DA_TRADURRE("Chiusura", "Scrivi i tuoi risultati.")) + lf;
    t += lf;
    t += DA_TRADURRE("Chiusura", "Esercizio : ") + Riempi(NomeEsercizio, 22) + lf;
    t += DA_TRADURRE("Chiusura", "Livello   : ") + Riempi(numeroConSpazio(Livello), 10) + lf;
    t += DA_TRADURRE("Chiusura", "Battute/m : ") + Riempi(numeroConSpazio(battuteMinuto), 10) + lf;
    t += DA_TRADURRE("Chiusura", "Errori    : ") + Riempi(numeroConSpazio(Errori), 10) + lf;
    return t;
}

Salvataggio RegistraRisultato(AmbienteRisultati& a, const std::filesystem::path& cartellaLavoro,
                              const EsitoEsercizio& esito, const DataOra& fine)
{
    std::optional<Risultato> r;
    bool nelGiornale = false;
    try {
        r = RisultatoDi(a, cartellaLavoro, esito, fine);
        std::string nome, motivo;
        if (!ScriviNelGiornale(a, fine, *r, nome, motivo)) {
            Annota(a, "giornale non scrivibile: " + motivo);
            // Nowhere to keep it: one direct try at the course folder.
            const EsitoAccoda diretta = ConsegnaDiretta(a, *r);
            if (diretta.ok)
                return Salvataggio::Salvato;
            AnnotaPerso(a, diretta.motivo, *r);
            return Salvataggio::Perso;
        }
        nelGiornale = true;
        ConsegnaGiornale(a, cartellaLavoro);
        return NelGiornale(a, nome) ? Salvataggio::Conservato : Salvataggio::Salvato;
    } catch (const std::exception& e) {
        const std::string perche = std::string("registrazione interrotta: ") + e.what();
        if (nelGiornale) {
            // The journal keeps it for the next delivery.
            Annota(a, perche);
            return Salvataggio::Conservato;
        }
        if (r)
            AnnotaPerso(a, perche, *r);
        else
            Annota(a, "risultato perso: " + perche);
        return Salvataggio::Perso;
    }
}

std::string AvvisoSalvataggio(Salvataggio s)
{
    switch (s) {
    case Salvataggio::Conservato:
        return DA_TRADURRE("Chiusura",
                           "Risultati tenuti su questo computer: saranno salvati più tardi.");
    case Salvataggio::Perso:
        return DA_TRADURRE("Chiusura", "Attenzione: risultati non salvati. Avvisa l'insegnante.");
    default:
        return {};
    }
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
    } catch (const std::bad_alloc& e) {
        annotaSaltato(s.risultati, "nome dell'esercizio", e);
    }

    // 3. Record the result, with the moment the exercise ended: all of it
    // now, or into the journal now and the rest by the Postino's thread.
    const EsitoEsercizio esito{d.NomeAlunno, d.NomeEsercizio, battuteMinuto, d.Errori,
                               d.NumFrase,   d.Battute,       d.Secondi,     d.Tasti};
    Salvataggio salvataggio = Salvataggio::Perso;
    std::optional<Risultato> risultato;
    DataOra fine{};
    try {
        fine = s.orologio.adesso();
        if (s.postino) {
            risultato = RisultatoDi(s.risultati ? *s.risultati : AmbienteProgramma(),
                                    s.cartellaLavoro, esito, fine);
        } else {
            salvataggio = RegistraRisultato(s.risultati ? *s.risultati : AmbienteProgramma(),
                                            s.cartellaLavoro, esito, fine);
        }
    } catch (const std::exception& e) {
        annotaSaltato(s.risultati, "risultato perso", e);
    }

    // 4. The report.
    std::string resoconto;
    try {
        resoconto =
            TestoResoconto(d.NomeAlunno, d.NomeEsercizio, d.Livello, battuteMinuto, d.Errori);
        // A result not in the course folder is never shown as saved.
        if (!s.postino) {
            if (const std::string avviso = AvvisoSalvataggio(salvataggio); !avviso.empty())
                resoconto += avviso + '\n';
        }
    } catch (const std::bad_alloc& e) {
        annotaSaltato(s.risultati, "resoconto", e);
    }

    // 5. Onto the main window, in place of the instructions.
    s.Label1.Caption("");
    s.Label2.Caption("");
    mostraResoconto(s.Label3_0, s.Label3_1, resoconto);

    // 6. The line under the report once the delivery is over, unless the
    // pupil has moved on and the labels show something else by then.
    if (!s.postino)
        return;
    if (!risultato) {
        mostraResoconto(s.Label3_0, s.Label3_1,
                        resoconto + AvvisoSalvataggio(Salvataggio::Perso) + '\n');
        return;
    }
    try {
        Etichetta& ombra = s.Label3_0;
        Etichetta& testo = s.Label3_1;
        s.postino->Registra(*risultato, fine, [&ombra, &testo, resoconto](Salvataggio esito) {
            const std::string avviso = AvvisoSalvataggio(esito);
            if (avviso.empty() || testo.Caption() != resoconto)
                return;
            mostraResoconto(ombra, testo, resoconto + avviso + '\n');
        });
    } catch (const std::exception& e) {
        // Whether the journal took it is not known here: its rows go to the
        // log whole, and the pupil is told to call the teacher.
        annotaSaltato(s.risultati, "consegna non avviata", e, &*risultato);
        mostraResoconto(s.Label3_0, s.Label3_1,
                        resoconto + AvvisoSalvataggio(Salvataggio::Perso) + '\n');
    }
}

} // namespace tastiella
