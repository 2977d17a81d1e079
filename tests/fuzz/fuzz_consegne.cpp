// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a file a pupil's account left in a class's drop: the
// gathering's check either sets it aside or takes a whole result of the
// game from it, whose rows are each one line of a known table, once, and
// which reads back the same when written again.
//
// Input: first byte chooses the drop's name (the game's, another account's,
// none of the game's), the rest is the file's content.

#include "results/Cassetta.h"
#include "results/Giornale.h"
#include "results/Raccolta.h"
#include "results/Righe.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "Fuzz.h"

using namespace tastiella;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n)
{
    if (n == 0)
        return 0;
    static const std::string nomi[] = {
        "20261214-090500-0000004242-000000-u1000-0123456789abcdef.risultato",
        "20261214-090500-0000004242-000000-u1001-0123456789abcdef.risultato", "DatiLett.csv",
        "-u1000-.risultato", "x-u1000-9.risultato"};
    const std::string& nome = nomi[dati[0] % std::size(nomi)];
    const std::string_view testo(reinterpret_cast<const char*>(dati + 1), n - 1);
    std::string motivo;
    const auto c = EsaminaConsegna(nome, 1000, testo, motivo);
    if (!c) {
        CONTROLLA(!motivo.empty()); // set aside, always with a reason the teacher can read
        return 0;
    }
    CONTROLLA(UtenteDelNome(nome) == 1000u);
    std::set<std::string> file;
    bool testoCsv[2] = {false, false};
    for (const RigaPerFile& r : c->risultato.righe) {
        CONTROLLA(file.insert(r.file).second);
        CONTROLLA(r.file == kFileTesto || r.file == kFileCsv || r.file == kFileTasti);
        testoCsv[0] = testoCsv[0] || r.file == kFileTesto;
        testoCsv[1] = testoCsv[1] || r.file == kFileCsv;
        const std::string_view riga = r.riga;
        CONTROLLA(riga.ends_with(kFineRiga) &&
                  riga.substr(0, riga.size() - 2).find_first_of("\r\n") == std::string_view::npos);
    }
    CONTROLLA(testoCsv[0] && testoCsv[1]);
    const auto ancora = LeggiTestoVoce(TestoVoce(c->risultato));
    CONTROLLA(ancora && ancora->righe == c->risultato.righe);
    return 0;
}
