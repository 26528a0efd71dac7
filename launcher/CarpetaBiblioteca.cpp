/*
 * Copies, compares and renames the library's files so that a stop midway never leaves a partial
 * file under a final name. CopiaRegular writes a temporary neighbour, flushes it and passes it to
 * Reemplaza, which renames it and flushes the folder. The recovery functions rest on these and
 * decide by which files exist. RecuperaBiblioteca comes before loading; afterwards either
 * ConfirmaBiblioteca drops the ".old" file or DevuelveBibliotecaAnterior puts it back.
 */
#include "launcher/CarpetaBiblioteca.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A rename is recorded in the folder, which flushing the file itself does not cover. This is best
// effort: a failure here does not change what Reemplaza answers.
void sincronizaCarpeta(const QString& ruta)
{
    const int d = ::open(QFile::encodeName(QFileInfo(ruta).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d >= 0) {
        ::fsync(d);
        ::close(d);
    }
}

// write() may take fewer bytes than asked: of 65536 with 40000 taken, the next turn sends the
// remaining 25536 from p + 40000.
bool escribeTodo(int fd, const char* p, ssize_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, size_t(n));
        if (w < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, or the loop could turn for ever without advancing.
        if (w <= 0)
            return false;
        p += w;
        n -= w;
    }
    return true;
}

} // namespace

bool MismosBytes(const QString& a, const QString& b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    for (;;) {
        const QByteArray x = fa.read(1 << 16), y = fb.read(1 << 16);
        if (x != y)
            return false;
        // Both blocks are empty here, which read() gives at the end and also on an error; only
        // error() tells them apart. Two empty files count as equal.
        if (x.isEmpty())
            return !fa.error() && !fb.error();
    }
}

bool EsFicheroRegular(const QString& ruta)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(ruta).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Reemplaza(const QString& desde, const QString& hacia)
{
    if (::rename(QFile::encodeName(desde).constData(), QFile::encodeName(hacia).constData()) != 0)
        return false;
    sincronizaCarpeta(hacia);
    return true;
}

bool CopiaRegular(const QString& desde, const QString& hacia, bool sigueEnlace)
{
    // O_NONBLOCK keeps the open from waiting on a pipe with no writer, since the file's type is
    // only checked afterwards.
    const int origen = ::open(QFile::encodeName(desde).constData(),
                              O_RDONLY | O_CLOEXEC | O_NONBLOCK | (sigueEnlace ? 0 : O_NOFOLLOW));
    if (origen < 0)
        return false;
    struct stat st {};
    // Asked of the open descriptor and not of the path, so the file checked is the one read even
    // if the name changes meanwhile.
    if (::fstat(origen, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(origen);
        return false;
    }
    // In the same folder as the target, because rename() cannot cross file systems.
    const QString temporal = hacia + QStringLiteral(".tmp");
    const QByteArray t = QFile::encodeName(temporal);
    ::unlink(t.constData());
    // O_EXCL makes this fail if something took the name again after the unlink.
    const int destino = ::open(t.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0755);
    if (destino < 0) {
        ::close(origen);
        return false;
    }
    bool ok = true;
    char bloque[1 << 16];
    for (;;) {
        const ssize_t n = ::read(origen, bloque, sizeof bloque);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (!escribeTodo(destino, bloque, n)) {
            ok = false;
            break;
        }
    }
    ::close(origen);
    // The call stands before "&& ok" so that it runs even after a failed copy; for close() below,
    // that order is what frees the descriptor. The flush must precede the rename, or a power cut
    // could leave the final name on incomplete data.
    ok = ::fsync(destino) == 0 && ok;
    ok = ::close(destino) == 0 && ok;
    if (!ok || !Reemplaza(temporal, hacia)) {
        ::unlink(t.constData());
        return false;
    }
    return true;
}

RutasBiblioteca::RutasBiblioteca(const QString& carpeta, const QString& base)
    : so(carpeta + base + QStringLiteral(".so")),
      upd(carpeta + base + QStringLiteral(".upd")),
      old(carpeta + base + QStringLiteral(".old")),
      nueva(carpeta + base + QStringLiteral(".nueva"))
{
}

void QuitaRestos(const RutasBiblioteca& r)
{
    // isDir() follows links: a real folder is left alone, while a link to one is removed as a
    // link.
    for (const QString& f : {r.nueva, r.nueva + QStringLiteral(".tmp"), r.old + QStringLiteral(".tmp"),
                             r.so + QStringLiteral(".tmp"), r.upd + QStringLiteral(".tmp")})
        if (!QFileInfo(f).isDir() || QFileInfo(f).isSymLink())
            QFile::remove(f);
}

QString RecuperaBiblioteca(const RutasBiblioteca& r)
{
    // What a stopped swap left half made goes; it was never in use.
    QuitaRestos(r);
    // A download already in place is what a swap stopped before its last
    // step left: nothing is left to install from it.
    if (EsFicheroRegular(r.upd) && MismosBytes(r.upd, r.so))
        QFile::remove(r.upd);
    // exists() follows links, so a link to nothing counts as a missing library.
    if (QFileInfo::exists(r.so))
        return {};
    const QString nombre = QFileInfo(r.so).fileName();
    // Only a regular file of the folder is ever put in place, and copied: a
    // link could name anything.
    if (EsFicheroRegular(r.old) && Reemplaza(r.old, r.so))
        return QStringLiteral("Faltaba la biblioteca del programa (%1): se ha restaurado la versión anterior, "
                              "la que estaba en uso.").arg(nombre);
    // Copied, not renamed, so the download stays; the comparison above removes it at the next
    // start.
    if (EsFicheroRegular(r.upd) && CopiaRegular(r.upd, r.so, false))
        return QStringLiteral("Faltaba la biblioteca del programa (%1): se ha instalado la versión descargada.")
            .arg(nombre);
    return {};
}

void ConfirmaBiblioteca(const RutasBiblioteca& r)
{
    QFile::remove(r.old);
}

bool DevuelveBibliotecaAnterior(const RutasBiblioteca& r)
{
    if (!EsFicheroRegular(r.old)) {
        QFile::remove(r.old);   // a link is never put in place
        return false;
    }
    // Done before the rename, so a stop between the two leaves ".old" still there to put back.
    QFile::remove(r.upd);   // the download that failed is not tried again
    return Reemplaza(r.old, r.so);
}

QString TextoVueltaAtras(const QString& nombre)
{
    return QStringLiteral("La nueva versión de ") + nombre +
           QStringLiteral(" no ha podido arrancar: se ha vuelto a la versión anterior.");
}
