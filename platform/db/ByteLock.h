#pragma once
// Internal to the database layer: the marks a program puts on a file, each a
// lock of the open file (OFD) on one byte the engine never locks (it locks
// from 0x40000000 to 511 bytes on). Threads and programs alike see them, and
// neither the engine's closing of its descriptors nor its own locks on the
// file touch them; a process that ends leaves none behind.
#include <QFile>
#include <QString>
#include <fcntl.h>
#include <sys/stat.h>

namespace db::detail {

constexpr off_t kFillLockByte = 0x40000000 + 1024;    // a fill's work file, while in use
constexpr off_t kBuildLockByte = 0x40000000 + 1025;   // a table file built under a temporary name
constexpr off_t kTurnByte = 0x40000000 + 4096;        // the writers' turn, on a folder's anchor

// Takes (F_WRLCK, F_RDLCK) or lets go (F_UNLCK) the lock on `byte` without
// waiting; false, with errno, when another holds it or it cannot be had.
inline bool lockByte(int fd, off_t byte, short type)
{
    struct flock l {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = byte;
    l.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &l) == 0;
}

// Whether another open file holds a lock on `byte` that a write lock meets.
inline bool byteLockedByOther(int fd, off_t byte)
{
    struct flock l {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    l.l_start = byte;
    l.l_len = 1;
    return ::fcntl(fd, F_OFD_GETLK, &l) == 0 && l.l_type != F_UNLCK;
}

// Whether the descriptor still names the file at `path` (nobody removed or
// replaced it since it was opened).
inline bool sameFile(int fd, const QString& path)
{
    struct stat a {}, b {};
    return ::fstat(fd, &a) == 0 && ::stat(QFile::encodeName(path).constData(), &b) == 0 && a.st_dev == b.st_dev
        && a.st_ino == b.st_ino;
}

} // namespace db::detail
