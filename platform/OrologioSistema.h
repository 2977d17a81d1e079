// SPDX-License-Identifier: GPL-3.0-or-later
// The real clock: monotonic seconds for motion and waits, local time for
// the status bar, the reseed and the result rows.
#pragma once

#include "common/Servizi.h"

namespace tastiella {

class OrologioSistema final : public Orologio {
public:
    double monotono() const override;
    double secondiDaMezzanotte() const override;
    DataOra adesso() const override;
};

} // namespace tastiella
