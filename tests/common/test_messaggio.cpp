// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Messaggio.h"

#include <gtest/gtest.h>

namespace tastiella {
namespace {

struct CasoComponi {
    const char* nome;
    const char* modello;
    std::vector<std::string> valori;
    const char* atteso;
};

TEST(Componi, FillsEachMarkOnceAndLeavesTheRestAsWritten)
{
    // Each case runs through both Componi and Messaggio::italiano, which must agree. In "%10-%1"
    // the mark reads two digits and takes the tenth value, j, not the first value followed by 0. A
    // value that looks like a mark, "%2", is put in as text and is not read again.
    const CasoComponi casi[] = {
        {"in order",
         "%1: riga %2 illeggibile",
         {"DatiLett.csv", "13"},
         "DatiLett.csv: riga 13 illeggibile"},
        {"a translation may reorder",
         "line %2 of %1",
         {"DatiLett.csv", "13"},
         "line 13 of DatiLett.csv"},
        {"a percent sign that is no mark", "%1 (%2%)", {"a", "50"}, "a (50%)"},
        {"a value is never read as a mark", "%1 e %2", {"%2", "b"}, "%2 e b"},
        {"two digits", "%10-%1", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}, "j-a"},
        {"a mark without its value stays", "%1 %3 %0", {"a"}, "a %3 %0"},
        {"a mark at the very end", "fine %", {}, "fine %"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Componi(c.modello, c.valori), c.atteso);
        EXPECT_EQ((Messaggio{"Prova", c.modello, c.valori}.italiano()), c.atteso);
    }
}

} // namespace
} // namespace tastiella
