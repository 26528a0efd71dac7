// Launcher: swaps a downloaded library into place and starts the host again.
//   Launcher <instance name> <library base name> <host base name> "<display name>"
//   Launcher --aviso "<text>"   (the host's messages: it has no windows of its own)
// With TESMAR2_AUTOCIERRE=1 (unattended runs) nothing is asked: the messages
// go to the error stream and the wait polls.
#include "launcher/Lanzador.h"
#include "platform/sys/SingleInstance.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include <cstdio>
#include <cstring>

namespace {
// How long a restarted host may take to load its library.
constexpr int kEsperaRespuestaMs = 60000;
}

int main(int argc, char** argv)
{
    // The check of a downloaded library, run by the launcher in a child.
    if (argc == 3 && std::strcmp(argv[1], kOpcionComprueba) == 0)
        return CompruebaBiblioteca(argv[2]);
    QApplication app(argc, argv);
    const bool desatendido = qEnvironmentVariableIntValue("TESMAR2_AUTOCIERRE") == 1;

    Lanzador l;
    l.carpeta = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    l.parametros = QCoreApplication::arguments().mid(1);
    l.enEjecucion = [](const QString& nombre) { return SingleInstance::isRunning(nombre); };
    l.avisa = [desatendido](const QString& texto, const QString& titulo) {
        if (desatendido) {
            std::fprintf(stderr, "%s\n", qPrintable(texto));
            QThread::msleep(500);
        } else {
            QMessageBox::warning(nullptr, titulo, texto);
        }
    };
    l.error = [desatendido](const QString& texto) {
        if (desatendido)
            std::fprintf(stderr, "%s\n", qPrintable(texto));
        else
            QMessageBox::warning(nullptr, QStringLiteral("Error"), texto);
    };
    if (l.parametros.size() == 2 && l.parametros[0] == QLatin1String(kOpcionAviso)) {
        l.error(l.parametros[1]);
        return 0;
    }
    l.inicia = [](const QString& programa, const QString& carpeta) {
        return IniciaYEspera(programa, carpeta, kEsperaRespuestaMs);
    };
    return l.ejecuta();
}
