// SPDX-License-Identifier: GPL-3.0-or-later
#include "registro/Tasti.h"

#include "common/Testo.h"
#include "registro/Classe.h"
#include "results/Righe.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>

namespace tastiella {
namespace {

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t giorniDa1970(int y, int m, int d)
{
    // Treats January and February as the last months of the year before, so a leap day falls at
    // the end of that shifted year; for 1970-01-01 y becomes 1969, era 4, yoe 369, doy 306, doe
    // 135080, and 4*146097+135080−719468 gives 0.
    y -= m <= 2;
    // Floor division for negative years: era counts whole 400-year Gregorian cycles of 146097
    // days, so years before 0 land in a negative era instead of truncating toward zero.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = static_cast<int>(y - era * 400);
    // Day of the shifted year, 0 being March 1: the 153/5 term steps through the month lengths 31,
    // 30, 31, 30, 31 repeating from March.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Back from days since 1970-01-01, as yyyymmdd.
int giornoDa(std::int64_t giorni)
{
    // Inverse of giorniDa1970: moves the count so 0 is the March 1 that starts an era, then peels
    // off the era, the year of the era and the day of the year.
    giorni += 719468;
    const std::int64_t era = (giorni >= 0 ? giorni : giorni - 146096) / 146097;
    const auto doe = static_cast<int>(giorni - era * 146097);
    // The divisions take out the leap days inside the cycle so yoe stays in 0..399, the cycle's
    // last day included.
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    const int d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March, so 10 and 11 are January and February, which belong to the next
    // calendar year: hence the +1 on y.
    const int m = mp < 10 ? mp + 3 : mp - 9;
    const auto y = static_cast<int>(yoe + era * 400 + (m <= 2));
    return (y * 100 + m) * 100 + d;
}

// Takes a date as yyyymmdd and returns the Monday of its week, also as yyyymmdd.
int lunediDi(int yyyymmdd)
{
    const std::int64_t giorni =
        giorniDa1970(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100);
    // Day 0, 1970-01-01, was a Thursday, so +3 makes Monday 0; the second +7 keeps the remainder
    // non-negative before 1970, e.g. 1969-12-31 gives ((−1+3)%7+7)%7 = 2, a Wednesday. For
    // 19700101 the result is 19691229.
    const int giornoSettimana = static_cast<int>(((giorni + 3) % 7 + 7) % 7); // 0 Monday
    return giornoDa(giorni - giornoSettimana);
}

// Finds the entry for this code in a vector kept in ascending code order, inserting a zeroed one
// in its place when absent; the reference is good only until the next insertion into v.
LetteraTasti& voceLettera(std::vector<LetteraTasti>& v, int codice)
{
    auto i = std::lower_bound(v.begin(), v.end(), codice,
                              [](const LetteraTasti& x, int c) { return x.codice < c; });
    if (i == v.end() || i->codice != codice)
        i = v.insert(i, {codice, 0, 0});
    return *i;
}

// The same find-or-insert, ordered by the (lettera, tasto) pair.
Confusione& voceConfusione(std::vector<Confusione>& v, int lettera, int tasto)
{
    const std::pair chiave{lettera, tasto};
    auto i = std::lower_bound(v.begin(), v.end(), chiave, [](const Confusione& x, const auto& k) {
        return std::pair{x.lettera, x.tasto} < k;
    });
    if (i == v.end() || i->lettera != lettera || i->tasto != tasto)
        i = v.insert(i, {lettera, tasto, 0});
    return *i;
}

// Adds the letters of a row (or of another sum) into a sum: both in order
// of code, as the game writes them, walked side by side; the few letters
// new to the sum are put in their places at the end.
template <typename L> void sommaLettere(std::vector<LetteraTasti>& somma, const std::vector<L>& da)
{
    // Strictly ascending only: a row repeating a code would otherwise be appended twice by the
    // side-by-side walk below.
    const bool inOrdine = std::adjacent_find(da.begin(), da.end(), [](const L& a, const L& b) {
                              return a.codice >= b.codice;
                          }) == da.end();
    // A few into many: each looked up is less than walking them all.
    if (!inOrdine || 8 * da.size() < somma.size()) {
        // Each letter goes through voceLettera, which keeps somma sorted at the cost of a search
        // and possibly a shift per letter.
        for (const auto& l : da) {
            auto& x = voceLettera(somma, l.codice);
            x.chiesta += l.chiesta;
            x.sbagliata += l.sbagliata;
        }
        return;
    }
    // Only the first prima entries are searched; new codes go after them in da's ascending order,
    // so the tail is sorted and one inplace_merge restores the whole. E.g. somma {65,66,70} with
    // da {66,68}: 66 adds to index 1, 68 is appended, the merge gives {65,66,68,70}.
    const std::size_t prima = somma.size();
    std::size_t i = 0;
    for (const auto& l : da) {
        while (i < prima && somma[i].codice < l.codice)
            ++i;
        if (i < prima && somma[i].codice == l.codice) {
            somma[i].chiesta += l.chiesta;
            somma[i].sbagliata += l.sbagliata;
        } else {
            somma.push_back({l.codice, l.chiesta, l.sbagliata});
        }
    }
    if (somma.size() > prima)
        std::inplace_merge(
            somma.begin(), somma.begin() + static_cast<std::ptrdiff_t>(prima), somma.end(),
            [](const LetteraTasti& a, const LetteraTasti& b) { return a.codice < b.codice; });
}

// The same for the confusions, by letter and key; a row lists them by
// letter, each letter's keys most frequent first, so they are put in order
// before.
template <typename C> void sommaConfusioni(std::vector<Confusione>& somma, const std::vector<C>& da)
{
    // One buffer per thread, reused between calls so its storage is not allocated for every row;
    // nothing in it is needed after the call.
    thread_local std::vector<Confusione> ordinate;
    ordinate.clear();
    for (const auto& c : da)
        ordinate.push_back({c.lettera, c.tasto, c.volte});
    const auto prima = [](const Confusione& a, const Confusione& b) {
        return std::pair{a.lettera, a.tasto} < std::pair{b.lettera, b.tasto};
    };
    // Few against many: a lookup per pair, for which the row's own order does not matter.
    if (8 * ordinate.size() < somma.size()) {
        for (const auto& c : ordinate)
            voceConfusione(somma, c.lettera, c.tasto).volte += c.volte;
        return;
    }
    if (!std::is_sorted(ordinate.begin(), ordinate.end(), prima))
        std::sort(ordinate.begin(), ordinate.end(), prima);
    const std::size_t vecchie = somma.size();
    std::size_t i = 0;
    for (const auto& c : ordinate) {
        // With ordinate sorted, i only moves forward over the old entries; a pair equal to an old
        // one is added to it in place, however many times it repeats.
        while (i < vecchie && prima(somma[i], c))
            ++i;
        // A pair not among the old entries but equal to the last appended one is a repeat within
        // the row; the sort made repeats adjacent, so checking the back is enough.
        if (i < vecchie && !prima(c, somma[i]))
            somma[i].volte += c.volte;
        else if (somma.size() > vecchie && !prima(somma.back(), c))
            somma.back().volte += c.volte; // the same key twice in the row
        else
            somma.push_back(c);
    }
    if (somma.size() > vecchie)
        std::inplace_merge(somma.begin(), somma.begin() + static_cast<std::ptrdiff_t>(vecchie),
                           somma.end(), prima);
}

// Keeps v in ascending order with each key once, adding s to that key's total.
void aggiungiSecondi(std::vector<std::pair<int, std::int64_t>>& v, int chiave, std::int64_t s)
{
    // Days come in order of time, mostly: the week or month is the last one.
    if (!v.empty() && v.back().first == chiave) {
        v.back().second += s;
        return;
    }
    if (v.empty() || v.back().first < chiave) {
        v.emplace_back(chiave, s);
        return;
    }
    // An earlier key than the last: binary search, inserting a zero entry if the key is new.
    auto i = std::lower_bound(v.begin(), v.end(), chiave,
                              [](const auto& x, int k) { return x.first < k; });
    if (i == v.end() || i->first != chiave)
        i = v.insert(i, {chiave, 0});
    i->second += s;
}

// A letter the pupil misses: asked at least kMinimoChiesteAlunno times and wrong in at least
// kQuotaDifficile of them.
bool manca(const LetteraTasti& l)
{
    return l.chiesta >= kMinimoChiesteAlunno &&
           static_cast<double>(l.sbagliata) >= kQuotaDifficile * static_cast<double>(l.chiesta);
}

// The packed days: unsigned numbers in 7-bit groups, signed ones folded so
// small magnitudes stay short. Written into a buffer large enough for any
// number (ten bytes each).
struct Scrittore {
    std::vector<std::uint8_t> byte;
    std::size_t n = 0;
    // scrivi never checks the buffer's size, so room for the numbers about to be written is made
    // here first.
    void spazio(std::size_t numeri)
    {
        // Ten bytes covers the longest 64-bit number at seven bits a byte; doubling keeps repeated
        // growth cheap.
        if (byte.size() < n + 10 * numeri)
            byte.resize(std::max(2 * byte.size(), n + 10 * numeri));
    }
    void scrivi(std::uint64_t v)
    {
        // Low seven bits first, the high bit set on every byte but the last: 300 is written as
        // 0xAC 0x02.
        while (v >= 0x80) {
            byte[n++] = static_cast<std::uint8_t>((v & 0x7F) | 0x80);
            v >>= 7;
        }
        byte[n++] = static_cast<std::uint8_t>(v);
    }
    void scriviConSegno(std::int64_t v)
    {
        // Zigzag: 0, −1, 1, −2 become 0, 1, 2, 3, so a small negative takes one byte instead of
        // ten.
        scrivi((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
    }
};

// Reads one number written by scrivi and moves p past it; it stops only at a byte below 0x80, so p
// has to point into well-formed data.
std::uint64_t leggi(const std::uint8_t*& p)
{
    std::uint64_t v = 0;
    for (int spostamento = 0;; spostamento += 7) {
        const std::uint8_t b = *p++;
        v |= static_cast<std::uint64_t>(b & 0x7F) << spostamento;
        if (b < 0x80)
            return v;
    }
}

std::int64_t leggiConSegno(const std::uint8_t*& p)
{
    const std::uint64_t v = leggi(p);
    // Undoes the zigzag: 3 gives 1 ^ −1 = −2.
    return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

// Blocks of the packed days: big enough that a block's own cost vanishes,
// one large page of memory each.
constexpr std::size_t kBlocco = 2 << 20;
// Days are packed as their distance from this one, a few bytes.
constexpr int kGiornoZero = 20000000;
// Days left open before they are packed all the same (rows far out of
// order by date).
constexpr std::size_t kMassimoAperti = 8192;

} // namespace

// The same comparison as credibile in Registro::segnala, negated, but against the default
// SoglieDaSeguire thresholds rather than a filter's.
bool NonCredibile(int livello, int errori, int frasi)
{
    // The flag's rule, with the letters of a level's phrase found once per
    // level: it is asked for every row of a school's table.
    thread_local std::array<double, 64> perFrase{}; // 0: not found yet
    // Levels outside 0..63 are cached in a map instead; both caches belong to the calling thread.
    thread_local std::map<int, double> altri;
    double lettere = 0;
    if (livello >= 0 && static_cast<std::size_t>(livello) < perFrase.size()) {
        double& x = perFrase[static_cast<std::size_t>(livello)];
        // A cached 0 reads as not found, so a level whose expected letters are 0 is looked up
        // again on every call.
        if (x == 0)
            x = BattuteAttese(livello, 1);
        lettere = x;
    } else {
        auto it = altri.find(livello);
        if (it == altri.end())
            it = altri.emplace(livello, BattuteAttese(livello, 1)).first;
        lettere = it->second;
    }
    // With 40 letters per phrase and 3 phrases the limit is 120 times erroriPerBattuta; zero or
    // negative frasi count as one phrase.
    return errori >= lettere * std::max(frasi, 1) * SoglieDaSeguire{}.erroriPerBattuta;
}

int InizioSettimana(const DataOra& d)
{
    return lunediDi((d.anno * 100 + d.mese) * 100 + d.giorno);
}

std::string GiornoEMese(int g)
{
    // yyyymmdd to day/month without padding: 20240305 gives "5/3".
    return std::to_string(g % 100) + "/" + std::to_string(g / 100 % 100);
}

void RiepilogoTasti::aggiungi(const DataOra& quando, int livello, int erroriRiga, int frasi,
                              const TastiLetti& t)
{
    // An unbelievable row counts only in esclusi: its seconds, keystrokes and letters stay out of
    // every total.
    if (NonCredibile(livello, erroriRiga, frasi)) {
        ++esclusi;
        return;
    }
    ++esercizi;
    secondi += t.secondi;
    battute += t.battute;
    errori += erroriRiga;
    sommaLettere(lettere, t.lettere);
    sommaConfusioni(confusioni, t.confusioni);
    // Weeks keyed by their Monday as yyyymmdd, months by yyyymm.
    aggiungiSecondi(secondiPerSettimana, InizioSettimana(quando), t.secondi);
    aggiungiSecondi(secondiPerMese, quando.anno * 100 + quando.mese, t.secondi);
}

// Merges another summary; sommaLettere, sommaConfusioni and aggiungiSecondi keep every list sorted
// by key.
void RiepilogoTasti::aggiungi(const RiepilogoTasti& altro)
{
    esercizi += altro.esercizi;
    esclusi += altro.esclusi;
    secondi += altro.secondi;
    battute += altro.battute;
    errori += altro.errori;
    sommaLettere(lettere, altro.lettere);
    sommaConfusioni(confusioni, altro.confusioni);
    for (const auto& [k, s] : altro.secondiPerSettimana)
        aggiungiSecondi(secondiPerSettimana, k, s);
    for (const auto& [k, s] : altro.secondiPerMese)
        aggiungiSecondi(secondiPerMese, k, s);
}

const LetteraTasti* RiepilogoTasti::lettera(int codice) const
{
    // Binary search, relying on lettere being in code order as sommaLettere keeps it.
    const auto i = std::lower_bound(lettere.begin(), lettere.end(), codice,
                                    [](const LetteraTasti& l, int c) { return l.codice < c; });
    return i != lettere.end() && i->codice == codice ? &*i : nullptr;
}

std::optional<double> RiepilogoTasti::precisione() const
{
    // Nothing typed gives no value rather than a division by zero; 90 battute with 10 errori gives
    // 0.9.
    if (battute + errori <= 0)
        return std::nullopt;
    return static_cast<double>(battute) / static_cast<double>(battute + errori);
}

std::vector<LetteraDifficile> LettereDifficili(const RiepilogoTasti& r, std::size_t quante,
                                               int minimo)
{
    std::vector<LetteraDifficile> v;
    // Letters never wrong are left out however often asked; alunni stays 0 here.
    for (const auto& l : r.lettere)
        if (l.chiesta >= minimo && l.sbagliata > 0)
            v.push_back({l.codice, l.chiesta, l.sbagliata,
                         static_cast<double>(l.sbagliata) / static_cast<double>(l.chiesta), 0});
    // Highest wrong share first, ties by most asked; being stable, full ties keep ascending code
    // order.
    std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) {
        return a.quota != b.quota ? a.quota > b.quota : a.chiesta > b.chiesta;
    });
    if (v.size() > quante)
        v.resize(quante);
    return v;
}

std::vector<LetteraDifficile> LettereDifficiliClasse(const std::vector<RiepilogoTasti>& alunni,
                                                     std::size_t quante)
{
    // The class's share is taken on the summed counts, so each pupil weighs by how often they were
    // asked the letter.
    RiepilogoTasti classe;
    for (const RiepilogoTasti& a : alunni)
        classe.aggiungi(a);
    auto v = LettereDifficili(classe, quante, kMinimoChiesteClasse);
    // alunni counts the pupils who miss the letter on their own figures, by manca.
    for (LetteraDifficile& l : v)
        l.alunni = static_cast<int>(std::count_if(alunni.begin(), alunni.end(), [&](const auto& a) {
            const auto* x = a.lettera(l.lettera);
            return x && manca(*x);
        }));
    return v;
}

std::vector<Confusione> ConfusioniFrequenti(const RiepilogoTasti& r, std::size_t quante)
{
    std::vector<Confusione> v = r.confusioni;
    // Stable, so confusions with equal counts keep their (letter, key) order.
    std::stable_sort(v.begin(), v.end(),
                     [](const auto& a, const auto& b) { return a.volte > b.volte; });
    if (v.size() > quante)
        v.resize(quante);
    return v;
}

std::string NomeTastoLeggibile(int codice)
{
    // Named keys first; else a single byte above space, DEL excluded, goes through Cp1252AUtf8;
    // anything else shows as "#" and the code, e.g. "#300".
    for (const NomeTasto& n : kNomiTasti)
        if (n.codice == codice)
            return std::string(n.leggibile);
    if (codice > ' ' && codice <= 0xFF && codice != 0x7F)
        return Cp1252AUtf8(std::string(1, static_cast<char>(codice)));
    return "#" + std::to_string(codice);
}

// toccate lists the slots touched and codici maps a slot back to its code; letters kept in altre
// (no slot, or a slot total that would overflow) are merged in after, summed with the slot's count
// when a code is in both.
void SommeTasti::Aperto::comeSomma(Somma& s, const std::vector<int>& codici) const
{
    s.esercizi = esercizi;
    s.esclusi = esclusi;
    s.secondi = secondi;
    s.battute = battute;
    s.errori = errori;
    s.lettere.clear();
    for (const auto p : toccate)
        s.lettere.push_back({codici[p], chiesta[p], sbagliata[p]});
    std::sort(s.lettere.begin(), s.lettere.end(),
              [](const LetteraTasti& a, const LetteraTasti& b) { return a.codice < b.codice; });
    if (!altre.empty())
        sommaLettere(s.lettere, altre);
    // Put in order and each pair once only now: a row's few are appended
    // as they come.
    s.confusioni = confusioni;
    const auto prima = [](const Confusione& a, const Confusione& b) {
        return std::pair{a.lettera, a.tasto} < std::pair{b.lettera, b.tasto};
    };
    // Sorting makes equal pairs adjacent; the walk folds each run into its first entry, n being
    // the pairs kept.
    std::sort(s.confusioni.begin(), s.confusioni.end(), prima);
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.confusioni.size(); ++i) {
        if (n > 0 && !prima(s.confusioni[n - 1], s.confusioni[i]))
            s.confusioni[n - 1].volte += s.confusioni[i].volte;
        else
            s.confusioni[n++] = s.confusioni[i];
    }
    s.confusioni.resize(n);
}

void SommeTasti::Aperto::svuota()
{
    // Clears only the slots in toccate, so reusing an entry costs as much as the letters it held,
    // not the number of slots.
    esercizi = esclusi = 0;
    secondi = battute = errori = 0;
    for (const auto c : toccate)
        chiesta[c] = sbagliata[c] = 0;
    toccate.clear();
    altre.clear();
    confusioni.clear();
}

SommeTasti::Aperto& SommeTasti::aperto(const Chiave& k)
{
    // primoAperto_ is indexed by name and heads a list, linked through prossimo, of that name's
    // open entries; −1 ends it.
    if (k.nome >= primoAperto_.size())
        primoAperto_.resize(k.nome + 1u, -1);
    for (auto i = primoAperto_[k.nome]; i >= 0; i = aperti_[static_cast<std::size_t>(i)]->prossimo)
        if (aperti_[static_cast<std::size_t>(i)]->chiave == k)
            return *aperti_[static_cast<std::size_t>(i)];
    // Entries past quantiAperti_ stay allocated from earlier days and are reused after svuota.
    if (quantiAperti_ == aperti_.size())
        aperti_.push_back(std::make_unique<Aperto>());
    Aperto& a = *aperti_[quantiAperti_];
    a.svuota();
    a.chiave = k;
    a.prossimo = primoAperto_[k.nome];
    primoAperto_[k.nome] = static_cast<std::int32_t>(quantiAperti_++);
    return a;
}

void SommeTasti::aggiungi(std::uint32_t nome, const RigaRisultato& r)
{
    // yyyymmdd, so a later date is a larger number.
    const int giorno = (r.quando.anno * 100 + r.quando.mese) * 100 + r.quando.giorno;
    // Rows come in order of time, a lab's interleaved: a later day closes
    // the ones before it.
    if (giorno > ultimoGiorno_) {
        // Packs every open entry before the new day's rows; a row for a day already packed opens a
        // fresh entry, stored as a separate record, which somma adds up all the same.
        chiudi();
        ultimoGiorno_ = giorno;
    }
    Aperto& a = aperto({nome, r.livello, giorno});
    if (NonCredibile(r.livello, r.errori, r.frasi)) {
        ++a.esclusi;
    } else {
        const TastiLetti& t = *r.tasti;
        ++a.esercizi;
        a.secondi += t.secondi;
        a.battute += t.battute;
        a.errori += r.errori;
        constexpr auto kTetto = std::numeric_limits<std::uint32_t>::max();
        for (const auto& l : t.lettere) {
            // Codes outside 0..255 have no slot and go straight to altre.
            std::uint8_t p = l.codice >= 0 && l.codice < 256
                                 ? posto_[static_cast<std::size_t>(l.codice)]
                                 : kPieno;
            // First sight of a code: it takes the next slot while fewer than kPosti are used; past
            // that it is marked kPieno and always goes to altre.
            if (p == kNessuno) {
                p = codici_.size() < kPosti ? static_cast<std::uint8_t>(codici_.size()) : kPieno;
                posto_[static_cast<std::size_t>(l.codice)] = p;
                if (p != kPieno)
                    codici_.push_back(l.codice);
            }
            const auto chiesta = static_cast<std::uint32_t>(l.chiesta);
            const auto sbagliata = static_cast<std::uint32_t>(l.sbagliata);
            // A 32-bit slot total that would wrap sends this row's counts for the letter to altre,
            // whose counts are 64-bit.
            if (p != kPieno && a.chiesta[p] <= kTetto - chiesta &&
                a.sbagliata[p] <= kTetto - sbagliata) {
                if (a.chiesta[p] == 0 && a.sbagliata[p] == 0)
                    a.toccate.push_back(p);
                a.chiesta[p] += chiesta;
                a.sbagliata[p] += sbagliata;
            } else {
                auto& x = voceLettera(a.altre, l.codice);
                x.chiesta += l.chiesta;
                x.sbagliata += l.sbagliata;
            }
        }
        // Appended unsorted and possibly repeated; comeSomma sorts and merges them when the entry
        // is packed or read.
        for (const auto& c : t.confusioni)
            a.confusioni.push_back({c.lettera, c.tasto, c.volte});
    }
    // Bounds memory when rows jump between dates: everything closes, so one name, level and day
    // can end up in several records.
    if (quantiAperti_ > kMassimoAperti)
        chiudi();
}

void SommeTasti::chiudi()
{
    // Each record is a head (name, level, day offset, body length) and then the body, so somma can
    // skip a body it does not want.
    Scrittore corpo, testa;
    Somma s;
    for (std::size_t i = 0; i < quantiAperti_; ++i) {
        const Chiave& k = aperti_[i]->chiave;
        aperti_[i]->comeSomma(s, codici_);
        // The name's list is cut; the entry objects stay for reuse as quantiAperti_ drops to 0 at
        // the end.
        primoAperto_[k.nome] = -1;
        corpo.n = 0;
        // Seven numbers always (five totals, two counts), up to three per letter and three per
        // confusion.
        corpo.spazio(7 + 3 * (s.lettere.size() + s.confusioni.size()));
        corpo.scrivi(static_cast<std::uint64_t>(s.esercizi));
        corpo.scrivi(static_cast<std::uint64_t>(s.esclusi));
        corpo.scriviConSegno(s.secondi);
        corpo.scriviConSegno(s.battute);
        corpo.scriviConSegno(s.errori);
        // Codes in order, each as its distance from the one before; a
        // letter's wrong keys, mostly none, only when there are any.
        corpo.scrivi(s.lettere.size());
        int prima = 0;
        for (const auto& l : s.lettere) {
            corpo.scrivi(static_cast<std::uint64_t>(l.codice - prima));
            prima = l.codice;
            // Asked count shifted left, the low bit telling whether a wrong count follows: asked
            // 12, wrong 0 gives 24 alone; wrong 3 gives 25 then 3.
            corpo.scrivi(static_cast<std::uint64_t>(l.chiesta) << 1 | (l.sbagliata != 0 ? 1 : 0));
            if (l.sbagliata != 0)
                corpo.scrivi(static_cast<std::uint64_t>(l.sbagliata));
        }
        corpo.scrivi(s.confusioni.size());
        prima = 0;
        for (const auto& c : s.confusioni) {
            // Letters are ascending after comeSomma, so each difference is non-negative.
            corpo.scrivi(static_cast<std::uint64_t>(c.lettera - prima));
            prima = c.lettera;
            corpo.scrivi(static_cast<std::uint64_t>(c.tasto));
            corpo.scrivi(static_cast<std::uint64_t>(c.volte));
        }
        testa.n = 0;
        testa.spazio(4);
        testa.scrivi(k.nome);
        testa.scriviConSegno(k.livello);
        // As an offset, 20240305 becomes 240305, three bytes once zigzagged.
        testa.scriviConSegno(k.giorno - kGiornoZero);
        testa.scrivi(corpo.n);
        const std::size_t lunghezza = testa.n + corpo.n;
        // A record never spans two blocks; a new block is at least as long as the record.
        if (blocchi_.empty() || blocchi_.back().byte.size() - blocchi_.back().usati < lunghezza)
            blocchi_.push_back({TabellaGrande<std::uint8_t>(std::max(kBlocco, lunghezza)), 0});
        auto& b = blocchi_.back();
        std::memcpy(b.byte.data() + b.usati, testa.byte.data(), testa.n);
        std::memcpy(b.byte.data() + b.usati + testa.n, corpo.byte.data(), corpo.n);
        b.usati += lunghezza;
    }
    quantiAperti_ = 0;
}

void SommeTasti::svuota()
{
    // Drops the packed blocks and the open entries; with codici_ empty, slots are handed out again
    // from the next row, and ultimoGiorno_ 0 lets any day follow.
    posto_ = fatto(kNessuno);
    codici_.clear();
    aperti_.clear();
    quantiAperti_ = 0;
    primoAperto_.clear();
    blocchi_.clear();
    ultimoGiorno_ = 0;
}

void SommeTasti::aggiungiA(RiepilogoTasti& r, const Chiave& k, int lunedi, const Somma& s)
{
    r.esercizi += s.esercizi;
    r.esclusi += s.esclusi;
    r.secondi += s.secondi;
    r.battute += s.battute;
    r.errori += s.errori;
    sommaLettere(r.lettere, s.lettere);
    sommaConfusioni(r.confusioni, s.confusioni);
    // A record of only excluded rows adds no zero-second week or month.
    if (s.esercizi > 0) {
        aggiungiSecondi(r.secondiPerSettimana, lunedi, s.secondi);
        // giorno / 100 is yyyymm, the month key RiepilogoTasti::aggiungi uses too.
        aggiungiSecondi(r.secondiPerMese, k.giorno / 100, s.secondi);
    }
}

// dove picks the summary a record adds to, or gives null to skip it.
void SommeTasti::somma(const std::function<RiepilogoTasti*(const Chiave&)>& dove) const
{
    Somma s;
    // The Monday of the day before, found again only for another day: the
    // packed days come in order.
    int giornoVisto = 0, lunediVisto = 0;
    // lunediDi runs only when the day changes.
    auto lunedi = [&](int giorno) {
        if (giorno != giornoVisto) {
            giornoVisto = giorno;
            lunediVisto = lunediDi(giorno);
        }
        return lunediVisto;
    };
    for (const auto& b : blocchi_) {
        const std::uint8_t* p = b.byte.data();
        const std::uint8_t* const fine = p + b.usati;
        while (p < fine) {
            Chiave k;
            k.nome = static_cast<std::uint32_t>(leggi(p));
            k.livello = static_cast<int>(leggiConSegno(p));
            k.giorno = static_cast<int>(leggiConSegno(p)) + kGiornoZero;
            // The length comes before the body, so a skipped record jumps straight to the next
            // head.
            const auto lunghezza = leggi(p);
            RiepilogoTasti* r = dove(k);
            if (!r) {
                p += lunghezza;
                continue;
            }
            s.esercizi = static_cast<int>(leggi(p));
            s.esclusi = static_cast<int>(leggi(p));
            s.secondi = leggiConSegno(p);
            s.battute = leggiConSegno(p);
            s.errori = leggiConSegno(p);
            // s's vectors are reused between records; decoding mirrors chiudi field by field,
            // summing the differences back into codes.
            s.lettere.resize(leggi(p));
            int codice = 0;
            for (auto& l : s.lettere) {
                codice += static_cast<int>(leggi(p));
                l.codice = codice;
                const auto chiesta = leggi(p);
                l.chiesta = static_cast<std::int64_t>(chiesta >> 1);
                l.sbagliata = (chiesta & 1) != 0 ? static_cast<std::int64_t>(leggi(p)) : 0;
            }
            s.confusioni.resize(leggi(p));
            codice = 0;
            for (auto& c : s.confusioni) {
                codice += static_cast<int>(leggi(p));
                c.lettera = codice;
                c.tasto = static_cast<int>(leggi(p));
                c.volte = static_cast<std::int64_t>(leggi(p));
            }
            aggiungiA(*r, k, lunedi(k.giorno), s);
        }
    }
    // Open entries are summed too, so somma needs no chiudi first; being const, it leaves them
    // open.
    for (std::size_t i = 0; i < quantiAperti_; ++i)
        if (RiepilogoTasti* r = dove(aperti_[i]->chiave)) {
            aperti_[i]->comeSomma(s, codici_);
            aggiungiA(*r, aperti_[i]->chiave, lunedi(aperti_[i]->chiave.giorno), s);
        }
}

} // namespace tastiella
