// Backup and restore of a large year.
//   - "Crear Copia" (the archive in the temporary folder, then copied into the
//     backup folder) beside `zip -r -1` of the same year folder (the fastest
//     level, as ours);
//   - "Restaurar Copia" (copy, test, extraction, the year folder swapped and
//     the tables checked) beside `unzip` of the same archive;
//   - the sizes of both archives and of the folder.
// Usage: bench_copias [journal rows] [runs]
#include "backup/CopiaSeguridad.h"
#include "engine/Globales.h"
#include "core/services/ServiciosConsola.h"
#include "engine/TblUtils.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

void escribe(const QString& ruta, const QByteArray& texto)
{
    QFile f(ruta);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(texto);
}

// A year's journal: dates, lines, descriptions and amounts that vary as real ones do.
void llenaDiario(int filas)
{
    unsigned long long s = 0x9E3779B97F4A7C15ull;
    auto azar = [&](unsigned n) { s ^= s << 13; s ^= s >> 7; s ^= s << 17; return unsigned(s >> 11) % n; };
    const int anio = Ejercicio.toInt();
    db::Transaction tx(RutaDatos);
    db::Query q(RutaDatos, QStringLiteral("INSERT INTO ASIENTOS (REGISTRO, PARTIDA, OPERACION, DESCRIPCION, FECHAA, "
                                          "IMPORTEA, TERCERO, EJERCICIO) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    static const char* const ops[] = {"PCTEGRO", "PCTEGPO", "PCTEIRD", "NPI", "NPG", "MCTRFCR"};
    for (int i = 1; i <= filas; ++i) {
        q.clearBindings();
        q.addBind(i);
        q.addBind(QStringLiteral("G%1").arg(1000000 + azar(8000000)).left(7));
        q.addBind(QString::fromLatin1(ops[i % 6]));
        q.addBind(QStringLiteral("Factura %1 del proveedor %2").arg(azar(99999)).arg(azar(500)));
        q.addBind(QDate(anio, 1, 1).addDays(int(azar(365))));
        q.addBind(Importe::desdeCentimos(100 + azar(5000000)).aTexto());
        q.addBind(QStringLiteral("%1").arg(azar(500), 10, 10, QLatin1Char('0')));
        q.addBind(Ejercicio);
        q.exec();
    }
    tx.commit();
}

qint64 tamano(const QString& ruta)
{
    if (QFileInfo(ruta).isFile())
        return QFileInfo(ruta).size();
    qint64 t = 0;
    QDirIterator it(ruta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        t += QFileInfo(it.next()).size();
    return t;
}

double mide(const std::function<bool()>& f, int vueltas, bool* ok)
{
    std::vector<double> v;
    for (int i = 0; i < vueltas; ++i) {
        QElapsedTimer t;
        t.start();
        if (!f())
            *ok = false;
        v.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool ejecuta(const QString& programa, const QStringList& args, const QString& dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(programa, args);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int filas = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int vueltas = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (zip.isEmpty() || unzip.isEmpty()) {
        std::fprintf(stderr, "zip and unzip are needed (scripts/install-deps.sh)\n");
        return 1;
    }

    ServiciosConsola ui;   // every question answered "Aceptar"
    EstableceUi(&ui);
    QTemporaryDir tmp, copias, otro;
    const QString programa = tmp.path() + QStringLiteral("/");
    QDir().mkpath(programa + QStringLiteral("BASES"));
    for (const QString& f : QDir(QStringLiteral(TM_PROGRAM_DIR "/BASES")).entryList(QDir::Files | QDir::Hidden))
        QFile::copy(QStringLiteral(TM_PROGRAM_DIR "/BASES/") + f, programa + QStringLiteral("BASES/") + f);
    escribe(programa + QStringLiteral("CONFIG.INI"), "[Datos]\r\nPathCopias=" + copias.path().toUtf8() + "/\r\n");
    PonRutaPrograma(programa);
    PonEntidad(QStringLiteral("AYUNTAMIENTO DE PRUEBA"), QString(), QString(), QString());
    PonEjercicio(QStringLiteral("2012"));
    QDir().mkpath(RutaDatos);
    escribe(RutaDatos + QStringLiteral("DATOS.INI"), "[Datos]\r\nAlcalde=SR. ALCALDE-PRESIDENTE\r\n");
    CompruebaTablas();
    llenaDiario(filas);
    db::closeAll();
    const qint64 carpeta = tamano(RutaDatos);

    bool ok = true;
    auto tarea = [&](int modo) {
        return [&, modo] {
            TBackup f;
            f.Modo = modo;
            if (!f.Prepara())
                return false;
            f.BtnAceptarClick();
            return f.Resultado == CopiaCorrecta;
        };
    };
    const QString anio = QStringLiteral("2012");
    const QString nuestro = copias.path() + QStringLiteral("/2012.kx2bkp");
    const QString suyo = otro.path() + QStringLiteral("/2012.zip");
    const double copia = mide(tarea(1), vueltas, &ok);
    const double zipt = mide([&] {
        QFile::remove(suyo);
        return ejecuta(zip, {QStringLiteral("-q"), QStringLiteral("-1"), QStringLiteral("-r"), suyo, anio}, programa);
    }, vueltas, &ok);
    const double restaura = mide(tarea(2), vueltas, &ok);
    const QString destino = otro.path() + QStringLiteral("/fuera");
    const double unzipt = mide([&] {
        QDir(destino).removeRecursively();
        return ejecuta(unzip, {QStringLiteral("-q"), QStringLiteral("-o"), suyo, QStringLiteral("-d"), destino}, programa);
    }, vueltas, &ok);
    if (!ok) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    std::printf("year of %d journal rows: %.1f MB of tables and files\n", filas, carpeta / 1048576.0);
    std::printf("backup  (Crear Copia):     median %7.0f ms | zip -r -1: %7.0f ms | ratio %.2f\n", copia, zipt,
                copia / zipt);
    std::printf("restore (Restaurar Copia): median %7.0f ms | unzip:     %7.0f ms | ratio %.2f\n", restaura, unzipt,
                restaura / unzipt);
    std::printf("archive: %.2f MB (%.1f%% of the folder) | zip -r -1: %.2f MB\n", tamano(nuestro) / 1048576.0,
                100.0 * double(tamano(nuestro)) / double(carpeta), tamano(suyo) / 1048576.0);
    return 0;
}
