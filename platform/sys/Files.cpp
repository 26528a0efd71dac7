#include "platform/sys/Files.h"
#include "platform/sys/FileMask.h"
#include "platform/values/MotivoSistema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

bool folderWritable(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    const QByteArray p = QFile::encodeName(withSlash(folder) + QStringLiteral(".tm-escritura-%1").arg(::getpid()));
    const int fd = ::open(p.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST;
    ::close(fd);
    ::unlink(p.constData());
    return true;
}

bool copyFile(const QString& from, const QString& to, QString* error)
{
    // The cause in Spanish, from the error number the failing call left.
    auto falla = [error, &from, &to](int codigo) {
        if (error)
            *error = QStringLiteral("No se puede copiar el fichero %1 en %2: %3").arg(from, to, MotivoSistema(codigo));
        return false;
    };
    const QFileInfo origen(from);
    if (!origen.isFile())
        return falla(ENOENT);
    QFile entrada(from);
    if (!entrada.open(QIODevice::ReadOnly))
        return falla(errno);
    const QFileInfo destino(to);
    if (destino.isDir() && !destino.isSymLink())
        return falla(EISDIR);
    QSaveFile salida(to);
    salida.setDirectWriteFallback(false);
    if (!salida.open(QIODevice::WriteOnly))
        return falla(errno);
    QByteArray bloque;
    while (!entrada.atEnd()) {
        bloque = entrada.read(1 << 20);
        if (bloque.isEmpty() && entrada.error() != QFileDevice::NoError) {
            const int codigo = errno;
            salida.cancelWriting();
            return falla(codigo);
        }
        if (salida.write(bloque) != bloque.size()) {
            const int codigo = errno;
            salida.cancelWriting();
            return falla(codigo);
        }
    }
    // commit() does not see a failed flush of the buffer (disk full): check it.
    if (entrada.error() != QFileDevice::NoError || !salida.flush() || salida.error() != QFileDevice::NoError) {
        const int codigo = errno;
        salida.cancelWriting();
        return falla(codigo);
    }
    if (!salida.commit())
        return falla(errno);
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

int openUnnamedTemp(const QString& prefix)
{
    QByteArray name = QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + prefix + QStringLiteral("XXXXXX"));
    // Close-on-exec from the start: a child another thread forks in between
    // never inherits it.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    ::unlink(name.constData());
    return fd;
}

int writeAt(int fd, const char* bytes, qint64 n, qint64 at)
{
    while (n > 0) {
        const ssize_t w = ::pwrite(fd, bytes, static_cast<size_t>(n), static_cast<off_t>(at));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return w < 0 ? errno : ENOSPC;
        bytes += w;
        n -= w;
        at += w;
    }
    return 0;
}

bool readAt(int fd, char* bytes, qint64 n, qint64 at)
{
    while (n > 0) {
        const ssize_t r = ::pread(fd, bytes, static_cast<size_t>(n), static_cast<off_t>(at));
        if (r < 0 && errno == EINTR)
            continue;
        if (r == 0)
            errno = 0;   // the file ends before: no error of the system's to name
        if (r <= 0)
            return false;
        bytes += r;
        n -= r;
        at += r;
    }
    return true;
}

} // namespace Files
