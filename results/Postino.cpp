// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/Postino.h"

#include <chrono>
#include <exception>
#include <new>

namespace tastiella {

Postino::Postino(AmbienteRisultati& a, std::filesystem::path cartellaLavoro, Inoltra inoltra)
    : a_(a), cartellaLavoro_(std::move(cartellaLavoro)), inoltra_(std::move(inoltra))
{
    // One thread, so two deliveries of this process never run at once: a
    // request made while one runs is served by the next round.
    filo_ = std::thread([this] { corri(); });
}

Postino::~Postino()
{
    Ferma(0);
    if (filo_.joinable())
        filo_.join();
}

void Postino::ConsegnaAllAvvio(Esito fatto)
{
    accoda(Lavoro{Tipo::Avvio, {}, {}, std::move(fatto)});
}

void Postino::Registra(const Risultato& r, const DataOra& fine, Esito fatto)
{
    std::string nome, motivo;
    if (ScriviNelGiornale(a_, fine, r, nome, motivo)) {
        accoda(Lavoro{Tipo::Giornale, nome, {}, std::move(fatto)});
        return;
    }
    Annota(a_, "giornale non scrivibile: " + motivo);
    // Nowhere to keep it: one direct try at the course folder.
    accoda(Lavoro{Tipo::Diretta, {}, r, std::move(fatto)});
}

bool Postino::Ferma(double attesa)
{
    std::unique_lock<std::mutex> l(m_);
    basta_ = true;
    a_.fermata = true;
    cv_.notify_all();
    const bool fatto =
        cv_.wait_for(l, std::chrono::duration<double>(attesa), [this] { return finito_; });
    l.unlock();
    if (fatto && filo_.joinable() && filo_.get_id() != std::this_thread::get_id())
        filo_.join();
    return fatto;
}

void Postino::accoda(Lavoro l)
{
    {
        const std::lock_guard<std::mutex> g(m_);
        lavori_.push_back(std::move(l));
    }
    cv_.notify_all();
}

void Postino::corri()
{
    std::unique_lock<std::mutex> l(m_);
    for (;;) {
        cv_.wait(l, [this] { return basta_ || !lavori_.empty(); });
        std::vector<Lavoro> lavori;
        lavori.swap(lavori_);
        l.unlock();
        giro(lavori);
        l.lock();
        if (basta_ && lavori_.empty())
            break;
    }
    finito_ = true;
    cv_.notify_all();
}

void Postino::giro(std::vector<Lavoro>& lavori)
{
    std::vector<bool> risposto(lavori.size(), false);
    const auto rispondiA = [&](std::size_t i, Salvataggio s) {
        risposto[i] = true;
        rispondi(lavori[i].fatto, s);
    };
    try {
        bool avvio = false, giornale = false;
        for (const Lavoro& l : lavori) {
            avvio = avvio || l.tipo == Tipo::Avvio;
            giornale = giornale || l.tipo != Tipo::Diretta;
        }
        if (avvio && !a_.fermata)
            PulisciGiornale(a_);
        // Once stopping, the journal keeps what it holds for the next start.
        EsitoConsegna consegna;
        if (giornale && !a_.fermata)
            consegna = ConsegnaGiornale(a_, cartellaLavoro_);
        for (std::size_t i = 0; i < lavori.size(); ++i) {
            const Lavoro& l = lavori[i];
            if (l.tipo == Tipo::Avvio)
                rispondiA(i, consegna.inAttesa > 0 || a_.fermata ? Salvataggio::Conservato
                                                                 : Salvataggio::Salvato);
            if (l.tipo == Tipo::Giornale)
                rispondiA(i,
                          NelGiornale(a_, l.nome) ? Salvataggio::Conservato : Salvataggio::Salvato);
            if (l.tipo != Tipo::Diretta)
                continue;
            EsitoAccoda diretta{false, false, "il programma si è chiuso prima di provare"};
            if (!a_.fermata)
                diretta = ConsegnaDiretta(a_, l.risultato);
            if (diretta.ok) {
                rispondiA(i, Salvataggio::Salvato);
                continue;
            }
            perso(l, diretta.motivo);
            rispondiA(i, Salvataggio::Perso);
        }
    } catch (const std::exception& e) {
        interrotto(lavori, risposto, e.what());
    } catch (...) {
        interrotto(lavori, risposto, "errore sconosciuto");
    }
}

void Postino::perso(const Lavoro& l, const std::string& perche)
{
    AnnotaPerso(a_, perche, l.risultato);
}

// A round cut short by an error nobody expected (memory, a file call that
// throws) is told like any other failure: in the log, and to whoever still
// waits for an answer. What the journal holds stays there for the next try.
void Postino::interrotto(const std::vector<Lavoro>& lavori, const std::vector<bool>& risposto,
                         const std::string& perche)
{
    try {
        Annota(a_, "consegna interrotta: " + perche);
        for (std::size_t i = 0; i < lavori.size(); ++i) {
            if (risposto[i])
                continue;
            if (lavori[i].tipo == Tipo::Diretta)
                perso(lavori[i], "consegna interrotta: " + perche);
            rispondi(lavori[i].fatto, lavori[i].tipo == Tipo::Diretta ? Salvataggio::Perso
                                                                      : Salvataggio::Conservato);
        }
    } catch (const std::bad_alloc&) {
        // Out of memory even for the log line: nothing more can be told.
    }
}

void Postino::rispondi(const Esito& fatto, Salvataggio s)
{
    if (!fatto || !inoltra_)
        return;
    try {
        inoltra_([fatto, s] { fatto(s); });
    } catch (const std::exception& e) {
        // The pupil's line will not come; the result is where it is.
        Annota(a_, std::string("esito non recapitato alla finestra: ") + e.what());
    }
}

} // namespace tastiella
