/*
 * Wraps one libzip handle, za_, which is either writing a new archive or reading an existing one;
 * writing_ tells which. When writing, create() picks a temporary path, addFile() registers
 * sources, and commit() makes libzip read and deflate them, puts the comment in place, syncs the
 * result and renames it over the target. When reading, readEntry() streams one entry in blocks to
 * a sink, and test(), read() and extractTo() differ mainly in the sink they pass. fail() stores
 * the message and returns false, so a failing step can return its result directly. A failed
 * commit() leaves its leftovers to close(), which the destructor also calls.
 */
#include "platform/zip/ZipArchive.h"

#include "platform/sys/FileMask.h"
#include "platform/sys/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <zip.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

QString zipErrorText(zip_error_t* e) { return QString::fromLocal8Bit(zip_error_strerror(e)); }

// For libzip calls that hand back a bare code, such as a failed zip_open(), where there is no
// archive to ask for the text.
QString zipCodeText(int code)
{
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    // The text belongs to `e`, so it is copied into a QString before zip_error_fini() releases it.
    const QString t = zipErrorText(&e);
    zip_error_fini(&e);
    return t;
}

// The name stays in the target's folder, so the later rename does not cross file systems. The
// process id separates running programs and the atomic counter separates calls within one:
// "copia.zip" in process 4210 gives "copia.zip.4210-1.tmp", then "copia.zip.4210-2.tmp".
QString uniqueTempPath(const QString& path)
{
    static std::atomic<int> counter{0};
    return QStringLiteral("%1.%2-%3.tmp").arg(path).arg(QCoreApplication::applicationPid()).arg(++counter);
}

// An archive without entries, which libzip would not write at all: just the
// end-of-central-directory record with its comment.
QByteArray emptyArchive(const QByteArray& comment)
{
    QByteArray eocd("PK\x05\x06", 4);
    // These zeros are the disk numbers, entry counts, directory size and directory offset. With
    // the signature and the two length bytes they make the record's fixed 22 bytes.
    eocd.append(16, '\0');
    // The comment length goes low byte first: 300 (0x012c) is written as 2c 01. Two bytes suffice
    // because setComment() refuses more than 65535.
    eocd.append(char(comment.size() & 0xff));
    eocd.append(char((comment.size() >> 8) & 0xff));
    return eocd + comment;
}

// Reopens the finished file just to flush it, since its writer has already closed it; fsync() acts
// on the file, whichever descriptor wrote the data.
bool syncFile(const QString& path)
{
    const int fd = ::open(native(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

ZipArchive::ZipArchive() = default;

ZipArchive::~ZipArchive() { close(); }

bool ZipArchive::fail(const QString& what)
{
    error_ = what;
    // Every call clears the flag, so code reporting an output failure must set outputFailed_ after
    // calling fail(), not before.
    outputFailed_ = false;
    return false;
}

// Adds libzip's own reason, which is read from za_, so it has to be called before the handle is
// discarded or set to null.
bool ZipArchive::failZip(const QString& what)
{
    return fail(what + QStringLiteral(": ") + (za_ ? zipErrorText(zip_get_error(za_)) : QString()));
}

void ZipArchive::report(int percent, const QString& entry)
{
    if (progress_)
        progress_(qBound(0, percent, 100), entry);
}

// Can be called in any state, also twice. error_ is kept, so errorString() still answers after
// closing.
void ZipArchive::close()
{
    if (za_) {
        // zip_discard() drops pending changes, whereas zip_close() would write them out.
        zip_discard(za_);
        za_ = nullptr;
    }
    // tempPath_ is set only between create() and the rename in commit(), so an archive opened for
    // reading is not touched here.
    if (!tempPath_.isEmpty()) {
        QFile::remove(tempPath_);
        tempPath_.clear();
    }
    writing_ = false;
    commentSet_ = false;
    comment_.clear();
    added_.clear();
}

bool ZipArchive::create(const QString& path)
{
    close();
    error_.clear();
    path_ = path;
    tempPath_ = uniqueTempPath(path);
    int code = 0;
    za_ = zip_open(native(tempPath_).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za_) {
        // Forgotten at once, so that a later close() does not try to remove a file that was never
        // made.
        tempPath_.clear();
        return fail(QStringLiteral("No se puede crear ") + path + QStringLiteral(": ") + zipCodeText(code));
    }
    writing_ = true;
    return true;
}

bool ZipArchive::open(const QString& path)
{
    close();
    error_.clear();
    path_ = path;
    // Catches a missing path or a folder first, with a plainer message than libzip's.
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("No existe el archivo ") + path);
    int code = 0;
    // ZIP_CHECKCONS makes the opening itself fail when the archive's headers contradict each
    // other.
    za_ = zip_open(native(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za_)
        return fail(QStringLiteral("No se puede abrir ") + path + QStringLiteral(": ") + zipCodeText(code));
    return true;
}

bool ZipArchive::setComment(const QByteArray& raw)
{
    if (!za_ || !writing_)
        return fail(QStringLiteral("El archivo no está abierto para escribir"));
    // The length field in the zip end record has 16 bits, and commit() also casts the size to that
    // width.
    if (raw.size() > 0xffff)
        return fail(QStringLiteral("Comentario demasiado largo"));
    comment_ = raw;
    commentSet_ = true;
    return true;
}

QByteArray ZipArchive::comment() const
{
    if (!za_)
        return {};
    // While writing, libzip does not have the comment yet; it is held in comment_ until commit().
    if (writing_)
        return comment_;
    int len = 0;
    // The raw flag stops libzip from guessing an encoding and converting the bytes. The result is
    // then copied by length, as it belongs to the archive and may hold NULs.
    const char* c = zip_get_archive_comment(za_, &len, ZIP_FL_ENC_RAW);
    return c ? QByteArray(c, len) : QByteArray();
}

bool ZipArchive::addFile(const QString& file, const QString& entryName)
{
    if (!za_ || !writing_)
        return fail(QStringLiteral("El archivo no está abierto para escribir"));
    const QFileInfo fi(file);
    const QString name = entryName.isEmpty() ? fi.fileName() : entryName;
    if (!fi.isFile())
        return fail(QStringLiteral("No es un fichero: ") + file);
    zip_error_t e;
    zip_error_init(&e);
    // Offset 0 and length -1 mean the whole file. Since its data is read at commit(), the file
    // must still be there then.
    zip_source_t* src = zip_source_file_create(native(file).constData(), 0, -1, &e);
    if (!src) {
        const QString t = zipErrorText(&e);
        zip_error_fini(&e);
        return fail(QStringLiteral("No se puede leer ") + file + QStringLiteral(": ") + t);
    }
    zip_error_fini(&e);
    const QByteArray n = name.toUtf8();
    const zip_int64_t idx = zip_file_add(za_, n.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (idx < 0) {
        // A successful zip_file_add() takes ownership of the source; after a failure it is still
        // ours to free.
        zip_source_free(src);
        return failZip(QStringLiteral("No se puede añadir ") + name);
    }
    if (zip_set_file_compression(za_, zip_uint64_t(idx), ZIP_CM_DEFLATE, 1) < 0)
        return failZip(QStringLiteral("No se puede comprimir ") + name);
    added_.append(name);
    return true;
}

// Exclusion wins over inclusion, and an empty `masks` matches nothing, unlike in checkNames(),
// where it admits every name. After a -1, the files added before the failing one stay in the
// pending archive.
int ZipArchive::addFiles(const QString& folder, const QStringList& masks, const QStringList& exclude)
{
    QList<FileMask> in, out;
    for (const QString& m : masks)
        in.append(FileMask(m));
    for (const QString& m : exclude)
        out.append(FileMask(m));
    int n = 0;
    const QString dir = Files::withSlash(folder);
    for (const QString& name : Files::list(dir)) {
        const QFileInfo fi(dir + name);
        // isFile() follows symbolic links, so links need their own test to be left out.
        if (!fi.isFile() || fi.isSymLink())
            continue;
        auto hit = [&](const QList<FileMask>& l) {
            for (const FileMask& m : l)
                if (m.matches(name))
                    return true;
            return false;
        };
        if (!hit(in) || hit(out))
            continue;
        if (!addFile(dir + name, name))
            return -1;
        ++n;
    }
    return n;
}

bool ZipArchive::commit()
{
    if (!za_ || !writing_)
        return fail(QStringLiteral("El archivo no está abierto para escribir"));
    const QByteArray comment = comment_;
    const bool empty = zip_get_num_entries(za_, 0) == 0;
    if (empty) {
        // Nothing is pending in libzip, so the handle is dropped and the bare end record is
        // written to the temporary path by hand.
        zip_discard(za_);
        za_ = nullptr;
        QFile f(tempPath_);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(emptyArchive(comment)) < 0 || !f.flush())
            return fail(QStringLiteral("No se puede escribir ") + tempPath_);
        f.close();
    } else {
        // libzip takes only UTF-8 comments; an 8-bit one is written as blanks
        // of the same length and put in place afterwards (it ends the file).
        if (commentSet_) {
            const QByteArray blanks(comment.size(), ' ');
            if (zip_set_archive_comment(za_, blanks.constData(), zip_uint16_t(blanks.size())) < 0)
                return failZip(QStringLiteral("No se puede poner el comentario"));
        }
        // Can live on the stack because zip_close(), which drives the callback, runs before this
        // function returns. `last` starts at -1 so that 0 % is reported too.
        struct State {
            ZipArchive* self;
            int last = -1;
        } state{this};
        zip_register_progress_callback_with_state(
            za_, 0.01,
            [](zip_t*, double p, void* ud) {
                auto* s = static_cast<State*>(ud);
                // Rounded to the nearest whole: 0.424 gives 42 and 0.426 gives 43. Repeats of the
                // same percentage are dropped below.
                const int pct = int(p * 100.0 + 0.5);
                if (pct == s->last)
                    return;
                s->last = pct;
                const QStringList& names = s->self->added_;
                QString entry;
                // libzip gives only a fraction, so the name is an estimate that treats entries as
                // equal in size. With 4 names, 0.6 gives index 2; 1.0 would give 4 and is capped
                // at 3.
                if (!names.isEmpty())
                    entry = names.value(qMin(int(names.size()) - 1, int(p * names.size())));
                s->self->report(pct, entry);
            },
            nullptr, &state);
        if (zip_close(za_) < 0) {
            failZip(QStringLiteral("No se puede escribir ") + path_);
            return false;   // za_ stays for close() to discard
        }
        // zip_close() has freed the handle, so it must be forgotten before any return below, or
        // close() would discard it again.
        za_ = nullptr;
        if (commentSet_ && !comment.isEmpty()) {
            QFile f(tempPath_);
            if (!f.open(QIODevice::ReadWrite) || f.size() < comment.size())
                return fail(QStringLiteral("No se puede escribir ") + tempPath_);
            // The comment is the last field of the file: with 1000 bytes and a comment of 20, it
            // starts at 980.
            const qint64 at = f.size() - comment.size();
            f.seek(at);
            // Overwrites only what is known to be the placeholder; anything else there means the
            // layout is not the expected one. The read moves the position, hence the second seek.
            if (f.read(comment.size()) != QByteArray(comment.size(), ' '))
                return fail(QStringLiteral("Estructura inesperada al escribir el comentario"));
            f.seek(at);
            if (f.write(comment) != comment.size() || !f.flush())
                return fail(QStringLiteral("No se puede escribir ") + tempPath_);
            f.close();
        }
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the real name
    // on an incomplete file, with the earlier archive gone.
    if (!syncFile(tempPath_))
        return fail(QStringLiteral("No se puede escribir ") + tempPath_);
    // rename(2) replaces the old archive in one step.
    if (::rename(native(tempPath_).constData(), native(path_).constData()) != 0)
        return fail(QStringLiteral("No se puede escribir ") + path_);
    // The file now bears its final name, so close() has nothing temporary to remove.
    tempPath_.clear();
    writing_ = false;
    report(100, QString());
    close();
    return true;
}

QList<ZipArchive::Entry> ZipArchive::entries() const
{
    QList<Entry> list;
    if (!za_ || writing_)
        return list;
    const zip_int64_t n = zip_get_num_entries(za_, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // A skipped entry makes the list shorter than the archive and shifts the positions after
        // it away from libzip's indexes. test() compares both counts for this reason.
        if (zip_stat_index(za_, zip_uint64_t(i), 0, &st) < 0)
            continue;
        Entry e;
        e.name = QString::fromUtf8(st.name ? st.name : "");
        // libzip marks which fields it filled in; one it did not keeps the default from Entry.
        if (st.valid & ZIP_STAT_SIZE)
            e.size = qint64(st.size);
        if (st.valid & ZIP_STAT_COMP_SIZE)
            e.compressedSize = qint64(st.comp_size);
        if (st.valid & ZIP_STAT_CRC)
            e.crc = st.crc;
        if (st.valid & ZIP_STAT_MTIME)
            e.modified = QDateTime::fromSecsSinceEpoch(st.mtime);
        list.append(e);
    }
    return list;
}

// Expects an archive open for reading, which the callers check. A sink that returns false stops
// the reading, and must have set the error itself, as none is added here.
bool ZipArchive::readEntry(qint64 index, const std::function<bool(const char*, qint64)>& sink)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za_, zip_uint64_t(index), 0, &st) < 0)
        return failZip(QStringLiteral("Entrada ilegible"));
    const QString name = QString::fromUtf8(st.name ? st.name : "");
    zip_file_t* f = zip_fopen_index(za_, zip_uint64_t(index), 0);
    if (!f)
        return failZip(QStringLiteral("No se puede leer ") + name);
    // Working in 64 KiB blocks keeps memory use independent of the entry's size.
    char buf[64 * 1024];
    qint64 total = 0;
    for (;;) {
        const zip_int64_t r = zip_fread(f, buf, sizeof buf);
        if (r < 0) {
            // The message belongs to the open entry, so it is taken before zip_fclose().
            const QString t = zipErrorText(zip_file_get_error(f));
            zip_fclose(f);
            return fail(QStringLiteral("Error al leer ") + name + QStringLiteral(": ") + t);
        }
        if (r == 0)
            break;
        total += r;
        if (!sink(buf, r)) {
            zip_fclose(f);
            return false;
        }
    }
    // zip_fclose reports a CRC mismatch found at the end of the data.
    const int closed = zip_fclose(f);
    if (closed != 0)
        return fail(QStringLiteral("Error al leer ") + name + QStringLiteral(": ") + zipCodeText(closed));
    // Catches data that unpacks to a length other than the one stated in the directory.
    if ((st.valid & ZIP_STAT_SIZE) && zip_uint64_t(total) != st.size)
        return fail(QStringLiteral("Tamaño incorrecto en ") + name);
    return true;
}

bool ZipArchive::test()
{
    if (!za_ || writing_)
        return fail(QStringLiteral("El archivo no está abierto"));
    const QList<Entry> list = entries();
    if (list.size() != zip_get_num_entries(za_, 0))
        return fail(QStringLiteral("Entradas ilegibles en ") + path_);
    qint64 all = 0, done = 0;
    for (const Entry& e : list)
        all += e.size;
    for (int i = 0; i < list.size(); ++i) {
        // Progress counts the bytes of the entries already finished: sizes 300 and 100 report 0,
        // then 75, then the final 100. The test on `all` avoids dividing by zero when all entries
        // are empty.
        report(all ? int(done * 100 / all) : 0, list[i].name);
        if (!readEntry(i, [](const char*, qint64) { return true; }))
            return false;
        done += list[i].size;
    }
    report(100, QString());
    return true;
}

// An empty entry and a failure both return an empty array; `ok` tells them apart.
QByteArray ZipArchive::read(const QString& name, bool* ok)
{
    if (ok)
        *ok = false;
    if (!za_ || writing_) {
        fail(QStringLiteral("El archivo no está abierto"));
        return {};
    }
    const zip_int64_t idx = zip_name_locate(za_, name.toUtf8().constData(), 0);
    if (idx < 0) {
        fail(QStringLiteral("No existe la entrada ") + name);
        return {};
    }
    QByteArray data;
    if (!readEntry(idx, [&](const char* p, qint64 n) {
            data.append(p, n);
            return true;
        }))
        return {};
    if (ok)
        *ok = true;
    return data;
}

bool ZipArchive::extract(const QString& name, const QString& toPath, qint64 maxSize)
{
    tooLarge_ = false;
    if (!za_ || writing_)
        return fail(QStringLiteral("El archivo no está abierto"));
    const zip_int64_t idx = zip_name_locate(za_, name.toUtf8().constData(), 0);
    if (idx < 0)
        return fail(QStringLiteral("No existe la entrada ") + name);
    if (maxSize > 0) {
        zip_stat_t st;
        zip_stat_init(&st);
        // Refused before any file is created. With a bound, an entry that states no size is
        // refused as well.
        if (zip_stat_index(za_, zip_uint64_t(idx), 0, &st) < 0 || !(st.valid & ZIP_STAT_SIZE)
            || st.size > zip_uint64_t(maxSize)) {
            tooLarge_ = true;
            return fail(QStringLiteral("La entrada ") + name + QStringLiteral(" es mayor de lo admitido"));
        }
    }
    return extractTo(idx, toPath, true, maxSize);
}

bool ZipArchive::extractTo(qint64 index, const QString& toPath, bool sync, qint64 maxSize)
{
    // Written under a temporary name and renamed when complete, so a file
    // under the real name is always whole.
    const QString temp = uniqueTempPath(toPath);
    // Sets the flag after fail(), which clears it.
    auto outputFailure = [&](const QString& why) {
        fail(QStringLiteral("No se puede escribir ") + toPath + QStringLiteral(": ") + why);
        outputFailed_ = true;
        return false;
    };
    QFile out(temp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return outputFailure(out.errorString());
    qint64 written = 0;
    const bool read = readEntry(index, [&](const char* p, qint64 n) {
        // The stated size may lie: what streams out is counted too.
        written += n;
        if (maxSize > 0 && written > maxSize) {
            tooLarge_ = true;
            return fail(QStringLiteral("Una entrada es mayor de lo admitido"));
        }
        return out.write(p, n) == n || outputFailure(out.errorString());
    });
    if (!read || !out.flush()) {
        // State and message are taken before close(), which can reset the file's error. A failed
        // flush() counts as an output failure too.
        const bool wasOutput = outputFailed_ || out.error() != QFileDevice::NoError;
        const QString why = out.errorString();
        out.close();
        QFile::remove(temp);
        // If reading failed, error_ already holds the reason and only the flag is put back; if
        // only the flush failed, the message is made here.
        return read ? outputFailure(why) : (outputFailed_ = wasOutput, false);
    }
    zip_stat_t st;
    zip_stat_init(&st);
    // Set after the flush, since a later write would change the time again, and before the rename,
    // so the file appears with its time already right.
    if (zip_stat_index(za_, zip_uint64_t(index), 0, &st) == 0 && (st.valid & ZIP_STAT_MTIME))
        out.setFileTime(QDateTime::fromSecsSinceEpoch(st.mtime), QFileDevice::FileModificationTime);
    const bool synced = !sync || ::fsync(out.handle()) == 0;
    out.close();
    if (!synced || ::rename(native(temp).constData(), native(toPath).constData()) != 0) {
        QFile::remove(temp);
        return outputFailure(QStringLiteral("no se puede completar"));
    }
    return true;
}

// Parses the file by itself, so no archive need be open. An empty result means either no problem
// or a directory it could not follow.
QString ZipArchive::nameProblem(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = f.size();
    // The end record has 22 fixed bytes and at most 65535 of comment, so it must begin within this
    // tail.
    const qint64 tail = std::min<qint64>(size, 65535 + 22);
    if (tail < 22 || !f.seek(size - tail))
        return {};
    const QByteArray end = f.read(tail);
    // Bytes are read low first and widened through quint8, so that values from 0x80 up do not turn
    // negative: 2c 01 gives 300.
    const auto u16 = [](const char* p) { return quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8; };
    const auto u32 = [&](const char* p) { return u16(p) | u16(p + 2) << 16; };
    const qsizetype eocd = end.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (eocd < 0 || end.size() - eocd < 22)
        return {};
    const quint32 count = u16(end.constData() + eocd + 10), cdSize = u32(end.constData() + eocd + 12),
                  cdOffset = u32(end.constData() + eocd + 16);
    // Added in 64 bits, as two 32-bit values could wrap round and pass the test. The 64 MiB limit
    // bounds what is read into memory in one go.
    if (qint64(cdOffset) + cdSize > size || cdSize > 64 * 1024 * 1024 || !f.seek(cdOffset))
        return {};
    const QByteArray cd = f.read(cdSize);
    QSet<QString> seen;
    qsizetype at = 0;
    // 46 is the fixed part of a directory header; the loop stops when less than that is left,
    // whatever count was stated.
    for (quint32 i = 0; i < count && at + 46 <= cd.size(); ++i) {
        const char* h = cd.constData() + at;
        if (u32(h) != 0x02014b50)
            return {};
        const quint32 nameLen = u16(h + 28), extra = u16(h + 30), comment = u16(h + 32);
        if (at + 46 + nameLen > cd.size())
            return {};
        const QByteArray raw = cd.mid(at + 46, nameLen);
        QString shown = QString::fromUtf8(raw);
        shown.replace(QChar(0), QStringLiteral("\\0"));
        if (raw.contains('\0'))
            return QStringLiteral("el nombre de la entrada %1 tiene un carácter nulo").arg(shown);
        if (seen.contains(shown.toUpper()))
            return QStringLiteral("la entrada %1 está repetida").arg(shown);
        seen.insert(shown.toUpper());
        // Steps over the three variable fields to the next header: a name of 8 bytes with no extra
        // data or comment advances 54.
        at += 46 + nameLen + extra + comment;
    }
    return {};
}

bool ZipArchive::isSafeEntryName(const QString& name)
{
    // ".." is refused anywhere in the name, so "a..b" fails as well.
    if (name.isEmpty() || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20
            || c.unicode() == 0x7f)
            return false;
    return true;
}

// Stops at the first name refused. It goes through all of them and writes nothing, so extractAll()
// can run it before creating any file.
bool ZipArchive::checkNames(const QStringList& masks)
{
    QList<FileMask> allowed;
    for (const QString& m : masks)
        allowed.append(FileMask(m));
    QSet<QString> seen;
    const zip_int64_t n = zip_get_num_entries(za_, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        // The raw bytes too: a name that only decodes to something harmless
        // is still refused if its bytes hold a separator.
        const char* raw = zip_get_name(za_, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        const char* dec = zip_get_name(za_, zip_uint64_t(i), 0);
        if (!raw || !dec)
            return failZip(QStringLiteral("Entrada ilegible"));
        const QString name = QString::fromUtf8(dec);
        // Latin-1 turns each byte into one character, so the raw bytes go through the same test as
        // the decoded name.
        if (!isSafeEntryName(name) || !isSafeEntryName(QString::fromLatin1(raw)))
            return fail(QStringLiteral("Nombre de entrada no admitido: ") + name);
        bool ok = allowed.isEmpty();
        for (const FileMask& m : allowed)
            ok = ok || m.matches(name);
        if (!ok)
            return fail(QStringLiteral("Entrada no esperada: ") + name);
        // Compared in upper case: "Datos.db" and "DATOS.DB" count as the same entry.
        const QString key = name.toUpper();
        if (seen.contains(key))
            return fail(QStringLiteral("Entrada repetida: ") + name);
        seen.insert(key);
    }
    return true;
}

bool ZipArchive::extractAll(const QString& folder, const QStringList& masks,
                            const std::function<qint64(const QString& name)>& maxSize)
{
    if (!za_ || writing_)
        return fail(QStringLiteral("El archivo no está abierto"));
    if (!checkNames(masks))
        return false;
    const QList<Entry> list = entries();
    const QString dir = Files::withSlash(folder);
    qint64 all = 0, done = 0;
    for (const Entry& e : list)
        all += e.size;
    for (int i = 0; i < list.size(); ++i) {
        const Entry& e = list[i];
        report(all ? int(done * 100 / all) : 0, e.name);
        // Not synced one by one, as the single flush below covers them all. If an entry fails, the
        // files already extracted stay in the folder.
        if (!extractTo(i, dir + e.name, false, maxSize ? maxSize(e.name) : 0))
            return false;
        if (extracted_)
            extracted_(dir + e.name);
        done += e.size;
    }
    // One flush of the whole file system instead of one per file.
    const int fd = ::open(native(dir).constData(), O_RDONLY | O_DIRECTORY);
    // syncfs() accepts any descriptor on the file system, so the folder itself serves. Failure
    // here fails the whole extraction although every file is in place, because their data may not
    // be on disk.
    const bool synced = fd >= 0 && ::syncfs(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!synced) {
        outputFailed_ = true;
        error_ = QStringLiteral("No se puede escribir en ") + dir;
        return false;
    }
    report(100, QString());
    return true;
}
