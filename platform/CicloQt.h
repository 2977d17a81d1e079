// SPDX-License-Identifier: GPL-3.0-or-later
// The interface thread's event loop seen from a long handler: waits handle
// events, sleeping between them, until a timer's time has come.
#pragma once

#include "common/Servizi.h"

namespace tastiella {

class CicloQt final : public CicloEventi {
public:
    explicit CicloQt(const Orologio& orologio, double fotogrammiAlSecondo = 60);

    void eventiPendenti() override;
    // Frames keep a steady beat: each is due one period after the previous
    // one; after a long stall the beat starts again from now.
    void attendiFotogramma() override;
    void attendiFino(double istanteMonotono) override;
    void attendiSveglia(double istanteMonotono) override;
    void sveglia() override;

private:
    void dormiFino(double istante);

    const Orologio& orologio_;
    double periodo_;
    double prossimo_ = 0;
    bool* svegliata_ = nullptr; // set to end the attendiSveglia in progress
};

} // namespace tastiella
