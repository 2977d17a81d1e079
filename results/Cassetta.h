// SPDX-License-Identifier: GPL-3.0-or-later
// A class folder where pupils never write the tables: each finished result
// is dropped, as a file of its own, into the folder's drop ("consegne"),
// where a pupil's account can create files but cannot list, read, rename or
// remove anyone else's (write and search without read, sticky). The
// teachers gather the drops into the tables (Raccolta). A drop holds the
// same text as a journal entry.
#pragma once

#include "common/FileSistema.h"
#include "results/Accoda.h"
#include "results/Giornale.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tastiella {

inline constexpr std::string_view kCartellaConsegne = "consegne";
// A drop is written under a hidden name first and made visible whole.
inline constexpr char kInizioProvvisorio = '.';

// A drop larger than this is no result of the game.
inline constexpr std::int64_t kMassimoConsegna = 64 * 1024;
// One gathered drop as the archive keeps it.
struct Consegna {
    std::string nome;    // the drop's file name
    unsigned uid = 0;    // the account that dropped it (the file's owner)
    std::string account; // its name when it was gathered, if known
    std::int64_t ricevuta = 0;
    Risultato risultato;
    DataOra fine; // when its exercise ended, from its rows
};

// A drop's bytes as a result: the text of a journal entry whose rows are a
// whole result of the game (one row of each table, all of one exercise,
// each whole and on one line), under a name the game gives to the account
// `uid` that owns the file. Nothing otherwise, and `motivo` says why.
std::optional<Consegna> EsaminaConsegna(std::string_view nome, unsigned uid, std::string_view testo,
                                        std::string& motivo);

// Whether the rows are a whole result of the game: one row of each table
// (the keys' table may be missing), all of one exercise, each whole and on
// one line. When it ended, or nothing and why not.
std::optional<DataOra> ControllaRisultato(const Risultato& r, std::string& motivo);

// The drop of the course folder `corso` (a prefix, as a journal entry names
// it), when it has one the game may trust: a real folder (not a link)
// owned by whoever owns the course folder itself, so a pupil of an open
// folder cannot make one to catch the classmates' results. Nothing when
// there is none; `motivo` says why one that is there is not used.
std::optional<std::filesystem::path> CassettaDelCorso(FileSistema& fs, std::string_view corso,
                                                      std::string& motivo);

// The name a journal entry is dropped under: its own name (which begins
// with the moment the exercise ended, so names sort oldest first), the
// account's number, and a fingerprint of the result that nobody who cannot
// read it can guess; `altro` > 0 gives the further names tried when a
// classmate took that one first.
std::string NomeConsegna(std::string_view nomeVoce, unsigned uid, std::string_view testo,
                         int altro = 0);
// The account number a drop's name claims; nothing for a name of no drop.
std::optional<unsigned> UtenteDelNome(std::string_view nome);

// Drops one journal entry: written under a hidden name, flushed, renamed
// to its own name, read back. A drop already there under that name and of
// this account is this very result, delivered before a crash: nothing is
// written twice. Ok, or the first failure's reason.
EsitoAccoda ImbucaRisultato(FileSistema& fs, const std::filesystem::path& cassetta,
                            std::string_view nomeVoce, const Risultato& r);

} // namespace tastiella
