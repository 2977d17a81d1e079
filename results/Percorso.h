// SPDX-License-Identifier: GPL-3.0-or-later
// "percorso.txt", in the working folder: its first line names the course
// folder as a prefix to which a result file's name is joined directly.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tastiella {

inline constexpr std::string_view kFilePercorso = "percorso.txt";
// What a new "percorso.txt" holds: 19 bytes.
inline constexpr std::string_view kPercorsoPredefinito = "C:\\CorsoComputer\\\r\n";

// File names are matched without regard to letter case, as on the systems
// the course folders are shared with: when nothing by the exact name exists,
// an entry of the same folder whose name differs only in the case of its
// letters A-Z is the file meant. Otherwise the name as given.
std::filesystem::path NomeEsistente(const std::filesystem::path& file);

// At start-up: creates "percorso.txt" with the default line when no file by
// that name exists. An existing one is left untouched; a failure (a
// read-only working folder) only means there is no file.
void CreaPercorso(const std::filesystem::path& cartellaLavoro);

// The bytes of a first line as text: UTF-8 when they are valid UTF-8 (a
// leading byte-order mark dropped), Windows-1252 otherwise.
std::string DecodificaPercorso(std::string_view byte);

// The first line of a configuration file's bytes, as UTF-8: UTF-16 with its
// byte-order mark (little or big endian, as Windows editors save
// "Unicode"), UTF-8, or Windows-1252. Nothing after the first line end.
std::string PrimaRigaTesto(std::string_view byte);

// The course-folder prefix, UTF-8, used as read: no trimming. Empty when the
// file is missing, empty or unreadable.
std::string LeggiPercorso(const std::filesystem::path& cartellaLavoro);

// Where the course folder is looked for besides the working folder.
struct CartelleCorso {
    // One line, as "percorso.txt": the course folder of every account and
    // every working folder of this machine that has no line of its own.
    std::filesystem::path percorsoSistema = "/etc/tastiella/percorso.txt";
    // The pupil's own course folder, when nothing names one for this system.
    std::filesystem::path corsoLocale;
};

// From the environment: $XDG_DATA_HOME/tastiella/CorsoComputer/ (by default
// ~/.local/share/tastiella/CorsoComputer/).
CartelleCorso CartelleCorsoPredefinite();

// Whether the line names a folder by a Windows drive letter ("C:\...").
bool PercorsoWindows(std::string_view riga);

// The prefix the game writes the result files with. The working folder's
// "percorso.txt" first line wins; when the file is missing or unreadable,
// the system-wide one. A Windows drive path, which names no folder here,
// means "nothing configured": the system-wide line if there is a usable one,
// otherwise the pupil's local course folder, created here. Memory running
// out is thrown, never taken for "nothing configured".
std::string PrefissoCorso(const std::filesystem::path& cartellaLavoro);
std::string PrefissoCorso(const std::filesystem::path& cartellaLavoro,
                          const CartelleCorso& cartelle);

// The result file prefix + nome, joined plainly, relative to the working
// folder unless the prefix is absolute. Where "\" is no folder separator of
// the system it becomes one, so "C:\CorsoComputer\" names a folder and never
// a file with backslashes in its name. Nothing when the prefix cannot name a
// file at all (a NUL byte).
std::optional<std::filesystem::path> FileNelCorso(const std::filesystem::path& cartellaLavoro,
                                                  std::string_view prefisso, std::string_view nome);

} // namespace tastiella
