// SPDX-License-Identifier: GPL-3.0-or-later
// Who needs help, per-level figures and fair trends, over a class of a
// school year (tests/registro/classe, written by its genera.py): five
// pupils who work steadily, one absent since January, one stuck at level 2,
// one who mashed the keys once, one with many errors, one who just moved up
// a level, and spellings to merge.
#include "registro/Classe.h"
#include "registro/Registro.h"
#include "results/Righe.h"
#include "tests/registro/AlunniDiProva.h"
#include "tests/support/CartellaTemporanea.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace tastiella {
namespace {

const std::filesystem::path kClasse = TASTIELLA_CLASSE_PROVA;

using test::alunno;
using test::motivi;

struct AttesoAlunno {
    const char* nome;
    std::vector<Motivo> motivi;
    Tendenza tendenza;
    const char* parole; // a reason, in part
};

TEST(DaSeguire, FlagsEachPupilOfTheClassForItsReason)
{
    Registro r(kClasse);
    r.aggiorna();
    const auto classe = r.riepilogo();
    const AttesoAlunno attesi[] = {
        {"Rossi Mario", {}, Tendenza::Su, ""},
        {"Verdi Anna", {}, Tendenza::Su, ""},
        // Last seen on 29 January; the class played on 13 days since.
        {"Conti Aldo", {Motivo::Assente}, Tendenza::Su, "assente da 13 lezioni della classe"},
        // Plays every fifth day where the class plays every other: missed
        // the latest three lessons, and is slow at level 2.
        {"Ferri Franco",
         {Motivo::Assente, Motivo::Fermo, Motivo::SottoObiettivo},
         Tendenza::Stabile,
         "fermo al livello 2 da 20 esercizi"},
        {"Marino Pino", {Motivo::BattuteImpossibili}, Tendenza::Su, "304 B/m con 1675 errori"},
        {"Greco Elena", {Motivo::TroppiErrori}, Tendenza::Su, "15,0 per esercizio, la classe 3,0"},
        // Faster and faster at level 4, slower at 5 where she has three
        // exercises: no trend, and surely no fall; but far below the class
        // there, which the teacher is told.
        {"Ricci Sara", {Motivo::SottoObiettivo}, Tendenza::Nessuna, "28 B/m al livello 5"},
        {"Verdi Ana", {}, Tendenza::Nessuna, ""},
    };
    for (const auto& c : attesi) {
        SCOPED_TRACE(c.nome);
        const auto& a = alunno(classe, c.nome);
        EXPECT_EQ(motivi(a), c.motivi);
        EXPECT_EQ(a.tendenza, c.tendenza);
        std::string tutte;
        for (const auto& s : a.segnalazioni)
            tutte += s.parole.italiano() + "; ";
        EXPECT_NE(tutte.find(c.parole), std::string::npos) << tutte;
    }

    FiltroRegistro solo;
    solo.soloDaSeguire = true;
    std::vector<std::string> nomi;
    for (const auto& a : r.riepilogo(solo))
        nomi.push_back(a.nome);
    EXPECT_EQ(nomi, (std::vector<std::string>{"Conti Aldo", "Ferri Franco", "Greco Elena",
                                              "Marino Pino", "Ricci Sara"}));
    // The teacher allows fourteen lessons: Conti Aldo is no longer absent,
    // only one who practised little of late.
    solo.soglie.lezioniAssenza = 14;
    EXPECT_EQ(motivi(alunno(r.riepilogo(solo), "Conti Aldo")),
              std::vector<Motivo>{Motivo::PocoEsercizio});
    // Absence counts from the folder's newest row under the filter's days
    // too: up to the end of January nobody is absent.
    FiltroRegistro gennaio;
    gennaio.al = 20260131;
    EXPECT_TRUE(alunno(r.riepilogo(gennaio), "Conti Aldo").segnalazioni.empty());
}

TEST(DaSeguire, TheClassPerLevel)
{
    Registro r(kClasse);
    r.aggiorna();
    const auto livelli = r.perLivello();
    ASSERT_EQ(livelli.size(), 5u);
    EXPECT_EQ(livelli[1].livello, 2);
    EXPECT_EQ(livelli[1].alunni, std::vector<std::string>{"Ferri Franco"});
    EXPECT_EQ(livelli[1].esercitati, 10);
    EXPECT_TRUE(livelli[0].alunni.empty());
    EXPECT_EQ(livelli[4].alunni.size(), 12u);
    // Greco Elena's 15 errors are one pupil among ten: the median stays.
    EXPECT_DOUBLE_EQ(livelli[4].errori.mediana, 3);
    EXPECT_LE(livelli[4].battute.primo, livelli[4].battute.mediana);
    EXPECT_LE(livelli[4].battute.mediana, livelli[4].battute.terzo);

    // Month by month, one line per level: level 2 starts in October.
    const auto mesi = r.medianeMensili({}, false);
    ASSERT_EQ(mesi.count(2), 1u);
    EXPECT_EQ(mesi.at(2).front().first, 202510);
    EXPECT_EQ(mesi.at(1).front().first, 202509);
}

std::string ritratto(const std::vector<RiepilogoAlunno>& classe)
{
    std::string s;
    for (const auto& a : classe) {
        s += a.chiave + "=" + a.nome + " " + std::to_string(a.esercizi) + " " +
             std::to_string(a.livelloUltimo) + " " + std::to_string(a.battuteMediana5) + " " +
             std::to_string(static_cast<int>(a.tendenza)) + " [";
        for (const auto& n : a.altriNomi)
            s += n + ",";
        s += "] ";
        for (const auto& x : a.segnalazioni)
            s += x.parole.italiano() + "; ";
        s += "\n";
    }
    return s;
}

// Rows appended while the window is open are added to what was summarised;
// the result is what a register reading the folder afresh shows.
TEST(DaSeguire, RowsAppendedGiveWhatAFreshReadGives)
{
    test::CartellaTemporanea cartella;
    std::filesystem::copy_file(kClasse / "DatiLett.csv", cartella.percorso() / "DatiLett.csv");
    Registro r(cartella.percorso());
    r.aggiorna();
    EXPECT_EQ(r.unisci("verdi ana", "verdi anna"), "");
    FiltroRegistro tutti, livello5;
    livello5.livello = 5;
    r.riepilogo(tutti);
    r.riepilogo(livello5);
    {
        std::ofstream f(cartella.percorso() / "DatiLett.csv", std::ios::binary | std::ios::app);
        // A new pupil; a row from a machine whose clock was behind; and
        // Conti Aldo is back.
        f << RigaCsv({"Bruno Ugo", " Tastiella Liv1", 20, 3, 4}, {2026, 2, 19, 9, 0, 0})
          << RigaCsv({"Rossi Mario", " Tastiella Liv5", 90, 0, 4}, {2026, 2, 1, 9, 0, 0})
          << RigaCsv({"Conti Aldo", " Tastiella Liv5", 60, 2, 4}, {2026, 2, 19, 9, 10, 0});
    }
    r.aggiorna();
    for (const auto* f : {&tutti, &livello5}) {
        Registro nuovo(cartella.percorso());
        nuovo.aggiorna();
        EXPECT_EQ(ritratto(r.riepilogo(*f)), ritratto(nuovo.riepilogo(*f)));
        EXPECT_EQ(r.medianeMensili(*f, false), nuovo.medianeMensili(*f, false));
        EXPECT_EQ(r.storia("rossi mario", *f).size(), nuovo.storia("rossi mario", *f).size());
    }
    // Back, so no longer absent; one exercise in the class's latest ten
    // lessons is little practice still.
    EXPECT_EQ(motivi(alunno(r.riepilogo(), "Conti Aldo")),
              std::vector<Motivo>{Motivo::PocoEsercizio});
    EXPECT_EQ(alunno(r.riepilogo(), "Rossi Mario").battuteUltime, 36) << "the latest by time";
}

struct CasoQuartili {
    std::vector<double> valori;
    Quartili attesi;
};

TEST(DaSeguire, QuartilesBetweenRanks)
{
    const CasoQuartili casi[] = {
        {{}, {0, 0, 0}},
        {{7}, {7, 7, 7}},
        {{4, 1, 3, 2}, {1.75, 2.5, 3.25}},
        {{1, 2, 3, 4, 100}, {2, 3, 4}},
    };
    for (const auto& c : casi) {
        const auto q = QuartiliDi(c.valori);
        EXPECT_DOUBLE_EQ(q.primo, c.attesi.primo);
        EXPECT_DOUBLE_EQ(q.mediana, c.attesi.mediana);
        EXPECT_DOUBLE_EQ(q.terzo, c.attesi.terzo);
    }
}

// Each rule at the edges of its thresholds.
TEST(DaSeguire, EachRuleAtItsThresholds)
{
    const SoglieDaSeguire s;
    struct Caso {
        const char* nome;
        std::optional<Segnalazione> esito;
        bool segnalato;
    };
    const Caso casi[] = {
        {"absence not counted when N is 0", Assente(50, 20250101, {0}), false},
        {"11 at one level", Fermo(2, 11, 4, s), false},
        {"12 at one level, class ahead", Fermo(2, 12, 4, s), true},
        {"12 at one level, class there too", Fermo(2, 12, 2, s), false},
        {"twice the median and 4 more", TroppiErrori(3, {3, 30, 8}, 4, 3, s), true},
        {"twice a small median is not much", TroppiErrori(3, {3, 30, 4}, 2, 3, s), false},
        {"too few exercises", TroppiErrori(3, {2, 30, 20}, 4, 3, s), false},
        {"too few classmates", TroppiErrori(3, {3, 30, 20}, 4, 2, s), false},
        {"the key-masher", BattuteImpossibili(5, 304, 1675, 4, 20260212, s), true},
        {"a careless but real exercise", BattuteImpossibili(1, 20, 30, 4, 20260212, s), false},
        {"a level without a bank", BattuteImpossibili(42, 20, 39, 4, 20260212, s), false},
    };
    for (const auto& c : casi)
        EXPECT_EQ(c.esito.has_value(), c.segnalato) << c.nome;
    EXPECT_EQ(GiorniTra(20240228, 20240301), 2); // a leap year
    EXPECT_EQ(GiorniTra(20260108, 20251225), -14);
}

} // namespace
} // namespace tastiella
