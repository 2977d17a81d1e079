// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/Lettura.h"

#include "common/Testo.h"
#include "results/Righe.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <functional>
#include <iterator>
#include <tuple>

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
void comeTesto(std::string& testo, std::string_view byte)
{
    // Plain ASCII, as most names and every exercise are, is both.
    if (std::all_of(byte.begin(), byte.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }) ||
        Utf8Valido(byte))
        testo.assign(byte);
    else
        testo = Cp1252AUtf8(byte);
}

std::string comeTesto(std::string_view byte)
{
    std::string t;
    comeTesto(t, byte);
    return t;
}

// A whole number, every byte of it; optionally after a label and followed
// only by fill spaces.
std::optional<int> numero(std::string_view campo, std::string_view etichetta = {})
{
    // Plain digits, as nearly every number of the tables is: at once.
    if (etichetta.empty() && !campo.empty() && campo.size() <= 9) {
        int v = 0;
        std::size_t i = 0;
        for (; i < campo.size() && campo[i] >= '0' && campo[i] <= '9'; ++i)
            v = v * 10 + (campo[i] - '0');
        if (i == campo.size())
            return v;
    }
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
void nomeLetto(std::string& nome, std::string_view byte)
{
    if (byte.size() >= 2 && byte.front() == kDisinnesco &&
        (kInizioFormula.find(byte[1]) != std::string_view::npos || byte[1] == '\t' ||
         byte[1] == '\r' || byte[1] == ' '))
        byte.remove_prefix(1);
    comeTesto(nome, byte);
    for (char& c : nome)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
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
    comeTesto(r.esercizio, senzaSpaziFinali(esercizio));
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

// The fields of a CSV record: cut out where they lie when it holds no
// quote (every row the game writes), else unquoted into `copie`.
bool campi(std::string_view s, std::vector<std::string_view>& fuori,
           std::vector<std::string>& copie, bool& primoQuotato)
{
    fuori.clear();
    primoQuotato = false;
    if (s.find('"') == std::string_view::npos) {
        for (;;) {
            const auto sep = s.find(kSeparatoreCsv);
            fuori.push_back(s.substr(0, sep));
            if (sep == std::string_view::npos)
                return true;
            s.remove_prefix(sep + 1);
        }
    }
    auto c = campiCsv(s, primoQuotato);
    if (!c)
        return false;
    copie = std::move(*c);
    fuori.assign(copie.begin(), copie.end());
    return true;
}

std::string lineaSenzaFine(std::string_view testo)
{
    auto s = testo;
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return std::string(s);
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
    // A letter is a byte of its own, but the space ("_").
    if (nome.size() == 1 && nome[0] != '_')
        return static_cast<unsigned char>(nome[0]);
    for (const NomeTasto& n : kNomiTasti)
        if (nome == n.nelFile)
            return n.codice;
    if (nome.size() > 1 && nome[0] == '#')
        return numero(nome.substr(1));
    return std::nullopt;
}

namespace {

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

// Plain digits, all of [da, a) and at most nine of them, into v.
inline bool cifre(const char* da, const char* a, int& v)
{
    if (da == a || a - da > 9)
        return false;
    v = 0;
    for (; da < a; ++da) {
        if (*da < '0' || *da > '9')
            return false;
        v = v * 10 + (*da - '0');
    }
    return true;
}

inline std::optional<int> codiceSvelto(const char* da, const char* a)
{
    if (a - da == 1 && *da != '_')
        return static_cast<unsigned char>(*da);
    return CodiceTasto(std::string_view(da, static_cast<std::size_t>(a - da)));
}

// The two lists of a row as the game writes them ("a:12/1 s:8/2" and
// "a>s:3 l>k:1"), read in one pass; false for anything else (a name with a
// ":" in it, say), which the general reading below then judges alike.
bool lettereSvelte(std::string_view voci, std::vector<TastiLetti::Lettera>& fuori)
{
    const char* p = voci.data();
    const char* const fine = p + voci.size();
    while (p < fine) {
        const char* nome = p;
        while (p < fine && *p != ':' && *p != ' ')
            ++p;
        if (p == fine || *p != ':')
            return false;
        const char* const fineNome = p++;
        const char* cifra = p;
        while (p < fine && *p != '/')
            ++p;
        int chiesta = 0, sbagliata = 0;
        if (p == fine || !cifre(cifra, p, chiesta))
            return false;
        cifra = ++p;
        while (p < fine && *p != ' ')
            ++p;
        if (!cifre(cifra, p, sbagliata))
            return false;
        const auto lettera = codiceSvelto(nome, fineNome);
        if (!lettera || *lettera < 0)
            return false;
        fuori.push_back({*lettera, chiesta, sbagliata});
        ++p; // the space
    }
    return true;
}

bool confusioniSvelte(std::string_view voci, std::vector<TastiLetti::Tasto>& fuori)
{
    const char* p = voci.data();
    const char* const fine = p + voci.size();
    while (p < fine) {
        const char* nome = p++;
        while (p < fine && *p != '>' && *p != ' ')
            ++p;
        if (p == fine || *p != '>')
            return false;
        const char* const fineNome = p++;
        const char* tasto = p;
        while (p < fine && *p != ':' && *p != ' ')
            ++p;
        if (p == fine || *p != ':')
            return false;
        const char* const fineTasto = p++;
        const char* cifra = p;
        while (p < fine && *p != ' ')
            ++p;
        int volte = 0;
        if (!cifre(cifra, p, volte))
            return false;
        const auto lettera = codiceSvelto(nome, fineNome);
        const auto codiceTasto = codiceSvelto(tasto, fineTasto);
        if (!lettera || !codiceTasto || *lettera < 0 || *codiceTasto < 0)
            return false;
        fuori.push_back({*lettera, *codiceTasto, volte});
        ++p; // the space
    }
    return true;
}

// The same rows as the public functions below, made into `r` (its strings
// and lists reused from row to row: a school's year is a million rows).
bool leggiTasti(std::string_view record, RigaRisultato& r)
{
    thread_local std::vector<std::string_view> f;
    thread_local std::vector<std::string> copie;
    bool primoQuotato = false;
    if (!campi(senzaBom(record), f, copie, primoQuotato) ||
        f.size() != std::size(kIntestazioniTasti))
        return false;
    const auto secondi = numero(f[3]);
    const auto battute = numero(f[4]);
    if (!completaRiga(r, f[1], "0", f[5], f[2], f[6], false) || !secondi || !battute)
        return false;
    if (!r.tasti)
        r.tasti.emplace();
    TastiLetti& t = *r.tasti;
    t.secondi = *secondi;
    t.battute = *battute;
    t.lettere.clear();
    t.confusioni.clear();
    if (lettereSvelte(f[7], t.lettere) && confusioniSvelte(f[8], t.confusioni)) {
        nomeLetto(r.nome, f[0]);
        return true;
    }
    t.lettere.clear();
    t.confusioni.clear();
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
        if (!lettera || !chiesta || !sbagliata || *lettera < 0 || *chiesta < 0 || *sbagliata < 0)
            return false;
        t.lettere.push_back({*lettera, *chiesta, *sbagliata});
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
        if (!lettera || !tasto || !volte || *lettera < 0 || *tasto < 0 || *volte < 0)
            return false;
        t.confusioni.push_back({*lettera, *tasto, *volte});
        return true;
    });
    if (!lettere || !confusioni)
        return false;
    nomeLetto(r.nome, f[0]);
    return true;
}

bool leggiTesto(std::string_view linea, RigaRisultato& r)
{
    linea = senzaBom(linea);
    // The columns after the name and the exercise hold only ASCII, so they are
    // found from the rate's label; the name before them may be UTF-8 in a copy
    // saved again by an editor, 25 characters either way.
    const auto& cb = kColonneTesto[cBattute];
    const auto p = linea.rfind(cb.etichetta);
    const std::size_t larghezzaEsercizio = kColonneTesto[cEsercizio].larghezzaDati;
    if (p == std::string_view::npos || p < larghezzaEsercizio)
        return false;
    std::size_t coda = 0;
    for (int c = cBattute; c < kNumColonne; ++c)
        coda += kColonneTesto[c].larghezzaDati;
    std::string resto(linea.substr(p));
    // An editor may have dropped the fill spaces at the end of the line.
    if (resto.size() > coda || resto.size() + kColonneTesto[cAvanzamento].larghezzaDati < coda)
        return false;
    resto.append(coda - resto.size(), ' ');
    const auto nomeByte = linea.substr(0, p - larghezzaEsercizio);
    if (LunghezzaCaratteri(comeTesto(nomeByte)) != kColonneTesto[cNome].larghezzaDati)
        return false;

    std::string_view campi[kNumColonne];
    std::size_t da = 0;
    for (int c = cBattute; c < kNumColonne; ++c) {
        campi[c] = std::string_view(resto).substr(da, kColonneTesto[c].larghezzaDati);
        da += kColonneTesto[c].larghezzaDati;
    }
    // The date field is the date, a space, the time and fill.
    const auto dataOra = campi[cDataOra].substr(0, kLunghezzaDataOra);
    if (!vuota(campi[cDataOra].substr(kLunghezzaDataOra)))
        return false;

    if (!completaRiga(r, linea.substr(p - larghezzaEsercizio, larghezzaEsercizio), campi[cBattute],
                      campi[cErrori], dataOra, campi[cAvanzamento], true))
        return false;
    r.tasti.reset();
    nomeLetto(r.nome, senzaSpaziFinali(nomeByte));
    return true;
}

bool leggiCsv(std::string_view record, RigaRisultato& r)
{
    thread_local std::vector<std::string_view> campi;
    thread_local std::vector<std::string> copie;
    bool primoQuotato = false;
    if (!tastiella::campi(senzaBom(record), campi, copie, primoQuotato) ||
        campi.size() < kNumColonne)
        return false;
    // Older copies wrote the name bare, so a ";" in it made more fields: the
    // last five are always the same, the name is all that comes before.
    const std::size_t extra = campi.size() - kNumColonne;
    if (extra > 0 && primoQuotato)
        return false;
    for (std::size_t i = 1; i <= extra; ++i) {
        // A torn row glued to the next one leaves its exercise among them,
        // whole or cut short.
        if (livelloDi(campi[i]) || inizioDiEsercizio(campi[i]))
            return false;
    }
    const auto* f = campi.data() + extra;
    if (!completaRiga(r, f[cEsercizio], f[cBattute], f[cErrori], f[cDataOra], f[cAvanzamento],
                      false))
        return false;
    r.tasti.reset();
    if (extra == 0) {
        nomeLetto(r.nome, campi[0]);
    } else {
        std::string nome(campi[0]);
        for (std::size_t i = 1; i <= extra; ++i)
            (nome += kSeparatoreCsv) += campi[i];
        nomeLetto(r.nome, nome);
    }
    return true;
}

template <bool (*Leggi)(std::string_view, RigaRisultato&)>
std::optional<RigaRisultato> unaRiga(std::string_view testo)
{
    RigaRisultato r;
    if (!Leggi(testo, r))
        return std::nullopt;
    return r;
}

} // namespace

std::optional<RigaRisultato> LeggiRigaTasti(std::string_view record)
{
    return unaRiga<leggiTasti>(record);
}

std::optional<RigaRisultato> LeggiRigaTesto(std::string_view linea)
{
    return unaRiga<leggiTesto>(linea);
}

std::optional<RigaRisultato> LeggiRigaCsv(std::string_view record)
{
    return unaRiga<leggiCsv>(record);
}

LettoreRisultati::LettoreRisultati(std::filesystem::path file, FormatoRisultati formato)
    : file_(std::move(file)), formato_(formato)
{
}

void LettoreRisultati::ricomincia()
{
    tracce_.clear();
    punti_.clear();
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
    // Any size: the slot comes from the key by a multiplication, not a mask.
    const std::size_t n = std::max<std::size_t>(posti, 1024);
    if (n <= tracce_.size())
        return;
    std::vector<Traccia> vecchie(n);
    vecchie.swap(tracce_);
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
    const std::hash<std::string_view> h;
    const auto& q = r.quando;
    const auto momento = static_cast<std::uint64_t>(
        ((((q.anno * 100LL + q.mese) * 100 + q.giorno) * 100 + q.ora) * 100 + q.minuto) * 100 +
        q.secondo);
    return mescola(h(r.nome) ^ mescola(h(r.esercizio) ^ mescola(momento)));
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
        // The first part of a large file tells how many rows it holds: the
        // table is made that large at once, not grown (and copied) step by
        // step. Never more than a few times what the part held, though: a
        // table padded past its rows with junk has no rows to make room for.
        if (prima == 0 && posizione_ > 0 && posizione_ < dimensione && letti.quante > 0) {
            const double righe = static_cast<double>(letti.quante);
            allarga(static_cast<std::size_t>(std::min(righe * static_cast<double>(dimensione) /
                                                          static_cast<double>(posizione_) * 1.05,
                                                      righe * 16) *
                                             4 / 3));
        }
    }
    letti.altro = !fine && posizione_ < dimensione;
    // At the end the buffers go: what is appended later is little.
    if (!letti.altro) {
        parte_ = std::string();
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
    std::string& nuovi = parte_;
    bool fine = false;
    for (auto n = static_cast<std::size_t>(
             std::min<std::uint64_t>(restanti, std::max<std::size_t>(parte, 1)));
         ; n = static_cast<std::size_t>(std::min<std::uint64_t>(restanti, 2 * n + 1024))) {
        nuovi.resize(n);
        nuovi.resize(f.leggiA(posizione_, nuovi.data(), n));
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
        linee.push_back({i, lf + 1, lf - i > kMassimoLinea});
        i = lf + 1;
    }
    const bool codaLunga = nuovi.size() - i > kMassimoLinea;
    // A row a line, nearly: grown step by step, the rows would be moved over
    // and over.
    if (!ogniRiga)
        letti.righe.reserve(letti.righe.size() + linee.size());
    auto& nuove = daTracciare_;
    nuove.clear();
    const std::string_view tutto(nuovi);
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
                             static_cast<std::size_t>(byte.data() - tutto.data()), byte.size()});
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
