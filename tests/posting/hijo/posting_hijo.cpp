// Helper of the crash tests: posts entries into a year folder, one after the
// other, printing each number written, until it is killed (or fails, as on a
// full disk: the error goes to the error stream). With "comprueba" it runs
// the table check of the year instead. With "mata K QUE" it does one piece
// of work (QUE: "asiento", the next entry; "recalcula", the budget's
// recomputation of both sides) and kills itself at its K-th change of a file
// (a write, sync, truncation or deletion of any file: tables, journals,
// super-journals); K = 0 kills nothing and prints "OPS n", the changes made.
// The other works so killed: "renumera" (the entries renumbered by date),
// "mayor" (the ledgers' work tables of expenses and of non-budgetary
// accounts filled) and "apertura" (the next year opened from this one, every
// question answered yes).
// With "varios S" it posts for S seconds beside other programs posting into
// the same year, printing each number its entries got.
//   posting_hijo <program folder> <year> [comprueba | mata K QUE | varios S]
#include "ApunteDePrueba.h"
#include "engine/Globales.h"
#include "core/services/ServiciosConsola.h"
#include "engine/TblUtils.h"
#include "engine/LiquidacionPpto.h"
#include "engine/LibrosMayores.h"
#include "budget/ProcesoCierre.h"
#include "core/services/Pregunta.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <sqlite3.h>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

// A file layer over the default one counting every change of a file.
sqlite3_vfs gVfs;
sqlite3_vfs* gReal = nullptr;
long gCambios = 0;
long gMataEn = 0;
bool gCuenta = false;

struct Metodos {
    const sqlite3_io_methods* real = nullptr;
    sqlite3_io_methods propios{};
};
// One table of methods per real one (main files and journals differ).
Metodos gMetodos[8];

void cambio()
{
    if (gCuenta && ++gCambios == gMataEn)
        raise(SIGKILL);
}

const sqlite3_io_methods* realDe(sqlite3_file* f)
{
    for (const Metodos& m : gMetodos)
        if (&m.propios == f->pMethods)
            return m.real;
    return f->pMethods;
}

int escribe(sqlite3_file* f, const void* p, int n, sqlite3_int64 at)
{
    cambio();
    return realDe(f)->xWrite(f, p, n, at);
}
int sincroniza(sqlite3_file* f, int flags)
{
    cambio();
    return realDe(f)->xSync(f, flags);
}
int trunca(sqlite3_file* f, sqlite3_int64 n)
{
    cambio();
    return realDe(f)->xTruncate(f, n);
}
int borra(sqlite3_vfs*, const char* nombre, int syncDir)
{
    cambio();
    return gReal->xDelete(gReal, nombre, syncDir);
}

int abre(sqlite3_vfs*, sqlite3_filename nombre, sqlite3_file* f, int flags, int* out)
{
    const int rc = gReal->xOpen(gReal, nombre, f, flags, out);
    if (rc != SQLITE_OK || !f->pMethods)
        return rc;
    for (Metodos& m : gMetodos) {
        if (m.real == f->pMethods || !m.real) {
            if (!m.real) {
                m.real = f->pMethods;
                m.propios = *f->pMethods;
                m.propios.xWrite = escribe;
                m.propios.xSync = sincroniza;
                m.propios.xTruncate = trunca;
            }
            f->pMethods = &m.propios;
            break;
        }
    }
    return rc;
}

void instalaCuenta(long mataEn)
{
    gReal = sqlite3_vfs_find(nullptr);
    gVfs = *gReal;
    gVfs.zName = "cuenta";
    gVfs.xOpen = abre;
    gVfs.xDelete = borra;
    sqlite3_vfs_register(&gVfs, 1);
    gMataEn = mataEn;
}

int siguiente()
{
    db::Query q(RutaDatos, QStringLiteral("SELECT MAX(REGISTRO) FROM ASIENTOS"));
    q.open();
    const int n = q.isNull(0) ? 1 : int(q.asInteger(0)) + 1;
    q.close();
    return n;
}

// The console's services, saying yes where it gives its safe answer: the
// opening asks first.
struct ServiciosSi final : Servicios {
    ServiciosConsola c;
    bool si = false;
    int mensaje(const QString& texto, int tipo, Botones botones) override
    {
        if (si && (botones & BotonSi))
            return mrYes;
        return c.mensaje(texto, tipo, botones);
    }
    void aviso(const QString& texto, const QString& titulo, bool error) override { c.aviso(texto, titulo, error); }
    void error(const QString& texto, const QString& detalle) override { c.error(texto, detalle); }
    std::unique_ptr<Espera> espera(const QString& titulo, const QString& texto) override
    {
        return c.espera(titulo, texto);
    }
    bool pideTexto(const QString& titulo, const QString& etiqueta, QString& valor, int longitud) override
    {
        return c.pideTexto(titulo, etiqueta, valor, longitud);
    }
    QString seleccionaCarpeta(const QString& titulo) override { return c.seleccionaCarpeta(titulo); }
    QString pideFichero(const PeticionFichero& p) override { return c.pideFichero(p); }
    bool abreDocumento(const QString& ruta) override { return c.abreDocumento(ruta); }
    void procesaEventos() override {}
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const bool mata = argc > 5 && QByteArray(argv[3]) == "mata";
    if (mata)
        instalaCuenta(QByteArray(argv[4]).toLong());
    ServiciosSi ui;
    ui.si = mata;
    EstableceUi(&ui);
    PonRutaPrograma(QString::fromLocal8Bit(argv[1]));
    PonEjercicio(QString::fromLocal8Bit(argv[2]));
    Vinculacion = QStringLiteral("4");
    try {
        if (argc > 3 && QByteArray(argv[3]) == "comprueba") {
            CompruebaTablas();
            // As a start: an opening cut short is finished or told.
            RevisaAperturaInterrumpida();
            return 0;
        }
        if (argc > 4 && QByteArray(argv[3]) == "varios") {
            QElapsedTimer reloj;
            reloj.start();
            for (int k = 1; reloj.elapsed() < QByteArray(argv[4]).toLong() * 1000; ++k) {
                std::printf("%d\n", PasaALibros(ApunteDePrueba(k)));
                std::fflush(stdout);
            }
            return 0;
        }
        int n = siguiente();
        if (mata) {
            gCuenta = true;
            const QByteArray que(argv[5]);
            if (que == "renumera") {
                RenumeraAsientos();
            } else if (que == "mayor") {
                PreparaMayorGastos();
                PreparaMayorNoPresupuestario();
            } else if (que == "apertura") {
                if (!AperturaEjercicio())
                    return 4;
            } else if (que == "recalcula") {
                RecalculaPresupuestoGastos(false);
                RecalculaPresupuestoIngresos(false);
            } else if (PasaALibros(ApunteDePrueba(n)) != n) {
                return 3;
            }
            gCuenta = false;
            std::printf("OPS %ld\n", gCambios);
            return 0;
        }
        for (;; ++n) {
            const int r = PasaALibros(ApunteDePrueba(n));
            if (r != n)
                return 3;
            std::printf("%d\n", r);
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
