// SPDX-License-Identifier: GPL-3.0-or-later
// Accuracy, time on task and hard letters from a small course folder whose
// third table the game wrote, figure by figure.
#include "registro/Registro.h"
#include "registro/Tasti.h"
#include "results/Righe.h"
#include "tests/support/CartellaTemporanea.h"
#include "tests/support/Italiano.h"

#include <gtest/gtest.h>

#include <map>

namespace tastiella {
namespace {

using test::CartellaTemporanea;
using test::scriviTutto;

// An exercise typed against letters: for each place, the wrong keys typed
// there before the right one.
EsitoEsercizio esercizio(const std::string& nome, double secondi,
                         std::initializer_list<std::pair<int, std::vector<int>>> posti,
                         int fuoriFrase = 0)
{
    EsitoEsercizio e{nome, " Tastiella Liv2", 0, fuoriFrase, 4, 0, secondi, {}};
    long posto = 0;
    for (const auto& [lettera, sbagliati] : posti) {
        ++posto;
        for (int k : sbagliati) {
            e.Tasti.Tasto(lettera, posto, k, false);
            ++e.Errori;
        }
        e.Tasti.Tasto(lettera, posto, lettera, true);
        ++e.Battute;
    }
    for (int i = 0; i < fuoriFrase; ++i)
        e.Tasti.Tasto(-1, 0, 'x', false);
    return e;
}

class TastiClasse : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<std::pair<int, std::vector<int>>> a5;
        std::string righe = IntestazioneTasti();
        // Rossi: misses "a" for "s" (3 of 6), 2 minutes on Monday 7 and 1 on
        // Sunday 13 December (one ISO week), 1 more on Monday 14 (the next).
        righe += RigaTasti(esercizio("Rossi Mario", 120,
                                     {{'a', {'s'}}, {'a', {'s'}}, {'a', {}}, {'l', {}}, {'l', {}}}),
                           {2026, 12, 7, 9, 0, 0});
        righe += RigaTasti(esercizio("Rossi Mario", 60, {{'a', {'s'}}, {'a', {}}, {'a', {}}}, 2),
                           {2026, 12, 13, 9, 0, 0});
        righe += RigaTasti(esercizio("Rossi Mario", 60, {{'l', {'k'}}, {'l', {}}, {'l', {}}}),
                           {2026, 12, 14, 9, 0, 0});
        // Bianchi: misses "l" (2 of 5), "a" rarely.
        righe += RigaTasti(esercizio("Bianchi Anna", 90,
                                     {{'l', {'k'}},
                                      {'l', {'o'}},
                                      {'l', {}},
                                      {'l', {}},
                                      {'l', {}},
                                      {'a', {}},
                                      {'a', {}},
                                      {'a', {}},
                                      {'a', {}},
                                      {'a', {}}}),
                           {2026, 12, 14, 10, 0, 0});
        scriviTutto(c.percorso() / "DatiTasti.csv", righe + "riga rotta;\r\n");
        LettoreRisultati l(c.percorso() / "DatiTasti.csv", FormatoRisultati::Tasti);
        letti = l.leggi();
        for (const RigaRisultato& r : letti.righe)
            alunni[r.nome].aggiungi(r.quando, r.errori, *r.tasti);
    }
    CartellaTemporanea c;
    Letti letti;
    std::map<std::string, RiepilogoTasti> alunni;
};

TEST_F(TastiClasse, EachPupilsAccuracyTimeAndHardLetters)
{
    ASSERT_EQ(letti.righe.size(), 4u);
    EXPECT_EQ(letti.illeggibili, (std::vector<std::uint64_t>{6}));
    const RiepilogoTasti& rossi = alunni["Rossi Mario"];
    EXPECT_EQ(rossi.esercizi, 3);
    EXPECT_EQ(rossi.battute, 11);
    EXPECT_EQ(rossi.errori, 6); // 4 in a letter's place, 2 between phrases
    EXPECT_DOUBLE_EQ(*rossi.precisione(), 11.0 / 17.0);
    EXPECT_EQ(rossi.secondiPerSettimana,
              (std::map<int, std::int64_t>{{202650, 180}, {202651, 60}}));
    EXPECT_EQ(rossi.secondiPerMese, (std::map<int, std::int64_t>{{202612, 240}}));
    const auto difficili = LettereDifficili(rossi, 5);
    ASSERT_EQ(difficili.size(), 2u);
    EXPECT_EQ(difficili[0].lettera, 'a');
    EXPECT_EQ(difficili[0].chiesta, 6);
    EXPECT_EQ(difficili[0].sbagliata, 3);
    EXPECT_EQ(difficili[1].lettera, 'l');
    const auto confusioni = ConfusioniFrequenti(rossi, 1);
    ASSERT_EQ(confusioni.size(), 1u);
    EXPECT_EQ(confusioni[0].lettera, 'a');
    EXPECT_EQ(confusioni[0].tasto, 's');
    EXPECT_EQ(confusioni[0].volte, 3);
}

// "The class confuses a and s, and half of it still misses l."
TEST_F(TastiClasse, TheClassesHardLettersWithHowManyPupilsMissThem)
{
    const auto classe = LettereDifficiliClasse({alunni["Rossi Mario"], alunni["Bianchi Anna"]}, 5);
    ASSERT_EQ(classe.size(), 2u);
    EXPECT_EQ(classe[0].lettera, 'l'); // 3 wrong in 10 places
    EXPECT_EQ(classe[0].chiesta, 10);
    EXPECT_EQ(classe[0].alunni, 2);
    EXPECT_EQ(classe[1].lettera, 'a'); // 3 wrong in 11
    EXPECT_EQ(classe[1].sbagliata, 3);
    EXPECT_EQ(classe[1].alunni, 1);
}

TEST_F(TastiClasse, TheListsReadAsText)
{
    EXPECT_EQ(Italiano(RigheLettereDifficili(LettereDifficili(alunni["Rossi Mario"], 1), false)),
              (std::vector<std::string>{"a: 3 errori su 6 (50%)"}));
    EXPECT_EQ(
        Italiano(RigheLettereDifficili(
            LettereDifficiliClasse({alunni["Rossi Mario"], alunni["Bianchi Anna"]}, 1), true)),
        (std::vector<std::string>{"l: 3 errori su 10 (30%), 2 alunni"}));
    EXPECT_EQ(Italiano(RigheConfusioni(ConfusioniFrequenti(alunni["Bianchi Anna"], 5))),
              (std::vector<std::string>{"l \u2192 k: 1 volta", "l \u2192 o: 1 volta"}));
}

TEST(SettimanaIso, IsTheWeekOfItsThursday)
{
    const struct {
        DataOra giorno;
        int settimana;
    } casi[] = {{{2021, 1, 3}, 202053},   {{2021, 1, 4}, 202101},   {{2008, 12, 29}, 200901},
                {{2026, 12, 13}, 202650}, {{2026, 12, 14}, 202651}, {{2020, 12, 31}, 202053}};
    for (const auto& c : casi)
        EXPECT_EQ(SettimanaIso(c.giorno), c.settimana)
            << c.giorno.anno << "-" << c.giorno.mese << "-" << c.giorno.giorno;
}

TEST(NomeTastoLeggibile, NamesWhatHasNoLetter)
{
    EXPECT_EQ(NomeTastoLeggibile('a'), "a");
    EXPECT_EQ(NomeTastoLeggibile(' '), "spazio");
    EXPECT_EQ(NomeTastoLeggibile(27), "Esc");
    EXPECT_EQ(NomeTastoLeggibile(0xE8), "\xC3\xA8");
    EXPECT_EQ(NomeTastoLeggibile(1), "#1");
}

} // namespace
} // namespace tastiella

namespace tastiella {
namespace {

// The register reads the third table beside the other two, by the same
// pupils (folded names), under the level and day filters; a folder the older
// game wrote (two tables only) gives no figure at all.
TEST(RegistroTasti, ReadsTheThirdTableByPupilUnderTheFilter)
{
    CartellaTemporanea c;
    const DataOra lunedi{2026, 12, 7, 9, 0, 0}, martedi{2026, 12, 8, 9, 0, 0};
    const auto e1 = esercizio("Rossi Mario", 60, {{'a', {'s'}}, {'l', {}}});
    auto e2 = esercizio("ROSSI  mario", 30, {{'a', {}}});
    e2.NomeEsercizio = " Tastiella Liv3";
    scriviTutto(c.percorso() / "DatiLett.csv",
                IntestazioneCsv() + RigaCsv(e1, lunedi) + RigaCsv(e2, martedi));
    {
        Registro r(c.percorso());
        r.aggiorna();
        EXPECT_TRUE(r.tasti().empty());
    }
    scriviTutto(c.percorso() / "DatiTasti.csv",
                IntestazioneTasti() + RigaTasti(e1, lunedi) + RigaTasti(e2, martedi));
    Registro r(c.percorso());
    r.aggiorna();
    const auto tutti = r.tasti();
    ASSERT_EQ(tutti.size(), 1u);
    const RiepilogoTasti& rossi = tutti.begin()->second;
    EXPECT_EQ(rossi.esercizi, 2);
    EXPECT_EQ(rossi.secondi, 90);
    EXPECT_EQ(rossi.lettere.at('a').chiesta, 2);
    EXPECT_EQ(rossi.lettere.at('a').sbagliata, 1);
    FiltroRegistro livello3;
    livello3.livello = 3;
    EXPECT_EQ(r.tasti(livello3).begin()->second.esercizi, 1);
    FiltroRegistro soloLunedi;
    soloLunedi.al = 20261207;
    EXPECT_EQ(r.tasti(soloLunedi).begin()->second.secondi, 60);
}

} // namespace
} // namespace tastiella
