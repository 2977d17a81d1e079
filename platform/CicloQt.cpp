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
    double resta = istante - orologio_.monotono();
    if (resta <= 0) {
        eventiPendenti();
        return;
    }
    // A timer may wake a fraction of a millisecond early: sleep the rest.
    while (resta > 0) {
        QEventLoop ciclo;
        QTimer sveglia;
        sveglia.setTimerType(Qt::PreciseTimer);
        sveglia.setSingleShot(true);
        QObject::connect(&sveglia, &QTimer::timeout, &ciclo, &QEventLoop::quit);
        sveglia.start(static_cast<int>(std::ceil(resta * 1000)));
        ciclo.exec();
        resta = istante - orologio_.monotono();
    }
}

void CicloQt::attendiSveglia(double istante)
{
    const double resta = istante - orologio_.monotono();
    if (resta <= 0) {
        eventiPendenti();
        return;
    }
    QEventLoop ciclo;
    QTimer sveglia;
    // Nothing moves: a late wake by a few milliseconds shows nowhere.
    sveglia.setTimerType(Qt::CoarseTimer);
    sveglia.setSingleShot(true);
    QObject::connect(&sveglia, &QTimer::timeout, &ciclo, &QEventLoop::quit);
    sveglia.start(static_cast<int>(std::ceil(resta * 1000)));
    QEventLoop* const prima = attesa_;
    attesa_ = &ciclo;
    ciclo.exec();
    attesa_ = prima;
}

void CicloQt::sveglia()
{
    if (attesa_)
        attesa_->quit();
}

} // namespace tastiella
