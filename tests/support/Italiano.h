// SPDX-License-Identifier: GPL-3.0-or-later
// Messages as the Italian reader sees them, to compare with a whole list.
#pragma once

#include "common/Messaggio.h"

#include <string>
#include <vector>

namespace tastiella {

inline std::vector<std::string> Italiano(const std::vector<Messaggio>& messaggi)
{
    std::vector<std::string> out;
    for (const auto& m : messaggi)
        out.push_back(m.italiano());
    return out;
}

} // namespace tastiella
