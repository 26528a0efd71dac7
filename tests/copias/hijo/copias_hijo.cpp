// Helper of the crash test: restores the year's backup and kills itself at
// the named step of the replacement of the year folder.
//   copias_hijo <program folder> <year> <entity> <step>
#include "common/UiGuionada.h"
#include "backup/CopiaSeguridad.h"
#include "engine/Globales.h"

#include <QApplication>
#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 5)
        return 2;
    UiGuionada ui;   // every question answered with its default button
    PonRutaPrograma(QString::fromLocal8Bit(argv[1]));
    PonEntidad(QString::fromUtf8(argv[3]), QString(), QString(), QString());
    PonEjercicio(QString::fromLocal8Bit(argv[2]));
    const QString donde = QString::fromLocal8Bit(argv[4]);
    PruebaRestauracion = [donde](const QString& paso) {
        if (paso == donde)
            std::raise(SIGKILL);
    };
    TBackup f;
    f.Modo = 2;
    if (!f.Prepara())
        return 3;
    f.BtnAceptarClick();
    std::fprintf(stderr, "restore ended with %d\n", f.Resultado);
    return 4;   // never reached when the kill lands
}
