// SPDX-License-Identifier: GPL-3.0-or-later
// The text of assets/frasi.txt, built into the program.
#pragma once

#include <string_view>

namespace tastiella {

extern const std::string_view kTestoFrasi;
// How many "[Livello N]" sections it holds.
extern const int kLivelliNelTesto;

} // namespace tastiella
