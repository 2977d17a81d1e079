// SPDX-License-Identifier: GPL-3.0-or-later
#include "registro/Registro.h"

#include "common/Dichiarazioni.h"
#include "registro/SalvaFile.h"
#include "results/BloccoCartella.h"
#include "results/FilePosix.h"
#include "results/Giornale.h"
#include "results/Percorso.h"
#include "results/Righe.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>

#include <sys/stat.h>

namespace tastiella {
namespace {

// Why a file of the folder was not read, for the teacher; nothing when it
// was read or is simply missing.
std::optional<Messaggio> avvisoDi(const std::string& file, const EsitoApertura& e)
{
    auto messaggio = [&](const char* modello, std::vector<std::string> valori = {}) {
        valori.insert(valori.begin(), file);
        return Messaggio{"Registro", modello, std::move(valori)};
    };
    switch (e.rifiuto) {
    case Rifiuto::Nessuno:
    case Rifiuto::Manca:
        return std::nullopt;
    case Rifiuto::Collegamento:
        return messaggio(
            DA_TRADURRE("Registro", "%1 non letto: è un collegamento a un altro file"));
    case Rifiuto::Fifo:
        return messaggio(DA_TRADURRE("Registro", "%1 non letto: è una FIFO, non un file"));
    case Rifiuto::Cartella:
        return messaggio(DA_TRADURRE("Registro", "%1 non letto: è una cartella, non un file"));
    case Rifiuto::Speciale:
        return messaggio(DA_TRADURRE("Registro", "%1 non letto: non è un file normale"));
    case Rifiuto::TroppoGrande:
        return messaggio(DA_TRADURRE("Registro", "%1 non letto: è più grande di %2 MiB"),
                         {std::to_string(file == Unioni::kFile      ? Unioni::kMassimo >> 20
                                         : file == Obiettivi::kFile ? Obiettivi::kMassimo >> 20
                                                                    : kMassimoTabella >> 20)});
    case Rifiuto::Errore:
        return messaggio(DA_TRADURRE("Registro", "%1 non letto: %2"), {std::strerror(e.errore)});
    }
    return std::nullopt;
}

// The pupil played on `giorno`: one exercise more that day.
void presente(std::vector<std::pair<int, int>>& giorni, int giorno)
{
    // Rows mostly come in order of time.
    if (giorni.empty() || giorni.back().first < giorno) {
        giorni.emplace_back(giorno, 1);
        return;
    }
    const auto it = std::lower_bound(giorni.begin(), giorni.end(), std::pair{giorno, 0});
    if (it != giorni.end() && it->first == giorno)
        ++it->second;
    else
        giorni.insert(it, {giorno, 1});
}

// The class's lessons: the days on which the pupils shown played, at any
// level, in order.
std::vector<int>
lezioniDi(const std::vector<RiepilogoAlunno>& classe,
          const std::unordered_map<std::string, std::vector<std::pair<int, int>>>& presenze)
{
    // A mark per day from the first: a school's year of pupils without a
    // sort of all their days.
    int primo = 0, ultimo = 0;
    for (const auto& a : classe) {
        const auto& p = presenze.at(a.chiave);
        primo = primo == 0 ? p.front().first : std::min(primo, p.front().first);
        ultimo = std::max(ultimo, p.back().first);
    }
    if (primo == 0)
        return {};
    std::vector<int> giocato(static_cast<std::size_t>(GiorniTra(primo, ultimo)) + 1);
    for (const auto& a : classe)
        for (const auto& [giorno, esercizi] : presenze.at(a.chiave))
            giocato[static_cast<std::size_t>(GiorniTra(primo, giorno))] = giorno;
    std::erase(giocato, 0);
    return giocato;
}

ObiettivoImpostato impostato(const std::map<std::string, ObiettiviDi>& obiettivi,
                             const std::string& chiave, int livello)
{
    const auto di = obiettivi.find(chiave);
    if (di == obiettivi.end())
        return {};
    const auto it = di->second.livelli.find(livello);
    return it == di->second.livelli.end() ? ObiettivoImpostato{} : it->second;
}

// The pupil's own figure, else the class's, else the register's.
Obiettivo inVigore(const Obiettivo& proposto, const ObiettivoImpostato& classe,
                   const ObiettivoImpostato& alunno)
{
    return {alunno.battute.value_or(classe.battute.value_or(proposto.battute)),
            alunno.errori.value_or(classe.errori.value_or(proposto.errori))};
}

} // namespace

std::int64_t Istante(const DataOra& d)
{
    return ((((std::int64_t{d.anno} * 100 + d.mese) * 100 + d.giorno) * 100 + d.ora) * 100 +
            d.minuto) *
               100 +
           d.secondo;
}

int GiornoDi(const DataOra& d)
{
    return (d.anno * 100 + d.mese) * 100 + d.giorno;
}

DataOra DataDi(std::int64_t i)
{
    DataOra d;
    d.secondo = static_cast<int>(i % 100);
    d.minuto = static_cast<int>(i / 100 % 100);
    d.ora = static_cast<int>(i / 10000 % 100);
    d.giorno = static_cast<int>(i / 1000000 % 100);
    d.mese = static_cast<int>(i / 100000000 % 100);
    d.anno = static_cast<int>(i / 10000000000);
    return d;
}

double Mediana(std::vector<double> v)
{
    if (v.empty())
        return 0;
    const auto meta = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + meta, v.end());
    const double alto = v[meta];
    if (v.size() % 2 == 1)
        return alto;
    const double basso = *std::max_element(v.begin(), v.begin() + meta);
    return (basso + alto) / 2;
}

Tendenza TendenzaDi(const std::vector<int>& b, int minimo)
{
    if (b.size() < static_cast<std::size_t>(std::max(minimo, 4)))
        return Tendenza::Nessuna;
    const std::size_t k = std::min<std::size_t>(5, b.size() / 2);
    const std::vector<double> recenti(b.end() - k, b.end());
    const std::vector<double> prima(b.end() - 2 * k, b.end() - k);
    const double ora = Mediana(recenti), allora = Mediana(prima);
    const double soglia = std::max(allora, 1.0) / 10;
    if (ora - allora >= soglia)
        return Tendenza::Su;
    if (allora - ora >= soglia)
        return Tendenza::Giu;
    return Tendenza::Stabile;
}

Registro::Fonte::Fonte(std::string_view nome, FormatoRisultati f,
                       const std::filesystem::path& cartella)
    : nomeFile(nome), formato(f), lettore(cartella / std::string(nome), f)
{
}

Registro::Registro(std::filesystem::path cartella)
    : cartella_(std::move(cartella)), csv_(kFileCsv, FormatoRisultati::Csv, cartella_),
      testo_(kFileTesto, FormatoRisultati::Testo, cartella_),
      lettoreTasti_(cartella_ / std::string(kFileTasti), FormatoRisultati::Tasti)
{
}

std::uint32_t Registro::idNome(const std::string& nome)
{
    // Asked for every row of every table: a flat table of hashes, the
    // string compared only where the hash is the same.
    const std::uint64_t h = std::hash<std::string>{}(nome) | 1;
    if (4 * (nomi_.size() + 1) > 3 * indiceNomi_.size()) {
        std::vector<std::pair<std::uint64_t, std::uint32_t>> nuovo(
            std::max<std::size_t>(1024, 2 * indiceNomi_.size()));
        for (const auto& [hv, id] : indiceNomi_)
            if (hv != 0)
                for (std::size_t i = hv & (nuovo.size() - 1);; i = (i + 1) & (nuovo.size() - 1))
                    if (nuovo[i].first == 0) {
                        nuovo[i] = {hv, id};
                        break;
                    }
        indiceNomi_ = std::move(nuovo);
    }
    const std::size_t maschera = indiceNomi_.size() - 1;
    for (std::size_t i = h & maschera;; i = (i + 1) & maschera) {
        auto& [hv, id] = indiceNomi_[i];
        if (hv == h && nomi_[id] == nome)
            return id;
        if (hv != 0)
            continue;
        hv = h;
        id = static_cast<std::uint32_t>(nomi_.size());
        nomi_.push_back(nome);
        visibili_.push_back(NomeVisibile(nome));
        chiavi_.push_back(ChiaveAlunno(nome));
        finali_.push_back(unioni_.risolvi(chiavi_.back()));
        return id;
    }
}

void Registro::risolviNomi()
{
    for (std::size_t i = 0; i < chiavi_.size(); ++i)
        finali_[i] = unioni_.risolvi(chiavi_[i]);
}

bool Registro::Fonte::aggiorna(Registro& r, const std::function<void(std::uint64_t)>& progresso)
{
    // Parts of a few MiB: the rows as read take several times their bytes,
    // and only the compact ones are kept.
    constexpr std::size_t kParte = 4 << 20;
    // The game matches file names without regard to case: so does the reader.
    const auto file = NomeEsistente(r.cartella_ / std::string(nomeFile));
    bool cambiato = false;
    rifatta = false;
    if (file != lettore.file()) {
        lettore = LettoreRisultati(file, formato);
        cambiato = !righe.empty() || !illeggibili.empty() || coda;
        svuota();
    }
    for (;;) {
        // Each row made compact as it is read: none is held as read.
        const auto prima = righe.size();
        auto letti = lettore.leggi(kParte, [&](const RigaRisultato& l) {
            aggiungi({Istante(l.quando), static_cast<std::uint64_t>(std::clamp(l.livello, 0, 127)),
                      static_cast<std::uint64_t>(std::clamp(l.frasi, 0, 511)), r.idNome(l.nome),
                      l.battuteMinuto, l.errori, static_cast<std::uint32_t>(l.riga)});
        });
        if (letti.daCapo) {
            // Read from its start again: only this call's rows stand.
            const std::vector<Riga> nuove(righe.begin() + static_cast<std::ptrdiff_t>(prima),
                                          righe.end());
            svuota();
            for (const auto& x : nuove)
                aggiungi(x);
            cambiato = true;
        }
        illeggibili.insert(illeggibili.end(), letti.illeggibili.begin(), letti.illeggibili.end());
        if (!letti.ritirate.empty()) {
            // Torn copies of rows that came whole later: no longer results.
            auto tenute = std::move(righe);
            std::erase_if(tenute, [&](const Riga& x) {
                return std::find(letti.ritirate.begin(), letti.ritirate.end(), x.linea) !=
                       letti.ritirate.end();
            });
            auto vecchie = std::move(illeggibili);
            svuota();
            for (const auto& x : tenute)
                aggiungi(x);
            illeggibili = std::move(vecchie);
            illeggibili.insert(illeggibili.end(), letti.ritirate.begin(), letti.ritirate.end());
            std::sort(illeggibili.begin(), illeggibili.end());
            cambiato = true;
        }
        cambiato = cambiato || letti.quante > 0 || !letti.illeggibili.empty() ||
                   coda != letti.codaIncompleta;
        coda = letti.codaIncompleta;
        // The first part of a large file tells how many rows it holds; at
        // most sixteen times its own, as junk after the rows holds none.
        if (letti.altro && righe.size() == letti.quante && lettore.posizione() > 0) {
            struct stat st {};
            if (::stat(lettore.file().c_str(), &st) == 0)
                righe.reserve(static_cast<std::size_t>(
                    std::min(static_cast<double>(righe.size()) * static_cast<double>(st.st_size) /
                                 static_cast<double>(lettore.posizione()) * 1.05,
                             static_cast<double>(righe.size()) * 16)));
        }
        if (progresso)
            progresso(lettore.posizione());
        if (!letti.altro)
            break;
    }
    return cambiato;
}

void Registro::Fonte::svuota()
{
    righe.clear();
    illeggibili.clear();
    coda.reset();
    conti.clear();
    perLivello.clear();
    primo = ultimo = 0;
    rifatta = true;
}

void Registro::Fonte::aggiungi(const Riga& x)
{
    if (righe.empty() || x.istante < primo)
        primo = x.istante;
    ultimo = std::max(righe.empty() ? x.istante : ultimo, x.istante);
    righe.push_back(x);
    if (x.nome >= conti.size())
        conti.resize(x.nome + 1u);
    ++conti[x.nome].first;
    conti[x.nome].second = std::max(conti[x.nome].second, x.istante);
    if (x.livello >= perLivello.size())
        perLivello.resize(x.livello + 1u);
    ++perLivello[x.livello];
}

std::uint64_t Registro::ContaLinee::massimoRighe(const std::filesystem::path& file)
{
    const FileInLettura f(file, kMassimoTabella);
    esito = f.esito();
    if (!f.aperto())
        return 0;
    const auto dimensione = f.dimensione();
    if (dimensione < posizione || f.dispositivo() != dispositivo || f.inode() != inode) {
        *this = {};
        esito = f.esito();
        dispositivo = f.dispositivo();
        inode = f.inode();
    }
    // Up to the size found at the opening: a file that keeps growing is
    // counted the rest of the way next time.
    std::string blocco(1 << 16, '\0');
    while (posizione < dimensione) {
        const auto n = f.leggiA(posizione, blocco.data(),
                                static_cast<std::size_t>(std::min<std::uint64_t>(
                                    blocco.size(), dimensione - posizione)));
        if (n == 0)
            break;
        if (posizione == 0) {
            std::string_view prima(blocco.data(), std::min(n, blocco.find('\n')));
            if (!prima.empty() && prima.back() == '\r')
                prima.remove_suffix(1);
            intestazione = EIntestazione(prima, FormatoRisultati::Testo);
        }
        // Line feeds sought, not every byte looked at: a school's text
        // table is some 100 MiB.
        for (const char *p = blocco.data(), *fine = p + n;
             (p = static_cast<const char*>(
                  std::memchr(p, '\n', static_cast<std::size_t>(fine - p))));
             ++p)
            ++linee;
        finisceAcapo = blocco[n - 1] == '\n';
        posizione += n;
    }
    // Every line a row but the header, and a last line not ended yet.
    const std::uint64_t tutte = linee + (posizione > 0 && !finisceAcapo ? 1 : 0);
    return tutte - (intestazione && tutte > 0 ? 1 : 0);
}

bool Registro::aggiorna(const Progresso& progresso)
{
    // The bytes still to read of a table (all of it when it was replaced);
    // none of one that will not be read.
    auto daLeggere = [&](std::string_view nome, const LettoreRisultati& l) -> std::uint64_t {
        struct stat st {};
        const auto file = NomeEsistente(cartella_ / std::string(nome));
        if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
            static_cast<std::uint64_t>(st.st_size) > kMassimoTabella)
            return 0;
        const auto n = static_cast<std::uint64_t>(st.st_size);
        return file == l.file() && n >= l.posizione() ? n - l.posizione() : n;
    };
    // The third table is read last, but counts from the start: it is the
    // largest of the three.
    std::uint64_t fatti = 0,
                  totale = daLeggere(kFileCsv, csv_.lettore) + daLeggere(kFileTasti, lettoreTasti_);
    auto leggi = [&](Fonte& f) {
        const auto inizio = f.lettore.posizione();
        const bool cambiato = f.aggiorna(*this, [&](std::uint64_t posizione) {
            if (progresso)
                progresso(fatti + (posizione > inizio ? posizione - inizio : 0), totale);
        });
        fatti += f.lettore.posizione() > inizio ? f.lettore.posizione() - inizio : 0;
        return cambiato;
    };
    bool cambiato = leggi(csv_);
    const bool csvBasta =
        csv_.lettore.esiste() && testo_.righe.empty() && testo_.illeggibili.empty() &&
        csv_.righe.size() >=
            lineeTesto_.massimoRighe(NomeEsistente(cartella_ / std::string(kFileTesto)));
    if (!csvBasta) {
        totale += daLeggere(kFileTesto, testo_.lettore);
        cambiato = leggi(testo_) || cambiato;
    }
    // The third table is summed as it is read, so a school's years of it
    // take a few tens of MiB.
    if (const auto file = NomeEsistente(cartella_ / std::string(kFileTasti));
        file != lettoreTasti_.file()) {
        cambiato = cambiato || statoTasti_.righe > 0 || statoTasti_.illeggibili > 0;
        lettoreTasti_ = LettoreRisultati(file, FormatoRisultati::Tasti);
        ritirateTasti_.clear();
        svuotaTasti();
    }
    const auto inizioTasti = lettoreTasti_.posizione();
    cambiato = leggiTasti([&](std::uint64_t posizione) {
                   if (progresso)
                       progresso(fatti + (posizione > inizioTasti ? posizione - inizioTasti : 0),
                                 std::max(totale, fatti));
               }) ||
               cambiato;
    auto unioni = LeggiFilePiccolo(cartella_ / std::string(Unioni::kFile), Unioni::kMassimo);
    if (unioni.byte != testoUnioni_) {
        testoUnioni_ = std::move(unioni.byte);
        unioni_.leggiTesto(testoUnioni_);
        risolviNomi();
        cambiato = true;
        ++struttura_;
    }
    const bool obiettivi = leggiObiettivi();
    // What was not read, and why: the text table as whichever read it last
    // found it.
    std::vector<std::pair<std::string, EsitoApertura>> rifiutati;
    auto rifiutato = [&](const std::filesystem::path& file, const EsitoApertura& e) {
        if (e.rifiuto != Rifiuto::Nessuno && e.rifiuto != Rifiuto::Manca)
            rifiutati.emplace_back(file.filename().string(), e);
    };
    rifiutato(csv_.lettore.file(), csv_.lettore.esito());
    rifiutato(NomeEsistente(cartella_ / std::string(kFileTesto)),
              csvBasta ? lineeTesto_.esito : testo_.lettore.esito());
    rifiutato(lettoreTasti_.file(), lettoreTasti_.esito());
    rifiutato(std::string(Unioni::kFile), unioni.esito);
    rifiutato(std::string(Obiettivi::kFile), esitoObiettivi_);
    if (rifiutati != rifiutati_) {
        rifiutati_ = std::move(rifiutati);
        cambiato = true;
    }
    // Rows dropped or read again: the summaries start afresh. Rows only
    // appended are added to them.
    if (csv_.rifatta || testo_.rifatta)
        ++struttura_;
    return obiettivi || cambiato;
}

void Registro::svuotaTasti()
{
    sommeTasti_.svuota();
    statoTasti_ = {};
    cacheTasti_.reset();
    ++rifattiTasti_;
}

bool Registro::leggiTasti(const std::function<void(std::uint64_t)>& progresso)
{
    bool cambiato = false;
    // Lines found to be torn copies of later rows in this read: a sum
    // cannot give a row back, so the table is read again without them.
    bool daRileggere = false;
    for (;;) {
        // Each row summed as it is read: none is held.
        auto letti = lettoreTasti_.leggi(4 << 20, [&](const RigaRisultato& r) {
            if (!r.tasti || ritirateTasti_.count(r.riga) > 0) {
                ++statoTasti_.illeggibili;
                return;
            }
            const auto nome = idNome(r.nome);
            sommeTasti_.aggiungi(nome, r);
            ++statoTasti_.righe;
            // A row appended joins the figures shown, with no sum done again.
            if (auto& c = cacheTasti_) {
                const int giorno = GiornoDi(r.quando);
                if ((c->livello == 0 || r.livello == c->livello) &&
                    (!c->dal || giorno >= *c->dal) && (!c->al || giorno <= *c->al))
                    c->alunni[finali_[nome]].aggiungi(r.quando, r.livello, r.errori, r.frasi,
                                                      *r.tasti);
            }
        });
        statoTasti_.esiste = lettoreTasti_.esiste();
        statoTasti_.illeggibili += letti.illeggibili.size();
        cambiato = cambiato || letti.quante > 0 || !letti.illeggibili.empty();
        if (letti.daCapo) {
            // Replaced or rewritten: what was summed before this call is
            // no longer there, and a sum cannot tell it from this call's.
            ritirateTasti_.clear();
            daRileggere = true;
        }
        for (const auto n : letti.ritirate)
            daRileggere = ritirateTasti_.insert(n).second || daRileggere;
        progresso(lettoreTasti_.posizione());
        if (letti.altro)
            continue;
        if (!daRileggere)
            break;
        daRileggere = false;
        lettoreTasti_ = LettoreRisultati(lettoreTasti_.file(), FormatoRisultati::Tasti);
        svuotaTasti();
        cambiato = true;
    }
    return cambiato;
}

const Registro::Fonte& Registro::fonte() const
{
    if (csv_.lettore.esiste() &&
        (csv_.righe.size() >= testo_.righe.size() || !testo_.lettore.esiste()))
        return csv_;
    if (testo_.lettore.esiste())
        return testo_;
    return csv_;
}

std::string Registro::fileInUso() const
{
    const auto& f = fonte();
    return f.lettore.esiste() ? f.lettore.file().filename().string() : std::string();
}

std::size_t Registro::righe() const
{
    return fonte().righe.size();
}

std::vector<Messaggio> Registro::avvisi() const
{
    std::vector<Messaggio> out;
    for (const auto& [file, esito] : rifiutati_)
        if (auto m = avvisoDi(file, esito))
            out.push_back(std::move(*m));
    return out;
}

std::vector<Messaggio> Registro::illeggibili() const
{
    const auto& f = fonte();
    std::vector<Messaggio> out = avvisi();
    auto riga = [&](std::uint64_t n) {
        out.push_back({"Registro",
                       DA_TRADURRE("Registro", "%1: riga %2 illeggibile"),
                       {f.lettore.file().filename().string(), std::to_string(n)}});
    };
    for (auto n : f.illeggibili)
        riga(n);
    if (f.coda)
        riga(*f.coda);
    return out;
}

Registro::Nomi Registro::nomiDi(const std::vector<std::uint32_t>& grafie) const
{
    // How often, and how lately, each spelling was written; over every row,
    // so a filter never renames a pupil. Spellings of the pupil's own name
    // count first, so a merge shows the name the teacher kept.
    const auto& conti = fonte().conti;
    std::map<std::string, std::pair<int, std::int64_t>> propri, altri;
    for (const auto i : grafie) {
        if (i >= conti.size() || conti[i].first == 0)
            continue;
        auto& c = (chiavi_[i] == finali_[i] ? propri : altri)[visibili_[i]];
        c.first += conti[i].first;
        c.second = std::max(c.second, conti[i].second);
    }
    Nomi n;
    const auto& scelta = propri.empty() ? altri : propri;
    const std::pair<int, std::int64_t>* migliore = nullptr;
    for (const auto& [nome, conto] : scelta)
        if (!migliore || conto > *migliore) {
            migliore = &conto;
            n.nome = nome;
        }
    for (const auto* m : {&propri, &altri})
        for (const auto& [nome, conto] : *m)
            if (nome != n.nome)
                n.altri.push_back(nome);
    std::sort(n.altri.begin(), n.altri.end());
    n.altri.erase(std::unique(n.altri.begin(), n.altri.end()), n.altri.end());
    return n;
}

void Registro::riassumi(const std::string& chiave, DatiAlunno& d, const Nomi& nomi,
                        const SoglieDaSeguire& soglie) const
{
    const auto& tutte = fonte().righe;
    const auto& righe = d.righe;
    RiepilogoAlunno a;
    a.chiave = chiave;
    a.esercizi = static_cast<int>(righe.size());
    std::vector<int> battute;
    battute.reserve(righe.size());
    long long errori = 0;
    using Valori = std::pair<std::vector<double>, std::vector<double>>; // B/m, errors
    std::vector<Valori> perLivello;
    // (level, month): rows in time order come in runs of one month.
    std::map<std::pair<int, int>, Valori> perMese;
    Valori* mese = nullptr;
    std::pair<int, int> chiaveMese{-1, -1};
    for (const auto i : righe) {
        const auto& r = tutte[i];
        a.livelloMassimo = std::max<int>(a.livelloMassimo, r.livello);
        a.battuteMigliori = std::max(a.battuteMigliori, r.battute);
        battute.push_back(r.battute);
        errori += r.errori;
        if (r.livello >= perLivello.size())
            perLivello.resize(r.livello + 1u);
        perLivello[r.livello].first.push_back(r.battute);
        perLivello[r.livello].second.push_back(r.errori);
        const std::pair<int, int> questo{r.livello, static_cast<int>(r.istante / 100000000)};
        if (questo != chiaveMese) {
            chiaveMese = questo;
            mese = &perMese[questo];
        }
        mese->first.push_back(r.battute);
        mese->second.push_back(r.errori);
    }
    const auto& ultima = tutte[righe.back()];
    a.ultimo = DataDi(ultima.istante);
    a.livelloUltimo = ultima.livello;
    a.battuteUltime = ultima.battute;
    const std::size_t cinque = std::min<std::size_t>(5, battute.size());
    a.battuteMediana5 = Mediana(std::vector<double>(battute.end() - cinque, battute.end()));
    a.erroriPerEsercizio = static_cast<double>(errori) / static_cast<double>(righe.size());
    for (std::size_t livello = 0; livello < perLivello.size(); ++livello) {
        auto& l = perLivello[livello];
        if (!l.first.empty())
            a.livelli[static_cast<int>(livello)] = {static_cast<int>(l.first.size()),
                                                    Mediana(std::move(l.first)),
                                                    Mediana(std::move(l.second))};
    }
    d.mesi.clear();
    for (auto& [lm, v] : perMese)
        d.mesi.push_back(
            {lm.first, lm.second, Mediana(std::move(v.first)), Mediana(std::move(v.second))});
    std::vector<int> stessoLivello;
    for (auto it = righe.rbegin(); it != righe.rend() && tutte[*it].livello == ultima.livello; ++it)
        stessoLivello.push_back(tutte[*it].battute);
    a.stessoLivello = static_cast<int>(stessoLivello.size());
    std::reverse(stessoLivello.begin(), stessoLivello.end());
    a.tendenza = TendenzaDi(stessoLivello, soglie.eserciziTendenza);
    // Key-mashing among the latest exercises: the newest one is named.
    const auto recenti =
        std::min<std::size_t>(righe.size(), static_cast<std::size_t>(soglie.eserciziRecenti));
    for (auto it = righe.rbegin(); it != righe.rbegin() + static_cast<std::ptrdiff_t>(recenti);
         ++it) {
        const auto& r = tutte[*it];
        if (auto s = BattuteImpossibili(r.livello, r.battute, r.errori, r.frasi,
                                        static_cast<int>(r.istante / 1000000), soglie)) {
            a.segnalazioni.push_back(std::move(*s));
            break;
        }
    }
    a.nome = nomi.nome;
    a.altriNomi = nomi.altri;
    d.base = std::move(a);
}

const Registro::Cache& Registro::pronta(const FiltroRegistro& f) const
{
    const auto& righe = fonte().righe;
    if (!cache_ || cache_->livello != f.livello || cache_->dal != f.dal || cache_->al != f.al ||
        !(cache_->soglie == f.soglie) || cache_->struttura != struttura_ ||
        cache_->fonte != &fonte() || cache_->righeViste > righe.size()) {
        cache_ = std::make_unique<Cache>();
        cache_->livello = f.livello;
        cache_->dal = f.dal;
        cache_->al = f.al;
        cache_->soglie = f.soglie;
        cache_->struttura = struttura_;
        cache_->fonte = &fonte();
    }
    auto& c = *cache_;
    // The spellings of each pupil, for the names shown.
    if (c.nomiVisti != finali_.size()) {
        c.grafie.clear();
        for (std::size_t i = 0; i < finali_.size(); ++i)
            c.grafie[finali_[i]].push_back(static_cast<std::uint32_t>(i));
        c.nomiVisti = finali_.size();
    }
    // Rows appended since: into their pupils, in time order (they mostly
    // come last); only the pupils they touch are summarised again. Each
    // spelling's pupil is looked up once, not once a row.
    std::vector<DatiAlunno*> perNome(finali_.size(), nullptr);
    for (std::size_t i = c.righeViste; i < righe.size(); ++i) {
        const auto& r = righe[i];
        const auto& chiave = finali_[r.nome];
        const int giorno = static_cast<int>(r.istante / 1000000);
        const bool neiGiorni = !(f.dal && giorno < *f.dal) && !(f.al && giorno > *f.al);
        if (neiGiorni) {
            if (r.nome >= c.presenzePerNome.size())
                c.presenzePerNome.resize(r.nome + 1u, nullptr);
            auto*& p = c.presenzePerNome[r.nome];
            if (!p)
                p = &c.presenze[chiave];
            presente(*p, giorno);
        }
        if (!neiGiorni || (f.livello != 0 && r.livello != f.livello)) {
            // Its name may still change how the pupil is called.
            if (perNome[r.nome])
                perNome[r.nome]->daRifare = true;
            else if (const auto it = c.alunni.find(chiave); it != c.alunni.end())
                it->second.daRifare = true;
            continue;
        }
        auto*& dati = perNome[r.nome];
        if (!dati)
            dati = &c.alunni[chiave];
        auto& d = *dati;
        // Rows from several machines interleave by time of writing; the file
        // order breaks ties.
        if (d.righe.empty() || righe[d.righe.back()].istante <= r.istante) {
            d.righe.push_back(static_cast<std::uint32_t>(i));
        } else {
            const auto dove = std::upper_bound(
                d.righe.begin(), d.righe.end(), r.istante,
                [&](std::int64_t istante, std::uint32_t j) { return istante < righe[j].istante; });
            d.righe.insert(dove, static_cast<std::uint32_t>(i));
        }
        d.daRifare = true;
    }
    if (c.righeViste != righe.size() || c.obiettivi != versioneObiettivi_) {
        c.righeViste = righe.size();
        c.obiettivi = versioneObiettivi_;
        c.classe.reset();
    }
    for (auto& [chiave, d] : c.alunni)
        if (d.daRifare && !d.righe.empty()) {
            riassumi(chiave, d, nomiDi(c.grafie[chiave]), f.soglie);
            d.daRifare = false;
            d.settimaneAumento = {-1, -1};
        }
    if (!c.classe) {
        c.classe.emplace();
        for (const auto& [chiave, d] : c.alunni)
            if (!d.righe.empty())
                c.classe->push_back(d.base);
        if (!c.classe->empty())
            segnala(*c.classe, f, c);
    }
    return c;
}

bool Registro::corrisponde(const RiepilogoAlunno& a, const std::string& cerca) const
{
    if (cerca.empty() || a.chiave.find(cerca) != std::string::npos)
        return true;
    return std::any_of(a.altriNomi.begin(), a.altriNomi.end(), [&](const std::string& n) {
        return ChiaveAlunno(n).find(cerca) != std::string::npos;
    });
}

void Registro::segnala(std::vector<RiepilogoAlunno>& out, const FiltroRegistro& filtro,
                       Cache& c) const
{
    const auto& soglie = filtro.soglie;
    // What the class is like: where it is now, and its figures per level.
    std::vector<double> livelliAttuali;
    std::map<int, std::pair<std::vector<double>, std::vector<double>>> perLivello; // B/m, errors
    for (const auto& a : out) {
        livelliAttuali.push_back(a.livelloUltimo);
        for (const auto& [livello, f] : a.livelli) {
            perLivello[livello].first.push_back(f.battute);
            perLivello[livello].second.push_back(f.errori);
        }
    }
    const double livelloMediano = Mediana(livelliAttuali);
    // Once per level, not per pupil: a school has thousands.
    struct Livello {
        int compagni = 0;
        double battute = 0, errori = 0; // medians
        Obiettivo proposto;
    };
    std::map<int, Livello> livelli;
    for (const auto& [livello, figure] : perLivello)
        livelli[livello] = {static_cast<int>(figure.first.size()), Mediana(figure.first),
                            Mediana(figure.second),
                            ObiettivoProposto(livello, figure.first, figure.second, soglie)};
    const auto obiettivi = obiettiviRisolti();
    const auto lezioni = lezioniDi(out, c.presenze);
    // The stretches of weeks compared for rising errors, by the weeks in
    // which the class had lessons: a holiday is no week.
    std::vector<int> settimane;
    for (const int g : lezioni)
        if (settimane.empty() || settimane.back() != SettimanaDi(g))
            settimane.push_back(SettimanaDi(g));
    const auto k = static_cast<std::size_t>(std::max(soglie.settimaneAumento, 1));
    const bool confronta = settimane.size() >= 2 * k;
    const int inizioDopo = confronta ? settimane[settimane.size() - k] : 0;
    const int inizioPrima = confronta ? settimane[settimane.size() - 2 * k] : 0;
    // Practice over the class's latest lessons.
    const int inizioEsercizio =
        lezioni.empty()
            ? 0
            : lezioni[lezioni.size() -
                      std::min<std::size_t>(lezioni.size(), std::max(soglie.lezioniEsercizio, 1))];
    struct Pratica {
        int esercizi = 0, lezioni = 0;
    };
    std::vector<Pratica> pratica(out.size());
    std::vector<double> perLezione;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto& p = c.presenze.at(out[i].chiave);
        const int dal = std::max(inizioEsercizio, p.front().first);
        auto& x = pratica[i];
        x.lezioni =
            static_cast<int>(lezioni.end() - std::lower_bound(lezioni.begin(), lezioni.end(), dal));
        for (auto it = p.rbegin(); it != p.rend() && it->first >= dal; ++it)
            x.esercizi += it->second;
        if (x.lezioni >= soglie.lezioniMinime && x.lezioni > 0)
            perLezione.push_back(static_cast<double>(x.esercizi) / x.lezioni);
    }
    const double esercizioClasse = Mediana(perLezione);
    const auto& tutte = fonte().righe;
    // The letters an exercise asked for, from the level's phrases once per
    // level.
    std::map<int, double> perFrase;
    auto attese = [&](const Riga& r) {
        auto it = perFrase.find(r.livello);
        if (it == perFrase.end())
            it = perFrase.emplace(r.livello, BattuteAttese(r.livello, 1)).first;
        return it->second * std::max<int>(r.frasi, 1);
    };
    auto credibile = [&](const Riga& r) { return r.errori < attese(r) * soglie.erroriPerBattuta; };

    for (std::size_t i = 0; i < out.size(); ++i) {
        auto& a = out[i];
        auto& d = c.alunni.at(a.chiave);
        const auto& righe = d.righe;
        std::vector<Segnalazione> s;
        // Absence, in the class's lessons since the pupil's last exercise at
        // any level.
        const int ultimoGiorno = c.presenze.at(a.chiave).back().first;
        const int perse = static_cast<int>(
            lezioni.end() - std::upper_bound(lezioni.begin(), lezioni.end(), ultimoGiorno));
        auto assente = Assente(perse, ultimoGiorno, soglie);
        if (assente)
            s.push_back(std::move(*assente));
        if (auto x = Fermo(a.livelloUltimo, a.stessoLivello, livelloMediano, soglie))
            s.push_back(std::move(*x));
        const auto& l = livelli[a.livelloUltimo];
        auto troppi =
            TroppiErrori(a.livelloUltimo, a.livelli[a.livelloUltimo], l.errori, l.compagni, soglie);
        // Against the targets: the latest believable exercises at the level.
        std::vector<int> battute, errori;
        for (auto it = righe.rbegin();
             it != righe.rend() && static_cast<int>(battute.size()) < soglie.eserciziObiettivo;
             ++it) {
            const auto& r = tutte[*it];
            if (r.livello == a.livelloUltimo && credibile(r)) {
                battute.push_back(r.battute);
                errori.push_back(r.errori);
            }
        }
        // The class's figure beside the pupil's, unless the pupil is alone.
        auto classe = [&](double mediana) {
            return l.compagni > 1 ? std::optional<double>(mediana) : std::nullopt;
        };
        const auto o = inVigore(l.proposto, impostato(obiettivi, {}, a.livelloUltimo),
                                impostato(obiettivi, a.chiave, a.livelloUltimo));
        if (auto x = SottoObiettivo(a.livelloUltimo, battute, o.battute, classe(l.battute), soglie))
            s.push_back(std::move(*x));
        // Many errors against the class already says it.
        if (troppi)
            s.push_back(std::move(*troppi));
        else if (auto x = ErroriSopraObiettivo(a.livelloUltimo, errori, o.errori, classe(l.errori),
                                               soglie))
            s.push_back(std::move(*x));
        if (confronta && d.settimaneAumento != std::pair{inizioPrima, inizioDopo}) {
            ErroriPeriodo prima, dopo;
            for (auto it = righe.rbegin(); it != righe.rend(); ++it) {
                const auto& r = tutte[*it];
                const int settimana = SettimanaDi(static_cast<int>(r.istante / 1000000));
                if (settimana < inizioPrima)
                    break;
                if (!credibile(r))
                    continue;
                auto& periodo = settimana >= inizioDopo ? dopo : prima;
                periodo.errori.push_back(r.errori);
                periodo.perLettera.push_back(r.errori / attese(r));
            }
            d.aumento = ErroriInAumento(prima, dopo, soglie);
            d.settimaneAumento = {inizioPrima, inizioDopo};
        }
        if (confronta && d.aumento)
            s.push_back(*d.aumento);
        // An absent pupil practises little: the absence says why.
        if (!assente)
            if (auto x = PocoEsercizio(pratica[i].esercizi, pratica[i].lezioni, esercizioClasse,
                                       static_cast<int>(perLezione.size()), soglie))
                s.push_back(std::move(*x));
        s.insert(s.end(), a.segnalazioni.begin(), a.segnalazioni.end());
        a.segnalazioni = std::move(s);
    }
}

std::vector<RiepilogoAlunno> Registro::riepilogo(const FiltroRegistro& filtro) const
{
    std::vector<RiepilogoAlunno> out;
    const auto cerca = ChiaveAlunno(filtro.cerca);
    for (const auto& a : *pronta(filtro).classe)
        if (corrisponde(a, cerca) && (!filtro.soloDaSeguire || !a.segnalazioni.empty()))
            out.push_back(a);
    return out;
}

std::vector<StatisticheLivello> Registro::perLivello(const FiltroRegistro& filtro) const
{
    std::map<int, StatisticheLivello> livelli;
    std::map<int, std::pair<std::vector<double>, std::vector<double>>> figure;
    for (const auto& a : *pronta(filtro).classe) {
        for (const auto& [livello, f] : a.livelli) {
            auto& l = livelli[livello];
            l.livello = livello;
            ++l.esercitati;
            figure[livello].first.push_back(f.battute);
            figure[livello].second.push_back(f.errori);
        }
        livelli[a.livelloUltimo].alunni.push_back(a.nome);
    }
    std::vector<StatisticheLivello> out;
    for (auto& [livello, l] : livelli) {
        l.battute = QuartiliDi(figure[livello].first);
        l.errori = QuartiliDi(figure[livello].second);
        out.push_back(std::move(l));
    }
    return out;
}

std::map<int, std::vector<std::pair<int, double>>>
Registro::medianeMensili(const FiltroRegistro& filtro, bool errori) const
{
    // Each pupil's median in the month first, so a pupil who played much
    // weighs as one.
    std::map<std::pair<int, int>, std::vector<double>> perMese; // (level, month)
    for (const auto& [chiave, d] : pronta(filtro).alunni)
        if (!d.righe.empty())
            for (const auto& m : d.mesi)
                perMese[{m.livello, m.mese}].push_back(errori ? m.errori : m.battute);
    std::map<int, std::vector<std::pair<int, double>>> out;
    for (auto& [chiaveMese, v] : perMese)
        out[chiaveMese.first].emplace_back(chiaveMese.second, Mediana(std::move(v)));
    return out;
}

const std::map<std::string, RiepilogoTasti>& Registro::tasti(const FiltroRegistro& filtro) const
{
    // The window asks at every refresh and search keystroke: summed again
    // only when the filter's level or days, the merges or the whole table
    // changed.
    if (cacheTasti_ && cacheTasti_->livello == filtro.livello && cacheTasti_->dal == filtro.dal &&
        cacheTasti_->al == filtro.al && cacheTasti_->rifatti == rifattiTasti_ &&
        cacheTasti_->struttura == struttura_)
        return cacheTasti_->alunni;
    std::map<std::string, RiepilogoTasti> alunni;
    std::vector<RiepilogoTasti*> perNome(finali_.size(), nullptr);
    sommeTasti_.somma([&](const SommeTasti::Chiave& k) -> RiepilogoTasti* {
        if ((filtro.livello != 0 && k.livello != filtro.livello) ||
            (filtro.dal && k.giorno < *filtro.dal) || (filtro.al && k.giorno > *filtro.al))
            return nullptr;
        auto*& r = perNome[k.nome];
        if (!r)
            r = &alunni[finali_[k.nome]];
        return r;
    });
    // Summed a day at a time, the lists grew by doubling: a school's
    // thousands of pupils keep only what they hold.
    for (auto& [chiave, t] : alunni) {
        t.lettere.shrink_to_fit();
        t.confusioni.shrink_to_fit();
        t.secondiPerSettimana.shrink_to_fit();
        t.secondiPerMese.shrink_to_fit();
    }
    cacheTasti_ = CacheTasti{filtro.livello, filtro.dal, filtro.al,
                             rifattiTasti_,  struttura_, std::move(alunni)};
    return cacheTasti_->alunni;
}

std::vector<ProvaRegistrata> Registro::storia(const std::string& chiave,
                                              const FiltroRegistro& filtro) const
{
    std::vector<ProvaRegistrata> out;
    const auto& alunni = pronta(filtro).alunni;
    const auto it = alunni.find(chiave);
    if (it == alunni.end())
        return out;
    for (const auto i : it->second.righe) {
        const auto& r = fonte().righe[i];
        const auto chi = account_.find({r.istante, r.livello, r.battute, r.errori});
        out.push_back({DataDi(r.istante), static_cast<int>(r.livello), r.battute, r.errori,
                       static_cast<int>(r.frasi), visibili_[r.nome],
                       chi == account_.end() ? std::string() : chi->second});
    }
    return out;
}

void Registro::impostaConsegne(const std::vector<Consegna>& consegne)
{
    account_.clear();
    for (const Consegna& c : consegne)
        for (const RigaPerFile& riga : c.risultato.righe) {
            if (riga.file != kFileCsv)
                continue;
            const auto r = LeggiRigaCsv(riga.riga.substr(0, riga.riga.size() - kFineRiga.size()));
            if (r)
                account_[{Istante(r->quando), r->livello, r->battuteMinuto, r->errori}] =
                    c.account.empty() ? "uid " + std::to_string(c.uid) : c.account;
        }
}

MedianeClasse Registro::mediane(const FiltroRegistro& filtro) const
{
    std::vector<double> battute, errori;
    for (const auto& a : *pronta(filtro).classe) {
        battute.push_back(a.battuteMediana5);
        errori.push_back(a.erroriPerEsercizio);
    }
    return {Mediana(battute), Mediana(errori)};
}

std::vector<int> Registro::livelli() const
{
    const auto& conti = fonte().perLivello;
    std::vector<int> out;
    for (std::size_t l = 0; l < conti.size(); ++l)
        if (conti[l] > 0)
            out.push_back(static_cast<int>(l));
    return out;
}

std::optional<std::pair<int, int>> Registro::giorni() const
{
    const auto& f = fonte();
    if (f.righe.empty())
        return std::nullopt;
    return std::pair{static_cast<int>(f.primo / 1000000), static_cast<int>(f.ultimo / 1000000)};
}

std::string Registro::nomeDi(const std::string& chiave) const
{
    // The spelling seen most often among the names that fold to it.
    std::map<std::string, int> conti;
    for (const auto& r : fonte().righe)
        if (chiavi_[r.nome] == chiave)
            ++conti[visibili_[r.nome]];
    const auto it = std::max_element(conti.begin(), conti.end(), [](const auto& a, const auto& b) {
        return a.second < b.second;
    });
    return it == conti.end() ? chiave : it->first;
}

std::string Registro::unisci(const std::string& unito, const std::string& resta)
{
    return cambiaUnioni([&](Unioni& u) { u.unisci(nomeDi(unito), nomeDi(resta)); });
}

std::string Registro::separa(const std::string& chiave)
{
    return cambiaUnioni([&](Unioni& u) { u.separa(chiave); });
}

std::string Registro::cambiaUnioni(const std::function<void(Unioni&)>& cambio)
{
    return cambiaFile(Unioni::kFile, Unioni::kMassimo, [&](std::string_view testo) {
        Unioni u;
        u.leggiTesto(testo);
        cambio(u);
        return u.testo();
    });
}

std::string Registro::cambiaFile(std::string_view nome, std::size_t massimo,
                                 const std::function<std::string(std::string_view)>& cambio)
{
    // Another teacher may change it at the same moment: the change is made
    // to the file as it is now, under the folder's lock, so neither is lost.
    // The games wait for the lock the few milliseconds this takes.
    const auto file = cartella_ / std::string(nome);
    FilePosix fs;
    BloccoCartella blocco(fs, cartella_ / std::string(kFileBlocco));
    if (!blocco.preso())
        return "Non riesco a scrivere " + file.string() + ": " + blocco.motivo();
    // A file that is there but cannot be read is not replaced by one that
    // would lack what it holds. A link, a FIFO or the like held nothing: the
    // new file takes its name.
    const auto letto = LeggiFilePiccolo(file, massimo);
    if (letto.esito.rifiuto == Rifiuto::TroppoGrande || letto.esito.rifiuto == Rifiuto::Errore)
        return "Non riesco a leggere " + file.string() + ": " +
               (letto.esito.rifiuto == Rifiuto::Errore
                    ? std::string(std::strerror(letto.esito.errore))
                    : "è più grande di " + std::to_string(massimo >> 20) + " MiB");
    if (auto errore = SalvaFileDellaClasse(fs, file, cambio(letto.byte)); !errore.empty())
        return errore;
    aggiorna();
    return {};
}

std::map<std::string, ObiettiviDi> Registro::obiettiviRisolti() const
{
    // A pupil's line under their own name stands; one under a name merged
    // into them fills in only what theirs leaves empty.
    std::map<std::string, ObiettiviDi> out;
    for (const bool propri : {true, false})
        for (const auto& [chiave, d] : obiettivi_.tutti()) {
            const auto finale = chiave.empty() ? chiave : unioni_.risolvi(chiave);
            if ((finale == chiave) != propri)
                continue;
            auto& o = out[finale];
            for (const auto& [livello, x] : d.livelli) {
                auto& y = o.livelli[livello];
                y.battute = y.battute ? y.battute : x.battute;
                y.errori = y.errori ? y.errori : x.errori;
            }
            if (!o.minutiSettimana)
                o.minutiSettimana = d.minutiSettimana;
        }
    return out;
}

std::vector<ObiettiviLivello> Registro::obiettiviPer(const std::string& chiave,
                                                     const FiltroRegistro& filtro) const
{
    std::map<int, std::pair<std::vector<double>, std::vector<double>>> perLivello;
    for (int l = 1; l <= kNumeroLivelli; ++l)
        perLivello[l];
    if (!fonte().righe.empty())
        for (const auto& a : *pronta(filtro).classe)
            for (const auto& [livello, f] : a.livelli) {
                perLivello[livello].first.push_back(f.battute);
                perLivello[livello].second.push_back(f.errori);
            }
    const auto obiettivi = obiettiviRisolti();
    std::vector<ObiettiviLivello> out;
    for (const auto& [livello, figure] : perLivello) {
        if (livello < 1 || livello > Obiettivi::kMassimoLivello)
            continue;
        ObiettiviLivello o;
        o.livello = livello;
        o.proposto = ObiettivoProposto(livello, figure.first, figure.second, filtro.soglie);
        o.classe = impostato(obiettivi, {}, livello);
        if (!chiave.empty())
            o.alunno = impostato(obiettivi, chiave, livello);
        o.inVigore = inVigore(o.proposto, o.classe, o.alunno);
        out.push_back(o);
    }
    return out;
}

MinutiSettimana Registro::minutiSettimana(const std::string& chiave) const
{
    const auto obiettivi = obiettiviRisolti();
    MinutiSettimana m;
    if (const auto it = obiettivi.find({}); it != obiettivi.end())
        m.classe = it->second.minutiSettimana;
    if (const auto it = obiettivi.find(chiave); !chiave.empty() && it != obiettivi.end())
        m.alunno = it->second.minutiSettimana;
    return m;
}

bool Registro::leggiObiettivi()
{
    auto letto = LeggiFilePiccolo(cartella_ / std::string(Obiettivi::kFile), Obiettivi::kMassimo);
    esitoObiettivi_ = letto.esito;
    if (letto.byte == testoObiettivi_)
        return false;
    testoObiettivi_ = std::move(letto.byte);
    obiettivi_.leggiTesto(testoObiettivi_);
    ++versioneObiettivi_;
    return true;
}

std::string Registro::cambiaObiettivi(const std::function<void(Obiettivi&)>& cambio)
{
    return cambiaFile(Obiettivi::kFile, Obiettivi::kMassimo, [&](std::string_view testo) {
        Obiettivi o;
        o.leggiTesto(testo);
        cambio(o);
        return o.testo();
    });
}

} // namespace tastiella
