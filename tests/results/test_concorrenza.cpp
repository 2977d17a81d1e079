#include "results/Accoda.h"
#include "results/Righe.h"
#include "tests/support/CartellaTemporanea.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace tastiella {
namespace {

using test::CartellaTemporanea;
using test::leggiTutto;

constexpr int kScrittori = 8;
constexpr int kRighe = 200;

EsitoEsercizio esito(int scrittore, int riga)
{
    return {"Scrittore " + std::to_string(scrittore) + " riga " + std::to_string(riga),
            " Tastiella Liv" + std::to_string(1 + riga % 10), riga, scrittore, 4};
}

const DataOra kQuando{2006, 3, 7, 9, 5, 30};

std::vector<std::string> righe(const std::string& testo)
{
    std::vector<std::string> v;
    std::size_t inizio = 0;
    while (inizio < testo.size()) {
        const auto fine = testo.find("\r\n", inizio);
        if (fine == std::string::npos) {
            v.push_back(testo.substr(inizio)); // a torn last row
            break;
        }
        v.push_back(testo.substr(inizio, fine + 2 - inizio));
        inizio = fine + 2;
    }
    return v;
}

void controlla(const std::string& contenuto, const std::string& intestazione,
               std::string (*formatta)(const EsitoEsercizio&, const DataOra&))
{
    auto v = righe(contenuto);
    ASSERT_EQ(v.size(), 1u + kScrittori * kRighe);
    EXPECT_EQ(v.front(), intestazione);
    std::vector<std::string> attese;
    for (int s = 0; s < kScrittori; ++s)
        for (int r = 0; r < kRighe; ++r)
            attese.push_back(formatta(esito(s, r), kQuando));
    v.erase(v.begin());
    std::sort(v.begin(), v.end());
    std::sort(attese.begin(), attese.end());
    EXPECT_EQ(v, attese);
}

// Eight pupils finishing at once on one course folder: each file ends with one
// header and every row whole, none lost.
TEST(Concorrenza, EightProcessesKeepOneHeaderAndEveryRowIntact)
{
    CartellaTemporanea corso;
    const auto txt = corso.percorso() / "DatiLett.txt";
    const auto csv = corso.percorso() / "DatiLett.csv";

    int via[2];
    ASSERT_EQ(::pipe(via), 0);
    std::vector<pid_t> figli;
    for (int s = 0; s < kScrittori; ++s) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(via[1]);
            char c;
            // Blocks until the parent closes its end: all start together.
            while (::read(via[0], &c, 1) < 0 && errno == EINTR) {
            }
            bool ok = true;
            for (int r = 0; r < kRighe; ++r) {
                ok = AccodaRiga(txt, IntestazioneTesto(), RigaTesto(esito(s, r), kQuando)) && ok;
                ok = AccodaRiga(csv, IntestazioneCsv(), RigaCsv(esito(s, r), kQuando)) && ok;
            }
            ::_exit(ok ? 0 : 1);
        }
        figli.push_back(pid);
    }
    ::close(via[0]);
    ::close(via[1]);
    for (pid_t pid : figli) {
        int stato = 0;
        ASSERT_EQ(::waitpid(pid, &stato, 0), pid);
        EXPECT_TRUE(WIFEXITED(stato));
        EXPECT_EQ(WEXITSTATUS(stato), 0);
    }

    controlla(leggiTutto(txt), IntestazioneTesto(), RigaTesto);
    controlla(leggiTutto(csv), IntestazioneCsv(), RigaCsv);
}

// Another pupil holds the lock on a new, empty file: the writer must wait for
// it and only then ask whether the file is new, so it adds its row and no
// second header.
TEST(Concorrenza, AWriterWaitsForTheLockAndAsksIfNewOnlyThen)
{
    CartellaTemporanea corso;
    const auto csv = corso.percorso() / "DatiLett.csv";
    const int fd = ::open(csv.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    struct flock l {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLKW, &l), 0);

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
        ::_exit(AccodaRiga(csv, IntestazioneCsv(), RigaCsv(esito(1, 1), kQuando)) ? 0 : 1);

    // A writer that ignored the lock would be done well within this time.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int stato = 0;
    EXPECT_EQ(::waitpid(pid, &stato, WNOHANG), 0) << "the writer did not wait for the lock";
    const std::string primo = IntestazioneCsv() + RigaCsv(esito(0, 0), kQuando);
    ASSERT_EQ(::write(fd, primo.data(), primo.size()), static_cast<ssize_t>(primo.size()));
    l.l_type = F_UNLCK;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &l), 0);
    ::close(fd);

    ASSERT_EQ(::waitpid(pid, &stato, 0), pid);
    EXPECT_EQ(WEXITSTATUS(stato), 0);
    EXPECT_EQ(leggiTutto(csv), primo + RigaCsv(esito(1, 1), kQuando));
}

} // namespace
} // namespace tastiella
