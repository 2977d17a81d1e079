// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/Giornale.h"

#include "results/FilePosix.h"
#include "results/Righe.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <optional>
#include <vector>

namespace tastiella {
namespace {

constexpr std::string_view kIntestazioneVoce = "Tastiella risultato 1\r\n";
// An entry being written, until it is whole and flushed.
constexpr std::string_view kEstensioneProvvisoria = ".nuovo";
constexpr std::string_view kInterrotta = "consegna interrotta: il programma si chiude";

struct Voce {
    std::string rigaTesto, rigaCsv;
};

// A journal entry: its header line, then the two rows, each with its line end.
std::optional<Voce> leggiVoce(FileSistema& fs, const std::filesystem::path& file, int& errore)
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
    if (tutto.compare(0, kIntestazioneVoce.size(), kIntestazioneVoce) != 0)
        return std::nullopt;
    std::string_view resto = std::string_view(tutto).substr(kIntestazioneVoce.size());
    const auto fine1 = resto.find(kFineRiga);
    if (fine1 == std::string_view::npos)
        return std::nullopt;
    Voce v;
    v.rigaTesto = std::string(resto.substr(0, fine1 + 2));
    resto.remove_prefix(fine1 + 2);
    const auto fine2 = resto.find(kFineRiga);
    if (fine2 == std::string_view::npos || fine2 + 2 != resto.size())
        return std::nullopt;
    v.rigaCsv = std::string(resto);
    return v;
}

std::string dueCifre(int n, int larghezza)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*d", larghezza, n);
    return buf;
}

struct Destinazione {
    std::filesystem::path txt, csv, blocco;
};

std::optional<Destinazione>
destinazione(AmbienteRisultati& a, const std::filesystem::path& cartellaLavoro, std::string& motivo)
{
    const std::string prefisso = PrefissoCorso(cartellaLavoro, a.cartelle);
    const auto txt = FileNelCorso(cartellaLavoro, prefisso, kFileTesto);
    const auto csv = FileNelCorso(cartellaLavoro, prefisso, kFileCsv);
    const auto blocco = FileNelCorso(cartellaLavoro, prefisso, kFileBlocco);
    if (!txt || !csv || !blocco) {
        motivo = "il percorso del corso non nomina una cartella";
        return std::nullopt;
    }
    InfoFile i;
    const auto cartella =
        blocco->parent_path().empty() ? std::filesystem::path(".") : blocco->parent_path();
    if (const int e = a.file.infoNome(cartella, i); e == ENOENT || e == ENOTDIR) {
        motivo = "la cartella del corso " + cartella.string() + " non c'è";
        return std::nullopt;
    }
    return Destinazione{*txt, *csv, *blocco};
}

// Both rows, under the folder's lock already held.
bool consegnaRighe(AmbienteRisultati& a, const Destinazione& d, const Voce& v, bool cerca,
                   std::string& motivo)
{
    const EsitoAccoda t = AccodaRiga(a.file, d.txt, FormatoTesto(), v.rigaTesto, cerca, &a.fermata);
    if (!t.ok) {
        motivo = t.motivo;
        return false;
    }
    const EsitoAccoda c = AccodaRiga(a.file, d.csv, FormatoCsv(), v.rigaCsv, cerca, &a.fermata);
    if (!c.ok) {
        motivo = c.motivo;
        return false;
    }
    return true;
}

} // namespace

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

AmbienteRisultati& AmbienteProgramma()
{
    static FilePosix file;
    static AmbienteRisultati a{file, CartellaStatoPredefinita(), CartelleCorsoPredefinite()};
    return a;
}

const FormatoRighe& FormatoTesto()
{
    static const FormatoRighe f{IntestazioneTesto(), rigaInteraTesto};
    return f;
}

const FormatoRighe& FormatoCsv()
{
    static const FormatoRighe f{IntestazioneCsv(), rigaInteraCsv};
    return f;
}

void Annota(AmbienteRisultati& a, const std::string& messaggio)
{
    try {
        if (a.suStderr)
            std::cerr << "tastiella: " << messaggio << std::endl;
        if (a.cartellaStato.empty() || a.file.creaCartelle(a.cartellaStato) != 0)
            return;
        const std::time_t t = static_cast<std::time_t>(a.file.secondiEpoca());
        std::tm tm{};
        ::localtime_r(&t, &tm);
        char quando[32];
        std::strftime(quando, sizeof quando, "%Y-%m-%d %H:%M:%S", &tm);
        const std::string riga = std::string(quando) + " [" + std::to_string(a.file.processo()) +
                                 "] " + messaggio + "\n";
        int fd = -1;
        if (a.file.apri(a.cartellaStato / std::string(kFileLog), Apertura::AggiuntaCreando, 0600,
                        fd) != 0)
            return;
        std::size_t scritti = 0;
        a.file.accoda(fd, riga.data(), riga.size(), scritti);
        a.file.chiudi(fd);
    } catch (...) {
    }
}

bool ScriviNelGiornale(AmbienteRisultati& a, const DataOra& fine, const std::string& rigaTesto,
                       const std::string& rigaCsv, std::string& nome, std::string& motivo)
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
        const std::string contenuto = std::string(kIntestazioneVoce) + rigaTesto + rigaCsv;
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
            int fd = -1;
            const int e = fs.apri(provvisorio, Apertura::CreaEsclusivo, 0600, fd);
            if (e == EEXIST)
                continue;
            if (e) {
                motivo = provvisorio.string() + ": " + DescriviErrore(e);
                return false;
            }
            int e2 = scriviTuttoA(fs, fd, contenuto, 0);
            if (!e2)
                e2 = fs.sincronizza(fd);
            fs.chiudi(fd);
            if (!e2)
                e2 = fs.rinomina(provvisorio, finale);
            if (!e2)
                e2 = fs.sincronizzaCartella(a.cartellaStato);
            if (e2) {
                fs.rimuovi(provvisorio);
                fs.rimuovi(finale);
                motivo = finale.string() + ": " + DescriviErrore(e2);
                return false;
            }
            const std::lock_guard<std::mutex> g(a.guardia);
            a.maiTentate.insert(nome);
            return true;
        }
        motivo = a.cartellaStato.string() + ": nessun nome libero";
        return false;
    } catch (...) {
        motivo = "errore inatteso nel giornale";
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
                if (!gia || gia->rigaTesto != voce->rigaTesto || gia->rigaCsv != voce->rigaCsv)
                    continue;
            }
            if (fs.rimuovi(avanzo) == 0)
                Annota(a, avanzo.string() + ": avanzo di una scrittura interrotta, tolto");
        }
    } catch (...) {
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
            return n.size() <= kEstensioneVoce.size() ||
                   n.compare(n.size() - kEstensioneVoce.size(), kEstensioneVoce.size(),
                             kEstensioneVoce) != 0;
        });
        if (nomi.empty())
            return esito;
        std::sort(nomi.begin(), nomi.end());
        esito.inAttesa = static_cast<int>(nomi.size());

        const auto d = destinazione(a, cartellaLavoro, esito.motivo);
        std::optional<BloccoCartella> blocco;
        if (d) {
            blocco.emplace(fs, d->blocco, kAttesaBlocco, &a.fermata);
            if (!blocco->preso())
                esito.motivo = blocco->motivo();
        }
        if (esito.motivo.empty()) {
            for (const std::string& nome : nomi) {
                if (a.fermata) {
                    esito.motivo = kInterrotta;
                    break;
                }
                const auto file = a.cartellaStato / nome;
                int errore = 0;
                const auto voce = leggiVoce(fs, file, errore);
                if (!voce && errore == ENOENT) {
                    --esito.inAttesa; // delivered meanwhile by another run of this account
                    continue;
                }
                if (!voce) {
                    // Never delivered half; kept aside for the teacher to look at.
                    fs.rinomina(file, a.cartellaStato / (nome + ".illeggibile"));
                    Annota(a, file.string() + ": voce del giornale illeggibile, messa da parte");
                    --esito.inAttesa;
                    continue;
                }
                bool primoTentativo = false;
                {
                    const std::lock_guard<std::mutex> g(a.guardia);
                    primoTentativo = a.maiTentate.erase(nome) > 0;
                }
                if (!consegnaRighe(a, *d, *voce, !primoTentativo, esito.motivo))
                    break;
                // Not flushed: an entry that comes back after a crash is
                // found in the files and not written again.
                fs.rimuovi(file);
                ++esito.consegnati;
                --esito.inAttesa;
            }
        }
        if (esito.inAttesa > 0)
            Annota(a, std::to_string(esito.inAttesa) + " risultati restano nel giornale " +
                          a.cartellaStato.string() + ": " + esito.motivo);
    } catch (...) {
        if (esito.motivo.empty())
            esito.motivo = "errore inatteso";
    }
    return esito;
}

bool ConsegnaDiretta(AmbienteRisultati& a, const std::filesystem::path& cartellaLavoro,
                     const std::string& rigaTesto, const std::string& rigaCsv, std::string& motivo)
{
    try {
        const auto d = destinazione(a, cartellaLavoro, motivo);
        if (!d)
            return false;
        BloccoCartella blocco(a.file, d->blocco, kAttesaBlocco, &a.fermata);
        if (!blocco.preso()) {
            motivo = blocco.motivo();
            return false;
        }
        return consegnaRighe(a, *d, Voce{rigaTesto, rigaCsv}, false, motivo);
    } catch (...) {
        motivo = "errore inatteso";
        return false;
    }
}

} // namespace tastiella
