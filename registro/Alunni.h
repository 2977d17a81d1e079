// SPDX-License-Identifier: GPL-3.0-or-later
// Who is who in a class's results: pupils type their names as they please
// ("Rossi Mario", "rossi  mario", "ROSSI MARIO"), so names are compared once
// folded; and the teacher can say that two different names are one pupil.
#pragma once

#include "results/LeggiFile.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tastiella {

class FileSistema;

// The name folded for comparing: small letters, accents and other marks
// taken off the letters, runs of spaces made one, no space at either end.
// UTF-8 in and out.
std::string ChiaveAlunno(std::string_view nome);

// The name as shown: runs of spaces made one, no space at either end.
std::string NomeVisibile(std::string_view nome);

// Two pupils whose names look like one pupil's, for the teacher to confirm.
struct Doppione {
    std::string chiavePrimo, chiaveSecondo; // folded
    std::string primo, secondo;             // as shown
    std::string perche;                     // "stesse lettere in altro ordine"
};
// Pairs among (folded name, shown name): the same letters in another order
// ("Luca Bianchi", "Bianchi Luca"), one name the beginning of the other
// ("Neri Carl", "Neri Carla"), or one letter apart ("Verdi Ana", "Verdi
// Anna"), for names of five letters or more.
std::vector<Doppione>
PossibiliDoppioni(const std::vector<std::pair<std::string, std::string>>& nomi);

// The teacher's merges: "this name is the same pupil as that one". Kept in a
// small UTF-8 file beside the results, so every machine of the class sees
// the same pupils; the result files themselves are never touched.
class Unioni {
public:
    static constexpr std::string_view kFile = "Registro-unioni.txt";
    // Some twenty thousand merges: a larger file is no teacher's, and is
    // not read.
    static constexpr std::size_t kMassimo = 1 << 20;

    // Reads the file's text; lines that say nothing are skipped.
    void leggiTesto(std::string_view testo);
    std::string testo() const;

    // From now on `unito` is the pupil `resta`. Merging a name into itself,
    // or into a name that is already merged into it, changes nothing.
    void unisci(std::string_view unito, std::string_view resta);
    // Every merge into or out of this pupil is undone.
    void separa(std::string_view nome);

    // The folded name of the pupil that this folded name belongs to.
    std::string risolvi(const std::string& chiave) const;

    // Pairs (merged name, name that stays), as written.
    const std::vector<std::pair<std::string, std::string>>& coppie() const { return coppie_; }

private:
    // The pairs folded once, for risolvi: it is asked for every spelling of
    // a school's names.
    void piegaCoppie();
    std::vector<std::pair<std::string, std::string>> coppie_, chiavi_;
};

// The merges of a course folder; none when the file is missing or is
// refused (a link, a FIFO, larger than Unioni::kMassimo...), which `esito`
// then tells.
// The lines of a teachers' file of the class (merges, targets), as an
// editor may have saved it: without line ends or byte-order mark, empty and
// comment ("#") lines left out.
void PerOgniRiga(std::string_view testo, const std::function<void(std::string_view)>& riga);

Unioni LeggiUnioni(const std::filesystem::path& cartella, EsitoApertura* esito = nullptr);
// Replaces the file whole (a new file renamed over the old), so a reader on
// another machine sees either the old merges or the new ones. Returns an
// Italian reason when it could not, empty on success; the old file is then
// untouched.
std::string ScriviUnioni(FileSistema& fs, const std::filesystem::path& cartella,
                         const Unioni& unioni);

} // namespace tastiella
