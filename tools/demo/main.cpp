// Lays out the demonstration year in a program folder that has no settings
// yet, so the program opens on it without questions.
//   crea-demo <program folder>
// Exit 0 when created or when the folder already had its settings (nothing
// is then written), 1 on a failure (nothing is left behind), 2 on usage.
#include "Demo.h"

#include "core/services/ServiciosConsola.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "Uso: crea-demo <carpeta del programa>\n");
        return 2;
    }
    ServiciosConsola ui;
    EstableceUi(&ui);
    QString mensaje;
    const ResultadoDemo r = CreaDemo(QString::fromLocal8Bit(argv[1]), mensaje);
    std::fprintf(stderr, "%s\n", mensaje.toLocal8Bit().constData());
    return r == ResultadoDemo::Fallo ? 1 : 0;
}
