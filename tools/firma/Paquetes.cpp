/*
 * Builds the two zip packages of a release. The order is fixed: the library package is finished on
 * disk first, because the signed version data carry the length and SHA-256 of that very file.
 * Failures are returned as false, with the reason in an optional string.
 */
#include "tools/firma/Paquetes.h"

#include "platform/net/UpdateSignature.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

namespace {

// Returns false so that callers can report and leave in one statement; error may be null.
bool falla(QString* error, const QString& texto)
{
    if (error)
        *error = texto;
    return false;
}

} // namespace

bool CreaZip(const QString& archivo, const QList<QPair<QString, QByteArray>>& entradas, QString* error)
{
    const QString temporal = archivo + QStringLiteral(".part");
    QFile::remove(temporal);
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(temporal).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return falla(error, QStringLiteral("cannot create ") + temporal);
    for (const auto& [nombre, datos] : entradas) {
        // libzip reads the buffer at close time: it must outlive the loop.
        zip_source_t* s = zip_source_buffer(z, datos.constData(), zip_uint64_t(datos.size()), 0);
        // The archive takes over the source only when zip_file_add succeeds; after a failure it
        // must be freed here.
        if (!s || zip_file_add(z, nombre.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            if (s)
                zip_source_free(s);
            zip_discard(z);
            return falla(error, QStringLiteral("cannot add ") + nombre);
        }
    }
    if (zip_close(z) != 0) {
        // A failed zip_close leaves the archive open, so it still has to be discarded.
        zip_discard(z);
        QFile::remove(temporal);
        return falla(error, QStringLiteral("cannot write ") + archivo);
    }
    // QFile::rename does not overwrite, so the earlier file has to go first.
    QFile::remove(archivo);
    if (!QFile::rename(temporal, archivo))
        return falla(error, QStringLiteral("cannot rename to ") + archivo);
    return true;
}

bool CreaPaquetes(const QByteArray& clavePrivada, const QString& version, const QString& biblioteca,
                  const QString& salida, QString* error)
{
    QFile f(biblioteca);
    if (!f.open(QIODevice::ReadOnly))
        return falla(error, QStringLiteral("cannot read ") + biblioteca);
    const QByteArray datos = f.readAll();
    const QString carpeta = QDir(salida).absolutePath() + QLatin1Char('/');
    const QString bin = carpeta + QStringLiteral("GTesmar2.bin");
    if (!CreaZip(bin, {{QStringLiteral("Tesmar2dll.upd"), datos}}, error))
        return false;
    const auto resumen = UpdateSignature::digestFile(bin);
    if (!resumen)
        return falla(error, QStringLiteral("cannot read ") + bin);
    UpdateManifest m;
    m.version = version;
    m.length = resumen->length;
    m.sha256 = resumen->sha256;
    // Comparing the version with itself is only a test of its form: no result means it cannot be
    // parsed.
    if (!compareVersions(version, version))
        return falla(error, QStringLiteral("not a version: ") + version);
    // Signed once all three fields are set, and before toText writes them out.
    if (!m.signWith(clavePrivada, error))
        return false;
    return CreaZip(carpeta + QStringLiteral("GTesmar2.ver"), {{QStringLiteral("GTesmar2.dat"), m.toText()}}, error);
}
