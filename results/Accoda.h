// Appending to a file shared by a whole class: several pupils may finish at
// the same moment and write to the same course folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tastiella {

// Appends one row to the file, creating it when missing; an empty file gets
// the header first. The size test and the write happen under an exclusive
// lock on the file, and header and row go out in one write, so concurrent
// writers neither tear nor interleave rows and a new file gets one header.
// Never truncates, never creates folders, never follows a symbolic link as
// the last part of the name, writes only into a regular file.
// Returns whether everything was written; nothing is thrown.
bool AccodaRiga(const std::filesystem::path& file, std::string_view intestazione,
                std::string_view riga) noexcept;

// Creates the file with the given contents only if nothing by that name
// exists; an existing file (or link) is left untouched. Returns whether it
// created and wrote the whole file.
bool CreaSeManca(const std::filesystem::path& file, std::string_view contenuto) noexcept;

// The bytes of the file up to its first carriage return or line feed, at
// most `massimo` of them; nothing when it cannot be opened or is not a
// regular file.
std::optional<std::string> PrimaRiga(const std::filesystem::path& file,
                                     std::size_t massimo) noexcept;

} // namespace tastiella
