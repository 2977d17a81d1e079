// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a result table read back by the register: the reader
// never fails, numbers its lines in order, and reading the file in two
// steps (a first part, then the rest appended) finds the same rows as
// reading it whole, and so does reading it in small parts. Pupils' folded
// names fold to themselves.
//
// Input: first byte: where to cut (as a share of the rest) and which table
// (its low bit); then the bytes of the file.

#include "registro/Alunni.h"
#include "results/Lettura.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "Fuzz.h"

namespace fs = std::filesystem;
using namespace tastiella;

namespace {

const fs::path& cartella()
{
    static const fs::path c = cartellaFuzz("fuzz-lettura");
    return c;
}

void scrivi(const fs::path& file, const std::string& byte, bool accoda)
{
    std::ofstream f(file, std::ios::binary | (accoda ? std::ios::app : std::ios::trunc));
    f << byte;
}

struct Lettura {
    std::vector<std::string> righe; // name and line number
    std::vector<std::uint64_t> illeggibili;
};

void aggiungi(Lettura& l, const Letti& letti)
{
    for (const auto& r : letti.righe)
        l.righe.push_back(r.nome + '@' + std::to_string(r.riga));
    l.illeggibili.insert(l.illeggibili.end(), letti.illeggibili.begin(), letti.illeggibili.end());
    // Rows given before and now known to be torn copies become unreadable.
    for (const auto riga : letti.ritirate) {
        std::erase_if(
            l.righe, [&](const std::string& r) { return r.ends_with('@' + std::to_string(riga)); });
        l.illeggibili.push_back(riga);
    }
    std::sort(l.illeggibili.begin(), l.illeggibili.end());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n)
{
    if (n < 1)
        return 0;
    const auto formato = (dati[0] & 1) ? FormatoRisultati::Csv : FormatoRisultati::Testo;
    const std::string byte(reinterpret_cast<const char*>(dati) + 1, n - 1);
    const std::size_t taglio = byte.size() * (dati[0] >> 1) / 127;
    const fs::path file = cartella() / "DatiLett";

    scrivi(file, byte, false);
    LettoreRisultati intero(file, formato);
    Lettura tutto;
    const auto letti = intero.leggi();
    aggiungi(tutto, letti);
    std::uint64_t ultima = 0;
    for (const auto& r : letti.righe) {
        CONTROLLA(r.riga > ultima);
        ultima = r.riga;
        CONTROLLA(ChiaveAlunno(ChiaveAlunno(r.nome)) == ChiaveAlunno(r.nome));
    }
    CONTROLLA(intero.posizione() <= byte.size());

    // A quoted line end joins CSV lines only once the next line is there, so
    // the two-step property holds for the text table and for unquoted CSV.
    if (formato == FormatoRisultati::Testo || byte.find('"') == std::string::npos) {
        scrivi(file, byte.substr(0, taglio), false);
        LettoreRisultati aPezzi(file, formato);
        Lettura due;
        aggiungi(due, aPezzi.leggi());
        scrivi(file, byte.substr(taglio), true);
        const auto resto = aPezzi.leggi();
        CONTROLLA(!resto.daCapo);
        aggiungi(due, resto);
        CONTROLLA(due.righe == tutto.righe);
        CONTROLLA(due.illeggibili == tutto.illeggibili);
        CONTROLLA(aPezzi.posizione() == intero.posizione());
    }

    // Read in small parts, as a large file is: the same as read whole.
    scrivi(file, byte, false);
    LettoreRisultati inParti(file, formato);
    Lettura parti;
    for (;;) {
        const auto l = inParti.leggi(1 + (dati[0] >> 2));
        aggiungi(parti, l);
        if (!l.altro)
            break;
    }
    CONTROLLA(parti.righe == tutto.righe);
    CONTROLLA(parti.illeggibili == tutto.illeggibili);
    CONTROLLA(inParti.posizione() == intero.posizione());
    return 0;
}
