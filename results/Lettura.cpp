// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/Lettura.h"

#include "results/LetturaCampi.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <iterator>
#include <tuple>

namespace tastiella {

using namespace lettura;

namespace {

// Bytes kept from the start of the file (the header and a row or two) and
// from just before the read position, to recognise the file: a rewrite in
// place shows there, a row appended never does.
constexpr std::size_t kInizio = 256;
constexpr std::size_t kImpronta = 64;
// A CSV record may hold line ends inside quotes; a quote left open for
// longer than this is a torn row, not a name.
constexpr int kMassimoLineeRecord = 3;

// Spreads the bits of a hash over the whole word (splitmix64's finaliser).
std::uint64_t mescola(std::uint64_t x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Bytes into a hash, eight at a time: a row's name and exercise are short,
// and a million rows are hashed.
std::uint64_t conByte(std::uint64_t h, std::string_view s)
{
    constexpr std::uint64_t kMolt = 0x9E3779B97F4A7C15ULL;
    const char* p = s.data();
    std::size_t n = s.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (std::rotl(h, 23) ^ w) * kMolt;
    }
    std::uint64_t w = s.size();
    for (std::size_t i = 0; i < n; ++i)
        w = w << 8 | static_cast<unsigned char>(p[i]);
    return (std::rotl(h, 23) ^ w) * kMolt;
}

// Whether `s` holds more than n line feeds (looked for no further).
bool piuLineeDi(std::string_view s, std::size_t n)
{
    for (std::size_t trovate = 0, da = 0;; ++trovate, ++da) {
        da = s.find('\n', da);
        if (da == std::string_view::npos)
            return false;
        if (trovate == n)
            return true;
    }
}

} // namespace

LettoreRisultati::LettoreRisultati(std::filesystem::path file, FormatoRisultati formato)
    : file_(std::move(file)), formato_(formato)
{
}

void LettoreRisultati::ricomincia()
{
    tracce_ = {};
    punti_.clear();
    tracceUsate_ = 0;
    posizione_ = 0;
    lineeLette_ = 0;
    stimaDa_ = 0;
    dentroLunga_ = false;
    dispositivo_ = inode_ = 0;
    impronta_.clear();
    inizio_.clear();
}

void LettoreRisultati::allarga(std::size_t posti)
{
    // Any size: the slot comes from the key by a multiplication, not a mask.
    const std::size_t n = std::max<std::size_t>(posti, 1024);
    if (n <= tracce_.size())
        return;
    // Fresh memory is free slots already.
    auto vecchie = std::exchange(tracce_, TabellaGrande<Traccia>(n));
    tracceUsate_ = 0;
    for (const auto& v : vecchie)
        if (v.marca != 0)
            traccia(v.marca) = v;
}

std::size_t LettoreRisultati::posto(std::uint32_t marca) const
{
    return static_cast<std::size_t>((std::uint64_t{marca} * tracce_.size()) >> 32);
}

LettoreRisultati::Traccia& LettoreRisultati::traccia(std::uint32_t marca)
{
    if (4 * (tracceUsate_ + 1) > 3 * tracce_.size())
        allarga(2 * tracce_.size());
    for (std::size_t i = posto(marca);; i = i + 1 == tracce_.size() ? 0 : i + 1) {
        if (tracce_[i].marca == marca)
            return tracce_[i];
        if (tracce_[i].marca == 0) {
            ++tracceUsate_;
            return tracce_[i];
        }
    }
}

std::uint64_t LettoreRisultati::chiaveTraccia(const RigaRisultato& r)
{
    const auto& q = r.quando;
    const auto momento = static_cast<std::uint64_t>(
        ((((q.anno * 100LL + q.mese) * 100 + q.giorno) * 100 + q.ora) * 100 + q.minuto) * 100 +
        q.secondo);
    return mescola(conByte(conByte(mescola(momento), r.esercizio), r.nome));
}

void LettoreRisultati::ritiraCopieStrappate(const FileInLettura& f,
                                            const std::vector<RigaDaTracciare>& nuove,
                                            std::string_view byte, Letti& letti, bool date)
{
    if (nuove.empty())
        return;
    if (4 * (tracceUsate_ + nuove.size()) > 3 * tracce_.size())
        allarga(std::max(2 * tracce_.size(), (tracceUsate_ + nuove.size()) * 4 / 3 + 1));
    // The 32 bits kept of a row's key, never 0 (a free slot).
    auto marca = [](std::uint64_t chiave) {
        return std::max<std::uint32_t>(static_cast<std::uint32_t>(chiave >> 32), 1);
    };
    std::string prima;
    constexpr std::size_t kAvanti = 8;
    for (std::size_t i = 0; i < nuove.size(); ++i) {
        if (i + kAvanti < nuove.size())
            __builtin_prefetch(&tracce_[posto(marca(nuove[i + kAvanti].chiave))], 1);
        const auto& n = nuove[i];
        const auto questa = byte.substr(n.inizio, n.lunghezza);
        Traccia& t = traccia(marca(n.chiave));
        const Traccia vecchia = t;
        t = {marca(n.chiave), n.riga};
        if (vecchia.marca == 0)
            continue;
        // The earlier row is a torn copy of this one when its bytes are
        // this row's first ones, a line end right after them.
        prima.resize(questa.size() + 2);
        prima.resize(f.leggiA(doveRiga(f, vecchia.riga), prima.data(), prima.size()));
        const auto diversi =
            std::mismatch(questa.begin(), questa.end(), prima.begin(), prima.end());
        const auto fine = static_cast<std::size_t>(diversi.first - questa.begin());
        const std::string_view dopo = std::string_view(prima).substr(std::min(fine, prima.size()));
        if (fine == 0 || fine >= questa.size() ||
            !(dopo.substr(0, 1) == "\n" || dopo.substr(0, 2) == "\r\n"))
            continue;
        // Kept from this call: it never leaves it as a row.
        const auto qui =
            date ? letti.righe.rend()
                 : std::find_if(letti.righe.rbegin(), letti.righe.rend(),
                                [&](const RigaRisultato& x) { return x.riga == vecchia.riga; });
        if (qui != letti.righe.rend()) {
            letti.righe.erase(std::next(qui).base());
            letti.illeggibili.insert(
                std::upper_bound(letti.illeggibili.begin(), letti.illeggibili.end(), vecchia.riga),
                vecchia.riga);
        } else {
            letti.ritirate.push_back(vecchia.riga);
        }
    }
}

std::uint64_t LettoreRisultati::doveRiga(const FileInLettura& f, std::uint64_t riga) const
{
    auto punto = std::upper_bound(punti_.begin(), punti_.end(), riga,
                                  [](std::uint64_t r, const auto& p) { return r < p.first; });
    std::uint64_t linea = 1, dove = 0;
    if (punto != punti_.begin())
        std::tie(linea, dove) = *std::prev(punto);
    std::string blocco;
    while (linea < riga) {
        blocco.resize(64 << 10);
        blocco.resize(f.leggiA(dove, blocco.data(), blocco.size()));
        if (blocco.empty())
            break;
        std::size_t i = 0;
        for (; linea < riga; ++linea) {
            const auto lf = blocco.find('\n', i);
            if (lf == std::string::npos)
                break;
            i = lf + 1;
        }
        dove += linea < riga ? blocco.size() : i;
    }
    return dove;
}

Letti LettoreRisultati::leggi(std::size_t massimoByte)
{
    return leggi(massimoByte, {});
}

Letti LettoreRisultati::leggi(std::size_t massimoByte, const OgniRiga& ogniRiga)
{
    Letti letti;
    const FileInLettura f(file_, kMassimoTabella);
    esito_ = f.esito();
    if (!f.aperto()) {
        letti.daCapo = esiste_ || posizione_ > 0;
        esiste_ = false;
        ricomincia();
        return letti;
    }
    esiste_ = true;
    const auto dimensione = f.dimensione();
    const bool altroFile =
        posizione_ > 0 && (f.dispositivo() != dispositivo_ || f.inode() != inode_);
    if (altroFile || dimensione < posizione_ ||
        (posizione_ > 0 &&
         (f.leggiA(0, inizio_.size()) != inizio_ ||
          f.leggiA(posizione_ - impronta_.size(), impronta_.size()) != impronta_))) {
        ricomincia();
        letti.daCapo = true;
    }
    dispositivo_ = f.dispositivo();
    inode_ = f.inode();

    // However much is asked, the bytes are held a part at a time: only the
    // rows made of them add up.
    constexpr std::size_t kParte = 4 << 20;
    std::uint64_t fatti = 0;
    bool fine = false;
    while (!fine && posizione_ < dimensione && fatti < massimoByte) {
        const auto prima = posizione_;
        const auto parte =
            static_cast<std::size_t>(std::min<std::uint64_t>(massimoByte - fatti, kParte));
        fine = dentroLunga_ ? saltaLunga(f, dimensione, parte)
                            : leggiParte(f, dimensione, parte, letti, ogniRiga);
        // Every part moves on, or has reached the end; should one ever not,
        // the reading stops here rather than turn in place.
        fine = fine || posizione_ == prima;
        fatti += posizione_ - prima;
        // The rows read so far tell how many the file holds: the table is
        // made that large at once, not grown (and copied) step by step.
        // Never more than a few times the rows read, though: a table padded
        // past its rows with junk has no rows to make room for. So it is
        // sized again each time the reading has come twice as far.
        if (posizione_ >= 2 * stimaDa_ && posizione_ < dimensione && tracceUsate_ > 0) {
            stimaDa_ = posizione_;
            const auto righe = static_cast<double>(tracceUsate_);
            allarga(static_cast<std::size_t>(std::min(righe * static_cast<double>(dimensione) /
                                                          static_cast<double>(posizione_) * 1.05,
                                                      righe * 16) *
                                             4 / 3));
        }
    }
    letti.altro = !fine && posizione_ < dimensione;
    // At the end the buffers go: what is appended later is little.
    if (!letti.altro) {
        parte_ = {};
        linee_ = {};
        daTracciare_ = {};
    }
    return letti;
}

bool LettoreRisultati::saltaLunga(const FileInLettura& f, std::uint64_t dimensione,
                                  std::size_t parte)
{
    // Only a line end is looked for: the line was told unreadable already.
    const auto restanti = dimensione - posizione_;
    const auto n = static_cast<std::size_t>(
        std::min<std::uint64_t>(restanti, std::max<std::size_t>(parte, 64 << 10)));
    const auto byte = f.leggiA(posizione_, n);
    const auto lf = byte.find('\n');
    const auto consumati = lf == std::string::npos ? byte.size() : lf + 1;
    if (lf != std::string::npos) {
        dentroLunga_ = false;
        ++lineeLette_;
    }
    ricorda(std::string_view(byte).substr(0, consumati));
    posizione_ += consumati;
    // Still inside it at the end of the file: the rest, when it comes.
    return lf == std::string::npos && (byte.size() < n || byte.size() == restanti);
}

void LettoreRisultati::ricorda(std::string_view consumati)
{
    if (inizio_.size() < kInizio)
        inizio_ += consumati.substr(0, kInizio - inizio_.size());
    const auto tenuti = std::min(consumati.size(), kImpronta);
    impronta_ += consumati.substr(consumati.size() - tenuti);
    if (impronta_.size() > kImpronta)
        impronta_.erase(0, impronta_.size() - kImpronta);
}

bool LettoreRisultati::leggiParte(const FileInLettura& f, std::uint64_t dimensione,
                                  std::size_t parte, Letti& letti, const OgniRiga& ogniRiga)
{
    // The part must hold enough to decide on its first line: more lines
    // than a record may take, or a line too long to be one. A part of a few
    // MiB always does; a small one grows until it does, which bounds it too.
    constexpr auto kCoda = static_cast<std::size_t>(kMassimoLineeRecord);
    const auto restanti = dimensione - posizione_;
    auto lineaTroppoLunga = [](std::string_view s) {
        std::size_t da = 0;
        for (;;) {
            const auto lf = s.find('\n', da);
            if ((lf == std::string_view::npos ? s.size() : lf) - da > kMassimoLinea)
                return true;
            if (lf == std::string_view::npos)
                return false;
            da = lf + 1;
        }
    };
    // The part's bytes, its lines and its rows go into buffers kept from
    // part to part: a fresh one each time costs more than the reading.
    std::string_view nuovi;
    bool fine = false;
    for (auto n = static_cast<std::size_t>(
             std::min<std::uint64_t>(restanti, std::max<std::size_t>(parte, 1)));
         ; n = static_cast<std::size_t>(std::min<std::uint64_t>(restanti, 2 * n + 1024))) {
        if (parte_.size() < n) {
            parte_ = {};
            parte_ = TabellaGrande<char>(n);
        }
        nuovi = std::string_view(parte_.data(), f.leggiA(posizione_, parte_.data(), n));
        // Fewer bytes than asked: the file shrank meanwhile, and what is
        // there is all there is.
        fine = nuovi.size() < n || nuovi.size() == restanti;
        if (fine || piuLineeDi(nuovi, kCoda) || lineaTroppoLunga(nuovi))
            break;
    }

    // Complete lines, each with its number and its text without the line end.
    auto& linee = linee_;
    linee.clear();
    std::size_t i = 0;
    while (i < nuovi.size()) {
        const auto lf = nuovi.find('\n', i);
        if (lf == std::string::npos)
            break;
        linee.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(lf + 1),
                         lf - i > kMassimoLinea});
        i = lf + 1;
    }
    const bool codaLunga = nuovi.size() - i > kMassimoLinea;
    // A row a line, nearly: grown step by step, the rows would be moved over
    // and over.
    if (!ogniRiga)
        letti.righe.reserve(letti.righe.size() + linee.size());
    auto& nuove = daTracciare_;
    nuove.clear();
    const std::string_view tutto = nuovi;
    auto testo = [&](std::size_t da, std::size_t a) {
        auto s = tutto.substr(linee[da].inizio, linee[a].fine - linee[da].inizio);
        s.remove_suffix(1);
        if (!s.empty() && s.back() == '\r')
            s.remove_suffix(1);
        return s;
    };

    const auto leggiRecord = formato_ == FormatoRisultati::Tasti ? leggiTasti : leggiCsv;
    bool aspetta = false; // a record may go on in lines not read yet
    std::size_t k = 0;
    while (k < linee.size()) {
        const auto numero = lineeLette_ + k + 1;
        if (punti_.empty() || numero >= punti_.back().first + 256)
            punti_.emplace_back(numero, posizione_ + linee[k].inizio);
        if (linee[k].lunga) {
            letti.illeggibili.push_back(numero);
            ++k;
            continue;
        }
        const auto linea = testo(k, k);
        std::size_t usate = 1;
        RigaRisultato& r = riga_;
        bool letta = false;
        const bool taciuta = vuota(linea) || EIntestazione(linea, formato_);
        if (taciuta) {
            // a blank line or a header: nothing to say
        } else if (formato_ == FormatoRisultati::Testo) {
            letta = leggiTesto(linea, r);
        } else {
            letta = leggiRecord(linea, r);
            // An odd number of quotes leaves a field open: its line end is
            // part of the name, if the lines after it close the record.
            if (!letta && std::count(linea.begin(), linea.end(), '"') % 2 == 1) {
                for (std::size_t n = 2; n <= kMassimoLineeRecord; ++n) {
                    const auto ultima = k + n - 1;
                    if (ultima >= linee.size()) {
                        aspetta = !fine && !codaLunga;
                        break;
                    }
                    if (linee[ultima].lunga)
                        break;
                    letta = leggiRecord(testo(k, ultima), r);
                    if (letta) {
                        usate = n;
                        break;
                    }
                }
                if (aspetta)
                    break;
            }
        }
        if (letta) {
            r.riga = numero;
            const auto byte = testo(k, k + usate - 1);
            nuove.push_back({chiaveTraccia(r), static_cast<std::uint32_t>(numero),
                             static_cast<std::uint32_t>(byte.data() - tutto.data()),
                             static_cast<std::uint32_t>(byte.size())});
            ++letti.quante;
            if (ogniRiga)
                ogniRiga(r);
            else
                letti.righe.push_back(std::move(r));
        } else if (!taciuta) {
            letti.illeggibili.push_back(numero);
        }
        k += usate;
    }
    ritiraCopieStrappate(f, nuove, tutto, letti, static_cast<bool>(ogniRiga));
    std::size_t consumato = k > 0 ? linee[k - 1].fine : 0;
    if (!aspetta && codaLunga) {
        // Told now, skipped up to its line end whenever that comes.
        letti.illeggibili.push_back(lineeLette_ + k + 1);
        consumato = nuovi.size();
        dentroLunga_ = true;
    } else if (!aspetta && fine && !vuota(tutto.substr(consumato))) {
        letti.codaIncompleta = lineeLette_ + k + 1;
    }
    lineeLette_ += k;
    ricorda(tutto.substr(0, consumato));
    posizione_ += consumato;
    return fine;
}

} // namespace tastiella