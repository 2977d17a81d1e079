// SPDX-License-Identifier: GPL-3.0-or-later
// The register judges as a teacher would, over a class that plays three
// times a week and comes back from a 20-day holiday (tests/registro/
// giudizio, written by its genera.py): targets per level, errors rising,
// little practice, absence counted in the class's lessons.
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

namespace fs = std::filesystem;

const fs::path kGiudizio = TASTIELLA_GIUDIZIO_PROVA;

using test::alunno;
using test::motivi;

std::string parole(const RiepilogoAlunno& a)
{
    std::string s;
    for (const auto& x : a.segnalazioni)
        s += x.parole.italiano() + "; ";
    return s;
}

struct CasoAlunno {
    const char* nome;
    std::vector<Motivo> motivi;
    const char* parole; // the reasons, in part
};

// The five pupils a teacher must be shown, and the one back from the
// holiday who must not be; the classmates play steadily and are not flagged.
TEST(Giudizio, FlagsEachPupilOfTheClassForItsReason)
{
    Registro r(kGiudizio);
    r.aggiorna();
    const auto classe = r.riepilogo();
    ASSERT_EQ(classe.size(), 14u);
    const CasoAlunno attesi[] = {
        {"Lenti Paolo",
         {Motivo::SottoObiettivo},
         "38 B/m al livello 10: obiettivo 77, la classe 116 (ultimi 3 esercizi tutti sotto)"},
        {"Sala Giulia",
         {Motivo::ErroriInAumento},
         "errori in aumento: 6,0 per esercizio nelle ultime 3 settimane di lezione, 2,0 nelle 3 "
         "prima"},
        {"Poli Marco",
         {Motivo::PocoEsercizio},
         "poco esercizio: 0,9 esercizi per lezione nelle ultime 10 lezioni della classe, la "
         "classe 2,7"},
        {"Tocci Ivo", {Motivo::BattuteImpossibili}, "250 B/m con 900 errori il 17/12/2025"},
        {"Via Dario",
         {Motivo::Assente},
         "assente da 5 lezioni della classe (ultimo esercizio il 10/12/2025)"},
        // Back first on 9 January: the newest row of the folder.
        {"Rientro Sofia", {}, ""},
        {"Rossi Mario", {}, ""},
        {"Fontana Irene", {}, ""},
    };
    for (const auto& c : attesi) {
        SCOPED_TRACE(c.nome);
        const auto& a = alunno(classe, c.nome);
        EXPECT_EQ(motivi(a), c.motivi) << parole(a);
        EXPECT_NE(parole(a).find(c.parole), std::string::npos) << parole(a);
    }
    FiltroRegistro solo;
    solo.soloDaSeguire = true;
    EXPECT_EQ(r.riepilogo(solo).size(), 5u);
}

struct CasoAssenza {
    const char* nome;
    FiltroRegistro filtro;
    std::vector<std::string> assenti; // with how many lessons, in part
};

FiltroRegistro filtro(int livello, std::optional<int> al, int lezioni = 3)
{
    FiltroRegistro f;
    f.livello = livello;
    f.al = al;
    f.soglie.lezioniAssenza = lezioni;
    return f;
}

// Holidays are no lessons: after 20 days without one, the first row back
// flags only the pupil who had been missing before them.
TEST(Giudizio, AbsenceCountsTheClassLessonsNotTheDays)
{
    Registro r(kGiudizio);
    r.aggiorna();
    const CasoAssenza casi[] = {
        {"first row back after the holiday", filtro(0, std::nullopt), {"Via Dario: 5"}},
        {"the last day before it", filtro(0, 20251219), {"Via Dario: 4"}},
        {"one lesson missed is not yet absence", filtro(0, 20251212), {}},
        // Every pupil who went on to level 10 played at level 9 too: played
        // is played, at whatever level.
        {"under a level filter", filtro(9, std::nullopt), {"Via Dario: 5"}},
        {"a single lesson, said so", filtro(0, 20251212, 1), {"Via Dario: ultima"}},
        {"off", filtro(0, std::nullopt, 0), {}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        std::vector<std::string> assenti;
        for (const auto& a : r.riepilogo(c.filtro))
            for (const auto& s : a.segnalazioni)
                if (s.motivo == Motivo::Assente) {
                    const auto t = s.parole.italiano();
                    const bool una = t.find("ultima lezione") != std::string::npos;
                    assenti.push_back(a.nome + ": " + (una ? "ultima" : t.substr(11, 1)));
                }
        EXPECT_EQ(assenti, c.assenti);
    }
}

void scrivi(const fs::path& file, const std::string& testo)
{
    std::ofstream(file, std::ios::binary) << testo;
}

// The teacher's targets, for the class and for one pupil, replace what the
// register proposes; a pupil's own stands over the class's.
TEST(Giudizio, TargetsSetByTheTeacherReplaceTheProposedOnes)
{
    test::CartellaTemporanea cartella;
    fs::copy_file(kGiudizio / "DatiLett.csv", cartella.percorso() / "DatiLett.csv");
    Registro r(cartella.percorso());
    r.aggiorna();
    const auto proposti = r.obiettiviPer({});
    ASSERT_EQ(proposti.size(), 10u);
    EXPECT_EQ(proposti[9].livello, 10);
    EXPECT_EQ(proposti[9].proposto, (Obiettivo{77, 6}));
    EXPECT_EQ(proposti[9].inVigore, proposti[9].proposto);

    scrivi(cartella.percorso() / "Registro-obiettivi.txt", "livello\t10\t120\t\n"
                                                           "livello\t10\t30\t\tLENTI  paolo\n"
                                                           "settimana\t60\n");
    EXPECT_TRUE(r.aggiorna());
    const auto classe = r.riepilogo();
    // Nobody reached 120 in all three latest exercises: every pupil at
    // level 10 is below it now, but Paolo, whose own target is 30.
    EXPECT_TRUE(alunno(classe, "Lenti Paolo").segnalazioni.empty())
        << parole(alunno(classe, "Lenti Paolo"));
    EXPECT_EQ(motivi(alunno(classe, "Rossi Mario")), std::vector<Motivo>{Motivo::SottoObiettivo});
    EXPECT_NE(parole(alunno(classe, "Rossi Mario")).find("obiettivo 120"), std::string::npos);

    const auto paolo = r.obiettiviPer("lenti paolo");
    EXPECT_EQ(paolo[9].classe.battute, 120);
    EXPECT_EQ(paolo[9].alunno.battute, 30);
    EXPECT_EQ(paolo[9].inVigore, (Obiettivo{30, 6}));
    EXPECT_EQ(r.minutiSettimana("lenti paolo").inVigore(), 60);
}

std::string ritratto(const std::vector<RiepilogoAlunno>& classe)
{
    std::string s;
    for (const auto& a : classe)
        s += a.nome + ": " + parole(a) + "\n";
    return s;
}

// Rows appended while the window is open, in a week the class already had
// lessons in: the flags are what a register reading the folder afresh
// gives, though only the pupils the rows touch are gone through again.
TEST(Giudizio, RowsAppendedGiveTheFlagsAFreshReadGives)
{
    test::CartellaTemporanea cartella;
    fs::copy_file(kGiudizio / "DatiLett.csv", cartella.percorso() / "DatiLett.csv");
    Registro r(cartella.percorso());
    r.aggiorna();
    ASSERT_EQ(motivi(alunno(r.riepilogo(), "Sala Giulia")),
              std::vector<Motivo>{Motivo::ErroriInAumento});
    {
        // Giulia back on 9 January, careful again; Dario back too.
        std::ofstream f(cartella.percorso() / "DatiLett.csv", std::ios::binary | std::ios::app);
        for (int i = 0; i < 20; ++i)
            f << RigaCsv({"Sala Giulia", " Tastiella Liv10", 115, 1, 4},
                         {2026, 1, 9, 9, 10 + i, 0});
        f << RigaCsv({"Via Dario", " Tastiella Liv10", 112, 2, 4}, {2026, 1, 9, 9, 30, 0});
    }
    r.aggiorna();
    Registro nuovo(cartella.percorso());
    nuovo.aggiorna();
    EXPECT_EQ(ritratto(r.riepilogo()), ritratto(nuovo.riepilogo()));
    EXPECT_TRUE(alunno(r.riepilogo(), "Sala Giulia").segnalazioni.empty());
    EXPECT_TRUE(alunno(r.riepilogo(), "Via Dario").segnalazioni.empty());
}

struct CasoRegola {
    const char* nome;
    std::optional<Segnalazione> esito;
    bool segnalato;
};

// Each new rule at the edges of its thresholds.
TEST(Giudizio, EachRuleAtItsThresholds)
{
    const SoglieDaSeguire s;
    const ErroriPeriodo tre{{3, 2, 3, 3}, {0.04, 0.03, 0.04, 0.04}};
    const ErroriPeriodo sei{{6, 6, 7, 5}, {0.08, 0.08, 0.09, 0.07}};
    const CasoRegola casi[] = {
        {"two exercises below are too few", SottoObiettivo(10, {38, 39}, 75, 114, s), false},
        {"three below", SottoObiettivo(10, {38, 39, 37}, 75, 114, s), true},
        {"one of three at the target", SottoObiettivo(10, {38, 75, 37}, 75, 114, s), false},
        {"errors all above", ErroriSopraObiettivo(4, {7, 8, 9}, 6, 3, s), true},
        {"errors, one at the target", ErroriSopraObiettivo(4, {7, 6, 9}, 6, 3, s), false},
        {"errors doubled and 3 more", ErroriInAumento(tre, sei, s), true},
        {"doubled but only 2 more",
         ErroriInAumento({{1, 2, 2, 2}, {0.02, 0.03, 0.03, 0.03}},
                         {{4, 4, 4, 4}, {0.06, 0.06, 0.06, 0.06}}, s),
         false},
        {"longer phrases, not more errors per letter",
         ErroriInAumento(tre, {{6, 6, 7, 5}, {0.06, 0.06, 0.07, 0.05}}, s), false},
        {"three exercises are too few", ErroriInAumento(tre, {{6, 6, 7}, {0.08, 0.08, 0.09}}, s),
         false},
        {"one exercise a lesson, the class three", PocoEsercizio(10, 10, 3, 12, s), true},
        {"just half the class", PocoEsercizio(15, 10, 3, 12, s), false},
        {"four lessons are too few to tell", PocoEsercizio(1, 4, 3, 12, s), false},
        {"too few classmates", PocoEsercizio(1, 10, 3, 2, s), false},
        {"two lessons missed", Assente(2, 20251210, s), false},
        {"three lessons missed", Assente(3, 20251210, s), true},
    };
    for (const auto& c : casi)
        EXPECT_EQ(c.esito.has_value(), c.segnalato) << c.nome;
}

struct CasoProposto {
    const char* nome;
    int livello;
    std::vector<double> battute, errori;
    Obiettivo atteso;
};

// What the register proposes is readable: the table where the class is too
// small to tell, else the slower pupils of the class, never far from the
// middle and never below the table.
TEST(Giudizio, TheProposedTargetComesFromTheClassAndTheTable)
{
    const CasoProposto casi[] = {
        {"four pupils: the table alone", 10, {100, 110, 120, 130}, {1, 2, 3, 9}, {40, 6}},
        // Lower quartile 105.5, two thirds of the median 74; upper quartile
        // of errors 2.75, one and a half times the median 3, the table 6.
        {"close-knit class", 10, {38, 104, 110, 112, 115, 118}, {1, 2, 2, 2, 3, 3}, {74, 6}},
        {"spread-out class: the lower quartile",
         5,
         {20, 30, 40, 90, 100, 110, 120},
         {2, 4, 6, 8, 10, 12, 14},
         {35, 12}},
        {"slow class: never below the table", 10, {20, 25, 30, 30, 35}, {1, 1, 1, 1, 1}, {40, 6}},
        {"a level the game no longer has", 12, {}, {}, {40, 6}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(ObiettivoProposto(c.livello, c.battute, c.errori, {}), c.atteso);
    }
}

} // namespace
} // namespace tastiella
