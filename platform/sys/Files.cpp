#include "platform/sys/Files.h"
#include "platform/sys/FileMask.h"
#include "platform/values/MotivoSistema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Files {

namespace {

constexpr QDir::Filters kTodo = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

QStringList entradas(const QString& folder, QDir::Filters filtros)
{
    QDir d(folder.isEmpty() ? QStringLiteral(".") : folder);
    return d.entryList(filtros, QDir::Name | QDir::IgnoreCase);
}

QString resuelveUno(const QString& folder, const QString& name)
{
    const QString base = withSlash(folder);
    if (QFileInfo::exists(base + name) || QFileInfo(base + name).isSymLink())
        return base + name;
    for (const QString& e : entradas(folder, kTodo))
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return base + e;
    return base + name;
}

} // namespace

QString withSlash(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

QStringList list(const QString& folder, const QString& mask)
{
    const FileMask m(mask);
    QStringList r;
    for (const QString& e : entradas(folder, kTodo))
        if (m.matches(e))
            r << e;
    return r;
}

QStringList subfolders(const QString& folder)
{
    QStringList r;
    const QString base = withSlash(folder);
    for (const QString& e : entradas(folder, QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (!QFileInfo(base + e).isSymLink())
            r << e;
    return r;
}

QString resolve(const QString& folder, const QString& name)
{
    const QStringList partes = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (partes.isEmpty())
        return withSlash(folder) + name;
    QString actual = folder;
    QString ruta;
    for (int i = 0; i < partes.size(); ++i) {
        ruta = resuelveUno(actual, partes.at(i));
        actual = ruta;
    }
    return ruta;
}

bool exists(const QString& folder, const QString& name)
{
    const QString p = resolve(folder, name);
    return QFileInfo::exists(p) || QFileInfo(p).isSymLink();
}

namespace {

// The probe file: created and removed at once.
int creaPrueba(const QString& folder)
{
    const QByteArray p = QFile::encodeName(withSlash(folder) + QStringLiteral(".tm-escritura-%1").arg(::getpid()));
    const int fd = ::open(p.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST ? 0 : errno;
    ::close(fd);
    ::unlink(p.constData());
    return 0;
}

} // namespace

bool folderWritable(const QString& folder)
{
    return QFileInfo(folder).isDir() && creaPrueba(folder) == 0;
}

QString writeFailure(const QString& folder, qint64 bytes)
{
    const QString nombre = QDir::toNativeSeparators(withSlash(folder));
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("la carpeta %1 no existe").arg(nombre);
    const int err = creaPrueba(folder);
    if (err == EROFS || err == EACCES || err == EPERM)
        return QStringLiteral("la carpeta %1 es de solo lectura").arg(nombre);
    if (err != 0)
        return MotivoSistema(err);
    QStorageInfo disco(folder);
    disco.refresh();
    if (disco.isValid() && disco.bytesAvailable() < qMax<qint64>(bytes, 1))
        return MotivoSistema(ENOSPC);
    if (disco.isValid() && disco.isReadOnly())
        return QStringLiteral("la carpeta %1 es de solo lectura").arg(nombre);
    return QStringLiteral("error de escritura en la carpeta %1").arg(nombre);
}

bool copyFile(const QString& from, const QString& to, QString* motivo)
{
    const QFileInfo origen(from);
    const QFileInfo destino(to);
    auto falla = [&](bool alEscribir) {
        if (motivo)
            *motivo = alEscribir ? writeFailure(destino.absolutePath(), origen.size())
                                 : QStringLiteral("no se puede leer %1").arg(QDir::toNativeSeparators(from));
        return false;
    };
    if (!origen.isFile())
        return falla(false);
    QFile entrada(from);
    if (!entrada.open(QIODevice::ReadOnly))
        return falla(false);
    if (destino.isDir() && !destino.isSymLink()) {
        if (motivo)
            *motivo = QStringLiteral("%1 es una carpeta").arg(QDir::toNativeSeparators(to));
        return false;
    }
    QSaveFile salida(to);
    salida.setDirectWriteFallback(false);
    if (!salida.open(QIODevice::WriteOnly))
        return falla(true);
    QByteArray bloque;
    while (!entrada.atEnd()) {
        bloque = entrada.read(1 << 20);
        if (bloque.isEmpty() && entrada.error() != QFileDevice::NoError) {
            salida.cancelWriting();
            return falla(false);
        }
        if (salida.write(bloque) != bloque.size()) {
            salida.cancelWriting();
            return falla(true);
        }
    }
    // commit() does not see a failed flush of the buffer (disk full): check it.
    if (entrada.error() != QFileDevice::NoError) {
        salida.cancelWriting();
        return falla(false);
    }
    if (!salida.flush() || salida.error() != QFileDevice::NoError) {
        salida.cancelWriting();
        return falla(true);
    }
    if (!salida.commit())
        return falla(true);
    // No case-twins: another spelling of the same name goes away.
    const QString carpeta = withSlash(destino.absolutePath());
    const QString nombre = destino.fileName();
    for (const QString& e : entradas(carpeta, kTodo))
        if (e != nombre && e.compare(nombre, Qt::CaseInsensitive) == 0 && !QFileInfo(carpeta + e).isDir())
            QFile::remove(carpeta + e);
    return true;
}

bool removeFile(const QString& path)
{
    const QFileInfo fi(path);
    if (fi.isDir() && !fi.isSymLink())
        return false;
    return QFile::remove(path);
}

bool emptyFolder(const QString& folder)
{
    const QString base = withSlash(folder);
    if (base.isEmpty() || !QFileInfo(base).isDir())
        return false;
    bool todo = true;
    for (const QString& e : entradas(base, kTodo)) {
        const QString p = base + e;
        const QFileInfo fi(p);
        if (fi.isDir() && !fi.isSymLink()) {
            if (!emptyFolder(p) || !QDir(base).rmdir(e))
                todo = false;
        } else if (!QFile::remove(p)) {
            todo = false;
        }
    }
    return todo;
}

} // namespace Files
