// SPDX-License-Identifier: GPL-3.0-or-later
#include "registro/Obiettivi.h"

#include "common/FileSistema.h"
#include "registro/Alunni.h"
#include "registro/SalvaFile.h"

#include <charconv>
#include <cstring>
#include <vector>

namespace tastiella {
namespace {

constexpr std::string_view kLivello = "livello", kSettimana = "settimana";

// Always returns at least one field: an empty line gives one empty field, so leggiTesto may read
// c[0] without checking. A trailing tab adds an empty last field, so "a\tb\t" gives {"a","b",""}.
std::vector<std::string_view> campi(std::string_view linea)
{
    std::vector<std::string_view> out;
    for (;;) {
        const auto tab = linea.find('\t');
        out.push_back(linea.substr(0, tab));
        if (tab == std::string_view::npos)
            return out;
        linea.remove_prefix(tab + 1);
    }
}

// A figure from `minimo` to `massimo` written in digits alone; empty says
// "not set". False for anything else.
bool numero(std::string_view s, int minimo, int massimo, std::optional<int>& out)
{
    // Only spaces are trimmed here; tabs never reach this function because campi has already split
    // on them.
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    // Reset first, so an empty field or a rejected one leaves no value behind.
    out.reset();
    if (s.empty())
        return true;
    int n = 0;
    const auto [fine, errore] = std::from_chars(s.data(), s.data() + s.size(), n);
    // from_chars accepts a leading '-', so the explicit check refuses "-0", which would otherwise
    // pass a minimum of 0. A trailing character ("12a") fails the end check, and an overflow fails
    // through errore.
    if (errore != std::errc() || fine != s.data() + s.size() || s.front() == '-' || n < minimo ||
        n > massimo)
        return false;
    out = n;
    return true;
}

std::string cifra(const std::optional<int>& n)
{
    return n ? std::to_string(*n) : std::string();
}

std::string senzaTab(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    return out;
}

} // namespace

bool ObiettiviDi::vuoto() const
{
    // The name does not count: an entry with a name but no figures is empty, and pulisci removes
    // it.
    return livelli.empty() && !minutiSettimana;
}

void Obiettivi::leggiTesto(std::string_view testo)
{
    // Cleared first, so the text read replaces every earlier target rather than adding to them.
    di_.clear();
    PerOgniRiga(testo, [&](std::string_view linea) {
        const auto c = campi(linea);
        std::optional<int> livello, battute, errori, minuti;
        // A level line needs 4 or 5 fields and a level that is actually written; battute and
        // errori may be empty. For example, "livello\t3\t\t5" sets level 3 for the class with
        // errors 5 and no speed. Comment lines and unknown lines match neither branch and are
        // skipped.
        if (c[0] == kLivello && c.size() >= 4 && c.size() <= 5 &&
            numero(c[1], 1, kMassimoLivello, livello) && livello &&
            numero(c[2], 1, kMassimoBattute, battute) && numero(c[3], 0, kMassimoErrori, errori))
            imposta(c.size() == 5 ? c[4] : std::string_view(), *livello, {battute, errori});
        else if (c[0] == kSettimana && c.size() >= 2 && c.size() <= 3 &&
                 numero(c[1], 1, kMassimoMinuti, minuti))
            impostaMinuti(c.size() == 3 ? c[2] : std::string_view(), minuti);
    });
}

std::string Obiettivi::testo() const
{
    std::string t = "# Registro di Tastiella: obiettivi dell'insegnante.\n"
                    "# Ogni riga, con un Tab tra un campo e l'altro:\n"
                    "#   livello, il livello, battute al minuto almeno, errori per esercizio al "
                    "massimo[, alunno]\n"
                    "#   settimana, minuti di esercizio a settimana[, alunno]\n"
                    "# Un campo vuoto: il valore proposto dal registro. Senza alunno: tutta la "
                    "classe.\n";
    // di_ is ordered by folded name, so the class entry, with the empty key, is written before any
    // pupil's.
    for (const auto& [chiave, d] : di_) {
        // Tabs and line breaks in a name become spaces, so the line reads back as the same fields;
        // the class entry gets no name field.
        const auto chi = d.nome.empty() ? std::string() : "\t" + senzaTab(d.nome);
        for (const auto& [livello, o] : d.livelli)
            t += std::string(kLivello) + '\t' + std::to_string(livello) + '\t' + cifra(o.battute) +
                 '\t' + cifra(o.errori) + chi + '\n';
        if (d.minutiSettimana)
            t += std::string(kSettimana) + '\t' + cifra(d.minutiSettimana) + chi + '\n';
    }
    return t;
}

const ObiettiviDi* Obiettivi::di(std::string_view nome) const
{
    const auto it = di_.find(ChiaveAlunno(nome));
    return it == di_.end() ? nullptr : &it->second;
}

ObiettiviDi& Obiettivi::voce(std::string_view nome)
{
    // operator[] creates the entry when it is missing; pulisci removes it again if nothing ends up
    // in it.
    auto& d = di_[ChiaveAlunno(nome)];
    // The latest spelling the teacher chose names the pupil in the file.
    d.nome = NomeVisibile(nome);
    return d;
}

void Obiettivi::pulisci(const std::string& chiave)
{
    // Dropping empty entries keeps testo from writing them and lets di return nullptr for them.
    if (const auto it = di_.find(chiave); it != di_.end() && it->second.vuoto())
        di_.erase(it);
}

void Obiettivi::imposta(std::string_view nome, int livello, const ObiettivoImpostato& o)
{
    const auto chiave = ChiaveAlunno(nome);
    // A name of spaces alone is no pupil: it is not the class either.
    if (chiave.empty() != NomeVisibile(nome).empty() || livello < 1 || livello > kMassimoLivello)
        return;
    auto& d = voce(nome);
    // A target with both figures empty clears that level.
    if (o.vuoto())
        d.livelli.erase(livello);
    else
        d.livelli[livello] = o;
    pulisci(chiave);
}

void Obiettivi::impostaMinuti(std::string_view nome, std::optional<int> minuti)
{
    const auto chiave = ChiaveAlunno(nome);
    if (chiave.empty() != NomeVisibile(nome).empty())
        return;
    // nullopt clears the weekly minutes.
    voce(nome).minutiSettimana = minuti;
    pulisci(chiave);
}

Obiettivi LeggiObiettivi(const std::filesystem::path& cartella, EsitoApertura* esito)
{
    Obiettivi o;
    const auto letto =
        LeggiFilePiccolo(cartella / std::string(Obiettivi::kFile), Obiettivi::kMassimo);
    o.leggiTesto(letto.byte);
    // esito is written only when the caller asked for it.
    if (esito)
        *esito = letto.esito;
    return o;
}

std::string ScriviObiettivi(FileSistema& fs, const std::filesystem::path& cartella,
                            const Obiettivi& obiettivi)
{
    return SalvaFileDellaClasse(fs, cartella / std::string(Obiettivi::kFile), obiettivi.testo());
}

} // namespace tastiella
