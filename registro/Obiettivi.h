// SPDX-License-Identifier: GPL-3.0-or-later
// The teacher's targets: per level, the speed a pupil should reach and the
// errors they should stay within, for the whole class or for one pupil; and
// the minutes of practice a week. Kept in a small UTF-8 file beside the
// merges, so every teacher's machine judges the class alike; what the file
// does not say, the register proposes from the class itself (Classe.h).
#pragma once

#include "results/LeggiFile.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tastiella {

class FileSistema;

// What the teacher set at one level; an empty figure is the register's own.
struct ObiettivoImpostato {
    std::optional<int> battute; // at least this many B/m
    std::optional<int> errori;  // at most this many errors per exercise
    bool vuoto() const { return !battute && !errori; }
    bool operator==(const ObiettivoImpostato&) const = default;
};

// The targets of the class (nome empty) or of one pupil.
struct ObiettiviDi {
    std::string nome; // as the teacher chose it; empty for the class
    std::map<int, ObiettivoImpostato> livelli;
    std::optional<int> minutiSettimana;
    bool vuoto() const;
    bool operator==(const ObiettiviDi&) const = default;
};

class Obiettivi {
public:
    static constexpr std::string_view kFile = "Registro-obiettivi.txt";
    // Far more than a class's targets: a larger file is no teacher's, and
    // is not read.
    static constexpr std::size_t kMassimo = 1 << 20;
    // What a line may hold; anything outside is no target and is skipped.
    static constexpr int kMassimoBattute = 1000, kMassimoErrori = 1000;
    static constexpr int kMassimoMinuti = 7 * 24 * 60;
    static constexpr int kMassimoLivello = 99;

    // Reads the file's text; lines that say nothing are skipped, and of two
    // lines about one figure the later stands.
    void leggiTesto(std::string_view testo);
    std::string testo() const;

    // By folded name ("" for the class), as written; a pupil's name is
    // folded and resolved through the merges by whoever reads them.
    const std::map<std::string, ObiettiviDi>& tutti() const { return di_; }
    // The class's (nome empty) or a pupil's, none when nothing is set.
    const ObiettiviDi* di(std::string_view nome) const;

    // Sets or, with an empty figure, clears; `nome` empty for the class.
    void imposta(std::string_view nome, int livello, const ObiettivoImpostato& o);
    void impostaMinuti(std::string_view nome, std::optional<int> minuti);

private:
    ObiettiviDi& voce(std::string_view nome);
    void pulisci(const std::string& chiave);
    std::map<std::string, ObiettiviDi> di_;
};

// The targets of a course folder; none when the file is missing or is
// refused (a link, a FIFO, larger than Obiettivi::kMassimo...: the folder
// is the pupils' to write too), which `esito` then tells. Never blocks,
// never follows a link.
Obiettivi LeggiObiettivi(const std::filesystem::path& cartella, EsitoApertura* esito = nullptr);
// Replaces the file whole, as the merges file is; an Italian reason on
// failure, empty on success (the old file then untouched).
std::string ScriviObiettivi(FileSistema& fs, const std::filesystem::path& cartella,
                            const Obiettivi& obiettivi);

} // namespace tastiella
