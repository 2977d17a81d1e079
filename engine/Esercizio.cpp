// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Esercizio.h"

#include "common/Testo.h"
#include "engine/TestiStato.h"
#include "phrases/LivelliM.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tastiella {

namespace {

constexpr double kQuarto = 0.25; // seconds the exercise clock counts at a time
// A timer rounds to milliseconds: a wake this close before a quarter's
// instant counts that quarter.
constexpr double kAnticipoSveglia = 0.005;
// The time of day comes from another clock than the quarters' beat: the
// quarter that turns its second is foreseen this much early, so it is never
// missed (at worst the clock wakes once for nothing).
constexpr double kAnticipoOra = 0.02;

std::vector<std::string> caratteriDi(const std::string& utf8)
{
    std::vector<std::string> v;
    std::string resto = utf8;
    while (!resto.empty()) {
        std::string dopo = SenzaPrimo(resto);
        v.push_back(resto.substr(0, resto.size() - dopo.size()));
        resto = std::move(dopo);
    }
    return v;
}

bool soloSpazi(const std::string& s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

} // namespace

Esercizio::Esercizio(ServiziEsercizio servizi, VistaEsercizio& vista)
    : s_(std::move(servizi)), vista_(vista)
{
}

void Esercizio::Form_Activate()
{
    auto& d = s_.d;
    auto& sb = vista_.Sb1();
    s_.Mci33.Command("Stop");
    s_.MciApplausi.Command("Open");
    s_.MciClick.Command("Open");
    s_.MciPing.Command("Open");
    d.Abbandono = false;
    d.Errori = 0;
    d.NumFrase = 0;
    d.Battute = 0;
    d.Tasti = {};
    mostrati_ = {};
    sb.Text(3, TestoAvvioSecondi());
    sb.Text(4, TestoAvvioErrori());
    sb.Text(5, TestoAvvioBattute());
    d.Livello = s_.LivelliCmb.ListIndex() + 1;
    sb.Text(6, TestoLivello(d.Livello));
    d.TotFrasi = static_cast<std::int16_t>(4 + d.Livello / 3);
    vista_.PannelliCambiati();
    vista_.Cornice();
    Pausa(s_.ciclo, s_.orologio, 1);
    for (std::size_t i = 1; i < d.FrasiUsate.size(); ++i)
        d.FrasiUsate[i].clear();

    while (d.NumFrase < d.TotFrasi) {
        if (d.Abbandono)
            return;
        d.FraseInCorso = true;
        if (!CADUTA()) {
            // Nothing left to play: end without a result rather than ask forever.
            d.FraseInCorso = false;
            vista_.Hide();
            return;
        }
        d.FrasiUsate[static_cast<std::size_t>(d.NumFrase)] = d.FraseScelta;
        s_.ciclo.eventiPendenti();
        ++d.NumFrase;
        vista_.PannelliCambiati();
    }
    // The closing reads Secondi: every quarter up to now counts.
    scattiDovuti();
    if (s_.CHIUSURA)
        s_.CHIUSURA(1);
    vista_.Hide();
}

void Esercizio::Form_Deactivate()
{
    if (s_.d.SuonoAttivo != 0)
        s_.Mci33.Command("Play");
}

void Esercizio::OUTPct_KeyPress(int KeyAscii)
{
    auto& d = s_.d;
    if (KeyAscii == 27) {
        d.FraseInCorso = false;
        d.Abbandono = true;
        vista_.Hide();
    }
    const int atteso = PrimoCodiceCp1252(d.Residuo);
    const bool giusto = KeyAscii >= 0 && KeyAscii <= 255 && atteso >= 0 &&
                        MaiuscolaCp1252(KeyAscii) == MaiuscolaCp1252(atteso);
    // The place is the phrase and how much of it is left: a letter is asked
    // for once there, however many keys it takes.
    d.Tasti.Tasto(atteso, d.NumFrase * 1000L + static_cast<long>(LunghezzaCaratteri(d.Residuo)),
                  KeyAscii, giusto);
    if (giusto) {
        const auto lunghezza = static_cast<long>(LunghezzaCaratteri(d.FraseScelta));
        const long posizione = lunghezza - static_cast<long>(LunghezzaCaratteri(d.Residuo)) + 1;
        // A Residuo left from an abandoned phrase may no longer be a tail of
        // FraseScelta: the key still counts, but colours nothing.
        if (posizione >= 1 && posizione <= lunghezza && posizione <= kMaxLettere)
            d.ColoriLettere[static_cast<std::size_t>(posizione)] = QBColor(1);
        d.Residuo = SenzaPrimo(d.Residuo);
        ++d.Battute;
        if (inCaduta_) {
            // The pupil sees the letter turn blue now, not at the next frame;
            // the motion is left to the frames.
            disegnaLettere();
            vista_.MostraTasto();
        }
        Suoni("Click");
        s_.ciclo.eventiPendenti();
    } else {
        ++d.Errori;
        Suoni("Ping");
    }
    if (d.Residuo.empty())
        d.FraseInCorso = false;
    vista_.PannelliCambiati();
    // A still picture waits for keys: this one may end the phrase.
    s_.ciclo.sveglia();
}

void Esercizio::Timer1_Timer()
{
    if (!orologioAvviato_) {
        scatti(1);
        return;
    }
    const long dovuti = quartiDovuti(s_.orologio.monotono(), kAnticipoSveglia);
    if (dovuti <= quartiContati_)
        return; // a wake ahead of its quarter
    const long quarti = dovuti - std::exchange(quartiContati_, dovuti);
    scatti(static_cast<int>(std::min<long>(quarti, 1L << 20)));
}

void Esercizio::avviaOrologio()
{
    orologioAvviato_ = true;
    origineQuarti_ = s_.orologio.monotono();
    quartiContati_ = 0;
    promesso_ = -1;
}

void Esercizio::fermaOrologio()
{
    scattiDovuti();
    orologioAvviato_ = false;
}

void Esercizio::scattiDovuti()
{
    if (!orologioAvviato_)
        return;
    // Only the count: a quarter whose panels changed had its wake already,
    // and the next wake shows the rest.
    const long passati = quartiDovuti(s_.orologio.monotono(), 0);
    if (passati > quartiContati_)
        s_.d.Secondi +=
            kQuarto * static_cast<double>(passati - std::exchange(quartiContati_, passati));
}

long Esercizio::quartiDovuti(double istante, double anticipo) const
{
    return static_cast<long>(std::floor((istante - origineQuarti_ + anticipo) / kQuarto));
}

double Esercizio::prossimoScatto() const
{
    const auto& d = s_.d;
    const auto& m = mostrati_;
    const double adesso = s_.orologio.monotono();
    const auto istante = [this](long quarto) { return origineQuarti_ + quarto * kQuarto; };
    const auto promessa = [&](long quarto) {
        promesso_ = quarto;
        return istante(quarto);
    };
    // Quarters already past (a wake due this very instant is not counted
    // early here: it may still show a change).
    const long passati = quartiDovuti(adesso, 0);
    // The quarter a wake was promised for, past, its wake not run yet (the
    // interface was busy across its instant): it is due now, as a tick every
    // quarter would run it the moment the thread is free, never put off to
    // the next quarter by a key judged meanwhile.
    if (promesso_ > quartiContati_ && promesso_ <= passati)
        return istante(promesso_);
    const long base = std::max(quartiContati_, passati);
    // A changed counter, or panels put back to their start texts: the next
    // quarter shows it, as it would with a wake on every quarter.
    if (m.errori != d.Errori || m.battute != d.Battute || m.numFrase != d.NumFrase ||
        m.totFrasi != d.TotFrasi)
        return promessa(base + 1);
    const double oraAdesso = s_.orologio.secondiDaMezzanotte();
    constexpr long kQuartiAlSecondo = 4;
    for (long q = base + 1; q < base + kQuartiAlSecondo; ++q) {
        if (TestoSecondi(d.Secondi + static_cast<double>(q - quartiContati_) * kQuarto) !=
            m.secondi)
            return promessa(q);
        const double ora = oraAdesso + (istante(q) - adesso) + kAnticipoOra;
        if (static_cast<long>(std::floor(ora)) % 86400 != m.secondoDelGiorno)
            return promessa(q);
    }
    // The elapsed seconds change every fourth quarter.
    return promessa(base + kQuartiAlSecondo);
}

void Esercizio::scatti(int quarti)
{
    auto& d = s_.d;
    auto& sb = vista_.Sb1();
    auto& m = mostrati_;
    const DataOra ora = s_.orologio.adesso();
    const int secondoDelGiorno = (ora.ora * 60 + ora.minuto) * 60 + ora.secondo;
    if (std::exchange(m.secondoDelGiorno, secondoDelGiorno) != secondoDelGiorno)
        sb.Text(2, TestoOra(ora));
    d.Secondi += kQuarto * quarti;
    if (std::string secondi = TestoSecondi(d.Secondi); secondi != m.secondi) {
        sb.Text(3, secondi);
        m.secondi = std::move(secondi);
    }
    if (std::exchange(m.errori, d.Errori) != d.Errori)
        sb.Text(4, TestoErrori(d.Errori));
    if (std::exchange(m.battute, d.Battute) != d.Battute)
        sb.Text(5, TestoBattute(d.Battute));
    if (m.numFrase != d.NumFrase || m.totFrasi != d.TotFrasi) {
        m.numFrase = d.NumFrase, m.totFrasi = d.TotFrasi;
        sb.Text(7, TestoFrase(d.NumFrase, d.TotFrasi));
    }
    // A still picture's loop wakes at the latest a second (two, while the
    // beat runs) after it fell asleep. The clock wakes the machine anyway:
    // the first wake of the clock three quarters or more into that sleep
    // wakes the loop too, and saves a wake of its own.
    if (aRiposo_ && tickARiposo_ < 3 && (tickARiposo_ += quarti) >= 3)
        s_.ciclo.sveglia();
}

void Esercizio::Suoni(const std::string& tip)
{
    const bool attivo = s_.d.SuonoAttivo != 0;
    DispositivoMci* breve = tip == "Ping" ? &s_.MciPing : tip == "Click" ? &s_.MciClick : nullptr;
    if (breve) {
        if (attivo) {
            breve->Command("Prev");
            breve->Command("Play");
        }
    } else if (tip == "Applausi") {
        if (attivo) {
            s_.MciApplausi.Command("Prev");
            s_.MciApplausi.Command("Play");
            Pausa(s_.ciclo, s_.orologio, 2);
            s_.MciApplausi.Command("Stop");
        } else {
            Pausa(s_.ciclo, s_.orologio, 1);
        }
    }
}

bool Esercizio::scegliFraseNuova()
{
    auto& d = s_.d;
    const auto usate = d.FrasiUsate.begin();
    const auto fineUsate = usate + std::min<long>(d.NumFrase, kSlotFrasiUsate);
    auto usata = [&](std::string_view f) { return std::find(usate, fineUsate, f) != fineUsate; };

    ServiziFrasi sf{d, s_.LivelliCmb, s_.casuale, s_.orologio, s_.dialoghi};
    const auto& banca = Banca(d.Livello);
    if (std::all_of(banca.begin(), banca.end(), usata)) {
        // No level (the draw says "Scegli il livello") or a spent bank.
        if (banca.empty())
            ScegliFrase(sf, d.Livello);
        return false;
    }
    do {
        ScegliFrase(sf, d.Livello);
    } while (usata(d.FraseScelta));
    return true;
}

void Esercizio::disegnaLettere()
{
    auto& d = s_.d;
    vista_.OUTpct().Cls();
    for (int k = 1; k <= geometria_.L; ++k)
        disegnaLettera(k, d.ColoriLettere[static_cast<std::size_t>(k)]);
}

void Esercizio::disegnaLettera(int k, Colore colore)
{
    auto& pct = vista_.OUTpct();
    pct.CurrentX(geometria_.x(k));
    pct.CurrentY(lettere_[static_cast<std::size_t>(k - 1)].PosY);
    pct.ForeColor(colore);
    pct.Print(caratteri_[static_cast<std::size_t>(k - 1)]);
}

bool Esercizio::CADUTA()
{
    auto& d = s_.d;
    d.Livello = s_.LivelliCmb.ListIndex() + 1;
    vista_.CaptionMenu(RigaInfo(d.NomeAlunno, d.NumFrase, d.TotFrasi));
    if (!scegliFraseNuova()) {
        d.Residuo.clear();
        return false;
    }
    d.Residuo = d.FraseScelta;
    s_.casuale.randomize(s_.orologio.secondiDaMezzanotte());

    auto& pct = vista_.OUTpct();
    pct.ScaleMode(4);
    pct.FontName("Courier New");
    caratteri_ = caratteriDi(d.FraseScelta);
    const int L = std::min<int>(static_cast<int>(caratteri_.size()), kMaxLettere);
    geometria_.W = pct.ScaleWidth();
    geometria_.H = pct.ScaleHeight();
    geometria_.L = L;
    if (L > 0)
        pct.FontSize(CorpoRichiesto(geometria_.W, L));
    pct.FontBold(true);
    geometria_.S = pct.FontSize();
    lettere_.assign(static_cast<std::size_t>(L), Lettera{});

    if (soloSpazi(d.FraseScelta))
        return true;
    if (!vista_.Visible())
        return true;
    vista_.AbilitaEFocus();

    for (int k = 1; k <= L; ++k) {
        lettere_[static_cast<std::size_t>(k - 1)].Smorzamento = s_.casuale.rnd() * 25 / 100 + 0.2;
        d.ColoriLettere[static_cast<std::size_t>(k)] = QBColor(15);
    }
    const double inizio = s_.orologio.monotono();
    for (auto& l : lettere_)
        l.TempoInizio = inizio;

    inCaduta_ = true;
    struct FineCaduta {
        bool& b;
        ~FineCaduta() { b = false; }
    } fineCaduta{inCaduta_};
    bool tutteFerme = false;
    do {
        pct.Cls();
        const double adesso = s_.orologio.monotono();
        geometria_.S = pct.FontSize();
        for (int k = 1; k <= L; ++k) {
            MuoviLettera(lettere_[static_cast<std::size_t>(k - 1)], adesso, geometria_.fondo());
            disegnaLettera(k, d.ColoriLettere[static_cast<std::size_t>(k)]);
        }
        vista_.MostraFotogramma();
        // Sleeps until the next frame; keys and clock ticks are handled here.
        // Once every letter lies still for good no frame is due: only a key
        // (or, at the latest, the next second) wakes the loop.
        if (tutteFerme) {
            tickARiposo_ = 0;
            aRiposo_ = true;
            s_.ciclo.attendiSveglia(adesso + (orologioAvviato_ ? 2 : 1));
            aRiposo_ = false;
        } else
            s_.ciclo.attendiFotogramma();
        const double dopo = s_.orologio.monotono();
        for (auto& l : lettere_)
            CambiaFase(l, dopo, geometria_.H);
        tutteFerme = std::all_of(lettere_.begin(), lettere_.end(), [&](const Lettera& l) {
            return Ferma(l, adesso, geometria_.fondo());
        });
    } while (d.FraseInCorso);
    inCaduta_ = false;

    if (!d.Residuo.empty())
        return true; // ESC
    // The last keys came after the last frame: draw the letters once more
    // where they stand, so the phrase ends fully blue even when several
    // keys arrived within that frame.
    pct.Cls();
    for (int k = 1; k < L; ++k)
        disegnaLettera(k, d.ColoriLettere[static_cast<std::size_t>(k)]);
    disegnaLettera(L, QBColor(1));
    vista_.MostraFotogramma();
    s_.ciclo.eventiPendenti();
    Suoni("Applausi");
    return true;
}

} // namespace tastiella
