// A posting that meets a passing failure of the system (an interrupted or
// refused call, as under heavy load or on a network share) is run again
// whole and lands once; a lasting or a real failure posts nothing. The
// failures are made by a file layer slipped under the engine: it passes
// every call to the system's own and fails the ones a case arms.
#include "common/AnioPrueba.h"
#include "common/UiGuionada.h"
#include "engine/aLibros.h"
#include "platform/db/DbError.h"

#include <QFile>
#include <gtest/gtest.h>
#include <cerrno>
#include <chrono>
#include <future>
#include <sqlite3.h>
#include <string>
#include <thread>

namespace {

enum class Llamada { Escribe, Sincroniza, Bloquea };

// What the layer fails: the first `veces` calls of a kind on the file whose
// name ends with `fichero`, with the engine's code and the system's error.
struct Fallo {
    Llamada llamada = Llamada::Escribe;
    std::string fichero;
    int codigo = SQLITE_OK;
    int error = 0;
    int veces = 0;
    int hechos = 0;   // failures given so far
};

Fallo fallo;
int errorDado = 0;
sqlite3_vfs* sistema = nullptr;
sqlite3_vfs capa;

struct Fichero {
    sqlite3_file base;
    sqlite3_file* real;
    std::string nombre;
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<Fichero*>(f)->real; }

bool Falla(sqlite3_file* f, Llamada l, int* rc)
{
    const std::string& n = reinterpret_cast<Fichero*>(f)->nombre;
    if (fallo.veces <= 0 || l != fallo.llamada || n.size() < fallo.fichero.size()
        || n.compare(n.size() - fallo.fichero.size(), std::string::npos, fallo.fichero) != 0)
        return false;
    --fallo.veces;
    ++fallo.hechos;
    errorDado = fallo.error;
    errno = fallo.error;
    *rc = fallo.codigo;
    return true;
}

int Cierra(sqlite3_file* f)
{
    auto* p = reinterpret_cast<Fichero*>(f);
    const int rc = p->real->pMethods ? p->real->pMethods->xClose(p->real) : SQLITE_OK;
    p->nombre.~basic_string();
    return rc;
}
int Lee(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), b, n, o); }
int Escribe(sqlite3_file* f, const void* b, int n, sqlite3_int64 o)
{
    int rc;
    return Falla(f, Llamada::Escribe, &rc) ? rc : Real(f)->pMethods->xWrite(Real(f), b, n, o);
}
int Trunca(sqlite3_file* f, sqlite3_int64 t) { return Real(f)->pMethods->xTruncate(Real(f), t); }
int Sincroniza(sqlite3_file* f, int fl)
{
    int rc;
    return Falla(f, Llamada::Sincroniza, &rc) ? rc : Real(f)->pMethods->xSync(Real(f), fl);
}
int Tamano(sqlite3_file* f, sqlite3_int64* t) { return Real(f)->pMethods->xFileSize(Real(f), t); }
int Bloquea(sqlite3_file* f, int l)
{
    int rc;
    return Falla(f, Llamada::Bloquea, &rc) ? rc : Real(f)->pMethods->xLock(Real(f), l);
}
int Desbloquea(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
int Reservado(sqlite3_file* f, int* r) { return Real(f)->pMethods->xCheckReservedLock(Real(f), r); }
int Control(sqlite3_file* f, int op, void* a) { return Real(f)->pMethods->xFileControl(Real(f), op, a); }
int Sector(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int Caracteristicas(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }

// Version 1: no shared memory and no mapped reads, which the year's
// rollback journals do not use.
const sqlite3_io_methods kMetodos = {1, Cierra, Lee, Escribe, Trunca, Sincroniza, Tamano, Bloquea, Desbloquea,
                                     Reservado, Control, Sector, Caracteristicas};

int Abre(sqlite3_vfs*, sqlite3_filename nombre, sqlite3_file* f, int flags, int* salida)
{
    auto* p = reinterpret_cast<Fichero*>(f);
    p->base.pMethods = nullptr;
    p->real = reinterpret_cast<sqlite3_file*>(p + 1);
    const int rc = sistema->xOpen(sistema, nombre, p->real, flags, salida);
    if (p->real->pMethods) {
        new (&p->nombre) std::string(nombre ? nombre : "");
        p->base.pMethods = &kMetodos;
    }
    return rc;
}
int Borra(sqlite3_vfs*, const char* n, int s) { return sistema->xDelete(sistema, n, s); }
int Accede(sqlite3_vfs*, const char* n, int f, int* r) { return sistema->xAccess(sistema, n, f, r); }
int RutaCompleta(sqlite3_vfs*, const char* n, int t, char* s) { return sistema->xFullPathname(sistema, n, t, s); }
int UltimoError(sqlite3_vfs*, int n, char* t)
{
    return errorDado ? errorDado : sistema->xGetLastError(sistema, n, t);
}

// The layer is the default while it lives: the year's connections are
// opened after it and closed before it goes.
struct Capa {
    Capa()
    {
        sistema = sqlite3_vfs_find(nullptr);
        capa = *sistema;
        capa.zName = "tm_fallos";
        capa.pNext = nullptr;
        capa.szOsFile = int(sizeof(Fichero)) + sistema->szOsFile;
        capa.xOpen = Abre;
        capa.xDelete = Borra;
        capa.xAccess = Accede;
        capa.xFullPathname = RutaCompleta;
        capa.xGetLastError = UltimoError;
        sqlite3_vfs_register(&capa, 1);
    }
    ~Capa()
    {
        db::closeAll();
        sqlite3_vfs_unregister(&capa);
        sqlite3_vfs_register(sistema, 1);
    }
};
static_assert(sizeof(Fichero) % 8 == 0, "the system's file follows ours, aligned");

// PRAGMA integrity_check of a table file, on a connection of its own.
QString Integridad(const QString& fichero)
{
    sqlite3* h = nullptr;
    QString r;
    if (sqlite3_open_v2(QFile::encodeName(fichero).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            r = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return r;
}

RegistroApunte Gasto(const QString& importe)
{
    RegistroApunte a;
    a.OPERACION = QStringLiteral("PCTEGRO");
    a.PARTIDA = QStringLiteral("G122100");
    a.IMPORTEA = importe;
    a.FECHAA = QStringLiteral("15/03/2013");
    a.DESCRIPCION = QStringLiteral("Suministro");
    return a;
}

struct Caso {
    const char* nombre;
    Fallo fallo;
    bool asentado;
    int intentos;   // failures the layer gave
};

// Posts one expense under each case in turn, on one connection: what an
// earlier case left noted is there for the next.
void Recorre(std::initializer_list<Caso> casos)
{
    Capa capa;
    AnoPrueba ano;
    UiGuionada ui;
    AnoPrueba::gasto("1", "221.00");
    Vinculacion = QStringLiteral("4");   // the expense figures are in the unit too
    ASSERT_EQ(PasaALibros(Gasto("10")), 1);
    int filas = 1;
    int reconocido = 10;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        fallo = c.fallo;
        errorDado = 0;
        int registro = -1;
        bool pasajero = false;
        QString detalle;
        try {
            registro = PasaALibros(Gasto("5"));
        } catch (const db::DbError& e) {
            pasajero = e.transient();
            detalle = e.detail();
            EXPECT_TRUE(e.mensaje().contains("ASIENTOS") || e.mensaje().contains("PRESUPUESTOG"))
                << e.mensaje().toStdString();
        }
        const int hechos = fallo.hechos;
        fallo = {};
        errorDado = 0;
        EXPECT_EQ(hechos, c.intentos);
        if (c.asentado) {
            ++filas;
            reconocido += 5;
            EXPECT_EQ(registro, filas);
        } else {
            EXPECT_EQ(registro, -1);
            EXPECT_EQ(pasajero, c.fallo.error == EINTR || c.fallo.error == EAGAIN || c.fallo.error == ENOLCK);
            // The system's error shown is the failing call's.
            EXPECT_TRUE(detalle.contains(QStringLiteral("errno %1:").arg(c.fallo.error))) << detalle.toStdString();
        }
        EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), filas);
        EXPECT_EQ(AnoPrueba::valor("SELECT MAX(REGISTRO) FROM ASIENTOS"), QString::number(filas));
        EXPECT_EQ(AnoPrueba::cifrasGastos("1", "221.00").value(1), QString::number(reconocido));
        // Taken again from the files: a case that went wrong does not carry
        // over to the next.
        filas = AnoPrueba::cuenta("ASIENTOS");
        reconocido = AnoPrueba::cifrasGastos("1", "221.00").value(1).toInt();
        for (const char* t : {"ASIENTOS.DB", "PRESUPUESTOG.DB"})
            EXPECT_EQ(Integridad(RutaDatos + t), "ok") << t;
    }
    // The next posting after them all takes the next number.
    EXPECT_EQ(PasaALibros(Gasto("1")), filas + 1);
}

} // namespace

TEST(Reintento, UnFalloPasajeroAsientaUnaSolaVezYUnoDuraderoNada)
{
    Recorre({
        // The entry's row refused a moment, twice: the third run writes it.
        {"escritura rechazada un momento", {Llamada::Escribe, "ASIENTOS.DB-journal", SQLITE_IOERR_WRITE, EAGAIN, 2}, true, 2},
        {"bloqueo de red sin recursos", {Llamada::Bloquea, "ASIENTOS.DB", SQLITE_IOERR_LOCK, ENOLCK, 1}, true, 1},
        // The row was written and the budget figures were being rewritten:
        // the whole unit is undone and run again.
        {"cifras del presupuesto", {Llamada::Escribe, "PRESUPUESTOG.DB-journal", SQLITE_IOERR_WRITE, EINTR, 1}, true, 1},
        // Still failing on the third run: reported, nothing written.
        {"fallo que dura", {Llamada::Escribe, "PRESUPUESTOG.DB-journal", SQLITE_IOERR_WRITE, EINTR, 99}, false, 3},
        // A real error is not tried again.
        {"error del disco", {Llamada::Escribe, "ASIENTOS.DB-journal", SQLITE_IOERR_WRITE, EIO, 99}, false, 1},
    });
}

// The commit's own sync fails: the engine keeps no system error of it, and
// the one it keeps is of an earlier failure on the connection.
TEST(Reintento, AlConfirmarCuentaElErrorDeLaLlamadaQueFalla)
{
    Recorre({
        {"error del disco antes", {Llamada::Escribe, "ASIENTOS.DB-journal", SQLITE_IOERR_WRITE, EIO, 99}, false, 1},
        // Not passing either, but its own error is the one shown.
        {"sin sitio al sincronizar", {Llamada::Sincroniza, "ASIENTOS.DB", SQLITE_IOERR_FSYNC, ENOSPC, 1}, false, 1},
        {"sincronización interrumpida", {Llamada::Sincroniza, "ASIENTOS.DB", SQLITE_IOERR_FSYNC, EINTR, 1}, true, 1},
        {"bloqueo sin recursos antes", {Llamada::Bloquea, "ASIENTOS.DB", SQLITE_IOERR_LOCK, ENOLCK, 1}, true, 1},
        // Once: tried again, it would land.
        {"disco que falla", {Llamada::Sincroniza, "ASIENTOS.DB", SQLITE_IOERR_FSYNC, EIO, 1}, false, 1},
        // The failed commit's rollback syncs the file too, and each later
        // try stops at finishing that rollback: four failures in three tries.
        {"interrupción que dura", {Llamada::Sincroniza, "PRESUPUESTOG.DB", SQLITE_IOERR_FSYNC, EINTR, 99}, false, 4},
    });
}

// Another program holding the journal's write lock: a short hold is waited
// for and the entry lands once; one that outlasts the engine's wait is
// reported as the other user's, at once, with nothing written.
TEST(Reintento, OtroProgramaConElDiarioBloqueado)
{
    AnoPrueba ano;
    UiGuionada ui;
    AnoPrueba::gasto("1", "221.00");
    ASSERT_EQ(PasaALibros(Gasto("10")), 1);
    const struct {
        int retencionMs;
        bool asentado;
    } casos[] = {{300, true}, {4500, false}};
    int filas = 1;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.retencionMs);
        std::promise<void> tomado;
        std::thread otro([&] {
            sqlite3* h = nullptr;
            sqlite3_open_v2(QFile::encodeName(RutaDatos + "ASIENTOS.DB").constData(), &h, SQLITE_OPEN_READWRITE,
                            nullptr);
            const int rc = sqlite3_exec(h, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
            tomado.set_value();
            if (rc == SQLITE_OK) {
                std::this_thread::sleep_for(std::chrono::milliseconds(c.retencionMs));
                sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
            }
            sqlite3_close(h);
        });
        tomado.get_future().wait();
        int registro = -1;
        QString mensaje;
        try {
            registro = PasaALibros(Gasto("5"));
        } catch (const db::DbError& e) {
            mensaje = e.mensaje();
        }
        otro.join();
        if (c.asentado) {
            ++filas;
            EXPECT_EQ(registro, filas);
        } else {
            EXPECT_EQ(mensaje, "La tabla ASIENTOS está bloqueada por otro usuario.");
        }
        EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), filas);
        EXPECT_EQ(AnoPrueba::valor("SELECT MAX(REGISTRO) FROM ASIENTOS"), QString::number(filas));
    }
}
