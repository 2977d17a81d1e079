// SPDX-License-Identifier: GPL-3.0-or-later
// Sends finished results to the course folder on a thread of its own. The
// course folder may be a share where another machine holds the lock for
// seconds, or a server that answers slowly: the window must not wait for
// it. What makes this safe is the journal: a result is written there,
// durably, on the caller's thread before anything else happens, so a
// delivery that is cut short (the program ends, the machine is switched
// off) only leaves it for the next start, which delivers it exactly once.
#pragma once

#include "results/Giornale.h"

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tastiella {

class Postino {
public:
    // How a delivery's outcome reaches whoever asked for it.
    using Esito = std::function<void(Salvataggio)>;
    // Runs a call on the thread that owns the window (the outcomes go
    // there, never onto the delivery thread).
    using Inoltra = std::function<void(std::function<void()>)>;

    Postino(AmbienteRisultati& a, std::filesystem::path cartellaLavoro, Inoltra inoltra);
    // Stops at the next safe point and waits for the thread.
    ~Postino();
    Postino(const Postino&) = delete;
    Postino& operator=(const Postino&) = delete;

    // At start-up: tidies what crashed writes left in the journal, then
    // delivers what earlier runs kept there; `fatto` learns whether any
    // result is still waiting (Conservato) or none is (Salvato).
    void ConsegnaAllAvvio(Esito fatto = nullptr);

    // Journals one finished exercise's result now, on the caller's thread,
    // and has everything the journal holds delivered, oldest first. `fatto`
    // gets the outcome for this result, through `inoltra`. When the journal
    // cannot be written, the rows get one direct try at the course folder.
    void Registra(const Risultato& r, const DataOra& fine, Esito fatto);

    // Asks the delivery under way to stop at its next safe point (waiting
    // for a lock, between two results) and waits for it at most `attesa`
    // seconds. False when it is still busy (a file call that does not
    // return): the caller may then end the process, which the journal and
    // the lock's stale rule make as safe as a crash.
    bool Ferma(double attesa);

private:
    enum class Tipo { Avvio, Giornale, Diretta };
    struct Lavoro {
        Tipo tipo;
        std::string nome; // of the journal entry
        Risultato risultato;
        Esito fatto;
    };

    void accoda(Lavoro l);
    void corri();
    void giro(std::vector<Lavoro>& lavori);
    void rispondi(const Esito& fatto, Salvataggio s);
    void perso(const Lavoro& l, const std::string& perche);
    void interrotto(const std::vector<Lavoro>& lavori, const std::vector<bool>& risposto,
                    const std::string& perche);

    AmbienteRisultati& a_;
    const std::filesystem::path cartellaLavoro_;
    const Inoltra inoltra_;
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<Lavoro> lavori_;
    bool basta_ = false;
    bool finito_ = false;
    std::thread filo_;
};

} // namespace tastiella
