#include "Paquetes.h"

#include "platform/net/UpdateSignature.h"

#include <gtest/gtest.h>

namespace {

ClavesPrueba nuevas()
{
    ClavesPrueba c;
    QString error;
    EXPECT_TRUE(UpdateSignature::generateKeyPair(&c.privada, &c.publica, &error)) << qPrintable(error);
    return c;
}

} // namespace

const ClavesPrueba& ClavesPrueba::Maker()
{
    static const ClavesPrueba c = nuevas();
    return c;
}

const ClavesPrueba& ClavesPrueba::Otra()
{
    static const ClavesPrueba c = nuevas();
    return c;
}

void PublicaPaquetes(const QString& carpeta, const QString& version, const Entradas& bin, const QByteArray& clave,
                     const Entradas& extraVer, bool conDatos)
{
    QString error;
    ASSERT_TRUE(CreaZip(carpeta + QStringLiteral("GTesmar2.bin"), bin, &error)) << qPrintable(error);
    const auto d = UpdateSignature::digestFile(carpeta + QStringLiteral("GTesmar2.bin"));
    ASSERT_TRUE(d);
    UpdateManifest m;
    m.version = version;
    m.length = d->length;
    m.sha256 = d->sha256;
    ASSERT_TRUE(m.signWith(clave, &error)) << qPrintable(error);
    Entradas ver;
    if (conDatos)
        ver << qMakePair(QStringLiteral("GTesmar2.dat"), m.toText());
    ver << extraVer;
    ASSERT_TRUE(CreaZip(carpeta + QStringLiteral("GTesmar2.ver"), ver, &error)) << qPrintable(error);
}
