// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a percorso.txt and a pupil's name: the prefix is read
// and decoded, and the rows are formatted and appended to files in a private
// temporary folder (never where the prefix points), then checked.
//
// Input: first byte n, then n bytes of name (UTF-8 or not), then the bytes of
// percorso.txt.

#include "common/Testo.h"
#include "results/Accoda.h"
#include "results/Chiusura.h"
#include "results/FilePosix.h"
#include "results/Giornale.h"
#include "results/Percorso.h"
#include "results/Righe.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Fuzz.h"

namespace fs = std::filesystem;
using namespace tastiella;

namespace {

const fs::path& cartella()
{
    static const fs::path c = cartellaFuzz("fuzz-risultati");
    return c;
}

std::string leggi(const fs::path& f)
{
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Splits one CSV row (without its line end) into fields, undoing the quoting.
bool campi(const std::string& riga, std::vector<std::string>& out)
{
    std::string campo;
    bool virgolette = false, appenaChiuse = false, iniziato = false;
    for (std::size_t i = 0; i < riga.size(); ++i) {
        const char c = riga[i];
        if (virgolette) {
            if (c == '"') {
                if (i + 1 < riga.size() && riga[i + 1] == '"') {
                    campo += '"';
                    ++i;
                } else {
                    virgolette = false;
                    appenaChiuse = true;
                }
            } else {
                campo += c;
            }
        } else if (c == ';') {
            out.push_back(campo);
            campo.clear();
            appenaChiuse = iniziato = false;
        } else if (c == '"' && !iniziato) {
            virgolette = iniziato = true;
        } else {
            if (appenaChiuse || c == '"' || c == '\r' || c == '\n')
                return false;
            campo += c;
            iniziato = true;
        }
    }
    if (virgolette)
        return false;
    out.push_back(campo);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n)
{
    if (n == 0)
        return 0;
    const std::size_t lunghezzaNome = std::min<std::size_t>(dati[0], n - 1);
    const std::string nome(reinterpret_cast<const char*>(dati + 1), lunghezzaNome);
    const std::string percorso(reinterpret_cast<const char*>(dati + 1 + lunghezzaNome),
                               n - 1 - lunghezzaNome);

    // The prefix: valid UTF-8, no line end, and never longer than what was read.
    {
        std::ofstream(cartella() / "percorso.txt", std::ios::binary | std::ios::trunc) << percorso;
    }
    const std::string prefisso = LeggiPercorso(cartella());
    CONTROLLA(Utf8Valido(prefisso));
    CONTROLLA(prefisso.find_first_of("\r\n") == std::string::npos);
    const auto file = FileNelCorso(cartella(), prefisso, "DatiLett.txt");
    CONTROLLA(file.has_value() == (prefisso.find('\0') == std::string::npos));

    const EsitoEsercizio esito{nome, " Tastiella Liv3", 44, 2, 5};
    const DataOra quando{2006, 3, 7, 9, 5, 30};

    // The text row: always 91 characters and one line end.
    const std::string testo = RigaTesto(esito, quando);
    CONTROLLA(testo.size() == 93);
    CONTROLLA(testo.find_first_of("\r\n") == 91);

    // The CSV row: six fields, the name coming back whole (defused if needed).
    const std::string csv = RigaCsv(esito, quando);
    CONTROLLA(csv.size() >= 2 && csv.compare(csv.size() - 2, 2, "\r\n") == 0);
    std::vector<std::string> v;
    CONTROLLA(campi(csv.substr(0, csv.size() - 2), v));
    CONTROLLA(v.size() == 6);
    const std::string nome1252 = NomeCp1252(nome);
    const bool formula =
        !nome1252.empty() && std::string("=+-@\t\r").find(nome1252[0]) != std::string::npos;
    CONTROLLA(v[0] == (formula ? "'" : "") + Spazi(nome1252));
    for (char c : testo.substr(0, 91))
        CONTROLLA(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    CONTROLLA(v[1] == " Tastiella Liv3" && v[2] == "44" && v[3] == "2" && v[5] == "5");

    // Appending into the private folder: header then row, byte for byte.
    const fs::path txt = cartella() / "DatiLett.txt";
    const fs::path tcsv = cartella() / "DatiLett.csv";
    fs::remove(txt);
    fs::remove(tcsv);
    FilePosix f;
    BloccoCartella b(f, cartella() / "DatiLett.lock");
    CONTROLLA(b.preso());
    CONTROLLA(AccodaRiga(f, b, txt, FormatoTesto(), testo, false).ok);
    CONTROLLA(AccodaRiga(f, b, tcsv, FormatoCsv(), csv, false).ok);
    CONTROLLA(AccodaRiga(f, b, tcsv, FormatoCsv(), csv, false).ok);
    // Delivered again after a crash: found, not written twice.
    CONTROLLA(AccodaRiga(f, b, txt, FormatoTesto(), testo, true).giaPresente);
    // Every first line reads as text, whatever its encoding.
    CONTROLLA(Utf8Valido(PrimaRigaTesto(percorso)));
    CONTROLLA(leggi(txt) == IntestazioneTesto() + testo);
    CONTROLLA(leggi(tcsv) == IntestazioneCsv() + csv + csv);

    // The report keeps its fixed tail whatever the name.
    const std::string resoconto = TestoResoconto(nome, " Tastiella Liv3", 3, 44, 2);
    const std::string coda = "Battute/m :  44       \nErrori    :  2        \n";
    CONTROLLA(resoconto.size() > coda.size() &&
              resoconto.compare(resoconto.size() - coda.size(), coda.size(), coda) == 0);
    return 0;
}
