// SPDX-License-Identifier: GPL-3.0-or-later
/* What a program sends to the X server and how often it waits for it: a
 * proxy that a program's DISPLAY points at, relaying every connection to the
 * real server (file descriptors passed along, so MIT-SHM and DRI3 work as
 * they would) and reading the protocol on the way.
 *
 *   spia_x -d :REAL -l :PROXY -o LOG      relay until SIGTERM or SIGINT
 *   spia_x --adesso                       the monotonic clock now, seconds
 *   spia_x --riassumi LOG PID T0 T1       totals of PID's bursts in [T0, T1]
 *
 * The log has one line per burst of a connection (traffic with no pause of
 * 2 ms or more, so at 60 frames a second a frame is a burst):
 *
 *   B pid t0 t1 c2s s2c requests replies waits images image_bytes shm_puts
 *     copies composites
 *
 * c2s/s2c are bytes each way; a wait is a reply to the last request the
 * client had sent, that is a client stopped until the server answered (a
 * round trip: XSync, xcb_get_input_focus and the like); images are PutImage
 * and MIT-SHM PutImage requests, image_bytes what they carry through the
 * socket; copies are CopyArea; composites RENDER Composite requests. When a
 * connection ends, lines "R pid request count bytes" give its whole
 * history by request. Times are CLOCK_MONOTONIC, as --adesso prints it. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

static double adesso(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

enum { kMaxConn = 64, kMaxFd = 16, kBuf = 1 << 18, kMaxEst = 32 };
static const double kPausa = 0.002;

/* One direction of a connection: bytes not yet parsed into whole messages. */
struct Flusso {
    unsigned char* dati;
    size_t n;
    size_t salta; /* bytes of a message already read whose rest is not kept */
    int setup;    /* the connection set-up still to read */
};

struct Conn {
    int client, server;
    int pid;
    int grande; /* big-endian client */
    struct Flusso c2s, s2c;
    uint32_t seq;       /* requests sent so far */
    uint32_t ultima;    /* sequence of the last request */
    uint16_t attesa[8]; /* sequences of QueryExtension requests in flight */
    char attesaNome[8][32];
    int nAttese;
    /* major opcodes of extensions, by name */
    int shm, render;
    char est[kMaxEst][32];
    int estOp[kMaxEst];
    int nEst;
    /* the burst being counted */
    int inCorso;
    double t0, t1;
    unsigned long long cByte, sByte, richieste, risposte, attese, immagini, byteImm, shmPut, copie,
        composite;
    /* whole history by major opcode (and extension minor for a few) */
    unsigned long long perOp[256], bytePerOp[256];
};

static struct Conn* conn[kMaxConn];
static FILE* registro;
static volatile sig_atomic_t fine;

static void smetti(int s)
{
    (void)s;
    fine = 1;
}

static uint16_t u16(const struct Conn* c, const unsigned char* p)
{
    return c->grande ? (uint16_t)(p[0] << 8 | p[1]) : (uint16_t)(p[1] << 8 | p[0]);
}
static uint32_t u32(const struct Conn* c, const unsigned char* p)
{
    return c->grande ? (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]
                     : (uint32_t)p[3] << 24 | (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
}

static void chiudi_raffica(struct Conn* c)
{
    if (!c->inCorso)
        return;
    fprintf(registro, "B %d %.6f %.6f %llu %llu %llu %llu %llu %llu %llu %llu %llu %llu\n", c->pid,
            c->t0, c->t1, c->cByte, c->sByte, c->richieste, c->risposte, c->attese, c->immagini,
            c->byteImm, c->shmPut, c->copie, c->composite);
    c->inCorso = 0;
    c->cByte = c->sByte = c->richieste = c->risposte = c->attese = 0;
    c->immagini = c->byteImm = c->shmPut = c->copie = c->composite = 0;
}

static void traffico(struct Conn* c, double t)
{
    if (!c->inCorso) {
        c->inCorso = 1;
        c->t0 = t;
    }
    c->t1 = t;
}

static const char* nome_op(const struct Conn* c, int op, char* buf, size_t n)
{
    static const char* noti[128] = {
        [1] = "CreateWindow",
        [2] = "ChangeWindowAttributes",
        [3] = "GetWindowAttributes",
        [8] = "MapWindow",
        [12] = "ConfigureWindow",
        [14] = "GetGeometry",
        [15] = "QueryTree",
        [16] = "InternAtom",
        [18] = "ChangeProperty",
        [20] = "GetProperty",
        [38] = "QueryPointer",
        [42] = "SetInputFocus",
        [43] = "GetInputFocus",
        [53] = "CreatePixmap",
        [54] = "FreePixmap",
        [55] = "CreateGC",
        [56] = "ChangeGC",
        [59] = "SetClipRectangles",
        [60] = "FreeGC",
        [61] = "ClearArea",
        [62] = "CopyArea",
        [70] = "PolyFillRectangle",
        [72] = "PutImage",
        [73] = "GetImage",
        [98] = "QueryExtension",
    };
    if (op < 128) {
        snprintf(buf, n, "%s", noti[op] ? noti[op] : "core");
        if (!noti[op])
            snprintf(buf, n, "core%d", op);
        return buf;
    }
    for (int i = 0; i < c->nEst; ++i)
        if (c->estOp[i] == op) {
            snprintf(buf, n, "%s", c->est[i]);
            return buf;
        }
    snprintf(buf, n, "ext%d", op);
    return buf;
}

/* Past a message of `lunghezza` bytes at `i`; when only its start is in,
 * its rest is skipped as it arrives. */
static size_t oltre(struct Flusso* f, size_t i, size_t lunghezza)
{
    if (f->n - i >= lunghezza)
        return i + lunghezza;
    f->salta = lunghezza - (f->n - i);
    return f->n;
}

/* Drops the `i` bytes read from the front. */
static void consuma(struct Flusso* f, size_t i)
{
    memmove(f->dati, f->dati + i, f->n - i);
    f->n -= i;
}

/* Whole requests at the front of the client's stream. */
static void leggi_richieste(struct Conn* c)
{
    struct Flusso* f = &c->c2s;
    size_t i = 0;
    if (f->setup) {
        if (f->n < 12)
            return;
        c->grande = f->dati[0] == 'B';
        const size_t nome = u16(c, f->dati + 6), dati = u16(c, f->dati + 8);
        const size_t tutto = 12 + ((nome + 3) & ~3u) + ((dati + 3) & ~3u);
        if (f->n < tutto)
            return;
        i = tutto;
        f->setup = 0;
    }
    while (f->n - i >= 4) {
        const unsigned char* p = f->dati + i;
        size_t lunghezza = (size_t)u16(c, p + 2) * 4;
        if (lunghezza == 0) { /* BIG-REQUESTS */
            if (f->n - i < 8)
                break;
            lunghezza = (size_t)u32(c, p + 4) * 4;
        }
        if (lunghezza < 4)
            break;
        /* A message is read once its first 64 bytes are in: the rest of a
         * large image is skipped rather than kept. */
        const size_t serve = lunghezza < 64 ? lunghezza : 64;
        if (f->n - i < serve)
            break;
        const int op = p[0];
        c->seq++;
        c->ultima = c->seq;
        c->richieste++;
        c->perOp[op]++;
        c->bytePerOp[op] += lunghezza;
        if (op == 72) {
            c->immagini++;
            c->byteImm += lunghezza;
        } else if (op == 62) {
            c->copie++;
        } else if (op == 98 && c->nAttese < 8 && lunghezza >= 8) {
            const size_t n = u16(c, p + 4);
            const size_t k = n < 31 ? n : 31;
            if (8 + k <= lunghezza) {
                memcpy(c->attesaNome[c->nAttese], p + 8, k);
                c->attesaNome[c->nAttese][k] = 0;
                c->attesa[c->nAttese++] = (uint16_t)c->seq;
            }
        } else if (c->shm && op == c->shm && p[1] == 3) {
            c->immagini++;
            c->shmPut++;
            c->byteImm += lunghezza;
        } else if (c->render && op == c->render && p[1] == 8) {
            c->composite++;
        }
        i = oltre(f, i, lunghezza);
    }
    consuma(f, i);
}

/* Whole replies, events and errors at the front of the server's stream. */
static void leggi_risposte(struct Conn* c)
{
    struct Flusso* f = &c->s2c;
    size_t i = 0;
    if (f->setup) {
        if (f->n < 8)
            return;
        const size_t tutto = 8 + (size_t)u16(c, f->dati + 6) * 4;
        if (f->n < tutto)
            return;
        i = tutto;
        f->setup = 0;
    }
    while (f->n - i >= 32) {
        const unsigned char* p = f->dati + i;
        size_t lunghezza = 32;
        const int tipo = p[0] & 0x7f;
        if (tipo == 1 || tipo == 35)
            lunghezza += (size_t)u32(c, p + 4) * 4;
        if (tipo == 1) {
            const uint16_t seq = u16(c, p + 2);
            c->risposte++;
            if (seq == (uint16_t)c->ultima)
                c->attese++;
            for (int k = 0; k < c->nAttese; ++k) {
                if (c->attesa[k] != seq)
                    continue;
                if (p[8] && c->nEst < kMaxEst) {
                    memcpy(c->est[c->nEst], c->attesaNome[k], 32);
                    c->estOp[c->nEst++] = p[9];
                    if (!strcmp(c->attesaNome[k], "MIT-SHM"))
                        c->shm = p[9];
                    if (!strcmp(c->attesaNome[k], "RENDER"))
                        c->render = p[9];
                }
                c->attesa[k] = c->attesa[--c->nAttese];
                memcpy(c->attesaNome[k], c->attesaNome[c->nAttese], 32);
                break;
            }
        }
        i = oltre(f, i, lunghezza);
    }
    consuma(f, i);
}

static void chiudi(int k)
{
    struct Conn* c = conn[k];
    chiudi_raffica(c);
    char nome[40];
    for (int op = 0; op < 256; ++op)
        if (c->perOp[op])
            fprintf(registro, "R %d %s %llu %llu\n", c->pid, nome_op(c, op, nome, sizeof nome),
                    c->perOp[op], c->bytePerOp[op]);
    fflush(registro);
    close(c->client);
    close(c->server);
    free(c->c2s.dati);
    free(c->s2c.dati);
    free(c);
    conn[k] = NULL;
}

/* Moves what one end has to the other, with any file descriptors; 0 when
 * that end closed. */
static int passa(struct Conn* c, int da, int a, struct Flusso* f)
{
    unsigned char buf[65536];
    char controllo[CMSG_SPACE(sizeof(int) * kMaxFd)];
    struct iovec v = {buf, sizeof buf};
    struct msghdr m = {0};
    m.msg_iov = &v;
    m.msg_iovlen = 1;
    m.msg_control = controllo;
    m.msg_controllen = sizeof controllo;
    const ssize_t n = recvmsg(da, &m, MSG_CMSG_CLOEXEC);
    if (n <= 0)
        return n < 0 && (errno == EINTR || errno == EAGAIN);
    int fds[kMaxFd];
    int nfd = 0;
    for (struct cmsghdr* h = CMSG_FIRSTHDR(&m); h; h = CMSG_NXTHDR(&m, h))
        if (h->cmsg_level == SOL_SOCKET && h->cmsg_type == SCM_RIGHTS) {
            const int k = (int)((h->cmsg_len - CMSG_LEN(0)) / sizeof(int));
            for (int j = 0; j < k && nfd < kMaxFd; ++j)
                memcpy(&fds[nfd++], CMSG_DATA(h) + j * sizeof(int), sizeof(int));
        }
    size_t fatto = 0;
    while (fatto < (size_t)n) {
        struct iovec w = {buf + fatto, (size_t)n - fatto};
        struct msghdr s = {0};
        char cs[CMSG_SPACE(sizeof(int) * kMaxFd)];
        s.msg_iov = &w;
        s.msg_iovlen = 1;
        if (nfd && fatto == 0) {
            s.msg_control = cs;
            s.msg_controllen = CMSG_SPACE(sizeof(int) * nfd);
            struct cmsghdr* h = CMSG_FIRSTHDR(&s);
            h->cmsg_level = SOL_SOCKET;
            h->cmsg_type = SCM_RIGHTS;
            h->cmsg_len = CMSG_LEN(sizeof(int) * nfd);
            memcpy(CMSG_DATA(h), fds, sizeof(int) * nfd);
        }
        const ssize_t w_ = sendmsg(a, &s, MSG_NOSIGNAL);
        if (w_ < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN) {
                struct pollfd q = {a, POLLOUT, 0};
                poll(&q, 1, 1000);
                continue;
            }
            break;
        }
        fatto += (size_t)w_;
    }
    for (int j = 0; j < nfd; ++j)
        close(fds[j]);
    size_t via = 0;
    if (f->salta) {
        via = f->salta < (size_t)n ? f->salta : (size_t)n;
        f->salta -= via;
    }
    if (f->n + (size_t)n - via > kBuf) /* not a protocol stream we can follow */
        f->n = 0;
    memcpy(f->dati + f->n, buf + via, (size_t)n - via);
    f->n += (size_t)n - via;
    traffico(c, adesso());
    if (f == &c->c2s) {
        c->cByte += (unsigned long long)n;
        leggi_richieste(c);
    } else {
        c->sByte += (unsigned long long)n;
        leggi_risposte(c);
    }
    return 1;
}

static int presa_unix(const char* percorso, int ascolta)
{
    const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_un a = {.sun_family = AF_UNIX};
    snprintf(a.sun_path, sizeof a.sun_path, "%s", percorso);
    if (ascolta) {
        unlink(percorso);
        if (bind(s, (struct sockaddr*)&a, sizeof a) < 0 || listen(s, 16) < 0) {
            perror(percorso);
            exit(1);
        }
    } else if (connect(s, (struct sockaddr*)&a, sizeof a) < 0) {
        close(s);
        return -1;
    }
    return s;
}

static int numero(const char* display)
{
    const char* p = strchr(display, ':');
    return p ? atoi(p + 1) : -1;
}

static int riassumi(const char* log, int pid, double t0, double t1)
{
    FILE* f = fopen(log, "r");
    if (!f) {
        perror(log);
        return 1;
    }
    char riga[512];
    unsigned long long tot[10] = {0}, raffiche = 0, conImmagini = 0;
    while (fgets(riga, sizeof riga, f)) {
        int p;
        double a, b;
        unsigned long long v[10];
        if (sscanf(riga, "B %d %lf %lf %llu %llu %llu %llu %llu %llu %llu %llu %llu %llu", &p, &a,
                   &b, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9]) != 13)
            continue;
        if (p != pid || a < t0 || a >= t1)
            continue;
        for (int k = 0; k < 10; ++k)
            tot[k] += v[k];
        raffiche++;
        if (v[5] || v[8] || v[9])
            conImmagini++;
    }
    fclose(f);
    printf("c2s=%llu s2c=%llu requests=%llu replies=%llu waits=%llu images=%llu "
           "image_bytes=%llu shm_puts=%llu copies=%llu composites=%llu bursts=%llu "
           "picture_bursts=%llu\n",
           tot[0], tot[1], tot[2], tot[3], tot[4], tot[5], tot[6], tot[7], tot[8], tot[9], raffiche,
           conImmagini);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 2 && !strcmp(argv[1], "--adesso")) {
        printf("%.6f\n", adesso());
        return 0;
    }
    if (argc == 6 && !strcmp(argv[1], "--riassumi"))
        return riassumi(argv[2], atoi(argv[3]), atof(argv[4]), atof(argv[5]));
    const char *vero = NULL, *finto = NULL, *log = NULL;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!strcmp(argv[i], "-d"))
            vero = argv[i + 1];
        else if (!strcmp(argv[i], "-l"))
            finto = argv[i + 1];
        else if (!strcmp(argv[i], "-o"))
            log = argv[i + 1];
    }
    if (!vero || !finto || !log || numero(vero) < 0 || numero(finto) < 0) {
        fprintf(stderr,
                "usage: %s -d :REAL -l :PROXY -o LOG | --adesso | --riassumi LOG PID "
                "T0 T1\n",
                argv[0]);
        return 2;
    }
    registro = fopen(log, "w");
    if (!registro) {
        perror(log);
        return 1;
    }
    char percorsoVero[108], percorsoFinto[108];
    snprintf(percorsoVero, sizeof percorsoVero, "/tmp/.X11-unix/X%d", numero(vero));
    snprintf(percorsoFinto, sizeof percorsoFinto, "/tmp/.X11-unix/X%d", numero(finto));
    const int ascolto = presa_unix(percorsoFinto, 1);
    struct sigaction sa = {0};
    sa.sa_handler = smetti;
    sigaction(SIGTERM, &sa, NULL);
    sigaction(SIGINT, &sa, NULL);
    printf("ready\n");
    fflush(stdout);

    while (!fine) {
        struct pollfd q[1 + 2 * kMaxConn];
        int chi[1 + 2 * kMaxConn];
        int n = 0;
        q[n++] = (struct pollfd){ascolto, POLLIN, 0};
        double prossima = 1e30;
        for (int k = 0; k < kMaxConn; ++k) {
            if (!conn[k])
                continue;
            chi[n] = k;
            q[n++] = (struct pollfd){conn[k]->client, POLLIN, 0};
            chi[n] = k;
            q[n++] = (struct pollfd){conn[k]->server, POLLIN, 0};
            if (conn[k]->inCorso && conn[k]->t1 + kPausa < prossima)
                prossima = conn[k]->t1 + kPausa;
        }
        int attesa = -1;
        if (prossima < 1e29) {
            const double d = prossima - adesso();
            attesa = d <= 0 ? 0 : (int)(d * 1000) + 1;
        }
        if (poll(q, (nfds_t)n, attesa) < 0 && errno != EINTR)
            break;
        const double t = adesso();
        if (q[0].revents & POLLIN) {
            const int s = accept4(ascolto, NULL, NULL, SOCK_CLOEXEC);
            int k = 0;
            while (k < kMaxConn && conn[k])
                ++k;
            const int srv = s >= 0 ? presa_unix(percorsoVero, 0) : -1;
            if (s >= 0 && (k == kMaxConn || srv < 0)) {
                close(s);
                if (srv >= 0)
                    close(srv);
            } else if (s >= 0) {
                struct Conn* c = calloc(1, sizeof *c);
                c->client = s;
                c->server = srv;
                c->c2s.dati = malloc(kBuf);
                c->s2c.dati = malloc(kBuf);
                c->c2s.setup = c->s2c.setup = 1;
                struct ucred cr;
                socklen_t l = sizeof cr;
                c->pid = getsockopt(s, SOL_SOCKET, SO_PEERCRED, &cr, &l) == 0 ? cr.pid : 0;
                conn[k] = c;
            }
        }
        /* The client's side first: a reply counts as awaited only when the
         * client has sent nothing after the request. */
        for (int i = 1; i < n; ++i) {
            const int k = chi[i];
            if (!conn[k] || !(q[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            struct Conn* c = conn[k];
            const int dalClient = q[i].fd == c->client;
            if (!passa(c, q[i].fd, dalClient ? c->server : c->client,
                       dalClient ? &c->c2s : &c->s2c))
                chiudi(k);
        }
        for (int k = 0; k < kMaxConn; ++k)
            if (conn[k] && conn[k]->inCorso && t - conn[k]->t1 >= kPausa)
                chiudi_raffica(conn[k]);
    }
    for (int k = 0; k < kMaxConn; ++k)
        if (conn[k])
            chiudi(k);
    unlink(percorsoFinto);
    fclose(registro);
    return 0;
}
