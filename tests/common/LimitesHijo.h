#pragma once
// A child process of a test (a kill, a hostile file, a second program) gets
// bounds on its CPU time and memory, so one that loops or swells is stopped,
// never the test.
#include <QProcess>
#include <sys/resource.h>

namespace testutil {

inline void LimitaHijo(QProcess& hijo, rlim_t segundos, rlim_t gib)
{
    hijo.setChildProcessModifier([segundos, gib] {
        const rlimit cpu{segundos, segundos};
        setrlimit(RLIMIT_CPU, &cpu);
#ifndef __SANITIZE_ADDRESS__   // its shadow memory is far beyond any such bound
        const rlimit mem{gib << 30, gib << 30};
        setrlimit(RLIMIT_AS, &mem);
#else
        (void)gib;
#endif
    });
}

} // namespace testutil
