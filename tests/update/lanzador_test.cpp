// The launcher: the swap of the library and its two failure paths, the run
// with its wait and restart, and the whole road of an update with real
// processes: the host downloads, its main window closes, the launcher waits,
// swaps and restarts the host, and the host runs the new library.
#include "Paquetes.h"
#include "ServidorFtp.h"

#include "common/TestUtil.h"
#include "update/Actualizaciones.h"
#include "launcher/Lanzador.h"
#include "platform/sys/SingleInstance.h"
#include "corte/Corte.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <cstddef>
#include <dlfcn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <gtest/gtest.h>

namespace {

const QByteArray kVieja = "ELF: la biblioteca vieja";

QByteArray nuevaBiblioteca() { return testutil::readFile(QStringLiteral(TM_NUEVA_BIBLIOTECA)); }
// A loadable library of other bytes than the one in use (trailing bytes
// change nothing of what the loader reads).
QByteArray otraBiblioteca() { return nuevaBiblioteca() + QByteArray("\0otra", 5); }
// The launcher as built: the swap asks it to load a ".upd" in a child.
QString lanzadorConstruido() { return testutil::builtProgramFolder() + QStringLiteral("Launcher"); }

bool existe(const QString& r) { return QFileInfo::exists(r); }

// Whether the file is a library the host can load and run.
bool cargable(const QString& ruta)
{
    void* m = dlopen(QFile::encodeName(ruta).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m)
        return false;
    const bool ok = dlsym(m, "ArrancaPrograma") != nullptr;
    dlclose(m);
    return ok;
}

TEST(Intercambio, NothingToSwap)
{
    testutil::TempFolder t;
    testutil::writeFile(t.file(QStringLiteral("Tesmar2dll.so")), kVieja);
    EXPECT_EQ(IntercambiaBiblioteca(t.path(), QStringLiteral("Tesmar2dll")), ResultadoIntercambio::SinActualizacion);
    EXPECT_EQ(testutil::readFile(t.file(QStringLiteral("Tesmar2dll.so"))), kVieja);
    // A ".upd" without a library beside it is left alone too.
    QFile::rename(t.file(QStringLiteral("Tesmar2dll.so")), t.file(QStringLiteral("Tesmar2dll.upd")));
    EXPECT_EQ(IntercambiaBiblioteca(t.path(), QStringLiteral("Tesmar2dll")), ResultadoIntercambio::SinActualizacion);
    EXPECT_TRUE(existe(t.file(QStringLiteral("Tesmar2dll.upd"))));
    // A run stopped between the two renames left the library aside: it goes back.
    QFile::rename(t.file(QStringLiteral("Tesmar2dll.upd")), t.file(QStringLiteral("Tesmar2dll.old")));
    EXPECT_EQ(IntercambiaBiblioteca(t.path(), QStringLiteral("Tesmar2dll")), ResultadoIntercambio::SinActualizacion);
    EXPECT_EQ(testutil::readFile(t.file(QStringLiteral("Tesmar2dll.so"))), kVieja);
    EXPECT_FALSE(existe(t.file(QStringLiteral("Tesmar2dll.old"))));
}

struct Registro {
    QStringList avisos, errores, iniciados;
    int preguntas = 0;
};

// `inicios`: how each start of the host goes (the last one repeats).
Lanzador lanzadorDePrueba(const testutil::TempFolder& t, Registro& r, int abiertas,
                          QList<Inicio> inicios = {Inicio::Respondio})
{
    Lanzador l;
    l.carpeta = t.path();
    l.ops = OperacionesFichero::Reales(lanzadorConstruido());
    l.esperaInicialMs = 0;
    l.enEjecucion = [&r, abiertas](const QString& nombre) {
        EXPECT_EQ(nombre, QStringLiteral("Tesmar2"));
        return r.preguntas++ < abiertas;
    };
    l.avisa = [&r](const QString& texto, const QString& titulo) { r.avisos << titulo + QLatin1Char('|') + texto; };
    l.error = [&r](const QString& texto) { r.errores << texto; };
    l.inicia = [&r, inicios](const QString& programa, const QString&) {
        r.iniciados << programa;
        return inicios.value(r.iniciados.size() - 1, inicios.last());
    };
    return l;
}

const QStringList kParametros = {QStringLiteral("Tesmar2"), QStringLiteral("Tesmar2dll"), QStringLiteral("Tesmar2"),
                                 QStringLiteral("Valdoria Brisel 2.0")};

TEST(Lanzador, SwapsAndKeepsAUsableLibraryWhenARenameFails)
{
    struct Caso {
        const char* nombre;
        bool oldEsCarpeta;           // a ".old" that cannot be removed: the first rename fails
        bool fallaSegundo;           // the second rename fails
        ResultadoIntercambio resultado;
    } casos[] = {
        {"swap with a stale .old left", false, false, ResultadoIntercambio::Hecho},
        {"first rename fails", true, false, ResultadoIntercambio::FalloPrimero},
        {"second rename fails", false, true, ResultadoIntercambio::FalloSegundo},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        testutil::TempFolder t;
        const QString so = t.file(QStringLiteral("Tesmar2dll.so")), upd = t.file(QStringLiteral("Tesmar2dll.upd")),
                      old = t.file(QStringLiteral("Tesmar2dll.old"));
        // The library in use is one the host can load; the new one is other bytes.
        ASSERT_TRUE(QFile::copy(QStringLiteral(TM_NUEVA_BIBLIOTECA), so));
        const QByteArray enUso = testutil::readFile(so);
        testutil::writeFile(upd, otraBiblioteca());
        if (c.oldEsCarpeta) {
            QDir().mkpath(old);
            testutil::writeFile(old + QStringLiteral("/dentro"), "x");
        } else {
            testutil::writeFile(old, "resto de una vez anterior");
        }
        Registro r;
        Lanzador l = lanzadorDePrueba(t, r, 0);
        l.parametros = kParametros;
        int renombrados = 0;
        if (c.fallaSegundo) {
            const auto real = l.ops.renombra;
            l.ops.renombra = [&, real](const QString& a, const QString& b) { return ++renombrados == 1 ? false : real(a, b); };
        }
        EXPECT_EQ(l.ejecuta(), 0);
        EXPECT_EQ(l.resultado, c.resultado);
        // The host is started in every case, on whatever library stands.
        EXPECT_EQ(r.iniciados, QStringList{t.file(QStringLiteral("Tesmar2"))});
        if (c.resultado == ResultadoIntercambio::Hecho) {
            EXPECT_EQ(testutil::readFile(so), otraBiblioteca());
            EXPECT_FALSE(existe(upd));
            // Kept for the host, which drops it once the new one has proved itself.
            EXPECT_EQ(testutil::readFile(old), nuevaBiblioteca());
        } else {
            // The library in use is still in its place and loads; the download waits for another try.
            EXPECT_EQ(testutil::readFile(so), enUso);
            EXPECT_TRUE(cargable(so));
            EXPECT_EQ(testutil::readFile(upd), otraBiblioteca());
        }
    }
}

TEST(Lanzador, WaitsWhileTheApplicationRunsThenSwapsAndRestartsIt)
{
    testutil::TempFolder t;
    testutil::writeFile(t.file(QStringLiteral("Tesmar2dll.so")), kVieja);
    testutil::writeFile(t.file(QStringLiteral("Tesmar2dll.upd")), otraBiblioteca());
    Registro r;
    Lanzador l = lanzadorDePrueba(t, r, 2);
    l.parametros = kParametros;
    EXPECT_EQ(l.ejecuta(), 0);
    const QString aviso = QStringLiteral("La aplicación Valdoria Brisel 2.0 está en ejecución.|"
                                         "Cierre primero el programa Valdoria Brisel 2.0 y pulse luego Aceptar");
    EXPECT_EQ(r.avisos, (QStringList{aviso, aviso}));
    EXPECT_EQ(r.iniciados, QStringList{t.file(QStringLiteral("Tesmar2"))});
    EXPECT_TRUE(r.errores.isEmpty());
    EXPECT_EQ(testutil::readFile(t.file(QStringLiteral("Tesmar2dll.so"))), otraBiblioteca());
    EXPECT_EQ(QDir(t.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("Tesmar2dll.old"), QStringLiteral("Tesmar2dll.so")}));
}

TEST(Lanzador, WrongCommandLineTouchesNothing)
{
    for (const int n : {0, 3, 5}) {
        SCOPED_TRACE(n);
        testutil::TempFolder t;
        testutil::writeFile(t.file(QStringLiteral("Tesmar2dll.so")), kVieja);
        testutil::writeFile(t.file(QStringLiteral("Tesmar2dll.upd")), otraBiblioteca());
        Registro r;
        Lanzador l = lanzadorDePrueba(t, r, 0);
        l.parametros = (kParametros + QStringList{QStringLiteral("de más")}).mid(0, n);
        EXPECT_EQ(l.ejecuta(), 0);
        EXPECT_EQ(r.preguntas, 0);
        EXPECT_TRUE(r.iniciados.isEmpty());
        EXPECT_EQ(testutil::readFile(t.file(QStringLiteral("Tesmar2dll.so"))), kVieja);
        EXPECT_TRUE(existe(t.file(QStringLiteral("Tesmar2dll.upd"))));
    }
}

TEST(Lanzador, HostThatDoesNotStartIsReportedAndTheOldLibraryGoesBack)
{
    testutil::TempFolder t;
    testutil::writeFile(t.file(QStringLiteral("Tesmar2dll.so")), kVieja);
    testutil::writeFile(t.file(QStringLiteral("Tesmar2dll.upd")), otraBiblioteca());
    Registro r;
    Lanzador l = lanzadorDePrueba(t, r, 0, {Inicio::NoInicia});
    l.parametros = kParametros;
    EXPECT_EQ(l.ejecuta(), 0);
    EXPECT_EQ(r.errores, (QStringList{QStringLiteral("No se pudo ejecutar la aplicación ") + t.file(QStringLiteral("Tesmar2")),
                                      QStringLiteral("Parámetros: \n\rTesmar2\n\rTesmar2dll\n\rTesmar2\n\rValdoria Brisel 2.0")}));
    // Nothing confirmed the new library: the old one is back, the download waits for another try.
    EXPECT_EQ(l.resultado, ResultadoIntercambio::Devuelta);
    EXPECT_EQ(testutil::readFile(t.file(QStringLiteral("Tesmar2dll.so"))), kVieja);
    EXPECT_EQ(testutil::readFile(t.file(QStringLiteral("Tesmar2dll.upd"))), otraBiblioteca());
    EXPECT_FALSE(existe(t.file(QStringLiteral("Tesmar2dll.old"))));
}

TEST(Lanzador, ANewLibraryWhoseHostDoesNotAnswerGivesWayToTheOldOne)
{
    testutil::TempFolder t;
    testutil::writeFile(t.file(QStringLiteral("Tesmar2dll.so")), kVieja);
    testutil::writeFile(t.file(QStringLiteral("Tesmar2dll.upd")), otraBiblioteca());
    Registro r;
    Lanzador l = lanzadorDePrueba(t, r, 0, {Inicio::SinRespuesta, Inicio::Respondio});
    l.parametros = kParametros;
    EXPECT_EQ(l.ejecuta(), 0);
    EXPECT_EQ(l.resultado, ResultadoIntercambio::Devuelta);
    EXPECT_EQ(r.errores, QStringList{QStringLiteral("La nueva versión de Valdoria Brisel 2.0 no ha podido arrancar: "
                                                    "se ha vuelto a la versión anterior.")});
    // Started again, on the old library; the one that failed is gone.
    EXPECT_EQ(r.iniciados.size(), 2);
    EXPECT_EQ(testutil::readFile(t.file(QStringLiteral("Tesmar2dll.so"))), kVieja);
    EXPECT_EQ(QDir(t.path()).entryList(QDir::Files), QStringList{QStringLiteral("Tesmar2dll.so")});
}

TEST(Lanzador, WhatIsNotALibraryOfOursIsNeverSwappedIn)
{
    struct Caso {
        const char* nombre;
        std::function<void(const QString& upd)> pon;
        bool quedaCarpeta;
    } casos[] = {
        {"a text", [](const QString& u) { testutil::writeFile(u, "ELF? no: un texto cualquiera"); }, false},
        {"an empty file", [](const QString& u) { testutil::writeFile(u, ""); }, false},
        {"a folder",
         [](const QString& u) {
             QDir().mkpath(u);
             testutil::writeFile(u + QStringLiteral("/dentro"), "x");
         },
         true},
        {"a library of someone else",
         [](const QString& u) { QFile::copy(testutil::builtProgramFolder() + QStringLiteral("es_ci.so"), u); }, false},
        {"a cut library", [](const QString& u) { testutil::writeFile(u, nuevaBiblioteca().left(600)); }, false},
        // A link is never installed, whatever it names: it goes, what it names stays.
        {"a link to a library outside the folder",
         [](const QString& u) { QFile::link(QStringLiteral(TM_NUEVA_BIBLIOTECA), u); }, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        testutil::TempFolder t;
        const QString so = t.file(QStringLiteral("Tesmar2dll.so")), upd = t.file(QStringLiteral("Tesmar2dll.upd"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TM_NUEVA_BIBLIOTECA), so));
        c.pon(upd);
        Registro r;
        Lanzador l = lanzadorDePrueba(t, r, 0);
        l.parametros = kParametros;
        EXPECT_EQ(l.ejecuta(), 0);
        EXPECT_EQ(l.resultado, ResultadoIntercambio::NoEsBiblioteca);
        EXPECT_EQ(r.errores, QStringList{QStringLiteral("La actualización descargada no es una versión de Valdoria Brisel "
                                                        "2.0: se ha descartado y se mantiene la versión instalada.")});
        EXPECT_EQ(r.iniciados, QStringList{t.file(QStringLiteral("Tesmar2"))});
        EXPECT_EQ(testutil::readFile(so), nuevaBiblioteca());
        EXPECT_TRUE(cargable(so));
        EXPECT_EQ(existe(upd), c.quedaCarpeta);
        EXPECT_FALSE(existe(t.file(QStringLiteral("Tesmar2dll.old"))));
        EXPECT_FALSE(QFileInfo(so).isSymLink());
        EXPECT_EQ(QDir(t.path()).entryList(QDir::Files | QDir::System), QStringList{QStringLiteral("Tesmar2dll.so")});
    }
    EXPECT_TRUE(cargable(QStringLiteral(TM_NUEVA_BIBLIOTECA)));
}

// ---------------------------------------------------------------------------
// Real processes in a program folder of their own.

class Proceso : public ::testing::Test {
protected:
    void SetUp() override
    {
        programa_ = testutil::makeProgramFolder(carpeta_);
        const QString construido = testutil::builtProgramFolder();
        for (const char* p : {"Tesmar2", "Launcher"}) {
            ASSERT_TRUE(QFile::copy(construido + QLatin1String(p), programa_ + QLatin1String(p)));
            QFile::setPermissions(programa_ + QLatin1String(p), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        entorno_ = QProcessEnvironment::systemEnvironment();
        QString rt = runtime_.path();
        rt.chop(1);
        entorno_.insert(QStringLiteral("XDG_RUNTIME_DIR"), rt);
        entorno_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        entorno_.insert(QStringLiteral("TESMAR2_AUTOCIERRE"), QStringLiteral("1"));
        previo_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", rt.toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", previo_); }

    // Waits (for a while) until the restarted host has run the new library.
    bool esperaNueva()
    {
        QElapsedTimer reloj;
        reloj.start();
        while (reloj.elapsed() < 90000) {
            if (existe(programa_ + QStringLiteral("NUEVA-EJECUTADA")))
                return true;
            QTest::qWait(100);
        }
        return false;
    }
    // The folder once the launcher is done: the new library in place, nothing else of the swap.
    void intercambiada()
    {
        EXPECT_EQ(testutil::readFile(programa_ + QStringLiteral("Tesmar2dll.so")), nuevaBiblioteca());
        EXPECT_FALSE(existe(programa_ + QStringLiteral("Tesmar2dll.upd")));
        QElapsedTimer reloj;   // the host drops ".old" once the new library has been closed
        reloj.start();
        while (existe(programa_ + QStringLiteral("Tesmar2dll.old")) && reloj.elapsed() < 30000)
            QTest::qWait(100);
        EXPECT_FALSE(existe(programa_ + QStringLiteral("Tesmar2dll.old")));
    }

    // The launcher as the library starts it, under a time limit; its output.
    QByteArray lanza()
    {
        QProcess lanzador;
        lanzador.setProcessEnvironment(entorno_);
        lanzador.setProcessChannelMode(QProcess::MergedChannels);
        lanzador.start(programa_ + QStringLiteral("Launcher"), kParametros);
        const bool termino = lanzador.waitForFinished(120000);
        EXPECT_TRUE(termino);
        if (!termino)
            lanzador.kill();
        const QByteArray salida = lanzador.readAll();
        EXPECT_EQ(lanzador.exitCode(), 0) << salida.constData();
        return salida;
    }
    // A start of the host as a user makes it, without arguments, under a time limit.
    struct Arranque {
        int codigo = -1;
        QByteArray salida;
    };
    Arranque arrancaHost()
    {
        QProcess host;
        host.setProcessEnvironment(entorno_);
        host.setProcessChannelMode(QProcess::MergedChannels);
        host.start(programa_ + QStringLiteral("Tesmar2"));
        Arranque a;
        if (!host.waitForFinished(60000)) {
            host.kill();
            host.waitForFinished();
            a.salida = "<sin terminar>";
            return a;
        }
        a.codigo = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : 128;
        a.salida = host.readAll();
        return a;
    }
    // Which stand-in ran, and only one; its mark is taken away.
    QString ejecutada()
    {
        QStringList l;
        for (const char* m : {"VIEJA-EJECUTADA", "NUEVA-EJECUTADA"})
            if (QFile::remove(programa_ + QLatin1String(m)))
                l << QLatin1String(m);
        return l.join(QLatin1Char('+'));
    }
    QByteArray so() { return testutil::readFile(programa_ + QStringLiteral("Tesmar2dll.so")); }

    testutil::TempFolder carpeta_, runtime_, servidor_;
    QString programa_;
    QProcessEnvironment entorno_;
    QByteArray previo_;
};

TEST_F(Proceso, DownloadCloseWaitSwapRestartAndTheNewLibraryRuns)
{
    // The real library in use; on the server a newer release.
    ASSERT_TRUE(QFile::link(testutil::builtProgramFolder() + QStringLiteral("Tesmar2dll.so"),
                            programa_ + QStringLiteral("Tesmar2dll.so")));
    PublicaPaquetes(servidor_.path(), QStringLiteral("2.0.0.2"), {{QStringLiteral("Tesmar2dll.upd"), nuevaBiblioteca()}},
                    ClavesPrueba::Maker().privada);
    ServidorFtp ftp(servidor_.path());
    ASSERT_TRUE(ftp.enMarcha()) << qPrintable(ftp.errores());
    GuardaServidorActualizaciones(programa_, ftp.cuenta());
    testutil::writeFile(programa_ + FicheroClavePublica, ClavesPrueba::Maker().publica);
    const QString anio = QString::number(QDate::currentDate().year());
    QDir().mkpath(programa_ + anio);
    testutil::writeFile(programa_ + anio + QStringLiteral("/DATOS.INI"), "[Datos]\r\nIVA1=4\r\n");
    testutil::writeFile(programa_ + QStringLiteral("CONFIG.INI"),
                        "[Datos]\r\nEjercicio=" + anio.toLatin1() + "\r\nPathCopias=" + carpeta_.path().toUtf8()
                            + "\r\nAutoUpdate=1\r\n");

    QProcess host;
    host.setProcessEnvironment(entorno_);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(programa_ + QStringLiteral("Tesmar2"),
               {QStringLiteral("AYUNTAMIENTO DE VILLAPRUEBA"), QStringLiteral("P9999999G"), QStringLiteral("LEÓN"),
                QStringLiteral("CASTILLA Y LEÓN"), anio});
    ASSERT_TRUE(host.waitForFinished(120000));
    const QByteArray salida = host.readAll();
    EXPECT_EQ(host.exitCode(), 0) << salida.constData();
    EXPECT_TRUE(salida.contains("La aplicación se reiniciará para finalizar la actualización.")) << salida.constData();

    ASSERT_TRUE(esperaNueva()) << salida.constData();
    // The host was started again without arguments and kept the entity.
    EXPECT_EQ(testutil::readFile(programa_ + QStringLiteral("NUEVA-EJECUTADA")), QByteArray("AYUNTAMIENTO DE VILLAPRUEBA\n"));
    intercambiada();
    for (const char* f : {"GTesmar2.ver", "GTesmar2.dat", "GTesmar2.bin"})
        EXPECT_FALSE(existe(programa_ + QLatin1String(f))) << f;
}

TEST_F(Proceso, LauncherWaitsForTheRunningInstance)
{
    testutil::writeFile(programa_ + QStringLiteral("Tesmar2dll.so"), kVieja);
    ASSERT_TRUE(QFile::copy(QStringLiteral(TM_NUEVA_BIBLIOTECA), programa_ + QStringLiteral("Tesmar2dll.upd")));
    testutil::writeFile(programa_ + QStringLiteral("Tesmar2.ini"), "[Entidad]\r\nNombre=AYUNTAMIENTO DE ESPERA\r\n");
    InstanceServer abierta;
    ASSERT_TRUE(abierta.listen(QStringLiteral("Tesmar2")));

    QProcess lanzador;
    lanzador.setProcessEnvironment(entorno_);
    lanzador.setProcessChannelMode(QProcess::MergedChannels);
    lanzador.start(programa_ + QStringLiteral("Launcher"), kParametros);
    ASSERT_TRUE(lanzador.waitForStarted());
    // While the instance is there, nothing moves, however long it stays.
    QTest::qWait(4000);
    EXPECT_EQ(lanzador.state(), QProcess::Running);
    EXPECT_EQ(testutil::readFile(programa_ + QStringLiteral("Tesmar2dll.so")), kVieja);
    EXPECT_TRUE(existe(programa_ + QStringLiteral("Tesmar2dll.upd")));
    abierta.close();

    ASSERT_TRUE(lanzador.waitForFinished(60000));
    EXPECT_EQ(lanzador.exitCode(), 0);
    EXPECT_TRUE(lanzador.readAll().contains("Cierre primero el programa Valdoria Brisel 2.0 y pulse luego Aceptar"));
    ASSERT_TRUE(esperaNueva());
    EXPECT_EQ(testutil::readFile(programa_ + QStringLiteral("NUEVA-EJECUTADA")), QByteArray("AYUNTAMIENTO DE ESPERA\n"));
    intercambiada();
}

TEST_F(Proceso, ATextUpdIsDiscardedAndTheInstalledVersionStartsAgain)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(TM_NUEVA_BIBLIOTECA), programa_ + QStringLiteral("Tesmar2dll.so")));
    testutil::writeFile(programa_ + QStringLiteral("Tesmar2dll.upd"), "no soy una biblioteca");
    testutil::writeFile(programa_ + QStringLiteral("Tesmar2.ini"), "[Entidad]\r\nNombre=AYUNTAMIENTO DE SIEMPRE\r\n");
    const QByteArray salida = lanza();
    EXPECT_TRUE(salida.contains("se ha descartado y se mantiene la versión instalada")) << salida.constData();
    // The host ran the library that was installed, which is still in place.
    ASSERT_TRUE(esperaNueva()) << salida.constData();
    EXPECT_EQ(testutil::readFile(programa_ + QStringLiteral("NUEVA-EJECUTADA")), QByteArray("AYUNTAMIENTO DE SIEMPRE\n"));
    EXPECT_EQ(testutil::readFile(programa_ + QStringLiteral("Tesmar2dll.so")), nuevaBiblioteca());
    EXPECT_FALSE(existe(programa_ + QStringLiteral("Tesmar2dll.upd")));
    EXPECT_FALSE(existe(programa_ + QStringLiteral("Tesmar2dll.old")));
}

const QByteArray kLibVieja() { return testutil::readFile(QStringLiteral(TM_VIEJA_BIBLIOTECA)); }

// A new library that crashes as it starts, before any window: the old one
// goes back at once, the user is told, and the program runs on the old one,
// now and at every later start.
TEST_F(Proceso, ALibraryThatCrashesOnStartGivesWayToTheOldOne)
{
    for (const char* mala : {TM_ABORTA_BIBLIOTECA, TM_REVIENTA_BIBLIOTECA}) {
        SCOPED_TRACE(mala);
        QFile::remove(programa_ + QStringLiteral("Tesmar2dll.so"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TM_VIEJA_BIBLIOTECA), programa_ + QStringLiteral("Tesmar2dll.so")));
        ASSERT_TRUE(QFile::copy(QLatin1String(mala), programa_ + QStringLiteral("Tesmar2dll.upd")));
        const QByteArray salida = lanza();
        EXPECT_TRUE(salida.contains("no ha podido arrancar: se ha vuelto a la versión anterior.")) << salida.constData();
        EXPECT_EQ(ejecutada(), QStringLiteral("VIEJA-EJECUTADA")) << salida.constData();
        EXPECT_EQ(so(), kLibVieja());
        EXPECT_EQ(QDir(programa_).entryList({QStringLiteral("Tesmar2dll.*")}, QDir::Files | QDir::System),
                  QStringList{QStringLiteral("Tesmar2dll.so")});
        const Arranque otra = arrancaHost();
        EXPECT_EQ(otra.codigo, 0) << otra.salida.constData();
        EXPECT_EQ(ejecutada(), QStringLiteral("VIEJA-EJECUTADA"));
    }
}

// A new library that crashes, or exits with any code but 0, after its window
// stands, before it has run its while: the old one goes back as for a crash
// before the window, and stays.
// One that crashes only after its trial time is kept: it has proved it starts.
TEST_F(Proceso, ALibraryThatCrashesAfterItsWindowGivesWayToTheOldOneUntilItHasRunAWhile)
{
    const auto esperaMarca = [&] {
        QElapsedTimer reloj;
        reloj.start();
        while (reloj.elapsed() < 60000 && !existe(programa_ + QStringLiteral("VIEJA-EJECUTADA")))
            QTest::qWait(50);
        QTest::qWait(300);   // the host that ran it is gone
    };
    struct Caso {
        const char* nombre;
        const char* pruebaMs;   // the host's trial time
        const char* trasMs;     // when the new library crashes after its window
        const char* codigo;     // how: an exit with this code; empty: a segfault
        bool vuelve;            // the old one is back
    } casos[] = {
        {"crash within the trial", "60000", "0", "", true},
        {"exit 1 within the trial, as a sanitizer ends a crash", "60000", "0", "1", true},
        {"crash after the trial", "200", "2000", "", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        for (const QString& f : QDir(programa_).entryList({QStringLiteral("Tesmar2dll.*")}, QDir::Files | QDir::System))
            QFile::remove(programa_ + f);
        ejecutada();
        ASSERT_TRUE(QFile::copy(QStringLiteral(TM_VIEJA_BIBLIOTECA), programa_ + QStringLiteral("Tesmar2dll.so")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TM_TARDIA_BIBLIOTECA), programa_ + QStringLiteral("Tesmar2dll.upd")));
        entorno_.insert(QStringLiteral("TESMAR2_PRUEBA_MS"), QLatin1String(c.pruebaMs));
        entorno_.insert(QStringLiteral("TM_TRAS_VENTANA_MS"), QLatin1String(c.trasMs));
        if (*c.codigo)
            entorno_.insert(QStringLiteral("TM_CODIGO_TRAS_VENTANA"), QLatin1String(c.codigo));
        else
            entorno_.remove(QStringLiteral("TM_CODIGO_TRAS_VENTANA"));
        lanza();
        if (c.vuelve) {
            esperaMarca();
            EXPECT_EQ(ejecutada(), QStringLiteral("VIEJA-EJECUTADA"));
            EXPECT_EQ(so(), kLibVieja());
            EXPECT_EQ(QDir(programa_).entryList({QStringLiteral("Tesmar2dll.*")}, QDir::Files | QDir::System),
                      QStringList{QStringLiteral("Tesmar2dll.so")});
            const Arranque otra = arrancaHost();
            EXPECT_EQ(otra.codigo, 0) << otra.salida.constData();
            EXPECT_EQ(ejecutada(), QStringLiteral("VIEJA-EJECUTADA"));
        } else {
            QElapsedTimer reloj;
            reloj.start();
            while (reloj.elapsed() < 60000 && existe(programa_ + QStringLiteral("Tesmar2dll.old")))
                QTest::qWait(50);
            EXPECT_EQ(so(), testutil::readFile(QStringLiteral(TM_TARDIA_BIBLIOTECA)));
            EXPECT_FALSE(existe(programa_ + QStringLiteral("Tesmar2dll.old")));
        }
    }
    entorno_.remove(QStringLiteral("TESMAR2_PRUEBA_MS"));
    entorno_.remove(QStringLiteral("TM_TRAS_VENTANA_MS"));
    entorno_.remove(QStringLiteral("TM_CODIGO_TRAS_VENTANA"));
}

// The host killed while a new library is on trial: its trial run goes with
// it (the library runs in the host's own process otherwise), so nothing of
// it runs on beside the next start; that start tries the new one again.
TEST_F(Proceso, AHostKilledDuringTheTrialTakesItsTrialRunAlong)
{
    for (const QString& f : QDir(programa_).entryList({QStringLiteral("Tesmar2dll.*")}, QDir::Files | QDir::System))
        QFile::remove(programa_ + f);
    ASSERT_TRUE(QFile::copy(QStringLiteral(TM_VIEJA_BIBLIOTECA), programa_ + QStringLiteral("Tesmar2dll.old")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TM_TARDIA_BIBLIOTECA), programa_ + QStringLiteral("Tesmar2dll.so")));
    QProcessEnvironment e = entorno_;
    e.insert(QStringLiteral("TM_TRAS_VENTANA_MS"), QStringLiteral("30000"));
    QProcess host;
    host.setProcessEnvironment(e);
    host.start(programa_ + QStringLiteral("Tesmar2"));
    ASSERT_TRUE(host.waitForStarted());
    // Its trial run, once there.
    const QString hijos = QStringLiteral("/proc/%1/task/%1/children").arg(host.processId());
    QElapsedTimer reloj;
    reloj.start();
    QByteArray pid;
    while (reloj.elapsed() < 20000 && (pid = testutil::readFile(hijos).trimmed()).isEmpty())
        QTest::qWait(20);
    ASSERT_FALSE(pid.isEmpty());
    QTest::qWait(300);
    ::kill(pid_t(host.processId()), SIGKILL);
    host.waitForFinished();
    const auto vivo = [&] {   // a zombie nobody reaps yet counts as gone
        const QByteArray st = testutil::readFile(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
        const qsizetype fin = st.lastIndexOf(')');
        return fin > 0 && fin + 2 < st.size() && st[fin + 2] != 'Z' && st[fin + 2] != 'X';
    };
    reloj.restart();
    while (reloj.elapsed() < 5000 && vivo())
        QTest::qWait(20);
    EXPECT_FALSE(vivo()) << "the trial run outlived its host";
    // Nothing was settled: the old one still waits beside the new one.
    EXPECT_TRUE(existe(programa_ + QStringLiteral("Tesmar2dll.old")));
}

// The launcher killed before each step of its swap and of its way back: a
// plain start then runs the old library or the new one, never fails; a new
// one that crashes is never the one left; what the start had to put back,
// it says.
TEST_F(Proceso, AKillAtEveryStepOfTheSwapLeavesAProgramThatStarts)
{
    struct Caso {
        const char* nombre;
        const char* upd;
        bool arranca;   // the new library shows its window
    };
    const Caso casos[] = {{"a good new library", TM_NUEVA_BIBLIOTECA, true},
                          {"a new library that aborts", TM_ABORTA_BIBLIOTECA, false}};
    for (const Caso& c : casos) {
        int vistos = 0;
        for (int k = 1;; ++k) {
            SCOPED_TRACE(testing::Message() << c.nombre << ", killed before step " << k);
            for (const QString& f : QDir(programa_).entryList({QStringLiteral("Tesmar2dll.*")}, QDir::Files | QDir::System))
                QFile::remove(programa_ + f);
            ASSERT_TRUE(QFile::copy(QStringLiteral(TM_VIEJA_BIBLIOTECA), programa_ + QStringLiteral("Tesmar2dll.so")));
            ASSERT_TRUE(QFile::copy(QLatin1String(c.upd), programa_ + QStringLiteral("Tesmar2dll.upd")));
            const QByteArray nueva = testutil::readFile(QLatin1String(c.upd));

            const pid_t hijo = fork();
            ASSERT_GE(hijo, 0);
            if (hijo == 0) {
                int paso = 0;
                const auto antes = [&] {
                    if (++paso == k)
                        ::raise(SIGKILL);
                };
                Lanzador l;
                l.carpeta = programa_;
                l.parametros = kParametros;
                l.esperaInicialMs = 0;
                l.enEjecucion = [](const QString&) { return false; };
                l.avisa = [](const QString&, const QString&) {};
                l.error = [](const QString&) {};
                // The host as it goes with this library: it answers, or the new one dies first.
                int inicios = 0;
                l.inicia = [&](const QString&, const QString&) {
                    antes();
                    return c.arranca || ++inicios > 1 ? Inicio::Respondio : Inicio::SinRespuesta;
                };
                const OperacionesFichero reales = OperacionesFichero::Reales();
                l.ops.renombra = [&](const QString& a, const QString& b) { antes(); return reales.renombra(a, b); };
                l.ops.copia = [&](const QString& a, const QString& b, bool e) { antes(); return reales.copia(a, b, e); };
                l.ops.borra = [&](const QString& r) { antes(); return reales.borra(r); };
                l.ops.existe = [&](const QString& r) { antes(); return reales.existe(r); };
                l.ops.esBiblioteca = [&](const QString& r) { antes(); return cargable(r); };
                l.ejecuta();
                _exit(0);   // every step was passed
            }
            int estado = 0;
            ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
            const bool muerto = WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL;
            ejecutada();

            const Arranque a = arrancaHost();
            EXPECT_EQ(a.codigo, 0) << a.salida.constData();
            const QString corrio = ejecutada();
            EXPECT_TRUE(corrio == QStringLiteral("VIEJA-EJECUTADA") || (c.arranca && corrio == QStringLiteral("NUEVA-EJECUTADA")))
                << qPrintable(corrio) << a.salida.constData();
            EXPECT_EQ(so(), corrio == QStringLiteral("NUEVA-EJECUTADA") ? nueva : kLibVieja());
            if (!c.arranca && a.salida.contains("no ha podido arrancar"))
                ++vistos;
            // The start settled the swap: the library that ran stands alone (a download waits at most).
            EXPECT_FALSE(existe(programa_ + QStringLiteral("Tesmar2dll.old"))) << a.salida.constData();
            EXPECT_FALSE(existe(programa_ + QStringLiteral("Tesmar2dll.nueva")));
            // And a second start runs the same one, silently.
            const Arranque b = arrancaHost();
            EXPECT_EQ(b.codigo, 0) << b.salida.constData();
            EXPECT_EQ(ejecutada(), corrio);
            EXPECT_FALSE(b.salida.contains("Tesmar2:")) << b.salida.constData();
            if (!muerto) {
                std::printf("%s: %d kill points\n", c.nombre, k - 1);
                EXPECT_GE(k, 9);
                break;
            }
        }
        // Killed once the aborting library stood in place, the start had to say it went back.
        if (!c.arranca)
            EXPECT_GT(vistos, 0);
    }
}

// One update as the library starts it (the launcher, then the host it
// restarts on the new library), with a cut of power preloaded into every
// process of it: at step `en` (0: none) of those that change the library's
// files or start the host, all of them are stopped and killed together.
// They run below a subreaper of their own, under CPU and memory bounds.
struct Corrida {
    int pasos = 0;         // the steps the run took (or reached)
    bool cortada = false;
    QStringList registro;  // the steps, one a line: number, process, what
};

Corrida actualizaConCorte(const QString& programa, const QProcessEnvironment& entorno, const QString& cuenta, int en)
{
    Corrida c;
    corte::Compartido inicial{};
    inicial.cortaEn = en;
    testutil::writeFile(cuenta, QByteArray(reinterpret_cast<const char*>(&inicial), sizeof inicial));
    testutil::writeFile(cuenta + QStringLiteral(".pasos"), {});
    QProcessEnvironment e = entorno;
    e.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TM_CORTE));
    e.insert(QStringLiteral("TM_CORTE"), cuenta);
#ifdef __SANITIZE_ADDRESS__
    // The cut comes first in the list of libraries; the sanitizer's runtime works all the same.
    e.insert(QStringLiteral("ASAN_OPTIONS"),
             e.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
#endif
    // Everything the children need is made before the fork.
    std::vector<QByteArray> textos;
    for (const QString& v : e.toStringList())
        textos.push_back(v.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& t : textos)
        envp.push_back(t.data());
    envp.push_back(nullptr);
    QByteArray ruta = QFile::encodeName(programa + QStringLiteral("Launcher"));
    std::vector<QByteArray> args{ruta};
    for (const QString& p : kParametros)
        args.push_back(p.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray carpeta = QFile::encodeName(programa);
    const int fd = ::open(QFile::encodeName(cuenta).constData(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(fd, 0);

    const pid_t raiz = fork();
    if (raiz == 0) {
        // Orphans (the host the launcher leaves running) come to us, and nobody else reaps them.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        const pid_t yo = getpid();
        if (pwrite(fd, &yo, sizeof yo, offsetof(corte::Compartido, raiz)) != ssize_t(sizeof yo))
            _exit(126);
        const rlimit cpu{120, 120};
        setrlimit(RLIMIT_CPU, &cpu);
#ifndef __SANITIZE_ADDRESS__   // its shadow memory is far beyond any such bound
        const rlimit mem{rlim_t(4) << 30, rlim_t(4) << 30};
        setrlimit(RLIMIT_AS, &mem);
#endif
        const pid_t l = fork();
        if (l == 0) {
            if (chdir(carpeta.constData()) == 0)
                execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
        }
        _exit(0);
    }
    ::close(fd);
    if (raiz < 0) {
        ADD_FAILURE() << "fork";
        return c;
    }
    QElapsedTimer reloj;
    reloj.start();
    int estado = 0;
    while (waitpid(raiz, &estado, WNOHANG) == 0) {
        if (reloj.elapsed() > 180000) {
            ADD_FAILURE() << "the update did not end";
            corte::MataDescendientes(raiz);
            ::kill(raiz, SIGKILL);
            waitpid(raiz, &estado, 0);
            break;
        }
        usleep(20 * 1000);
    }
    const QByteArray fin = testutil::readFile(cuenta);
    if (fin.size() >= qsizetype(sizeof(corte::Compartido))) {
        const auto* s = reinterpret_cast<const corte::Compartido*>(fin.constData());
        c.pasos = s->pasos.load();
        c.cortada = s->cortado.load() != 0;
    }
    c.registro = QString::fromLocal8Bit(testutil::readFile(cuenta + QStringLiteral(".pasos")))
                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return c;
}

// Launcher and host killed together at every step of an update and of the
// start that settles it: the next plain start runs the old library or the
// new one (never a new one that crashes), each byte for byte, and what a
// kill left half made is gone after at most one more start, which runs the
// same library silently. The outcome of every point is printed.
TEST_F(Proceso, LauncherAndHostKilledTogetherAtEveryStepLeaveAProgramThatStartsAndNoLeftovers)
{
    struct Caso {
        const char* nombre;
        const char* upd;
        bool arranca;   // the new library runs without crashing
    };
    const Caso casos[] = {{"a good new library", TM_NUEVA_BIBLIOTECA, true},
                          {"a new library that crashes after its window", TM_TARDIA_BIBLIOTECA, false}};
    entorno_.insert(QStringLiteral("TM_TRAS_VENTANA_MS"), QStringLiteral("0"));
    const QString cuenta = carpeta_.path() + QStringLiteral("corte");
    const auto prepara = [&](const Caso& c) {
        for (const QString& f : QDir(programa_).entryList({QStringLiteral("Tesmar2dll.*")},
                                                          QDir::Files | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot))
            QFile::remove(programa_ + f);
        ejecutada();
        EXPECT_TRUE(QFile::copy(QStringLiteral(TM_VIEJA_BIBLIOTECA), programa_ + QStringLiteral("Tesmar2dll.so")));
        EXPECT_TRUE(QFile::copy(QLatin1String(c.upd), programa_ + QStringLiteral("Tesmar2dll.upd")));
    };
    // What of ours stands beside the library and a download that waits.
    const auto restos = [&] {
        QStringList l = QDir(programa_).entryList({QStringLiteral("Tesmar2dll*")},
                                                  QDir::Files | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot);
        l.removeAll(QStringLiteral("Tesmar2dll.so"));
        l.removeAll(QStringLiteral("Tesmar2dll.upd"));
        return l;
    };
    const auto dicho = [](const QByteArray& salida) {
        QStringList l;
        for (const QByteArray& linea : salida.split('\n'))
            if (linea.startsWith("Tesmar2: "))
                l << QString::fromLocal8Bit(linea.mid(9));
        return l.join(QStringLiteral(" / "));
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QByteArray nueva = testutil::readFile(QLatin1String(c.upd));
        // The whole run once, uncut: its steps are the points.
        prepara(c);
        const Corrida entera = actualizaConCorte(programa_, entorno_, cuenta, 0);
        EXPECT_FALSE(entera.cortada);
        EXPECT_EQ(entera.registro.size(), entera.pasos);
        EXPECT_GE(entera.pasos, 9) << qPrintable(entera.registro.join(QLatin1Char('\n')));
        EXPECT_EQ(ejecutada(), c.arranca ? QStringLiteral("NUEVA-EJECUTADA") : QStringLiteral("VIEJA-EJECUTADA"));
        EXPECT_TRUE(so() == (c.arranca ? nueva : kLibVieja()));
        EXPECT_EQ(restos(), QStringList{});
        std::printf("%s: %d points\n", c.nombre, entera.pasos);
        for (int k = 1; k <= entera.pasos; ++k) {
            const QString punto = entera.registro.value(k - 1);
            SCOPED_TRACE(qPrintable(QStringLiteral("killed before ") + punto));
            prepara(c);
            const Corrida cortada = actualizaConCorte(programa_, entorno_, cuenta, k);
            EXPECT_TRUE(cortada.cortada);
            ejecutada();   // what ran before the cut

            const Arranque a = arrancaHost();
            const QString corrio = ejecutada();
            const QStringList quedan = restos();
            QString resultado = a.codigo == 0 && !corrio.isEmpty()
                                    ? (corrio == QStringLiteral("NUEVA-EJECUTADA") ? QStringLiteral("new")
                                                                                   : QStringLiteral("old"))
                                    : QStringLiteral("refused (%1)").arg(a.codigo);
            if (const QString d = dicho(a.salida); !d.isEmpty())
                resultado += QStringLiteral(", said: ") + d;
            if (!quedan.isEmpty())
                resultado += QStringLiteral(", left after it: ") + quedan.join(QLatin1Char(' '));
            std::printf("  %s: %s\n", qPrintable(punto), qPrintable(resultado));

            EXPECT_EQ(a.codigo, 0) << a.salida.constData();
            EXPECT_TRUE(corrio == QStringLiteral("VIEJA-EJECUTADA") || (c.arranca && corrio == QStringLiteral("NUEVA-EJECUTADA")))
                << qPrintable(corrio) << a.salida.constData();
            EXPECT_TRUE(so() == (corrio == QStringLiteral("NUEVA-EJECUTADA") ? nueva : kLibVieja()));

            const Arranque b = arrancaHost();
            EXPECT_EQ(b.codigo, 0) << b.salida.constData();
            EXPECT_EQ(ejecutada(), corrio);
            EXPECT_EQ(dicho(b.salida), QString()) << b.salida.constData();
            EXPECT_EQ(restos(), QStringList{});
            // A download still waiting is the one given, beside the old library.
            if (existe(programa_ + QStringLiteral("Tesmar2dll.upd"))) {
                EXPECT_TRUE(testutil::readFile(programa_ + QStringLiteral("Tesmar2dll.upd")) == nueva);
                EXPECT_TRUE(so() == kLibVieja());
            }
        }
    }
    entorno_.remove(QStringLiteral("TM_TRAS_VENTANA_MS"));
}

// A folder left without its library (by a launcher of before, or by hand):
// the start puts back the one that worked and says so; a link is never
// put in place; with nothing to put back, the user is told.
TEST_F(Proceso, AHostWithoutItsLibraryPutsBackTheOneThatWorked)
{
    struct Caso {
        const char* nombre;
        std::function<void(const QString& programa)> pon;
        const char* corre;   // the stand-in that runs; empty: none
        const char* dice;
    };
    const Caso casos[] = {
        {"the old one aside",
         [](const QString& p) {
             QFile::copy(QStringLiteral(TM_VIEJA_BIBLIOTECA), p + QStringLiteral("Tesmar2dll.old"));
             QFile::copy(QStringLiteral(TM_NUEVA_BIBLIOTECA), p + QStringLiteral("Tesmar2dll.upd"));
         },
         "VIEJA-EJECUTADA", "se ha restaurado la versión anterior"},
        {"only the download",
         [](const QString& p) { QFile::copy(QStringLiteral(TM_NUEVA_BIBLIOTECA), p + QStringLiteral("Tesmar2dll.upd")); },
         "NUEVA-EJECUTADA", "se ha instalado la versión descargada"},
        {"links to libraries outside",
         [](const QString& p) {
             QFile::link(QStringLiteral(TM_VIEJA_BIBLIOTECA), p + QStringLiteral("Tesmar2dll.old"));
             QFile::link(QStringLiteral(TM_NUEVA_BIBLIOTECA), p + QStringLiteral("Tesmar2dll.upd"));
         },
         "", "No se puede cargar"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        for (const QString& f : QDir(programa_).entryList({QStringLiteral("Tesmar2dll.*")}, QDir::Files | QDir::System))
            QFile::remove(programa_ + f);
        c.pon(programa_);
        const Arranque a = arrancaHost();
        EXPECT_EQ(a.codigo, *c.corre ? 0 : 255) << a.salida.constData();
        EXPECT_TRUE(a.salida.contains(c.dice)) << a.salida.constData();
        // Said in the launcher's message box, which prints it in an unattended run.
        EXPECT_EQ(a.salida.count(c.dice), 2) << a.salida.constData();
        EXPECT_EQ(ejecutada(), QLatin1String(c.corre));
        EXPECT_FALSE(QFileInfo(programa_ + QStringLiteral("Tesmar2dll.so")).isSymLink());
        if (*c.corre) {
            const Arranque b = arrancaHost();
            EXPECT_EQ(b.codigo, 0);
            EXPECT_FALSE(b.salida.contains("Tesmar2:")) << b.salida.constData();
            EXPECT_EQ(ejecutada(), QLatin1String(c.corre));
        }
    }
}

} // namespace
