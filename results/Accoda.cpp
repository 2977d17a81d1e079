// SPDX-License-Identifier: GPL-3.0-or-later
// Why rows stay whole on a shared folder.
//
// Appending with O_APPEND or under a file lock alone is not enough: an SMB
// client computes the append offset from the size it has cached, so two
// machines may write at the same offset and one row overwrites the other; a
// lock taken on the file may stay on the machine that took it (SMB mounted
// "nobrl", NFS "nolock", sshfs); a writer killed in the middle of its row, or
// a disk that fills, leaves a row without its line end that the next row is
// glued to. So every append runs this way:
//
//  1. The folder's lock file is created exclusively (BloccoCartella). An
//     exclusive create is decided by the server itself, on every file system
//     a class uses, so at most one writer of the whole class is past this
//     point. The fcntl lock on the data file is taken as well, for programs
//     that know only that one; where it is not honoured, step 1 still holds.
//  2. Under both, the true end of the file is found by reading, not by
//     asking for its size: reads go to the server, a cached size may be old.
//  3. A last row without its line end is mended before anything is added:
//     the rest of our own row is written when the piece is the start of it
//     (our earlier try was cut short), a line end is added when the piece is
//     a whole row that only lacks it, and otherwise the piece is cut back to
//     the end of the row before it. The writer who lost that piece still has
//     its result in its own journal and delivers it again, whole. Nothing is
//     ever glued to a piece.
//  4. The row is written at that offset (header first when the file is
//     empty), flushed to stable storage and read back. Only a row read back
//     intact, right after a line end, counts as delivered; on a failed write
//     our own partial bytes are cut back at once.
//  5. A result delivered once more after a crash or a failed read-back is
//     first looked for, byte for byte as a whole line: rows carry the pupil,
//     the exercise, its figures and the second it ended, so finding the very
//     row means it is there already, and it is not written twice.
// Rows already in the file are never rewritten: only a torn last row is ever
// cut, and only while the folder's lock file is ours.
#include "results/Accoda.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tastiella {
namespace {

// How far back from the end the last line end is looked for: far longer
// than any row.
constexpr std::int64_t kCoda = 4096;
constexpr std::size_t kPezzo = 64 * 1024;
// Between two tries at the folder's lock file, at most; and how often its
// holder is looked at for the stale rule.
constexpr double kPausaMassima = 0.02;
constexpr double kIntervalloSguardo = 1.0;
// How long the fcntl lock of a data file is waited for (a teacher's program
// may hold it while it reads).
constexpr double kAttesaBloccoFile = 5.0;

constexpr std::string_view kFineRiga = "\r\n";

std::string ottale(unsigned n)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04o", n);
    return buf;
}

class Aperto {
public:
    explicit Aperto(FileSistema& fs) : fs_(fs) {}
    ~Aperto()
    {
        if (bloccato)
            fs_.sblocca(fd);
        fs_.chiudi(fd);
    }
    Aperto(const Aperto&) = delete;
    Aperto& operator=(const Aperto&) = delete;
    int fd = -1;
    bool bloccato = false;

private:
    FileSistema& fs_;
};

// Up to n bytes from pos; fewer only at the end of the file.
int leggiA(FileSistema& fs, int fd, std::int64_t pos, std::size_t n, std::string& out)
{
    out.clear();
    std::string buf(std::min(n, kPezzo), '\0');
    while (out.size() < n) {
        std::size_t letti = 0;
        const std::size_t chiesti = std::min(buf.size(), n - out.size());
        if (const int e = fs.leggiA(fd, buf.data(), chiesti, pos, letti))
            return e;
        if (letti == 0)
            break;
        out.append(buf.data(), letti);
        pos += static_cast<std::int64_t>(letti);
    }
    return 0;
}

// The true end of the file and its last bytes (at most kCoda of them).
int fineVera(FileSistema& fs, int fd, std::int64_t& fine, std::string& coda,
             std::int64_t& inizioCoda)
{
    InfoFile i;
    if (const int e = fs.info(fd, i))
        return e;
    std::int64_t da = std::max<std::int64_t>(0, i.dimensione - kCoda);
    for (;;) {
        // Read on until a read comes back empty, keeping the last kCoda bytes.
        std::string letto;
        std::int64_t pos = da;
        coda.clear();
        inizioCoda = da;
        for (;;) {
            if (const int e = leggiA(fs, fd, pos, kPezzo, letto))
                return e;
            if (letto.empty())
                break;
            coda += letto;
            pos += static_cast<std::int64_t>(letto.size());
            if (coda.size() > static_cast<std::size_t>(kCoda)) {
                const std::size_t via = coda.size() - static_cast<std::size_t>(kCoda);
                coda.erase(0, via);
                inizioCoda += static_cast<std::int64_t>(via);
            }
        }
        fine = pos;
        // Nothing where the size said there was: the file is shorter than
        // reported; look again from its start.
        if (pos == da && da > 0) {
            da = 0;
            continue;
        }
        return 0;
    }
}

bool iniziaCon(std::string_view testo, std::string_view inizio)
{
    return testo.size() >= inizio.size() && testo.substr(0, inizio.size()) == inizio;
}

// Mends a last row left without its line end (see step 3 above). `fine`
// becomes the new end; `rigaCompletata` tells that the piece was the start
// of `riga` and now is the whole of it.
int rammenda(FileSistema& fs, int fd, const FormatoRighe& formato, std::string_view riga,
             std::int64_t& fine, const std::string& coda, std::int64_t inizioCoda,
             bool& rigaCompletata)
{
    rigaCompletata = false;
    if (fine == 0 || (coda.size() >= 2 && coda.compare(coda.size() - 2, 2, kFineRiga) == 0))
        return 0;
    const auto ultima = coda.rfind(kFineRiga);
    if (ultima == std::string::npos && inizioCoda > 0) {
        // Longer than any row: not a piece of a row of ours; only close it.
        const int e = scriviTuttoA(fs, fd, kFineRiga, fine);
        if (!e)
            fine += 2;
        return e;
    }
    const std::size_t da = ultima == std::string::npos ? 0 : ultima + 2;
    const std::string_view pezzo = std::string_view(coda).substr(da);
    const std::int64_t inizioPezzo = inizioCoda + static_cast<std::int64_t>(da);
    const std::string_view intestazione = formato.intestazione;

    std::string_view resto;
    if (inizioPezzo == 0 && iniziaCon(intestazione, pezzo)) {
        resto = intestazione.substr(pezzo.size());
    } else if (iniziaCon(riga, pezzo)) {
        resto = riga.substr(pezzo.size());
        rigaCompletata = true;
    } else if (formato.rigaIntera && formato.rigaIntera(pezzo)) {
        resto = kFineRiga;
    } else if (formato.rigaIntera && pezzo.back() == '\r' &&
               formato.rigaIntera(pezzo.substr(0, pezzo.size() - 1))) {
        resto = "\n";
    } else {
        if (const int e = fs.tronca(fd, inizioPezzo))
            return e;
        fine = inizioPezzo;
        return 0;
    }
    const int e = scriviTuttoA(fs, fd, resto, fine);
    if (e) {
        rigaCompletata = false;
        fs.tronca(fd, fine); // our bytes only; the piece is mended next time
        return e;
    }
    fine += static_cast<std::int64_t>(resto.size());
    return 0;
}

// Whether the row is already a whole line of the file.
int cerca(FileSistema& fs, int fd, std::int64_t fine, std::string_view riga, bool& trovata)
{
    trovata = false;
    std::string tutto;
    if (const int e = leggiA(fs, fd, 0, static_cast<std::size_t>(fine), tutto))
        return e;
    if (iniziaCon(tutto, riga)) {
        trovata = true;
        return 0;
    }
    std::string cercata = "\n";
    cercata.append(riga);
    trovata = tutto.find(cercata) != std::string::npos;
    return 0;
}

std::string nomeTipo(TipoFile t)
{
    switch (t) {
    case TipoFile::Cartella:
        return "è una cartella";
    case TipoFile::Collegamento:
        return "è un collegamento simbolico";
    case TipoFile::Fifo:
        return "è una FIFO";
    default:
        return "non è un file regolare";
    }
}

// Opens the data file for reading and writing, creating it (0664) when
// missing. An existing file is opened without O_CREAT: in a sticky folder
// the kernel refuses O_CREAT on another account's file even when it is
// writable for the group.
int apriDati(FileSistema& fs, const std::filesystem::path& file, int& fd, std::string& motivo)
{
    int e = 0;
    for (int prova = 0; prova < 3; ++prova) {
        e = fs.apri(file, Apertura::Scrittura, 0, fd);
        if (e != ENOENT)
            break;
        e = fs.apri(file, Apertura::CreaEsclusivo, 0664, fd);
        if (e != EEXIST)
            break;
    }
    if (e == 0) {
        InfoFile i;
        if (const int e2 = fs.info(fd, i)) {
            motivo = DescriviErrore(e2);
            return e2;
        }
        if (i.tipo != TipoFile::Regolare) {
            motivo = nomeTipo(i.tipo);
            return EINVAL;
        }
        return 0;
    }
    InfoFile i;
    const bool conosciuto = fs.infoNome(file, i) == 0;
    if (e == ELOOP || (conosciuto && i.tipo == TipoFile::Collegamento))
        motivo = "è un collegamento simbolico, non lo seguo";
    else if (e == EISDIR || (conosciuto && i.tipo != TipoFile::Regolare))
        motivo = conosciuto ? nomeTipo(i.tipo) : "è una cartella";
    else if ((e == EACCES || e == EPERM) && conosciuto)
        motivo = "scrittura non permessa (proprietario uid " + std::to_string(i.proprietario) +
                 ", permessi " + ottale(i.permessi) + ")";
    else
        motivo = DescriviErrore(e);
    return e;
}

} // namespace

std::string DescriviErrore(int errore)
{
    // glibc's strerror hands out constant texts, and a buffer of each
    // thread's own for unknown numbers: safe on the delivery thread too.
    return std::string(std::strerror(errore)) + " (errno " + std::to_string(errore) + ")";
}

EsitoAccoda AccodaRiga(FileSistema& fs, const std::filesystem::path& file,
                       const FormatoRighe& formato, std::string_view riga, bool cercaPrima,
                       const std::atomic<bool>* fermata)
{
    EsitoAccoda esito;
    try {
        const auto fallito = [&](const std::string& perche) {
            esito.ok = false;
            esito.motivo = file.string() + ": " + perche;
            return esito;
        };
        Aperto f(fs);
        std::string motivo;
        if (apriDati(fs, file, f.fd, motivo))
            return fallito(motivo);

        // The lock on the file itself, waited for without spinning.
        const double inizio = fs.monotono();
        double pausa = 0.002;
        for (;;) {
            const int e = fs.provaBlocco(f.fd);
            if (e == 0) {
                f.bloccato = true;
                break;
            }
            if (e != EAGAIN)
                break; // no locks here: the lock file alone keeps writers apart
            if (fs.monotono() - inizio > kAttesaBloccoFile)
                return fallito("il file resta bloccato da un altro programma");
            if (fermata && *fermata)
                return fallito("attesa interrotta: il programma si chiude");
            fs.dormi(pausa);
            pausa = std::min(pausa * 2, 0.05);
        }

        std::int64_t fine = 0, inizioCoda = 0;
        std::string coda;
        if (const int e = fineVera(fs, f.fd, fine, coda, inizioCoda))
            return fallito("lettura: " + DescriviErrore(e));
        const std::int64_t fineOriginale = fine;
        bool rigaCompletata = false;
        if (const int e = rammenda(fs, f.fd, formato, riga, fine, coda, inizioCoda, rigaCompletata))
            return fallito("riparazione dell'ultima riga: " + DescriviErrore(e));

        std::string dati;
        std::int64_t inizioRiga = fine;
        if (rigaCompletata) {
            inizioRiga = fine - static_cast<std::int64_t>(riga.size());
        } else {
            bool trovata = false;
            if (cercaPrima) {
                if (const int e = cerca(fs, f.fd, fine, riga, trovata))
                    return fallito("lettura: " + DescriviErrore(e));
            }
            if (trovata && fine == fineOriginale) {
                esito.ok = true;
                esito.giaPresente = true;
                return esito;
            }
            if (!trovata) {
                if (fine == 0)
                    dati = formato.intestazione;
                inizioRiga = fine + static_cast<std::int64_t>(dati.size());
                dati.append(riga);
                if (const int e = scriviTuttoA(fs, f.fd, dati, fine)) {
                    // Our partial bytes go; a failing cut is mended by the next writer.
                    fs.tronca(f.fd, fine);
                    return fallito("scrittura: " + DescriviErrore(e));
                }
            } else {
                esito.giaPresente = true;
            }
        }
        if (const int e = fs.sincronizza(f.fd))
            return fallito("scrittura su disco: " + DescriviErrore(e));

        // Read back: a line end (or the start of the file) and then the row;
        // the header too when it was written now.
        if (!esito.giaPresente) {
            const bool conIntestazione = !rigaCompletata && fine == 0;
            const std::int64_t da = conIntestazione ? 0 : inizioRiga > 0 ? inizioRiga - 1 : 0;
            std::string atteso = conIntestazione  ? formato.intestazione
                                 : inizioRiga > 0 ? std::string("\n")
                                                  : std::string();
            atteso.append(riga);
            std::string letto;
            if (const int e = leggiA(fs, f.fd, da, atteso.size(), letto))
                return fallito("rilettura: " + DescriviErrore(e));
            if (letto != atteso)
                return fallito("la riga riletta non è quella scritta");
        }
        esito.ok = true;
        return esito;
    } catch (...) {
        esito.ok = false;
        if (esito.motivo.empty())
            esito.motivo = file.string() + ": errore inatteso";
        return esito;
    }
}

BloccoCartella::BloccoCartella(FileSistema& fs, std::filesystem::path file, double attesaMassima,
                               const std::atomic<bool>* fermata)
    : fs_(fs), file_(std::move(file))
{
    try {
        contenuto_ = fs_.macchina() + " " + std::to_string(fs_.processo()) + " " +
                     std::to_string(fs_.secondiEpoca()) + "\r\n";
        const double inizio = fs_.monotono();
        std::string visto;
        double vistoDa = inizio;
        double ultimoSguardo = inizio;
        bool primaVolta = true;
        double pausa = 0.001 + static_cast<double>(fs_.processo() % 7) * 0.0002;
        for (;;) {
            int fd = -1;
            const int e = fs_.apri(file_, Apertura::CreaEsclusivo, 0664, fd);
            if (e == 0) {
                std::size_t scritti = 0;
                // The content is for the teacher and the stale rule; the name is the lock.
                fs_.scriviA(fd, contenuto_.data(), contenuto_.size(), 0, scritti);
                fs_.chiudi(fd);
                preso_ = true;
                return;
            }
            if (e != EEXIST) {
                motivo_ =
                    file_.string() + ": il file di blocco non si può creare: " + DescriviErrore(e);
                return;
            }
            if (fermata && *fermata) {
                motivo_ = file_.string() + ": attesa interrotta: il programma si chiude";
                return;
            }
            // Held by someone. Who, is read only now and then: on a share
            // every look is a round trip the holder would have to wait for.
            const double adesso = fs_.monotono();
            if (!primaVolta && adesso - ultimoSguardo < kIntervalloSguardo) {
                if (adesso - inizio > attesaMassima) {
                    motivo_ = file_.string() + ": cartella bloccata da " +
                              visto.substr(0, visto.find('\r'));
                    return;
                }
                fs_.dormi(pausa);
                pausa = std::min(pausa * 2, kPausaMassima);
                continue;
            }
            ultimoSguardo = adesso;
            InfoFile i;
            if (fs_.infoNome(file_, i) == 0 && i.tipo != TipoFile::Regolare) {
                motivo_ = file_.string() + ": il file di blocco " + nomeTipo(i.tipo);
                return;
            }
            // Who holds it.
            std::string presente;
            int lf = -1;
            if (const int el = fs_.apri(file_, Apertura::Lettura, 0, lf); el == 0) {
                leggiA(fs_, lf, 0, 256, presente);
                fs_.chiudi(lf);
            } else if (el == ENOENT) {
                // Just released, or on its way out: a share keeps a removed
                // name until the remover's last handle on it is closed.
                if (adesso - inizio > attesaMassima) {
                    motivo_ = file_.string() + ": il file di blocco non se ne va";
                    return;
                }
                fs_.dormi(pausa);
                pausa = std::min(pausa * 2, kPausaMassima);
                continue;
            } else {
                presente = "? (" + DescriviErrore(el) + ")";
            }
            const double ora = fs_.monotono();
            bool scaduto = false;
            bool vivoQui = false;
            const auto spazio = presente.find(' ');
            if (spazio != std::string::npos && presente.substr(0, spazio) == fs_.macchina()) {
                char* dopo = nullptr;
                const long pid = std::strtol(presente.c_str() + spazio + 1, &dopo, 10);
                const long long quando = std::strtoll(dopo, nullptr, 10);
                if (pid > 0 && pid != fs_.processo()) {
                    if (!fs_.processoVivo(pid))
                        scaduto = true;
                    else
                        vivoQui = quando > 0 && fs_.secondiEpoca() - quando < kVitaBloccoVivo;
                }
            }
            if (primaVolta || presente != visto) {
                visto = presente;
                vistoDa = ora;
                primaVolta = false;
            } else if (ora - vistoDa >= kScadenzaBlocco && !vivoQui) {
                scaduto = true;
            }
            if (scaduto) {
                // Removed only if it is still the very lock judged stale.
                std::string ancora;
                if (fs_.apri(file_, Apertura::Lettura, 0, lf) == 0) {
                    leggiA(fs_, lf, 0, 256, ancora);
                    fs_.chiudi(lf);
                    if (ancora == presente) {
                        if (const int r = fs_.rimuovi(file_); r != 0 && r != ENOENT) {
                            motivo_ = file_.string() + ": blocco scaduto (" +
                                      presente.substr(0, presente.find('\r')) +
                                      ") che non posso togliere: " + DescriviErrore(r);
                            return;
                        }
                    }
                }
                // A share may keep the removed name a moment longer: the
                // next look comes after the usual interval, never in a loop.
                visto.clear();
                vistoDa = ultimoSguardo = fs_.monotono();
                if (ultimoSguardo - inizio > attesaMassima) {
                    motivo_ = file_.string() + ": blocco scaduto (" +
                              presente.substr(0, presente.find('\r')) + ") che non se ne va";
                    return;
                }
                fs_.dormi(pausa);
                continue;
            }
            if (ora - inizio > attesaMassima) {
                motivo_ = file_.string() + ": cartella bloccata da " +
                          presente.substr(0, presente.find('\r'));
                return;
            }
            fs_.dormi(pausa);
            pausa = std::min(pausa * 2, kPausaMassima);
        }
    } catch (...) {
        if (motivo_.empty())
            motivo_ = file_.string() + ": errore inatteso";
    }
}

BloccoCartella::~BloccoCartella()
{
    if (!preso_)
        return;
    try {
        // Taken from us as stale meanwhile? Then it is someone else's now.
        std::string presente;
        int fd = -1;
        if (fs_.apri(file_, Apertura::Lettura, 0, fd) == 0) {
            leggiA(fs_, fd, 0, 256, presente);
            fs_.chiudi(fd);
            if (presente == contenuto_ || presente.empty())
                fs_.rimuovi(file_);
        }
    } catch (...) {
    }
}

namespace {

class Descrittore {
public:
    explicit Descrittore(int fd) : fd_(fd) {}
    ~Descrittore()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descrittore(const Descrittore&) = delete;
    Descrittore& operator=(const Descrittore&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

int apri(const std::filesystem::path& file, int flag, mode_t modo = 0)
{
    int fd;
    do
        fd = ::open(file.c_str(), flag | O_CLOEXEC | O_NOCTTY, modo);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool fileRegolare(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const int stato = ::fcntl(fd, F_GETFL);
    return stato >= 0 && ::fcntl(fd, F_SETFL, stato & ~O_NONBLOCK) == 0;
}

bool scriviTutto(int fd, std::string_view dati)
{
    while (!dati.empty()) {
        const ssize_t n = ::write(fd, dati.data(), dati.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return false;
        dati.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

bool CreaSeManca(const std::filesystem::path& file, std::string_view contenuto) noexcept
{
    try {
        // O_EXCL: an existing file, or a link by that name, is never opened.
        Descrittore f(apri(file, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666));
        if (f.fd() < 0)
            return false;
        return scriviTutto(f.fd(), contenuto);
    } catch (...) {
        return false;
    }
}

std::optional<std::string> InizioFile(const std::filesystem::path& file,
                                      std::size_t massimo) noexcept
{
    try {
        Descrittore f(apri(file, O_RDONLY | O_NONBLOCK));
        if (f.fd() < 0 || !fileRegolare(f.fd()))
            return std::nullopt;
        std::string byte;
        char buf[4096];
        while (byte.size() < massimo) {
            const ssize_t n = ::read(f.fd(), buf, std::min(sizeof buf, massimo - byte.size()));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return std::nullopt;
            }
            if (n == 0)
                break;
            byte.append(buf, static_cast<std::size_t>(n));
        }
        return byte;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace tastiella
