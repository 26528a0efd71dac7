/*
 * Takes the zip class through both directions: one object creates, adds and commits, and another
 * opens, lists, tests and extracts. The round trip picks files by mask and compares contents,
 * comment and modification time. The other tests cover an archive without entries, a source file
 * that vanishes, damaged data and entry names that must not reach the disk; archives with such
 * names come from a helper that calls libzip directly. The rule behind the failure cases is that a
 * failed commit keeps the old archive and a refused extraction leaves no files.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <zip.h>

#include "common/TestUtil.h"
#include "platform/zip/ZipArchive.h"

using testutil::TempFolder;
using testutil::readFile;
using testutil::writeFile;

namespace {

// An archive written by libzip directly, with whatever names a hostile or
// broken archiver could put in it.
void rawArchive(const QString& path, const QList<QPair<QByteArray, QByteArray>>& entries)
{
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    for (const auto& [name, data] : entries) {
        // The entries outlive zip_close, so libzip reads them in place: a copy
        // it was to free leaked when an entry was empty.
        zip_source_t* s = zip_source_buffer(za, data.constData(), zip_uint64_t(data.size()), 0);
        // ZIP_FL_ENC_RAW stores the name bytes without interpreting them. A failed ASSERT here
        // leaves only this helper, and the calling test goes on to its own check of open.
        ASSERT_GE(zip_file_add(za, name.constData(), s, ZIP_FL_ENC_RAW), 0) << name.constData();
    }
    // libzip reads the buffers and writes the file only now, so the entries must still be alive at
    // this point.
    ASSERT_EQ(zip_close(za), 0);
}

QStringList names(const ZipArchive& z)
{
    QStringList l;
    for (const auto& e : z.entries())
        l << e.name;
    return l;
}

} // namespace

TEST(ZipArchive, RoundTripsFilesByMaskWithRawCommentAndTimes)
{
    TempFolder src, out;
    // The explicit length 4 keeps the leading zero byte, which would otherwise end the literal, so
    // the tail checks that binary data survive.
    const QByteArray big = QByteArray(300000, 'x') + QByteArray("\0\1\2\xff", 4);
    writeFile(src.file("ASIENTOS.DB"), big);
    writeFile(src.file("datos.ini"), "[Datos]\r\nAlcalde=Ñ\r\n");
    writeFile(src.file("DOC1.DAT"), "");
    writeFile(src.file("ASIENTOS.PX"), "index");        // excluded
    writeFile(src.file("ASIENTOS.XG0"), "index");       // excluded by "?"
    writeFile(src.file("DBDWORK.INI"), "work");         // excluded
    writeFile(src.file("NOTAS.TXT"), "not a mask");     // not included
    QDir().mkpath(src.path() + "SUB.DB");                // a folder is never added
    writeFile(src.file("SUB.DB/X.DB"), "inner");
    {
        QFile f(src.file("ASIENTOS.DB"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The second is even because the DOS time of a zip entry counts in steps of two; an odd
        // one might come back changed. A date long past also keeps the later comparison from
        // passing by chance.
        f.setFileTime(QDateTime(QDate(2012, 3, 4), QTime(5, 6, 8)), QFileDevice::FileModificationTime);
    }

    // Windows-1252 bytes, not valid UTF-8: must be kept verbatim.
    const QByteArray comment = QByteArray("AYUNTAMIENTO DE PE\xD1" "AFIEL") + QByteArray(40, ' ') + "2012";

    const QString archive = out.file("2012.kx2bkp");
    QList<int> pct;
    {
        ZipArchive z;
        z.setProgress([&](int p, const QString&) { pct << p; });
        ASSERT_TRUE(z.create(archive)) << z.errorString().toStdString();
        ASSERT_TRUE(z.setComment(comment));
        // The three are ASIENTOS.DB, DOC1.DAT and datos.ini, the last showing that masks ignore
        // case. DBDWORK.INI matches an included mask as well, so exclusion has to win.
        EXPECT_EQ(z.addFiles(src.path(), {"*.DB", "*.DAT", "*.INI"}, {"*.PX", "*.XG?", "*.YG?", "DBDWORK.*"}), 3);
        ASSERT_TRUE(z.commit()) << z.errorString().toStdString();
    }
    // Checked first because last() must not be called on an empty list.
    ASSERT_FALSE(pct.isEmpty());
    EXPECT_EQ(pct.last(), 100);
    EXPECT_TRUE(std::is_sorted(pct.begin(), pct.end()));
    // Nothing but the archive is left beside it.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"2012.kx2bkp"});

    ZipArchive z;
    ASSERT_TRUE(z.open(archive)) << z.errorString().toStdString();
    EXPECT_EQ(z.comment(), comment);
    QStringList n = names(z);
    // Sorted so that the check does not depend on the order of the entries; the comparison is by
    // character code, which puts datos.ini after the upper-case names.
    n.sort();
    EXPECT_EQ(n, (QStringList{"ASIENTOS.DB", "DOC1.DAT", "datos.ini"}));
    EXPECT_TRUE(z.test()) << z.errorString().toStdString();
    QDir().mkpath(out.path() + "x");
    // Here the masks are a condition and not a filter: an entry that matches none of them makes
    // the whole extraction fail, as the "kind not made" case further down shows.
    ASSERT_TRUE(z.extractAll(out.path() + "x", {"*.DB", "*.DAT", "*.INI"})) << z.errorString().toStdString();
    EXPECT_EQ(readFile(out.file("x/ASIENTOS.DB")), big);
    EXPECT_EQ(readFile(out.file("x/datos.ini")), readFile(src.file("datos.ini")));
    EXPECT_TRUE(QFileInfo::exists(out.file("x/DOC1.DAT")));
    EXPECT_EQ(QFileInfo(out.file("x/ASIENTOS.DB")).lastModified(), QFileInfo(src.file("ASIENTOS.DB")).lastModified());
    bool ok = false;
    // The entry is empty, so its contents alone prove nothing; the flag must tell an empty entry
    // from a missing one.
    EXPECT_EQ(z.read("DOC1.DAT", &ok), QByteArray());
    EXPECT_TRUE(ok);
    z.read("NADA.DB", &ok);
    EXPECT_FALSE(ok);
}

// By default libzip leaves no file for an archive without entries, so this case does not follow
// from the round trip.
TEST(ZipArchive, ArchiveWithoutEntriesKeepsItsComment)
{
    TempFolder t;
    ZipArchive w;
    ASSERT_TRUE(w.create(t.file("v.zip")));
    ASSERT_TRUE(w.setComment("solo comentario"));
    ASSERT_TRUE(w.commit()) << w.errorString().toStdString();
    ZipArchive r;
    ASSERT_TRUE(r.open(t.file("v.zip"))) << r.errorString().toStdString();
    EXPECT_EQ(r.comment(), QByteArray("solo comentario"));
    EXPECT_TRUE(r.entries().isEmpty());
    EXPECT_TRUE(r.test());
}

TEST(ZipArchive, FailedWriteLeavesTheOldArchive)
{
    TempFolder t;
    writeFile(t.file("A.DB"), "nuevo");
    writeFile(t.file("c.zip"), "old archive bytes");
    {
        ZipArchive z;
        ASSERT_TRUE(z.create(t.file("c.zip")));
        ASSERT_TRUE(z.addFile(t.file("A.DB")));
        // addFile has already succeeded, since the contents are read at commit; the failure must
        // therefore come from there.
        QFile::remove(t.file("A.DB"));   // vanishes before it is read
        EXPECT_FALSE(z.commit());
        EXPECT_FALSE(z.errorString().isEmpty());
    }
    EXPECT_EQ(readFile(t.file("c.zip")), QByteArray("old archive bytes"));
    // Hidden files are listed too, so a temporary file left by the failed commit would show up.
    EXPECT_EQ(QDir(t.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"c.zip"});
    // A discarded archive never reaches its name.
    {
        // This object goes out of scope without a commit, which must discard what was added.
        ZipArchive z;
        writeFile(t.file("B.DB"), "b");
        ASSERT_TRUE(z.create(t.file("d.zip")));
        ASSERT_TRUE(z.addFile(t.file("B.DB")));
    }
    EXPECT_FALSE(QFileInfo::exists(t.file("d.zip")));
}

TEST(ZipArchive, DamagedArchivesFailOpenOrTest)
{
    TempFolder t;
    QByteArray data;
    // The numbers run 0, 7919, 5831 and so on, with little to compress, so the deflated data fill
    // nearly the whole archive and a byte one third of the way in falls inside them.
    for (int i = 0; i < 20000; ++i)
        data += QByteArray::number(i * 7919 % 10007) + ',';
    writeFile(t.file("A.DB"), data);
    {
        ZipArchive z;
        ASSERT_TRUE(z.create(t.file("ok.zip")));
        ASSERT_TRUE(z.addFile(t.file("A.DB")));
        ASSERT_TRUE(z.commit());
    }
    const QByteArray good = readFile(t.file("ok.zip"));

    // A zip keeps its directory at the end, so the first half has none and cannot be opened.
    writeFile(t.file("truncated.zip"), good.left(good.size() / 2));
    ZipArchive a;
    EXPECT_FALSE(a.open(t.file("truncated.zip")));

    QByteArray flipped = good;
    flipped[good.size() / 3] = char(flipped[good.size() / 3] ^ 0x55);   // inside the deflated data
    writeFile(t.file("flipped.zip"), flipped);
    ZipArchive b;
    // The directory is intact, so open succeeds and the damage shows only when the data are read
    // and checked.
    ASSERT_TRUE(b.open(t.file("flipped.zip")));
    EXPECT_FALSE(b.test());
    TempFolder dest;
    EXPECT_FALSE(b.extractAll(dest.path()));
    EXPECT_FALSE(QFileInfo::exists(dest.file("A.DB")));

    writeFile(t.file("text.zip"), "not an archive at all");
    ZipArchive c;
    EXPECT_FALSE(c.open(t.file("text.zip")));
    // Opening for reading must fail on a missing file and not start a new archive.
    EXPECT_FALSE(c.open(t.file("missing.zip")));
}

TEST(ZipArchive, UnsafeOrUnexpectedNamesRefuseTheWholeArchive)
{
    struct Caso {
        const char* name;
        QList<QPair<QByteArray, QByteArray>> entries;
        QStringList masks;
    };
    // Each case puts a plain A.DB first, so a refusal that came only on reaching the second entry
    // would leave A.DB in the destination. Only the last case passes masks; in the others the
    // names themselves are the reason to refuse.
    const QList<Caso> casos = {
        {"parent", {{"A.DB", "a"}, {"../x", "evil"}}, {}},
        {"absolute", {{"A.DB", "a"}, {"/etc/x", "evil"}}, {}},
        {"subfolder", {{"A.DB", "a"}, {"sub/B.DB", "b"}}, {}},
        {"backslash", {{"A.DB", "a"}, {"..\\x.DB", "b"}}, {}},
        {"drive", {{"A.DB", "a"}, {"C:x.DB", "b"}}, {}},
        {"folder entry", {{"A.DB", "a"}, {"D/", ""}}, {}},
        {"case twins", {{"A.DB", "a"}, {"a.db", "b"}}, {}},
        {"kind not made", {{"A.DB", "a"}, {"run.sh", "b"}}, {"*.DB", "*.DAT", "*.INI"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.name);
        TempFolder t, dest;
        rawArchive(t.file("x.zip"), c.entries);
        ZipArchive z;
        // Opening accepts these archives, so extractAll has to do the refusing.
        ASSERT_TRUE(z.open(t.file("x.zip"))) << z.errorString().toStdString();
        EXPECT_FALSE(z.extractAll(dest.path(), c.masks));
        EXPECT_FALSE(z.errorString().isEmpty());
        EXPECT_TRUE(QDir(dest.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(t.path() + "x"));
    }
    // The opposite check: lower case and blanks inside a name are acceptable.
    for (const char* ok : {"ASIENTOS.DB", "DATOS.INI", "Lafectados.DB", "A B.DAT"})
        EXPECT_TRUE(ZipArchive::isSafeEntryName(QString::fromUtf8(ok))) << ok;
}
