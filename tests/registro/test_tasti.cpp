// SPDX-License-Identifier: GPL-3.0-or-later
// Accuracy, time on task and hard letters from course folders whose third
// table the game wrote, figure by figure: summed as the register reads them,
// with what it leaves out and what it will not rank.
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

// Places of one letter in an exercise: how many, how many of them had a
// wrong key first, and which key.
struct Posti {
    int lettera, quanti, sbagliati, tasto;
};

EsitoEsercizio esercizio(const std::string& nome, double secondi,
                         std::initializer_list<Posti> posti, int fuoriFrase = 0, int livello = 2)
{
    EsitoEsercizio e{nome, " Tastiella Liv" + std::to_string(livello), 0, fuoriFrase, 4, 0, secondi,
                     {}};
    long posto = 0;
    for (const auto& p : posti)
        for (int i = 0; i < p.quanti; ++i) {
            ++posto;
            if (i < p.sbagliati) {
                e.Tasti.Tasto(p.lettera, posto, p.tasto, false);
                ++e.Errori;
            }
            e.Tasti.Tasto(p.lettera, posto, p.lettera, true);
            ++e.Battute;
        }
    for (int i = 0; i < fuoriFrase; ++i)
        e.Tasti.Tasto(-1, 0, 'x', false);
    return e;
}

// One key held down in the place of an "s": far more wrong keys than the
// four phrases hold letters.
EsitoEsercizio pestaTasti(const std::string& nome)
{
    auto e = esercizio(nome, 300, {{'s', 1, 0, 0}, {'a', 9, 0, 0}}, 0, 5);
    for (int i = 0; i < 1675; ++i) {
        e.Tasti.Tasto('s', 1, 'k', false);
        ++e.Errori;
    }
    return e;
}

void scriviCartella(const CartellaTemporanea& c,
                    const std::vector<std::pair<EsitoEsercizio, DataOra>>& esercizi)
{
    std::string csv = IntestazioneCsv(), tasti = IntestazioneTasti();
    for (const auto& [e, quando] : esercizi) {
        csv += RigaCsv(e, quando);
        tasti += RigaTasti(e, quando);
    }
    scriviTutto(c.percorso() / "DatiLett.csv", csv);
    scriviTutto(c.percorso() / "DatiTasti.csv", tasti);
}

// Rossi misses "a" for "s"; Bianchi misses "l". Rossi plays on Monday 7
// and Sunday 13 December (one week) and Monday 14 (the next).
class TastiClasse : public ::testing::Test {
protected:
    void SetUp() override
    {
        scriviCartella(c, {{esercizio("Rossi Mario", 120, {{'a', 12, 6, 's'}, {'l', 10, 0, 0}}),
                            {2026, 12, 7, 9}},
                           {esercizio("Rossi Mario", 60, {{'a', 6, 1, 's'}}, 2), {2026, 12, 13, 9}},
                           {esercizio("Rossi Mario", 60, {{'l', 6, 1, 'k'}}), {2026, 12, 14, 9}},
                           {esercizio("Bianchi Anna", 90, {{'l', 10, 4, 'k'}, {'a', 10, 0, 0}}),
                            {2026, 12, 14, 10}}});
        r.aggiorna();
    }
    const RiepilogoTasti& di(const std::string& chiave) { return r.tasti().at(chiave); }
    CartellaTemporanea c;
    Registro r{c.percorso()};
};

TEST_F(TastiClasse, EachPupilsAccuracyTimeAndHardLetters)
{
    const RiepilogoTasti& rossi = di("rossi mario");
    EXPECT_EQ(rossi.esercizi, 3);
    EXPECT_EQ(rossi.esclusi, 0);
    EXPECT_EQ(rossi.battute, 34);
    EXPECT_EQ(rossi.errori, 10); // 8 in a letter's place, 2 between phrases
    EXPECT_DOUBLE_EQ(*rossi.precisione(), 34.0 / 44.0);
    using Secondi = std::vector<std::pair<int, std::int64_t>>;
    EXPECT_EQ(rossi.secondiPerSettimana, (Secondi{{20261207, 180}, {20261214, 60}}));
    EXPECT_EQ(rossi.secondiPerMese, (Secondi{{202612, 240}}));
    const auto difficili = LettereDifficili(rossi, 5);
    ASSERT_EQ(difficili.size(), 2u);
    EXPECT_EQ(difficili[0].lettera, 'a');
    EXPECT_EQ(difficili[0].chiesta, 18);
    EXPECT_EQ(difficili[0].sbagliata, 7);
    EXPECT_EQ(difficili[1].lettera, 'l');
    EXPECT_EQ(ConfusioniFrequenti(rossi, 1), (std::vector<Confusione>{{'a', 's', 7}}));
}

// "The class confuses a and s, and one pupil still misses l."
TEST_F(TastiClasse, TheClassesHardLettersWithHowManyPupilsMissThem)
{
    const auto classe = LettereDifficiliClasse({di("rossi mario"), di("bianchi anna")}, 5);
    ASSERT_EQ(classe.size(), 2u);
    EXPECT_EQ(classe[0].lettera, 'a'); // 7 wrong in 28 places
    EXPECT_EQ(classe[0].chiesta, 28);
    EXPECT_EQ(classe[0].alunni, 1);
    EXPECT_EQ(classe[1].lettera, 'l'); // 5 wrong in 26
    EXPECT_EQ(classe[1].sbagliata, 5);
    EXPECT_EQ(classe[1].alunni, 1); // Rossi's one slip in 16 is not missing it
}

TEST_F(TastiClasse, TheListsReadAsText)
{
    EXPECT_EQ(Italiano(RigheLettereDifficili(LettereDifficili(di("rossi mario"), 1), false)),
              (std::vector<std::string>{"a: 7 errori su 18 (39%)"}));
    EXPECT_EQ(Italiano(RigheLettereDifficili(
                  LettereDifficiliClasse({di("rossi mario"), di("bianchi anna")}, 1), true)),
              (std::vector<std::string>{"a: 7 errori su 28 (25%), 1 alunno"}));
    EXPECT_EQ(Italiano(RigheConfusioni(ConfusioniFrequenti(di("bianchi anna"), 5))),
              (std::vector<std::string>{"l \u2192 k: 4 volte"}));
}

// Under a level or some days only those exercises count; the search
// leaves the letters alone.
TEST_F(TastiClasse, TheFiltersLevelAndDaysChooseTheExercises)
{
    FiltroRegistro soloLunedi7;
    soloLunedi7.al = 20261207;
    EXPECT_EQ(r.tasti(soloLunedi7).at("rossi mario").secondi, 120);
    EXPECT_EQ(r.tasti(soloLunedi7).count("bianchi anna"), 0u);
    FiltroRegistro livello3;
    livello3.livello = 3;
    EXPECT_TRUE(r.tasti(livello3).empty());
    FiltroRegistro cerca;
    cerca.cerca = "bianchi";
    EXPECT_EQ(r.tasti(cerca).size(), 2u);
}

// A school's year: rows of many pupils, levels and days, some days out of
// order, a letter the game never writes and counts too large for a place;
// then rows appended as pupils play. Summed per day as it is read, the
// figures under any filter are those of the rows one by one.
TEST(SommeTasti, GiveUnderEveryFilterWhatTheRowsOneByOneGive)
{
    CartellaTemporanea c;
    std::vector<std::pair<EsitoEsercizio, DataOra>> righe;
    auto aggiungi = [&](int i) {
        const std::string nome = "Alunno " + std::to_string(i % 7);
        const int giorno = 1 + (i * 5) % 28; // days come back
        auto e = esercizio(nome, 30 + i,
                           {{'a' + i % 5, 3 + i % 11, i % 3, 'q'},
                            {' ', 5, i % 2, 'x'},
                            {0xE8, 2 + i % 4, 1, 'e'}},
                           i % 4, 1 + i % 4);
        if (i % 13 == 0)
            e.Tasti.lettere['z'] = {2000000000, 0, {}};
        if (i % 17 == 0)
            e.Tasti.lettere[300] = {7, 2, {{'k', 2}}};
        righe.push_back({e, {2026, 11 + giorno / 15, 1 + giorno % 15, 8 + i % 6, i % 60}});
    };
    for (int i = 0; i < 120; ++i)
        aggiungi(i);
    scriviCartella(c, righe);
    Registro r(c.percorso());
    r.aggiorna();
    auto attese = [&](const FiltroRegistro& f) {
        std::map<std::string, RiepilogoTasti> a;
        for (const auto& [e, quando] : righe) {
            const auto letta =
                LeggiRigaTasti(RigaTasti(e, quando).substr(0, RigaTasti(e, quando).size() - 2));
            const int giorno = GiornoDi(quando);
            if ((f.livello != 0 && letta->livello != f.livello) || (f.dal && giorno < *f.dal) ||
                (f.al && giorno > *f.al))
                continue;
            a[ChiaveAlunno(e.NomeAlunno)].aggiungi(quando, letta->livello, letta->errori,
                                                   letta->frasi, *letta->tasti);
        }
        return a;
    };
    struct CasoFiltro {
        const char* nome;
        FiltroRegistro filtro;
    };
    std::vector<CasoFiltro> casi(4);
    casi[0].nome = "everything";
    casi[1].nome = "level 2";
    casi[1].filtro.livello = 2;
    casi[2].nome = "some days";
    casi[2].filtro.dal = 20261105;
    casi[2].filtro.al = 20261203;
    casi[3].nome = "a level and a day";
    casi[3].filtro.livello = 3;
    casi[3].filtro.dal = casi[3].filtro.al = 20261110;
    auto confronta = [&](const char* quando) {
        for (const auto& caso : casi) {
            const auto& avute = r.tasti(caso.filtro);
            const auto volute = attese(caso.filtro);
            ASSERT_EQ(avute.size(), volute.size()) << quando << ", " << caso.nome;
            for (const auto& [chiave, v] : volute) {
                const RiepilogoTasti& a = avute.at(chiave);
                EXPECT_EQ(a.esercizi, v.esercizi) << quando << ", " << caso.nome << ", " << chiave;
                EXPECT_EQ(a.secondi, v.secondi) << quando << ", " << caso.nome << ", " << chiave;
                EXPECT_EQ(a.battute, v.battute) << quando << ", " << caso.nome << ", " << chiave;
                EXPECT_EQ(a.errori, v.errori) << quando << ", " << caso.nome << ", " << chiave;
                EXPECT_EQ(a.lettere, v.lettere) << quando << ", " << caso.nome << ", " << chiave;
                EXPECT_EQ(a.confusioni, v.confusioni) << quando << ", " << caso.nome;
                EXPECT_EQ(a.secondiPerSettimana, v.secondiPerSettimana) << caso.nome;
                EXPECT_EQ(a.secondiPerMese, v.secondiPerMese) << caso.nome;
            }
        }
    };
    confronta("as read");
    // Appended while the window shows the whole class: added to what is
    // shown, and to the sums for any other filter.
    r.tasti();
    for (int i = 120; i < 150; ++i)
        aggiungi(i);
    scriviCartella(c, righe);
    r.aggiorna();
    confronta("after rows appended");
}

// One exercise with a key held down would make "s" the class's hardest
// letter and "s → k" its first confusion. The register judges it as it
// judges the flag "battute non credibili": it adds nothing to the letters or
// the accuracy, and is counted apart so the teacher is told.
TEST(RegistroTasti, AKeyMashersExerciseIsLeftOutOfTheLetters)
{
    std::vector<std::pair<EsitoEsercizio, DataOra>> classe;
    for (int i = 0; i < 4; ++i) {
        const std::string nome = "Alunno " + std::to_string(i);
        classe.push_back(
            {esercizio(nome, 60, {{'e', 30, 3, 'r'}, {'s', 30, 1, 'a'}}), {2026, 12, 7 + i, 9}});
    }
    CartellaTemporanea senza, con;
    scriviCartella(senza, classe);
    auto conPestone = classe;
    conPestone.push_back({pestaTasti("Alunno 2"), {2026, 12, 11, 11}});
    scriviCartella(con, conPestone);
    Registro a(senza.percorso()), b(con.percorso());
    a.aggiorna();
    b.aggiorna();
    auto perClasse = [](const Registro& r) {
        std::vector<RiepilogoTasti> v;
        for (const auto& [chiave, t] : r.tasti())
            v.push_back(t);
        return v;
    };
    const auto difficili = LettereDifficiliClasse(perClasse(b), 5);
    ASSERT_FALSE(difficili.empty());
    EXPECT_EQ(difficili[0].lettera, 'e');
    EXPECT_EQ(Italiano(RigheLettereDifficili(difficili, true)),
              Italiano(RigheLettereDifficili(LettereDifficiliClasse(perClasse(a), 5), true)));
    const RiepilogoTasti& pestone = b.tasti().at("alunno 2");
    EXPECT_EQ(pestone.esclusi, 1);
    EXPECT_EQ(pestone.esercizi, 1);
    EXPECT_EQ(pestone.lettere, a.tasti().at("alunno 2").lettere);
    EXPECT_EQ(pestone.precisione(), a.tasti().at("alunno 2").precisione());
    EXPECT_EQ(ConfusioniFrequenti(pestone, 1), (std::vector<Confusione>{{'e', 'r', 3}}));
}

// A letter asked a handful of times says nothing yet: one slip in ten
// places is not the class's second hardest letter, nor is one in two a
// pupil's.
TEST(LettereDifficili, ALetterAskedTooSeldomIsNotRanked)
{
    RiepilogoTasti rossi, bianchi;
    rossi.lettere = {{'b', 2, 1}, {'e', 100, 30}, {'o', 60, 3}};
    bianchi.lettere = {{'b', 8, 0}, {'e', 100, 10}, {'o', 40, 2}};
    std::vector<int> classe;
    for (const auto& l : LettereDifficiliClasse({rossi, bianchi}, 5))
        classe.push_back(l.lettera);
    EXPECT_EQ(classe, (std::vector<int>{'e', 'o'})); // "b": 1 in 10
    std::vector<int> alunno;
    for (const auto& l : LettereDifficili(rossi, 5))
        alunno.push_back(l.lettera);
    EXPECT_EQ(alunno, (std::vector<int>{'e', 'o'})); // "b": 1 in 2
    rossi.lettere[0] = {'b', kMinimoChiesteAlunno, 1};
    EXPECT_EQ(LettereDifficili(rossi, 5)[1].lettera, 'b'); // ten places: ranked
}

TEST(InizioSettimana, IsTheMondayOfTheWeekEvenAcrossAYear)
{
    struct CasoGiorno {
        DataOra giorno;
        int lunedi;
        const char* etichetta;
    };
    const CasoGiorno casi[] = {{{2026, 12, 13}, 20261207, "7/12"},
                               {{2026, 12, 14}, 20261214, "14/12"},
                               {{2021, 1, 2}, 20201228, "28/12"},
                               {{2024, 3, 1}, 20240226, "26/2"},
                               {{2026, 1, 4}, 20251229, "29/12"}};
    for (const auto& c : casi) {
        EXPECT_EQ(InizioSettimana(c.giorno), c.lunedi) << c.etichetta;
        EXPECT_EQ(GiornoEMese(c.lunedi), c.etichetta);
    }
}

TEST(NomeTastoLeggibile, NamesWhatHasNoLetter)
{
    EXPECT_EQ(NomeTastoLeggibile('a'), "a");
    EXPECT_EQ(NomeTastoLeggibile(' '), "spazio");
    EXPECT_EQ(NomeTastoLeggibile(27), "Esc");
    EXPECT_EQ(NomeTastoLeggibile(0xE8), "\xC3\xA8");
    EXPECT_EQ(NomeTastoLeggibile(1), "#1");
}

// A folder the older game wrote (two tables only) gives no figure at all;
// one whose third table holds only lines that are no rows is told as such,
// line by line.
TEST(RegistroTasti, AMissingOrGarbageThirdTableIsToldApart)
{
    CartellaTemporanea c;
    const auto e = esercizio("Rossi Mario", 60, {{'a', 10, 1, 's'}});
    scriviTutto(c.percorso() / "DatiLett.csv", IntestazioneCsv() + RigaCsv(e, {2026, 12, 7, 9}));
    {
        Registro r(c.percorso());
        r.aggiorna();
        EXPECT_TRUE(r.tasti().empty());
        EXPECT_FALSE(r.statoTasti().esiste);
    }
    scriviTutto(c.percorso() / "DatiTasti.csv",
                IntestazioneTasti() + "\x01\x02 garbage\r\nRossi Mario;;;;\r\n\xff\xfe\xfd\r\n");
    Registro r(c.percorso());
    r.aggiorna();
    EXPECT_TRUE(r.tasti().empty());
    EXPECT_TRUE(r.statoTasti().esiste);
    EXPECT_EQ(r.statoTasti().righe, 0u);
    EXPECT_EQ(r.statoTasti().illeggibili, 3u);
}

// A row cut short that still reads as a row, then the whole row written
// again later: the exercise counts once, the torn line is unreadable.
TEST(RegistroTasti, ATornCopyOfALaterRowCountsNothing)
{
    CartellaTemporanea c;
    const DataOra quando{2026, 12, 7, 9};
    const auto e = esercizio("Rossi Mario", 60, {{'a', 10, 2, 's'}, {'l', 10, 1, 'k'}});
    const std::string intera = RigaTasti(e, quando);
    const std::string strappata = intera.substr(0, intera.rfind(' ')) + "\r\n"; // "l>k:1" lost
    const auto altro = esercizio("Bianchi Anna", 60, {{'a', 10, 0, 0}});
    scriviTutto(c.percorso() / "DatiTasti.csv",
                IntestazioneTasti() + strappata + RigaTasti(altro, quando) + intera);
    Registro r(c.percorso());
    r.aggiorna();
    const RiepilogoTasti& rossi = r.tasti().at("rossi mario");
    EXPECT_EQ(rossi.esercizi, 1);
    EXPECT_EQ(rossi.lettere, (std::vector<LetteraTasti>{{'a', 10, 2}, {'l', 10, 1}}));
    EXPECT_EQ(r.statoTasti().righe, 2u);
    EXPECT_EQ(r.statoTasti().illeggibili, 1u);
}

} // namespace
} // namespace tastiella
