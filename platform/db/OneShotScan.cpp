#include "platform/db/OneShotScan.h"
#include "platform/db/Session.h"
#include <QFileInfo>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <algorithm>
#include <limits>

namespace db {

namespace {

// SQLite's own default page cache, in KiB.
constexpr int kScanKiB = 2000;
// A spill threshold no cache reaches. The pragma also takes the number as
// the connection's on/off switch of spilling, by its low byte (256 would
// turn it off for every file): this one leaves it on.
constexpr long long kNoSpill = std::numeric_limits<int>::max();
// SQLite's default threshold: spill as soon as the cache is full.
constexpr int kDefaultSpill = 1;
// The largest file a scan reads mapped. Its pages then come straight from
// the system's cache, without a call and a copy for each (the pages of a
// table written row by row lie all over its file, so no read ahead helps);
// but they count in the process's resident memory while mapped: a larger
// file is read page by page, in the bounded cache, so the memory stays flat.
constexpr qint64 kMapBytes = 64ll * 1024 * 1024;

// A file the engine may map: on a local disk that stays. A page of a mapped
// file that cannot be read ends the process instead of failing the read, so
// a network share (that may drop), a file system of removable media (FAT,
// exFAT, NTFS) and a disk that says it is removable (a stick, a card) are
// read page by page. So is an overlay: a mapping of a file in its lower
// layer does not see the file once it is copied up.
bool mappable(const QString& path)
{
    const QByteArray nombre = QFile::encodeName(path);
    struct statfs f;
    if (statfs(nombre.constData(), &f) != 0)
        return false;
    switch (static_cast<unsigned long>(f.f_type)) {
    case 0xEF53:       // ext2, ext3, ext4
    case 0x58465342:   // xfs
    case 0x9123683E:   // btrfs
    case 0x2FC12FC1:   // zfs
    case 0x01021994:   // tmpfs
        break;
    default:
        return false;
    }
    // The block device, and the disk a partition is part of.
    struct stat st;
    if (::stat(nombre.constData(), &st) != 0)
        return false;
    const QString device = QStringLiteral("/sys/dev/block/%1:%2/").arg(major(st.st_dev)).arg(minor(st.st_dev));
    for (const QString& flag : {device + QStringLiteral("removable"), device + QStringLiteral("../removable")}) {
        QFile r(flag);
        if (r.open(QIODevice::ReadOnly) && r.read(1) == "1")
            return false;
    }
    return true;
}

long long readPragma(detail::Session& s, const QByteArray& sql, const QString& label)
{
    sqlite3_stmt* st = s.prepare(sql, label);
    const int rc = sqlite3_step(st);
    const long long v = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW)
        s.failCode(rc, label);
    return v;
}

} // namespace

struct OneShotScan::Impl {
    std::shared_ptr<detail::Session> s;
    QString schema;
    std::unique_ptr<detail::Session::Pin> pin;   // the same attachment gets its settings back
    QByteArray prefix;                            // "PRAGMA \"SCHEMA\"."
    long long cacheSize = 0;                      // as read: -KiB or pages
    long long mmapSize = 0;                       // as read, when mapped
    bool spillSet = false;
    bool mapped = false;

    // Each setting on its own: a pragma of the cache touches no file, and
    // one that fails must not keep the other from coming back.
    void restore() noexcept
    {
        if (spillSet) {
            try {
                s->exec(prefix + "cache_spill=" + QByteArray::number(kDefaultSpill), schema);
            } catch (...) {
            }
        }
        if (mapped) {
            try {
                s->exec(prefix + "mmap_size=" + QByteArray::number(mmapSize), schema);
            } catch (...) {
            }
        }
        try {
            s->exec(prefix + "cache_size=" + QByteArray::number(cacheSize), schema);
        } catch (...) {
        }
    }
};

OneShotScan::OneShotScan(const QString& folder, const QString& table, Pages pages) : d(std::make_unique<Impl>())
{
    d->s = detail::Session::get(folder);
    d->schema = d->s->attach(table);
    d->pin = std::make_unique<detail::Session::Pin>(*d->s, d->schema);
    d->prefix = "PRAGMA " + detail::quoteId(d->schema) + ".";
    d->cacheSize = readPragma(*d->s, d->prefix + "cache_size", d->schema);
    // Reads 0 with spilling off for the connection (nothing to prevent),
    // else the larger of the threshold and the cache's size in pages: an
    // enclosing guard's threshold is left to it.
    const long long spill = readPragma(*d->s, d->prefix + "cache_spill", d->schema);
    try {
        if (spill != 0 && spill < kNoSpill) {
            d->spillSet = true;
            d->s->exec(d->prefix + "cache_spill=" + QByteArray::number(kNoSpill), d->schema);
        }
        d->s->exec(d->prefix + "cache_size=-" + QByteArray::number(kScanKiB), d->schema);
        const QString path = d->s->pathOf(d->schema);
        const qint64 size = pages == Pages::Mapped ? QFileInfo(path).size() : 0;
        if (size > 0 && size <= kMapBytes && mappable(path)) {
            d->mmapSize = readPragma(*d->s, d->prefix + "mmap_size", d->schema);
            d->mapped = true;
            d->s->exec(d->prefix + "mmap_size=" + QByteArray::number(std::max(d->mmapSize, kMapBytes)), d->schema);
        }
    } catch (...) {
        d->restore();
        throw;
    }
}

OneShotScan::~OneShotScan()
{
    // A connection closed or a file let go meanwhile has nothing to restore:
    // the next attach sets the session's own settings.
    if (d->s->isOpen() && d->s->isAttached(d->schema))
        d->restore();
}

} // namespace db
