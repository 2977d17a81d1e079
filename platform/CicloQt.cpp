// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CicloQt.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cmath>

namespace tastiella {

CicloQt::CicloQt(const Orologio& orologio, double fotogrammiAlSecondo)
    : orologio_(orologio), periodo_(1.0 / fotogrammiAlSecondo)
{
}

void CicloQt::eventiPendenti()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void CicloQt::attendiFotogramma()
{
    const double adesso = orologio_.monotono();
    prossimo_ += periodo_;
    if (prossimo_ < adesso - periodo_ || prossimo_ > adesso + periodo_)
        prossimo_ = adesso + periodo_;
    dormiFino(prossimo_);
}

void CicloQt::attendiFino(double istante)
{
    dormiFino(istante);
}

void CicloQt::dormiFino(double istante)
{
    if (istante - orologio_.monotono() <= 0) {
        eventiPendenti();
        return;
    }
    // The timer only wakes the thread; nothing has to quit a loop, which
    // would cost the thread a wake of its own. A timer may fire a fraction
    // of a millisecond early, and a handler run meanwhile may have slept
    // with one of its own: it is armed again for the rest.
    QTimer sveglia;
    sveglia.setTimerType(Qt::PreciseTimer);
    sveglia.setSingleShot(true);
    for (double resta; (resta = istante - orologio_.monotono()) > 0;) {
        if (!sveglia.isActive())
            sveglia.start(static_cast<int>(std::ceil(resta * 1000)));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void CicloQt::attendiSveglia(double istante)
{
    if (istante - orologio_.monotono() <= 0) {
        eventiPendenti();
        return;
    }
    QTimer sveglia;
    // Nothing moves: a late wake by a few milliseconds shows nowhere.
    sveglia.setTimerType(Qt::CoarseTimer);
    sveglia.setSingleShot(true);
    sveglia.start(static_cast<int>(std::ceil((istante - orologio_.monotono()) * 1000)));
    bool svegliata = false;
    bool* const prima = svegliata_;
    svegliata_ = &svegliata;
    while (!svegliata && sveglia.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    svegliata_ = prima;
}

void CicloQt::sveglia()
{
    if (svegliata_)
        *svegliata_ = true;
}

} // namespace tastiella
