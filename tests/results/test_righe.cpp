// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/Chiusura.h"
#include "results/Lettura.h"
#include "results/Righe.h"

#include <gtest/gtest.h>

#include <climits>

namespace tastiella {
namespace {

const DataOra k7Marzo2006{2006, 3, 7, 9, 5, 30};

TEST(Intestazioni, AreTheExactBytesOfBothTables)
{
    // The header's second and third columns are one narrower and one wider
    // than the data rows'; the fourth column starts at 57 in both.
    EXPECT_EQ(IntestazioneTesto(), "Nome alunno              Esercizio            Punti-B/m Errori"
                                   "    Data   Ora          Avanz\r\n");
    EXPECT_EQ(IntestazioneCsv(), "Nome alunno;Esercizio;Punti-B/m;Errori;Data;Avanzamento\r\n");
    EXPECT_EQ(IntestazioneTesto().find("Errori"), 56u);
    EXPECT_EQ(IntestazioneTesto().size(), 93u);
}

// The third table, byte for byte: the letters in code order (the space
// first, as "_"), at most three keys per letter most often first, keys
// without a letter by name, whole seconds.
TEST(RigaTasti, IsTheExactBytesOfAFixtureExercise)
{
    EXPECT_EQ(IntestazioneTasti(),
              "Nome alunno;Esercizio;Data;Secondi;Battute;Errori;Frasi;Lettere;Confusioni\r\n");
    ContaTasti t;
    long posto = 0;
    const auto tasti = [&](int lettera, std::initializer_list<int> sbagliati) {
        ++posto;
        for (int k : sbagliati)
            t.Tasto(lettera, posto, k, false);
        t.Tasto(lettera, posto, lettera, true);
    };
    tasti('l', {27});
    tasti('a', {'s', 'S', 'd', 'f', 'q'});
    tasti(' ', {});
    tasti('a', {'s', ';'});
    t.Tasto(-1, 0, 'x', false);
    EsitoEsercizio e{"=Rossi Mario", " Tastiella Liv3", 44, 9, 4, 4, 83.75, t};
    EXPECT_EQ(RigaTasti(e, k7Marzo2006),
              "'=Rossi Mario; Tastiella Liv3;03-07-2006 09:05:30;83;4;9;4;"
              "_:1/0 a:2/7 l:1/1;a>s:3 a>#59:1 a>d:1 l>Esc:1\r\n");

    // Read back as the register reads it: the figures, and the letters with
    // the keys the row names.
    const std::string riga = RigaTasti(e, k7Marzo2006);
    const auto letta = LeggiRigaTasti(riga.substr(0, riga.size() - 2));
    ASSERT_TRUE(letta && letta->tasti);
    EXPECT_EQ(letta->nome, "=Rossi Mario");
    EXPECT_EQ(letta->livello, 3);
    EXPECT_EQ(letta->errori, 9);
    EXPECT_EQ(letta->frasi, 4);
    EXPECT_EQ(letta->tasti->secondi, 83);
    EXPECT_EQ(letta->tasti->battute, 4);
    // As the row lists them: the keys beyond the three it names are gone.
    using L = TastiLetti::Lettera;
    using T = TastiLetti::Tasto;
    EXPECT_EQ(letta->tasti->lettere, (std::vector<L>{{' ', 1, 0}, {'a', 2, 7}, {'l', 1, 1}}));
    EXPECT_EQ(letta->tasti->confusioni,
              (std::vector<T>{{'a', 's', 3}, {'a', ';', 1}, {'a', 'd', 1}, {'l', 27, 1}}));
    for (const char* rotta :
         {"x;y", "=Rossi Mario; Tastiella Liv3;03-07-2006 09:05:30;83;4;9;4;a:2;",
          "=Rossi Mario; Tastiella Liv3;03-07-2006 09:05:30;83;4;9;4;a:2/1;a>:1",
          "=Rossi Mario; Tastiella Liv3;03-07-2006 09:05:30;83;4;9;4;a:2/1  l:1/0;"})
        EXPECT_FALSE(LeggiRigaTasti(rotta)) << rotta;
}

// The game writes a key that is a separator by its code, but a row saved
// by hand may name it as it is: read the same either way.
TEST(RigaTasti, AKeyNamedByItselfReadsLikeItsCode)
{
    struct CasoVoci {
        const char* nome;
        const char* lettere;
        const char* confusioni;
        std::vector<TastiLetti::Lettera> attese;
        std::vector<TastiLetti::Tasto> confuse;
    };
    const CasoVoci casi[] = {
        {"by code", "#58:3/1 _:2/0", "#58>#62:1", {{':', 3, 1}, {' ', 2, 0}}, {{':', '>', 1}}},
        {"by itself", "::3/1 _:2/0", ":>>:1", {{':', 3, 1}, {' ', 2, 0}}, {{':', '>', 1}}},
        {"names of keys", "Esc:1/0", "_>Invio:2 _>BS:1", {{27, 1, 0}}, {{' ', 13, 2}, {' ', 8, 1}}},
    };
    for (const auto& c : casi) {
        const auto r = LeggiRigaTasti(std::string("Rossi Mario; Tastiella Liv3;03-07-2006 "
                                                  "09:05:30;83;4;9;4;") +
                                      c.lettere + ";" + c.confusioni);
        ASSERT_TRUE(r && r->tasti) << c.nome;
        EXPECT_EQ(r->tasti->lettere, c.attese) << c.nome;
        EXPECT_EQ(r->tasti->confusioni, c.confuse) << c.nome;
    }
}

struct CasoRiga {
    const char* nome;
    EsitoEsercizio esito;
    std::string testo; // expected row of the text table
    std::string csv;   // expected row of the semicolon-separated table
};

void PrintTo(const CasoRiga& c, std::ostream* os)
{
    *os << c.nome;
}

class RigheTest : public ::testing::TestWithParam<CasoRiga> {};

TEST_P(RigheTest, AreTheExactBytesInWindows1252)
{
    const auto& c = GetParam();
    const std::string riga = RigaTesto(c.esito, k7Marzo2006);
    EXPECT_EQ(riga, c.testo);
    EXPECT_EQ(riga.size(), 93u);
    EXPECT_EQ(riga.substr(56, 4), "Err:");
    EXPECT_EQ(RigaCsv(c.esito, k7Marzo2006), c.csv);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, RigheTest,
    ::testing::Values(
        CasoRiga{"OrdinaryLevel3",
                 {"Rossi Mario", " Tastiella Liv3", 44, 2, 4},
                 "Rossi Mario              "
                 " Tastiella Liv3       B/m:44   Err:2     "
                 "03-07-2006 09:05:30 Av:4 \r\n",
                 "Rossi Mario; Tastiella Liv3;44;2;03-07-2006 09:05:30;4\r\n"},
        CasoRiga{
            "LongNameCutInTableWholeInCsv",
            {"Tagliaferri Bartolomeo Giovanni", " Tastiella Liv10", 120, 0, 7},
            "Tagliaferri Bartolomeo Gi"
            " Tastiella Liv10      B/m:120  Err:0     "
            "03-07-2006 09:05:30 Av:7 \r\n",
            "Tagliaferri Bartolomeo Giovanni; Tastiella Liv10;120;0;03-07-2006 09:05:30;7\r\n"},
        // Accents are single bytes; the name field counts characters, not UTF-8 bytes.
        CasoRiga{
            "AccentsAreSingleBytes",
            {"Niccolò Lucà è é ì ù", " Tastiella Liv1", 5, 1, 4},
            "Niccol\xF2 Luc\xE0 \xE8 \xE9 \xEC \xF9     "
            " Tastiella Liv1       B/m:5    "
            "Err:1     03-07-2006 09:05:30 Av:4 \r\n",
            "Niccol\xF2 Luc\xE0 \xE8 \xE9 \xEC \xF9; Tastiella Liv1;5;1;03-07-2006 09:05:30;4\r\n"},
        // Latin letters the code page lacks keep their base letter, another
        // script its Latin form (a Chinese character its pinyin); the euro
        // sign is in the code page; only what has no Latin form becomes "?".
        CasoRiga{"OutsideWindows1252LatinFormThenQuestionMark",
                 {"\xC5\x81ucja \xE7\x8E\x8B \xE2\x82\xAC \xF0\x9F\x99\x82", " Tastiella Liv2", 30,
                  3, 4},
                 "Lucja wang \x80 ?           "
                 " Tastiella Liv2       B/m:30   Err:3     "
                 "03-07-2006 09:05:30 Av:4 \r\n",
                 "Lucja wang \x80 ?; Tastiella Liv2;30;3;03-07-2006 09:05:30;4\r\n"},
        CasoRiga{"RomanianNameTransliterated",
                 {"\xC8\x98tef\xC4\x83nescu Ioana", " Tastiella Liv2", 30, 3, 4},
                 "Stefanescu Ioana         "
                 " Tastiella Liv2       B/m:30   Err:3     "
                 "03-07-2006 09:05:30 Av:4 \r\n",
                 "Stefanescu Ioana; Tastiella Liv2;30;3;03-07-2006 09:05:30;4\r\n"},
        // A Tab would split a tab-separated import, ESC would run as a
        // terminal escape when the table is shown: both become spaces.
        CasoRiga{"TabAndEscapeBecomeSpaces",
                 {"Rossi\t=1+2\x1B[2J", " Tastiella Liv3", 44, 2, 4},
                 "Rossi =1+2 [2J           "
                 " Tastiella Liv3       B/m:44   Err:2     "
                 "03-07-2006 09:05:30 Av:4 \r\n",
                 "Rossi =1+2 [2J; Tastiella Liv3;44;2;03-07-2006 09:05:30;4\r\n"},
        CasoRiga{"LeadingTabDefusedLikeAFormula",
                 {"\t=SOMMA(A1)", " Tastiella Liv3", 44, 2, 4},
                 " =SOMMA(A1)              "
                 " Tastiella Liv3       B/m:44   Err:2     "
                 "03-07-2006 09:05:30 Av:4 \r\n",
                 "' =SOMMA(A1); Tastiella Liv3;44;2;03-07-2006 09:05:30;4\r\n"},
        CasoRiga{"SixDigitRateCutInTableWholeInCsv",
                 {"Bianchi", " Tastiella Liv5", 123456, 12, 5},
                 "Bianchi                  "
                 " Tastiella Liv5       B/m:12345Err:12    "
                 "03-07-2006 09:05:30 Av:5 \r\n",
                 "Bianchi; Tastiella Liv5;123456;12;03-07-2006 09:05:30;5\r\n"},
        // The text table is fixed-width, so a ";" does no harm there.
        CasoRiga{"SemicolonQuotedInCsvOnly",
                 {"Verdi; \"Gigi\"", " Tastiella Liv3", 44, 2, 4},
                 "Verdi; \"Gigi\"            "
                 " Tastiella Liv3       B/m:44   Err:2     "
                 "03-07-2006 09:05:30 Av:4 \r\n",
                 "\"Verdi; \"\"Gigi\"\"\"; Tastiella Liv3;44;2;03-07-2006 09:05:30;4\r\n"},
        CasoRiga{"FormulaKeptFromTheSpreadsheet",
                 {"=1+2", " Tastiella Liv3", 44, 2, 4},
                 "=1+2                     "
                 " Tastiella Liv3       B/m:44   Err:2     "
                 "03-07-2006 09:05:30 Av:4 \r\n",
                 "'=1+2; Tastiella Liv3;44;2;03-07-2006 09:05:30;4\r\n"},
        // A line end in a name must not split a row of either table.
        CasoRiga{"LineEndInNameKeepsOneRow",
                 {"Neri\r\nLuca", " Tastiella Liv3", 44, 2, 4},
                 "Neri  Luca               "
                 " Tastiella Liv3       B/m:44   Err:2     "
                 "03-07-2006 09:05:30 Av:4 \r\n",
                 "Neri  Luca; Tastiella Liv3;44;2;03-07-2006 09:05:30;4\r\n"}),
    [](const auto& info) { return std::string(info.param.nome); });

struct CasoCampo {
    std::string nome, atteso;
};

class CampoNomeCsvTest : public ::testing::TestWithParam<CasoCampo> {};

TEST_P(CampoNomeCsvTest, QuotesAndDefusesOnlyWhatNeedsIt)
{
    EXPECT_EQ(CampoNomeCsv(GetParam().nome), GetParam().atteso);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, CampoNomeCsvTest,
    ::testing::Values(CasoCampo{"Rossi Mario", "Rossi Mario"}, CasoCampo{"", ""},
                      CasoCampo{"D'Amico", "D'Amico"}, CasoCampo{"a;b", "\"a;b\""},
                      CasoCampo{"\"", "\"\"\"\""}, CasoCampo{"Lo \"Zio\"", "\"Lo \"\"Zio\"\"\""},
                      CasoCampo{"+39", "'+39"}, CasoCampo{"-1", "'-1"},
                      CasoCampo{"@SOMMA(A1)", "'@SOMMA(A1)"},
                      CasoCampo{"=HYPERLINK(\"x\";1)", "\"'=HYPERLINK(\"\"x\"\";1)\""},
                      CasoCampo{"Rossi=Mario-", "Rossi=Mario-"}, CasoCampo{"\t1", "' 1"},
                      CasoCampo{"\rx", "' x"}, CasoCampo{"a\tb", "a b"}));

struct CasoTraslitterazione {
    std::string utf8, cp1252;
};

class NomeCp1252Test : public ::testing::TestWithParam<CasoTraslitterazione> {};

TEST_P(NomeCp1252Test, KeepsTheBaseLetterOfWhatTheCodePageLacks)
{
    EXPECT_EQ(NomeCp1252(GetParam().utf8), GetParam().cp1252);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, NomeCp1252Test,
    ::testing::Values(
        // Romanian with comma below and with cedilla, Polish, Czech, Hungarian,
        // Turkish, Latvian, Croatian; letters the code page has stay as they are.
        CasoTraslitterazione{"\xC8\x98\xC8\x99\xC8\x9A\xC8\x9B\xC5\x9E\xC5\xA2", "SsTtST"},
        CasoTraslitterazione{"\xC5\x81\xC3\xB3"
                             "d\xC5\xBA \xC5\x81\xC4\x85"
                             "cka",
                             "L\xF3"
                             "dz Lacka"},
        CasoTraslitterazione{"D\xC5\x99\xC3\xADmal \xC5\xAE \xC4\x8C"
                             "ech",
                             "Dr\xEDmal U Cech"}, // í is in the code page
        CasoTraslitterazione{"Erd\xC5\x91s \xC5\xB0", "Erdos U"},
        CasoTraslitterazione{"\xC4\xB0stanbul \xC4\x9F\xC4\xB1", "Istanbul gi"},
        CasoTraslitterazione{"\xC4\x80\xC4\x93 \xC4\x90ur\xC4\x91"
                             "a",
                             "Ae Durda"},
        CasoTraslitterazione{"\xC4\xB2ssel", "IJssel"},
        CasoTraslitterazione{"\xC5\xA0\xC5\xBD\xC5\x92\xC3\xA0", "\x8A\x8E\x8C\xE0"},
        CasoTraslitterazione{"\xFF", "?"}));

// What the register compares names by: the same transliteration, the code
// page's letters and signs too, the case kept.
TEST(NomeSenzaSegni, TakesTheCodePagesLettersToPlainOnesToo)
{
    EXPECT_EQ(NomeSenzaSegni("Niccol\xC3\xB2 M\xC3\xBCller Stra\xC3\x9F"
                             "e"),
              "Niccolo Muller Strasse");
    EXPECT_EQ(NomeSenzaSegni("\xC8\x98tef\xC4\x83nescu D\xE2\x80\x99"
                             "Amico"),
              "Stefanescu D'Amico");
    // Controls and invalid bytes pass as TraslitteraNome lets them.
    EXPECT_EQ(NomeSenzaSegni("a\tb\xFF"), "a\tb\xFF");
    for (const char* nome :
         {"Niccolo\xCC\x80", "\xC3\x86sa \xE2\x80\x93", "\xD0\x96\xD1\x83\xD0\xBA\xD0\xBE\xD0\xB2"})
        EXPECT_EQ(NomeSenzaSegni(TraslitteraNome(nome)), NomeSenzaSegni(nome)) << nome;
}

// Names of pupils from every part of the world, as the system's library
// writes them in Latin letters: letters with marks the code page lacks,
// letters typed as a base and its marks, Greek, Cyrillic (BGN), Arabic,
// Chinese, Korean, Japanese; a sign no script has stays "?", one the code
// page has stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Scritture, NomeCp1252Test,
    ::testing::Values(
        CasoTraslitterazione{"Nguy\xE1\xBB\x85n V\xC4\x83n An", "Nguyen Van An"},
        CasoTraslitterazione{"Nguye\xCC\x82\xCC\x83n", "Nguyen"},
        CasoTraslitterazione{"Niccolo\xCC\x80", "Niccol\xF2"},
        CasoTraslitterazione{
            "\xCE\x91\xCE\xBB\xCE\xAD\xCE\xBE\xCE\xB1\xCE\xBD\xCE\xB4\xCF\x81\xCE\xBF\xCF\x82",
            "Alexandros"},
        CasoTraslitterazione{"\xD0\x96\xD1\x83\xD0\xBA\xD0\xBE\xD0\xB2 "
                             "\xD0\x94\xD0\xBC\xD0\xB8\xD1\x82\xD1\x80\xD0\xB8\xD0\xB9",
                             "Zhukov Dmitriy"},
        CasoTraslitterazione{"\xD0\xA8\xD0\xB5\xD0\xB2\xD1\x87\xD0\xB5\xD0\xBD\xD0\xBA\xD0\xBE "
                             "\xD0\x9E\xD0\xBB\xD0\xB5\xD0\xBD\xD0\xB0",
                             "Shevchenko Olena"},
        CasoTraslitterazione{"\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E", "wang xiao ming"},
        CasoTraslitterazione{"\xEA\xB9\x80\xEB\xAF\xBC\xEC\xA4\x80", "gimminjun"},
        CasoTraslitterazione{"\xE3\x81\x95\xE3\x81\x8F\xE3\x82\x89", "sakura"},
        CasoTraslitterazione{"\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF", "mhmd"},
        CasoTraslitterazione{"Rossi \xF0\x9F\x99\x82 \xE2\x82\xAC", "Rossi ? \x80"}));

TEST(DataOraRiga, IsMonthDayYearAndTwentyFourHourClock)
{
    EXPECT_EQ(DataOraRiga({2006, 3, 7, 9, 5, 30}), "03-07-2006 09:05:30");
    EXPECT_EQ(DataOraRiga({2026, 12, 31, 23, 59, 59}), "12-31-2026 23:59:59");
    EXPECT_EQ(DataOraRiga({2000, 1, 1, 0, 0, 0}), "01-01-2000 00:00:00");
}

struct CasoBattute {
    int Battute;
    double Secondi;
    int atteso;
};

class BattuteAlMinutoTest : public ::testing::TestWithParam<CasoBattute> {};

TEST_P(BattuteAlMinutoTest, RoundsDownAndNeverOverflows)
{
    EXPECT_EQ(BattuteAlMinuto(GetParam().Battute, GetParam().Secondi), GetParam().atteso);
}

INSTANTIATE_TEST_SUITE_P(Casi, BattuteAlMinutoTest,
                         ::testing::Values(CasoBattute{45, 60.25, 44}, CasoBattute{0, 60.25, 0},
                                           CasoBattute{60, 60, 60}, CasoBattute{1, 0.25, 240},
                                           CasoBattute{59, 60, 59},
                                           // No elapsed time: no rate rather than a division by 0.
                                           CasoBattute{45, 0, 0}, CasoBattute{45, -1, 0},
                                           CasoBattute{INT_MAX, 0.25, INT_MAX}));

struct CasoResoconto {
    const char* nome;
    int Livello, Battute;
    double Secondi;
    int Errori;
    std::string coda; // lines 5 to 8
};

void PrintTo(const CasoResoconto& c, std::ostream* os)
{
    *os << c.nome;
}

class ResocontoTest : public ::testing::TestWithParam<CasoResoconto> {};

TEST_P(ResocontoTest, HasTheFixedLinesAndTheFilledFields)
{
    const auto& c = GetParam();
    const std::string testo = TestoResoconto("Rossi Mario", NomeEsercizioDi(c.Livello), c.Livello,
                                             BattuteAlMinuto(c.Battute, c.Secondi), c.Errori);
    EXPECT_EQ(testo,
              "\nAlunno Rossi Mario,   l'esercizio è finito !\nScrivi i tuoi risultati.\n\n" +
                  c.coda);
}

INSTANTIATE_TEST_SUITE_P(Casi, ResocontoTest,
                         ::testing::Values(CasoResoconto{"Level3", 3, 45, 60.25, 2,
                                                         "Esercizio :  Tastiella Liv3       \n"
                                                         "Livello   :  3        \n"
                                                         "Battute/m :  44       \n"
                                                         "Errori    :  2        \n"},
                                           CasoResoconto{"NoCorrectKey", 1, 0, 30, 9,
                                                         "Esercizio :  Tastiella Liv1       \n"
                                                         "Livello   :  1        \n"
                                                         "Battute/m :  0        \n"
                                                         "Errori    :  9        \n"},
                                           CasoResoconto{"Level10", 10, 300, 150, 0,
                                                         "Esercizio :  Tastiella Liv10      \n"
                                                         "Livello   :  10       \n"
                                                         "Battute/m :  120      \n"
                                                         "Errori    :  0        \n"},
                                           // Ten characters hold a space and nine digits, no more.
                                           CasoResoconto{"HugeNumbersCutToTheField", 3, 45, 60.25,
                                                         1234567890,
                                                         "Esercizio :  Tastiella Liv3       \n"
                                                         "Livello   :  3        \n"
                                                         "Battute/m :  44       \n"
                                                         "Errori    :  123456789\n"}),
                         [](const auto& info) { return std::string(info.param.nome); });

} // namespace
} // namespace tastiella
