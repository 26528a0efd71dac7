#include "launcher/Lanzador.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kEsperaComprobacionMs = 30000;

// Whether the file is a library of ours, asked of a child process so that
// whatever the file's loading does (a crash, say) happens there.
bool bibliotecaEnHijo(const QString& comprobador, const QString& ruta)
{
    const QFileInfo info(ruta);
    if (!info.isFile())
        return false;
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly) || f.read(4) != QByteArray("\x7f" "ELF", 4))
        return false;
    f.close();
    const QString programa = comprobador.isEmpty() ? QCoreApplication::applicationFilePath() : comprobador;
    QProcess hijo;
    hijo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    hijo.start(programa, {QString::fromLatin1(kOpcionComprueba), info.absoluteFilePath()});
    if (!hijo.waitForFinished(kEsperaComprobacionMs)) {
        hijo.kill();
        hijo.waitForFinished(2000);
        return false;
    }
    return hijo.exitStatus() == QProcess::NormalExit && hijo.exitCode() == 0;
}

} // namespace

int CompruebaBiblioteca(const char* ruta)
{
    void* m = dlopen(ruta, RTLD_NOW | RTLD_LOCAL);
    if (!m) {
        std::fprintf(stderr, "Launcher: %s\n", dlerror());
        return 1;
    }
    const bool nuestra = dlsym(m, "ArrancaPrograma") != nullptr;
    // Not closed: a library's own clean-up has nothing to do in this check.
    return nuestra ? 0 : 1;
}

OperacionesFichero OperacionesFichero::Reales(const QString& comprobador)
{
    OperacionesFichero o;
    // QFile::rename never replaces an existing target, as the swap needs.
    o.renombra = [](const QString& a, const QString& b) { return QFile::rename(a, b); };
    o.borra = [](const QString& r) {
        const QFileInfo i(r);
        if (i.isDir() && !i.isSymLink())
            return false;
        return QFile::remove(r);
    };
    o.existe = [](const QString& r) { return QFileInfo::exists(r) || QFileInfo(r).isSymLink(); };
    o.esBiblioteca = [comprobador](const QString& r) { return bibliotecaEnHijo(comprobador, r); };
    return o;
}

ResultadoIntercambio IntercambiaBiblioteca(const QString& carpeta, const QString& base, const OperacionesFichero& ops)
{
    const QString biblioteca = carpeta + base + QStringLiteral(".so");
    const QString nueva = carpeta + base + QStringLiteral(".upd");
    const QString vieja = carpeta + base + QStringLiteral(".old");
    // A run stopped between two renames left the library aside: it goes back first.
    if (!ops.existe(biblioteca) && ops.existe(vieja))
        ops.renombra(vieja, biblioteca);
    if (!ops.existe(biblioteca) || !ops.existe(nueva))
        return ResultadoIntercambio::SinActualizacion;
    if (!ops.esBiblioteca(nueva)) {
        ops.borra(nueva);   // a folder stays, but is never swapped in
        return ResultadoIntercambio::NoEsBiblioteca;
    }
    // A ".old" left by an earlier run would make the first rename fail.
    if (ops.existe(vieja))
        ops.borra(vieja);
    if (!ops.renombra(biblioteca, vieja))
        return ResultadoIntercambio::FalloPrimero;
    if (!ops.renombra(nueva, biblioteca)) {
        ops.renombra(vieja, biblioteca);
        return ResultadoIntercambio::FalloSegundo;
    }
    return ResultadoIntercambio::Hecho;
}

Inicio IniciaYEspera(const QString& programa, const QString& carpeta, int esperaMs)
{
    if (!QFileInfo(programa).isExecutable())
        return Inicio::NoInicia;
    int tubo[2];
    if (::pipe2(tubo, O_CLOEXEC) != 0)
        return Inicio::NoInicia;
    // The host's end is the one it inherits; everything for the child is
    // made before the fork, which then only calls what is safe there.
    const int extremo = ::fcntl(tubo[1], F_DUPFD, 3);
    ::close(tubo[1]);
    if (extremo < 0) {
        ::close(tubo[0]);
        return Inicio::NoInicia;
    }
    const QByteArray ruta = QFile::encodeName(programa), dir = QFile::encodeName(carpeta);
    const QByteArray aviso = "TESMAR2_AVISO_FD=" + QByteArray::number(extremo);
    std::vector<char*> entorno;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TESMAR2_AVISO_FD=", 17) != 0)
            entorno.push_back(*e);
    entorno.push_back(const_cast<char*>(aviso.constData()));
    entorno.push_back(nullptr);
    char* argv[] = {const_cast<char*>(ruta.constData()), nullptr};

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        if (::chdir(dir.constData()) != 0)
            ::_exit(127);
        ::execve(ruta.constData(), argv, entorno.data());
        ::_exit(127);
    }
    ::close(extremo);
    if (pid < 0) {
        ::close(tubo[0]);
        return Inicio::NoInicia;
    }
    // A byte: it loaded its library. The end closed first: it ended without.
    char c = 0;
    bool respondio = false, cerrado = false;
    QElapsedTimer reloj;
    reloj.start();
    while (!respondio && !cerrado && reloj.elapsed() < esperaMs) {
        pollfd p{tubo[0], POLLIN, 0};
        const int r = ::poll(&p, 1, int(qMax<qint64>(1, esperaMs - reloj.elapsed())));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        const ssize_t n = ::read(tubo[0], &c, 1);
        if (n == 1)
            respondio = true;
        else if (n == 0 || errno != EINTR)
            cerrado = true;
    }
    ::close(tubo[0]);
    if (respondio)
        return Inicio::Respondio;   // left running; it is no longer ours to wait for
    if (!cerrado)
        ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return Inicio::SinRespuesta;
}

int Lanzador::ejecuta()
{
    if (parametros.size() != 4)
        return 0;
    const QString &clase = parametros[0], &base = parametros[1], &host = parametros[2], &nombre = parametros[3];
    if (esperaInicialMs > 0)
        QThread::msleep(ulong(esperaInicialMs));
    while (enEjecucion(clase))
        avisa(QStringLiteral("Cierre primero el programa ") + nombre + QStringLiteral(" y pulse luego Aceptar"),
              QStringLiteral("La aplicación ") + nombre + QStringLiteral(" está en ejecución."));

    resultado = IntercambiaBiblioteca(carpeta, base, ops);
    if (resultado == ResultadoIntercambio::NoEsBiblioteca)
        error(QStringLiteral("La actualización descargada no es una versión de ") + nombre
              + QStringLiteral(": se ha descartado y se mantiene la versión instalada."));

    const QString programa = carpeta + host;
    const QString biblioteca = carpeta + base + QStringLiteral(".so");
    const QString vieja = carpeta + base + QStringLiteral(".old");
    Inicio inicio = inicia(programa, carpeta);
    if (resultado == ResultadoIntercambio::Hecho) {
        if (inicio == Inicio::Respondio) {
            // Only now is the old copy of no more use.
            if (ops.existe(vieja) && ops.existe(biblioteca))
                ops.borra(vieja);
        } else if (ops.existe(vieja)) {
            // The new library did not start: the old one goes back. Proven
            // unusable it is dropped; if the host never started, it waits
            // as the download for another try.
            const QString aparte = carpeta + base + (inicio == Inicio::NoInicia ? QStringLiteral(".upd") : QStringLiteral(".mala"));
            if (ops.existe(aparte))
                ops.borra(aparte);
            if (ops.renombra(biblioteca, aparte) && ops.renombra(vieja, biblioteca)) {
                resultado = ResultadoIntercambio::Devuelta;
                if (inicio == Inicio::SinRespuesta) {
                    ops.borra(aparte);
                    error(QStringLiteral("La nueva versión de ") + nombre
                          + QStringLiteral(" no ha podido arrancar: se ha vuelto a la versión anterior."));
                    inicio = inicia(programa, carpeta);
                }
            } else if (!ops.existe(biblioteca)) {
                ops.renombra(aparte, biblioteca);   // never leave the folder without a library
            }
        }
    }
    if (inicio == Inicio::NoInicia) {
        error(QStringLiteral("No se pudo ejecutar la aplicación ") + programa);
        QString texto = QStringLiteral("Parametros: ");
        for (const QString& p : parametros)
            texto += QStringLiteral("\n\r") + p;
        error(texto);
    }
    return 0;
}
