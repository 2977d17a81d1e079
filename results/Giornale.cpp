// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/Giornale.h"

#include "results/Cassetta.h"
#include "results/FilePosix.h"
#include "results/Righe.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <vector>

#include <syslog.h>
#include <unistd.h>

namespace tastiella {
namespace {

constexpr std::string_view kIntestazioneVoce1 = "Tastiella risultato 1\r\n";
constexpr std::string_view kIntestazioneVoce = "Tastiella risultato 2\r\n";
constexpr std::string_view kChiaveCorso = "corso\t";
// An entry being written, until it is whole and flushed.
constexpr std::string_view kEstensioneProvvisoria = ".nuovo";
constexpr std::string_view kInterrotta = "consegna interrotta: il programma si chiude";

// A result file's name as a journal entry may give it: a plain name in the
// course folder, never a way out of it.
bool nomeFileValido(std::string_view nome)
{
    if (nome.empty() || nome == "." || nome == "..")
        return false;
    return std::all_of(nome.begin(), nome.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '_' || c == '-';
    });
}

std::optional<Risultato> leggiVoce(FileSistema& fs, const std::filesystem::path& file, int& errore)
{
    errore = 0;
    int fd = -1;
    if ((errore = fs.apri(file, Apertura::Lettura, 0, fd)) != 0)
        return std::nullopt;
    std::string tutto;
    char buf[4096];
    for (;;) {
        std::size_t letti = 0;
        errore = fs.leggiA(fd, buf, sizeof buf, static_cast<std::int64_t>(tutto.size()), letti);
        if (errore || letti == 0 || tutto.size() > 64 * 1024)
            break;
        tutto.append(buf, letti);
    }
    fs.chiudi(fd);
    if (errore)
        return std::nullopt;
    return LeggiTestoVoce(tutto);
}

std::string dueCifre(int n, int larghezza)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*d", larghezza, n);
    return buf;
}

// The course folder's prefix, absolute: a relative one is the working
// folder's, as it was when the exercise ended.
std::string corsoAssoluto(const std::filesystem::path& cartellaLavoro, std::string prefisso)
{
    std::replace(prefisso.begin(), prefisso.end(), '\\', '/');
    if (!prefisso.empty() && prefisso.front() == '/')
        return prefisso;
    std::error_code ec;
    std::string base = std::filesystem::absolute(cartellaLavoro, ec).lexically_normal().string();
    if (ec)
        base = cartellaLavoro.string();
    if (base.empty() || base.back() != '/')
        base += '/';
    return base + prefisso;
}

// The lock file beside the result files, and the course prefix they are named by.
struct Destinazione {
    std::filesystem::path blocco;
    std::string corso;
};

std::optional<Destinazione> destinazione(AmbienteRisultati& a, const std::string& corso,
                                         std::string& motivo)
{
    const auto blocco = FileNelCorso("/", corso, kFileBlocco);
    if (!blocco) {
        motivo = "il percorso del corso non nomina una cartella";
        return std::nullopt;
    }
    const auto cartella =
        blocco->parent_path().empty() ? std::filesystem::path("/") : blocco->parent_path();
    InfoFile i;
    if (const int e = a.file.infoNome(cartella, i); e == ENOENT || e == ENOTDIR) {
        motivo = "la cartella del corso " + cartella.string() + " non c'è";
        return std::nullopt;
    }
    return Destinazione{*blocco, corso};
}

// Every row, under the folder's lock already held: as one append, ok or
// the first failure.
EsitoAccoda consegnaRighe(AmbienteRisultati& a, const Destinazione& d, BloccoCartella& blocco,
                          const Risultato& r, bool cerca)
{
    for (const RigaPerFile& riga : r.righe) {
        const auto file = FileNelCorso("/", d.corso, riga.file);
        if (!file)
            return {false, false, "il percorso del corso non nomina una cartella"};
        EsitoAccoda e =
            AccodaRiga(a.file, blocco, *file, FormatoDi(riga.file), riga.riga, cerca, &a.fermata);
        if (!e.ok)
            return e;
    }
    return {true, false, {}};
}

} // namespace

std::string TestoVoce(const Risultato& r)
{
    std::string t(kIntestazioneVoce);
    t.append(kChiaveCorso).append(r.corso).append(kFineRiga);
    for (const RigaPerFile& riga : r.righe)
        t.append(riga.file).append("\t").append(riga.riga);
    return t;
}

// An entry's text: "Tastiella risultato 2", the course folder, then a line
// per row, "FILE<Tab>ROW". Entries of an older game hold their header and
// the text row and the CSV row alone.
std::optional<Risultato> LeggiTestoVoce(std::string_view t)
{
    Risultato r;
    if (t.substr(0, kIntestazioneVoce1.size()) == kIntestazioneVoce1) {
        t.remove_prefix(kIntestazioneVoce1.size());
        for (const std::string_view file : {kFileTesto, kFileCsv}) {
            const auto fine = t.find(kFineRiga);
            if (fine == std::string_view::npos)
                return std::nullopt;
            r.righe.push_back({std::string(file), std::string(t.substr(0, fine + 2))});
            t.remove_prefix(fine + 2);
        }
        return t.empty() ? std::optional(r) : std::nullopt;
    }
    if (t.substr(0, kIntestazioneVoce.size()) != kIntestazioneVoce)
        return std::nullopt;
    t.remove_prefix(kIntestazioneVoce.size());
    auto fine = t.find(kFineRiga);
    if (fine == std::string_view::npos || t.substr(0, kChiaveCorso.size()) != kChiaveCorso)
        return std::nullopt;
    r.corso = std::string(t.substr(kChiaveCorso.size(), fine - kChiaveCorso.size()));
    if (r.corso.empty() || r.corso.front() != '/')
        return std::nullopt;
    t.remove_prefix(fine + 2);
    while (!t.empty()) {
        fine = t.find(kFineRiga);
        const auto tab = t.find('\t');
        if (fine == std::string_view::npos || tab == std::string_view::npos || tab > fine ||
            !nomeFileValido(t.substr(0, tab)))
            return std::nullopt;
        r.righe.push_back(
            {std::string(t.substr(0, tab)), std::string(t.substr(tab + 1, fine + 1 - tab))});
        t.remove_prefix(fine + 2);
    }
    if (r.righe.empty())
        return std::nullopt;
    return r;
}

std::filesystem::path CartellaStatoPredefinita()
{
    const char* xdg = std::getenv("XDG_STATE_HOME");
    const char* casa = std::getenv("HOME");
    if (xdg && xdg[0] == '/')
        return std::filesystem::path(xdg) / "tastiella";
    if (casa && casa[0])
        return std::filesystem::path(casa) / ".local" / "state" / "tastiella";
    return {};
}

namespace {

// The program's lines for the machine's log, with the account they are
// about: one log serves every pupil of the machine.
void scriviNelSistema(Gravita gravita, const std::string& messaggio)
{
    static const std::string account = [] {
        FilePosix f;
        const std::string n = f.nomeUtente(::getuid());
        return n.empty() ? std::to_string(::getuid()) : n;
    }();
    static const bool aperto = (::openlog("tastiella", LOG_PID, LOG_USER), true);
    (void)aperto;
    const int priorita = gravita == Gravita::Errore   ? LOG_ERR
                         : gravita == Gravita::Avviso ? LOG_WARNING
                                                      : LOG_NOTICE;
    ::syslog(priorita, "account %s: %s", account.c_str(), messaggio.c_str());
}

} // namespace

AmbienteRisultati& AmbienteProgramma()
{
    static FilePosix file;
    static AmbienteRisultati a{file, CartellaStatoPredefinita(), CartelleCorsoPredefinite()};
    static const bool pronto = (a.sistema = scriviNelSistema, true);
    (void)pronto;
    return a;
}

const FormatoRighe& FormatoTesto()
{
    static const FormatoRighe f{IntestazioneTesto()};
    return f;
}

const FormatoRighe& FormatoCsv()
{
    static const FormatoRighe f{IntestazioneCsv()};
    return f;
}

const FormatoRighe& FormatoDi(std::string_view file)
{
    static const FormatoRighe sconosciuto{};
    static const FormatoRighe tasti{IntestazioneTasti()};
    return file == kFileTesto   ? FormatoTesto()
           : file == kFileCsv   ? FormatoCsv()
           : file == kFileTasti ? tasti
                                : sconosciuto;
}

Risultato RisultatoDi(AmbienteRisultati& a, const std::filesystem::path& cartellaLavoro,
                      const EsitoEsercizio& esito, const DataOra& fine)
{
    return Risultato{corsoAssoluto(cartellaLavoro, PrefissoCorso(cartellaLavoro, a.cartelle)),
                     {{std::string(kFileTesto), RigaTesto(esito, fine)},
                      {std::string(kFileCsv), RigaCsv(esito, fine)},
                      {std::string(kFileTasti), RigaTasti(esito, fine)}}};
}

void Annota(AmbienteRisultati& a, const std::string& messaggio, Gravita gravita)
{
    try {
        if (a.suStderr)
            std::cerr << "tastiella: " << messaggio << std::endl;
        if (a.sistema)
            a.sistema(gravita, messaggio);
        if (a.cartellaStato.empty() || a.file.creaCartelle(a.cartellaStato) != 0)
            return;
        const std::time_t t = static_cast<std::time_t>(a.file.secondiEpoca());
        std::tm tm{};
        ::localtime_r(&t, &tm);
        char quando[32];
        std::strftime(quando, sizeof quando, "%Y-%m-%d %H:%M:%S", &tm);
        const std::string riga = std::string(quando) + " [" + std::to_string(a.file.processo()) +
                                 "] " + messaggio + "\n";
        // One generation kept: a machine whose share stays down for months
        // does not fill the pupil's home with the same line.
        const auto log = a.cartellaStato / std::string(kFileLog);
        InfoFile i;
        if (a.file.infoNome(log, i) == 0 && i.dimensione > kLogMassimo)
            a.file.rinomina(log, a.cartellaStato / (std::string(kFileLog) + ".1"));
        int fd = -1;
        if (a.file.apri(log, Apertura::AggiuntaCreando, 0600, fd) != 0)
            return;
        std::size_t scritti = 0;
        a.file.accoda(fd, riga.data(), riga.size(), scritti);
        a.file.chiudi(fd);
    } catch (const std::bad_alloc&) {
        // No memory even for the line: nothing more can be told.
    }
}

void AnnotaPerso(AmbienteRisultati& a, const std::string& perche, const Risultato& r)
{
    std::string righe;
    for (const RigaPerFile& riga : r.righe)
        righe +=
            " | " + riga.file + ": " + riga.riga.substr(0, riga.riga.find_last_not_of("\r\n") + 1);
    Annota(a, "risultato perso: " + perche + righe, Gravita::Errore);
}

bool ScriviNelGiornale(AmbienteRisultati& a, const DataOra& fine, const Risultato& r,
                       std::string& nome, std::string& motivo)
{
    try {
        FileSistema& fs = a.file;
        if (a.cartellaStato.empty()) {
            motivo = "nessuna cartella di stato (HOME non impostata)";
            return false;
        }
        if (const int e = fs.creaCartelle(a.cartellaStato)) {
            motivo = a.cartellaStato.string() + ": " + DescriviErrore(e);
            return false;
        }
        const std::string contenuto = TestoVoce(r);
        // Named by the moment the exercise ended, so names sort oldest first.
        const std::string base = dueCifre(fine.anno, 4) + dueCifre(fine.mese, 2) +
                                 dueCifre(fine.giorno, 2) + "-" + dueCifre(fine.ora, 2) +
                                 dueCifre(fine.minuto, 2) + dueCifre(fine.secondo, 2) + "-" +
                                 dueCifre(static_cast<int>(fs.processo()), 10) + "-";
        for (int prova = 0; prova < 100; ++prova) {
            unsigned numero = 0;
            {
                const std::lock_guard<std::mutex> g(a.guardia);
                numero = a.prossima++;
            }
            nome = base + dueCifre(static_cast<int>(numero), 6) + std::string(kEstensioneVoce);
            const auto finale = a.cartellaStato / nome;
            const auto provvisorio = a.cartellaStato / (nome + std::string(kEstensioneProvvisoria));
            InfoFile i;
            if (fs.infoNome(finale, i) == 0)
                continue; // taken, by a run with the same process number
            const auto e = SostituisciFile(fs, finale, provvisorio, contenuto, 0600);
            if (e.passo == EsitoSostituzione::Passo::Creazione) {
                if (e.errore == EEXIST)
                    continue;
                motivo = provvisorio.string() + ": " + DescriviErrore(e.errore);
                return false;
            }
            if (!e.ok()) {
                // An entry whose name may not last is no entry: the result
                // goes another way, never twice.
                fs.rimuovi(finale);
                motivo = finale.string() + ": " + DescriviErrore(e.errore);
                return false;
            }
            const std::lock_guard<std::mutex> g(a.guardia);
            a.maiTentate.insert(nome);
            return true;
        }
        motivo = a.cartellaStato.string() + ": nessun nome libero";
        return false;
    } catch (const std::exception& e) {
        motivo = std::string("errore inatteso nel giornale: ") + e.what();
        return false;
    }
}

void PulisciGiornale(AmbienteRisultati& a)
{
    try {
        FileSistema& fs = a.file;
        std::vector<std::string> nomi;
        if (a.cartellaStato.empty() || fs.elenca(a.cartellaStato, nomi) != 0)
            return;
        const std::string fineAvanzo =
            std::string(kEstensioneVoce) + std::string(kEstensioneProvvisoria);
        const std::int64_t adesso = fs.secondiEpoca();
        for (const std::string& nome : nomi) {
            if (nome.size() <= fineAvanzo.size() || !nome.ends_with(fineAvanzo))
                continue;
            const auto avanzo = a.cartellaStato / nome;
            InfoFile i;
            // Age is the only sign that nobody is writing it any more: the
            // journal may sit in a home folder that several machines share,
            // where a process number says nothing. An entry takes
            // milliseconds to write.
            if (fs.infoNome(avanzo, i) != 0 || i.tipo != TipoFile::Regolare ||
                adesso - i.modificato < kEtaAvanzi)
                continue;
            const auto finale =
                a.cartellaStato / nome.substr(0, nome.size() - kEstensioneProvvisoria.size());
            int errore = 0;
            const auto voce = leggiVoce(fs, avanzo, errore);
            if (errore == ENOENT)
                continue; // taken care of by another run meanwhile
            InfoFile f;
            if (voce && fs.infoNome(finale, f) == ENOENT) {
                // Whole and flushed, only its renaming was cut off: a result
                // that really happened, delivered like any other.
                if (fs.rinomina(avanzo, finale) == 0) {
                    fs.sincronizzaCartella(a.cartellaStato);
                    Annota(a, avanzo.string() + ": voce intera rimessa nel giornale");
                }
                continue;
            }
            if (voce) {
                // Its name is taken: only a copy of an entry already there goes.
                int e2 = 0;
                const auto gia = leggiVoce(fs, finale, e2);
                if (!gia || gia->righe != voce->righe)
                    continue;
            }
            if (fs.rimuovi(avanzo) == 0)
                Annota(a, avanzo.string() + ": avanzo di una scrittura interrotta, tolto");
        }
    } catch (const std::exception& e) {
        // What is left waits for the next start; the delivery goes on.
        Annota(a, std::string("pulizia del giornale interrotta: ") + e.what());
    }
}

bool NelGiornale(AmbienteRisultati& a, const std::string& nome)
{
    InfoFile i;
    return a.file.infoNome(a.cartellaStato / nome, i) != ENOENT;
}

EsitoConsegna ConsegnaGiornale(AmbienteRisultati& a, const std::filesystem::path& cartellaLavoro)
{
    EsitoConsegna esito;
    try {
        FileSistema& fs = a.file;
        if (a.cartellaStato.empty())
            return esito;
        std::vector<std::string> nomi;
        if (fs.elenca(a.cartellaStato, nomi) != 0)
            return esito; // no journal yet
        std::erase_if(nomi, [](const std::string& n) {
            return n.size() <= kEstensioneVoce.size() || !n.ends_with(kEstensioneVoce);
        });
        std::sort(nomi.begin(), nomi.end());

        // Oldest first, in groups by the course folder each was finished for.
        struct Voce {
            std::string nome;
            Risultato r;
        };
        std::vector<std::pair<std::string, std::vector<Voce>>> gruppi;
        std::string corsoDiOggi;
        for (const std::string& nome : nomi) {
            const auto file = a.cartellaStato / nome;
            int errore = 0;
            auto voce = leggiVoce(fs, file, errore);
            if (!voce && errore == ENOENT)
                continue; // delivered meanwhile by another run of this account
            if (!voce) {
                // Never delivered half; kept aside for the teacher to look at.
                fs.rinomina(file, a.cartellaStato / (nome + ".illeggibile"));
                Annota(a, file.string() + ": voce del giornale illeggibile, messa da parte");
                continue;
            }
            if (voce->corso.empty()) {
                if (corsoDiOggi.empty())
                    corsoDiOggi =
                        corsoAssoluto(cartellaLavoro, PrefissoCorso(cartellaLavoro, a.cartelle));
                voce->corso = corsoDiOggi;
            }
            auto g = std::find_if(gruppi.begin(), gruppi.end(),
                                  [&](const auto& g) { return g.first == voce->corso; });
            if (g == gruppi.end())
                g = gruppi.insert(gruppi.end(), {voce->corso, {}});
            g->second.push_back(Voce{nome, std::move(*voce)});
            ++esito.inAttesa;
        }

        for (const auto& [corso, voci] : gruppi) {
            std::string motivo;
            if (a.fermata) {
                esito.motivo = kInterrotta;
                break;
            }
            const auto d = destinazione(a, corso, motivo);
            // A folder with a drop takes each result as a file of its own:
            // no lock, nothing of the tables is touched.
            std::string perche;
            const auto cassetta = d ? CassettaDelCorso(fs, corso, perche) : std::nullopt;
            if (!perche.empty())
                Annota(a, perche);
            std::optional<BloccoCartella> blocco;
            if (d && !cassetta) {
                blocco.emplace(fs, d->blocco, kAttesaBlocco, &a.fermata);
                if (!blocco->preso())
                    motivo = blocco->motivo();
            }
            int restano = static_cast<int>(voci.size());
            int dopoAttesa = 0;
            for (const Voce& v : voci) {
                if (!motivo.empty())
                    break;
                if (a.fermata) {
                    motivo = kInterrotta;
                    break;
                }
                const auto file = a.cartellaStato / v.nome;
                if (!NelGiornale(a, v.nome)) {
                    --restano; // delivered meanwhile by another run of this account
                    --esito.inAttesa;
                    continue;
                }
                bool primoTentativo = false;
                {
                    const std::lock_guard<std::mutex> g(a.guardia);
                    primoTentativo = a.maiTentate.erase(v.nome) > 0;
                }
                const auto e = cassetta ? ImbucaRisultato(fs, *cassetta, v.nome, v.r)
                                        : consegnaRighe(a, *d, *blocco, v.r, !primoTentativo);
                if (!e.ok) {
                    motivo = e.motivo;
                    break;
                }
                // Not flushed: an entry that comes back after a crash is
                // found in the files and not written again.
                fs.rimuovi(file);
                ++esito.consegnati;
                --esito.inAttesa;
                --restano;
                dopoAttesa += !primoTentativo;
            }
            if (dopoAttesa > 0)
                Annota(a,
                       std::to_string(dopoAttesa) + " risultati rimasti nel giornale " +
                           a.cartellaStato.string() + " consegnati a " + corso,
                       Gravita::Notizia);
            if (restano > 0) {
                Annota(a, std::to_string(restano) + " risultati per " + corso +
                              " restano nel giornale " + a.cartellaStato.string() + ": " + motivo);
                if (esito.motivo.empty())
                    esito.motivo = motivo;
            }
        }
    } catch (const std::exception& e) {
        if (esito.motivo.empty())
            esito.motivo = std::string("errore inatteso: ") + e.what();
        Annota(a, "consegna interrotta: " + esito.motivo);
    }
    return esito;
}

EsitoAccoda ConsegnaDiretta(AmbienteRisultati& a, const Risultato& r)
{
    EsitoAccoda esito;
    try {
        const auto d = destinazione(a, r.corso, esito.motivo);
        if (!d)
            return esito;
        std::string perche;
        if (const auto cassetta = CassettaDelCorso(a.file, r.corso, perche)) {
            // Named as a journal entry of this moment would be.
            const std::string nome = std::to_string(a.file.secondiEpoca()) + "-" +
                                     std::to_string(a.file.processo()) + "-diretto" +
                                     std::string(kEstensioneVoce);
            return ImbucaRisultato(a.file, *cassetta, nome, r);
        }
        if (!perche.empty())
            Annota(a, perche);
        BloccoCartella blocco(a.file, d->blocco, kAttesaBlocco, &a.fermata);
        if (!blocco.preso()) {
            esito.motivo = blocco.motivo();
            return esito;
        }
        return consegnaRighe(a, *d, blocco, r, false);
    } catch (const std::exception& e) {
        esito.motivo = std::string("errore inatteso: ") + e.what();
        return esito;
    }
}

} // namespace tastiella
