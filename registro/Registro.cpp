// SPDX-License-Identifier: GPL-3.0-or-later
#include "registro/Registro.h"

#include "registro/SalvaFile.h"
#include "results/BloccoCartella.h"
#include "results/FilePosix.h"
#include "results/Giornale.h"
#include "results/Righe.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace tastiella {
namespace {

// Why a file of the folder was not read, for the teacher; nothing when it
// was read or is simply missing.
std::optional<Messaggio> avvisoDi(const std::string& file, const EsitoApertura& e)
{
    // The file name always becomes %1, ahead of any other values.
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
        // The limit shown depends on which file was refused; >> 20 turns bytes into MiB, so
        // Obiettivi::kMassimo (1 << 20) is shown as 1.
        return messaggio(DA_TRADURRE("Registro", "%1 non letto: è più grande di %2 MiB"),
                         {std::to_string(file == Unioni::kFile      ? Unioni::kMassimo >> 20
                                         : file == Obiettivi::kFile ? Obiettivi::kMassimo >> 20
                                                                    : kMassimoTabella >> 20)});
    case Rifiuto::Errore:
        return messaggio(DA_TRADURRE("Registro", "%1 non letto: %2"), {std::strerror(e.errore)});
    }
    return std::nullopt;
}

} // namespace

std::int64_t Istante(const DataOra& d)
{
    // Packs the date and time as the digits yyyymmddhhmmss, two decimal digits per field below the
    // year, so numeric order is time order. DataDi undoes it.
    return ((((std::int64_t{d.anno} * 100 + d.mese) * 100 + d.giorno) * 100 + d.ora) * 100 +
            d.minuto) *
               100 +
           d.secondo;
}

int GiornoDi(const DataOra& d)
{
    // This is also Istante(d) / 1000000, which giorni relies on.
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
    // The year is everything above the ten lower digits.
    d.anno = static_cast<int>(i / 10000000000);
    return d;
}

Registro::Registro(std::filesystem::path cartella)
    : cartella_(std::move(cartella)), csv_(kFileCsv, FormatoRisultati::Csv, cartella_),
      testo_(kFileTesto, FormatoRisultati::Testo, cartella_),
      lettoreTasti_(cartella_ / std::string(kFileTasti), FormatoRisultati::Tasti)
{
}

const Registro::Fonte& Registro::fonte() const
{
    // The CSV wins when it exists and has at least as many rows as the text file, or when the text
    // file is missing. For example, 10 CSV rows against 12 text rows picks the text file. When
    // neither file exists, the empty CSV source is returned.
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
    // Empty when neither file exists.
    return f.lettore.esiste() ? f.lettore.file().filename().string() : std::string();
}

std::size_t Registro::righe() const
{
    return fonte().righe.size();
}

std::vector<Messaggio> Registro::avvisi() const
{
    std::vector<Messaggio> out;
    // Files that were read or are simply missing yield no notice.
    for (const auto& [file, esito] : rifiutati_)
        if (auto m = avvisoDi(file, esito))
            out.push_back(std::move(*m));
    return out;
}

std::vector<Messaggio> Registro::illeggibili() const
{
    const auto& f = fonte();
    std::vector<Messaggio> out = avvisi();
    // Unreadable lines of the chosen source come after the refusal notices; coda, when present, is
    // reported as one more unreadable line.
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

std::vector<int> Registro::livelli() const
{
    const auto& conti = fonte().perLivello;
    std::vector<int> out;
    // perLivello is indexed by level, so the index is the level itself.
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
    // primo and ultimo are Istante values; dividing by 1000000 drops hh, mm and ss, leaving
    // yyyymmdd.
    return std::pair{static_cast<int>(f.primo / 1000000), static_cast<int>(f.ultimo / 1000000)};
}

void Registro::impostaConsegne(const std::vector<Consegna>& consegne)
{
    // Rebuilt from scratch on every call, so a withdrawn delivery leaves no account behind.
    account_.clear();
    for (const Consegna& c : consegne)
        for (const RigaPerFile& riga : c.risultato.righe) {
            // Only CSV lines are matched; kFineRiga is cut off before parsing.
            if (riga.file != kFileCsv)
                continue;
            const auto r = LeggiRigaCsv(riga.riga.substr(0, riga.riga.size() - kFineRiga.size()));
            if (r)
                account_[{Istante(r->quando), r->livello, r->battuteMinuto, r->errori}] =
                    c.account.empty() ? "uid " + std::to_string(c.uid) : c.account;
        }
}

std::string Registro::nomeDi(const std::string& chiave) const
{
    // The spelling seen most often among the names that fold to it.
    std::map<std::string, int> conti;
    for (const auto& r : fonte().righe)
        if (chiavi_[r.nome] == chiave)
            ++conti[visibili_[r.nome]];
    // On a tie, max_element keeps the first maximum, which is the alphabetically first spelling in
    // the map. When no row folds to the key, the key itself is returned.
    const auto it = std::max_element(conti.begin(), conti.end(), [](const auto& a, const auto& b) {
        return a.second < b.second;
    });
    return it == conti.end() ? chiave : it->first;
}

std::string Registro::unisci(const std::string& unito, const std::string& resta)
{
    // Both keys are turned into visible spellings before Unioni records the merge.
    return cambiaUnioni([&](Unioni& u) { u.unisci(nomeDi(unito), nomeDi(resta)); });
}

std::string Registro::separa(const std::string& chiave)
{
    return cambiaUnioni([&](Unioni& u) { u.separa(chiave); });
}

std::string Registro::cambiaUnioni(const std::function<void(Unioni&)>& cambio)
{
    // The merges are read from the file's current text, changed, then written back whole.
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
    // Without the lock nothing is read or written, and the reason is returned.
    if (!blocco.preso())
        return "Non riesco a scrivere " + file.string() + ": " + blocco.motivo();
    // A file that is there but cannot be read is not replaced by one that
    // would lack what it holds. A link, a FIFO or the like held nothing: the
    // new file takes its name.
    const auto letto = LeggiFilePiccolo(file, massimo);
    // Only a file too large to read or an I/O error stops the change. A missing or refused file
    // proceeds from letto.byte, as the comment above explains.
    if (letto.esito.rifiuto == Rifiuto::TroppoGrande || letto.esito.rifiuto == Rifiuto::Errore)
        return "Non riesco a leggere " + file.string() + ": " +
               (letto.esito.rifiuto == Rifiuto::Errore
                    ? std::string(std::strerror(letto.esito.errore))
                    : "è più grande di " + std::to_string(massimo >> 20) + " MiB");
    if (auto errore = SalvaFileDellaClasse(fs, file, cambio(letto.byte)); !errore.empty())
        return errore;
    // Reloaded only after a successful save; on any failure the register keeps what it had.
    aggiorna();
    return {};
}

bool Registro::leggiObiettivi()
{
    auto letto = LeggiFilePiccolo(cartella_ / std::string(Obiettivi::kFile), Obiettivi::kMassimo);
    esitoObiettivi_ = letto.esito;
    // Identical text is not parsed again and the version stays the same, so whoever compares
    // versioneObiettivi_ recomputes only on a real change. esitoObiettivi_ is updated either way.
    if (letto.byte == testoObiettivi_)
        return false;
    testoObiettivi_ = std::move(letto.byte);
    obiettivi_.leggiTesto(testoObiettivi_);
    ++versioneObiettivi_;
    return true;
}

std::string Registro::cambiaObiettivi(const std::function<void(Obiettivi&)>& cambio)
{
    // Same read, change and write sequence as cambiaUnioni, applied under the folder lock in
    // cambiaFile.
    return cambiaFile(Obiettivi::kFile, Obiettivi::kMassimo, [&](std::string_view testo) {
        Obiettivi o;
        o.leggiTesto(testo);
        cambio(o);
        return o.testo();
    });
}

} // namespace tastiella
