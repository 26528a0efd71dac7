#pragma once
// A cut of power for programs that start each other in sessions of their
// own: every process below one ancestor, stopped at once and then killed.
// Only raw system calls and fixed buffers: it also runs in a child between
// fork and exec.
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace corte {

// The counter file the cut maps, shared by every process of one run.
struct Compartido {
    std::atomic<int> pasos;   // steps taken so far
    int cortaEn;              // the step to stop before; 0: none
    pid_t raiz;               // the subreaper every process descends from
    std::atomic<int> cortado;
};

constexpr int kMaxProcesos = 32768;

struct Procesos {
    pid_t pid[kMaxProcesos];
    pid_t padre[kMaxProcesos];
    int n = 0;
};

// The parent named in /proc/<pid>/stat ("pid (name) state ppid ..."); 0 if unreadable.
inline pid_t PadreDe(const char* stat)
{
    char ruta[64] = "/proc/";
    int i = 6;
    for (const char* s = stat; *s && i < 50; ++s)
        ruta[i++] = *s;
    const char cola[] = "/stat";
    for (const char* s = cola; *s; ++s)
        ruta[i++] = *s;
    ruta[i] = 0;
    const int fd = ::open(ruta, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char b[512];
    const ssize_t n = ::read(fd, b, sizeof b - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    b[n] = 0;
    // The name may hold anything, parentheses too: the last ')' ends it.
    int fin = -1;
    for (int k = 0; k < n; ++k)
        if (b[k] == ')')
            fin = k;
    if (fin < 0 || fin + 4 >= n)
        return 0;
    return pid_t(std::atol(b + fin + 4));
}

inline void Lee(Procesos& p)
{
    p.n = 0;
    const int d = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0)
        return;
    alignas(8) char b[8192];
    for (;;) {
        const long n = ::syscall(SYS_getdents64, d, b, sizeof b);
        if (n <= 0)
            break;
        for (long o = 0; o < n;) {
            const unsigned short largo = *reinterpret_cast<unsigned short*>(b + o + 16);
            const char* nombre = b + o + 19;
            o += largo;
            if (*nombre < '1' || *nombre > '9' || p.n == kMaxProcesos)
                continue;
            p.pid[p.n] = pid_t(std::atol(nombre));
            p.padre[p.n] = PadreDe(nombre);
            ++p.n;
        }
    }
    ::close(d);
}

inline bool Desciende(const Procesos& p, int i, pid_t raiz)
{
    pid_t a = p.padre[i];
    for (int saltos = 0; a > 1 && saltos < 256; ++saltos) {
        if (a == raiz)
            return true;
        int j = 0;
        while (j < p.n && p.pid[j] != a)
            ++j;
        if (j == p.n)
            return false;
        a = p.padre[j];
    }
    return a == raiz;
}

// Stops every process below `raiz` but the caller, until no new one
// appears (a stopped one starts nothing), then kills them all. `raiz` must
// reap its orphans (a subreaper) and not reap during this: no pid named here
// is then reused.
inline void MataDescendientes(pid_t raiz)
{
    static Procesos p;
    static pid_t parados[kMaxProcesos];
    int n = 0;
    const pid_t yo = ::getpid();
    for (bool nuevo = true; nuevo;) {
        nuevo = false;
        Lee(p);
        for (int i = 0; i < p.n; ++i) {
            if (p.pid[i] == yo || !Desciende(p, i, raiz))
                continue;
            int k = 0;
            while (k < n && parados[k] != p.pid[i])
                ++k;
            if (k < n || n == kMaxProcesos)
                continue;
            ::kill(p.pid[i], SIGSTOP);
            parados[n++] = p.pid[i];
            nuevo = true;
        }
    }
    for (int k = 0; k < n; ++k)
        ::kill(parados[k], SIGKILL);
}

} // namespace corte
