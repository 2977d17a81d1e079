// SPDX-License-Identifier: GPL-3.0-or-later
// How long the register takes to open a school's course folder: the three
// tables of ROWS exercises of PUPILS pupils (bench/registro/CartellaGrande.h),
// read and summarised as the window does when it opens (the class with its
// flags, its medians, the table per level and the letters), then one search
// keystroke, then one appended exercise and a class's 25 new ones read again
// as the file watch does. Prints medians of several runs and the peak
// memory.
//
//   bench_registro [--prove N] FOLDER ROWS [PUPILS]
//   bench_registro --solo-cartella FOLDER ROWS [PUPILS]
//   bench_registro [--prove N] --cartella COURSE-FOLDER
//   bench_registro --misura PROGRAM [ARGUMENTS...]
//
// The second form writes the folder FOLDER/cartella and stops, for
// `tastiella-registro --stampa-classe OUT.pdf FOLDER/cartella`. The third
// reads a course folder as it is (nothing is appended to it). The fourth
// runs a program and prints its CPU time (user and system) and peak memory,
// as /usr/bin/time -v tells them.

#include "bench/registro/CartellaGrande.h"
#include "registro/Registro.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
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
    return v.empty() ? 0 : v[v.size() / 2];
}

// Appends `n` exercises after the folder's last, to all three tables.
void accoda(const fs::path& cartella, int n, int da)
{
    std::ofstream csv(cartella / std::string(kFileCsv), std::ios::binary | std::ios::app);
    std::ofstream tasti(cartella / std::string(kFileTasti), std::ios::binary | std::ios::app);
    std::mt19937 caso(static_cast<unsigned>(da));
    for (int i = 0; i < n; ++i) {
        auto e = bench::simula(4, 1, caso).esito;
        e.NomeAlunno = bench::NomeAlunno((da + i) % bench::kAlunniPerClasse);
        const DataOra quando{2040, 1, 1, 9, (da + i) / 60 % 60, (da + i) % 60};
        csv << RigaCsv(e, quando);
        tasti << RigaTasti(e, quando);
    }
}

} // namespace

// Runs a program to its end: its CPU time and its peak resident memory.
int misura(char** argv)
{
    const pid_t figlio = ::fork();
    if (figlio == 0) {
        ::execvp(argv[0], argv);
        std::perror(argv[0]);
        std::_Exit(127);
    }
    int stato = 0;
    rusage uso{};
    if (figlio < 0 || ::wait4(figlio, &stato, 0, &uso) != figlio)
        return 1;
    auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    std::printf("%.0f ms CPU (user %.0f + system %.0f), peak memory %.0f MiB, exit %d\n",
                ms(uso.ru_utime) + ms(uso.ru_stime), ms(uso.ru_utime), ms(uso.ru_stime),
                static_cast<double>(uso.ru_maxrss) / 1024,
                WIFEXITED(stato) ? WEXITSTATUS(stato) : 128 + WTERMSIG(stato));
    return 0;
}

int main(int argc, char** argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--misura") == 0)
        return misura(argv + 2);
    int prove = 5;
    bool soloCartella = false;
    std::optional<fs::path> data;
    std::vector<std::string> argomenti;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--prove") == 0 && i + 1 < argc)
            prove = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--solo-cartella") == 0)
            soloCartella = true;
        else if (std::strcmp(argv[i], "--cartella") == 0 && i + 1 < argc)
            data = argv[++i];
        else
            argomenti.emplace_back(argv[i]);
    }
    const fs::path base = !argomenti.empty() ? fs::path(argomenti[0]) : fs::temp_directory_path();
    const auto righe =
        static_cast<std::size_t>(argomenti.size() > 1 ? std::atoll(argomenti[1].c_str()) : 100000);
    const int quanti = argomenti.size() > 2 ? std::atoi(argomenti[2].c_str()) : 300;
    const fs::path cartella = data ? *data
                              : soloCartella
                                  ? base / "cartella"
                                  : base / ("bench-registro-" + std::to_string(::getpid()));
    bench::Figure figure;
    if (data) {
        figure.byteTasti = fs::exists(cartella / std::string(kFileTasti))
                               ? fs::file_size(cartella / std::string(kFileTasti))
                               : 0;
    } else {
        figure = bench::ScriviCartella(cartella, righe, quanti);
    }
    if (soloCartella) {
        std::printf("%s: %zu rows, %zu pupils, %zu school days, DatiTasti.csv %.0f MiB\n",
                    cartella.c_str(), figure.righe, figure.alunni, figure.giorni,
                    static_cast<double>(figure.byteTasti) / (1 << 20));
        return 0;
    }

    std::vector<double> apri, apriCpu, lettura, lettere, aggiungi, cerca, una;
    std::size_t alunni = 0, conTasti = 0;
    for (int prova = 0; prova < prove; ++prova) {
        const auto t0 = Cronometro::now();
        const double c0 = cpuMs();
        Registro r(cartella);
        r.aggiorna();
        lettura.push_back(cpuMs() - c0);
        const auto classe = r.riepilogo();
        const auto m = r.mediane();
        const auto livelli = r.perLivello();
        if (data)
            figure.righe = r.righe();
        const double c1 = cpuMs();
        conTasti = r.tasti().size();
        lettere.push_back(cpuMs() - c1);
        apri.push_back(ms(t0));
        apriCpu.push_back(cpuMs() - c0);
        alunni = classe.size() + (m.battute < 0 ? 1 : 0) + (livelli.empty() ? 1 : 0);

        // A keystroke in the search box: the class table again, narrowed,
        // and the letters of the class (unchanged by a search).
        FiltroRegistro filtro;
        filtro.cerca = "ross";
        const double c2 = cpuMs();
        r.riepilogo(filtro);
        r.tasti(filtro);
        cerca.push_back(cpuMs() - c2);

        if (data)
            continue;
        accoda(cartella, 1, prova * 100);
        const double c3 = cpuMs();
        r.aggiorna();
        r.riepilogo();
        r.tasti();
        una.push_back(cpuMs() - c3);

        accoda(cartella, bench::kAlunniPerClasse, prova * 100 + 1);
        const auto t1 = Cronometro::now();
        r.aggiorna();
        r.riepilogo();
        r.tasti();
        aggiungi.push_back(ms(t1));
    }
    if (!data)
        fs::remove_all(cartella);
    std::printf("open and summarise %zu rows with DatiTasti.csv (%zu pupils, %zu with letters, "
                "%.0f MiB of DatiTasti.csv): %.1f ms wall, %.1f ms CPU, median of %d\n",
                figure.righe, alunni, conTasti, static_cast<double>(figure.byteTasti) / (1 << 20),
                mediana(apri), mediana(apriCpu), prove);
    std::printf("  of which reading the files: %.1f ms CPU; the class's letters: %.1f ms CPU\n",
                mediana(lettura), mediana(lettere));
    std::printf("one search keystroke: %.1f ms CPU, median of %d\n", mediana(cerca), prove);
    std::printf("one appended exercise read and summarised again: %.1f ms CPU, median of %d\n",
                mediana(una), prove);
    std::printf("%d appended exercises read and summarised again: %.1f ms median of %d\n",
                bench::kAlunniPerClasse, mediana(aggiungi), prove);
    rusage uso{};
    ::getrusage(RUSAGE_SELF, &uso);
    std::printf("peak memory: %.0f MiB\n", static_cast<double>(uso.ru_maxrss) / 1024);
    return 0;
}
