// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Testo.h"
#include "registro/Alunni.h"
#include "results/FilePosix.h"
#include "results/Righe.h"
#include "tests/support/CartellaTemporanea.h"
#include "tests/support/FileFinto.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace tastiella {
namespace {

// Two spellings, and whether ChiaveAlunno must give both the same key.
struct CasoPiega {
    std::string a, b;
    bool stesso;
};

class PiegaTest : public ::testing::TestWithParam<CasoPiega> {};

TEST_P(PiegaTest, FoldsCaseSpacesAndAccentsOnly)
{
    const auto& c = GetParam();
    // On failure, both keys are printed side by side.
    EXPECT_EQ(ChiaveAlunno(c.a) == ChiaveAlunno(c.b), c.stesso)
        << ChiaveAlunno(c.a) << " | " << ChiaveAlunno(c.b);
}

// The key must ignore case, runs of spaces, tabs and no-break spaces, accents written either way,
// and the curly apostrophe. Word order, one changed letter, a missing space and a leading '=' must
// still tell names apart.
INSTANTIATE_TEST_SUITE_P(Casi, PiegaTest,
                         ::testing::Values(CasoPiega{"Rossi Mario", "rossi  mario", true},
                                           CasoPiega{"Rossi Mario", "ROSSI MARIO", true},
                                           CasoPiega{"  Rossi\tMario ", "Rossi Mario", true},
                                           CasoPiega{"Niccolò Lucà", "NICCOLO LUCA", true},
                                           CasoPiega{"Ștefănescu Ioana", "Stefanescu Ioana", true},
                                           CasoPiega{"Zoë Müller", "zoe muller", true},
                                           // decomposed accents (a letter and a combining mark)
                                           CasoPiega{"Nicco\xCC\x80lo\xCC\x80", "niccolo", true},
                                           CasoPiega{"D’Amico", "d'amico", true},
                                           CasoPiega{"Rossi\xC2\xA0Mario", "rossi mario", true},
                                           CasoPiega{"Mario Rossi", "Rossi Mario", false},
                                           CasoPiega{"Rossi Mario", "Rossi Maria", false},
                                           CasoPiega{"Rossi Mario", "RossiMario", false},
                                           CasoPiega{"=Rossi", "Rossi", false}));

// The game writes a name the code page cannot hold with its base letters; the
// register must take what it reads back for the same pupil as the name typed.
TEST(ChiaveAlunno, ANameTheGameTransliteratedIsTheSamePupil)
{
    // Each code point from U+00A0 up to U+024F is appended to "Rossi ", taken through NomeCp1252
    // and read back through Cp1252AUtf8, as the name goes to the game and returns.
    for (char32_t c = 0xA0; c < 0x250; ++c) {
        std::string nome = "Rossi ";
        Codifica(c, nome);
        const std::string letto = Cp1252AUtf8(NomeCp1252(nome));
        if (letto.find('?') != std::string::npos)
            continue; // nothing to go on: the pupil is told apart by the rest
        // The failing code point is printed in hex.
        EXPECT_EQ(ChiaveAlunno(nome), ChiaveAlunno(letto)) << "U+" << std::hex << unsigned(c);
    }
}

// A name folds through the transliteration the tables' names take, carried
// to the code page's letters and signs too: one rule for every character.
struct CasoChiave {
    // nome only names the test case, so it must be a valid gtest name.
    const char* nome;
    std::string scritto, chiave;
};

class ChiaveAlunnoTest : public ::testing::TestWithParam<CasoChiave> {};

TEST_P(ChiaveAlunnoTest, FoldsEveryCharacterThroughTheNamesTransliteration)
{
    EXPECT_EQ(ChiaveAlunno(GetParam().scritto), GetParam().chiave);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, ChiaveAlunnoTest,
    ::testing::Values(
        CasoChiave{"LigaturesAndSharpS", "Æsa Œdipe Straße", "aesa oedipe strasse"},
        CasoChiave{"ThornEthAndStrokedO", "Þór Guðrún Søren", "thor gudrun soren"},
        CasoChiave{"CaronLettersOfTheCodePage", "Šimić Žana Ÿves", "simic zana yves"},
        CasoChiave{"CyrillicByBgn", "Жуков", "zhukov"},
        CasoChiave{"ApostrophesAsOne", "D’Amico D‘Amico D`Amico D´Amico",
                   "d'amico d'amico d'amico d'amico"},
        // Folded since names fold by one rule; kept as typed before.
        CasoChiave{"HookedFAsF", "ƒabio", "fabio"},
        CasoChiave{"DashesAsHyphen", "Anna–Maria Rossi—Bianchi", "anna-maria rossi-bianchi"},
        CasoChiave{"CurlyQuotesAndEllipsisPlain", "“Lo Zio” Rossi…", "\"lo zio\" rossi..."},
        CasoChiave{"SignsOfTheCodePageInLetters", "Rossi © «2» ½", "rossi (c) <<2>> 1/2"}),
    [](const auto& i) { return std::string(i.param.nome); });

// NomeVisibile only trims and collapses spaces, keeping case and accents, while the key also
// lowercases and strips accents: "Niccolò  ROSSI" gives "niccolo rossi".
TEST(NomeVisibile, TidiesSpacesAndKeepsTheSpelling)
{
    EXPECT_EQ(NomeVisibile("  rossi   Mario\t"), "rossi Mario");
    EXPECT_EQ(NomeVisibile("Niccolò"), "Niccolò");
    EXPECT_EQ(ChiaveAlunno("Niccolò  ROSSI"), "niccolo rossi");
}

// One step: merge a into b, or separate a (b unused).
struct Passo {
    enum { Unisci, Separa } cosa;
    std::string a, b;
};

// attesi maps each spelling to the pupil it must resolve to, and coppie is how many merges must be
// stored.
struct CasoUnioni {
    const char* nome;
    std::vector<Passo> passi;
    // folded name -> pupil it belongs to
    std::vector<std::pair<std::string, std::string>> attesi;
    std::size_t coppie;
};

// Makes a failing case print by its name instead of its bytes.
void PrintTo(const CasoUnioni& c, std::ostream* os)
{
    *os << c.nome;
}

class UnioniTest : public ::testing::TestWithParam<CasoUnioni> {};

// The steps are applied, then written with testo() and read back into a second Unioni. Both must
// resolve every key alike, so the text form loses no merge.
TEST_P(UnioniTest, MergesResolveAndSurviveTheFile)
{
    const auto& c = GetParam();
    Unioni u;
    for (const auto& p : c.passi) {
        if (p.cosa == Passo::Unisci)
            u.unisci(p.a, p.b);
        else
            u.separa(p.a);
    }
    EXPECT_EQ(u.coppie().size(), c.coppie);
    Unioni riletto;
    riletto.leggiTesto(u.testo());
    for (const auto* v : {&u, &riletto})
        for (const auto& [nome, alunno] : c.attesi)
            EXPECT_EQ(v->risolvi(ChiaveAlunno(nome)), ChiaveAlunno(alunno)) << nome;
}

// Traces: in ChainEndsAtTheLast, A→B and B→C make A resolve through B to C. In the case merging
// into itself or back, A→a has one key and B→A would close a loop, so only A→B stays. A newer a→C
// replaces A→B. Separating b drops A→B and C→B but keeps D→E.
INSTANTIATE_TEST_SUITE_P(
    Casi, UnioniTest,
    ::testing::Values(CasoUnioni{"OneMerge",
                                 {{Passo::Unisci, "Mario Rossi", "Rossi Mario"}},
                                 {{"mario rossi", "rossi mario"},
                                  {"MARIO  ROSSI", "rossi mario"},
                                  {"Rossi Mario", "rossi mario"},
                                  {"Bianchi", "bianchi"}},
                                 1},
                      CasoUnioni{"ChainEndsAtTheLast",
                                 {{Passo::Unisci, "A", "B"}, {Passo::Unisci, "B", "C"}},
                                 {{"A", "C"}, {"B", "C"}, {"C", "C"}},
                                 2},
                      CasoUnioni{"MergeIntoItselfOrBackChangesNothing",
                                 {{Passo::Unisci, "A", "a"},
                                  {Passo::Unisci, "A", "B"},
                                  {Passo::Unisci, "B", "A"}},
                                 {{"A", "B"}, {"B", "B"}},
                                 1},
                      CasoUnioni{"NewerMergeOfTheSameNameWins",
                                 {{Passo::Unisci, "A", "B"}, {Passo::Unisci, "a", "C"}},
                                 {{"A", "C"}, {"B", "B"}},
                                 1},
                      CasoUnioni{"SeparateUndoesMergesIntoAndOutOf",
                                 {{Passo::Unisci, "A", "B"},
                                  {Passo::Unisci, "C", "B"},
                                  {Passo::Unisci, "D", "E"},
                                  {Passo::Separa, "b", ""}},
                                 {{"A", "A"}, {"C", "C"}, {"D", "E"}},
                                 1}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(Unioni, FileLinesThatSayNothingAreSkippedAndALoopEnds)
{
    Unioni u;
    // The input holds a byte-order mark, a comment, CRLF ends, an empty line, a line without a
    // tab, lines with an empty side, and B→A, which closes a loop with A→B. Only A→B and B→A
    // count, hence two.
    u.leggiTesto("\xEF\xBB\xBF# commento\r\nA\tB\r\n\r\nsenza tab\nB\tA\n\t\nX\t \n");
    EXPECT_EQ(u.coppie().size(), 2u);
    // A loop written by hand: it ends, wherever.
    const auto a = u.risolvi("a");
    EXPECT_TRUE(a == "a" || a == "b");
}

// ScriviUnioni returns an empty string on success and a message otherwise. coppie() keeps the
// names as typed, not their keys.
TEST(Unioni, WrittenWholeBesideTheResults)
{
    test::CartellaTemporanea temporanea;
    const auto& cartella = temporanea.percorso();
    Unioni u;
    u.unisci("Luca Bianchi", "Bianchi Luca");
    FilePosix fs;
    EXPECT_EQ(ScriviUnioni(fs, cartella, u), "");
    const auto letto = LeggiUnioni(cartella);
    ASSERT_EQ(letto.coppie().size(), 1u);
    EXPECT_EQ(letto.coppie()[0].first, "Luca Bianchi");
    EXPECT_EQ(letto.coppie()[0].second, "Bianchi Luca");
    // Only the merges file is left: no temporary beside it.
    std::size_t file = 0;
    // Counts every entry in the folder, which must hold the merges file alone.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(cartella))
        ++file;
    EXPECT_EQ(file, 1u);
    // A folder that cannot be written says so in Italian.
    EXPECT_NE(ScriviUnioni(fs, cartella / "manca", u).find("Non riesco a scrivere"),
              std::string::npos);
}

// A merges file that could not be replaced says so, and the merges already
// there stay whole, with nothing left beside them.
struct CasoUnioniGuaste {
    const char* nome;
    test::FileFinto::Guasto guasto;
    // guasto says which file operation fails and with which errno.
    const char* cosa; // what the teacher is told could not be done
};

void PrintTo(const CasoUnioniGuaste& c, std::ostream* os)
{
    *os << c.nome;
}

class UnioniGuaste : public ::testing::TestWithParam<CasoUnioniGuaste> {};

// A first write succeeds and its bytes are kept. A second merge is then written with the failure
// queued: the message must read "Non riesco a <cosa> <path>: <strerror>", the old file must be
// unchanged and no temporary may remain.
TEST_P(UnioniGuaste, AFailedReplacementIsToldAndLeavesTheOldFileWhole)
{
    const auto& c = GetParam();
    test::CartellaTemporanea temporanea;
    const auto& cartella = temporanea.percorso();
    // The merges file sits in the folder under Unioni::kFile.
    const auto nomeFile = cartella / std::string(Unioni::kFile);
    test::FileFinto file;
    Unioni u;
    u.unisci("Luca Bianchi", "Bianchi Luca");
    ASSERT_EQ(ScriviUnioni(file, cartella, u), "");
    const std::string prima = test::leggiTutto(nomeFile);

    u.unisci("Verdi Ana", "Verdi Anna");
    file.guasti.push_back(c.guasto);
    const std::string motivo = ScriviUnioni(file, cartella, u);
    EXPECT_EQ(motivo, std::string("Non riesco a ") + c.cosa + " " + nomeFile.string() + ": " +
                          std::strerror(c.guasto.errore));
    EXPECT_EQ(test::leggiTutto(nomeFile), prima);
    std::size_t quanti = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(cartella))
        ++quanti;
    EXPECT_EQ(quanti, 1u);

    // Once the fault is gone, the same merges go in.
    EXPECT_EQ(ScriviUnioni(file, cartella, u), "");
    EXPECT_EQ(LeggiUnioni(cartella).coppie().size(), 2u);
}

// Opening, writing and syncing the ".tmp" file fail as "scrivere", and the rename over the old
// file fails as "sostituire".
INSTANTIATE_TEST_SUITE_P(
    Casi, UnioniGuaste,
    ::testing::Values(
        CasoUnioniGuaste{"CreateRefused", {test::FileFinto::Op::Apri, ".tmp", EACCES}, "scrivere"},
        CasoUnioniGuaste{
            "DiskFullPartWay", {test::FileFinto::Op::Scrivi, ".tmp", ENOSPC, 1, 20}, "scrivere"},
        CasoUnioniGuaste{"FlushFails", {test::FileFinto::Op::Sincronizza, ".tmp", EIO}, "scrivere"},
        CasoUnioniGuaste{
            "RenameFails", {test::FileFinto::Op::Rinomina, ".tmp", EACCES}, "sostituire"}),
    [](const auto& i) { return std::string(i.param.nome); });

// Suggestions only: the teacher confirms each.
TEST(PossibiliDoppioni, SameLettersPrefixOrOneLetterApart)
{
    // A null perche means the pair must not be suggested.
    struct Caso {
        const char* a;
        const char* b;
        const char* perche; // nullptr: not suggested
    };
    const Caso casi[] = {
        {"luca bianchi", "bianchi luca", "stesse lettere in altro ordine"},
        {"neri carl", "neri carla", "un nome è l'inizio dell'altro"},
        {"verdi ana", "verdi anna", "una lettera di differenza"},
        {"rossi mario", "rossi maria", "una lettera di differenza"},
        {"rossi mario", "rosi mari", nullptr},
        {"ada", "dada", nullptr}, // too short to tell
        {"rossi mario", "bianchi luca", nullptr},
    };
    for (const auto& c : casi) {
        // Each name is passed as both key and spelling, and exactly one suggestion with the
        // expected reason must come back.
        const auto d = PossibiliDoppioni({{c.a, c.a}, {c.b, c.b}});
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        if (!c.perche) {
            EXPECT_TRUE(d.empty());
            continue;
        }
        // ASSERT ends the test here, so d[0] is never read from an empty result.
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0].perche, c.perche);
    }
}

} // namespace
} // namespace tastiella
