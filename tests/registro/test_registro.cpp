// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture course folder (tests/registro/corso) holds fifteen rows of six
// pupils, written as the game writes them, plus a foreign line and a torn
// last line; the figures below are worked out by hand from those rows.
#include "registro/Esporta.h"
#include "registro/Registro.h"
#include "results/Righe.h"
#include "tests/support/CartellaTemporanea.h"
#include "tests/support/Italiano.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <sys/stat.h>

namespace tastiella {
namespace {

namespace fs = std::filesystem;

const fs::path kCorso = TASTIELLA_CORSO_PROVA;

// A copy of the fixture that a test may change.
class CorsoCopiato {
public:
    CorsoCopiato()
    {
        for (const auto& e : fs::directory_iterator(kCorso))
            fs::copy_file(e.path(), cartella() / e.path().filename());
    }
    const fs::path& cartella() const { return cartella_.percorso(); }

private:
    test::CartellaTemporanea cartella_;
};

const RiepilogoAlunno* trova(const std::vector<RiepilogoAlunno>& v, const std::string& chiave)
{
    for (const auto& a : v)
        if (a.chiave == chiave)
            return &a;
    return nullptr;
}

std::string nomi(const std::vector<RiepilogoAlunno>& v)
{
    std::string s;
    for (const auto& a : v)
        s += (s.empty() ? "" : "|") + a.nome;
    return s;
}

struct Cifre {
    const char* chiave;
    const char* nome;
    int esercizi, livelloMassimo;
    const char* ultimo;
    int livelloUltimo, battuteUltime, battuteMigliori;
    double mediana5, errori;
    Tendenza tendenza;
};

TEST(Registro, SummarisesTheFixtureFigureByFigure)
{
    Registro r(kCorso);
    EXPECT_TRUE(r.aggiorna());
    EXPECT_EQ(r.fileInUso(), "DatiLett.csv");
    EXPECT_EQ(r.righe(), 14u);
    EXPECT_EQ(Italiano(r.illeggibili()),
              (std::vector<std::string>{"DatiLett.csv: riga 13 illeggibile",
                                        "DatiLett.csv: riga 17 illeggibile"}));
    const auto classe = r.riepilogo();
    EXPECT_EQ(nomi(classe),
              "=Greco Anna|Bianchi Luca|D'Amico; Gino|Luca Bianchi|Niccolò Esposito|Rossi Mario");
    const Cifre attese[] = {
        {"bianchi luca", "Bianchi Luca", 2, 3, "2025-10-02 09:05:00", 3, 36, 36, 33, 2.5,
         Tendenza::Nessuna},
        {"d'amico; gino", "D'Amico; Gino", 1, 1, "2025-10-01 09:10:00", 1, 12, 12, 12, 6,
         Tendenza::Nessuna},
        {"=greco anna", "=Greco Anna", 1, 1, "2025-09-23 10:10:00", 1, 15, 15, 15, 9,
         Tendenza::Nessuna},
        {"luca bianchi", "Luca Bianchi", 1, 2, "2025-09-23 10:05:00", 2, 33, 33, 33, 1,
         Tendenza::Nessuna},
        {"niccolo esposito", "Niccolò Esposito", 3, 3, "2025-10-02 09:10:00", 3, 25, 25, 22,
         16.0 / 3, Tendenza::Nessuna},
        // 20 24 30 28 35 40: the last five's median is 30; only two of
        // them at level 3, too few for a trend.
        {"rossi mario", "Rossi Mario", 6, 3, "2025-10-02 09:00:00", 3, 40, 40, 30, 2.5,
         Tendenza::Nessuna},
    };
    for (const auto& c : attese) {
        SCOPED_TRACE(c.chiave);
        const auto* a = trova(classe, c.chiave);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->nome, c.nome);
        EXPECT_EQ(a->esercizi, c.esercizi);
        EXPECT_EQ(a->livelloMassimo, c.livelloMassimo);
        EXPECT_EQ(DataIso(a->ultimo), c.ultimo);
        EXPECT_EQ(a->livelloUltimo, c.livelloUltimo);
        EXPECT_EQ(a->battuteUltime, c.battuteUltime);
        EXPECT_EQ(a->battuteMigliori, c.battuteMigliori);
        EXPECT_DOUBLE_EQ(a->battuteMediana5, c.mediana5);
        EXPECT_DOUBLE_EQ(a->erroriPerEsercizio, c.errori);
        EXPECT_EQ(a->tendenza, c.tendenza);
    }
    EXPECT_EQ(trova(classe, "rossi mario")->altriNomi,
              (std::vector<std::string>{"ROSSI MARIO", "rossi mario"}));

    // Medians of the pupils' figures: 12 15 22 30 33 33 and 1 2.5 2.5 5.33 6 9.
    const auto m = r.mediane();
    EXPECT_DOUBLE_EQ(m.battute, 26);
    EXPECT_DOUBLE_EQ(m.errori, (2.5 + 16.0 / 3) / 2);

    const auto storia = r.storia("rossi mario");
    ASSERT_EQ(storia.size(), 6u);
    std::string battute;
    for (const auto& e : storia)
        battute += std::to_string(e.battuteMinuto) + " ";
    EXPECT_EQ(battute, "20 24 30 28 35 40 ");
    EXPECT_EQ(storia[1].nome, "rossi mario");
    EXPECT_EQ(r.livelli(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(r.giorni(), (std::pair{20250915, 20251002}));
    EXPECT_FALSE(r.aggiorna());
}

TEST(Registro, FiltersByLevelAndDaysAndSearchesFoldedNames)
{
    Registro r(kCorso);
    r.aggiorna();
    FiltroRegistro livello2;
    livello2.livello = 2;
    const auto l2 = r.riepilogo(livello2);
    EXPECT_EQ(nomi(l2), "Luca Bianchi|Niccolò Esposito|Rossi Mario");
    EXPECT_EQ(trova(l2, "rossi mario")->esercizi, 2);
    EXPECT_EQ(trova(l2, "rossi mario")->battuteMigliori, 30);
    EXPECT_EQ(trova(l2, "niccolo esposito")->battuteUltime, 22);

    FiltroRegistro ottobre;
    ottobre.dal = 20251001;
    ottobre.al = 20251001;
    EXPECT_EQ(nomi(r.riepilogo(ottobre)), "D'Amico; Gino|Niccolò Esposito|Rossi Mario");
    EXPECT_EQ(r.storia("rossi mario", ottobre).size(), 1u);

    FiltroRegistro cerca;
    cerca.cerca = "NICCOLO";
    EXPECT_EQ(nomi(r.riepilogo(cerca)), "Niccolò Esposito");
    cerca.cerca = "ross";
    EXPECT_EQ(nomi(r.riepilogo(cerca)), "Rossi Mario");
    // Searching narrows the table, not the class the medians speak of.
    EXPECT_DOUBLE_EQ(r.mediane(cerca).battute, 26);
}

TEST(Registro, MergesAreKeptInTheirOwnFileAndNeverTouchTheResults)
{
    CorsoCopiato copia;
    const auto csvPrima = fs::last_write_time(copia.cartella() / "DatiLett.csv");
    Registro r(copia.cartella());
    r.aggiorna();
    EXPECT_EQ(r.unisci("luca bianchi", "bianchi luca"), "");
    auto classe = r.riepilogo();
    EXPECT_EQ(classe.size(), 5u);
    const auto* b = trova(classe, "bianchi luca");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->nome, "Bianchi Luca");
    EXPECT_EQ(b->esercizi, 3);
    EXPECT_DOUBLE_EQ(b->battuteMediana5, 33);
    EXPECT_DOUBLE_EQ(b->erroriPerEsercizio, 2);
    EXPECT_EQ(b->altriNomi, std::vector<std::string>{"Luca Bianchi"});

    // Another teacher's machine sees the same pupils.
    Registro altro(copia.cartella());
    altro.aggiorna();
    EXPECT_EQ(altro.riepilogo().size(), 5u);
    EXPECT_EQ(fs::last_write_time(copia.cartella() / "DatiLett.csv"), csvPrima);
    std::ifstream f(copia.cartella() / "Registro-unioni.txt");
    const std::string testo((std::istreambuf_iterator<char>(f)), {});
    EXPECT_NE(testo.find("Luca Bianchi\tBianchi Luca\n"), std::string::npos);

    EXPECT_EQ(r.separa("bianchi luca"), "");
    EXPECT_EQ(r.riepilogo().size(), 6u);
    EXPECT_TRUE(altro.aggiorna());
    EXPECT_EQ(altro.riepilogo().size(), 6u);
}

TEST(Registro, KeepsUpWithAppendedRowsAndFallsBackToTheTextTable)
{
    CorsoCopiato copia;
    const auto csv = copia.cartella() / "DatiLett.csv";
    Registro r(copia.cartella());
    r.aggiorna();
    // The torn row is completed by the next writer, and one more row follows.
    {
        std::ofstream f(csv, std::ios::binary | std::ios::app);
        f << "o; Tastiella Liv3;27;3;10-03-2025 09:00:00;5\r\n"
          << RigaCsv({"Rossi Mario", " Tastiella Liv4", 45, 1, 5}, {2025, 10, 3, 9, 5, 0});
    }
    EXPECT_TRUE(r.aggiorna());
    EXPECT_EQ(r.righe(), 16u);
    EXPECT_EQ(Italiano(r.illeggibili()),
              std::vector<std::string>{"DatiLett.csv: riga 13 illeggibile"});
    EXPECT_EQ(trova(r.riepilogo(), "esposito nicco")->battuteUltime, 27);
    EXPECT_EQ(trova(r.riepilogo(), "rossi mario")->livelloMassimo, 4);

    // Without its CSV the folder is read from the text table, names cut at 25.
    fs::remove(csv);
    EXPECT_TRUE(r.aggiorna());
    EXPECT_EQ(r.fileInUso(), "DatiLett.txt");
    EXPECT_EQ(r.righe(), 14u);
    EXPECT_TRUE(r.illeggibili().empty());
    EXPECT_EQ(trova(r.riepilogo(), "rossi mario")->esercizi, 6);

    // A CSV shorter than the text table (started later) loses to it.
    {
        std::ofstream f(csv, std::ios::binary);
        f << IntestazioneCsv()
          << RigaCsv({"Rossi Mario", " Tastiella Liv4", 45, 1, 5}, {2025, 10, 3, 9, 5, 0});
    }
    EXPECT_TRUE(r.aggiorna());
    EXPECT_EQ(r.fileInUso(), "DatiLett.txt");
    // The same seen afresh, by a register that has not read the text table.
    Registro nuovo(copia.cartella());
    nuovo.aggiorna();
    EXPECT_EQ(nuovo.fileInUso(), "DatiLett.txt");
    EXPECT_EQ(nuovo.righe(), 14u);
}

// An old copy of the game tore a row and the next one wrote after it: the
// glued line "Bianchi Luca; Tastiella LiRossi Mario; ..." is neither pupil.
TEST(Registro, ATornRowGluedToTheNextIsUnreadableNotAPupil)
{
    test::CartellaTemporanea cartella;
    const auto csv = cartella.percorso() / "DatiLett.csv";
    const EsitoEsercizio rossi{"Rossi Mario", " Tastiella Liv2", 30, 3, 4};
    {
        std::ofstream f(csv, std::ios::binary);
        f << IntestazioneCsv() << RigaCsv(rossi, {2025, 9, 22, 9, 0, 0})
          << "Bianchi Luca; Tastiella Li";
    }
    Registro r(cartella.percorso());
    r.aggiorna();
    {
        std::ofstream f(csv, std::ios::binary | std::ios::app);
        f << RigaCsv(rossi, {2025, 9, 23, 9, 0, 0});
    }
    EXPECT_TRUE(r.aggiorna());
    EXPECT_EQ(nomi(r.riepilogo()), "Rossi Mario");
    EXPECT_EQ(r.righe(), 1u);
    EXPECT_EQ(Italiano(r.illeggibili()),
              std::vector<std::string>{"DatiLett.csv: riga 3 illeggibile"});
}

// A torn copy closed by a line end, then the whole row: one result, and the
// copy is listed as unreadable even when it was shown as a row meanwhile.
TEST(Registro, ATornCopyGoesWhenItsWholeRowArrives)
{
    test::CartellaTemporanea cartella;
    const auto csv = cartella.percorso() / "DatiLett.csv";
    const auto intera =
        RigaCsv({"Rossi Mario", " Tastiella Liv2", 30, 3, 12}, {2025, 9, 22, 9, 0, 0});
    {
        std::ofstream f(csv, std::ios::binary);
        f << IntestazioneCsv() << intera.substr(0, intera.size() - 3) << "\r\n";
    }
    Registro r(cartella.percorso());
    r.aggiorna();
    EXPECT_EQ(r.righe(), 1u);
    {
        std::ofstream f(csv, std::ios::binary | std::ios::app);
        f << intera;
    }
    EXPECT_TRUE(r.aggiorna());
    ASSERT_EQ(r.riepilogo().size(), 1u);
    EXPECT_EQ(r.riepilogo()[0].esercizi, 1);
    EXPECT_EQ(r.storia("rossi mario").at(0).frasi, 12);
    EXPECT_EQ(Italiano(r.illeggibili()),
              std::vector<std::string>{"DatiLett.csv: riga 2 illeggibile"});
}

// Every teacher's account of the class's group may add a merge, whatever
// the umask of the one who wrote the file first; a wider umask is kept.
TEST(Registro, TheMergesFileIsGroupWritable)
{
    const std::pair<mode_t, unsigned> casi[] = {{022, 0664}, {002, 0664}, {0, 0666}, {077, 0664}};
    for (const auto& [maschera, attesi] : casi) {
        SCOPED_TRACE(maschera);
        CorsoCopiato copia;
        Registro r(copia.cartella());
        r.aggiorna();
        const mode_t prima = ::umask(maschera);
        const auto errore = r.unisci("luca bianchi", "bianchi luca");
        ::umask(prima);
        EXPECT_EQ(errore, "");
        struct stat st {};
        ASSERT_EQ(::stat((copia.cartella() / "Registro-unioni.txt").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, attesi);
        std::size_t avanzi = 0;
        for (const auto& e : fs::directory_iterator(copia.cartella()))
            avanzi += e.path().filename().string().starts_with(".") ? 1 : 0;
        EXPECT_EQ(avanzi, 0u) << "nothing is left beside it";
    }
}

// Two teachers merging names in one class folder at the same moment: every
// merge of both stands in the file (each is made to the file as it is then,
// under the folder's lock), and the lock is gone afterwards.
TEST(Registro, MergesOfTwoTeachersAtOnceAreAllKept)
{
    CorsoCopiato copia;
    constexpr int kPerInsegnante = 25;
    const auto insegnante = [&](char chi) {
        Registro r(copia.cartella());
        for (int i = 0; i < kPerInsegnante; ++i) {
            const std::string n = std::string(1, chi) + std::to_string(i);
            EXPECT_EQ(r.unisci(n + " uno", n + " due"), "");
        }
    };
    std::thread a(insegnante, 'a'), b(insegnante, 'b');
    a.join();
    b.join();
    EXPECT_EQ(LeggiUnioni(copia.cartella()).coppie().size(), 2u * kPerInsegnante);
    EXPECT_FALSE(fs::exists(copia.cartella() / "DatiLett.lock"));
}

// A large table is read in parts; the window shows how far it got.
TEST(Registro, TellsHowFarTheReadingGot)
{
    CorsoCopiato copia;
    const auto csv = copia.cartella() / "DatiLett.csv";
    {
        std::ofstream f(csv, std::ios::binary | std::ios::app);
        f << "\r\n";
        for (int i = 0; i < 100000; ++i)
            f << RigaCsv({"Rossi Mario", " Tastiella Liv4", 45, 1, 5},
                         {2025, 10, 3, 9, i / 60 % 60, i % 60});
    }
    std::vector<std::pair<std::uint64_t, std::uint64_t>> visti;
    Registro r(copia.cartella());
    r.aggiorna([&](std::uint64_t letti, std::uint64_t tutti) { visti.emplace_back(letti, tutti); });
    ASSERT_GT(visti.size(), 1u);
    EXPECT_EQ(visti.back().first, fs::file_size(csv));
    EXPECT_EQ(visti.back().second, fs::file_size(csv));
    EXPECT_TRUE(std::is_sorted(visti.begin(), visti.end()));
    EXPECT_EQ(r.righe(), 100014u);
}

TEST(Esporta, ClassTableIsUtf8WithIsoDatesAndDecimalCommas)
{
    Registro r(kCorso);
    r.aggiorna();
    FiltroRegistro cerca;
    cerca.cerca = "greco";
    const auto csv = CsvClasse(r.riepilogo(cerca));
    EXPECT_EQ(csv, "\xEF\xBB\xBF"
                   "Alunno;Esercizi;Livello massimo;Ultimo esercizio;Livello ultimo;B/m ultimo;"
                   "B/m migliore;B/m mediana ultimi 5;Errori per esercizio;Tendenza;Da seguire\r\n"
                   "'=Greco Anna;1;1;2025-09-23 10:10:00;1;15;15;15,0;9,0;;\r\n");
    const auto storia = CsvStoria("Niccolò Esposito", r.storia("niccolo esposito"));
    EXPECT_NE(storia.find("Niccolò Esposito;2025-09-22 09:05:00;2;18;7;4\r\n"), std::string::npos);
}

struct CasoTendenza {
    std::vector<int> battute;
    Tendenza attesa;
};

class TendenzaTest : public ::testing::TestWithParam<CasoTendenza> {};

TEST_P(TendenzaTest, ComparesRecentWithEarlier)
{
    EXPECT_EQ(TendenzaDi(GetParam().battute, 6), GetParam().attesa);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, TendenzaTest,
    ::testing::Values(CasoTendenza{{10, 20, 30, 40, 50}, Tendenza::Nessuna},
                      CasoTendenza{{20, 20, 20, 21, 21, 21}, Tendenza::Stabile},
                      CasoTendenza{{10, 10, 10, 9, 11, 10}, Tendenza::Stabile},
                      CasoTendenza{{30, 30, 30, 20, 20, 20}, Tendenza::Giu},
                      CasoTendenza{{20, 20, 20, 22, 22, 22}, Tendenza::Su},
                      // only the last ten count: an old slump is forgotten
                      CasoTendenza{{1, 1, 1, 1, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40},
                                   Tendenza::Stabile},
                      CasoTendenza{{0, 0, 0, 0, 0, 0}, Tendenza::Stabile}));

} // namespace
} // namespace tastiella
