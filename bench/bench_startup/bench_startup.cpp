// Start-up of a large year.
//   - the host program started as a user starts it, until its main window has
//     been shown and its first activation (year, settings, table check, closed
//     and pending states) has finished: wall time from the process start, and
//     the resident memory then;
//   - CompruebaTablas on the same, already up-to-date, year, beside its floor:
//     raw sqlite3 opening every table file of the year and reading its schema
//     once (what any check of the files' schemas must at least do).
// Usage: bench_startup [journal rows] [runs]
// TM_PROGRAMA in the environment names another program folder to start the
// host from (a build kept aside, to compare in one run).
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

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int filas = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int vueltas = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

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

    // The table check on the up-to-date year, on a fresh session each time as
    // at a start.
    std::vector<double> chequeo, suelo;
    for (int i = 0; i < vueltas; ++i) {
        db::closeAll();
        QElapsedTimer c;
        c.start();
        CompruebaTablas();
        chequeo.push_back(double(c.nsecsElapsed()) / 1e6);
        db::closeAll();
        c.restart();
        leeEsquemas(RutaDatos);
        suelo.push_back(double(c.nsecsElapsed()) / 1e6);
    }
    db::closeAll();
    std::printf("CompruebaTablas (up-to-date year): median %.1f ms, min %.1f ms | schemas read raw: %.1f ms | "
                "ratio %.1f\n", mediana(chequeo), *std::min_element(chequeo.begin(), chequeo.end()), mediana(suelo),
                mediana(chequeo) / mediana(suelo));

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
    std::printf("start to main window shown (%s): median %.0f ms, min %.0f ms\n",
                qPrintable(env.value(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"))), mediana(arranques),
                *std::min_element(arranques.begin(), arranques.end()));
    std::printf("resident memory then: %ld kB (%.1f MB)\n", memoria, memoria / 1024.0);
    return 0;
}
