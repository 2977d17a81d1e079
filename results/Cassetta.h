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

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tastiella {

inline constexpr std::string_view kCartellaConsegne = "consegne";
// A drop is written under a hidden name first and made visible whole.
inline constexpr char kInizioProvvisorio = '.';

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
