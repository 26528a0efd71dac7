#pragma once
// Zip archives over libzip, as the backup and the update use them: one flat
// folder of files in, one flat folder of files out. Entry names are base
// names only; an archive whose names could reach outside the target folder is
// refused as a whole before anything is written.
//
// Writing: create(path), optional setComment(), addFile()/addFiles(), commit().
// The archive is built under a temporary name beside `path` and renamed over
// it when complete, so a failure never leaves a half-written archive there.
// Reading: open(path), then comment(), entries(), test(), read(), extract(),
// extractAll(). Every call returns false (or -1, or empty) on failure and
// leaves the reason in errorString().
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

struct zip;

class ZipArchive {
public:
    // Overall progress 0..100 and the entry being handled; called during
    // commit(), test() and extraction.
    using Progress = std::function<void(int percent, const QString& entry)>;

    struct Entry {
        QString name;
        qint64 size = 0;            // uncompressed bytes
        qint64 compressedSize = 0;
        quint32 crc = 0;
        QDateTime modified;
    };

    ZipArchive();
    ~ZipArchive();   // discards what was not committed
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // A new, empty archive to be written at `path` by commit().
    bool create(const QString& path);
    // An existing archive, read only; its structure is checked on opening.
    bool open(const QString& path);
    // Discards uncommitted changes and releases the archive.
    void close();
    bool isOpen() const { return za_ != nullptr; }

    void setProgress(Progress p) { progress_ = std::move(p); }
    // Called by extractAll with the path of each file as soon as it is in
    // place (before the final flush), so its reader can start on it.
    void setExtracted(std::function<void(const QString& path)> f) { extracted_ = std::move(f); }

    // The archive comment as raw bytes (at most 65535), stored verbatim: an
    // 8-bit code page is kept as it is, not taken for UTF-8 or CP437.
    bool setComment(const QByteArray& raw);
    QByteArray comment() const;

    // Adds one file under `entryName` (default: its base name), deflated at
    // the fastest level, with its modification time. The file is read at commit().
    bool addFile(const QString& file, const QString& entryName = QString());
    // Adds every file (not folder) of `folder` whose name matches one of
    // `masks` and none of `exclude` (Windows wildcards, case-insensitive;
    // sub-folders are not entered). Returns how many, -1 on failure.
    int addFiles(const QString& folder, const QStringList& masks, const QStringList& exclude = {});
    // Writes the archive and closes it.
    bool commit();

    QList<Entry> entries() const;
    // Reads every entry through, checking sizes and CRCs.
    bool test();
    // The whole content of one entry (checked); empty with errorString() set on failure.
    QByteArray read(const QString& name, bool* ok = nullptr);
    // Writes one entry to `toPath` (through a synced temporary file renamed
    // over it), with its time. With `maxSize` > 0 an entry stated or found
    // larger is refused: nothing beyond that many bytes is ever written.
    bool extract(const QString& name, const QString& toPath, qint64 maxSize = 0);
    // Extracts every entry into `folder` under its own name, each through a
    // temporary file, then flushes the file system once. Refused as a
    // whole, nothing written, when a name is unsafe, two names differ only in
    // case, or (when `masks` is given) a name matches none of the masks.
    // With `maxSize`, each entry is bounded as extract() bounds it, by the
    // size it gives for the entry's name (0: no bound).
    bool extractAll(const QString& folder, const QStringList& masks = {},
                    const std::function<qint64(const QString& name)>& maxSize = {});

    // A plain base name: not empty, no "/", "\", ":", no "..", no control
    // characters. Directory entries ("x/") and absolute paths fail.
    static bool isSafeEntryName(const QString& name);
    // Read from the archive's central directory itself, for a message that
    // names the entry: the first name held twice (letter case aside) or
    // holding a NUL, as "la entrada X está repetida" or "el nombre de la
    // entrada X tiene un carácter nulo" (the NUL shown as "\0"); "" when
    // there is none or the directory cannot be read.
    static QString nameProblem(const QString& path);

    QString errorString() const { return error_; }
    // The last failure was writing an extracted file (a full disk, say), not
    // reading the archive.
    bool outputFailed() const { return outputFailed_; }
    // The last extract() refused an entry beyond its size bound.
    bool tooLarge() const { return tooLarge_; }

private:
    bool fail(const QString& what);
    bool failZip(const QString& what);
    void report(int percent, const QString& entry);
    bool extractTo(qint64 index, const QString& toPath, bool sync, qint64 maxSize = 0);
    bool readEntry(qint64 index, const std::function<bool(const char*, qint64)>& sink);
    bool checkNames(const QStringList& masks);

    zip* za_ = nullptr;
    bool writing_ = false;
    QString path_, tempPath_;
    QByteArray comment_;
    bool commentSet_ = false;
    QStringList added_;   // entry names in the order added (progress during commit)
    Progress progress_;
    std::function<void(const QString&)> extracted_;
    QString error_;
    bool outputFailed_ = false;
    bool tooLarge_ = false;
};
