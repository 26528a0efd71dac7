#pragma once
// What the list benchmarks time with: the median of the runs, a timer read
// in milliseconds, the process's memory, and raw sqlite3 reading every row
// of a query, the floor a list loaded eagerly would pay at least.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QFile>
#include <QString>
#include <sqlite3.h>
#include <algorithm>
#include <cstdio>
#include <vector>

inline double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// A field of /proc/self/status in kB: "VmRSS:" now, "VmHWM:" the peak
// (0 when it cannot be read).
inline long MemoriaKb(const char* campo)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith(campo))
            return l.mid(qsizetype(qstrlen(campo))).trimmed().split(' ').first().toLong();
    return 0;
}

// Resident memory of the process in MB: now ("VmRSS:") or its peak ("VmHWM:").
inline double MemoriaMB(const char* campo)
{
    const long kb = MemoriaKb(campo);
    return kb > 0 ? kb / 1024.0 : -1;
}

// Resident memory of the process now, in kB (0 when it cannot be read).
inline long ResidenteKb() { return MemoriaKb("VmRSS:"); }

// Starts a new peak: the kernel sets VmHWM back to the present VmRSS.
inline void ReiniciaPico()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Milliseconds to open `fichero` read-only and step through `consulta`,
// touching the bytes of column `columna` of each row so none is skipped
// (with -1, reading every column as text, as a reader of them all must).
inline double LecturaCruda(const QString& fichero, const char* consulta, int columna)
{
    QElapsedTimer r;
    r.start();
    sqlite3* s = nullptr;
    sqlite3_open_v2(QFile::encodeName(fichero).constData(), &s, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(s, consulta, -1, &st, nullptr);
    long bytes = 0;
    const int n = st ? sqlite3_column_count(st) : 0;
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        if (columna >= 0) {
            bytes += sqlite3_column_bytes(st, columna);
            continue;
        }
        for (int c = 0; c < n; ++c) {
            sqlite3_column_text(st, c);
            bytes += sqlite3_column_bytes(st, c);
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(s);
    (void)bytes;
    return ms(r);
}

// One measurement in a fresh process, so that its peak memory is its own:
// runs this program again with `args`, prints what it printed and gives the
// fields of its line "= ..." (none when it failed). The line holds whole
// numbers only: the process's locale may write a decimal comma.
inline QList<QByteArray> EnProcesoNuevo(const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), args);
    p.waitForFinished(-1);
    QList<QByteArray> campos;
    for (const QByteArray& l : p.readAllStandardOutput().split('\n')) {
        if (l.startsWith("= "))
            campos = l.mid(2).split(' ');
        else if (!l.isEmpty())
            std::printf("%s\n", l.constData());
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        campos.clear();
    return campos;
}

// The command line of a benchmark that measures each journal size in a fresh
// process: the sizes, "--runs N", "--una N" (the child's own size) and
// "--secciones".
struct ArgumentosTamanos {
    QList<int> tamanos;
    int vueltas = 1, una = 0;
    bool secciones = false;
};

inline ArgumentosTamanos LeeArgumentosTamanos(int vueltasPorDefecto)
{
    ArgumentosTamanos a;
    a.vueltas = vueltasPorDefecto;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            a.vueltas = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--una") && i + 1 < args.size())
            a.una = args[++i].toInt();
        else if (args[i] == QLatin1String("--secciones"))
            a.secciones = true;
        else if (args[i].toInt() > 0)
            a.tamanos << args[i].toInt();
    }
    if (a.tamanos.isEmpty())
        a.tamanos = {100000, 1000000};
    return a;
}
