// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the result tables back, as every copy of the game has written
// them: Windows-1252 or UTF-8, CR LF or LF, CSV fields bare or quoted, names
// defused with a leading apostrophe. A line that is no row of the table
// (torn, cut short, foreign) is skipped and its number kept; nothing stops
// the reading. The reader is incremental: it remembers how far it read and
// reads only what was appended since. The tables lie in a folder the pupils
// can write, so a table is read as a file a pupil may have made: never
// through a link, never a FIFO or a device, never larger than a bound, a
// line never longer than a bound, and in parts of a few MiB.
#pragma once

#include "common/ContaTasti.h"
#include "common/Servizi.h"
#include "results/LeggiFile.h"
#include "results/MemoriaGrande.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tastiella {

enum class FormatoRisultati { Testo, Csv, Tasti };

// A table larger than this is no class's, nor a whole school's over many
// years (a row is about 60 bytes: this is some 17 million rows): it is not
// read, and the reason is told.
inline constexpr std::uint64_t kMassimoTabella = std::uint64_t{1} << 30;
// A line longer than this is no row (the longest, of "DatiTasti.csv", is a
// few KiB): it is unreadable, and skipped without being held whole.
inline constexpr std::size_t kMassimoLinea = 64 << 10;

// What "DatiTasti.csv" tells of an exercise beyond the other two tables.
// Flat, as the row lists it: a school's year holds a million of them, and
// the register sums them as they are read.
struct TastiLetti {
    int secondi = 0;
    int battute = 0;
    // A letter asked for, by its Windows-1252 code: the places that asked
    // for it and the wrong keys typed there.
    struct Lettera {
        int codice = 0, chiesta = 0, sbagliata = 0;
        bool operator==(const Lettera&) const = default;
    };
    // A key typed in a letter's place and how often: the few most frequent
    // of each letter, as the row names them.
    struct Tasto {
        int lettera = 0, tasto = 0, volte = 0;
        bool operator==(const Tasto&) const = default;
    };
    std::vector<Lettera> lettere;
    std::vector<Tasto> confusioni;
};

// One row as read. Texts are UTF-8.
struct RigaRisultato {
    std::string nome;      // as written, without its padding or its defusing apostrophe
    std::string esercizio; // e.g. " Tastiella Liv3"
    int livello = 0;       // the number after the exercise's prefix
    int battuteMinuto = 0;
    int errori = 0;
    int frasi = 0; // "Avanzamento": phrases played
    DataOra quando;
    std::uint64_t riga = 0;          // line number in the file, from 1
    std::optional<TastiLetti> tasti; // a row of "DatiTasti.csv" (battuteMinuto is then 0)
};

// One line of the table, without its line end, made into a row; nothing
// for a header line or a line that is no row. `riga` is left 0.
std::optional<RigaRisultato> LeggiRigaTesto(std::string_view linea);
// One CSV record (its line ends inside quotes kept), the same way.
std::optional<RigaRisultato> LeggiRigaCsv(std::string_view record);
// One record of "DatiTasti.csv", the same way.
std::optional<RigaRisultato> LeggiRigaTasti(std::string_view record);
// A key's name in "DatiTasti.csv" ("a", "_", "Esc", "#59") as its code;
// nothing for a name that is none.
std::optional<int> CodiceTasto(std::string_view nome);

// Whether the line is the table's header, which is skipped without a word.
bool EIntestazione(std::string_view linea, FormatoRisultati formato);

// What one call to Lettore::leggi found.
struct Letti {
    // The file was read from its start again (it shrank or was replaced):
    // everything read before must be forgotten.
    bool daCapo = false;
    std::vector<RigaRisultato> righe;
    // Lines that are no row, by number.
    std::vector<std::uint64_t> illeggibili;
    // The last line has no line end yet: perhaps a row being written. It is
    // read again next time; until then it counts as unreadable.
    std::optional<std::uint64_t> codaIncompleta;
    // Rows given by an earlier call that turned out to be torn copies: a
    // later row of the same pupil, exercise and moment begins with all
    // their bytes. They are to be forgotten and counted unreadable.
    std::vector<std::uint64_t> ritirate;
    // The read stopped at its limit: more is there to read.
    bool altro = false;
    // Rows read by the call, kept in `righe` or given to the caller.
    std::size_t quante = 0;
};

class LettoreRisultati {
public:
    LettoreRisultati(std::filesystem::path file, FormatoRisultati formato);

    // Reads what was appended since the last call (the whole file the first
    // time), or about `massimoByte` of it, so a large file can be read in
    // parts that each hold little memory. A missing file reads as empty; so
    // does one that is refused (a link, a FIFO, a folder, too large), which
    // esito() then tells. Only memory running out throws.
    Letti leggi(std::size_t massimoByte = SIZE_MAX);
    // The same, each row given to `ogniRiga` as it is read instead of kept:
    // a large table is read with no row held. A torn copy is then always
    // taken back through Letti::ritirate, even one given in this call.
    using OgniRiga = std::function<void(const RigaRisultato&)>;
    Letti leggi(std::size_t massimoByte, const OgniRiga& ogniRiga);

    const std::filesystem::path& file() const { return file_; }
    FormatoRisultati formato() const { return formato_; }
    bool esiste() const { return esiste_; }
    // How the last call found the file: read, missing, or refused and why.
    const EsitoApertura& esito() const { return esito_; }
    // Bytes read up to the end of the last complete line (or into a line
    // too long to be a row, which is skipped as it goes).
    std::uint64_t posizione() const { return posizione_; }

private:
    // One part of the file from posizione_, about `parte` bytes; true when
    // it reached the end of the file.
    bool leggiParte(const FileInLettura& f, std::uint64_t dimensione, std::size_t parte,
                    Letti& letti, const OgniRiga& ogniRiga);
    bool saltaLunga(const FileInLettura& f, std::uint64_t dimensione, std::size_t parte);
    // Remembers the bytes just consumed, to recognise the file next time.
    void ricorda(std::string_view consumati);
    void ricomincia();
    // The rows of a part, where their bytes lie in it: each looked up among
    // those read before (all at once, so the table's memory is fetched ahead).
    struct RigaDaTracciare {
        std::uint64_t chiave;
        std::uint32_t riga;
        std::uint32_t inizio, lunghezza;
    };
    static std::uint64_t chiaveTraccia(const RigaRisultato& r);
    void ritiraCopieStrappate(const FileInLettura& f, const std::vector<RigaDaTracciare>& nuove,
                              std::string_view byte, Letti& letti, bool date);
    RigaRisultato riga_; // the row being read, its strings reused
    // Where a line lies in the part (a part is a few MiB at most).
    struct Linea {
        std::uint32_t inizio, fine; // fine: just past the line feed
        bool lunga;
    };
    TabellaGrande<char> parte_;
    std::vector<Linea> linee_;
    std::vector<RigaDaTracciare> daTracciare_;

    std::filesystem::path file_;
    FormatoRisultati formato_;
    bool esiste_ = false;
    EsitoApertura esito_;
    std::uint64_t posizione_ = 0;
    std::uint64_t lineeLette_ = 0;
    // Where the table of rows was last sized for the whole file: sized
    // again each time the reading has come twice as far.
    std::uint64_t stimaDa_ = 0;
    // posizione_ is inside a line too long to be a row, already counted
    // unreadable: what follows up to its line end is skipped.
    bool dentroLunga_ = false;
    // Who the file was, its first bytes and the bytes just before
    // posizione_, to notice a file replaced or rewritten under the same name.
    std::uint64_t dispositivo_ = 0, inode_ = 0;
    std::string inizio_, impronta_;
    // Every row read, by its pupil, exercise and moment: its line number,
    // to know a torn copy when the whole row comes after it: the earlier
    // row's bytes, read again, are the start of the later one's. A flat
    // table of 8-byte slots, at most three quarters full, keyed by 32 bits
    // of hash; two rows alike in them are told apart by their bytes.
    struct Traccia {
        std::uint32_t marca = 0; // 0: a free slot
        std::uint32_t riga = 0;
    };
    // Where some lines start (line, byte), one every few hundred, to find
    // a line's bytes again.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> punti_;
    std::uint64_t doveRiga(const FileInLettura& f, std::uint64_t riga) const;
    std::size_t posto(std::uint32_t marca) const;
    Traccia& traccia(std::uint32_t marca);
    void allarga(std::size_t posti);
    TabellaGrande<Traccia> tracce_;
    std::size_t tracceUsate_ = 0;
};

} // namespace tastiella
