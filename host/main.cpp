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
#include "platform/ini/IniFile.h"
#include "platform/values/Win1252.h"

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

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

QString carpetaDelPrograma()
{
    char ruta[4096];
    const ssize_t n = readlink("/proc/self/exe", ruta, sizeof ruta - 1);
    if (n <= 0)
        return QDir::currentPath() + QLatin1Char('/');
    ruta[n] = 0;
    return QFileInfo(QString::fromLocal8Bit(ruta)).absolutePath() + QLatin1Char('/');
}

} // namespace

int main(int argc, char** argv)
{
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
    // library loads (TESMAR2_AVISO_FD names the pipe); nothing we start inherits it.
    int aviso = -1;
    if (const char* fd = std::getenv("TESMAR2_AVISO_FD")) {
        aviso = std::atoi(fd);
        unsetenv("TESMAR2_AVISO_FD");
        if (aviso > 2)
            fcntl(aviso, F_SETFD, FD_CLOEXEC);
        else
            aviso = -1;
    }
    auto avisa = [&aviso](bool cargada) {
        if (aviso < 0)
            return;
        if (cargada && write(aviso, "L", 1) != 1)
            std::fprintf(stderr, "Tesmar2: the launcher did not hear that the library loaded\n");
        close(aviso);
        aviso = -1;
    };

    const QString biblioteca = carpeta + QStringLiteral("Tesmar2dll.so");
    void* modulo = dlopen(QFile::encodeName(biblioteca).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!modulo) {
        avisa(false);
        std::fprintf(stderr, "Tesmar2: no se puede cargar %s: %s\n", qPrintable(biblioteca), dlerror());
        return -1;
    }
    auto arranca = reinterpret_cast<ArrancaProgramaFn>(dlsym(modulo, "ArrancaPrograma"));
    if (!arranca) {
        avisa(false);
        std::fprintf(stderr, "Tesmar2: %s no exporta ArrancaPrograma\n", qPrintable(biblioteca));
        dlclose(modulo);
        return -1;
    }

    avisa(true);

    QByteArray c[5];
    for (int i = 0; i < 5; ++i)
        c[i] = cadenaCorta(valores[i], campos[i].ancho);
    auto p = [&](int i) { return reinterpret_cast<const unsigned char*>(c[i].constData()); };
    const int resultado = arranca(p(0), p(1), p(2), p(3), p(4));
    // The library is left loaded: Qt's own libraries it pulled in may still
    // run clean-up code at exit.
    return resultado;
}
