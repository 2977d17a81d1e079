// SPDX-License-Identifier: GPL-3.0-or-later
// Judging one key against the phrase in play.
#include "tests/engine/Banco.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <vector>

namespace tastiella::test {
namespace {

struct CasoTasto {
    const char* nome;
    const char* frase;   // FraseScelta
    const char* residuo; // Residuo before the key
    int tasto;
    const char* residuoDopo;
    int battute, errori;
    int blu; // position turned blue, 0 for none
    bool fraseInCorso, abbandono;
    const char* suono; // command device: "Click", "Ping"
};

void PrintTo(const CasoTasto& c, std::ostream* os)
{
    *os << c.nome;
}

class GiudizioTasto : public testing::TestWithParam<CasoTasto> {};

TEST_P(GiudizioTasto, UpdatesTheRestTheCountersTheColoursAndTheSounds)
{
    const auto c = GetParam();
    Banco b;
    b.d.SuonoAttivo = -1;
    b.d.FraseScelta = c.frase;
    b.d.Residuo = c.residuo;
    b.d.FraseInCorso = true;
    b.d.Battute = 10;
    b.d.Errori = 3;
    for (auto& col : b.d.ColoriLettere)
        col = QBColor(15);
    const auto prima = b.d.ColoriLettere;

    b.es.OUTPct_KeyPress(c.tasto);

    EXPECT_EQ(b.d.Residuo, c.residuoDopo);
    EXPECT_EQ(b.d.Battute, 10 + c.battute);
    EXPECT_EQ(b.d.Errori, 3 + c.errori);
    EXPECT_EQ(b.d.FraseInCorso, c.fraseInCorso);
    EXPECT_EQ(b.d.Abbandono, c.abbandono);
    EXPECT_EQ(b.vista.nascosta, c.abbandono ? 1 : 0);
    auto atteso = prima;
    if (c.blu)
        atteso[static_cast<std::size_t>(c.blu)] = QBColor(1);
    for (std::size_t i = 0; i < atteso.size(); ++i)
        EXPECT_EQ(b.d.ColoriLettere[i], atteso[i]) << "position " << i;
    const std::vector<std::string> prevPlay{"Prev", "Play"};
    const std::vector<std::string> niente;
    EXPECT_EQ(b.MciClick.comandi, std::string(c.suono) == "Click" ? prevPlay : niente);
    EXPECT_EQ(b.MciPing.comandi, std::string(c.suono) == "Ping" ? prevPlay : niente);
}

const std::string kLunga(150, 'x');

INSTANTIATE_TEST_SUITE_P(
    Tasti, GiudizioTasto,
    testing::Values(CasoTasto{"capitalMatchesSmall", "la salsa salda", "la salsa salda", 'L',
                              "a salsa salda", 1, 0, 1, true, false, "Click"},
                    CasoTasto{"smallMatches", "la salsa salda", "a salsa salda", 'a',
                              " salsa salda", 1, 0, 2, true, false, "Click"},
                    CasoTasto{"wrongKeyKeepsResiduo", "la salsa salda", "a salsa salda", 'x',
                              "a salsa salda", 0, 1, 0, true, false, "Ping"},
                    CasoTasto{"lastKeyEndsThePhrase", "la salsa salda", "a", 'a', "", 1, 0, 14,
                              false, false, "Click"},
                    CasoTasto{"spaceMustBeTyped", "la salsa salda", " salsa salda", '_',
                              " salsa salda", 0, 1, 0, true, false, "Ping"},
                    CasoTasto{"spaceBar", "la salsa salda", " salsa salda", 32, "salsa salda", 1, 0,
                              3, true, false, "Click"},
                    CasoTasto{"escAbandonsAndIsWrong", "la salsa salda", "salda", 27, "salda", 0, 1,
                              0, false, true, "Ping"},
                    CasoTasto{"backspaceIsWrong", "la salsa salda", "salda", 8, "salda", 0, 1, 0,
                              true, false, "Ping"},
                    CasoTasto{"enterIsWrong", "la salsa salda", "salda", 13, "salda", 0, 1, 0, true,
                              false, "Ping"},
                    CasoTasto{"betweenPhrasesEveryKeyIsWrong", "la salsa salda", "", 'l', "", 0, 1,
                              0, false, false, "Ping"},
                    CasoTasto{"upperCaseFollowsTheCodePage", "\xc3\xa0 b", "\xc3\xa0 b", 0xC0, " b",
                              1, 0, 1, true, false, "Click"},
                    CasoTasto{"keyOutsideTheCodePageIsWrong", "\xe2\x98\xba", "\xe2\x98\xba",
                              0x263A, "\xe2\x98\xba", 0, 1, 0, true, false, "Ping"},
                    CasoTasto{"negativeCodeIsWrong", "la", "la", -1, "la", 0, 1, 0, true, false,
                              "Ping"},
                    // A Residuo left over from an abandoned phrase of another text: the
                    // key counts but colours nothing outside the phrase.
                    CasoTasto{"staleResiduoBeforeThePhrase", "ab", "xyzzy", 'x', "yzzy", 1, 0, 0,
                              true, false, "Click"},
                    CasoTasto{"staleResiduoBeyondTheTable", kLunga.c_str(), "l", 'l', "", 1, 0, 0,
                              false, false, "Click"}),
    [](const testing::TestParamInfo<CasoTasto>& i) { return std::string(i.param.nome); });

TEST(GiudizioTasto, SoundOffSendsNoCommand)
{
    Banco b;
    b.d.FraseScelta = b.d.Residuo = "la";
    b.es.OUTPct_KeyPress('l');
    b.es.OUTPct_KeyPress('x');
    EXPECT_TRUE(b.MciClick.comandi.empty());
    EXPECT_TRUE(b.MciPing.comandi.empty());
    EXPECT_EQ(b.d.Battute, 1);
    EXPECT_EQ(b.d.Errori, 1);
}

// A right key handles the keys already waiting before it returns, and they
// see Residuo already shortened; a wrong key does not dispatch.
TEST(GiudizioTasto, PendingKeysAreJudgedWithinARightKey)
{
    Banco b;
    b.d.FraseScelta = b.d.Residuo = "la sa";
    b.d.FraseInCorso = true;
    std::vector<std::string> visti;
    b.ciclo.alTempo(0, [&] {
        visti.push_back(b.d.Residuo);
        b.es.OUTPct_KeyPress('a');
    });
    b.ciclo.alTempo(0, [&] {
        visti.push_back(b.d.Residuo);
        b.es.OUTPct_KeyPress(' ');
    });

    b.es.OUTPct_KeyPress('x');
    EXPECT_TRUE(visti.empty());

    b.es.OUTPct_KeyPress('l');
    EXPECT_EQ(visti, (std::vector<std::string>{"a sa", " sa"}));
    EXPECT_EQ(b.d.Residuo, "sa");
    EXPECT_EQ(b.d.Battute, 3);
    EXPECT_EQ(b.d.Errori, 1);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(b.d.ColoriLettere[static_cast<std::size_t>(k)], QBColor(1)) << k;
}

} // namespace
} // namespace tastiella::test

namespace tastiella::test {
namespace {

// The keys of an exercise counted letter by letter beside the judging: each
// place of the phrase asks its letter once, a wrong key is counted in the
// place of the letter expected (folded to a small letter, as the judging
// folds it), a key with no letter expected goes apart; the totals are the
// judging's own.
struct CasoConta {
    const char* nome;
    std::vector<int> tasti; // typed against "la sa"
    // Letter: asked, wrong, and the wrong keys.
    std::map<int, std::tuple<int, int, std::map<int, int>>> lettere;
    int fuoriFrase;
    int inAttesa; // 1 when the letter now expected was asked and not typed yet
};

void PrintTo(const CasoConta& c, std::ostream* os)
{
    *os << c.nome;
}

class ContaLettere : public testing::TestWithParam<CasoConta> {};

TEST_P(ContaLettere, CountsEachPlaceOnceAndEveryWrongKeyWhereTheJudgingCountsIt)
{
    const CasoConta& c = GetParam();
    Banco b;
    b.d.FraseScelta = b.d.Residuo = "la sa";
    b.d.FraseInCorso = true;
    for (int t : c.tasti)
        b.es.OUTPct_KeyPress(t);

    std::map<int, std::tuple<int, int, std::map<int, int>>> viste;
    int chieste = 0, sbagliate = 0;
    for (const auto& [lettera, l] : b.d.Tasti.lettere) {
        viste[lettera] = {l.chiesta, l.sbagliata, l.tasti};
        chieste += l.chiesta;
        sbagliate += l.sbagliata;
    }
    EXPECT_EQ(viste, c.lettere);
    EXPECT_EQ(b.d.Tasti.fuoriFrase, c.fuoriFrase);
    EXPECT_EQ(sbagliate + b.d.Tasti.fuoriFrase, b.d.Errori);
    // Every place asked was typed right but the one still waiting.
    EXPECT_EQ(chieste - c.inAttesa, b.d.Battute);
}

INSTANTIATE_TEST_SUITE_P(
    Sequenze, ContaLettere,
    testing::Values(
        CasoConta{"allRight",
                  {'l', 'a', ' ', 's', 'a'},
                  {{'l', {1, 0, {}}}, {'a', {2, 0, {}}}, {' ', {1, 0, {}}}, {'s', {1, 0, {}}}},
                  0,
                  0},
        CasoConta{"oneWrongKey",
                  {'l', 'x', 'a', ' '},
                  {{'l', {1, 0, {}}}, {'a', {1, 1, {{'x', 1}}}}, {' ', {1, 0, {}}}},
                  0,
                  0},
        CasoConta{"theSameWrongKeyTwiceAndACapital",
                  {'l', 's', 'S', 'd', 'a'},
                  {{'l', {1, 0, {}}}, {'a', {1, 3, {{'s', 2}, {'d', 1}}}}},
                  0,
                  0},
        CasoConta{"escInThePlaceOfALetter",
                  {'l', 27},
                  {{'l', {1, 0, {}}}, {'a', {1, 1, {{27, 1}}}}},
                  0,
                  1},
        CasoConta{"theLastLetterThenAKeyBetweenPhrases",
                  {'l', 'a', ' ', 's', 'a', 'a', 27},
                  {{'l', {1, 0, {}}}, {'a', {2, 0, {}}}, {' ', {1, 0, {}}}, {'s', {1, 0, {}}}},
                  2,
                  0}),
    [](const testing::TestParamInfo<CasoConta>& i) { return std::string(i.param.nome); });

} // namespace
} // namespace tastiella::test
