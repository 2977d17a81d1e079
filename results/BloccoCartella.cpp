// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/BloccoCartella.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace tastiella {
namespace {

// Between two tries at the folder's lock file, at most; and how often its
// holder is looked at for the stale rule.
constexpr double kPausaMassima = 0.02;
constexpr double kIntervalloSguardo = 1.0;
// After taking over a stale lock by rewriting it, how long to wait before
// looking whether another waiter did the same.
constexpr double kPausaPresa = 0.2;

} // namespace

std::string DescriviErrore(int errore)
{
    // glibc's strerror hands out constant texts, and a buffer of each
    // thread's own for unknown numbers: safe on the delivery thread too.
    return std::string(std::strerror(errore)) + " (errno " + std::to_string(errore) + ")";
}

std::string DescriviTipo(TipoFile t)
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

namespace {

// A lock file's content, as written by this program or an older one
// ("HOST PROCESS TIME", without the identity).
struct Titolare {
    std::string macchina, identita;
    long processo = 0;
    long long quando = 0;
};

Titolare leggiTitolare(std::string_view contenuto)
{
    Titolare t;
    std::istringstream in{std::string(contenuto)};
    in >> t.macchina >> t.processo >> t.quando >> t.identita;
    return t;
}

std::string primaRiga(const std::string& s)
{
    return s.substr(0, s.find('\r'));
}

} // namespace

std::string BloccoCartella::contenutoAdesso()
{
    std::string c = fs_.macchina() + " " + std::to_string(fs_.processo()) + " " +
                    std::to_string(fs_.secondiEpoca());
    if (const std::string id = fs_.identita(); !id.empty())
        c += " " + id;
    return c + "\r\n";
}

// The whole content at offset 0, and nothing after it.
int BloccoCartella::scriviContenuto(int fd, const std::string& contenuto)
{
    int e = ScriviTuttoA(fs_, fd, contenuto, 0);
    if (!e)
        e = fs_.tronca(fd, static_cast<std::int64_t>(contenuto.size()));
    return e;
}

BloccoCartella::BloccoCartella(FileSistema& fs, std::filesystem::path file, double attesaMassima,
                               const std::atomic<bool>* fermata)
    : fs_(fs), file_(std::move(file))
{
    const std::string io = fs_.macchina();
    const std::string mia = fs_.identita();
    const double inizio = fs_.monotono();
    Sguardo sguardo;
    sguardo.vistoDa = inizio;
    double ultimoSguardo = inizio;
    double pausa = 0.001 + static_cast<double>(fs_.processo() % 7) * 0.0002;
    const auto rinuncia = [&](const std::string& perche) {
        motivo_ = file_.string() + ": " + perche;
    };
    const auto attendi = [&] {
        fs_.dormi(pausa);
        pausa = std::min(pausa * 2, kPausaMassima);
    };
    for (;;) {
        int e = 0;
        if (creaNostro(e))
            return;
        if (e != EEXIST) {
            rinuncia("il file di blocco non si può creare: " + DescriviErrore(e));
            return;
        }
        if (fermata && *fermata) {
            rinuncia("attesa interrotta: il programma si chiude");
            return;
        }
        // Held by someone. Who, is read only now and then: on a share
        // every look is a round trip the holder would have to wait for.
        const double adesso = fs_.monotono();
        if (!sguardo.primaVolta && adesso - ultimoSguardo < kIntervalloSguardo) {
            if (adesso - inizio > attesaMassima) {
                rinuncia("cartella bloccata da " + primaRiga(sguardo.visto));
                return;
            }
            attendi();
            continue;
        }
        ultimoSguardo = adesso;
        InfoFile i;
        if (fs_.infoNome(file_, i) == 0 && i.tipo != TipoFile::Regolare) {
            rinuncia("il file di blocco " + DescriviTipo(i.tipo));
            return;
        }
        std::string presente;
        if (!leggiPresente(presente)) {
            // Just released, or on its way out: a share keeps a removed
            // name until the remover's last handle on it is closed.
            if (adesso - inizio > attesaMassima) {
                rinuncia("il file di blocco non se ne va");
                return;
            }
            attendi();
            continue;
        }
        if (giudicaScaduto(presente, io, mia, sguardo)) {
            if (prendiScaduto(presente) || !motivo_.empty())
                return;
            // A share may keep the removed name a moment longer: the
            // next look comes after the usual interval, never in a loop.
            sguardo = Sguardo{};
            sguardo.vistoDa = ultimoSguardo = fs_.monotono();
            if (ultimoSguardo - inizio > attesaMassima) {
                rinuncia("blocco scaduto (" + primaRiga(presente) + ") che non se ne va");
                return;
            }
            fs_.dormi(pausa);
            continue;
        }
        if (fs_.monotono() - inizio > attesaMassima) {
            rinuncia("cartella bloccata da " + primaRiga(presente));
            return;
        }
        attendi();
    }
}

bool BloccoCartella::creaNostro(int& errore)
{
    int fd = -1;
    errore = fs_.apri(file_, Apertura::CreaEsclusivo, 0664, fd);
    if (errore != 0)
        return false;
    // The content is for the teacher and the stale rule; the name is the
    // lock. One that cannot even be written (a full disk) is no lock of
    // ours: left, it would read as taken by somebody else.
    contenuto_ = contenutoAdesso();
    if (const int e = scriviContenuto(fd, contenuto_)) {
        fs_.chiudi(fd);
        fs_.rimuovi(file_);
        errore = e;
        return false;
    }
    fs_.chiudi(fd);
    scrittoA_ = fs_.monotono();
    preso_ = true;
    return true;
}

bool BloccoCartella::leggiPresente(std::string& presente)
{
    int lf = -1;
    const int e = fs_.apri(file_, Apertura::Lettura, 0, lf);
    if (e == ENOENT)
        return false;
    if (e == 0) {
        LeggiFinoA(fs_, lf, 0, 256, presente);
        fs_.chiudi(lf);
    } else {
        presente = "? (" + DescriviErrore(e) + ")";
    }
    return true;
}

bool BloccoCartella::giudicaScaduto(const std::string& presente, const std::string& io,
                                    const std::string& mia, Sguardo& s)
{
    const double ora = fs_.monotono();
    bool scaduto = false;
    bool vivoQui = false;
    const Titolare t = leggiTitolare(presente);
    if (t.macchina == io && !mia.empty() && t.identita == mia && t.processo > 0 &&
        t.processo != fs_.processo()) {
        if (!fs_.processoVivo(t.processo)) {
            scaduto = true;
        } else {
            const long long eta = fs_.secondiEpoca() - t.quando;
            vivoQui = t.quando > 0 && eta >= 0 && eta < kVitaBloccoVivo;
        }
    }
    if (s.primaVolta || presente != s.visto) {
        s.visto = presente;
        s.vistoDa = ora;
        s.primaVolta = false;
    } else if (!vivoQui &&
               ora - s.vistoDa >= (presente.empty() ? kScadenzaVuoto : kScadenzaBlocco)) {
        scaduto = true;
    }
    return scaduto;
}

// A lock judged stale goes, only if it is still the very lock judged:
// removed, or, where its owner alone may remove it (a sticky folder), taken
// over by writing our content into it under the file's own lock. True when
// it is ours now; false with motivo_ empty to look again, or with the reason.
bool BloccoCartella::prendiScaduto(const std::string& presente)
{
    int fd = -1;
    if (fs_.apri(file_, Apertura::Lettura, 0, fd) != 0)
        return false;
    std::string ancora;
    LeggiFinoA(fs_, fd, 0, 256, ancora);
    fs_.chiudi(fd);
    if (ancora != presente)
        return false;
    const int r = fs_.rimuovi(file_);
    if (r == 0 || r == ENOENT)
        return false;
    if (r != EPERM && r != EACCES) {
        motivo_ = file_.string() + ": blocco scaduto (" + primaRiga(presente) +
                  ") che non posso togliere: " + DescriviErrore(r);
        return false;
    }
    if (const int e = fs_.apri(file_, Apertura::Scrittura, 0, fd); e != 0) {
        motivo_ = file_.string() + ": blocco scaduto (" + primaRiga(presente) +
                  ") che non posso togliere né riscrivere: " + DescriviErrore(e);
        return false;
    }
    bool preso = false;
    InfoFile i;
    if (fs_.info(fd, i) == 0 && i.tipo == TipoFile::Regolare && i.nomi == 1 &&
        fs_.provaBlocco(fd) == 0) {
        LeggiFinoA(fs_, fd, 0, 256, ancora);
        if (ancora == presente) {
            contenuto_ = contenutoAdesso();
            preso = scriviContenuto(fd, contenuto_) == 0 && fs_.sincronizza(fd) == 0;
        }
        fs_.sblocca(fd);
    }
    fs_.chiudi(fd);
    if (!preso)
        return false;
    // Where file locks stay on each machine, two waiters may take it over at
    // once: the later content wins, and each looks again after a moment.
    fs_.dormi(kPausaPresa);
    std::string perche;
    scrittoA_ = fs_.monotono();
    preso_ = true;
    preso_ = ancoraNostro(perche);
    return preso_;
}

bool BloccoCartella::ancoraNostro(std::string& perche)
{
    if (!preso_) {
        perche = file_.string() + ": il blocco della cartella non è nostro";
        return false;
    }
    int fd = -1;
    std::string presente;
    const int e = fs_.apri(file_, Apertura::Lettura, 0, fd);
    if (e == 0) {
        LeggiFinoA(fs_, fd, 0, 256, presente);
        fs_.chiudi(fd);
    }
    if (e != 0 || presente != contenuto_) {
        preso_ = false;
        perche = file_.string() + ": il blocco della cartella è stato preso da " +
                 (e == 0 ? primaRiga(presente) : DescriviErrore(e)) +
                 " mentre lo tenevo: non scrivo";
        return false;
    }
    if (fs_.monotono() - scrittoA_ < kRinnovoBlocco)
        return true;
    // Renewed in place: a content that changes is what tells a waiter that
    // its holder still works.
    const std::string nuovo = contenutoAdesso();
    int ew = fs_.apri(file_, Apertura::Scrittura, 0, fd);
    if (ew == 0) {
        InfoFile i;
        ew = fs_.info(fd, i);
        if (!ew && (i.tipo != TipoFile::Regolare || i.nomi != 1))
            ew = EINVAL;
        if (!ew)
            ew = scriviContenuto(fd, nuovo);
        fs_.chiudi(fd);
    }
    if (ew) {
        preso_ = false;
        perche =
            file_.string() + ": il blocco della cartella non si rinnova: " + DescriviErrore(ew);
        return false;
    }
    contenuto_ = nuovo;
    scrittoA_ = fs_.monotono();
    return true;
}

BloccoCartella::~BloccoCartella()
{
    if (!preso_)
        return;
    try {
        // Taken from us as stale meanwhile? Then it is someone else's now.
        std::string presente;
        int fd = -1;
        if (fs_.apri(file_, Apertura::Lettura, 0, fd) != 0)
            return;
        LeggiFinoA(fs_, fd, 0, 256, presente);
        fs_.chiudi(fd);
        if (presente != contenuto_)
            return;
        const int r = fs_.rimuovi(file_);
        if (r != EPERM && r != EACCES)
            return;
        // Another account's file in a sticky folder: emptied, which the next
        // writer takes for released after a moment.
        if (fs_.apri(file_, Apertura::Scrittura, 0, fd) != 0)
            return;
        if (fs_.provaBlocco(fd) == 0) {
            LeggiFinoA(fs_, fd, 0, 256, presente);
            if (presente == contenuto_)
                fs_.tronca(fd, 0);
            fs_.sblocca(fd);
        }
        fs_.chiudi(fd);
    } catch (...) {
        // A destructor on the delivery path: what is left is a stale lock,
        // which the next writer breaks.
    }
}

} // namespace tastiella
