// SPDX-License-Identifier: GPL-3.0-or-later
#include "phrases/LivelliM.h"
#include "phrases/TestoFrasi.h"
#include "tests/support/CicloSimulato.h"
#include "tests/support/Finti.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

namespace tastiella {
namespace {

// One row of the bank table. slot is N and counts repeated phrases. diverse counts distinct texts.
// lettere is the sorted set of letters. primo and ultimo are slots 1 and N. totFrasi is how many
// phrases one exercise plays. For level 2, 21 slots hold only 16 texts because some texts fill
// several slots.
struct CasoBanca {
    int livello;
    std::size_t slot;    // N
    std::size_t diverse; // distinct phrases
    std::string lettere; // letters used, blank not counted
    std::string primo, ultimo;
    int totFrasi;
};

// Collecting into a std::set drops repeats and sorts the letters, so the result can be compared
// with a plain string. For example, {"la falla"} gives "afl".
std::string lettereUsate(const std::vector<std::string_view>& banca)
{
    std::set<char> l;
    for (auto f : banca)
        for (char c : f)
            if (c != ' ')
                l.insert(c);
    return {l.begin(), l.end()};
}

class BancaTest : public ::testing::TestWithParam<CasoBanca> {};

TEST_P(BancaTest, HoldsItsPhrasesSlotBySlot)
{
    const auto& c = GetParam();
    const auto& banca = Banca(c.livello);
    // ASSERT stops the test on a size mismatch, so front() and back() below are never read from a
    // bank of the wrong size.
    ASSERT_EQ(banca.size(), c.slot);
    // The set compares string contents, so a text repeated in several slots counts once.
    EXPECT_EQ(std::set<std::string_view>(banca.begin(), banca.end()).size(), c.diverse);
    EXPECT_EQ(lettereUsate(banca), c.lettere);
    EXPECT_EQ(banca.front(), c.primo);
    EXPECT_EQ(banca.back(), c.ultimo);
    // Each phrase must be 7 to 29 characters long, must not start or end with a blank, and must
    // never hold two blanks in a row.
    for (auto f : banca) {
        EXPECT_GE(f.size(), 7u) << f;
        EXPECT_LE(f.size(), 29u) << f;
        EXPECT_NE(f.front(), ' ') << f;
        EXPECT_NE(f.back(), ' ') << f;
        EXPECT_EQ(f.find("  "), std::string_view::npos) << f;
    }
    // An exercise needs more distinct phrases than it plays.
    EXPECT_GT(c.diverse, static_cast<std::size_t>(c.totFrasi));
    // Integer division gives 4 phrases for levels 1 and 2, 5 for levels 3 to 5, 6 for levels 6 to
    // 8, and 7 for levels 9 and 10, as in the table.
    EXPECT_EQ(4 + c.livello / 3, c.totFrasi);
}

INSTANTIATE_TEST_SUITE_P(
    TenLevels, BancaTest,
    ::testing::Values(
        CasoBanca{1, 26, 26, "adfglos", "sala falsa", "la falla", 4},
        CasoBanca{2, 21, 16, "adfghlos", "ha la salsa", "ha la daga falsa", 4},
        CasoBanca{3, 25, 25, "adfghilns", "ha la glassa salsa", "i fili gialli", 5},
        CasoBanca{4, 24, 22, "adfghilost", "soldi falsi", "il foglio giallo", 5},
        CasoBanca{5, 21, 21, "adefghilosu", "le foglie dei faggi", "sei sedie gialle", 5},
        CasoBanca{6, 27, 27, "adefghilops", "palla di ghisa", "salsa di pollo", 6},
        CasoBanca{7, 23, 23, "adefgiloprst", "olio e lardo per friggere", "pregare di sera", 6},
        CasoBanca{8, 30, 30, "adefgilnoprst", "troppi grappoli nel piatto", "il passero solitario",
                  6},
        CasoBanca{9, 25, 25, "adefghilnoprstu", "fuggire di sera", "il prete e la suora", 7},
        CasoBanca{10, 30, 30, "abcdefghilnoprstu", "tanti panni stesi",
                  "il progetto di un ingegnere", 7}));

// The built-in text holds a bank for every level and for no other.
TEST(Banca, TheTextHoldsABankForEachLevel)
{
    // The number of banks in the text and the number of levels must agree. Levels 0 and
    // kNumeroLivelli + 1 lie outside and give an empty bank.
    EXPECT_EQ(kLivelliNelTesto, kNumeroLivelli);
    for (int livello = 1; livello <= kNumeroLivelli; ++livello)
        EXPECT_FALSE(Banca(livello).empty()) << livello;
    EXPECT_TRUE(Banca(0).empty());
    EXPECT_TRUE(Banca(kNumeroLivelli + 1).empty());
}

TEST(Banca, RepeatedSlotsOfLevelsTwoAndFour)
{
    const auto& l2 = Banca(2);
    // Slots are numbered from 1, so slot k is at index k - 1. The 3 + 3 + 2 repeated slots listed
    // here make up the 5 extra slots of level 2 (21 - 16).
    for (int slot : {1, 3, 5})
        EXPECT_EQ(l2[slot - 1], "ha la salsa") << slot;
    for (int slot : {8, 10, 12})
        EXPECT_EQ(l2[slot - 1], "ah la glassa") << slot;
    for (int slot : {17, 19})
        EXPECT_EQ(l2[slot - 1], "ha la falla") << slot;
    const auto& l4 = Banca(4);
    // Level 4 has two repeats ("soldi falsi" in slots 1 and 21, "loda la folla" in slots 3 and
    // 11), which gives 24 slots for 22 texts.
    EXPECT_EQ(l4[0], "soldi falsi");
    EXPECT_EQ(l4[20], "soldi falsi");
    EXPECT_EQ(l4[2], "loda la folla");
    EXPECT_EQ(l4[10], "loda la folla");
}

TEST(Banca, DrawMapsTheUnitIntervalOntoSlotsOneToN)
{
    // This is the largest double below 1. It must still land on slot N, never one past it.
    const double quasiUno = std::nextafter(1.0, 0.0);
    EXPECT_EQ(FraseDellaBanca(1, 0.0), "sala falsa");
    EXPECT_EQ(FraseDellaBanca(1, quasiUno), "la falla");
    EXPECT_EQ(FraseDellaBanca(10, quasiUno), "il progetto di un ingegnere");
    // Every slot is reachable: r in the middle of the k-th N-th lands on slot k.
    for (int livello = 1; livello <= 10; ++livello) {
        const auto& banca = Banca(livello);
        for (std::size_t k = 1; k <= banca.size(); ++k)
            EXPECT_EQ(FraseDellaBanca(livello, (double(k) - 0.5) / double(banca.size())),
                      banca[k - 1])
                << livello << "/" << k;
    }
    EXPECT_TRUE(Banca(0).empty());
    EXPECT_TRUE(Banca(11).empty());
}

// s is declared last because members are built in declaration order, so the fakes it is made from
// already exist. The single draw 0.0 picks slot 1.
struct ScegliFraseFixture : ::testing::Test {
    Dichiarazioni d;
    test::ComboFinta combo;
    test::CasualeFinto casuale{{0.0}};
    test::CicloSimulato orologio;
    test::DialoghiFinti dialoghi;
    ServiziFrasi s{d, combo, casuale, orologio, dialoghi};
};

TEST_F(ScegliFraseFixture, SelectsTheLevelReseedsAndDraws)
{
    // With level 3 the combo index must be 2 (level minus one), and there must be exactly one
    // reseed, equal to the clock reading. Draw 0.0 then gives slot 1 of level 3, its primo.
    orologio.avanza(12.5);
    ScegliFrase(s, 3);
    EXPECT_EQ(combo.indice, 2);
    ASSERT_EQ(casuale.semi.size(), 1u);
    EXPECT_DOUBLE_EQ(casuale.semi[0], orologio.secondiDaMezzanotte());
    EXPECT_EQ(d.FraseScelta, "ha la glassa salsa");
    EXPECT_TRUE(dialoghi.messaggi.empty());
}

TEST_F(ScegliFraseFixture, LevelZeroAsksForALevelAndLeavesNoPhrase)
{
    // A phrase is set beforehand so the test can see that level 0 clears it, besides resetting the
    // combo to -1 and showing one prompt.
    d.FraseScelta = "sala falsa";
    ScegliFrase(s, 0);
    EXPECT_EQ(combo.indice, -1);
    ASSERT_EQ(dialoghi.messaggi.size(), 1u);
    EXPECT_EQ(dialoghi.messaggi[0], "Scegli il livello");
    EXPECT_EQ(d.FraseScelta, "");
}

TEST(ScegliFrase, LevelTwoReturnsOnlyItsSixteenTexts)
{
    Dichiarazioni d;
    test::ComboFinta combo;
    test::CicloSimulato orologio;
    test::DialoghiFinti dialoghi;
    std::vector<double> valori;
    // i % 21 cycles through the midpoints of level 2's 21 slots, so each slot is drawn exactly 100
    // times in 2100 calls.
    for (int i = 0; i < 2100; ++i)
        valori.push_back((i % 21 + 0.5) / 21.0);
    test::CasualeFinto casuale(valori);
    ServiziFrasi s{d, combo, casuale, orologio, dialoghi};
    std::map<std::string, int> visti;
    for (int i = 0; i < 2100; ++i) {
        ScegliFrase(s, 2);
        ++visti[d.FraseScelta];
    }
    // Texts in 3 slots come up 3 × 100 = 300 times, and single-slot texts such as "la falla" come
    // up 100 times.
    EXPECT_EQ(visti.size(), 16u);
    EXPECT_EQ(visti["ha la salsa"], 300); // 3 of 21 slots
    EXPECT_EQ(visti["ah la glassa"], 300);
    EXPECT_EQ(visti["la falla"], 100);
}

} // namespace
} // namespace tastiella
