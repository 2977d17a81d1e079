// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a course folder's tables into the register: each row made
// compact as it is read, each spelling of a name folded once, the third
// table summed; only what was appended is read again.
#include "registro/Registro.h"

#include "results/Percorso.h"
#include "results/Righe.h"

#include <algorithm>
#include <cstring>

#include <sys/stat.h>

namespace tastiella {

Registro::Fonte::Fonte(std::string_view nome, FormatoRisultati f,
                       const std::filesystem::path& cartella)
    : nomeFile(nome), formato(f), lettore(cartella / std::string(nome), f)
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

} // namespace tastiella
