// SPDX-License-Identifier: GPL-3.0-or-later
// How long the register takes to open a large course folder: 100,000 rows
// (a big school's years of results) in both tables, read and summarised as
// the window does when it opens (the class with its flags, its medians and
// the table per level), then one search keystroke, then one appended row
// and a class's 30 new rows read again as the file watch does. Prints
// medians of several runs and the peak memory.
//
//   bench_registro [folder] [rows]

#include "registro/Registro.h"
#include "results/Righe.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

using namespace tastiella;
namespace fs = std::filesystem;

namespace {

using Cronometro = std::chrono::steady_clock;

double ms(Cronometro::time_point da)
{
    return std::chrono::duration<double, std::milli>(Cronometro::now() - da).count();
}

// CPU time of this process: on a machine busy with other work the wall
// clock also counts the waits for a core.
double cpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A class of 30 pupils, each typing their name a few ways, over the days.
EsitoEsercizio esito(int i)
{
    static const char* const nomi[] = {"Rossi Mario", "rossi  mario", "ROSSI MARIO",
                                       "Niccolò Bianchi", "Niccolo Bianchi"};
    const int alunno = i % 30;
    std::string nome = std::string(nomi[i % 5]) + " " + std::to_string(alunno);
    const int livello = 1 + (i / 300) % 10;
    return {nome, " Tastiella Liv" + std::to_string(livello), 20 + (i * 7) % 60, (i * 3) % 11,
            4 + livello / 3};
}

DataOra quando(int i)
{
    const int giorno = i / 300;
    return {2020 + giorno / 336, 1 + (giorno / 28) % 12, 1 + giorno % 28, 8 + (i / 30) % 8, i % 60,
            (i * 13) % 60};
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path base = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    const int righe = argc > 2 ? std::atoi(argv[2]) : 100000;
    const fs::path cartella = base / ("bench-registro-" + std::to_string(::getpid()));
    fs::create_directories(cartella);
    {
        std::ofstream csv(cartella / std::string(kFileCsv), std::ios::binary);
        std::ofstream txt(cartella / std::string(kFileTesto), std::ios::binary);
        csv << IntestazioneCsv();
        txt << IntestazioneTesto();
        for (int i = 0; i < righe; ++i) {
            csv << RigaCsv(esito(i), quando(i));
            txt << RigaTesto(esito(i), quando(i));
        }
    }

    std::vector<double> apri, apriCpu, lettura, aggiungi, cerca, una;
    std::size_t alunni = 0;
    for (int prova = 0; prova < 7; ++prova) {
        const auto t0 = Cronometro::now();
        const double c0 = cpuMs();
        Registro r(cartella);
        r.aggiorna();
        lettura.push_back(cpuMs() - c0);
        const auto classe = r.riepilogo();
        const auto m = r.mediane();
        const auto livelli = r.perLivello();
        apri.push_back(ms(t0));
        apriCpu.push_back(cpuMs() - c0);
        alunni = classe.size() + (m.battute < 0 ? 1 : 0) + (livelli.empty() ? 1 : 0);

        // A keystroke in the search box: the class table again, narrowed.
        FiltroRegistro filtro;
        filtro.cerca = "ross";
        const double c1 = cpuMs();
        r.riepilogo(filtro);
        cerca.push_back(cpuMs() - c1);

        {
            std::ofstream csv(cartella / std::string(kFileCsv), std::ios::binary | std::ios::app);
            csv << RigaCsv(esito(righe), quando(righe));
        }
        const double c2 = cpuMs();
        r.aggiorna();
        r.riepilogo();
        una.push_back(cpuMs() - c2);

        {
            std::ofstream csv(cartella / std::string(kFileCsv), std::ios::binary | std::ios::app);
            for (int i = 0; i < 30; ++i)
                csv << RigaCsv(esito(righe + i), quando(righe + i));
        }
        const auto t1 = Cronometro::now();
        r.aggiorna();
        r.riepilogo();
        aggiungi.push_back(ms(t1));
    }
    fs::remove_all(cartella);
    std::printf("open and summarise %d rows (%zu pupils): %.1f ms wall, %.1f ms CPU, median of 7\n",
                righe, alunni, mediana(apri), mediana(apriCpu));
    std::printf("  of which reading the files: %.1f ms CPU\n", mediana(lettura));
    std::printf("one search keystroke: %.1f ms CPU, median of 7\n", mediana(cerca));
    std::printf("one appended row read and summarised again: %.1f ms CPU, median of 7\n",
                mediana(una));
    std::printf("30 appended rows read and summarised again: %.1f ms median of 7\n",
                mediana(aggiungi));
    rusage uso{};
    ::getrusage(RUSAGE_SELF, &uso);
    std::printf("peak memory: %.0f MiB\n", static_cast<double>(uso.ru_maxrss) / 1024);
    return 0;
}
