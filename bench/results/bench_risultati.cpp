// SPDX-License-Identifier: GPL-3.0-or-later
// Results recorded per second into one course folder by several writer
// processes at once, each through the whole recording path a finished
// exercise takes (its own journal, the folder's lock file, the append with
// flush and read-back, both files), as when a whole class finishes together.
// Prints the median of a few runs for 1, 8 and 16 writers, and how long a
// class of 30 finishing at the same moment takes to be recorded.
//
//   bench_risultati [folder] [results per writer]

#include "results/Chiusura.h"
#include "results/FilePosix.h"
#include "results/Giornale.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace tastiella;
namespace fs = std::filesystem;

namespace {

// Seconds for `scrittori` processes to record `risultati` results each, all
// started together.
double misura(const fs::path& base, int scrittori, int risultati)
{
    std::error_code ec;
    fs::remove_all(base, ec);
    const fs::path corso = base / "corso";
    fs::create_directories(corso);
    for (int s = 0; s < scrittori; ++s) {
        fs::create_directories(base / ("lavoro-" + std::to_string(s)));
        std::ofstream(base / ("lavoro-" + std::to_string(s)) / "percorso.txt")
            << corso.string() << "/\r\n";
    }
    int via[2];
    if (::pipe(via) != 0)
        std::exit(1);
    std::vector<pid_t> figli;
    for (int s = 0; s < scrittori; ++s) {
        const pid_t pid = ::fork();
        if (pid < 0)
            std::exit(1);
        if (pid == 0) {
            ::close(via[1]);
            char c;
            while (::read(via[0], &c, 1) < 0 && errno == EINTR) {
            }
            FilePosix f;
            AmbienteRisultati a{f, base / ("stato-" + std::to_string(s)),
                                CartelleCorso{base / "nessuno.txt", base / "locale"}, false};
            const DataOra quando{2006, 3, 7, 9, 5, 30};
            bool ok = true;
            for (int r = 0; r < risultati; ++r) {
                const EsitoEsercizio e{"Scrittore " + std::to_string(s), " Tastiella Liv3", r, s,
                                       4};
                ok = RegistraRisultato(a, base / ("lavoro-" + std::to_string(s)), e, quando) ==
                         Salvataggio::Salvato &&
                     ok;
            }
            ::_exit(ok ? 0 : 1);
        }
        figli.push_back(pid);
    }
    ::close(via[0]);
    const auto inizio = std::chrono::steady_clock::now();
    ::close(via[1]); // all writers start now
    for (pid_t pid : figli) {
        int stato = 0;
        ::waitpid(pid, &stato, 0);
        if (!WIFEXITED(stato) || WEXITSTATUS(stato) != 0) {
            std::fprintf(stderr, "a writer failed\n");
            std::exit(1);
        }
    }
    const double t =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count();
    fs::remove_all(base, ec);
    return t;
}

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path cartella = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    const int risultati = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;
    const fs::path base = cartella / "bench-risultati";
    constexpr int kGiri = 5;

    std::string comando;
    for (int i = 0; i < argc; ++i)
        comando += (i ? " " : "") + std::string(argv[i]);
    std::printf("command: %s\n", comando.c_str());
    std::printf("folder: %s, %d results per writer (a row in each file), median of %d runs\n",
                base.c_str(), risultati, kGiri);

    for (int scrittori : {1, 8, 16}) {
        std::vector<double> tassi;
        for (int g = 0; g < kGiri; ++g)
            tassi.push_back(scrittori * risultati / misura(base, scrittori, risultati));
        std::printf("%d writer%s: %.0f results/s (min %.0f, max %.0f)\n", scrittori,
                    scrittori == 1 ? "" : "s", mediana(tassi),
                    *std::min_element(tassi.begin(), tassi.end()),
                    *std::max_element(tassi.begin(), tassi.end()));
    }
    std::vector<double> classe;
    for (int g = 0; g < kGiri; ++g)
        classe.push_back(misura(base, 30, 1));
    std::printf("a class of 30 finishing at once: all recorded in %.0f ms (max %.0f ms)\n",
                mediana(classe) * 1000, *std::max_element(classe.begin(), classe.end()) * 1000);
    return 0;
}
