// Start-up of a large year, at each journal size (default 100,000 and
// 1,000,000 rows), each size in a fresh process:
//   - CompruebaTablas on the up-to-date year, beside its floor: raw sqlite3
//     opening every table file of the year and reading its schema once (what
//     any check of the files' schemas must at least do), their ratio and the
//     peak memory the check adds (VmHWM);
//   - the host program started as a user starts it, until its main window has
//     been shown and its first activation (year, settings, table check, closed
//     and pending states) has finished: wall time from the process start, and
//     the resident memory then;
// then the growth of each from one size to the next.
// Usage: bench_startup [journal rows ...] [--runs N]
// TM_PROGRAMA in the environment names another program folder to start the
// host from (a build kept aside, to compare in one run).
#include "../Cronometro.h"
#include "common/AnioPrueba.h"
#include "engine/Globales.h"
#include "engine/TblUtils.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Azar {
    unsigned long long s = 88172645463325252ull;
    unsigned siguiente() { s ^= s << 13; s ^= s >> 7; s ^= s << 17; return static_cast<unsigned>(s >> 11); }
    int hasta(int n) { return static_cast<int>(siguiente() % static_cast<unsigned>(n)); }
};

// A year of work: `filas` journal rows written straight into the journal.
void creaDiario(int filas)
{
    Azar azar;
    const int anio = Ejercicio.toInt();
    const char* operaciones[] = {"PCTEGRO", "PCTEGPO", "PCTEGCO", "PCTEIRD", "PCTEIIR", "NPI", "NPG", "MCTRFCR"};
    AnioPrueba::Relleno relleno;
    for (int i = 0; i < filas; ++i) {
        AnioPrueba::Apunte x;
        x.fecha = QDate(anio, 1, 1).addDays(azar.hasta(365)).toString(QStringLiteral("dd/MM/yyyy"));
        x.operacion = QLatin1String(operaciones[i % 8]);
        x.descripcion = QStringLiteral("Movimiento de prueba %1").arg(i + 1);
        x.partida = QStringLiteral("G1%1").arg(100000 + azar.hasta(800000));
        x.importeA = Importe::desdeCentimos(100 + azar.hasta(5000000)).aTexto();
        AnioPrueba::anota(x);
    }
    relleno.termina();
}

// The floor of the check: every table file of the year opened and its schema
// read once.
void leeEsquemas(const QString& carpeta)
{
    for (const QString& t : db::tableFiles(carpeta)) {
        const QString ruta = db::resolveTableFile(carpeta, t);
        sqlite3* s = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(ruta).constData(), &s, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(s, "SELECT type, name, tbl_name, sql FROM sqlite_schema", -1, &st, nullptr);
            while (st && sqlite3_step(st) == SQLITE_ROW) {
            }
            sqlite3_finalize(st);
        }
        sqlite3_close_v2(s);
    }
}

// One size in this process: prints a line the parent reads.
int UnTamano(int filas, int vueltas)
{
    // The year in use, with its journal, as after a year of work, in a
    // program folder with the host program beside the library.
    QTemporaryDir runtime;
    const QString anio = QString::number(QDate::currentDate().year());
    AnioPrueba ejercicio(anio);
    const QString programa = ejercicio.programa();
    const QString origen = qEnvironmentVariable("TM_PROGRAMA", QStringLiteral(TM_PROGRAM_DIR)) + u'/';
    QFile::copy(origen + QStringLiteral("Tesmar2"), programa + QStringLiteral("Tesmar2"));
    QFile(programa + QStringLiteral("Tesmar2")).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::link(origen + QStringLiteral("Tesmar2dll.so"), programa + QStringLiteral("Tesmar2dll.so"));
    EscribeIniAnio(programa, anio);
    QElapsedTimer t;
    t.start();
    creaDiario(filas);
    std::printf("journal: %d rows written in %.0f ms\n", filas, double(t.elapsed()));
    std::fflush(stdout);

    // The table check on the up-to-date year, on a fresh session each time as
    // at a start.
    std::vector<double> chequeo, suelo;
    long pico = 0;
    for (int i = 0; i < vueltas; ++i) {
        db::closeAll();
        const long base = MemoriaKb("VmRSS:");
        ReiniciaPico();
        QElapsedTimer c;
        c.start();
        CompruebaTablas();
        pico = std::max(pico, MemoriaKb("VmHWM:") - base);
        chequeo.push_back(double(c.nsecsElapsed()) / 1e6);
        db::closeAll();
        c.restart();
        leeEsquemas(RutaDatos);
        suelo.push_back(double(c.nsecsElapsed()) / 1e6);
    }
    db::closeAll();

    // The host program, as a user starts it, until the main window is up.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("TESMAR2_AUTOCIERRE"), QStringLiteral("1"));
    const QString tiempos = programa + QStringLiteral("tiempos.txt");
    env.insert(QStringLiteral("TESMAR2_TIEMPOS"), tiempos);
    std::vector<double> arranques;
    long memoria = 0;
    for (int i = 0; i < vueltas; ++i) {
        QFile::remove(tiempos);
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        const qint64 inicio = QDateTime::currentMSecsSinceEpoch();
        p.start(programa + QStringLiteral("Tesmar2"), {});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            std::fprintf(stderr, "the program did not end cleanly (exit code %d)\n", p.exitCode());
            return 1;
        }
        QFile f(tiempos);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "no timing written\n");
            return 1;
        }
        const QList<QByteArray> campos = f.readAll().trimmed().split(' ');
        arranques.push_back(double(campos.value(0).toLongLong() - inicio));
        memoria = std::max(memoria, campos.value(1).toLong());
    }
    // Microseconds and kB.
    std::printf("= %d %lld %lld %ld %lld %ld\n", filas, (long long)(mediana(chequeo) * 1000),
                (long long)(mediana(suelo) * 1000), pico, (long long)(mediana(arranques) * 1000), memoria);
    return 0;
}

struct Medida {
    int filas = 0;
    double chequeo = 0, suelo = 0;
    long pico = 0;
    double arranque = 0;
    long memoria = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const ArgumentosTamanos argumentos = LeeArgumentosTamanos(5);
    const QList<int>& tamanos = argumentos.tamanos;
    const int vueltas = argumentos.vueltas;
    if (argumentos.una > 0)
        return UnTamano(argumentos.una, vueltas);

    std::vector<Medida> medidas;
    for (int filas : tamanos) {
        const QList<QByteArray> c = EnProcesoNuevo(
            {QStringLiteral("--una"), QString::number(filas), QStringLiteral("--runs"), QString::number(vueltas)});
        const Medida m{c.value(0).toInt(), c.value(1).toLongLong() / 1000.0, c.value(2).toLongLong() / 1000.0,
                       c.value(3).toLong(), c.value(4).toLongLong() / 1000.0, c.value(5).toLong()};
        if (m.suelo <= 0) {
            std::printf("  the run failed\n");
            return 1;
        }
        std::printf("  CompruebaTablas %7.1f ms   floor (schemas read raw) %6.1f ms   ratio %.1f   peak +%.1f MB\n"
                    "  start to main window shown %6.0f ms   resident then %.1f MB\n",
                    m.chequeo, m.suelo, m.chequeo / m.suelo, m.pico / 1024.0, m.arranque, m.memoria / 1024.0);
        medidas.push_back(m);
    }
    for (size_t k = 1; k < medidas.size(); ++k) {
        const Medida& a = medidas[k - 1];
        const Medida& b = medidas[k];
        std::printf("growth %d -> %d rows (x%.1f): check x%.2f, its floor x%.2f, start x%.2f, resident %+.1f MB\n",
                    a.filas, b.filas, double(b.filas) / a.filas, b.chequeo / a.chequeo, b.suelo / a.suelo,
                    b.arranque / a.arranque, (b.memoria - a.memoria) / 1024.0);
    }
    return 0;
}
