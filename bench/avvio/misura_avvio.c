// SPDX-License-Identifier: GPL-3.0-or-later
/* Start-up of a program as a pupil sees it: from exec to the moment the X
 * server maps its first top-level window (optionally one whose title starts
 * with a given prefix). Prints one line:
 *
 *   ms=<wall ms> cpu=<ms of CPU, all threads> hwm=<VmHWM KiB> title=<title>
 *
 * With -r SECONDS the program is then left alone that long and the line also
 * carries idle=<% of one core> hwm_dopo=<VmHWM KiB>. With -k the program is
 * left running and its process id printed as pid=<pid>; otherwise it is
 * killed. Needs DISPLAY (Xvfb) and /proc/<pid>/task/<tid>/schedstat.
 *
 *   misura_avvio [-t PREFIX] [-r SECONDS] [-k] -- PROGRAM [ARGS...] */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double adesso(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* CPU time of each thread of the process so far, nanoseconds. */
enum { kMaxFili = 256 };
struct Fili {
    int n;
    long tid[kMaxFili];
    unsigned long long ns[kMaxFili];
};

static void leggi_fili(pid_t pid, struct Fili* fili)
{
    fili->n = 0;
    char percorso[64];
    snprintf(percorso, sizeof percorso, "/proc/%d/task", (int)pid);
    DIR* d = opendir(percorso);
    if (!d)
        return;
    struct dirent* e;
    while ((e = readdir(d)) && fili->n < kMaxFili) {
        if (e->d_name[0] == '.')
            continue;
        char file[320];
        snprintf(file, sizeof file, "/proc/%d/task/%s/schedstat", (int)pid, e->d_name);
        FILE* f = fopen(file, "r");
        if (!f)
            continue;
        unsigned long long ns = 0;
        if (fscanf(f, "%llu", &ns) == 1) {
            fili->tid[fili->n] = strtol(e->d_name, NULL, 10);
            fili->ns[fili->n] = ns;
            ++fili->n;
        }
        fclose(f);
    }
    closedir(d);
}

static unsigned long long cpu_ns(pid_t pid)
{
    struct Fili fili;
    leggi_fili(pid, &fili);
    unsigned long long totale = 0;
    for (int i = 0; i < fili.n; ++i)
        totale += fili.ns[i];
    return totale;
}

/* CPU spent between two readings by the threads alive at the second: a
 * thread that ended in between (a pool's worker expiring) takes its time
 * with it, and must not make the difference negative. */
static unsigned long long cpu_tra(const struct Fili* prima, const struct Fili* dopo)
{
    unsigned long long totale = 0;
    for (int i = 0; i < dopo->n; ++i) {
        unsigned long long base = 0;
        for (int j = 0; j < prima->n; ++j)
            if (prima->tid[j] == dopo->tid[i])
                base = prima->ns[j] <= dopo->ns[i] ? prima->ns[j] : dopo->ns[i];
        totale += dopo->ns[i] - base;
    }
    return totale;
}

static long vmhwm_kib(pid_t pid)
{
    char percorso[64];
    snprintf(percorso, sizeof percorso, "/proc/%d/status", (int)pid);
    FILE* f = fopen(percorso, "r");
    if (!f)
        return -1;
    char riga[256];
    long kib = -1;
    while (fgets(riga, sizeof riga, f))
        if (sscanf(riga, "VmHWM: %ld", &kib) == 1)
            break;
    fclose(f);
    return kib;
}

static int titolo(Display* dpy, Window w, char* dove, size_t capienza)
{
    Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    Atom net = XInternAtom(dpy, "_NET_WM_NAME", False);
    Atom tipo;
    int formato;
    unsigned long n, resto;
    unsigned char* dati = NULL;
    dove[0] = '\0';
    if (XGetWindowProperty(dpy, w, net, 0, 1024, False, utf8, &tipo, &formato, &n, &resto, &dati) ==
            Success &&
        dati) {
        snprintf(dove, capienza, "%s", (char*)dati);
        XFree(dati);
        return 1;
    }
    char* nome = NULL;
    if (XFetchName(dpy, w, &nome) && nome) {
        snprintf(dove, capienza, "%s", nome);
        XFree(nome);
        return 1;
    }
    return 0;
}

static int nessun_errore(Display* dpy, XErrorEvent* e)
{
    (void)dpy;
    (void)e;
    return 0; /* a window may vanish between the event and the query */
}

int main(int argc, char** argv)
{
    const char* prefisso = NULL;
    double riposo = 0;
    int lascia = 0;
    int i = 1;
    for (; i < argc; ++i) {
        if (!strcmp(argv[i], "-t") && i + 1 < argc)
            prefisso = argv[++i];
        else if (!strcmp(argv[i], "-r") && i + 1 < argc)
            riposo = atof(argv[++i]);
        else if (!strcmp(argv[i], "-k"))
            lascia = 1;
        else if (!strcmp(argv[i], "--")) {
            ++i;
            break;
        } else
            break;
    }
    if (i >= argc) {
        fprintf(stderr, "usage: %s [-t PREFIX] [-r SECONDS] [-k] -- PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    Display* dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "no X display\n");
        return 2;
    }
    XSetErrorHandler(nessun_errore);
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XSync(dpy, False);

    const double t0 = adesso();
    const pid_t pid = fork();
    if (pid == 0) {
        /* Our output is the measurement alone; a child left running (-k)
         * must not hold it open either. */
        const int nulla = open("/dev/null", O_WRONLY);
        if (nulla >= 0)
            dup2(nulla, STDOUT_FILENO);
        execvp(argv[i], argv + i);
        _exit(127);
    }
    char nome[512] = "";
    double t1 = 0;
    const double limite = t0 + 30;
    while (!t1) {
        while (!t1 && XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type != MapNotify || ev.xmap.override_redirect)
                continue;
            const double quando = adesso();
            titolo(dpy, ev.xmap.window, nome, sizeof nome);
            if (prefisso && strncmp(nome, prefisso, strlen(prefisso)) != 0)
                continue;
            t1 = quando;
        }
        if (t1)
            break;
        int stato;
        if (waitpid(pid, &stato, WNOHANG) == pid) {
            fprintf(stderr, "%s ended before its window showed\n", argv[i]);
            return 1;
        }
        if (adesso() > limite) {
            fprintf(stderr, "%s showed no window within 30 s\n", argv[i]);
            kill(pid, SIGKILL);
            return 1;
        }
        struct pollfd p = {ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, 50);
    }
    const unsigned long long cpu = cpu_ns(pid);
    const long hwm = vmhwm_kib(pid);
    printf("ms=%.1f cpu=%.1f hwm=%ld", (t1 - t0) * 1000, cpu / 1e6, hwm);
    if (riposo > 0) {
        /* Let start-up finish (a tune loaded in the background, the first
         * paints), then measure a quiet stretch. */
        usleep(1000000);
        static struct Fili f0, f1;
        leggi_fili(pid, &f0);
        const double r0 = adesso();
        usleep((useconds_t)(riposo * 1e6));
        leggi_fili(pid, &f1);
        const double r1 = adesso();
        const long dopo = vmhwm_kib(pid);
        int stato;
        if (waitpid(pid, &stato, WNOHANG) == pid) {
            fprintf(stderr, "%s ended while idle (status %d)\n", argv[i], stato);
            return 1;
        }
        printf(" idle=%.3f hwm_dopo=%ld", 100.0 * (double)cpu_tra(&f0, &f1) / 1e9 / (r1 - r0),
               dopo);
    }
    if (lascia) {
        printf(" pid=%d", (int)pid);
    } else {
        kill(pid, SIGKILL);
        waitpid(pid, NULL, 0);
    }
    printf(" title=%s\n", nome);
    fflush(stdout);
    XCloseDisplay(dpy);
    return 0;
}
