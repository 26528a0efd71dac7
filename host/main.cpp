// Tesmar2: the small host program. It loads "Tesmar2dll.so" from its own
// folder, hands it the identity of the entity and waits until the
// application ends.
//
//   Tesmar2 [entity [tax-id [province [region [year]]]]]
//
// Values not given on the command line come from "Tesmar2.ini" beside the
// program (section "Entidad"), else from the demonstration entity. Values
// given are remembered there, so the launcher can restart the program
// without arguments after an update and the same entity opens again.
//
// While a swapped-in library is on trial ("Tesmar2dll.old" beside it, see
// launcher/CarpetaBiblioteca.h) it runs in a child: the library calls
// Tesmar2VentanaMostrada once its main window stands; the old copy is
// dropped once the new one has run a while after that, or been closed
// normally (exit code 0); a child that dies or fails before puts the old one
// back, and the program goes on with it. Messages go through the launcher's message box.
#include "launcher/CarpetaBiblioteca.h"
#include "launcher/Lanzador.h"   // kOpcionAviso
#include "platform/ini/IniFile.h"
#include "platform/values/Win1252.h"

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <csignal>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using ArrancaProgramaFn = int (*)(const unsigned char*, const unsigned char*, const unsigned char*,
                                  const unsigned char*, const unsigned char*);

struct Campo {
    const char* clave;
    int ancho;
    QString porDefecto;
};

// A short string: one length byte, then the Windows-1252 characters.
QByteArray cadenaCorta(const QString& texto, int ancho)
{
    QByteArray bytes = Win1252::codifica(texto.left(ancho));
    bytes.truncate(255);
    bytes.prepend(char(bytes.size()));
    return bytes;
}

const QString kNombrePrograma = QStringLiteral("Valdoria Brisel 2.0");

// Whom to tell that the main window stands: the launcher that restarted us
// (TESMAR2_AVISO_FD) and the parent of a trial run.
int avisoLanzador = -1, avisoPrueba = -1;

void cierraAviso(int& fd, bool mostrada)
{
    if (fd < 0)
        return;
    if (mostrada && write(fd, "V", 1) != 1)
        std::fprintf(stderr, "Tesmar2: nobody heard that the main window stands\n");
    close(fd);
    fd = -1;
}

// A message the user sees: the host has no windows, the launcher beside it
// does; we wait until it is closed.
void muestra(const QString& carpeta, const QString& texto)
{
    std::fprintf(stderr, "Tesmar2: %s\n", qPrintable(texto));
    const QByteArray programa = QFile::encodeName(carpeta + QStringLiteral("Launcher")), t = texto.toLocal8Bit();
    char opcion[] = "--aviso";
    char* argv[] = {const_cast<char*>(programa.constData()), opcion, const_cast<char*>(t.constData()), nullptr};
    pid_t pid = -1;
    int estado = 0;
    if (posix_spawn(&pid, programa.constData(), nullptr, nullptr, argv, environ) != 0) {
        std::fprintf(stderr, "Tesmar2: the message could not be shown\n");
        return;
    }
    while (waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
    }
}

QString carpetaDelPrograma()
{
    char ruta[4096];
    const ssize_t n = readlink("/proc/self/exe", ruta, sizeof ruta - 1);
    if (n <= 0)
        return QDir::currentPath() + QLatin1Char('/');
    ruta[n] = 0;
    return QFileInfo(QString::fromLocal8Bit(ruta)).absolutePath() + QLatin1Char('/');
}

// Loads the library and runs the application; the exit code.
int ejecutaBiblioteca(const QString& carpeta, const QByteArray (&c)[5])
{
    const QString biblioteca = carpeta + QStringLiteral("Tesmar2dll.so");
    void* modulo = dlopen(QFile::encodeName(biblioteca).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!modulo) {
        cierraAviso(avisoLanzador, false);
        muestra(carpeta, QStringLiteral("No se puede cargar %1: %2").arg(biblioteca, QString::fromLocal8Bit(dlerror())));
        return -1;
    }
    auto arranca = reinterpret_cast<ArrancaProgramaFn>(dlsym(modulo, "ArrancaPrograma"));
    if (!arranca) {
        cierraAviso(avisoLanzador, false);
        muestra(carpeta, QStringLiteral("%1 no es una biblioteca de %2.").arg(biblioteca, kNombrePrograma));
        dlclose(modulo);
        return -1;
    }
    auto p = [&](int i) { return reinterpret_cast<const unsigned char*>(c[i].constData()); };
    // The library is left loaded: Qt's own libraries it pulled in may still
    // run clean-up code at exit.
    return arranca(p(0), p(1), p(2), p(3), p(4));
}

struct Prueba {
    bool terminada;   // the run is over: the new library proved itself, or closed normally
    int resultado;
};

// How long a new library runs after its main window stands before it is
// kept for good: a crash within that time (or before the window) puts the
// old one back. TESMAR2_PRUEBA_MS shortens it for unattended runs.
int esperaDePruebaMs()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("TESMAR2_PRUEBA_MS", &ok);
    return ok && ms >= 0 ? ms : 10 * 60 * 1000;
}

// Waits for the child; true when it ended within `ms` (its status in *estado).
bool esperaHijo(pid_t hijo, int* estado, int ms)
{
    const auto tope = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const pid_t r = waitpid(hijo, estado, WNOHANG);
        if (r == hijo)
            return true;
        if (r < 0 && errno != EINTR)
            return true;   // not ours to wait for any more
        if (std::chrono::steady_clock::now() >= tope)
            return false;
        usleep(50 * 1000);
    }
}

// The library on trial, in a child. Not terminated: it died before it
// proved itself (before its main window, or within the trial time after it).
template <typename F>
Prueba prueba(const RutasBiblioteca& rutas, const F& ejecuta)
{
    int tubo[2];
    if (pipe2(tubo, O_CLOEXEC) != 0)
        return {true, ejecuta()};
    const pid_t host = getpid();
    const pid_t hijo = fork();
    if (hijo < 0) {
        close(tubo[0]);
        close(tubo[1]);
        return {true, ejecuta()};
    }
    if (hijo == 0) {
        // The library runs in the host's process when not on trial: a host
        // killed takes its trial run along too, never leaving it orphaned to
        // run (and update) on beside the next start.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != host)
            _exit(1);   // the host is gone already
        close(tubo[0]);
        avisoPrueba = tubo[1];
        std::exit(ejecuta());
    }
    close(tubo[1]);
    char b = 0;
    ssize_t n;
    do
        n = read(tubo[0], &b, 1);
    while (n < 0 && errno == EINTR);
    close(tubo[0]);
    const bool mostrada = n == 1;
    // The launcher has heard it from the child: a second word on that pipe,
    // from the old library should it have to run, would meet a reader gone.
    if (mostrada)
        cierraAviso(avisoLanzador, false);
    int estado = 0;
    if (mostrada && !esperaHijo(hijo, &estado, esperaDePruebaMs())) {
        // It has run its while: kept, whatever comes later.
        ConfirmaBiblioteca(rutas);
        while (waitpid(hijo, &estado, 0) < 0 && errno == EINTR) {
        }
        cierraAviso(avisoLanzador, false);
        return {true, WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado)};
    }
    if (!mostrada) {
        while (waitpid(hijo, &estado, 0) < 0 && errno == EINTR) {
        }
    }
    // Closed normally is the library's own orderly end, code 0. A signal or
    // any other code is not: a failure it reported, or a crash a sanitizer
    // or a handler turned into an exit.
    if (WIFEXITED(estado) && WEXITSTATUS(estado) == 0) {
        if (mostrada)
            ConfirmaBiblioteca(rutas);   // else it stays on trial for the next start
        cierraAviso(avisoLanzador, false);
        return {true, 0};
    }
    return {false, 0};
}

} // namespace

// Called by the library once its main window stands.
extern "C" __attribute__((visibility("default"))) void Tesmar2VentanaMostrada()
{
    cierraAviso(avisoPrueba, true);
    cierraAviso(avisoLanzador, true);
}

int main(int argc, char** argv)
{
    // A reader gone (the launcher that started us, whose output we inherit
    // and whose pipe we answer on) must never stop the program: a write to
    // it only fails.
    std::signal(SIGPIPE, SIG_IGN);
    const QString carpeta = carpetaDelPrograma();
    const Campo campos[5] = {
        {"Nombre", 60, QStringLiteral("AYUNTAMIENTO DE DEMOSTRACIÓN")},
        {"Cif", 12, QStringLiteral("P9999999G")},
        {"Provincia", 25, QStringLiteral("PROVINCIA DE DEMOSTRACIÓN")},
        {"Comunidad", 25, QStringLiteral("COMUNIDAD DE DEMOSTRACIÓN")},
        {"Ejercicio", 4, QString::number(QDate::currentDate().year())},
    };

    QString valores[5];
    bool cambios = false;
    try {
        IniFile ini(carpeta + QStringLiteral("Tesmar2.ini"));
        for (int i = 0; i < 5; ++i) {
            const QString guardado = ini.readString(QStringLiteral("Entidad"), QLatin1String(campos[i].clave));
            if (i + 1 < argc) {
                valores[i] = QString::fromLocal8Bit(argv[i + 1]).trimmed().left(campos[i].ancho);
                if (valores[i] != guardado) {
                    ini.setString(QStringLiteral("Entidad"), QLatin1String(campos[i].clave), valores[i]);
                    cambios = true;
                }
            } else {
                valores[i] = guardado.isEmpty() ? campos[i].porDefecto : guardado;
            }
        }
        if (cambios)
            ini.save();
    } catch (const std::exception& e) {
        // Not being able to remember the entity must not stop the program.
        std::fprintf(stderr, "Tesmar2: %s\n", e.what());
    }

    // The launcher that restarts us after an update waits to hear that the
    // main window stands (TESMAR2_AVISO_FD names the pipe); nothing we start inherits it.
    if (const char* fd = std::getenv("TESMAR2_AVISO_FD")) {
        avisoLanzador = std::atoi(fd);
        unsetenv("TESMAR2_AVISO_FD");
        if (avisoLanzador > 2)
            fcntl(avisoLanzador, F_SETFD, FD_CLOEXEC);
        else
            avisoLanzador = -1;
    }

    QByteArray c[5];
    for (int i = 0; i < 5; ++i)
        c[i] = cadenaCorta(valores[i], campos[i].ancho);
    const auto ejecuta = [&] { return ejecutaBiblioteca(carpeta, c); };

    const RutasBiblioteca rutas(carpeta, QStringLiteral("Tesmar2dll"));
    const QString recuperada = RecuperaBiblioteca(rutas);
    if (!recuperada.isEmpty())
        muestra(carpeta, recuperada);
    if (QFileInfo(rutas.old).isSymLink())
        QFile::remove(rutas.old);   // a link is never put in place
    if (EsFicheroRegular(rutas.old)) {
        const Prueba p = prueba(rutas, ejecuta);
        if (p.terminada)
            return p.resultado;
        if (DevuelveBibliotecaAnterior(rutas))
            muestra(carpeta, TextoVueltaAtras(kNombrePrograma));
    }
    const int resultado = ejecuta();
    cierraAviso(avisoLanzador, false);
    return resultado;
}
