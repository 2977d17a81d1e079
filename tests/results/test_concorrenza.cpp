// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/Accoda.h"
#include "results/FilePosix.h"
#include "results/Giornale.h"
#include "results/Righe.h"
#include "tests/support/CartellaTemporanea.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace tastiella {
namespace {

using test::CartellaTemporanea;
using test::leggiTutto;

const DataOra kQuando{2006, 3, 7, 9, 5, 30};

EsitoEsercizio esito(int n)
{
    return {"Scrittore " + std::to_string(n), " Tastiella Liv3", n, n, 4};
}

// Another program holds the lock on a new, empty file: the writer must wait
// for it and only then look at the file, so it adds its row and no second
// header.
TEST(Concorrenza, AWriterWaitsForTheLockAndLooksAtTheFileOnlyThen)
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
    if (pid == 0) {
        FilePosix f;
        BloccoCartella b(f, corso.percorso() / "DatiLett.lock");
        ::_exit(AccodaRiga(f, b, csv, FormatoCsv(), RigaCsv(esito(1), kQuando), false).ok ? 0 : 1);
    }

    // A writer that ignored the lock would be done well within this time.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int stato = 0;
    EXPECT_EQ(::waitpid(pid, &stato, WNOHANG), 0) << "the writer did not wait for the lock";
    const std::string primo = IntestazioneCsv() + RigaCsv(esito(0), kQuando);
    ASSERT_EQ(::write(fd, primo.data(), primo.size()), static_cast<ssize_t>(primo.size()));
    l.l_type = F_UNLCK;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &l), 0);
    ::close(fd);

    ASSERT_EQ(::waitpid(pid, &stato, 0), pid);
    EXPECT_EQ(WEXITSTATUS(stato), 0);
    EXPECT_EQ(leggiTutto(csv), primo + RigaCsv(esito(1), kQuando));
}

// Result files made by one pupil must take the rows of the next, whatever
// the umask of the first: group-writable, and open to all where the umask
// asks for it (a plain 1777 folder with no shared group).
TEST(Concorrenza, ResultFilesAreGroupWritableAndNeverLessOpenThanTheUmask)
{
    const struct {
        mode_t umask;
        unsigned modo;
    } casi[] = {{022, 0664}, {077, 0664}, {002, 0664}, {000, 0666}};
    for (const auto& c : casi) {
        CartellaTemporanea corso;
        const mode_t prima = ::umask(c.umask);
        FilePosix f;
        const auto txt = corso.percorso() / "DatiLett.txt";
        {
            BloccoCartella b(f, corso.percorso() / "DatiLett.lock");
            EXPECT_TRUE(
                AccodaRiga(f, b, txt, FormatoTesto(), RigaTesto(esito(1), kQuando), false).ok);
        }
        ::umask(prima);
        struct stat st;
        ASSERT_EQ(::stat(txt.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.modo) << "umask " << std::oct << c.umask;
    }
}

} // namespace
} // namespace tastiella
