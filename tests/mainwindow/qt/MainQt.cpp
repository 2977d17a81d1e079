// SPDX-License-Identifier: GPL-3.0-or-later
// The test main of the main-window widget tests: an offscreen QApplication
// with the game's font substitutions, then every test.
#include "platform/Caratteri.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tastiella::InstallaSostituzioniCaratteri();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
