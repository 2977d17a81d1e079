// SPDX-License-Identifier: GPL-3.0-or-later
// What the readers of the three tables share: the fields of a row cut out
// where they lie, its numbers, its date and its name made into a row. Used
// by results/Lettura*.cpp only.
#pragma once

#include "results/Lettura.h"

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

// The game writes Windows-1252; a copy saved again by an editor may be UTF-8.
void comeTesto(std::string& testo, std::string_view byte);
std::string comeTesto(std::string_view byte);
// A whole number, every byte of it; optionally after a label and followed
// only by fill spaces.
std::optional<int> numero(std::string_view campo, std::string_view etichetta = {});
// " Tastiella LivN": the level N.
std::optional<int> livelloDi(std::string_view esercizio);
// The name as the pupil typed it, without its defusing apostrophe.
void nomeLetto(std::string& nome, std::string_view byte);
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
