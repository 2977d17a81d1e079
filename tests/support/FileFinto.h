// SPDX-License-Identifier: GPL-3.0-or-later
// The real file layer over a test's own folder, with faults injected on
// request: errors of a call on a file, short writes, a full disk after some
// bytes, a lock that is not honoured, a size that lags behind the file (a
// network client's cache), a read-back that differs. Time is simulated:
// sleeping only moves its clock. Safe to call from a delivery thread and the
// test's thread at once. Links tastiella_results.
#pragma once

#include "results/FilePosix.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tastiella::test {

class FileFinto : public FilePosix {
public:
    enum class Op {
        Apri,
        Scrivi,
        Sincronizza,
        Leggi,
        Info,
        Tronca,
        Rinomina,
        Rimuovi,
        Blocco,
        Cartelle
    };

    // `errore` on the first `volte` calls of `op` on a path containing
    // `nome` (every path when empty); for Scrivi, after `dopoByte` bytes of
    // that file have gone through (a disk that fills part-way).
    struct Guasto {
        Op op;
        std::string nome;
        int errore;
        int volte = 1;
        std::size_t dopoByte = 0;
    };
    std::vector<Guasto> guasti;

    // Every write does at most this many bytes (0: all).
    std::size_t scritturaMassima = 0;
    // The lock answers "taken" without taking anything.
    bool bloccoIgnorato = false;
    // The size reported by info() lags this many bytes behind.
    std::int64_t dimensioneIndietro = 0;
    // Reads of a path containing this text come back with their first byte changed.
    std::string letturaAlterata;
    // Runs once the lock of a data file is granted, as another machine
    // that does not see it would.
    std::function<void(const std::filesystem::path&)> dopoBlocco;

    std::string nomeMacchina = "aula-pc01";
    // The running system's identity (boot id and PID namespace).
    std::string idSistema = "b007-1d/4026531836";
    long pid = 4242;
    std::vector<long> processiVivi;
    double ora = 1000.0;
    // Real time for several processes at once; simulated otherwise.
    bool tempoVero = false;
    std::int64_t epoca = 1165482330;
    std::vector<std::string> chiamate; // "op path" for every call that names or reaches a file

    int apri(const std::filesystem::path& file, Apertura modo, unsigned permessi, int& fd) override
    {
        const std::lock_guard<std::recursive_mutex> g(m_);
        chiamate.push_back("apri " + file.string());
        if (const int e = guasto(Op::Apri, file.string()))
            return e;
        const int e = FilePosix::apri(file, modo, permessi, fd);
        if (!e)
            nomi_[fd] = file.string();
        return e;
    }
    void chiudi(int fd) override
    {
        const std::lock_guard<std::recursive_mutex> g(m_);
        nomi_.erase(fd);
        FilePosix::chiudi(fd);
    }
    int info(int fd, InfoFile& i) override
    {
        const std::lock_guard<std::recursive_mutex> g(m_);
        if (const int e = guasto(Op::Info, nomi_[fd]))
            return e;
        const int e = FilePosix::info(fd, i);
        i.dimensione = std::max<std::int64_t>(0, i.dimensione - dimensioneIndietro);
        return e;
    }
    int leggiA(int fd, char* dati, std::size_t n, std::int64_t posizione,
               std::size_t& letti) override
    {
        const std::lock_guard<std::recursive_mutex> g(m_);
        if (const int e = guasto(Op::Leggi, nomi_[fd]))
            return e;
        const int e = FilePosix::leggiA(fd, dati, n, posizione, letti);
        if (!e && letti > 0 && !letturaAlterata.empty() &&
            nomi_[fd].find(letturaAlterata) != std::string::npos)
            dati[0] ^= 0x20;
        return e;
    }
    int scriviA(int fd, const char* dati, std::size_t n, std::int64_t posizione,
                std::size_t& scritti) override
    {
        const std::lock_guard<std::recursive_mutex> g(m_);
        const std::string& nome = nomi_[fd];
        chiamate.push_back("scrivi " + nome);
        scritti = 0;
        for (auto& g : guasti) {
            if (g.op != Op::Scrivi || g.volte == 0 || !tocca(g, nome))
                continue;
            std::size_t& gia = scrittiPer_[nome];
            if (gia + n <= g.dopoByte)
                break;
            if (gia < g.dopoByte) {
                // The part that still fits goes to disk, then the error.
                const std::size_t parte = g.dopoByte - gia;
                FilePosix::scriviA(fd, dati, parte, posizione, scritti);
                gia += scritti;
                return 0;
            }
            if (g.volte > 0)
                --g.volte;
            return g.errore;
        }
        if (scritturaMassima)
            n = std::min(n, scritturaMassima);
        const int e = FilePosix::scriviA(fd, dati, n, posizione, scritti);
        scrittiPer_[nome] += scritti;
        return e;
    }
    int sincronizza(int fd) override
    {
        const std::lock_guard<std::recursive_mutex> g(m_);
        chiamate.push_back("sincronizza " + nomi_[fd]);
        if (const int e = guasto(Op::Sincronizza, nomi_[fd]))
            return e;
        return FilePosix::sincronizza(fd);
    }
    int tronca(int fd, std::int64_t dimensione) override
    {
        const std::lock_guard<std::recursive_mutex> g(m_);
        chiamate.push_back("tronca " + nomi_[fd]);
        if (const int e = guasto(Op::Tronca, nomi_[fd]))
            return e;
        return FilePosix::tronca(fd, dimensione);
    }
    int provaBlocco(int fd) override
    {
        const std::lock_guard<std::recursive_mutex> g(m_);
        if (const int e = guasto(Op::Blocco, nomi_[fd]))
            return e;
        const int e = bloccoIgnorato ? 0 : FilePosix::provaBlocco(fd);
        if (!e && dopoBlocco)
            dopoBlocco(nomi_[fd]);
        return e;
    }
    void sblocca(int fd) override
    {
        const std::lock_guard<std::recursive_mutex> g(m_);
        if (!bloccoIgnorato)
            FilePosix::sblocca(fd);
    }
    int rinomina(const std::filesystem::path& da, const std::filesystem::path& a) override
    {
        const std::lock_guard<std::recursive_mutex> g(m_);
        chiamate.push_back("rinomina " + da.string());
        if (const int e = guasto(Op::Rinomina, da.string()))
            return e;
        return FilePosix::rinomina(da, a);
    }
    int rimuovi(const std::filesystem::path& file) override
    {
        const std::lock_guard<std::recursive_mutex> g(m_);
        chiamate.push_back("rimuovi " + file.string());
        if (const int e = guasto(Op::Rimuovi, file.string()))
            return e;
        return FilePosix::rimuovi(file);
    }
    int creaCartelle(const std::filesystem::path& cartella) override
    {
        const std::lock_guard<std::recursive_mutex> g(m_);
        if (const int e = guasto(Op::Cartelle, cartella.string()))
            return e;
        return FilePosix::creaCartelle(cartella);
    }
    int sincronizzaCartella(const std::filesystem::path& cartella) override
    {
        const std::lock_guard<std::recursive_mutex> g(m_);
        chiamate.push_back("sincronizza-cartella " + cartella.string());
        return FilePosix::sincronizzaCartella(cartella);
    }
    std::string macchina() override
    {
        const std::lock_guard<std::recursive_mutex> g(m_);
        return nomeMacchina;
    }
    std::string identita() override
    {
        const std::lock_guard<std::recursive_mutex> g(m_);
        return idSistema;
    }
    long processo() override
    {
        const std::lock_guard<std::recursive_mutex> g(m_);
        return pid;
    }
    bool processoVivo(long p) override
    {
        const std::lock_guard<std::recursive_mutex> g(m_);
        return std::find(processiVivi.begin(), processiVivi.end(), p) != processiVivi.end();
    }
    std::int64_t secondiEpoca() override
    {
        const std::lock_guard<std::recursive_mutex> g(m_);
        return epoca;
    }
    double monotono() override
    {
        const std::lock_guard<std::recursive_mutex> g(m_);
        return tempoVero ? FilePosix::monotono() : ora;
    }
    void dormi(double secondi) override
    {
        if (tempoVero) {
            FilePosix::dormi(secondi); // without holding the others up
            return;
        }
        const std::lock_guard<std::recursive_mutex> g(m_);
        ora += secondi;
    }

    // The name a descriptor was opened with ("" when unknown).
    std::string nomeDi(int fd)
    {
        const std::lock_guard<std::recursive_mutex> g(m_);
        const auto i = nomi_.find(fd);
        return i == nomi_.end() ? std::string() : i->second;
    }

private:
    static bool tocca(const Guasto& g, const std::string& nome)
    {
        return g.nome.empty() || nome.find(g.nome) != std::string::npos;
    }
    int guasto(Op op, const std::string& nome)
    {
        for (auto& g : guasti)
            if (g.op == op && g.volte != 0 && tocca(g, nome)) {
                if (g.volte > 0)
                    --g.volte;
                return g.errore;
            }
        return 0;
    }
    std::recursive_mutex m_;
    std::map<int, std::string> nomi_;
    std::map<std::string, std::size_t> scrittiPer_;
};

} // namespace tastiella::test
