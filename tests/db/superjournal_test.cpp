// Super-journals left behind by a writer that died in a commit over several
// table files: removed when the session opens if nothing still needs them,
// kept while a file's journal names them or a writer may still be using them.
#include "DbFixture.h"
#include "platform/db/Session.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <sqlite3.h>

using namespace dbtest;

namespace {

void fillTwo(const QString& dir)
{
    db::createTable(dir, journal());
    db::createTable(dir, named());
    db::Table a(dir, "ASIENTOS.DB");
    addEntry(a, 1, "01/02/2012", "PCTEGRO", "10", "ORIGINAL");
    db::Table t(dir, "TERCEROS.DB");
    t.append();
    t.setString("CODIGO", "0000000001");
    t.setString("NOMBRE", "PRIMERO");
    t.post();
}

QStringList superJournals(const QString& dir)
{
    return QDir(dir).entryList({".tesmar-sesion-mj*"}, QDir::Files | QDir::Hidden | QDir::System);
}

// Runs the crash child in a mode; it dies inside the commit.
void crashInCommit(const QString& dir, const char* mode)
{
    QProcess child;
    child.start(DB_CRASH_CHILD, {dir, mode});
    ASSERT_TRUE(child.waitForFinished(30000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardError().toStdString();
}

void expectUnchanged(const QString& dir)
{
    EXPECT_EQ(scalar(dir, "SELECT DESCRIPCION FROM ASIENTOS"), "ORIGINAL");
    EXPECT_EQ(scalar(dir, "SELECT NOMBRE FROM TERCEROS"), "PRIMERO");
    EXPECT_EQ(scalar(dir, "PRAGMA ASIENTOS.integrity_check"), "ok");
    EXPECT_EQ(scalar(dir, "PRAGMA TERCEROS.integrity_check"), "ok");
}

// A super-journal as the engine writes it: the journal paths, each ended by a NUL.
QString writeSuper(const QString& dir, const QByteArray& body)
{
    const QString path = dir + ".tesmar-sesion-mj0A1B2C93D";
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(body);
    return path;
}

void makeOld(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                              QFileDevice::FileModificationTime));
}

} // namespace

TEST_F(DbTest, SuperJournalNoJournalNamesIsRemovedWhenTheSessionOpens)
{
    fillTwo(dir());
    db::closeAll();
    crashInCommit(dir(), "super");
    // The crash left the super-journal and both files' journals, which do not name it yet.
    ASSERT_EQ(superJournals(dir()).size(), 1);
    EXPECT_TRUE(QFile::exists(dir() + "ASIENTOS.DB-journal"));
    EXPECT_TRUE(QFile::exists(dir() + "TERCEROS.DB-journal"));
    db::detail::Session::get(dir());
    EXPECT_TRUE(superJournals(dir()).isEmpty());

    expectUnchanged(dir());
    EXPECT_TRUE(superJournals(dir()).isEmpty());
}

TEST_F(DbTest, SuperJournalAJournalNamesIsKeptUntilTheEngineRecoversThatFile)
{
    fillTwo(dir());
    db::closeAll();
    crashInCommit(dir(), "phase1");
    ASSERT_EQ(superJournals(dir()).size(), 1);

    // Deleting it now would make the named journal look committed.
    db::detail::Session::get(dir());
    EXPECT_EQ(superJournals(dir()).size(), 1);

    expectUnchanged(dir());
    EXPECT_TRUE(superJournals(dir()).isEmpty());
}

TEST_F(DbTest, SuperJournalAWriterMayStillUseIsKept)
{
    fillTwo(dir());
    db::closeAll();

    // A file it lists is being written by another program: its commit may be running.
    const QString super = writeSuper(dir(), (dir() + "TERCEROS.DB-journal").toUtf8() + '\0');
    sqlite3* other = nullptr;
    sqlite3_open_v2((dir() + "TERCEROS.DB").toUtf8().constData(), &other, SQLITE_OPEN_READWRITE,
                    nullptr);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    db::detail::Session::get(dir());
    EXPECT_TRUE(QFile::exists(super));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    db::closeAll();
    db::detail::Session::get(dir());
    EXPECT_FALSE(QFile::exists(super));
    db::closeAll();

    // Half written (a writer may be writing it right now): kept while recent.
    writeSuper(dir(), (dir() + "TERCEROS.DB-jour").toUtf8());
    db::detail::Session::get(dir());
    EXPECT_TRUE(QFile::exists(super));
    db::closeAll();
    makeOld(super);
    db::detail::Session::get(dir());
    EXPECT_FALSE(QFile::exists(super));

    // Another folder's anchor is not ours to clean.
    db::closeAll();
    const QString foreign = testutil::writeFile(dir() + "OTRA.DB-mj0A1B2C93D", "x");
    makeOld(foreign);
    expectUnchanged(dir());
    EXPECT_TRUE(QFile::exists(foreign));
}
