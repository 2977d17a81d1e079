// SPDX-License-Identifier: GPL-3.0-or-later
#include "registro/Alunni.h"

#include "common/FileSistema.h"
#include "common/Messaggio.h"
#include "common/Testo.h"
#include "registro/SalvaFile.h"
#include "results/Righe.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace tastiella {
namespace {

// Any control character or ASCII space (tab and line ends included), DEL, the no-break space,
// U+2000 to U+200B and the ideographic space all count as spaces, so a pasted name folds like a
// typed one.
bool spazio(char32_t c)
{
    return c <= 0x20 || c == 0x7F || c == 0xA0 || (c >= 0x2000 && c <= 0x200B) || c == 0x3000;
}

// Where a character of a name in plain letters (NomeSenzaSegni) folds to:
// small letters, and the accents written for an apostrophe ("D`Amico",
// "D´Amico") one. The transliteration has made the curly ones plain.
void piega(char32_t c, std::string& out)
{
    // Only ASCII capitals are lowered here; every other character goes back out as UTF-8 through
    // Codifica, so the key relies on NomeSenzaSegni having already made the letters plain.
    if (c >= 'A' && c <= 'Z')
        out += static_cast<char>(c - 'A' + 'a');
    else if (c == 0x60 || c == 0xB4)
        out += '\'';
    else
        Codifica(c, out);
}

// Runs of spaces made one, none at the ends; each other character through f.
template <class F> std::string ripulito(std::string_view nome, F f)
{
    std::string out;
    bool spazioInSospeso = false;
    // Decodifica gives the bytes the character took. A space only sets a flag, and only once
    // something is written, so leading spaces vanish, a run becomes one space written before the
    // next character, and trailing ones never appear: "  Rossi \t Mario " gives "Rossi Mario".
    for (std::size_t i = 0; i < nome.size();) {
        char32_t c = 0;
        i += Decodifica(nome, i, c);
        if (spazio(c)) {
            spazioInSospeso = !out.empty();
            continue;
        }
        if (spazioInSospeso)
            out += ' ';
        spazioInSospeso = false;
        f(c, out);
    }
    return out;
}

// The merges file splits a line at a tab and ends it at a newline, so a name holding either would
// shift or cut its pair when read back.
std::string senzaTab(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    return out;
}

} // namespace

std::string ChiaveAlunno(std::string_view nome)
{
    return ripulito(NomeSenzaSegni(nome), piega);
}

std::string NomeVisibile(std::string_view nome)
{
    return ripulito(nome, [](char32_t c, std::string& out) { Codifica(c, out); });
}

namespace {

// Pairs where either name, spaces left out, has fewer than five characters are never offered.
constexpr std::size_t kLettereMinime = 5;

std::string soloLettere(const std::string& chiave)
{
    std::string s;
    for (char c : chiave)
        if (c != ' ')
            s += c;
    return s;
}

// At most one letter added, removed or changed.
bool unaLetteraDiDistanza(const std::string& a, const std::string& b)
{
    // The shorter string goes first. Past the common beginning, equal lengths skip one byte in
    // each and unequal ones skip one in b only: "verdiana" and "verdianna" share "verdian", then
    // "a" matches "a".
    if (a.size() > b.size())
        return unaLetteraDiDistanza(b, a);
    if (b.size() - a.size() > 1)
        return false;
    std::size_t i = 0;
    while (i < a.size() && a[i] == b[i])
        ++i;
    if (a.size() == b.size())
        return a.compare(i + 1, std::string::npos, b, i + 1, std::string::npos) == 0;
    return a.compare(i, std::string::npos, b, i + 1, std::string::npos) == 0;
}

} // namespace

std::vector<Doppione>
PossibiliDoppioni(const std::vector<std::pair<std::string, std::string>>& nomi)
{
    std::vector<Doppione> out;
    // Each pair is compared once, the earlier name first; equal keys are already one pupil. The
    // first test that holds gives the reason: "neri carl" and "neri carla" differ when sorted, so
    // they fall to the beginning test, which uses the keys with their spaces.
    for (std::size_t i = 0; i < nomi.size(); ++i)
        for (std::size_t j = i + 1; j < nomi.size(); ++j) {
            const auto& a = nomi[i].first;
            const auto& b = nomi[j].first;
            if (a == b)
                continue;
            auto la = soloLettere(a), lb = soloLettere(b);
            if (std::min(la.size(), lb.size()) < kLettereMinime)
                continue;
            const char* perche = nullptr;
            auto ordinata = [](std::string s) {
                std::sort(s.begin(), s.end());
                return s;
            };
            if (ordinata(la) == ordinata(lb))
                perche = DA_TRADURRE("Alunni", "stesse lettere in altro ordine");
            else if (a.starts_with(b) || b.starts_with(a))
                perche = DA_TRADURRE("Alunni", "un nome è l'inizio dell'altro");
            else if (unaLetteraDiDistanza(la, lb))
                perche = DA_TRADURRE("Alunni", "una lettera di differenza");
            if (perche)
                out.push_back({a, b, nomi[i].second, nomi[j].second, perche});
        }
    return out;
}

// Lines end at '\n' only. A trailing '\r' is cut, so CRLF files read alike, and the UTF-8
// byte-order mark is taken off any line starting with it. A line of spaces is still passed on.
void PerOgniRiga(std::string_view testo, const std::function<void(std::string_view)>& riga)
{
    std::size_t i = 0;
    while (i < testo.size()) {
        auto fine = testo.find('\n', i);
        if (fine == std::string_view::npos)
            fine = testo.size();
        auto linea = testo.substr(i, fine - i);
        i = fine + 1;
        if (!linea.empty() && linea.back() == '\r')
            linea.remove_suffix(1);
        if (linea.substr(0, 3) == "\xEF\xBB\xBF")
            linea.remove_prefix(3);
        if (!linea.empty() && linea.front() != '#')
            riga(linea);
    }
}

void Unioni::leggiTesto(std::string_view testo)
{
    coppie_.clear();
    PerOgniRiga(testo, [&](std::string_view linea) {
        // Anything after the first tab, further tabs included, is the remaining name; NomeVisibile
        // turns those tabs into spaces. Duplicate pairs are kept, and risolvi follows the first.
        const auto tab = linea.find('\t');
        if (tab == std::string_view::npos)
            return;
        const auto unito = NomeVisibile(linea.substr(0, tab));
        const auto resta = NomeVisibile(linea.substr(tab + 1));
        if (!ChiaveAlunno(unito).empty() && !ChiaveAlunno(resta).empty())
            coppie_.emplace_back(unito, resta);
    });
    piegaCoppie();
}

void Unioni::piegaCoppie()
{
    // chiavi_ matches coppie_ pair for pair; each change to coppie_ must end here, or risolvi
    // reads stale keys.
    chiavi_.clear();
    for (const auto& [unito, resta] : coppie_)
        chiavi_.emplace_back(ChiaveAlunno(unito), ChiaveAlunno(resta));
}

std::string Unioni::testo() const
{
    std::string t = "# Registro di Tastiella: alunni uniti dall'insegnante.\n"
                    "# Ogni riga: il nome unito, un Tab, il nome che resta.\n";
    for (const auto& [unito, resta] : coppie_)
        t += senzaTab(unito) + '\t' + senzaTab(resta) + '\n';
    return t;
}

std::string Unioni::risolvi(const std::string& chiave) const
{
    // At most one step per pair, so any loop ends. With a->b and b->c, "a" gives c; with a->b and
    // b->a, the step back to "a" is refused and b is given.
    std::string k = chiave;
    // A chain A -> B -> C ends at C; a loop written by hand ends where it
    // would repeat itself.
    for (std::size_t passi = 0; passi < chiavi_.size(); ++passi) {
        bool trovato = false;
        for (const auto& [unito, resta] : chiavi_) {
            if (unito == k) {
                if (resta == chiave)
                    return k;
                k = resta;
                trovato = true;
                break;
            }
        }
        if (!trovato)
            break;
    }
    return k;
}

void Unioni::unisci(std::string_view unito, std::string_view resta)
{
    const auto ku = ChiaveAlunno(unito);
    const auto kr = ChiaveAlunno(resta);
    // Two names already leading to the same pupil are left alone, so a->b followed by b->a never
    // closes a loop.
    if (ku.empty() || kr.empty() || risolvi(ku) == risolvi(kr))
        return;
    // A name has one place to go: a newer merge replaces an older one.
    std::erase_if(coppie_, [&](const auto& c) { return ChiaveAlunno(c.first) == ku; });
    coppie_.emplace_back(NomeVisibile(unito), NomeVisibile(resta));
    piegaCoppie();
}

void Unioni::separa(std::string_view nome)
{
    const auto k = ChiaveAlunno(nome);
    // Only pairs naming this pupil directly go: with a->b->c, separating a leaves b merged into c.
    std::erase_if(coppie_, [&](const auto& c) {
        return ChiaveAlunno(c.first) == k || ChiaveAlunno(c.second) == k;
    });
    piegaCoppie();
}

Unioni LeggiUnioni(const std::filesystem::path& cartella, EsitoApertura* esito)
{
    Unioni u;
    const auto letto = LeggiFilePiccolo(cartella / std::string(Unioni::kFile), Unioni::kMassimo);
    u.leggiTesto(letto.byte);
    if (esito)
        *esito = letto.esito;
    return u;
}

std::string ScriviUnioni(FileSistema& fs, const std::filesystem::path& cartella,
                         const Unioni& unioni)
{
    return SalvaFileDellaClasse(fs, cartella / std::string(Unioni::kFile), unioni.testo());
}

} // namespace tastiella
