// SPDX-License-Identifier: GPL-3.0-or-later
// What the readers of the three tables share: the fields of a row cut out
// where they lie, its numbers, its date and its name made into a row. Used
// by results/Lettura*.cpp only.
#pragma once

#include "results/Lettura.h"
#include "results/Righe.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tastiella::lettura {

inline constexpr std::string_view kBom = "\xEF\xBB\xBF";

inline std::string_view senzaBom(std::string_view s)
{
    if (s.substr(0, kBom.size()) == kBom)
        s.remove_prefix(kBom.size());
    return s;
}

inline std::string_view senzaSpaziFinali(std::string_view s)
{
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

inline std::string_view senzaSpaziIniziali(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    return s;
}

inline bool vuota(std::string_view s)
{
    return s.find_first_not_of(" \t\r") == std::string_view::npos;
}

// Whether every byte is plain ASCII and printable: then it is the same text
// in every encoding, and no byte of it has to be looked at again.
inline bool stampabile(std::string_view byte)
{
    unsigned char fuori = 0;
    for (const char c : byte) {
        const auto b = static_cast<unsigned char>(c);
        fuori |= static_cast<unsigned char>((b < 0x20) | (b >= 0x7F));
    }
    return fuori == 0;
}

// The game writes Windows-1252; a copy saved again by an editor may be UTF-8.
void comeTestoMisto(std::string& testo, std::string_view byte);
inline void comeTesto(std::string& testo, std::string_view byte)
{
    // A row's exercise or name is mostly the one of the row before.
    if (stampabile(byte)) {
        if (testo != byte)
            testo.assign(byte);
        return;
    }
    comeTestoMisto(testo, byte);
}
std::string comeTesto(std::string_view byte);

// A whole number, every byte of it; optionally after a label and followed
// only by fill spaces.
std::optional<int> numeroConEtichetta(std::string_view campo, std::string_view etichetta);
inline std::optional<int> numero(std::string_view campo, std::string_view etichetta = {})
{
    // Plain digits, as nearly every number of the tables is: at once.
    if (etichetta.empty() && !campo.empty() && campo.size() <= 9) {
        int v = 0;
        std::size_t i = 0;
        for (; i < campo.size() && campo[i] >= '0' && campo[i] <= '9'; ++i)
            v = v * 10 + (campo[i] - '0');
        if (i == campo.size())
            return v;
    }
    return numeroConEtichetta(campo, etichetta);
}

// " Tastiella LivN": the level N.
std::optional<int> livelloDi(std::string_view esercizio);
// The name as the pupil typed it: the apostrophe that kept it from being
// taken for a formula goes, and a control character shows as a space.
void nomeLettoMisto(std::string& nome, std::string_view byte);
inline void nomeLetto(std::string& nome, std::string_view byte)
{
    // A name the game wrote as typed: no apostrophe, no byte to change.
    if (!byte.empty() && byte.front() != kDisinnesco && stampabile(byte)) {
        if (nome != byte)
            nome.assign(byte);
        return;
    }
    nomeLettoMisto(nome, byte);
}
// The exercise, the numbers and the moment of a row into `r`; false when
// one of them is none.
bool completaRiga(RigaRisultato& r, std::string_view esercizio, std::string_view battute,
                  std::string_view errori, std::string_view dataOra, std::string_view frasi,
                  bool etichette);
// The fields of a CSV record: cut out where they lie when it holds no
// quote (every row the game writes), else unquoted into `copie`.
bool campi(std::string_view s, std::vector<std::string_view>& fuori,
           std::vector<std::string>& copie, bool& primoQuotato);

// One row of each table made into `r` (its strings and lists reused from
// row to row: a school's year is a million rows); false for a line that is
// no row.
bool leggiTesto(std::string_view linea, RigaRisultato& r);
bool leggiCsv(std::string_view record, RigaRisultato& r);
bool leggiTasti(std::string_view record, RigaRisultato& r);

template <bool (*Leggi)(std::string_view, RigaRisultato&)>
std::optional<RigaRisultato> unaRiga(std::string_view testo)
{
    RigaRisultato r;
    if (!Leggi(testo, r))
        return std::nullopt;
    return r;
}

} // namespace tastiella::lettura
