// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/CicloSimulato.h"

#include <cmath>
#include <string>

namespace tastiella::test {

CicloSimulato::CicloSimulato(double f, double mezzanotte, DataOra giorno)
    : fotogramma(f), mezzanotte_(mezzanotte), giorno_(giorno)
{
}

// The value wraps every day: for example, mezzanotte 36000 plus t_ 50400 gives 86400, which wraps
// to 0.
double CicloSimulato::secondiDaMezzanotte() const
{
    return std::fmod(mezzanotte_ + t_, 86400.0);
}

DataOra CicloSimulato::adesso() const
{
    const double assoluto = mezzanotte_ + t_;
    // Trace: with mezzanotte 36000 and t_ 54000, assoluto is 90000, so giorni is 1 and s is 3600,
    // which gives the next day at 01:00:00.
    const auto giorni = static_cast<int>(std::floor(assoluto / 86400.0));
    const auto s = static_cast<long>(std::floor(assoluto - giorni * 86400.0));
    DataOra d = giorno_;
    d.giorno += giorni; // tests stay within one month
    d.ora = static_cast<int>(s / 3600);
    d.minuto = static_cast<int>(s / 60 % 60);
    d.secondo = static_cast<int>(s % 60);
    return d;
}

// ordine_ only grows, so events scheduled for the same instant run in the order they were
// scheduled.
void CicloSimulato::alTempo(double istante, std::function<void()> azione)
{
    eventi_.push_back(Evento{istante, ordine_++, std::move(azione)});
}

// Timers are never removed; each one keeps ticking for the life of the loop.
void CicloSimulato::ogni(double periodo, std::function<void()> azione, double primo)
{
    timer_.push_back(Timer{periodo, primo, std::move(azione)});
}

// Picks the earliest entry due at or before fino. In quale, values below eventi_.size() index an
// event and higher values index a timer. A timer needs a strictly earlier instant to win, so an
// event at the same instant as a tick runs first. When nothing is due, quando is left at fino.
bool CicloSimulato::prossimoDovuto(double fino, double& quando, int& quale)
{
    quale = -1;
    quando = fino;
    long ordine = 0;
    for (std::size_t i = 0; i < eventi_.size(); ++i) {
        const auto& e = eventi_[i];
        if (e.istante <= fino &&
            (quale < 0 || e.istante < quando || (e.istante == quando && e.ordine < ordine))) {
            quando = e.istante;
            ordine = e.ordine;
            quale = static_cast<int>(i);
        }
    }
    for (std::size_t i = 0; i < timer_.size(); ++i) {
        const auto& tm = timer_[i];
        if (tm.prossimo <= fino && (quale < 0 || tm.prossimo < quando)) {
            quando = tm.prossimo;
            quale = static_cast<int>(eventi_.size() + i);
        }
    }
    return quale >= 0;
}

void CicloSimulato::consegnaFino(double fino, bool svegliabile)
{
    // The check runs before anything is delivered, so a stuck test fails without running more
    // handlers.
    if (fino > limite)
        throw TempoEsaurito("simulated time passed its limit at " + std::to_string(fino) + " s");
    double quando = 0;
    int quale = -1;
    while (prossimoDovuto(fino, quando, quale)) {
        // The clock never moves backwards: an event scheduled in the past runs at the current t_.
        if (quando > t_)
            t_ = quando;
        ++eventiConsegnati;
        if (quale < static_cast<int>(eventi_.size())) {
            // The action is moved out and erased before it is called, because the handler may add
            // events and reallocate eventi_.
            auto azione = std::move(eventi_[static_cast<std::size_t>(quale)].azione);
            eventi_.erase(eventi_.begin() + quale);
            azione(); // may nest waits of its own
        } else {
            auto& tm = timer_[static_cast<std::size_t>(quale) - eventi_.size()];
            // Overdue ticks collapse: the next one is the first due after now.
            tm.prossimo += tm.periodo;
            // Example: with periodo 1, prossimo 2 and t_ 5.5 after occupa, there is one tick at
            // 5.5, and prossimo steps to 3, 4, 5 and then 6.
            while (tm.prossimo <= t_)
                tm.prossimo += tm.periodo;
            auto azione = tm.azione; // the handler may add timers
            azione();
        }
        // A wakeup leaves the clock at the handler's instant rather than at fino.
        if (svegliabile && svegliato_)
            return;
    }
    // With no wakeup, the clock ends at fino even when nothing was due.
    if (fino > t_)
        t_ = fino;
}

void CicloSimulato::eventiPendenti()
{
    // Delivers only what is already due; the clock does not move.
    consegnaFino(t_);
}

void CicloSimulato::attendiFotogramma()
{
    ++fotogrammiAttesi;
    consegnaFino(t_ + fotogramma);
}

void CicloSimulato::attendiFino(double istante)
{
    // An instant in the past does not move the clock back.
    consegnaFino(istante > t_ ? istante : t_);
}

void CicloSimulato::attendiSveglia(double istante)
{
    ++attesePerSveglia;
    // The depth counter allows nested waits; the catch restores it when a handler or the time
    // limit throws.
    ++attesaSvegliabile_;
    svegliato_ = false;
    try {
        consegnaFino(istante > t_ ? istante : t_, true);
    } catch (...) {
        --attesaSvegliabile_;
        throw;
    }
    --attesaSvegliabile_;
    // Clearing the flag here keeps a wakeup received during this wait from cutting the next wait
    // short.
    svegliato_ = false;
}

void CicloSimulato::sveglia()
{
    // A sveglia() outside any attendiSveglia is ignored and is not kept for later.
    if (attesaSvegliabile_ > 0) {
        svegliato_ = true;
        ++sveglieRicevute;
    }
}

} // namespace tastiella::test
