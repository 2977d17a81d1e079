// SPDX-License-Identifier: GPL-3.0-or-later
// tastiella-raccogli: gathers into a class's tables the results that the
// pupils' games dropped, as a teacher's account or a service account; or
// rebuilds the tables from the teachers' archive.
#include "results/FilePosix.h"
#include "results/Raccolta.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Usage text, printed to stdout for -h or --help, and to stderr together with exit code 2 when the
// command line is wrong.
constexpr const char* kUso =
    "Uso: tastiella-raccogli [--ricostruisci | --controlla] CARTELLA...\n"
    "\n"
    "Raccoglie i risultati che il gioco ha consegnato nella cartella «consegne»\n"
    "di ogni CARTELLA del corso e li aggiunge a DatiLett.txt, DatiLett.csv e\n"
    "DatiTasti.csv, una volta sola, nell'ordine in cui gli esercizi sono finiti;\n"
    "ne tiene copia in «archivio/consegne». Va eseguito da un account dei\n"
    "docenti della classe (o da root, che toglie anche le consegne raccolte).\n"
    "\n"
    "  --ricostruisci  riscrive in fondo alle tabelle le righe dell'archivio che\n"
    "                  mancano (tabelle svuotate o righe tolte); le altre restano\n"
    "  --controlla     dice soltanto quante righe dell'archivio mancano\n"
    "  -h, --help      mostra questo aiuto ed esce\n"
    "\n"
    "Esce con 0 se tutto è andato, 1 se qualcosa resta da fare (il motivo è\n"
    "scritto), 2 se la riga di comando è sbagliata.\n";

} // namespace

// Parses the whole command line first, then handles each folder on its own. A failing folder sets
// the exit code to 1 but does not stop the folders after it.
int main(int argc, char** argv)
{
    // When both mode options are given, the last one wins: "--controlla --ricostruisci" ends up in
    // Ricostruisci.
    enum class Modo { Raccogli, Ricostruisci, Controlla } modo = Modo::Raccogli;
    std::vector<std::string> cartelle;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::fputs(kUso, stdout);
            return 0;
        }
        // Options and folders may be mixed in any order. A lone "-" fails the size check below, so
        // it is taken as a folder name.
        if (a == "--ricostruisci")
            modo = Modo::Ricostruisci;
        else if (a == "--controlla")
            modo = Modo::Controlla;
        else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "tastiella-raccogli: opzione sconosciuta «%s»\n", a.c_str());
            std::fputs(kUso, stderr);
            return 2;
        } else
            cartelle.push_back(a);
    }
    // With no folder given there is nothing to do, so this counts as a bad command line.
    if (cartelle.empty()) {
        std::fputs(kUso, stderr);
        return 2;
    }
    tastiella::FilePosix fs;
    int uscita = 0;
    for (const std::string& c : cartelle) {
        const char* nome = c.c_str();
        if (modo != Modo::Raccogli) {
            // The last argument is true only in Ricostruisci mode; Controlla passes false and only
            // reports r.mancanti.
            const auto r = tastiella::Ricostruisci(fs, c, modo == Modo::Ricostruisci);
            if (modo == Modo::Ricostruisci)
                std::printf("%s: %d righe dell'archivio mancavano, %d riscritte.\n", nome,
                            r.mancanti, r.aggiunte);
            else
                std::printf("%s: %d righe dell'archivio mancano dalle tabelle.\n", nome,
                            r.mancanti);
            // An error takes precedence. Otherwise, in check mode any missing row also gives exit
            // 1: for example, 3 missing rows give 1 even though nothing failed.
            if (!r.ok()) {
                std::fprintf(stderr, "tastiella-raccogli: %s: %s\n", nome, r.errore.c_str());
                uscita = 1;
            } else if (modo == Modo::Controlla && r.mancanti > 0) {
                uscita = 1;
            }
            continue;
        }
        // Gathering needs the «consegne» folder; a folder without it is reported and skipped with
        // exit 1.
        if (!tastiella::HaCassetta(fs, c)) {
            std::fprintf(stderr,
                         "tastiella-raccogli: %s: nessuna cartella «consegne» (è una cartella "
                         "aperta, o non è una cartella del corso)\n",
                         nome);
            uscita = 1;
            continue;
        }
        const auto r = tastiella::Raccogli(fs, c);
        // The counts are printed even when r reports an error, so partial progress is still shown.
        std::printf("%s: %d risultati raccolti, %d messi da parte", nome, r.raccolte, r.scartate);
        if (r.restano > 0)
            std::printf(", %d in attesa", r.restano);
        std::printf(".\n");
        for (const std::string& m : r.messeDaParte)
            std::printf("  messo da parte: %s\n", m.c_str());
        if (!r.ok()) {
            std::fprintf(stderr, "tastiella-raccogli: %s: %s\n", nome, r.errore.c_str());
            uscita = 1;
        }
    }
    // This is 0 only when every folder needed nothing further.
    return uscita;
}
