// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/Lettura.h"

#include "common/Testo.h"
#include "results/Righe.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <iterator>

namespace tastiella {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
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

std::string_view senzaBom(std::string_view s)
{
    if (s.substr(0, kBom.size()) == kBom)
        s.remove_prefix(kBom.size());
    return s;
}

std::string_view senzaSpaziFinali(std::string_view s)
{
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

std::string_view senzaSpaziIniziali(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    return s;
}

// The game writes Windows-1252; a copy saved again by an editor may be UTF-8.
std::string comeTesto(std::string_view byte)
{
    return Utf8Valido(byte) ? std::string(byte) : Cp1252AUtf8(byte);
}

// A whole number, every byte of it; optionally after a label and followed
// only by fill spaces.
std::optional<int> numero(std::string_view campo, std::string_view etichetta = {})
{
    if (campo.substr(0, etichetta.size()) != etichetta)
        return std::nullopt;
    campo = senzaSpaziFinali(campo.substr(etichetta.size()));
    if (campo.empty() || campo.front() == '+')
        return std::nullopt;
    int v = 0;
    const auto [fine, errore] = std::from_chars(campo.data(), campo.data() + campo.size(), v);
    if (errore != std::errc() || fine != campo.data() + campo.size())
        return std::nullopt;
    return v;
}

// " Tastiella LivN": the level N.
std::optional<int> livelloDi(std::string_view esercizio)
{
    const auto prefisso = senzaSpaziIniziali(kPrefissoEsercizio);
    esercizio = senzaSpaziFinali(senzaSpaziIniziali(esercizio));
    if (esercizio.substr(0, prefisso.size()) != prefisso)
        return std::nullopt;
    const auto n = numero(esercizio.substr(prefisso.size()));
    if (!n || *n < 0)
        return std::nullopt;
    return n;
}

// A field that starts like the exercise's prefix cut short (" Tastiella
// Li..."), long enough that no name part would start so.
bool inizioDiEsercizio(std::string_view campo)
{
    constexpr std::size_t kMinimo = 4; // "Tast"
    const auto prefisso = senzaSpaziIniziali(kPrefissoEsercizio);
    campo = senzaSpaziIniziali(campo);
    std::size_t n = 0;
    while (n < campo.size() && n < prefisso.size() && campo[n] == prefisso[n])
        ++n;
    return n >= kMinimo;
}

// The name as the pupil typed it: the apostrophe that kept it from being
// taken for a formula goes, and a control character shows as a space. A
// leading Tab or CR is defused too, and may have been written as the space
// it becomes.
std::string nomeLetto(std::string_view byte)
{
    if (byte.size() >= 2 && byte.front() == kDisinnesco &&
        (kInizioFormula.find(byte[1]) != std::string_view::npos || byte[1] == '\t' ||
         byte[1] == '\r' || byte[1] == ' '))
        byte.remove_prefix(1);
    std::string nome = comeTesto(byte);
    for (char& c : nome)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return nome;
}

bool completaRiga(RigaRisultato& r, std::string_view esercizio, std::string_view battute,
                  std::string_view errori, std::string_view dataOra, std::string_view frasi,
                  bool etichette)
{
    const auto lv = livelloDi(esercizio);
    const auto b = numero(battute, etichette ? kColonneTesto[cBattute].etichetta : "");
    const auto e = numero(errori, etichette ? kColonneTesto[cErrori].etichetta : "");
    const auto q = LeggiDataOra(dataOra);
    const auto f = numero(frasi, etichette ? kColonneTesto[cAvanzamento].etichetta : "");
    if (!lv || !b || !e || !q || !f)
        return false;
    r.esercizio = comeTesto(senzaSpaziFinali(esercizio));
    r.livello = *lv;
    r.battuteMinuto = *b;
    r.errori = *e;
    r.quando = *q;
    r.frasi = *f;
    return true;
}

// Splits a CSV record at the separators outside quotes and unquotes the
// fields. Nothing when a quote is left open or stray text follows one.
std::optional<std::vector<std::string>> campiCsv(std::string_view s, bool& primoQuotato)
{
    std::vector<std::string> campi;
    std::size_t i = 0;
    primoQuotato = false;
    for (;;) {
        std::string campo;
        if (i < s.size() && s[i] == '"') {
            if (campi.empty())
                primoQuotato = true;
            ++i;
            for (;;) {
                if (i >= s.size())
                    return std::nullopt;
                if (s[i] == '"') {
                    if (i + 1 < s.size() && s[i + 1] == '"') {
                        campo += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                campo += s[i++];
            }
            if (i < s.size() && s[i] != kSeparatoreCsv)
                return std::nullopt;
        } else {
            const auto fine = std::min(s.find(kSeparatoreCsv, i), s.size());
            campo.assign(s.substr(i, fine - i));
            if (campo.find('"') != std::string::npos)
                return std::nullopt;
            i = fine;
        }
        campi.push_back(std::move(campo));
        if (i >= s.size())
            return campi;
        ++i; // the separator
    }
}

std::string lineaSenzaFine(std::string_view testo)
{
    auto s = testo;
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return std::string(s);
}

// Each entry of a field of entries separated by spaces; false as soon as
// one is refused.
template <typename F> bool perOgniVoce(std::string_view voci, F&& voce)
{
    while (!voci.empty()) {
        const auto spazio = std::min(voci.find(' '), voci.size());
        if (!voce(voci.substr(0, spazio)))
            return false;
        voci.remove_prefix(std::min(spazio + 1, voci.size()));
    }
    return true;
}

bool vuota(std::string_view s)
{
    return s.find_first_not_of(" \t\r") == std::string_view::npos;
}

} // namespace

bool EIntestazione(std::string_view linea, FormatoRisultati formato)
{
    static const std::string testo = lineaSenzaFine(IntestazioneTesto());
    static const std::string csv = lineaSenzaFine(IntestazioneCsv());
    static const std::string tasti = lineaSenzaFine(IntestazioneTasti());
    return senzaSpaziFinali(senzaBom(linea)) ==
           senzaSpaziFinali(formato == FormatoRisultati::Testo ? testo
                            : formato == FormatoRisultati::Csv ? csv
                                                               : tasti);
}

std::optional<int> CodiceTasto(std::string_view nome)
{
    for (const NomeTasto& n : kNomiTasti)
        if (nome == n.nelFile)
            return n.codice;
    if (nome.size() == 1)
        return static_cast<unsigned char>(nome[0]);
    if (nome.size() > 1 && nome[0] == '#')
        return numero(nome.substr(1));
    return std::nullopt;
}

std::optional<RigaRisultato> LeggiRigaTasti(std::string_view record)
{
    bool primoQuotato = false;
    const auto campi = campiCsv(senzaBom(record), primoQuotato);
    if (!campi || campi->size() != std::size(kIntestazioniTasti))
        return std::nullopt;
    const auto& f = *campi;
    RigaRisultato r;
    TastiLetti t;
    const auto secondi = numero(f[3]);
    const auto battute = numero(f[4]);
    if (!completaRiga(r, f[1], "0", f[5], f[2], f[6], false) || !secondi || !battute)
        return std::nullopt;
    t.secondi = *secondi;
    t.battute = *battute;
    // "a:12/1 s:8/2": a letter, the places that asked for it, the wrong keys there.
    const bool lettere = perOgniVoce(f[7], [&](std::string_view voce) {
        const auto duePunti = voce.rfind(':');
        const auto barra = voce.rfind('/');
        if (duePunti == std::string_view::npos || barra == std::string_view::npos ||
            barra < duePunti)
            return false;
        const auto lettera = CodiceTasto(voce.substr(0, duePunti));
        const auto chiesta = numero(voce.substr(duePunti + 1, barra - duePunti - 1));
        const auto sbagliata = numero(voce.substr(barra + 1));
        if (!lettera || !chiesta || !sbagliata)
            return false;
        auto& l = t.lettere[*lettera];
        l.chiesta = *chiesta;
        l.sbagliata = *sbagliata;
        return true;
    });
    // "a>s:3": a letter, a key typed in its place, how often.
    const bool confusioni = perOgniVoce(f[8], [&](std::string_view voce) {
        const auto maggiore = voce.find('>', 1);
        const auto duePunti = voce.rfind(':');
        if (maggiore == std::string_view::npos || duePunti == std::string_view::npos ||
            duePunti < maggiore)
            return false;
        const auto lettera = CodiceTasto(voce.substr(0, maggiore));
        const auto tasto = CodiceTasto(voce.substr(maggiore + 1, duePunti - maggiore - 1));
        const auto volte = numero(voce.substr(duePunti + 1));
        if (!lettera || !tasto || !volte)
            return false;
        t.lettere[*lettera].tasti[*tasto] = *volte;
        return true;
    });
    if (!lettere || !confusioni)
        return std::nullopt;
    r.nome = nomeLetto(f[0]);
    r.tasti = std::move(t);
    return r;
}

std::optional<RigaRisultato> LeggiRigaTesto(std::string_view linea)
{
    linea = senzaBom(linea);
    // The columns after the name and the exercise hold only ASCII, so they are
    // found from the rate's label; the name before them may be UTF-8 in a copy
    // saved again by an editor, 25 characters either way.
    const auto& cb = kColonneTesto[cBattute];
    const auto p = linea.rfind(cb.etichetta);
    const std::size_t larghezzaEsercizio = kColonneTesto[cEsercizio].larghezzaDati;
    if (p == std::string_view::npos || p < larghezzaEsercizio)
        return std::nullopt;
    std::size_t coda = 0;
    for (int c = cBattute; c < kNumColonne; ++c)
        coda += kColonneTesto[c].larghezzaDati;
    std::string resto(linea.substr(p));
    // An editor may have dropped the fill spaces at the end of the line.
    if (resto.size() > coda || resto.size() + kColonneTesto[cAvanzamento].larghezzaDati < coda)
        return std::nullopt;
    resto.append(coda - resto.size(), ' ');
    const auto nomeByte = linea.substr(0, p - larghezzaEsercizio);
    if (LunghezzaCaratteri(comeTesto(nomeByte)) != kColonneTesto[cNome].larghezzaDati)
        return std::nullopt;

    std::string_view campi[kNumColonne];
    std::size_t da = 0;
    for (int c = cBattute; c < kNumColonne; ++c) {
        campi[c] = std::string_view(resto).substr(da, kColonneTesto[c].larghezzaDati);
        da += kColonneTesto[c].larghezzaDati;
    }
    // The date field is the date, a space, the time and fill.
    const auto dataOra = campi[cDataOra].substr(0, kLunghezzaDataOra);
    if (!vuota(campi[cDataOra].substr(kLunghezzaDataOra)))
        return std::nullopt;

    RigaRisultato r;
    if (!completaRiga(r, linea.substr(p - larghezzaEsercizio, larghezzaEsercizio), campi[cBattute],
                      campi[cErrori], dataOra, campi[cAvanzamento], true))
        return std::nullopt;
    r.nome = nomeLetto(senzaSpaziFinali(nomeByte));
    return r;
}

std::optional<RigaRisultato> LeggiRigaCsv(std::string_view record)
{
    bool primoQuotato = false;
    auto campi = campiCsv(senzaBom(record), primoQuotato);
    if (!campi || campi->size() < kNumColonne)
        return std::nullopt;
    // Older copies wrote the name bare, so a ";" in it made more fields: the
    // last five are always the same, the name is all that comes before.
    const std::size_t extra = campi->size() - kNumColonne;
    if (extra > 0 && primoQuotato)
        return std::nullopt;
    std::string nome = (*campi)[0];
    for (std::size_t i = 1; i <= extra; ++i) {
        // A torn row glued to the next one leaves its exercise among them,
        // whole or cut short.
        if (livelloDi((*campi)[i]) || inizioDiEsercizio((*campi)[i]))
            return std::nullopt;
        nome += kSeparatoreCsv + (*campi)[i];
    }
    const auto* f = campi->data() + extra;
    RigaRisultato r;
    if (!completaRiga(r, f[cEsercizio], f[cBattute], f[cErrori], f[cDataOra], f[cAvanzamento],
                      false))
        return std::nullopt;
    r.nome = nomeLetto(nome);
    return r;
}

LettoreRisultati::LettoreRisultati(std::filesystem::path file, FormatoRisultati formato)
    : file_(std::move(file)), formato_(formato)
{
}

void LettoreRisultati::ricomincia()
{
    tracce_.clear();
    tracceUsate_ = 0;
    posizione_ = 0;
    lineeLette_ = 0;
    dentroLunga_ = false;
    dispositivo_ = inode_ = 0;
    impronta_.clear();
    inizio_.clear();
}

void LettoreRisultati::allarga(std::size_t posti)
{
    std::size_t n = 1024;
    while (n < posti)
        n *= 2;
    if (n <= tracce_.size())
        return;
    std::vector<Traccia> vecchie(n);
    vecchie.swap(tracce_);
    tracceUsate_ = 0;
    for (const auto& v : vecchie)
        if (v.chiave != 0)
            traccia(v.chiave) = v;
}

LettoreRisultati::Traccia& LettoreRisultati::traccia(std::uint64_t chiave)
{
    if (4 * (tracceUsate_ + 1) > 3 * tracce_.size())
        allarga(2 * tracce_.size());
    const std::size_t maschera = tracce_.size() - 1;
    for (std::size_t i = chiave & maschera;; i = (i + 1) & maschera) {
        if (tracce_[i].chiave == chiave)
            return tracce_[i];
        if (tracce_[i].chiave == 0) {
            ++tracceUsate_;
            return tracce_[i];
        }
    }
}

void LettoreRisultati::ritiraCopiaStrappata(const RigaRisultato& r, std::string_view byte,
                                            Letti& letti)
{
    const std::hash<std::string_view> h;
    const auto& q = r.quando;
    const auto momento = static_cast<std::uint64_t>(
        ((((q.anno * 100LL + q.mese) * 100 + q.giorno) * 100 + q.ora) * 100 + q.minuto) * 100 +
        q.secondo);
    const auto chiave =
        std::max<std::uint64_t>(mescola(h(r.nome) ^ mescola(h(r.esercizio) ^ mescola(momento))), 1);
    Traccia& t = traccia(chiave);
    const Traccia prima = t;
    auto impronta = [&](std::string_view b) { return static_cast<std::uint16_t>(mescola(h(b))); };
    t = {chiave, static_cast<std::uint32_t>(r.riga),
         static_cast<std::uint16_t>(std::min<std::size_t>(byte.size(), 0xFFFF)), impronta(byte)};
    if (prima.chiave == 0 || prima.lunghezza >= byte.size() ||
        impronta(byte.substr(0, prima.lunghezza)) != prima.impronta)
        return;
    // Read in this call: it never leaves it as a row.
    const auto qui = std::find_if(letti.righe.rbegin(), letti.righe.rend(),
                                  [&](const RigaRisultato& x) { return x.riga == prima.riga; });
    if (qui != letti.righe.rend()) {
        letti.righe.erase(std::next(qui).base());
        letti.illeggibili.insert(
            std::upper_bound(letti.illeggibili.begin(), letti.illeggibili.end(), prima.riga),
            prima.riga);
    } else {
        letti.ritirate.push_back(prima.riga);
    }
}

Letti LettoreRisultati::leggi(std::size_t massimoByte)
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
                            : leggiParte(f, dimensione, parte, letti);
        // Every part moves on, or has reached the end; should one ever not,
        // the reading stops here rather than turn in place.
        fine = fine || posizione_ == prima;
        fatti += posizione_ - prima;
        // The first part of a large file tells how many rows it holds: the
        // table is made that large at once, not grown (and copied) step by
        // step. Never more than a few times what the part held, though: a
        // table padded past its rows with junk has no rows to make room for.
        if (prima == 0 && posizione_ > 0 && posizione_ < dimensione && !letti.righe.empty()) {
            const double righe = static_cast<double>(letti.righe.size());
            allarga(static_cast<std::size_t>(std::min(righe * static_cast<double>(dimensione) /
                                                          static_cast<double>(posizione_) * 1.05,
                                                      righe * 16) *
                                             4 / 3));
        }
    }
    letti.altro = !fine && posizione_ < dimensione;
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
                                  std::size_t parte, Letti& letti)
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
    std::string nuovi;
    bool fine = false;
    for (auto n = static_cast<std::size_t>(
             std::min<std::uint64_t>(restanti, std::max<std::size_t>(parte, 1)));
         ; n = static_cast<std::size_t>(std::min<std::uint64_t>(restanti, 2 * n + 1024))) {
        nuovi = f.leggiA(posizione_, n);
        // Fewer bytes than asked: the file shrank meanwhile, and what is
        // there is all there is.
        fine = nuovi.size() < n || nuovi.size() == restanti;
        if (fine ||
            static_cast<std::size_t>(std::count(nuovi.begin(), nuovi.end(), '\n')) > kCoda ||
            lineaTroppoLunga(nuovi))
            break;
    }

    // Complete lines, each with its number and its text without the line end.
    struct Linea {
        std::size_t inizio, fine; // fine: just past the line feed
        bool lunga;
    };
    std::vector<Linea> linee;
    std::size_t i = 0;
    while (i < nuovi.size()) {
        const auto lf = nuovi.find('\n', i);
        if (lf == std::string::npos)
            break;
        linee.push_back({i, lf + 1, lf - i > kMassimoLinea});
        i = lf + 1;
    }
    const bool codaLunga = nuovi.size() - i > kMassimoLinea;
    const std::string_view tutto(nuovi);
    auto testo = [&](std::size_t da, std::size_t a) {
        auto s = tutto.substr(linee[da].inizio, linee[a].fine - linee[da].inizio);
        s.remove_suffix(1);
        if (!s.empty() && s.back() == '\r')
            s.remove_suffix(1);
        return s;
    };

    const auto leggiRecord = formato_ == FormatoRisultati::Tasti ? LeggiRigaTasti : LeggiRigaCsv;
    bool aspetta = false; // a record may go on in lines not read yet
    std::size_t k = 0;
    while (k < linee.size()) {
        const auto numero = lineeLette_ + k + 1;
        if (linee[k].lunga) {
            letti.illeggibili.push_back(numero);
            ++k;
            continue;
        }
        const auto linea = testo(k, k);
        std::size_t usate = 1;
        std::optional<RigaRisultato> r;
        const bool taciuta = vuota(linea) || EIntestazione(linea, formato_);
        if (taciuta) {
            // a blank line or a header: nothing to say
        } else if (formato_ == FormatoRisultati::Testo) {
            r = LeggiRigaTesto(linea);
        } else {
            r = leggiRecord(linea);
            // An odd number of quotes leaves a field open: its line end is
            // part of the name, if the lines after it close the record.
            if (!r && std::count(linea.begin(), linea.end(), '"') % 2 == 1) {
                for (std::size_t n = 2; n <= kMassimoLineeRecord; ++n) {
                    const auto ultima = k + n - 1;
                    if (ultima >= linee.size()) {
                        aspetta = !fine && !codaLunga;
                        break;
                    }
                    if (linee[ultima].lunga)
                        break;
                    r = leggiRecord(testo(k, ultima));
                    if (r) {
                        usate = n;
                        break;
                    }
                }
                if (aspetta)
                    break;
            }
        }
        if (r) {
            r->riga = numero;
            ritiraCopiaStrappata(*r, testo(k, k + usate - 1), letti);
            letti.righe.push_back(std::move(*r));
        } else if (!taciuta) {
            letti.illeggibili.push_back(numero);
        }
        k += usate;
    }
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
