// SPDX-License-Identifier: GPL-3.0-or-later
// Recording fakes of the small outside interfaces.
#pragma once

#include "common/Dichiarazioni.h"
#include "common/Servizi.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tastiella::test {

// Draws from a scripted list (then repeats its last value); records reseeds.
class CasualeFinto : public Casuale {
public:
    explicit CasualeFinto(std::vector<double> valori = {0.5}) : valori_(std::move(valori)) {}
    // The index stops at the last entry, so {0.1, 0.9} yields 0.1, 0.9, 0.9 and so on.
    double rnd() override
    {
        const double v = valori_[i_ < valori_.size() ? i_ : valori_.size() - 1];
        ++i_;
        return v;
    }
    // Seeds are only recorded; reseeding does not restart the scripted list.
    void randomize(double seme) override { semi.push_back(seme); }
    std::vector<double> semi;

private:
    std::vector<double> valori_;
    std::size_t i_ = 0;
};

class DialoghiFinti : public Dialoghi {
public:
    // Every request is recorded, even when no answer is queued; an empty queue answers like
    // Cancel.
    std::optional<std::string> InputBox(const std::string& prompt, const std::string& titolo,
                                        const std::string& proposta) override
    {
        richieste.push_back({prompt, titolo, proposta});
        if (risposte.empty())
            return std::nullopt;
        auto r = risposte.front();
        risposte.pop_front();
        return r;
    }
    void MsgBox(const std::string& testo) override
    {
        messaggi.push_back(testo);
        // The text is already in messaggi when allaChiusura runs, so the callback can inspect it.
        if (allaChiusura)
            allaChiusura();
    }
    struct Richiesta {
        std::string prompt, titolo, proposta;
    };
    std::deque<std::optional<std::string>> risposte; // nullopt = Cancel
    std::vector<Richiesta> richieste;
    std::vector<std::string> messaggi;
    std::function<void()> allaChiusura; // runs while a message box is open
};

class MciFinto : public DispositivoMci {
public:
    // The file name is also logged in comandi, which keeps its order relative to the commands.
    void FileName(const std::string& nome) override
    {
        file = nome;
        comandi.push_back("FileName=" + nome);
    }
    void Command(const std::string& c) override { comandi.push_back(c); }
    // Only the last callback is kept; a test calls done to simulate completion.
    void OnDone(std::function<void(int)> g) override { done = std::move(g); }
    std::string file;
    std::vector<std::string> comandi;
    std::function<void(int)> done;
};

class ComboFinta : public ComboLivelli {
public:
    int ListIndex() const override { return indice; }
    // impostazioni counts every call to the setter, including calls that set the same index again.
    void ListIndex(int i) override
    {
        indice = i;
        ++impostazioni;
    }
    int indice = 0;
    int impostazioni = 0;
};

class CasellaFinta : public CasellaTesto {
public:
    std::string Text() const override { return testo; }
    void Text(const std::string& t) override { testo = t; }
    std::string testo;
};

class EtichettaFinta : public Etichetta {
public:
    void Caption(const std::string& t) override { testo = t; }
    std::string Caption() const override { return testo; }
    std::string testo;
};

} // namespace tastiella::test
