// firma-actualizacion: signs the releases of the program.
//
//   firma-actualizacion claves <private.pem> <public.pem>
//       makes a new Ed25519 key pair; the private file is readable only by
//       its owner. The public key is what installations ship as "Tesmar2.pub".
//   firma-actualizacion paquetes <private.pem> <version> <Tesmar2dll.so> <folder>
//       writes "GTesmar2.bin" and the signed "GTesmar2.ver" into the folder,
//       ready to be put on the update server.
//
// The private key is only ever read from the file named; keep it off the
// repository and off the update server.
#include "platform/net/UpdateSignature.h"
#include "tools/firma/Paquetes.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

int uso()
{
    std::fprintf(stderr,
                 "usage: firma-actualizacion claves <private.pem> <public.pem>\n"
                 "       firma-actualizacion paquetes <private.pem> <version> <Tesmar2dll.so> <folder>\n");
    return 2;
}

bool escribe(const QString& ruta, const QByteArray& datos, QFileDevice::Permissions permisos)
{
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    f.setPermissions(permisos);
    return f.write(datos) == datos.size() && f.flush();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = QCoreApplication::arguments();
    if (a.size() == 4 && a[1] == QLatin1String("claves")) {
        QByteArray privada, publica;
        QString error;
        if (!UpdateSignature::generateKeyPair(&privada, &publica, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        if (!escribe(a[2], privada, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            || !escribe(a[3], publica, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                          | QFileDevice::ReadOther)) {
            std::fprintf(stderr, "cannot write the key files (they must not exist yet)\n");
            return 1;
        }
        privada.fill('\0');
        return 0;
    }
    if (a.size() == 6 && a[1] == QLatin1String("paquetes")) {
        QFile f(a[2]);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read the private key %s\n", qPrintable(a[2]));
            return 1;
        }
        if (QFileInfo(a[2]).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther))
            std::fprintf(stderr, "warning: %s is readable by others\n", qPrintable(a[2]));
        QByteArray clave = f.readAll();
        QString error;
        const bool ok = CreaPaquetes(clave, a[3], a[4], a[5], &error);
        clave.fill('\0');
        if (!ok) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }
    return uso();
}
