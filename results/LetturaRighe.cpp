// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of the two older tables, "DatiLett.txt" and "DatiLett.csv", and
// the fields every table shares.
#include "common/Testo.h"
#include "results/LetturaCampi.h"
#include "results/Righe.h"

#include <algorithm>
#include <charconv>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tastiella {
namespace lettura {
namespace {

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

// The fields of a record holding no quote, cut out where they lie in one
// pass (sixteen bytes at a time where the processor can); false at the
// first quote.
bool campiSenzaVirgolette(std::string_view s, std::vector<std::string_view>& fuori)
{
    const char* inizio = s.data();
    const char* p = inizio;
    const char* const fine = p + s.size();
    auto campo = [&](const char* q) {
        fuori.emplace_back(inizio, static_cast<std::size_t>(q - inizio));
        inizio = q + 1;
    };
#if defined(__SSE2__)
    const __m128i separatore = _mm_set1_epi8(kSeparatoreCsv);
    const __m128i virgolette = _mm_set1_epi8('"');
    for (; fine - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        auto trovati = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(v, separatore), _mm_cmpeq_epi8(v, virgolette))));
        for (; trovati != 0; trovati &= trovati - 1) {
            const char* q = p + __builtin_ctz(trovati);
            if (*q == '"')
                return false;
            campo(q);
        }
    }
#endif
    for (; p < fine; ++p) {
        if (*p == '"')
            return false;
        if (*p == kSeparatoreCsv)
            campo(p);
    }
    fuori.emplace_back(inizio, static_cast<std::size_t>(fine - inizio));
    return true;
}

} // namespace

void comeTestoMisto(std::string& testo, std::string_view byte)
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

std::optional<int> numeroConEtichetta(std::string_view campo, std::string_view etichetta)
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

// A leading Tab or CR is defused too, and may have been written as the
// space it becomes.
void nomeLettoMisto(std::string& nome, std::string_view byte)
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

// The fields of a CSV record: cut out where they lie when it holds no
// quote (every row the game writes), else unquoted into `copie`.
bool campi(std::string_view s, std::vector<std::string_view>& fuori,
           std::vector<std::string>& copie, bool& primoQuotato)
{
    fuori.clear();
    primoQuotato = false;
    if (campiSenzaVirgolette(s, fuori))
        return true;
    fuori.clear();
    auto c = campiCsv(s, primoQuotato);
    if (!c)
        return false;
    copie = std::move(*c);
    fuori.assign(copie.begin(), copie.end());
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
    if (!lettura::campi(senzaBom(record), campi, copie, primoQuotato) || campi.size() < kNumColonne)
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

} // namespace lettura

namespace {

std::string lineaSenzaFine(std::string_view testo)
{
    auto s = testo;
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return std::string(s);
}

} // namespace

using namespace lettura;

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

std::optional<RigaRisultato> LeggiRigaTesto(std::string_view linea)
{
    return unaRiga<leggiTesto>(linea);
}

std::optional<RigaRisultato> LeggiRigaCsv(std::string_view record)
{
    return unaRiga<leggiCsv>(record);
}

} // namespace tastiella
