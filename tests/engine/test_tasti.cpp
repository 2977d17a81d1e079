// SPDX-License-Identifier: GPL-3.0-or-later
// Judging one key against the phrase in play.
#include "tests/engine/Banco.h"

#include <gtest/gtest.h>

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

TEST_P(GiudizioTasto, AggiornaResiduoContatoriColoriESuoni)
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

TEST(GiudizioTasto, SuonoSpentoNessunComando)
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
TEST(GiudizioTasto, TastiInAttesaGiudicatiDentroUnTastoGiusto)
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
