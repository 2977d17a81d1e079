// Rows appended per second to one result file by several writer processes at
// once, as when a whole class finishes together. Prints the median of a few
// runs, for 1 writer and for 8, and the command that measured them.
//
//   bench_risultati [folder] [rows per writer]

#include "results/Accoda.h"
#include "results/FilePosix.h"
#include "results/Giornale.h"
#include "results/Righe.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace tastiella;
namespace fs = std::filesystem;

namespace {

// Seconds for `scrittori` processes to append `righe` rows each, all started
// together.
double misura(const fs::path& file, int scrittori, int righe)
{
    fs::remove(file);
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
            const DataOra quando{2006, 3, 7, 9, 5, 30};
            FilePosix f;
            bool ok = true;
            for (int r = 0; r < righe; ++r) {
                const EsitoEsercizio e{"Scrittore " + std::to_string(s), " Tastiella Liv3", r, s,
                                       4};
                ok = AccodaRiga(f, file, FormatoCsv(), RigaCsv(e, quando), false).ok && ok;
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
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count();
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
    const int righe = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2000;
    const fs::path file = cartella / "bench-DatiLett.csv";
    constexpr int kGiri = 5;

    std::string comando;
    for (int i = 0; i < argc; ++i)
        comando += (i ? " " : "") + std::string(argv[i]);
    std::printf("command: %s\n", comando.c_str());
    std::printf("file: %s, %d rows per writer, median of %d runs\n", file.c_str(), righe, kGiri);

    double mediane[2] = {0, 0};
    for (int scrittori : {1, 8}) {
        std::vector<double> tassi;
        for (int g = 0; g < kGiri; ++g)
            tassi.push_back(scrittori * righe / misura(file, scrittori, righe));
        const double m = mediana(tassi);
        mediane[scrittori == 1 ? 0 : 1] = m;
        std::printf("%d writer%s: %.0f rows/s (min %.0f, max %.0f)\n", scrittori,
                    scrittori == 1 ? " " : "s", m, *std::min_element(tassi.begin(), tassi.end()),
                    *std::max_element(tassi.begin(), tassi.end()));
    }
    std::printf("8 writers / 1 writer: %.2f\n", mediane[1] / mediane[0]);
    fs::remove(file);
    return 0;
}
