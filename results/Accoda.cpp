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
//  3. A last line without its line end is closed before anything is added:
//     the rest of our own row is written when the piece is the start of it
//     (our earlier try was cut short); any other last line (another
//     writer's torn row, a teacher's note, a line with a spreadsheet's
//     line ends) gets a line end and stays as it is. The writer who lost a
//     piece still has its result in its own journal and delivers it again,
//     whole. Nothing is ever glued to a piece, and nothing is ever cut.
//  4. Right before writing, the folder's lock file is read again: a writer
//     that paused past the stale limit (a suspended laptop) may have lost
//     it, and the end it read is then no longer the end. The row is written
//     at that offset (header first when the file is empty), flushed, the
//     lock checked again, and read back from the tail read in step 2: only
//     an unchanged tail followed by our bytes and nothing else counts as
//     delivered. On a failed write our own partial bytes are cut back at
//     once, while the lock is still ours.
//  5. A result delivered once more after a crash or a failed read-back is
//     first looked for as a whole line (with either line end): rows carry
//     the pupil, the exercise, its figures and the second it ended, so
//     finding the very row means it is there already, and it is not
//     written twice.
// Bytes already in the file are never rewritten or removed: a file is also
// saved by spreadsheets and edited by teachers.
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
// How much one read asks for while the end is looked for.
constexpr std::size_t kPezzo = 64 * 1024;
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
            if (const int e = LeggiFinoA(fs, fd, pos, kPezzo, letto))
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

// What to add at the end of the file before the row (see step 3 above):
// nothing when the file is empty or ends with a line end (CR LF, or LF from
// a spreadsheet's re-save); the rest of the header or of our own row when
// the last line is the start of it (our earlier try was cut short);
// otherwise a line end that closes the last line as it is, whatever it is
// (another writer's torn row, a teacher's note, a line of another style).
struct Rammendo {
    std::string aggiunta;
    bool rigaCompletata = false; // the aggiunta ends our own row
};

Rammendo rammendo(const FormatoRighe& formato, std::string_view riga, std::int64_t fine,
                  const std::string& coda, std::int64_t inizioCoda)
{
    Rammendo r;
    if (fine == 0 || coda.empty() || coda.back() == '\n')
        return r;
    const auto ultima = coda.rfind('\n');
    if (ultima == std::string::npos && inizioCoda > 0) {
        // Longer than any row: not a piece of a row of ours.
        r.aggiunta = kFineRiga;
        return r;
    }
    const std::size_t da = ultima == std::string::npos ? 0 : ultima + 1;
    const std::string_view pezzo = std::string_view(coda).substr(da);
    const std::int64_t inizioPezzo = inizioCoda + static_cast<std::int64_t>(da);
    const std::string_view intestazione = formato.intestazione;
    if (inizioPezzo == 0 && iniziaCon(intestazione, pezzo)) {
        r.aggiunta = intestazione.substr(pezzo.size());
    } else if (iniziaCon(riga, pezzo)) {
        r.aggiunta = riga.substr(pezzo.size());
        r.rigaCompletata = true;
    } else {
        r.aggiunta = pezzo.back() == '\r' ? std::string("\n") : std::string(kFineRiga);
    }
    return r;
}

// Whether the row (with its CR LF) stands as a whole line of the first `fine`
// bytes, ended by CR LF or by a spreadsheet's LF.
int cerca(FileSistema& fs, int fd, std::int64_t fine, std::string_view riga, bool& trovata)
{
    trovata = false;
    std::string tutto;
    if (const int e = LeggiFinoA(fs, fd, 0, static_cast<std::size_t>(fine), tutto))
        return e;
    const std::string_view corpo = riga.substr(0, riga.size() - kFineRiga.size());
    for (std::size_t pos = tutto.find(corpo); pos != std::string::npos;
         pos = tutto.find(corpo, pos + 1)) {
        const std::string_view dopo = std::string_view(tutto).substr(pos + corpo.size());
        if ((pos == 0 || tutto[pos - 1] == '\n') &&
            (iniziaCon(dopo, kFineRiga) || iniziaCon(dopo, "\n"))) {
            trovata = true;
            return 0;
        }
    }
    return 0;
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
            motivo = DescriviTipo(i.tipo);
            return EINVAL;
        }
        // Another name for the same file (a hard link planted to another
        // table, or to a file the pupil may write elsewhere): not followed.
        if (i.nomi > 1) {
            motivo = "ha altri " + std::to_string(i.nomi - 1) +
                     " nomi (collegamento fisico), non lo seguo";
            return EMLINK;
        }
        return 0;
    }
    InfoFile i;
    const bool conosciuto = fs.infoNome(file, i) == 0;
    if (e == ELOOP || (conosciuto && i.tipo == TipoFile::Collegamento))
        motivo = "è un collegamento simbolico, non lo seguo";
    else if (e == EISDIR || (conosciuto && i.tipo != TipoFile::Regolare))
        motivo = conosciuto ? DescriviTipo(i.tipo) : "è una cartella";
    else if ((e == EACCES || e == EPERM) && conosciuto)
        motivo = "scrittura non permessa (proprietario uid " + std::to_string(i.proprietario) +
                 ", permessi " + ottale(i.permessi) + ")";
    else
        motivo = DescriviErrore(e);
    return e;
}

} // namespace

EsitoAccoda AccodaRiga(FileSistema& fs, BloccoCartella& blocco, const std::filesystem::path& file,
                       const FormatoRighe& formato, std::string_view riga, bool cercaPrima,
                       const std::atomic<bool>* fermata)
{
    EsitoAccoda esito;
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
        if (!blocco.ancoraNostro(motivo))
            return fallito(motivo);
        fs.dormi(pausa);
        pausa = std::min(pausa * 2, 0.05);
    }

    std::int64_t fine = 0, inizioCoda = 0;
    std::string coda;
    if (const int e = fineVera(fs, f.fd, fine, coda, inizioCoda))
        return fallito("lettura: " + DescriviErrore(e));
    const Rammendo r = rammendo(formato, riga, fine, coda, inizioCoda);

    std::string dati = r.aggiunta;
    if (!r.rigaCompletata) {
        bool trovata = false;
        if (cercaPrima) {
            if (const int e = cerca(fs, f.fd, fine, riga, trovata))
                return fallito("lettura: " + DescriviErrore(e));
        }
        if (trovata) {
            // Already there: nothing of ours to add, not even a line end.
            esito.ok = true;
            esito.giaPresente = true;
            return esito;
        }
        if (fine == 0)
            dati = formato.intestazione;
        dati.append(riga);
    }

    // A holder that paused past the stale limit may have lost the lock: the
    // end it read is then no longer the end, and writing there would go
    // over another's row.
    if (!blocco.ancoraNostro(motivo))
        return fallito(motivo);
    if (const int e = ScriviTuttoA(fs, f.fd, dati, fine)) {
        // Our partial bytes go, while the lock is still ours; otherwise the
        // next writer closes them off as a line of their own.
        std::string ancora;
        if (blocco.ancoraNostro(ancora))
            fs.tronca(f.fd, fine);
        return fallito("scrittura: " + DescriviErrore(e));
    }
    if (const int e = fs.sincronizza(f.fd))
        return fallito("scrittura su disco: " + DescriviErrore(e));
    if (!blocco.ancoraNostro(motivo))
        return fallito(motivo);

    // Read back: our bytes where we wrote them and nothing else after them,
    // and before them the tail read at the start, unchanged.
    std::string letto;
    if (const int e = LeggiFinoA(fs, f.fd, fine, dati.size() + 1, letto))
        return fallito("rilettura: " + DescriviErrore(e));
    if (letto.size() > dati.size())
        return fallito("altre righe sono arrivate mentre scrivevo");
    if (letto != dati)
        return fallito("la riga riletta non è quella scritta");
    if (const int e = LeggiFinoA(fs, f.fd, inizioCoda, coda.size(), letto))
        return fallito("rilettura: " + DescriviErrore(e));
    if (letto != coda)
        return fallito("le righe prima della nostra sono cambiate mentre scrivevo");
    esito.ok = true;
    return esito;
}

} // namespace tastiella
