// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/Raccolta.h"

#include "results/Accoda.h"
#include "results/BloccoCartella.h"
#include "results/Cassetta.h"
#include "results/Lettura.h"
#include "results/Righe.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_set>

namespace tastiella {
namespace {

// Every archive copy begins with this line; daCopia refuses any file that does not, so a copy in
// another layout is reported unreadable rather than misread.
constexpr std::string_view kIntestazioneCopia = "Tastiella consegna 1\r\n";
// Keys of the copy's two header lines, written by testoCopia and stripped by daCopia; each value
// follows its key on the same line.
constexpr std::string_view kChiaveUtente = "utente\t";
constexpr std::string_view kChiaveRicevuta = "ricevuta\t";
// First field of a ledger line: a drop gathered, or one set aside with a reason; leggiLibro
// ignores lines starting with anything else.
constexpr std::string_view kRaccolta = "raccolta";
constexpr std::string_view kScartata = "scartata";
// The teachers' own files (ledger, copies of the tables) are read whole:
// bounded all the same (the tables by kMassimoTabella, results/Lettura.h).
constexpr std::size_t kMassimoLibro = 64u << 20;

// A small file as it is, read without following a link or blocking on a
// FIFO, refused when it is no regular file with one name or larger than
// `massimo`. 0 or the error; `motivo` for the teacher.
int leggiFile(FileSistema& fs, const std::filesystem::path& file, std::size_t massimo,
              std::string& testo, InfoFile& info, std::string& motivo)
{
    int fd = -1;
    if (const int e = fs.apri(file, Apertura::Lettura, 0, fd)) {
        InfoFile n;
        // A refused open counts as a link either from the ELOOP it returns or, for other errors,
        // when the name itself, looked up without opening, is a link.
        motivo = e == ELOOP || (fs.infoNome(file, n) == 0 && n.tipo == TipoFile::Collegamento)
                     ? "è un collegamento simbolico"
                     : DescriviErrore(e);
        return e;
    }
    // Type, link count and size come from the open descriptor, so they describe the file actually
    // read.
    int e = fs.info(fd, info);
    if (e)
        motivo = DescriviErrore(e);
    else if (info.tipo != TipoFile::Regolare) {
        motivo = DescriviTipo(info.tipo);
        e = EINVAL;
    } else if (info.nomi != 1) {
        motivo = "ha altri nomi (collegamento fisico)";
        e = EMLINK;
    } else if (info.dimensione > static_cast<std::int64_t>(massimo)) {
        motivo = "troppo grande (" + std::to_string(info.dimensione) + " byte)";
        e = EFBIG;
    } else if ((e = LeggiFinoA(fs, fd, 0, massimo + 1, testo)) != 0) {
        motivo = DescriviErrore(e);
    } else if (testo.size() > massimo) {
        motivo = "troppo grande";
        e = EFBIG;
    }
    // Closed on every path that opened the file, error or not.
    fs.chiudi(fd);
    return e;
}

std::string testoCopia(const Consegna& c, std::string_view originale)
{
    // Layout: header, then "utente", uid, tab, account, then "ricevuta" and the receipt time, each
    // line with its line end, then the drop's bytes unchanged; daCopia reads it back.
    std::string t(kIntestazioneCopia);
    t.append(kChiaveUtente)
        .append(std::to_string(c.uid))
        .append("\t")
        .append(c.account)
        .append(kFineRiga);
    t.append(kChiaveRicevuta).append(std::to_string(c.ricevuta)).append(kFineRiga);
    t.append(originale);
    return t;
}

// Cuts the first line off t and returns it without its line end; with no line end left, the whole
// rest is the line and t becomes empty, so later calls return empty lines.
std::string_view primaRiga(std::string_view& t)
{
    const auto fine = t.find(kFineRiga);
    if (fine == std::string_view::npos) {
        const std::string_view tutta = t;
        t = {};
        return tutta;
    }
    const std::string_view riga = t.substr(0, fine);
    t.remove_prefix(fine + kFineRiga.size());
    return riga;
}

std::optional<Consegna> daCopia(std::string nome, std::string_view t)
{
    // The reverse of testoCopia: nullopt when the header or either key is missing, a number does
    // not parse, or the rest is no valid result.
    if (!t.starts_with(kIntestazioneCopia))
        return std::nullopt;
    t.remove_prefix(kIntestazioneCopia.size());
    Consegna c;
    c.nome = std::move(nome);
    std::string_view utente = primaRiga(t);
    std::string_view ricevuta = primaRiga(t);
    if (!utente.starts_with(kChiaveUtente) || !ricevuta.starts_with(kChiaveRicevuta))
        return std::nullopt;
    utente.remove_prefix(kChiaveUtente.size());
    ricevuta.remove_prefix(kChiaveRicevuta.size());
    const auto tab = utente.find('\t');
    try {
        // std::stoul and std::stoll throw invalid_argument or out_of_range, both logic_error, for
        // text that is no number or does not fit: the copy is refused whole.
        c.uid = static_cast<unsigned>(std::stoul(std::string(utente.substr(0, tab))));
        c.ricevuta = std::stoll(std::string(ricevuta));
    } catch (const std::logic_error&) {
        return std::nullopt;
    }
    // A utente line with no second tab leaves the account empty.
    if (tab != std::string_view::npos)
        c.account = std::string(utente.substr(tab + 1));
    // What follows the two header lines is the original drop, checked again; its end time comes
    // from ControllaRisultato.
    auto r = LeggiTestoVoce(t);
    std::string motivo;
    const auto fine = r ? ControllaRisultato(*r, motivo) : std::nullopt;
    if (!fine)
        return std::nullopt;
    c.risultato = std::move(*r);
    c.fine = *fine;
    return c;
}

// The ledger: one line per drop, "raccolta" or "scartata", its name, the
// account's number and name, when, and for one set aside the reason.
struct Libro {
    // Names of drops with any ledger line, gathered or set aside: none of these is gathered again.
    std::set<std::string> fatte;
    // For the teacher, "name (account): reason" for each set-aside line that has all six fields.
    std::vector<std::string> messeDaParte;
};

Libro leggiLibro(FileSistema& fs, const std::filesystem::path& file, std::string& errore)
{
    Libro l;
    std::string testo, motivo;
    InfoFile i;
    // A missing ledger reads as empty with no error; any other failure leaves it empty with errore
    // set.
    if (const int e = leggiFile(fs, file, kMassimoLibro, testo, i, motivo)) {
        if (e != ENOENT)
            errore = file.string() + ": " + motivo;
        return l;
    }
    std::string_view t = testo;
    while (!t.empty()) {
        const auto fine = t.find('\n');
        if (fine == std::string_view::npos)
            break; // cut short: that drop is looked at again
        std::string_view riga = t.substr(0, fine);
        t.remove_prefix(fine + 1);
        if (riga.ends_with('\r'))
            riga.remove_suffix(1);
        std::vector<std::string_view> campi;
        // Splits at every tab; the last field runs to the line's end, since substr clamps npos -
        // da to what remains.
        for (std::size_t da = 0;;) {
            const auto tab = riga.find('\t', da);
            campi.push_back(riga.substr(da, tab - da));
            if (tab == std::string_view::npos)
                break;
            da = tab + 1;
        }
        if (campi.size() < 2 || (campi[0] != kRaccolta && campi[0] != kScartata))
            continue;
        l.fatte.insert(std::string(campi[1]));
        // Fields follow rigaLibro's order (verb, name, uid, account, time, reason), so campi[3] is
        // the account and campi[5] the reason.
        if (campi[0] == kScartata && campi.size() >= 6)
            l.messeDaParte.push_back(std::string(campi[1]) + " (" + std::string(campi[3]) +
                                     "): " + std::string(campi[5]));
    }
    return l;
}

// Appends one line to the ledger, under the folder's lock, and flushes it;
// 0 or the error. A line a killed round left cut short is closed first.
int annotaLibro(FileSistema& fs, const std::filesystem::path& file, std::string riga)
{
    int fd = -1;
    int e = fs.apri(file, Apertura::Scrittura, 0, fd);
    if (e == ENOENT)
        e = fs.apri(file, Apertura::CreaEsclusivo, 0660, fd);
    if (e)
        return e;
    InfoFile i;
    e = fs.info(fd, i);
    if (!e && i.tipo != TipoFile::Regolare)
        e = EINVAL;
    std::string ultimo;
    // The last byte is read: when it is no line feed, an earlier append stopped mid-line, and a
    // line end goes before the new line so the two are not merged.
    if (!e && i.dimensione > 0)
        e = LeggiFinoA(fs, fd, i.dimensione - 1, 1, ultimo);
    if (!e && !ultimo.empty() && ultimo != "\n")
        riga.insert(0, kFineRiga);
    // Written at the size just read, the file's end, and flushed before 0 is returned.
    if (!e)
        e = ScriviTuttoA(fs, fd, riga, i.dimensione);
    if (!e)
        e = fs.sincronizza(fd);
    fs.chiudi(fd);
    return e;
}

std::string campo(std::string t)
{
    // Tabs and line breaks in a value would split fields or lines of the ledger; each becomes a
    // space, so "a\tb" is stored as "a b".
    std::replace_if(
        t.begin(), t.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
    return t;
}

std::string rigaLibro(std::string_view esito, const std::string& nome, unsigned uid,
                      const std::string& account, std::int64_t quando, const std::string& motivo)
{
    std::string r = std::string(esito) + "\t" + campo(nome) + "\t" + std::to_string(uid) + "\t" +
                    campo(account) + "\t" + std::to_string(quando);
    // The reason only for a set-aside drop: a gathered one's line has five fields.
    if (!motivo.empty())
        r += "\t" + campo(motivo);
    return r + std::string(kFineRiga);
}

struct Lavoro {
    Consegna c;
    std::string originale; // the drop's bytes
    // True for a drop taken up from its archive copy: the copy is not written again, and its rows
    // may already be partly in the tables.
    bool archiviata = false;
};

std::vector<std::string> elencaOVuoto(FileSistema& fs, const std::filesystem::path& cartella,
                                      int& errore)
{
    std::vector<std::string> nomi;
    errore = fs.elenca(cartella, nomi);
    // A folder that does not exist lists as empty; names are sorted so rounds meet entries in a
    // fixed order.
    if (errore == ENOENT)
        errore = 0;
    std::sort(nomi.begin(), nomi.end());
    return nomi;
}

} // namespace

bool HaCassetta(FileSistema& fs, const std::filesystem::path& cartella)
{
    InfoFile i;
    return fs.infoNome(cartella / std::string(kCartellaConsegne), i) == 0 &&
           i.tipo == TipoFile::Cartella;
}

EsitoRaccolta Raccogli(FileSistema& fs, const std::filesystem::path& cartella,
                       const std::atomic<bool>* fermata)
{
    EsitoRaccolta esito;
    try {
        if (!HaCassetta(fs, cartella))
            return esito;
        const auto cassetta = cartella / std::string(kCartellaConsegne);
        const auto archivio = cartella / std::string(kCartellaArchivio);
        const auto copie = archivio / std::string(kCartellaArchivioConsegne);
        const auto fileLibro = archivio / std::string(kFileRaccolte);

        // The lock, waited for up to kAttesaBlocco and given up when fermata is set, guards the
        // ledger, archive and tables for the whole round.
        BloccoCartella blocco(fs, cartella / std::string(kFileBlocco), kAttesaBlocco, fermata);
        if (!blocco.preso()) {
            esito.errore = blocco.motivo();
            // How many wait, for the teacher: the ledger read without the lock.
            std::string ignora;
            const Libro libro = leggiLibro(fs, fileLibro, ignora);
            int e = 0;
            // Counted as waiting: names neither provisional nor in the ledger; without the lock
            // the archive is not read, so drops already copied there count too.
            for (const std::string& nome : elencaOVuoto(fs, cassetta, e))
                esito.restano +=
                    !nome.empty() && nome[0] != kInizioProvvisorio && !libro.fatte.count(nome);
            return esito;
        }
        // With the lock, an unreadable ledger stops the round, since without it finished drops
        // could be gathered twice.
        Libro libro = leggiLibro(fs, fileLibro, esito.errore);
        if (!esito.ok())
            return esito;
        int e = 0;
        const auto archiviate = elencaOVuoto(fs, copie, e);
        if (e) {
            esito.errore = copie.string() + ": " + DescriviErrore(e);
            return esito;
        }
        const auto consegnate = elencaOVuoto(fs, cassetta, e);
        if (e) {
            esito.errore = cassetta.string() + ": " + DescriviErrore(e) +
                           (e == EACCES ? " (si raccoglie come docente)" : "");
            return esito;
        }
        const std::set<std::string> giaArchiviate(archiviate.begin(), archiviate.end());

        std::vector<Lavoro> lavori;
        // Kept in the archive by a round that stopped before its ledger line.
        for (const std::string& nome : archiviate) {
            if (nome.empty() || nome[0] == kInizioProvvisorio || libro.fatte.count(nome))
                continue;
            std::string testo, motivo;
            InfoFile i;
            // Twice a drop's limit, leaving room for the header lines before the original bytes.
            if (leggiFile(fs, copie / nome, kMassimoConsegna * 2, testo, i, motivo)) {
                esito.errore = (copie / nome).string() + ": " + motivo;
                return esito;
            }
            auto c = daCopia(nome, testo);
            if (!c) {
                esito.errore = (copie / nome).string() + ": copia illeggibile";
                return esito;
            }
            lavori.push_back(Lavoro{std::move(*c), {}, true});
        }

        bool archivioPronto = false;
        // Creates the archive and its copies folder on first need; a failure leaves archivioPronto
        // false, so a later call tries again.
        const auto preparaArchivio = [&]() {
            if (archivioPronto)
                return 0;
            int e2 = fs.creaCartellaCondivisa(archivio);
            if (!e2)
                e2 = fs.creaCartellaCondivisa(copie);
            archivioPronto = e2 == 0;
            return e2;
        };
        std::string scarti; // the ledger's lines for what is set aside, written at once
        std::size_t esaminate = 0;
        for (const std::string& nome : consegnate) {
            // Drops already copied to the archive are skipped here because they were taken up from
            // their copies above.
            if (nome.empty() || nome[0] == kInizioProvvisorio || libro.fatte.count(nome) ||
                giaArchiviate.count(nome))
                continue; // being written, or done
            // At most kMassimoPerGiro drops are examined per round; the rest are only counted in
            // restano.
            if (++esaminate > kMassimoPerGiro) {
                ++esito.restano;
                continue;
            }
            const auto file = cassetta / nome;
            Lavoro l;
            l.c.nome = nome;
            l.c.ricevuta = fs.secondiEpoca();
            std::string motivo;
            InfoFile i;
            // Owner from the name first; once the file is opened, the owner of the opened file
            // replaces it, so the account matches the bytes read.
            if (fs.infoNome(file, i) != 0)
                continue; // gone meanwhile
            l.c.uid = i.proprietario;
            if (i.tipo != TipoFile::Regolare)
                motivo = DescriviTipo(i.tipo);
            else if (leggiFile(fs, file, kMassimoConsegna, l.originale, i, motivo) == 0) {
                l.c.uid = i.proprietario;
                if (auto c = EsaminaConsegna(nome, l.c.uid, l.originale, motivo)) {
                    l.c.risultato = std::move(c->risultato);
                    l.c.fine = c->fine;
                }
            }
            l.c.account = fs.nomeUtente(l.c.uid);
            // Any step that left motivo non-empty sets the drop aside; its ledger line is
            // collected and all are appended in one write before anything is gathered.
            if (!motivo.empty()) {
                scarti += rigaLibro(kScartata, nome, l.c.uid, l.c.account, l.c.ricevuta, motivo);
                ++esito.scartate;
                esito.messeDaParte.push_back(nome + " (" + l.c.account + "): " + motivo);
                continue;
            }
            lavori.push_back(std::move(l));
        }

        if (!scarti.empty()) {
            int e2 = preparaArchivio();
            if (!e2)
                e2 = annotaLibro(fs, fileLibro, scarti);
            // If set-aside lines cannot be written, nothing of this round is recorded: those drops
            // and every pending job go to restano and the counts are cleared.
            if (e2) {
                esito.errore = fileLibro.string() + ": " + DescriviErrore(e2);
                esito.restano += esito.scartate + static_cast<int>(lavori.size());
                esito.scartate = 0;
                esito.messeDaParte.clear();
                return esito;
            }
        }
        // Oldest finish time first across all pupils, ties by name, so rows reach each table in
        // the order exercises ended; archive copies and new drops share this order.
        std::stable_sort(lavori.begin(), lavori.end(), [](const Lavoro& a, const Lavoro& b) {
            return a.c.fine < b.c.fine || (a.c.fine == b.c.fine && a.c.nome < b.c.nome);
        });
        if (!lavori.empty()) {
            if ((e = preparaArchivio()) != 0) {
                esito.errore = copie.string() + ": " + DescriviErrore(e);
                esito.restano += static_cast<int>(lavori.size());
                return esito;
            }
        }
        for (std::size_t n = 0; n < lavori.size(); ++n) {
            const Lavoro& l = lavori[n];
            // Ends the round with that reason; this drop and all after it count as remaining, so
            // stopping at n = 2 of 5 adds 3.
            const auto ferma = [&](std::string perche) {
                esito.errore = std::move(perche);
                esito.restano += static_cast<int>(lavori.size() - n);
                return esito;
            };
            if (fermata && *fermata)
                return ferma("raccolta interrotta: il programma si chiude");
            // The lock is checked again before every drop; once it is no longer this round's,
            // nothing more is written.
            if (!blocco.ancoraNostro(esito.errore))
                return ferma(esito.errore);
            // Per drop: copy, rows, ledger line, removal. Killed after the copy, the next round
            // finds the copy without a ledger line; killed after the ledger line, the drop left
            // behind is skipped.
            if (!l.archiviata) {
                // Kept first: whatever happens next, the rows can come back.
                const auto copia = copie / l.c.nome;
                const auto provvisoria =
                    copie / (std::string(1, kInizioProvvisorio) + l.c.nome + ".nuovo");
                fs.rimuovi(provvisoria); // what a killed round left
                const auto s =
                    SostituisciFile(fs, copia, provvisoria, testoCopia(l.c, l.originale), 0660);
                if (!s.ok())
                    return ferma(copia.string() + ": " + DescriviErrore(s.errore));
            }
            for (const RigaPerFile& riga : l.c.risultato.righe) {
                // A drop taken up again after a killed round may be there in part.
                const auto a = AccodaRiga(fs, blocco, cartella / riga.file, FormatoDi(riga.file),
                                          riga.riga, l.archiviata, fermata);
                if (!a.ok)
                    return ferma(a.motivo);
            }
            if (const int e2 = annotaLibro(
                    fs, fileLibro,
                    rigaLibro(kRaccolta, l.c.nome, l.c.uid, l.c.account, fs.secondiEpoca(), {})))
                return ferma(fileLibro.string() + ": " + DescriviErrore(e2));
            // Only an account that owns the drop folder may; the ledger
            // keeps a drop that stays from being gathered twice.
            fs.rimuovi(cassetta / l.c.nome);
            // Counted even if the removal failed, since the ledger already marks the drop done.
            ++esito.raccolte;
        }
    } catch (const std::exception& e) {
        esito.errore = std::string("errore inatteso: ") + e.what();
    }
    return esito;
}

std::vector<Consegna> LeggiArchivio(FileSistema& fs, const std::filesystem::path& cartella,
                                    std::string& errore)
{
    // Every readable copy, listed in the ledger or not, by finish time; equal times keep name
    // order since the listing is sorted and the sort stable. Only the first problem goes into
    // errore, and only when it is empty.
    std::vector<Consegna> tutte;
    const auto copie =
        cartella / std::string(kCartellaArchivio) / std::string(kCartellaArchivioConsegne);
    int e = 0;
    for (const std::string& nome : elencaOVuoto(fs, copie, e)) {
        if (nome.empty() || nome[0] == kInizioProvvisorio)
            continue;
        std::string testo, motivo;
        InfoFile i;
        std::optional<Consegna> c;
        if (leggiFile(fs, copie / nome, kMassimoConsegna * 2, testo, i, motivo) == 0)
            c = daCopia(nome, testo);
        if (c)
            tutte.push_back(std::move(*c));
        else if (errore.empty())
            errore = (copie / nome).string() + ": " + (motivo.empty() ? "illeggibile" : motivo);
    }
    if (e && errore.empty())
        errore = copie.string() + ": " + DescriviErrore(e);
    std::stable_sort(tutte.begin(), tutte.end(),
                     [](const Consegna& a, const Consegna& b) { return a.fine < b.fine; });
    return tutte;
}

std::vector<std::string> LeggiMesseDaParte(FileSistema& fs, const std::filesystem::path& cartella)
{
    std::string errore;
    // Errors reading the ledger are dropped: a missing or unreadable ledger gives an empty list.
    return leggiLibro(fs, cartella / std::string(kCartellaArchivio) / std::string(kFileRaccolte),
                      errore)
        .messeDaParte;
}

EsitoRicostruzione Ricostruisci(FileSistema& fs, const std::filesystem::path& cartella, bool scrivi)
{
    EsitoRicostruzione esito;
    try {
        std::optional<BloccoCartella> blocco;
        // Only a run that writes takes the lock; a counting run reads the folder as it is.
        if (scrivi) {
            blocco.emplace(fs, cartella / std::string(kFileBlocco));
            if (!blocco->preso()) {
                esito.errore = blocco->motivo();
                return esito;
            }
        }
        // What should be there, table by table, oldest first: the copies
        // taken when the folder was protected, then every gathered drop.
        std::map<std::string, std::vector<std::string>> fonti;
        const auto archivio = cartella / std::string(kCartellaArchivio);
        int e = 0;
        for (const std::string& nome : elencaOVuoto(fs, archivio, e)) {
            // Entries starting with kInizioCopiaTabelle hold copies of the three tables; a table
            // missing from one is skipped, another read error is noted once and the rest go on.
            if (!nome.starts_with(kInizioCopiaTabelle))
                continue;
            for (const std::string_view tabella : {kFileTesto, kFileCsv, kFileTasti}) {
                std::string testo, motivo;
                InfoFile i;
                const auto file = archivio / nome / std::string(tabella);
                if (const int e2 = leggiFile(fs, file, kMassimoTabella, testo, i, motivo)) {
                    if (e2 != ENOENT && esito.errore.empty())
                        esito.errore = file.string() + ": " + motivo;
                    continue;
                }
                auto& righe = fonti[std::string(tabella)];
                std::string_view t = testo;
                while (!t.empty()) {
                    const auto fine = t.find('\n');
                    if (fine == std::string_view::npos)
                        break; // a torn last row is no row to restore
                    std::string_view riga = t.substr(0, fine);
                    t.remove_prefix(fine + 1);
                    if (riga.ends_with('\r'))
                        riga.remove_suffix(1);
                    const auto formato = tabella == kFileTesto ? FormatoRisultati::Testo
                                         : tabella == kFileCsv ? FormatoRisultati::Csv
                                                               : FormatoRisultati::Tasti;
                    // Header rows, as EIntestazione recognizes them for the table's format, and
                    // empty lines are no rows to restore.
                    if (!riga.empty() && !EIntestazione(riga, formato))
                        righe.push_back(std::string(riga) + std::string(kFineRiga));
                }
            }
        }
        // Rows of archived drops come after the table copies, in finish order.
        for (Consegna& c : LeggiArchivio(fs, cartella, esito.errore))
            for (RigaPerFile& riga : c.risultato.righe)
                fonti[riga.file].push_back(std::move(riga.riga));

        for (const auto& [tabella, righe] : fonti) {
            const auto file = cartella / tabella;
            // The table's lines by a fingerprint: a school's year fits.
            std::unordered_set<std::size_t> presenti;
            std::string testo, motivo;
            InfoFile i;
            // A missing table has no lines, so each source row counts as missing; any other read
            // failure stops the rebuild.
            if (const int e2 = leggiFile(fs, file, kMassimoTabella, testo, i, motivo);
                e2 && e2 != ENOENT) {
                esito.errore = file.string() + ": " + motivo;
                return esito;
            }
            std::string_view t = testo;
            // A last line with no line end counts as present here, unlike in the sources, where it
            // is dropped.
            while (!t.empty()) {
                const auto fine = t.find('\n');
                std::string_view riga = t.substr(0, fine);
                t.remove_prefix(fine == std::string_view::npos ? t.size() : fine + 1);
                if (riga.ends_with('\r'))
                    riga.remove_suffix(1);
                presenti.insert(std::hash<std::string_view>{}(riga));
            }
            for (const std::string& riga : righe) {
                const std::string_view corpo =
                    std::string_view(riga).substr(0, riga.size() - kFineRiga.size());
                // Inserting also marks the row present, so a row in both a table copy and a drop,
                // or repeated among drops, is counted and added once.
                if (!presenti.insert(std::hash<std::string_view>{}(corpo)).second)
                    continue;
                ++esito.mancanti;
                if (!scrivi)
                    continue;
                // No stop flag: a writing rebuild runs to the end or to the first failed append,
                // which ends it.
                const auto a =
                    AccodaRiga(fs, *blocco, file, FormatoDi(tabella), riga, false, nullptr);
                if (!a.ok) {
                    esito.errore = a.motivo;
                    return esito;
                }
                ++esito.aggiunte;
            }
        }
    } catch (const std::exception& e) {
        esito.errore = std::string("errore inatteso: ") + e.what();
    }
    return esito;
}

} // namespace tastiella
