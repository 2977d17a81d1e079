// SPDX-License-Identifier: GPL-3.0-or-later
// Random key sequences judged against a phrase, including a Residuo left
// over from another text and keys that arrive while a right key dispatches.
// Build with -D_GLIBCXX_ASSERTIONS so a write outside ColoriLettere aborts
// at once; without it the neighbouring fields are checked afterwards.
#include "common/Testo.h"
#include "engine/Esercizio.h"
#include "phrases/LivelliM.h"
#include "tests/support/Finti.h"
#include "tests/support/VistaFinta.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>

using namespace tastiella;
using namespace tastiella::test;

namespace {

// Keys waiting in the queue are judged at the next dispatch, as the window
// system delivers them inside a right key's dispatch.
class Ciclo : public Orologio, public CicloEventi {
public:
    double monotono() const override { return 0; }
    double secondiDaMezzanotte() const override { return 0; }
    DataOra adesso() const override { return {}; }
    void eventiPendenti() override
    {
        while (!coda.empty()) {
            auto f = std::move(coda.front());
            coda.pop_front();
            f();
        }
    }
    void attendiFotogramma() override { eventiPendenti(); }
    void attendiFino(double) override { eventiPendenti(); }
    std::deque<std::function<void()>> coda;
};

std::string testo(const std::uint8_t*& p, const std::uint8_t* fine, std::size_t n)
{
    std::string s;
    while (p < fine && s.size() < n)
        s.push_back(static_cast<char>(*p++));
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n)
{
    if (n < 4)
        return 0;
    const std::uint8_t* p = dati;
    const std::uint8_t* fine = dati + n;
    Ciclo ciclo;
    CasualeFinto casuale;
    DialoghiFinti dialoghi;
    ComboFinta combo;
    MciFinto m33, ma, mc, mp;
    Dichiarazioni d;
    d.SuonoAttivo = static_cast<std::int16_t>(*p & 1 ? -1 : 0);
    VistaFinta vista;
    Esercizio es(ServiziEsercizio{d, ciclo, casuale, ciclo, dialoghi, combo, m33, ma, mc, mp, {}},
                 vista);

    // The phrase: one of a bank, or raw bytes of any length (valid UTF-8 or not).
    const std::uint8_t scelta = *p++;
    const std::uint8_t lunghezze = *p++;
    if (scelta & 2) {
        const auto& banca = Banca(1 + scelta % 10);
        d.FraseScelta = std::string(banca[lunghezze % banca.size()]);
    } else {
        d.FraseScelta = testo(p, fine, lunghezze);
    }
    // Residuo: a tail of the phrase, or a stale text of its own.
    if ((scelta & 4) && p < fine) {
        const std::size_t quanto = *p++ % 200u;
        d.Residuo = testo(p, fine, quanto);
    } else {
        d.Residuo = d.FraseScelta;
        for (int i = (scelta >> 3); i > 0 && !d.Residuo.empty(); --i)
            d.Residuo = SenzaPrimo(d.Residuo);
    }
    d.FraseInCorso = true;
    const Dichiarazioni prima = d;

    int tasti = 0;
    while (fine - p >= 2) {
        const int codice = (p[0] | (p[1] << 8)) - 512; // negative, 8-bit and beyond
        const bool inCoda = p[1] & 0x80;
        p += 2;
        ++tasti;
        if (inCoda)
            ciclo.coda.push_back([&es, codice] { es.OUTPct_KeyPress(codice); });
        else
            es.OUTPct_KeyPress(codice);
    }
    ciclo.eventiPendenti();

    // Nothing around the colour table changed; entry 0 is never written.
    if (d.ColoriLettere[0] != prima.ColoriLettere[0] || d.SuonoAttivo != prima.SuonoAttivo ||
        d.NomeEsercizio != prima.NomeEsercizio || d.FrasiUsate != prima.FrasiUsate ||
        d.MixerHandle != prima.MixerHandle)
        std::abort();
    if (d.Battute + d.Errori != tasti)
        std::abort();
    if (d.Battute > static_cast<int>(LunghezzaCaratteri(prima.Residuo)))
        std::abort();
    if (d.Residuo.size() > prima.Residuo.size() ||
        prima.Residuo.compare(prima.Residuo.size() - d.Residuo.size(), std::string::npos,
                              d.Residuo) != 0)
        std::abort();
    return 0;
}
