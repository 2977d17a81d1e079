// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the register's own files: the merges file in the course folder,
// and the reports and exports the teacher saves. A pupil may have planted a
// link, a FIFO or a half-made file at the name (the course folder is theirs
// to write too, and a name there can be guessed), so a file is never
// written in place: its bytes go to a new file created beside it, under a
// name nobody can know beforehand and without following a link, are
// flushed, and the new file is renamed over the name. A rename replaces a
// link itself, never what it points to; a reader sees the old file or the
// new one, never a part.
#pragma once

#include "common/FileSistema.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace tastiella {

// `permessi` as FileSistema::apri gives them to a new file. On failure the
// file by that name is as it was, and nothing is left beside it.
EsitoSostituzione SalvaFile(FileSistema& fs, const std::filesystem::path& file,
                            std::string_view contenuto, unsigned permessi);

// A teachers' file of the class (merges, targets) written the same way,
// group-writable so every teacher's account can change it: empty when it is
// in place (even if the folder could not be flushed), else the reason.
std::string SalvaFileDellaClasse(FileSistema& fs, const std::filesystem::path& file,
                                 std::string_view contenuto);

} // namespace tastiella
