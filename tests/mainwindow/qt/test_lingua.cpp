// SPDX-License-Identifier: GPL-3.0-or-later
// The game under an English desktop (this test runs with LANG=en_US.UTF-8):
// with what the game installs at start, its window still speaks Italian, and
// so do the toolkit's own texts.
#include "mainwindow/qt/frmMain.h"
#include "platform/Italiano.h"
#include "tests/support/CartellaTemporanea.h"
#include "tests/support/CicloSimulato.h"
#include "tests/support/Finti.h"
#include "tests/support/FintiFinestra.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QTranslator>

#include <gtest/gtest.h>

namespace tastiella {
namespace {

TEST(LinguaDelGioco, StaysItalianUnderAnEnglishDesktop)
{
    ASSERT_EQ(QLocale::system().language(), QLocale::English) << "run with LANG=en_US.UTF-8";
    QTranslator traduzioneQt;
    ASSERT_TRUE(InstallaItaliano(traduzioneQt));

    test::CartellaTemporanea cartella;
    Dichiarazioni d;
    test::CicloSimulato ciclo;
    test::CasualeFinto casuale{{0.0}};
    test::DialoghiFinti dialoghi;
    test::MciFinto Mci33;
    std::vector<std::string> registro;
    frmMain f(ServiziPrincipale{
        .d = d,
        .orologio = ciclo,
        .casuale = casuale,
        .ciclo = ciclo,
        .dialoghi = dialoghi,
        .Mci33 = Mci33,
        .cartellaLavoro = cartella.percorso(),
        .ApriMixer = [] {},
        .Knob2_PositionChanged = [](std::int16_t) {},
        .creaEsercizio = [&](frmMain&) { return std::make_unique<test::EsercizioFinto>(registro); },
        .Termina = [] {}});
    f.Form_Load();

    QStringList menu;
    for (const QAction* a : f.menuBar()->actions())
        menu << a->text();
    EXPECT_EQ(menu.join(QLatin1Char(' ')).toStdString(), "File Modifica ?");
    EXPECT_EQ(f.findChild<QLabel*>(QStringLiteral("Label4"))->text().toStdString(), "Alunno :");
    const auto* livelli = f.findChild<QComboBox*>(QStringLiteral("LivelliCmb"));
    ASSERT_NE(livelli, nullptr);
    EXPECT_EQ(livelli->itemText(0).toStdString(), "Livello 1");
    // The name box's context menu, as the toolkit writes it.
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Undo").toStdString(), "Ann&ulla");
}

} // namespace
} // namespace tastiella
