// SPDX-License-Identifier: GPL-3.0-or-later
// What the game needs from the world outside: time, chance, the event loop,
// sound devices and simple dialogs. The program passes real implementations
// (platform/), tests pass simulated ones (tests/support/), so a whole exercise
// can be played in simulated time.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tastiella {

// Local calendar date and time of day.
struct DataOra {
    int anno = 0, mese = 0, giorno = 0;
    int ora = 0, minuto = 0, secondo = 0;
    bool operator==(const DataOra&) const = default;
    // In the order of time.
    bool operator<(const DataOra& b) const
    {
        const int a1[] = {anno, mese, giorno, ora, minuto, secondo};
        const int b1[] = {b.anno, b.mese, b.giorno, b.ora, b.minuto, b.secondo};
        for (int i = 0; i < 6; ++i)
            if (a1[i] != b1[i])
                return a1[i] < b1[i];
        return false;
    }
};

class Orologio {
public:
    virtual ~Orologio() = default;
    // Monotonic seconds from an arbitrary origin: motion and waits use this,
    // so a change of the wall clock or midnight never disturbs them.
    virtual double monotono() const = 0;
    // Seconds since local midnight, with fractions: used to reseed chance.
    virtual double secondiDaMezzanotte() const = 0;
    // Local date and time, for the status bar and the result rows.
    virtual DataOra adesso() const = 0;
};

// One random source for the whole run.
class Casuale {
public:
    virtual ~Casuale() = default;
    // Uniform in [0, 1).
    virtual double rnd() = 0;
    // Mixes a seed into the state (the earlier state is kept in part, so two
    // reseeds with the same clock reading still give different draws).
    virtual void randomize(double seme) = 0;
};

// The single interface thread's event loop, seen from code that runs long
// inside a handler. Every wait sleeps until the next event, timer or frame.
class CicloEventi {
public:
    virtual ~CicloEventi() = default;
    // Handle the events already pending, without waiting.
    virtual void eventiPendenti() = 0;
    // Handle events, sleeping until the next display frame is due.
    virtual void attendiFotogramma() = 0;
    // Handle events, sleeping until the monotonic clock reaches the instant.
    virtual void attendiFino(double istanteMonotono) = 0;
    // Handle events, sleeping until a handler calls sveglia() or the clock
    // reaches the instant: what a still picture waits on.
    virtual void attendiSveglia(double istanteMonotono) { attendiFino(istanteMonotono); }
    // Ends the attendiSveglia in progress at once; ignored when none is.
    virtual void sveglia() {}
};

// A media player device bound to one sound file, driven by command words:
// "Open", "Play", "Prev", "Stop", "Pause". Commands return at once and never
// fail loudly; a missing file or no audio output leaves the device silent.
class DispositivoMci {
public:
    virtual ~DispositivoMci() = default;
    virtual void FileName(const std::string& nome) = 0;
    virtual void Command(const std::string& comando) = 0;
    // Completion: 1 when a play reached the end of the file, 2 superseded,
    // 4 aborted, 8 failed. Delivered on the interface thread.
    virtual void OnDone(std::function<void(int notifyCode)> gestore) = 0;
};

// Modal dialogs. Titles default to the application title, Tastiella.
class Dialoghi {
public:
    virtual ~Dialoghi() = default;
    // Returns the answer, or nothing when the box was cancelled or closed.
    virtual std::optional<std::string>
    InputBox(const std::string& prompt, const std::string& titolo, const std::string& proposta) = 0;
    // An OK-only message box; returns when it is closed.
    virtual void MsgBox(const std::string& testo) = 0;
};

} // namespace tastiella
