#include "launcher/Lanzador.h"
#include "launcher/CarpetaBiblioteca.h"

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
    o.renombra = Reemplaza;
    o.copia = CopiaRegular;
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
    const RutasBiblioteca r(carpeta, base);
    // A folder left without its library (by a launcher of before) gets it back first.
    if (!ops.existe(r.so) && ops.existe(r.old))
        RecuperaBiblioteca(r);
    ops.borra(r.nueva);   // what a stopped run left
    QuitaRestos(r);
    if (!ops.existe(r.so) || !ops.existe(r.upd))
        return ResultadoIntercambio::SinActualizacion;
    // What is swapped in is a copy of a regular file of the folder, checked
    // as copied: never a link, never a file that can change after the check.
    if (!ops.copia(r.upd, r.nueva, false) || !ops.esBiblioteca(r.nueva)) {
        ops.borra(r.nueva);
        ops.borra(r.upd);   // a folder stays, but is never swapped in
        return ResultadoIntercambio::NoEsBiblioteca;
    }
    // The library in use is kept as ".old" (a copy: it stays in place), then
    // the new one replaces it in one rename: there is a library at every instant.
    if (!ops.copia(r.so, r.old, true)) {
        ops.borra(r.nueva);
        return ResultadoIntercambio::FalloPrimero;
    }
    if (!ops.renombra(r.nueva, r.so)) {
        ops.borra(r.nueva);
        ops.borra(r.old);
        return ResultadoIntercambio::FalloSegundo;
    }
    ops.borra(r.upd);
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
        ::kill(-pid, SIGKILL);   // its group: a host tries a new library in a child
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
    const RutasBiblioteca r(carpeta, base);
    Inicio inicio = inicia(programa, carpeta);
    // The host says it once the new library has shown its main window; it
    // keeps ".old" until the new one has run a while or been closed normally,
    // and puts it back itself on a crash before that.
    if (resultado == ResultadoIntercambio::Hecho && inicio != Inicio::Respondio && ops.existe(r.old)) {
        // Never started: the new library waits as the download for another try.
        const bool guardada = inicio != Inicio::NoInicia || ops.copia(r.so, r.upd, true);
        if (guardada && ops.renombra(r.old, r.so)) {
            resultado = ResultadoIntercambio::Devuelta;
            if (inicio == Inicio::SinRespuesta) {
                error(TextoVueltaAtras(nombre));
                inicio = inicia(programa, carpeta);
            }
        }
    }
    if (inicio == Inicio::NoInicia) {
        error(QStringLiteral("No se pudo ejecutar la aplicación ") + programa);
        QString texto = QStringLiteral("Parámetros: ");
        for (const QString& p : parametros)
            texto += QStringLiteral("\n\r") + p;
        error(texto);
    }
    return 0;
}
