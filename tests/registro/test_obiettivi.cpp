// SPDX-License-Identifier: GPL-3.0-or-later
// The teacher's targets file, Registro-obiettivi.txt: what a line says, a
// name the pupils planted there, two teachers at once.
#include "registro/Obiettivi.h"
#include "registro/Registro.h"
#include "results/Righe.h"
#include "tests/support/CartellaTemporanea.h"
#include "tests/support/Italiano.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/stat.h>

namespace tastiella {
namespace {

namespace fs = std::filesystem;

std::string leggi(const fs::path& file)
{
    std::ifstream f(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

TEST(Obiettivi, LinesThatSayNothingAreSkippedAndTheRestSurvivesTheFile)
{
    Obiettivi o;
    o.leggiTesto("\xEF\xBB\xBF# a comment\r\n"
                 "livello\t3\t30\t5\r\n"
                 "livello\t10\t\t4\tRossi  Mario\n"
                 "settimana\t45\n"
                 "settimana\t20\tRossi Mario\n"
                 // Not targets: no such word, a level out of range, a
                 // figure that is no number, a negative one, too few or too
                 // many fields, a target of no B/m.
                 "livelli\t3\t30\t5\n"
                 "livello\t0\t30\t5\n"
                 "livello\t100\t30\t5\n"
                 "livello\t4\ttrenta\t5\n"
                 "livello\t4\t-30\t5\n"
                 "livello\t4\t30\n"
                 "livello\t4\t30\t5\tRossi Mario\textra\n"
                 "livello\t4\t0\t5\n"
                 "settimana\t99999\n"
                 "\n"
                 // The later of two lines about one level stands.
                 "livello\t3\t32\t5\n");
    ASSERT_NE(o.di(""), nullptr);
    EXPECT_EQ(o.di("")->livelli, (std::map<int, ObiettivoImpostato>{{3, {32, 5}}}));
    EXPECT_EQ(o.di("")->minutiSettimana, 45);
    const auto* mario = o.di("ROSSI mario");
    ASSERT_NE(mario, nullptr);
    EXPECT_EQ(mario->nome, "Rossi Mario");
    EXPECT_EQ(mario->livelli, (std::map<int, ObiettivoImpostato>{{10, {std::nullopt, 4}}}));
    EXPECT_EQ(mario->minutiSettimana, 20);

    Obiettivi riletto;
    riletto.leggiTesto(o.testo());
    EXPECT_EQ(riletto.tutti(), o.tutti());

    // Clearing every figure of a pupil leaves no line of theirs.
    o.imposta("Rossi Mario", 10, {});
    o.impostaMinuti("Rossi Mario", std::nullopt);
    EXPECT_EQ(o.di("Rossi Mario"), nullptr);
    EXPECT_EQ(o.testo().find("Rossi"), std::string::npos);
}

struct Cartella {
    test::CartellaTemporanea temporanea;
    fs::path c = temporanea.percorso();
    fs::path file = c / "Registro-obiettivi.txt";
    Cartella()
    {
        std::ofstream(c / "DatiLett.csv", std::ios::binary)
            << RigaCsv({"Rossi Mario", " Tastiella Liv3", 40, 2, 4}, {2025, 10, 1, 9, 0, 0});
    }
};

// The course folder is the pupils' to write too: a FIFO at the name must
// not hang the register, a link must not be read nor written through.
TEST(Obiettivi, AFifoOrALinkAtTheNameIsNeverFollowed)
{
    {
        Cartella k;
        ASSERT_EQ(::mkfifo(k.file.c_str(), 0666), 0);
        Registro r(k.c);
        const auto inizio = std::chrono::steady_clock::now();
        r.aggiorna();
        EXPECT_LT(std::chrono::steady_clock::now() - inizio, std::chrono::seconds(5));
        EXPECT_TRUE(r.obiettivi().tutti().empty());
        EXPECT_EQ(Italiano(r.avvisi()),
                  std::vector<std::string>{"Registro-obiettivi.txt non letto: è una FIFO, non "
                                           "un file"});
        // The teacher's change replaces it with a file.
        EXPECT_EQ(r.cambiaObiettivi([](Obiettivi& o) { o.impostaMinuti("", 30); }), "");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(k.file)));
        EXPECT_EQ(r.minutiSettimana("").classe, 30);
    }
    {
        Cartella k;
        const auto altrove = k.c / "altrove.txt";
        std::ofstream(altrove, std::ios::binary) << "livello\t3\t99\t1\n";
        fs::create_symlink(altrove, k.file);
        Registro r(k.c);
        r.aggiorna();
        EXPECT_TRUE(r.obiettivi().tutti().empty()) << "a link is not read";
        EXPECT_EQ(Italiano(r.avvisi()),
                  std::vector<std::string>{
                      "Registro-obiettivi.txt non letto: è un collegamento a un altro file"});
        EXPECT_EQ(r.cambiaObiettivi([](Obiettivi& o) { o.imposta("", 3, {30, 5}); }), "");
        EXPECT_EQ(leggi(altrove), "livello\t3\t99\t1\n") << "nor written through";
        EXPECT_FALSE(fs::is_symlink(k.file));
        EXPECT_EQ(r.obiettiviPer({})[2].classe, (ObiettivoImpostato{30, 5}));
    }
}

// Two teachers setting targets in one class folder at the same moment:
// every target of both stands in the file, and the lock is gone afterwards.
TEST(Obiettivi, TwoTeachersChangingAtOnceAreBothKept)
{
    Cartella k;
    constexpr int kPerInsegnante = 25;
    const auto insegnante = [&](char chi) {
        Registro r(k.c);
        for (int i = 0; i < kPerInsegnante; ++i) {
            const std::string nome = std::string(1, chi) + std::to_string(i) + " alunno";
            EXPECT_EQ(r.cambiaObiettivi([&](Obiettivi& o) {
                o.imposta(nome, 3, {20 + i, 4});
            }),
                      "");
        }
    };
    std::thread a(insegnante, 'a'), b(insegnante, 'b');
    a.join();
    b.join();
    EXPECT_EQ(LeggiObiettivi(k.c).tutti().size(), 2u * kPerInsegnante);
    EXPECT_FALSE(fs::exists(k.c / "DatiLett.lock"));
    std::size_t avanzi = 0;
    for (const auto& e : fs::directory_iterator(k.c))
        avanzi += e.path().filename().string().starts_with(".") ? 1 : 0;
    EXPECT_EQ(avanzi, 0u) << "nothing is left beside it";
}

} // namespace
} // namespace tastiella
