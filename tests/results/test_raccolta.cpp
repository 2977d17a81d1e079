// SPDX-License-Identifier: GPL-3.0-or-later
// A class folder with a drop: the game drops each result as a file of its
// own, the teachers gather the drops into the tables, keep them in their
// archive and can rebuild the tables from it. Walked through hostile drops
// and failures at every step.
#include "results/BloccoCartella.h"
#include "results/Cassetta.h"
#include "results/Chiusura.h"
#include "results/Giornale.h"
#include "results/Raccolta.h"
#include "results/Righe.h"
#include "tests/support/CartellaTemporanea.h"
#include "tests/support/CorsoDiProva.h"
#include "tests/support/FileFinto.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace tastiella {
namespace {

namespace fs = std::filesystem;
using test::CartellaTemporanea;
using test::FileFinto;
using test::leggiTutto;
using test::scriviTutto;
using Op = FileFinto::Op;

EsitoEsercizio esito(int n)
{
    EsitoEsercizio e{"Alunno " + std::to_string(n), " Tastiella Liv3", 40 + n, n, 5};
    e.Battute = 100 + n;
    e.Secondi = 90;
    return e;
}

DataOra alle(int minuto)
{
    return {2026, 12, 14, 9, minuto, 0};
}

std::vector<std::string> nomiIn(const fs::path& cartella)
{
    std::vector<std::string> v;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(cartella, ec))
        v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
}

class Cassetta : public ::testing::Test, protected test::CorsoDiProva {
protected:
    void SetUp() override { fs::create_directories(corso / "consegne"); }

    Salvataggio registra(int n, DataOra quando)
    {
        return RegistraRisultato(a, lavoro, esito(n), quando);
    }
    // The three tables as appending the results straight to them gives them,
    // in this order.
    static std::string atteso(std::string_view tabella, std::initializer_list<int> ordine,
                              std::initializer_list<DataOra> quando)
    {
        std::string s = tabella == kFileTesto ? IntestazioneTesto()
                        : tabella == kFileCsv ? IntestazioneCsv()
                                              : IntestazioneTasti();
        auto q = quando.begin();
        for (const int n : ordine) {
            s += tabella == kFileTesto ? RigaTesto(esito(n), *q)
                 : tabella == kFileCsv ? RigaCsv(esito(n), *q)
                                       : RigaTasti(esito(n), *q);
            ++q;
        }
        return s;
    }
    std::vector<std::string> consegne() const
    {
        auto v = nomiIn(corso / "consegne");
        std::erase_if(v, [](const std::string& n) { return n[0] == '.'; });
        return v;
    }
    std::vector<std::string> giornale() const
    {
        auto v = nomiIn(stato);
        std::erase_if(v, [](const std::string& n) { return !n.ends_with(".risultato"); });
        return v;
    }
    void aspettaTabelle(std::initializer_list<int> ordine, std::initializer_list<DataOra> quando)
    {
        for (const std::string_view t : {kFileTesto, kFileCsv, kFileTasti})
            EXPECT_EQ(leggiTutto(corso / std::string(t)), atteso(t, ordine, quando)) << t;
    }
};

TEST_F(Cassetta, AResultIsDroppedWholeAndTheTablesAreNotTouched)
{
    EXPECT_EQ(registra(1, alle(5)), Salvataggio::Salvato);
    EXPECT_TRUE(giornale().empty());
    for (const std::string_view t : {kFileTesto, kFileCsv, kFileTasti, kFileBlocco})
        EXPECT_FALSE(fs::exists(corso / std::string(t))) << t;
    const auto c = consegne();
    ASSERT_EQ(c.size(), 1u);
    // Readable by its owner and, through the folder's ACL, the teachers only.
    struct stat st;
    ASSERT_EQ(::stat((corso / "consegne" / c[0]).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    const std::string testo = leggiTutto(corso / "consegne" / c[0]);
    std::string motivo;
    const auto letta = EsaminaConsegna(c[0], ::geteuid(), testo, motivo);
    ASSERT_TRUE(letta) << motivo;
    EXPECT_EQ(letta->risultato.righe.size(), 3u);
    EXPECT_EQ(letta->risultato.righe[1].riga, RigaCsv(esito(1), alle(5)));
    // Written under a hidden name and renamed: nothing half-visible.
    const auto& ch = file.chiamate;
    EXPECT_TRUE(std::any_of(ch.begin(), ch.end(), [&](const std::string& s) {
        return s.starts_with("rinomina " + (corso / "consegne" / ".").string());
    }));
}

// A crash after the drop, before the journal entry went: the retry finds its
// own drop and writes nothing twice.
TEST_F(Cassetta, ARetryAfterACrashFindsItsOwnDropAndWritesNothing)
{
    const Risultato r = RisultatoDi(a, lavoro, esito(1), alle(5));
    const auto primo = ImbucaRisultato(file, corso / "consegne", "20261214-090500-1.risultato", r);
    ASSERT_TRUE(primo.ok) << primo.motivo;
    EXPECT_FALSE(primo.giaPresente);
    const auto dopo = ImbucaRisultato(file, corso / "consegne", "20261214-090500-1.risultato", r);
    ASSERT_TRUE(dopo.ok) << dopo.motivo;
    EXPECT_TRUE(dopo.giaPresente);
    EXPECT_EQ(consegne().size(), 1u);
}

// A classmate who made a file under the name a result will take cannot
// catch it or make the game believe it was delivered.
TEST_F(Cassetta, ANameTakenByAnotherAccountIsLeftAndAnotherIsUsed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another account";
    const Risultato r = RisultatoDi(a, lavoro, esito(1), alle(5));
    const std::string voce = "20261214-090500-1.risultato";
    const auto presa = corso / "consegne" / NomeConsegna(voce, file.utente(), TestoVoce(r), 0);
    scriviTutto(presa, "non tuo\r\n");
    ASSERT_EQ(::chown(presa.c_str(), 54321, 54321), 0);
    const auto e = ImbucaRisultato(file, corso / "consegne", voce, r);
    ASSERT_TRUE(e.ok) << e.motivo;
    EXPECT_EQ(leggiTutto(presa), "non tuo\r\n");
    EXPECT_EQ(consegne().size(), 2u);
}

// A drop folder a pupil made in an open folder is not trusted with the
// classmates' results: the rows are appended as before.
TEST_F(Cassetta, ADropFolderOfAnotherOwnerIsNotUsed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a folder to another account";
    ASSERT_EQ(::chown((corso / "consegne").c_str(), 54321, 54321), 0);
    EXPECT_EQ(registra(1, alle(5)), Salvataggio::Salvato);
    EXPECT_TRUE(consegne().empty());
    aspettaTabelle({1}, {alle(5)});
}

TEST_F(Cassetta, WhatCannotBeDroppedStaysInTheJournalAndIsDeliveredLater)
{
    file.guasti.push_back({Op::Scrivi, "consegne", ENOSPC, 1});
    EXPECT_EQ(registra(1, alle(5)), Salvataggio::Conservato);
    EXPECT_EQ(giornale().size(), 1u);
    EXPECT_TRUE(consegne().empty());
    EXPECT_EQ(registra(2, alle(6)), Salvataggio::Salvato);
    EXPECT_TRUE(giornale().empty());
    EXPECT_EQ(consegne().size(), 2u);
}

// Gathered in the order the exercises ended, byte for byte what appending
// them directly gives, each once however often the gathering runs.
TEST_F(Cassetta, GatheringAppendsEachResultOnceInTheOrderTheyEnded)
{
    ASSERT_EQ(registra(2, alle(9)), Salvataggio::Salvato);
    ASSERT_EQ(registra(1, alle(5)), Salvataggio::Salvato);
    ASSERT_EQ(registra(3, alle(7)), Salvataggio::Salvato);
    const auto r = Raccogli(file, corso);
    ASSERT_TRUE(r.ok()) << r.errore;
    EXPECT_EQ(r.raccolte, 3);
    aspettaTabelle({1, 3, 2}, {alle(5), alle(7), alle(9)});

    const auto diNuovo = Raccogli(file, corso);
    EXPECT_EQ(diNuovo.raccolte, 0);
    aspettaTabelle({1, 3, 2}, {alle(5), alle(7), alle(9)});

    std::string errore;
    const auto archivio = LeggiArchivio(file, corso, errore);
    EXPECT_TRUE(errore.empty()) << errore;
    ASSERT_EQ(archivio.size(), 3u);
    EXPECT_EQ(archivio[0].uid, ::geteuid());
    EXPECT_EQ(archivio[0].risultato.righe[1].riga, RigaCsv(esito(1), alle(5)));
    EXPECT_FALSE(fs::exists(corso / "DatiLett.lock"));
}

// The folder's default ACL keeps everyone else out of what the gathering
// makes there, whatever the umask of the teacher who ran it.
TEST_F(Cassetta, WhatTheGatheringMakesFollowsTheFoldersDefaultAcl)
{
    const std::string comando =
        "setfacl -d -m u::rwx,g::rwx,o::--- '" + corso.string() + "' 2>/dev/null";
    if (std::system(comando.c_str()) != 0)
        GTEST_SKIP() << "no setfacl, or no ACLs on " << corso;
    ASSERT_EQ(registra(1, alle(5)), Salvataggio::Salvato);
    const mode_t prima = ::umask(022);
    const auto r = Raccogli(file, corso);
    ::umask(prima);
    ASSERT_TRUE(r.ok()) << r.errore;
    for (const char* nome :
         {"DatiLett.txt", "DatiLett.csv", "DatiTasti.csv", "archivio/raccolte.txt"}) {
        struct stat st;
        ASSERT_EQ(::stat((corso / nome).c_str(), &st), 0) << nome;
        EXPECT_EQ(st.st_mode & 0777, 0660u) << nome;
    }
}

struct CasoConsegna {
    const char* nome;
    // Makes the hostile drop in the drop folder.
    std::function<void(const fs::path& cassetta, const std::string& buona)> prepara;
    const char* motivo; // a part of the reason the teacher reads
};

class ConsegneOstili : public Cassetta, public ::testing::WithParamInterface<CasoConsegna> {};

// Whatever a pupil leaves in the drop is set aside with its reason, is never
// followed or waited on, is looked at once, and never stops the others.
TEST_P(ConsegneOstili, AreSetAsideWithAReasonAndTheOthersAreGathered)
{
    ASSERT_EQ(registra(1, alle(5)), Salvataggio::Salvato);
    const std::string buona = consegne().at(0);
    const auto cassetta = corso / "consegne";
    GetParam().prepara(cassetta, buona);
    const auto r = Raccogli(file, corso);
    ASSERT_TRUE(r.ok()) << r.errore;
    EXPECT_EQ(r.raccolte, 1);
    EXPECT_EQ(r.scartate, 1);
    ASSERT_EQ(r.messeDaParte.size(), 1u);
    EXPECT_NE(r.messeDaParte[0].find(GetParam().motivo), std::string::npos) << r.messeDaParte[0];
    aspettaTabelle({1}, {alle(5)});
    EXPECT_EQ(LeggiMesseDaParte(file, corso), r.messeDaParte);
    const auto ancora = Raccogli(file, corso);
    EXPECT_EQ(ancora.scartate + ancora.raccolte, 0);
}

const std::string kNomeFinto = "20261214-091000-0000000001-000000-u" + std::to_string(::geteuid()) +
                               "-0123456789abcdef.risultato";

std::string testoDi(int n, DataOra q)
{
    return TestoVoce(Risultato{"/corso/",
                               {{std::string(kFileTesto), RigaTesto(esito(n), q)},
                                {std::string(kFileCsv), RigaCsv(esito(n), q)},
                                {std::string(kFileTasti), RigaTasti(esito(n), q)}}});
}

INSTANTIATE_TEST_SUITE_P(
    Cassetta, ConsegneOstili,
    ::testing::Values(
        CasoConsegna{"Collegamento",
                     [](const fs::path& c, const std::string& buona) {
                         fs::create_symlink(c / buona, c / kNomeFinto);
                     },
                     "collegamento"},
        CasoConsegna{"Fifo",
                     [](const fs::path& c, const std::string&) {
                         ASSERT_EQ(::mkfifo((c / kNomeFinto).c_str(), 0600), 0);
                     },
                     "FIFO"},
        CasoConsegna{"CollegamentoFisico",
                     [](const fs::path& c, const std::string&) {
                         scriviTutto(c.parent_path() / "altrove", testoDi(2, alle(6)));
                         fs::create_hard_link(c.parent_path() / "altrove", c / kNomeFinto);
                     },
                     "collegamento fisico"},
        CasoConsegna{"Enorme",
                     [](const fs::path& c, const std::string&) {
                         const int fd = ::open((c / kNomeFinto).c_str(), O_CREAT | O_WRONLY, 0600);
                         ASSERT_EQ(::ftruncate(fd, 2ll << 30), 0); // 2 GiB, sparse
                         ::close(fd);
                     },
                     "troppo grande"},
        CasoConsegna{"Spazzatura",
                     [](const fs::path& c, const std::string&) {
                         scriviTutto(c / kNomeFinto, std::string(5000, 'x'));
                     },
                     "non è un risultato"},
        CasoConsegna{"RigheDiEserciziDiversi",
                     [](const fs::path& c, const std::string&) {
                         std::string t = testoDi(2, alle(6));
                         const auto csv = t.find(RigaCsv(esito(2), alle(6)));
                         t.replace(csv, RigaCsv(esito(2), alle(6)).size(),
                                   RigaCsv(esito(2), alle(8)));
                         scriviTutto(c / kNomeFinto, t);
                     },
                     "esercizi diversi"},
        CasoConsegna{"RigaConUnaRigaInPiu",
                     [](const fs::path& c, const std::string&) {
                         std::string t = testoDi(2, alle(6));
                         const std::string riga = RigaCsv(esito(2), alle(6));
                         t.replace(t.find(riga), riga.size(),
                                   riga.substr(0, riga.size() - 2) + "\r\n" + riga);
                         scriviTutto(c / kNomeFinto, t);
                     },
                     "non è un risultato"},
        CasoConsegna{"NomeDiUnAltroAccount",
                     [](const fs::path& c, const std::string&) {
                         scriviTutto(c / ("20261214-091000-1-u999999-0123456789abcdef.risultato"),
                                     testoDi(2, alle(6)));
                     },
                     "nome di un altro account"},
        CasoConsegna{"NomeQualunque",
                     [](const fs::path& c, const std::string&) {
                         scriviTutto(c / "DatiLett.csv", testoDi(2, alle(6)));
                     },
                     "nome che il gioco non dà"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(Cassetta, ManyDropsAreGatheredInBoundedRounds)
{
    ASSERT_EQ(registra(1, alle(5)), Salvataggio::Salvato);
    for (std::size_t i = 0; i < kMassimoPerGiro + 10; ++i)
        scriviTutto(corso / "consegne" / ("0000-" + std::to_string(i)), "x");
    const auto primo = Raccogli(file, corso);
    ASSERT_TRUE(primo.ok()) << primo.errore;
    EXPECT_EQ(primo.raccolte + primo.scartate, static_cast<int>(kMassimoPerGiro));
    EXPECT_GT(primo.restano, 0);
    const auto secondo = Raccogli(file, corso);
    EXPECT_EQ(secondo.restano, 0);
    EXPECT_EQ(primo.raccolte + secondo.raccolte, 1);
    aspettaTabelle({1}, {alle(5)});
}

struct CasoGuasto {
    const char* nome;
    FileFinto::Guasto guasto;
};

class GuastiRaccolta : public Cassetta, public ::testing::WithParamInterface<CasoGuasto> {};

// A round that fails anywhere (a full disk while keeping the copy, in the
// middle of a table's row, on the ledger) says why and leaves the rest to
// the next round, which ends with every result once in every table.
TEST_P(GuastiRaccolta, StopWithAReasonAndTheNextRoundLeavesEachResultOnce)
{
    ASSERT_EQ(registra(1, alle(5)), Salvataggio::Salvato);
    ASSERT_EQ(registra(2, alle(6)), Salvataggio::Salvato);
    file.guasti.push_back(GetParam().guasto);
    const auto guasto = Raccogli(file, corso);
    EXPECT_FALSE(guasto.ok());
    // The disk's own error reaches the teacher, whichever step met it.
    EXPECT_NE(guasto.errore.find(DescriviErrore(GetParam().guasto.errore)), std::string::npos)
        << guasto.errore;
    EXPECT_GT(guasto.restano, 0);
    file.guasti.clear();
    const auto dopo = Raccogli(file, corso);
    ASSERT_TRUE(dopo.ok()) << dopo.errore;
    EXPECT_EQ(guasto.raccolte + dopo.raccolte, 2);
    aspettaTabelle({1, 2}, {alle(5), alle(6)});
}

INSTANTIATE_TEST_SUITE_P(
    Cassetta, GuastiRaccolta,
    ::testing::Values(CasoGuasto{"CopiaNellArchivio", {Op::Scrivi, "archivio/consegne", ENOSPC}},
                      CasoGuasto{"RinominaNellArchivio", {Op::Rinomina, "archivio/consegne", EIO}},
                      CasoGuasto{"MetaRigaDiTesto", {Op::Scrivi, "DatiLett.txt", ENOSPC, 1, 130}},
                      CasoGuasto{"SecondaRigaCsv", {Op::Scrivi, "DatiLett.csv", ENOSPC, 1, 110}},
                      CasoGuasto{"Tasti", {Op::Scrivi, "DatiTasti.csv", EIO}},
                      CasoGuasto{"Libro", {Op::Scrivi, "raccolte.txt", ENOSPC, 1, 20}},
                      CasoGuasto{"BloccoDellaCartella", {Op::Scrivi, "DatiLett.lock", ENOSPC}}),
    [](const auto& info) { return std::string(info.param.nome); });

// Tables emptied, or a row removed, by whoever could: the archive tells how
// many rows are missing and puts them back; rows still there stay.
TEST_F(Cassetta, TheTablesAreRebuiltFromTheArchive)
{
    // Rows from before the folder was protected, kept aside when it was.
    const auto copia = corso / "archivio" / "prima-della-protezione-20260901-080000";
    fs::create_directories(copia);
    scriviTutto(copia / "DatiLett.csv", atteso(kFileCsv, {7}, {alle(1)}));
    scriviTutto(corso / "DatiLett.csv", atteso(kFileCsv, {7}, {alle(1)}));
    ASSERT_EQ(registra(1, alle(5)), Salvataggio::Salvato);
    ASSERT_EQ(registra(2, alle(6)), Salvataggio::Salvato);
    ASSERT_TRUE(Raccogli(file, corso).ok());
    const std::string csv = leggiTutto(corso / "DatiLett.csv");
    const std::string txt = leggiTutto(corso / "DatiLett.txt");
    EXPECT_EQ(Ricostruisci(file, corso, false).mancanti, 0);

    fs::resize_file(corso / "DatiLett.csv", 0);
    fs::remove(corso / "DatiLett.txt");
    const auto conta = Ricostruisci(file, corso, false);
    EXPECT_EQ(conta.mancanti, 5);
    EXPECT_EQ(conta.aggiunte, 0);
    EXPECT_EQ(leggiTutto(corso / "DatiLett.csv"), "");

    const auto fatto = Ricostruisci(file, corso, true);
    ASSERT_TRUE(fatto.ok()) << fatto.errore;
    EXPECT_EQ(fatto.aggiunte, 5);
    EXPECT_EQ(leggiTutto(corso / "DatiLett.csv"), csv);
    EXPECT_EQ(leggiTutto(corso / "DatiLett.txt"), txt);
    EXPECT_EQ(Ricostruisci(file, corso, true).aggiunte, 0);
}

} // namespace
} // namespace tastiella
