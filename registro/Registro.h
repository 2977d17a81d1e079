// SPDX-License-Identifier: GPL-3.0-or-later
// A class's results at a glance: the rows of a course folder, grouped by
// pupil, summarised, filtered. Reads only; keeps up with rows appended while
// pupils play without reading again what it has read.
#pragma once

#include "common/Servizi.h"
#include "registro/Alunni.h"
#include "registro/Classe.h"
#include "registro/Obiettivi.h"
#include "registro/Tasti.h"
#include "results/Lettura.h"
#include "results/Raccolta.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tastiella {

// yyyymmddhhmmss: orders dates and times as numbers.
std::int64_t Istante(const DataOra& d);
// yyyymmdd.
int GiornoDi(const DataOra& d);
// Back from yyyymmddhhmmss.
DataOra DataDi(std::int64_t istante);

// One exercise in a pupil's history.
struct ProvaRegistrata {
    DataOra quando;
    int livello = 0;
    int battuteMinuto = 0;
    int errori = 0;
    int frasi = 0;
    std::string nome; // the name as written on this row
    // The account that dropped it, where the class folder keeps its drops
    // (empty for rows appended by the game itself).
    std::string account;
};

enum class Tendenza { Nessuna, Su, Stabile, Giu };

struct RiepilogoAlunno {
    std::string chiave; // folded name of the pupil, after merges
    std::string nome;   // the spelling seen most often
    int esercizi = 0;
    int livelloMassimo = 0;
    DataOra ultimo; // the last exercise
    int livelloUltimo = 0;
    int battuteUltime = 0;
    int battuteMigliori = 0;
    double battuteMediana5 = 0; // median of the last five
    double erroriPerEsercizio = 0;
    // At the level of the last exercise only, so moving up never reads as
    // a fall; none until there are enough exercises there.
    Tendenza tendenza = Tendenza::Nessuna;
    std::vector<std::string> altriNomi; // other spellings and merged names
    std::map<int, FigureLivello> livelli;
    int stessoLivello = 0;                  // the latest exercises at livelloUltimo, in a row
    std::vector<Segnalazione> segnalazioni; // why the teacher should look
};

// The targets at one level for the class or a pupil: what the register
// proposes from the class under the filter, what the teacher set for the
// whole class and for the pupil, and what the flags go by.
struct ObiettiviLivello {
    int livello = 0;
    Obiettivo proposto;
    ObiettivoImpostato classe, alunno;
    Obiettivo inVigore;
};

// The minutes of practice a week the teacher asks: of the class, and of
// the pupil where set apart.
struct MinutiSettimana {
    std::optional<int> classe, alunno;
    std::optional<int> inVigore() const { return alunno ? alunno : classe; }
};

struct FiltroRegistro {
    int livello = 0;            // 0: every level
    std::optional<int> dal, al; // days as yyyymmdd, both ends included
    std::string cerca;          // part of the name, folded before comparing
    bool soloDaSeguire = false; // only the pupils with a reason to look at them
    SoglieDaSeguire soglie;
};

struct MedianeClasse {
    double battute = 0; // of the pupils' medians of their last five
    double errori = 0;  // of the pupils' errors per exercise
};

double Mediana(std::vector<double> valori);
// Recent against earlier: the medians of the last k rates and of the k
// before them, k up to five; a change of a tenth or more either way shows.
// Needs `minimo` exercises (at least four).
Tendenza TendenzaDi(const std::vector<int>& battuteInOrdine,
                    int minimo = SoglieDaSeguire{}.eserciziTendenza);

class Registro {
public:
    explicit Registro(std::filesystem::path cartella);

    // Reads what was appended to the result files and the merges; returns
    // whether anything the views show may have changed. A large file is read
    // in parts, and `progresso` hears after each how many of the bytes to
    // read have been read. Nothing else may use the register meanwhile.
    using Progresso = std::function<void(std::uint64_t letti, std::uint64_t daLeggere)>;
    bool aggiorna(const Progresso& progresso = {});

    const std::filesystem::path& cartella() const { return cartella_; }
    // The table the pupils come from: "DatiLett.csv", or "DatiLett.txt" when
    // there is no CSV or it holds fewer rows; empty when there is neither.
    std::string fileInUso() const;
    std::size_t righe() const;
    // The files of the folder that were not read, and why: "DatiLett.csv
    // non letto: è una FIFO, non un file". The folder is writable by the
    // pupils, so a table or the merges file may be a link, a FIFO, a folder
    // or far too large; the register reads the others as usual.
    std::vector<Messaggio> avvisi() const;
    // The files not read (avvisi) first, then "DatiLett.csv: riga 1234
    // illeggibile" for the lines of the table in use that are no row.
    std::vector<Messaggio> illeggibili() const;

    std::vector<RiepilogoAlunno> riepilogo(const FiltroRegistro& filtro = {}) const;
    // The pupil's exercises in order of time.
    std::vector<ProvaRegistrata> storia(const std::string& chiave,
                                        const FiltroRegistro& filtro = {}) const;
    MedianeClasse mediane(const FiltroRegistro& filtro = {}) const;
    // One row per level present under the filter (not the search).
    std::vector<StatisticheLivello> perLivello(const FiltroRegistro& filtro = {}) const;
    // The class median, per level and month (yyyymm), of the pupils'
    // medians in that month: B/m or errors per exercise.
    std::map<int, std::vector<std::pair<int, double>>> medianeMensili(const FiltroRegistro& filtro,
                                                                      bool errori) const;
    std::vector<int> livelli() const; // the levels present, in order
    // What the third table ("DatiTasti.csv") tells of each pupil under the
    // filter's level and days (the search aside), by folded name after
    // merges. A pupil whose exercises only the two older tables hold is not
    // there: no figure is made up for them.
    // Kept until the merges or the filter's level and days change; rows
    // appended meanwhile are added to it.
    const std::map<std::string, RiepilogoTasti>& tasti(const FiltroRegistro& filtro = {}) const;
    // What became of the third table: whether it is there, its rows read
    // and its lines that are no row.
    struct StatoTasti {
        bool esiste = false;
        std::uint64_t righe = 0, illeggibili = 0;
    };
    const StatoTasti& statoTasti() const { return statoTasti_; }
    // The first and the last day with a row (yyyymmdd), when there is one.
    std::optional<std::pair<int, int>> giorni() const;

    // Who dropped each exercise, from the teachers' archive of drops: the
    // pupil's page shows it, so a result typed under a classmate's name
    // from another's account shows.
    void impostaConsegne(const std::vector<Consegna>& consegne);

    // The teacher's targets as the file holds them.
    const Obiettivi& obiettivi() const { return obiettivi_; }
    // The targets at each level, 1 to kNumeroLivelli and any other with
    // rows, for a pupil (folded name after merges) or the class (empty).
    std::vector<ObiettiviLivello> obiettiviPer(const std::string& chiave,
                                               const FiltroRegistro& filtro = {}) const;
    MinutiSettimana minutiSettimana(const std::string& chiave) const;
    // Applies a change to the targets file under the folder's lock, to the
    // file as it is then, so another teacher's change made meanwhile stays;
    // an Italian reason on failure, empty on success.
    std::string cambiaObiettivi(const std::function<void(Obiettivi&)>& cambio);

    const Unioni& unioni() const { return unioni_; }
    // Merges pupil `unito` into pupil `resta` (folded names) and writes the
    // merges file; an Italian reason on failure, empty on success.
    std::string unisci(const std::string& unito, const std::string& resta);
    std::string separa(const std::string& chiave);

private:
    // 24 bytes: a school's years are a million rows. The moment
    // (yyyymmddhhmmss), the level and the phrases share one word; a level
    // above 127 or phrases above 511, which no game writes, are kept as those.
    struct Riga {
        std::int64_t istante : 48;
        std::uint64_t livello : 7;
        std::uint64_t frasi : 9;
        std::uint32_t nome; // index into nomi_
        std::int32_t battute, errori;
        std::uint32_t linea; // in its file, from 1
    };
    struct Fonte {
        Fonte(std::string_view nome, FormatoRisultati f, const std::filesystem::path& cartella);
        std::string_view nomeFile;
        FormatoRisultati formato;
        LettoreRisultati lettore;
        std::vector<Riga> righe;
        std::vector<std::uint64_t> illeggibili;
        std::optional<std::uint64_t> coda;
        // Per spelling (index into nomi_): rows and the latest moment; rows
        // per level; the first and last moment.
        std::vector<std::pair<int, std::int64_t>> conti;
        std::vector<std::uint32_t> perLivello;
        std::int64_t primo = 0, ultimo = 0;
        bool rifatta = false; // rows dropped in the last aggiorna
        bool aggiorna(Registro& r, const std::function<void(std::uint64_t)>& letti);
        void svuota();
        void aggiungi(const Riga& x);
    };
    const Fonte& fonte() const;
    std::uint32_t idNome(const std::string& nome);
    std::string nomeDi(const std::string& chiave) const;
    // Applies a change to the merges file under the folder's lock.
    std::string cambiaUnioni(const std::function<void(Unioni&)>& cambio);
    // A teachers' file of the class (merges, targets) changed as it is now,
    // under the folder's lock, then the register brought up to date.
    std::string cambiaFile(std::string_view nome, std::size_t massimo,
                           const std::function<std::string(std::string_view)>& cambio);
    void risolviNomi();
    struct Nomi {
        std::string nome;
        std::vector<std::string> altri;
    };
    // Names shown for a pupil from their spellings (indices into nomi_).
    Nomi nomiDi(const std::vector<std::uint32_t>& grafie) const;
    // A pupil under the filter: rows in time order (indices into the table
    // in use), the summary without the class's flags, and medians per level
    // and month.
    struct Mese {
        int livello, mese; // yyyymm
        double battute, errori;
    };
    struct DatiAlunno {
        std::vector<std::uint32_t> righe;
        RiepilogoAlunno base;
        std::vector<Mese> mesi;
        bool daRifare = true;
        // Errors rising as last judged, and over which weeks: a row of
        // another pupil does not make the register go through this one's
        // rows again.
        std::pair<int, int> settimaneAumento{-1, -1};
        std::optional<Segnalazione> aumento;
    };
    void riassumi(const std::string& chiave, DatiAlunno& d, const Nomi& nomi,
                  const SoglieDaSeguire& soglie) const;
    // `cerca`: the search, folded once for the whole class.
    bool corrisponde(const RiepilogoAlunno& a, const std::string& cerca) const;
    struct Cache;
    // Adds the flags that need the whole class.
    void segnala(std::vector<RiepilogoAlunno>& classe, const FiltroRegistro& filtro,
                 Cache& c) const;
    // The targets file by folded name after merges ("" for the class).
    std::map<std::string, ObiettiviDi> obiettiviRisolti() const;
    // Reads the targets file when it changed; whether it did.
    bool leggiObiettivi();
    // The class under one filter (the search aside), kept while the rows
    // are only appended: a search keystroke, a pupil shown, a chart drawn or
    // a row appended do not go through a large folder's rows again.
    struct Cache {
        int livello = 0;
        std::optional<int> dal, al;
        SoglieDaSeguire soglie;
        std::uint64_t struttura = 0;
        const void* fonte = nullptr;
        std::size_t righeViste = 0, nomiVisti = 0;
        std::unordered_map<std::string, std::vector<std::uint32_t>> grafie;
        std::map<std::string, DatiAlunno> alunni; // by folded name
        // The days (yyyymmdd, in order) on which each pupil played, at any
        // level, and how many exercises: the class's lessons are the days
        // its pupils played.
        std::unordered_map<std::string, std::vector<std::pair<int, int>>> presenze;
        // The same by spelling (index into nomi_), so a row needs no lookup
        // by name.
        std::vector<std::vector<std::pair<int, int>>*> presenzePerNome;
        std::uint64_t obiettivi = 0;
        std::optional<std::vector<RiepilogoAlunno>> classe;
    };
    const Cache& pronta(const FiltroRegistro& filtro) const;
    std::uint64_t struttura_ = 0; // counts the changes that are not appends
    mutable std::unique_ptr<Cache> cache_;

    std::filesystem::path cartella_;
    Fonte csv_, testo_;
    // The third table, summed as it is read (SommeTasti): no row is kept.
    // Torn copies taken back by the reader cannot be taken out of a sum: the
    // table is read again without them (their lines are kept here).
    LettoreRisultati lettoreTasti_;
    SommeTasti sommeTasti_;
    StatoTasti statoTasti_;
    std::set<std::uint64_t> ritirateTasti_;
    std::uint64_t rifattiTasti_ = 0; // the sums started afresh
    bool leggiTasti(const std::function<void(std::uint64_t)>& progresso);
    void svuotaTasti();
    struct CacheTasti {
        int livello;
        std::optional<int> dal, al;
        std::uint64_t rifatti, struttura;
        std::map<std::string, RiepilogoTasti> alunni;
    };
    mutable std::optional<CacheTasti> cacheTasti_;
    // The text table's lines, counted without reading them as rows: while
    // the CSV holds as many rows, the text table is not the one in use and
    // need not be read (it is, from where it was left, once it might be).
    struct ContaLinee {
        std::uint64_t posizione = 0, linee = 0;
        std::uint64_t dispositivo = 0, inode = 0;
        bool intestazione = false, finisceAcapo = false;
        EsitoApertura esito; // of the last count
        std::uint64_t massimoRighe(const std::filesystem::path& file);
    } lineeTesto_;
    // The files refused at the last aggiorna, by name.
    std::vector<std::pair<std::string, EsitoApertura>> rifiutati_;
    std::vector<std::string> nomi_;     // every spelling seen
    std::vector<std::string> visibili_; // as shown
    // The dropping account of an exercise, by its moment, level, rate and
    // errors (the same in both tables, whatever the name's width).
    std::map<std::tuple<std::int64_t, int, int, int>, std::string> account_;
    std::vector<std::string> chiavi_; // folded
    std::vector<std::string> finali_; // folded, after merges
    // Index of nomi_: (hash, index) pairs, open addressing, 0 a free slot.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> indiceNomi_;
    Unioni unioni_;
    std::string testoUnioni_;
    Obiettivi obiettivi_;
    std::string testoObiettivi_;
    std::uint64_t versioneObiettivi_ = 0; // counts the changes of the targets
    EsitoApertura esitoObiettivi_;
};

} // namespace tastiella
