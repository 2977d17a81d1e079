// SPDX-License-Identifier: GPL-3.0-or-later
// Many pupils finishing at once, through the program's own recording code,
// each in its own process with its own journal; then every row is checked.
//
//   carico_risultati carico CORSO[,CORSO2...] WRITERS RESULTS [OPTION...]
//   carico_risultati uccidi CORSO ROUNDS     (CARICO_UCCIDI_US: longest wait)
//   carico_risultati raccogli CORSO WRITERS RESULTS ROUNDS
//   carico_risultati verifica CORSO WRITERS RESULTS [FIRST]
//
// "carico": WRITERS processes record RESULTS results each; with several
// course paths (the same share mounted twice: two machines) the writers
// take them in turn. Options change the writers' file layer:
//   --senza-fcntl       the lock on the data files is a no-op, as on a share
//                       where locks stay on each machine;
//   --senza-blocchi     also every writer gets past the folder's lock file,
//                       as if nothing kept writers apart: a check that a
//                       share can tear rows at all, so that a run that finds
//                       none there means something;
//   --pausa-titolare SECONDS[,AT]
//                       writer 0 stops once for SECONDS (real time: a
//                       suspended laptop) while it holds the lock, after it
//                       has found the end of a data file and before it goes
//                       on to write there (before it looks at its lock
//                       again, or before the write where nothing looks), at
//                       its AT-th append (each result is two; 5 by
//                       default, early, while the others still write); one
//                       writer only, so that others write while it sleeps;
//   --senza-verifica    control: a writer that holds the lock never sees it
//                       taken: every read of the lock file answers what it
//                       wrote there, and its renewals go to a file of its
//                       own;
//   --stessa-identita   control for machines that share a host name: every
//                       process names its machine by the same identity, as a
//                       program that trusts the host name alone.
// Two machines with one host name are made by the caller: each runs its own
// "carico" in a PID and UTS namespace of its own (tests/condivisione);
// CARICO_PRIMO numbers the second one's writers after the first's, and
// CARICO_VIA names a file whose coming starts the writers of both at once.
// "uccidi": each round starts 4 writers and kills each at a random moment;
// at the end every journal is delivered. Either way the files must hold one
// header, whole rows only, no row twice, the same results in both, and for
// each writer an unbroken run of its results from the first.
// "raccogli": the course folder has a drop; WRITERS processes drop RESULTS
// results each while, ROUNDS times, a gatherer is started and killed at a
// random moment; then one last gathering, and the same checks.
// "giornale CORSO STATE WRITER": one result of that writer, as one game of
// an account whose journal is the folder STATE: journaled there, then the
// journal delivered, oldest first. Exits 0 when everything went in, 3 when
// results wait in the journal, 1 when one was lost.
// "verifica" checks a folder written by other means (an older build, writers
// FIRST.. of other accounts, another machine) the same way.
// Prints a line of figures; exits 0 when everything holds.
#include "results/Chiusura.h"
#include "results/FilePosix.h"
#include "results/Giornale.h"
#include "results/Lettura.h"
#include "results/Raccolta.h"
#include "results/Righe.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace tastiella;
namespace fs = std::filesystem;

namespace {

// How the writers' file layer departs from the real one (see the options).
struct Scenario {
    bool senzaFcntl = false;
    bool senzaBlocchi = false;
    double pausa = 0; // seconds
    int quando = 0;   // at which of writer 0's appends, from 1
    bool senzaVerifica = false;
    bool stessaIdentita = false;
};

bool eBlocco(const fs::path& file)
{
    return file.filename() == kFileBlocco;
}

bool eDati(const fs::path& file)
{
    return file.filename() == kFileTesto || file.filename() == kFileCsv;
}

// The real file layer with the scenario's faults, for one writer process.
class Guasti : public FilePosix {
public:
    // `finto`: a file of this writer's own, what it opens in place of the
    // lock file while it is blind.
    Guasti(const Scenario& s, int scrittore, fs::path finto)
        : s_(s), scrittore_(scrittore), finto_(std::move(finto))
    {
    }

    int apri(const fs::path& file, Apertura modo, unsigned permessi, int& fd) override
    {
        if (s_.senzaBlocchi && modo == Apertura::CreaEsclusivo && eBlocco(file))
            modo = Apertura::AggiuntaCreando;
        // Blind: whatever is at the lock's name now, this holder reads and
        // renews what it wrote there itself.
        const bool cieco =
            s_.senzaVerifica && tengo_ && eBlocco(file) && modo != Apertura::CreaEsclusivo;
        if (cieco)
            std::ofstream(finto_, std::ios::binary | std::ios::app);
        const int e = FilePosix::apri(cieco ? finto_ : file, cieco ? Apertura::Scrittura : modo,
                                      permessi, fd);
        if (e == 0 && eBlocco(file)) {
            blocchi_.insert(fd);
            if (modo == Apertura::CreaEsclusivo) {
                mio_.clear();
                tengo_ = true;
            }
        } else if (e == 0 && eDati(file)) {
            datiSenzaFine_.insert(fd);
        }
        return e;
    }
    void chiudi(int fd) override
    {
        blocchi_.erase(fd);
        datiSenzaFine_.erase(fd);
        if (fd == fineTrovata_)
            fineTrovata_ = -1;
        FilePosix::chiudi(fd);
    }
    int leggiA(int fd, char* dati, std::size_t n, std::int64_t posizione,
               std::size_t& letti) override
    {
        if (blocchi_.count(fd)) {
            prossimaScrittura();
            if (s_.senzaVerifica && tengo_) {
                const auto da = std::min(static_cast<std::size_t>(posizione), mio_.size());
                letti = std::min(n, mio_.size() - da);
                mio_.copy(dati, letti, da);
                return 0;
            }
        }
        const int e = FilePosix::leggiA(fd, dati, n, posizione, letti);
        if (e == 0 && letti == 0 && datiSenzaFine_.erase(fd))
            fineTrovata_ = fd;
        return e;
    }
    int scriviA(int fd, const char* dati, std::size_t n, std::int64_t posizione,
                std::size_t& scritti) override
    {
        if (!blocchi_.count(fd))
            prossimaScrittura();
        const int e = FilePosix::scriviA(fd, dati, n, posizione, scritti);
        if (e == 0 && blocchi_.count(fd)) {
            const auto da = static_cast<std::size_t>(posizione);
            if (mio_.size() < da + scritti)
                mio_.resize(da + scritti);
            mio_.replace(da, scritti, dati, scritti);
        }
        return e;
    }
    int tronca(int fd, std::int64_t dimensione) override
    {
        const int e = FilePosix::tronca(fd, dimensione);
        if (e == 0 && blocchi_.count(fd))
            mio_.resize(static_cast<std::size_t>(dimensione));
        return e;
    }
    int rimuovi(const fs::path& file) override
    {
        const int e = FilePosix::rimuovi(file);
        if (e == 0 && eBlocco(file))
            tengo_ = false;
        return e;
    }
    int provaBlocco(int fd) override
    {
        return s_.senzaFcntl || s_.senzaBlocchi ? 0 : FilePosix::provaBlocco(fd);
    }
    void sblocca(int fd) override
    {
        if (!s_.senzaFcntl && !s_.senzaBlocchi)
            FilePosix::sblocca(fd);
    }
    std::string identita() override
    {
        return s_.stessaIdentita ? "una-per-tutte" : FilePosix::identita();
    }

private:
    // The end of a data file is known, and the writer goes on to write
    // there: the pause comes now, before it looks at its lock once more (or,
    // where nothing looks, before the write itself).
    void prossimaScrittura()
    {
        if (fineTrovata_ < 0)
            return;
        fineTrovata_ = -1;
        if (s_.pausa > 0 && scrittore_ == 0 && ++accodate_ == s_.quando)
            FilePosix::dormi(s_.pausa);
    }

    const Scenario& s_;
    const int scrittore_;
    const fs::path finto_;
    std::set<int> blocchi_;       // descriptors on the lock file
    std::set<int> datiSenzaFine_; // on a data file, its end not yet found
    int fineTrovata_ = -1;        // one whose end is now found, nothing written yet
    std::string mio_;             // what this process wrote into the lock file
    bool tengo_ = false;          // from its exclusive create to its removal
    long accodate_ = 0;
};

EsitoEsercizio esito(int scrittore, int r)
{
    return {"Scrittore " + std::to_string(scrittore), " Tastiella Liv3", r, scrittore % 1000, 4};
}

const DataOra kQuando{2006, 3, 7, 9, 5, 30};

AmbienteRisultati ambiente(FileSistema& f, const fs::path& base, int s)
{
    return AmbienteRisultati{f, base / ("stato-" + std::to_string(s)),
                             CartelleCorso{base / "nessun-percorso.txt", base / "locale"}, false};
}

fs::path lavoroDi(const fs::path& base, int s, const fs::path& corso)
{
    const fs::path lavoro = base / ("lavoro-" + std::to_string(s));
    fs::create_directories(lavoro);
    std::ofstream(lavoro / "percorso.txt", std::ios::binary) << corso.string() << "/\r\n";
    return lavoro;
}

[[noreturn]] void scrittore(const fs::path& base, const fs::path& corso, int s, int risultati,
                            const Scenario& scenario, int via)
{
    char c;
    while (::read(via, &c, 1) < 0 && errno == EINTR) {
    }
    Guasti f(scenario, s, base / ("blocco-finto-" + std::to_string(s)));
    AmbienteRisultati a = ambiente(f, base, s);
    const fs::path lavoro = lavoroDi(base, s, corso);
    int persi = 0;
    for (int r = 0; r < risultati; ++r)
        if (RegistraRisultato(a, lavoro, esito(s, r), kQuando) != Salvataggio::Salvato)
            ++persi;
    ::_exit(persi ? 1 : 0);
}

std::string leggi(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// scrittore -> results found, from one table; errors described.
bool controllaFile(const fs::path& file, const FormatoRighe& formato,
                   std::map<int, std::multiset<int>>& trovati, std::string& errori)
{
    const std::string tutto = leggi(file);
    if (tutto.empty() && !fs::exists(file))
        return true; // nothing written yet: the other file must agree
    if (tutto.compare(0, formato.intestazione.size(), formato.intestazione) != 0) {
        errori += file.string() + ": no header at the start\n";
        return false;
    }
    std::size_t pos = formato.intestazione.size();
    bool ok = true;
    while (pos < tutto.size()) {
        const auto fine = tutto.find("\r\n", pos);
        if (fine == std::string::npos) {
            errori += file.string() + ": torn last row\n";
            return false;
        }
        const std::string riga = tutto.substr(pos, fine - pos);
        pos = fine + 2;
        // Whole rows as the register reads them back.
        const bool intera = &formato == &FormatoTesto() ? LeggiRigaTesto(riga).has_value()
                                                        : LeggiRigaCsv(riga).has_value();
        if (!intera || riga + "\r\n" == formato.intestazione) {
            errori += file.string() + ": not a whole row: " + riga + "\n";
            ok = false;
            continue;
        }
        int s = -1, r = -1;
        if (std::sscanf(riga.c_str(), "Scrittore %d", &s) != 1) {
            errori += file.string() + ": foreign row: " + riga + "\n";
            ok = false;
            continue;
        }
        const auto bm = riga.find("B/m:");
        if (bm != std::string::npos)
            r = std::atoi(riga.c_str() + bm + 4);
        else
            r = std::atoi(riga.c_str() + riga.find(';', riga.find(';') + 1) + 1);
        // The row must be exactly the one that writer formats.
        const std::string attesa = (&formato == &FormatoTesto() ? RigaTesto(esito(s, r), kQuando)
                                                                : RigaCsv(esito(s, r), kQuando));
        if (attesa != riga + "\r\n") {
            errori += file.string() + ": glued or altered row: " + riga + "\n";
            ok = false;
            continue;
        }
        trovati[s].insert(r);
    }
    return ok;
}

struct Conti {
    long righe = 0; // rows of these writers, whole, in the text table
    long persi = 0; // with `tutti`: results missing from either table
};

// Everything that must hold, for writers 0..scrittori-1. With `tutti`, each
// must have all its results; otherwise an unbroken run from the first.
bool verifica(const fs::path& corso, int scrittori, int risultati, bool tutti, Conti& conti,
              int primo = 0)
{
    std::map<int, std::multiset<int>> testo, csv;
    std::string errori;
    bool ok = controllaFile(corso / "DatiLett.txt", FormatoTesto(), testo, errori);
    ok = controllaFile(corso / "DatiLett.csv", FormatoCsv(), csv, errori) && ok;
    if (testo != csv) {
        errori += "the two tables tell different stories\n";
        ok = false;
    }
    conti = {};
    for (int s = primo; s < primo + scrittori; ++s) {
        const auto& v = testo[s];
        conti.righe += static_cast<long>(v.size());
        if (tutti)
            for (int r = 0; r < risultati; ++r)
                conti.persi += !v.count(r) || !csv[s].count(r);
        const int attesi = tutti ? risultati : static_cast<int>(v.size());
        std::multiset<int> serie;
        for (int r = 0; r < attesi; ++r)
            serie.insert(r);
        if (v != serie) {
            std::ostringstream o;
            o << "writer " << s << ": " << v.size() << " rows, not the results 0.." << attesi - 1
              << " once each\n";
            errori += o.str();
            ok = false;
        }
    }
    if (!ok)
        std::fputs(errori.substr(0, 4000).c_str(), stderr);
    return ok;
}

std::vector<fs::path> corsi(const std::string& elenco)
{
    std::vector<fs::path> v;
    std::stringstream in(elenco);
    for (std::string p; std::getline(in, p, ',');)
        v.emplace_back(p);
    return v;
}

fs::path cartellaDiLavoro()
{
    std::string modello = (fs::temp_directory_path() / "tastiella-carico-XXXXXX").string();
    if (!::mkdtemp(modello.data()))
        std::exit(2);
    return modello;
}

int carico(const std::vector<fs::path>& percorsi, int scrittori, int risultati,
           const Scenario& scenario)
{
    const fs::path base = cartellaDiLavoro();
    fs::create_directories(percorsi[0]);
    int via[2];
    if (::pipe(via) != 0)
        return 2;
    // CARICO_PRIMO: the first writer's number, for runs by other accounts
    // into the same folder.
    const char* primoTesto = std::getenv("CARICO_PRIMO");
    const int primo = primoTesto ? std::atoi(primoTesto) : 0;
    std::vector<pid_t> figli;
    for (int s = primo; s < primo + scrittori; ++s) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(via[1]);
            scrittore(base, percorsi[s % percorsi.size()], s, risultati, scenario, via[0]);
        }
        figli.push_back(pid);
    }
    ::close(via[0]);
    if (const char* partenza = std::getenv("CARICO_VIA"))
        for (int i = 0; i < 6000 && !fs::exists(partenza); ++i)
            ::usleep(10000);
    const auto inizio = std::chrono::steady_clock::now();
    ::close(via[1]); // all writers start now
    int falliti = 0;
    for (pid_t pid : figli) {
        int stato = 0;
        ::waitpid(pid, &stato, 0);
        if (!WIFEXITED(stato) || WEXITSTATUS(stato) != 0)
            ++falliti;
    }
    const double secondi =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count();
    // Why results were kept, from the writers' logs (the first few kinds).
    std::map<std::string, int> motivi;
    for (int s = primo; s < primo + scrittori; ++s) {
        std::ifstream log(base / ("stato-" + std::to_string(s)) / "tastiella.log");
        for (std::string riga; std::getline(log, riga);) {
            const auto due = riga.find(": ", riga.find("giornale"));
            std::string m = due == std::string::npos ? riga : riga.substr(due + 2);
            for (char& c : m)
                if (c >= '0' && c <= '9')
                    c = '#';
            ++motivi[m];
        }
    }
    int mostrati = 0;
    for (const auto& [m, n] : motivi)
        if (mostrati++ < 6)
            std::printf("  kept %d times: %s\n", n, m.c_str());
    // Results kept in the journals are delivered afterwards, as the next
    // start of each pupil's game does; CARICO_RIPARA (a command: free space,
    // put the folder back) runs first.
    int consegnati = 0;
    if (scenario.senzaBlocchi) {
        // Left behind by writers that never took it in earnest.
        std::error_code ec;
        fs::remove(percorsi[0] / kFileBlocco, ec);
    }
    if (falliti > 0) {
        if (const char* ripara = std::getenv("CARICO_RIPARA"); ripara && std::system(ripara) != 0)
            std::fprintf(stderr, "CARICO_RIPARA failed\n");
        FilePosix f;
        for (int s = primo; s < primo + scrittori; ++s) {
            AmbienteRisultati a = ambiente(f, base, s);
            consegnati +=
                ConsegnaGiornale(a, lavoroDi(base, s, percorsi[s % percorsi.size()])).consegnati;
        }
        std::printf("afterwards: %d results delivered from the journals\n", consegnati);
    }
    if (FilePosix f; HaCassetta(f, percorsi[0])) {
        // Dropped, not appended: the rows come with the teachers' gathering
        // ("verifica" after it); here every writer must have delivered all.
        std::printf("%d writers x %d results dropped into %s, %d writers saw a failure: %s\n",
                    scrittori, risultati, (percorsi[0] / "consegne").c_str(), falliti,
                    falliti == 0 ? "OK" : "FAILED");
        std::error_code ec;
        fs::remove_all(base, ec);
        return falliti == 0 ? 0 : 1;
    }
    Conti conti;
    const bool ok = verifica(percorsi[0], scrittori, risultati, true, conti, primo);
    std::string come;
    if (scenario.senzaBlocchi)
        come += " without any lock";
    else if (scenario.senzaFcntl)
        come += " without fcntl locks";
    if (scenario.pausa > 0)
        come += ", a holder paused " + std::to_string(static_cast<int>(scenario.pausa)) +
                " s at its append " + std::to_string(scenario.quando);
    if (scenario.senzaVerifica)
        come += ", holders blind to a lock taken from them";
    if (scenario.stessaIdentita)
        come += ", one machine identity for all";
    std::printf("%d writers x %d results on %zu mount(s)%s: %ld of %d rows in both files, "
                "%ld lost, %d writers saw a failure, %.2f s, %.0f results/s: %s\n",
                scrittori, risultati, percorsi.size(), come.c_str(), conti.righe,
                scrittori * risultati, conti.persi, falliti, secondi,
                scrittori * risultati / secondi, ok ? "OK" : "FAILED");
    std::error_code ec;
    fs::remove_all(base, ec);
    return ok && (falliti == 0 || consegnati > 0) ? 0 : 1;
}

int raccogliUccidendo(const fs::path& corso, int scrittori, int risultati, int giri)
{
    const fs::path base = cartellaDiLavoro();
    fs::create_directories(corso / "consegne");
    std::mt19937 caso(4321);
    // A gathering round takes longer than a writer's append: up to 150 ms.
    const char* attesa = std::getenv("CARICO_UCCIDI_US");
    const int attesaMassima = attesa ? std::atoi(attesa) : 150000;
    int via[2];
    if (::pipe(via) != 0)
        return 2;
    std::vector<pid_t> figli;
    for (int s = 0; s < scrittori; ++s) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(via[1]);
            scrittore(base, corso, s, risultati, Scenario{}, via[0]);
        }
        figli.push_back(pid);
    }
    ::close(via[0]);
    ::close(via[1]);
    int uccisi = 0;
    for (int g = 0; g < giri; ++g) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            FilePosix f;
            for (;;)
                Raccogli(f, corso);
        }
        ::usleep(std::uniform_int_distribution<int>(0, attesaMassima)(caso));
        ::kill(pid, SIGKILL);
        int stato = 0;
        ::waitpid(pid, &stato, 0);
        uccisi += WIFSIGNALED(stato);
    }
    bool scrittoriOk = true;
    for (const pid_t pid : figli) {
        int stato = 0;
        ::waitpid(pid, &stato, 0);
        scrittoriOk = scrittoriOk && WIFEXITED(stato) && WEXITSTATUS(stato) == 0;
    }
    FilePosix f;
    int ultimo = 0;
    for (;;) {
        const auto r = Raccogli(f, corso);
        if (!r.ok())
            std::fprintf(stderr, "gathering: %s\n", r.errore.c_str());
        ultimo += r.raccolte;
        if (r.raccolte == 0 && r.restano == 0)
            break;
    }
    std::string errore;
    const std::size_t archiviate = LeggiArchivio(f, corso, errore).size();
    Conti conti;
    const bool ok = verifica(corso, scrittori, risultati, true, conti) && scrittoriOk &&
                    archiviate == static_cast<std::size_t>(scrittori * risultati) &&
                    Ricostruisci(f, corso, false).mancanti == 0;
    std::printf("%d gatherers killed at random moments while %d writers dropped %d results "
                "each; the last round gathered %d; %zu in the archive; %ld rows in both files, "
                "%ld lost: %s\n",
                uccisi, scrittori, risultati, ultimo, archiviate, conti.righe, conti.persi,
                ok ? "OK" : "FAILED");
    std::error_code ec;
    fs::remove_all(base, ec);
    return ok ? 0 : 1;
}

int uccidi(const fs::path& corso, int giri)
{
    const fs::path base = cartellaDiLavoro();
    fs::create_directories(corso);
    std::mt19937 caso(12345);
    constexpr int kPerGiro = 4;
    constexpr int kRisultati = 1000; // never reached: every writer is killed
    // CARICO_UCCIDI_US: the longest wait before a kill, in microseconds
    // (15 ms by default; a slow machine needs more for writers to get going).
    const char* attesa = std::getenv("CARICO_UCCIDI_US");
    const int attesaMassima = attesa ? std::atoi(attesa) : 15000;
    int uccisi = 0;
    for (int g = 0; g < giri; ++g) {
        std::vector<pid_t> figli;
        int via[2];
        if (::pipe(via) != 0)
            return 2;
        for (int w = 0; w < kPerGiro; ++w) {
            const int s = g * kPerGiro + w;
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(via[1]);
                scrittore(base, corso, s, kRisultati, Scenario{}, via[0]);
            }
            figli.push_back(pid);
        }
        ::close(via[0]);
        ::close(via[1]);
        for (pid_t pid : figli) {
            ::usleep(std::uniform_int_distribution<int>(0, attesaMassima)(caso));
            ::kill(pid, SIGKILL);
        }
        for (pid_t pid : figli) {
            int stato = 0;
            ::waitpid(pid, &stato, 0);
            if (WIFSIGNALED(stato))
                ++uccisi;
        }
    }
    // The pupils come back: each start delivers what its journal kept.
    FilePosix f;
    int consegnati = 0;
    for (int s = 0; s < giri * kPerGiro; ++s) {
        AmbienteRisultati a = ambiente(f, base, s);
        consegnati += ConsegnaGiornale(a, lavoroDi(base, s, corso)).consegnati;
    }
    Conti conti;
    const bool ok = verifica(corso, giri * kPerGiro, 0, false, conti);
    std::printf("%d writers killed at random moments; %d results delivered from the journals "
                "afterwards; %ld rows in both files: %s\n",
                uccisi, consegnati, conti.righe, ok ? "OK" : "FAILED");
    std::error_code ec;
    fs::remove_all(base, ec);
    return ok ? 0 : 1;
}

int giornale(const fs::path& corso, const fs::path& stato, int s)
{
    FilePosix f;
    AmbienteRisultati a{f, stato, CartelleCorso{stato / "nessun-percorso.txt", stato / "locale"},
                        false};
    const fs::path lavoro = lavoroDi(stato, s, corso);
    const Salvataggio e = RegistraRisultato(a, lavoro, esito(s, 0), kQuando);
    std::printf("%s\n", e == Salvataggio::Salvato      ? "salvato"
                        : e == Salvataggio::Conservato ? "conservato"
                                                       : "perso");
    return e == Salvataggio::Salvato ? 0 : e == Salvataggio::Conservato ? 3 : 1;
}

int uso(const char* programma)
{
    std::fprintf(stderr,
                 "usage: %s carico CORSO[,CORSO2] WRITERS RESULTS [--senza-fcntl|--senza-blocchi]\n"
                 "         [--pausa-titolare SECONDS[,EVERY]] [--senza-verifica] "
                 "[--stessa-identita]\n"
                 "       %s uccidi CORSO ROUNDS\n"
                 "       %s raccogli CORSO WRITERS RESULTS ROUNDS\n"
                 "       %s verifica CORSO WRITERS RESULTS [FIRST]\n"
                 "       %s giornale CORSO STATE WRITER\n",
                 programma, programma, programma, programma, programma);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() >= 4 && a[0] == "carico") {
        const int risultati = std::atoi(a[3].c_str());
        Scenario scenario;
        for (std::size_t i = 4; i < a.size(); ++i) {
            if (a[i] == "--senza-fcntl")
                scenario.senzaFcntl = true;
            else if (a[i] == "--senza-blocchi")
                scenario.senzaBlocchi = true;
            else if (a[i] == "--senza-verifica")
                scenario.senzaVerifica = true;
            else if (a[i] == "--stessa-identita")
                scenario.stessaIdentita = true;
            else if (a[i] == "--pausa-titolare" && i + 1 < a.size()) {
                const std::string& v = a[++i];
                scenario.pausa = std::atof(v.c_str());
                const auto virgola = v.find(',');
                scenario.quando =
                    virgola == std::string::npos ? 5 : std::atoi(v.c_str() + virgola + 1);
                if (scenario.pausa <= 0 || scenario.quando <= 0)
                    return uso(argv[0]);
            } else
                return uso(argv[0]);
        }
        return carico(corsi(a[1]), std::atoi(a[2].c_str()), risultati, scenario);
    }
    if (a.size() >= 4 && a[0] == "verifica") {
        Conti conti;
        const int scrittori = std::atoi(a[2].c_str()), risultati = std::atoi(a[3].c_str());
        const bool ok = verifica(a[1], scrittori, risultati, true, conti,
                                 a.size() > 4 ? std::atoi(a[4].c_str()) : 0);
        std::printf("%ld of %d rows whole and once in both files, %ld lost: %s\n", conti.righe,
                    scrittori * risultati, conti.persi, ok ? "OK" : "FAILED");
        return ok ? 0 : 1;
    }
    if (a.size() == 5 && a[0] == "raccogli")
        return raccogliUccidendo(a[1], std::atoi(a[2].c_str()), std::atoi(a[3].c_str()),
                                 std::atoi(a[4].c_str()));
    if (a.size() == 4 && a[0] == "giornale")
        return giornale(a[1], a[2], std::atoi(a[3].c_str()));
    if (a.size() == 3 && a[0] == "uccidi")
        return uccidi(a[1], std::atoi(a[2].c_str()));
    return uso(argv[0]);
}
