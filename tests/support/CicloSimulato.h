// SPDX-License-Identifier: GPL-3.0-or-later
// Simulated time for tests: a clock and an event loop in one. Waits advance
// the clock and deliver, in time order, the events a test scripted (keys,
// completions) and the ticks of periodic timers. Nothing sleeps, so a whole
// exercise plays in milliseconds.
#pragma once

#include "common/Servizi.h"

#include <functional>
#include <stdexcept>
#include <vector>

namespace tastiella::test {

class TempoEsaurito : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CicloSimulato : public Orologio, public CicloEventi {
public:
    // Starts at monotonic 0, which is `mezzanotte` seconds after midnight of
    // the given day.
    explicit CicloSimulato(double fotogramma = 1.0 / 60, double mezzanotte = 10 * 3600.0,
                           DataOra giorno = {2006, 3, 7, 0, 0, 0});

    // Orologio
    double monotono() const override { return t_; }
    double secondiDaMezzanotte() const override;
    DataOra adesso() const override;

    // CicloEventi
    void eventiPendenti() override;
    void attendiFotogramma() override;
    void attendiFino(double istante) override;
    void attendiSveglia(double istante) override;
    void sveglia() override;

    // Scripting.
    void alTempo(double istante, std::function<void()> azione);
    // A periodic timer, first due at `primo`; ticks overdue while the thread
    // was busy (see occupa) collapse into one.
    void ogni(double periodo, std::function<void()> azione, double primo);
    // The interface thread is busy for dt: time passes, nothing is handled.
    void occupa(double dt) { t_ += dt; }
    // Idle main loop for dt seconds.
    void avanza(double dt) { attendiFino(t_ + dt); }

    double fotogramma = 1.0 / 60;
    // A run that would pass this instant throws TempoEsaurito (a stuck test).
    double limite = 24 * 3600.0;
    int fotogrammiAttesi = 0;
    int eventiConsegnati = 0;
    // Waits of a still picture, and how many a sveglia() cut short.
    int attesePerSveglia = 0;
    int sveglieRicevute = 0;

private:
    struct Evento {
        double istante;
        long ordine;
        std::function<void()> azione;
    };
    struct Timer {
        double periodo;
        double prossimo;
        std::function<void()> azione;
    };
    // Delivers everything due up to `fino`, then leaves the clock there;
    // stops early, right after the handler that called sveglia(), when
    // `svegliabile`.
    void consegnaFino(double fino, bool svegliabile = false);
    bool prossimoDovuto(double fino, double& quando, int& quale);

    double t_ = 0;
    int attesaSvegliabile_ = 0; // nesting depth of attendiSveglia
    bool svegliato_ = false;
    double mezzanotte_;
    DataOra giorno_;
    long ordine_ = 0;
    std::vector<Evento> eventi_;
    std::vector<Timer> timer_;
};

} // namespace tastiella::test
