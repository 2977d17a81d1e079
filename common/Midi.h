// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a Standard MIDI File for its length: the media device reports a
// tune's end from it when the sound output cannot tell.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace tastiella {

// Length in seconds of a Standard MIDI File, up to the latest end of its
// tracks, following its tempo changes. Nothing when the data is not a MIDI
// file or is cut short.
std::optional<double> DurataMidi(std::span<const std::uint8_t> dati);

} // namespace tastiella
