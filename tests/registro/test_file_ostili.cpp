// SPDX-License-Identifier: GPL-3.0-or-later
// The course folder is writable by the pupils: any of the files the register
// reads there may be a FIFO, a link, a folder, a sparse file of gigabytes or
// a line of megabytes. Each is checked against the same folder where the file
// is missing (a refused file) or where the huge line is a short foreign one:
// the register opens the class without waiting, tells the teacher why a
// file was not read, and reads the others exactly as usual. A FIFO that
// blocked would hang the test: the harness's timeout (CMakeLists.txt)
// fails it.
#include "registro/Registro.h"
#include "results/Righe.h"
#include "tests/support/CartellaTemporanea.h"
#include "tests/support/Italiano.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tastiella {
namespace {

namespace fs = std::filesystem;

const fs::path kCorso = TASTIELLA_CORSO_PROVA;

enum class Ostile {
    Fifo,
    CollegamentoAFile,
    CollegamentoAFifo,
    Cartella,
    Sparso2GiB,
    RigaEnorme, // 8 MiB of text with no line end, then a row
    ByteNul,    // a 16 MiB hole of NUL bytes (sparse), then a row
};

const char* nomeDi(Ostile o)
{
    switch (o) {
    case Ostile::Fifo:
        return "Fifo";
    case Ostile::CollegamentoAFile:
        return "LinkToAFile";
    case Ostile::CollegamentoAFifo:
        return "LinkToAFifo";
    case Ostile::Cartella:
        return "Folder";
    case Ostile::Sparso2GiB:
        return "Sparse2GiB";
    case Ostile::RigaEnorme:
        return "HugeLine";
    case Ostile::ByteNul:
        return "NulBytes";
    }
    return "?";
}

void PrintTo(Ostile o, std::ostream* os)
{
    *os << nomeDi(o);
}

const DataOra kDopo{2025, 10, 5, 9, 0, 0};

EsitoEsercizio verdi()
{
    EsitoEsercizio e{"Verdi Anna", " Tastiella Liv2", 25, 1, 4, 3, 60, {}};
    e.Tasti.Tasto('a', 1, 's', false);
    e.Tasti.Tasto('a', 1, 'a', true);
    e.Tasti.Tasto('l', 2, 'l', true);
    return e;
}

// A row of the file's own format, to follow the hostile part.
std::string rigaDopo(const std::string& file)
{
    if (file == kFileCsv)
        return RigaCsv(verdi(), kDopo);
    if (file == kFileTesto)
        return RigaTesto(verdi(), kDopo);
    return RigaTasti(verdi(), kDopo);
}

void accoda(const fs::path& file, const std::string& byte)
{
    std::ofstream f(file, std::ios::binary | std::ios::app);
    f << byte;
}

// The fixture's two tables, a third table and a merge.
void preparaCorso(const fs::path& cartella)
{
    for (const auto& e : fs::directory_iterator(kCorso))
        fs::copy_file(e.path(), cartella / e.path().filename());
    auto rossi = verdi();
    rossi.NomeAlunno = "Rossi Mario";
    accoda(cartella / kFileTasti, IntestazioneTasti() + RigaTasti(rossi, {2025, 10, 2, 9, 0, 0}));
    accoda(cartella / std::string(Unioni::kFile), "Luca Bianchi\tBianchi Luca\n");
}

// What the teacher sees, the reasons for files not read aside.
std::string vista(const Registro& r)
{
    std::string s = r.fileInUso() + ", " + std::to_string(r.righe()) + " righe\n";
    for (const auto& a : r.riepilogo())
        s += a.nome + ": " + std::to_string(a.esercizi) + " esercizi\n";
    for (const auto& [chiave, t] : r.tasti())
        s += chiave + ": " + std::to_string(t.esercizi) + " con i tasti\n";
    const auto righe = Italiano(r.illeggibili());
    for (auto i = r.avvisi().size(); i < righe.size(); ++i)
        s += righe[i] + "\n";
    return s;
}

class RegistroOstile : public ::testing::TestWithParam<std::tuple<std::string, Ostile>> {
protected:
    test::CartellaTemporanea ostile_, atteso_, altrove_;
};

TEST_P(RegistroOstile, OpensTheClassTellsWhyAndReadsTheOtherFilesAsUsual)
{
    const auto& [nome, tipo] = GetParam();
    preparaCorso(ostile_.percorso());
    preparaCorso(atteso_.percorso());
    const auto file = ostile_.percorso() / nome;
    const bool unioni = nome == Unioni::kFile;
    const auto originale = test::leggiTutto(file);
    std::string motivo; // empty: nothing to tell, the huge line is a line
    switch (tipo) {
    case Ostile::Fifo:
        fs::remove(file);
        ASSERT_EQ(::mkfifo(file.c_str(), 0666), 0);
        motivo = "è una FIFO, non un file";
        break;
    case Ostile::CollegamentoAFile:
        fs::rename(file, altrove_.percorso() / "vero");
        fs::create_symlink(altrove_.percorso() / "vero", file);
        motivo = "è un collegamento a un altro file";
        break;
    case Ostile::CollegamentoAFifo:
        fs::remove(file);
        ASSERT_EQ(::mkfifo((altrove_.percorso() / "fifo").c_str(), 0666), 0);
        fs::create_symlink(altrove_.percorso() / "fifo", file);
        motivo = "è un collegamento a un altro file";
        break;
    case Ostile::Cartella:
        fs::remove(file);
        fs::create_directory(file);
        motivo = "è una cartella, non un file";
        break;
    case Ostile::Sparso2GiB: {
        const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t{2} << 30), 0);
        ::close(fd);
        motivo = unioni ? "è più grande di 1 MiB" : "è più grande di 1024 MiB";
        break;
    }
    case Ostile::RigaEnorme:
    case Ostile::ByteNul: {
        // The same place holds a short foreign line in the folder expected.
        if (tipo == Ostile::RigaEnorme) {
            accoda(file, std::string(8 << 20, 'x'));
        } else {
            const int fd = ::open(file.c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(originale.size()) + (16 << 20)), 0);
            ::close(fd);
        }
        if (unioni) {
            motivo = "è più grande di 1 MiB";
            break;
        }
        accoda(file, "\r\n" + rigaDopo(nome));
        accoda(atteso_.percorso() / nome, "riga strana\r\n" + rigaDopo(nome));
        break;
    }
    }
    if (!motivo.empty())
        fs::remove(atteso_.percorso() / nome);

    Registro r(ostile_.percorso());
    EXPECT_TRUE(r.aggiorna());
    Registro atteso(atteso_.percorso());
    atteso.aggiorna();
    EXPECT_EQ(vista(r), vista(atteso));
    EXPECT_EQ(Italiano(r.avvisi()), motivo.empty()
                                        ? std::vector<std::string>{}
                                        : std::vector<std::string>{nome + " non letto: " + motivo});
    // Nothing changed since: nothing to show again, however large the file.
    EXPECT_FALSE(r.aggiorna());
    if (tipo == Ostile::CollegamentoAFile) {
        EXPECT_EQ(test::leggiTutto(altrove_.percorso() / "vero"), originale);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casi, RegistroOstile,
    ::testing::Combine(::testing::Values(std::string(kFileCsv), std::string(kFileTesto),
                                         std::string(kFileTasti), std::string(Unioni::kFile)),
                       ::testing::Values(Ostile::Fifo, Ostile::CollegamentoAFile,
                                         Ostile::CollegamentoAFifo, Ostile::Cartella,
                                         Ostile::Sparso2GiB, Ostile::RigaEnorme, Ostile::ByteNul)),
    [](const auto& i) {
        std::string file = std::get<0>(i.param);
        std::erase_if(file, [](char c) { return c == '.' || c == '-'; });
        return file + "_" + nomeDi(std::get<1>(i.param));
    });

// A teacher's merge over a merges file that is a FIFO or a link: the new
// file takes the name (the link's target untouched); over one that is there
// but cannot be read, nothing is replaced and the reason is told.
TEST(RegistroOstileUnioni, AMergeReplacesAFifoOrALinkButNeverAFileItCouldNotRead)
{
    test::CartellaTemporanea cartella, altrove;
    preparaCorso(cartella.percorso());
    const auto unioni = cartella.percorso() / std::string(Unioni::kFile);
    const auto vero = altrove.percorso() / "vero";
    test::scriviTutto(vero, "non toccare\n");
    fs::remove(unioni);
    fs::create_symlink(vero, unioni);
    Registro r(cartella.percorso());
    r.aggiorna();
    EXPECT_EQ(r.unisci("luca bianchi", "bianchi luca"), "");
    EXPECT_EQ(test::leggiTutto(vero), "non toccare\n");
    EXPECT_FALSE(fs::is_symlink(unioni));
    EXPECT_EQ(LeggiUnioni(cartella.percorso()).coppie().size(), 1u);

    fs::remove(unioni);
    ASSERT_EQ(::mkfifo(unioni.c_str(), 0666), 0);
    EXPECT_EQ(r.unisci("luca bianchi", "bianchi luca"), "");
    EXPECT_TRUE(fs::is_regular_file(unioni));

    // One byte over the bound: kept as it is.
    const std::string grande = "# " + std::string(Unioni::kMassimo - 6, 'x') + "\nA\tB\n";
    ASSERT_EQ(grande.size(), Unioni::kMassimo + 1);
    test::scriviTutto(unioni, grande);
    EXPECT_EQ(r.unisci("rossi mario", "bianchi luca"),
              "Non riesco a leggere " + unioni.string() + ": è più grande di 1 MiB");
    EXPECT_EQ(test::leggiTutto(unioni), grande);
    // At the bound, it is read.
    test::scriviTutto(unioni, grande.substr(0, 2) + grande.substr(3));
    EXPECT_EQ(LeggiUnioni(cartella.percorso()).coppie().size(), 1u);
}

} // namespace
} // namespace tastiella
