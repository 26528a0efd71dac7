// Table files: case-insensitive names, more files than SQLite attaches at
// once, joins across files, index declaration, copy/empty/delete, new
// columns and exclusive opens.
#include "DbFixture.h"
#include "platform/db/DbError.h"
#include "platform/db/Snapshot.h"
#include <QDir>
#include <QFile>
#include <sqlite3.h>
#include <fcntl.h>
#include <unistd.h>

using namespace dbtest;

namespace {

// Reads the catalogue through a plain SQLite connection of its own, so the result is what the file
// holds and not what the db layer remembers. Entries come out as "name:sql", sorted by name, so
// two lists taken at different times can be compared directly.
QStringList indexSql(const QString& folder, const QString& file)
{
    sqlite3* h = nullptr;
    sqlite3_open_v2((folder + file).toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    // SQLite keeps a null sql for the indexes it makes itself, and joining text to a null gives
    // null. The ifnull keeps such an entry as its name and a colon.
    sqlite3_prepare_v2(h, "SELECT name || ':' || ifnull(sql, '') FROM sqlite_master ORDER BY name", -1, &st, nullptr);
    QStringList r;
    while (sqlite3_step(st) == SQLITE_ROW)
        r << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(h);
    return r;
}

// Whether a second connection (another program) can read the file right now.
bool otherCanRead(const QString& path)
{
    sqlite3* h = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    // Opening alone does not touch the locks; reading sqlite_master does, as it needs a shared
    // lock. No busy timeout is set on this connection, so a locked file answers with an error at
    // once instead of waiting.
    const int rc = sqlite3_exec(h, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    return rc == SQLITE_OK;
}

} // namespace

TEST_F(DbTest, FileNamesResolveCaseInsensitively)
{
    db::TableSchema s = named("LAFECTADOS.DB");
    db::createTable(dir(), s);
    EXPECT_TRUE(QFile::exists(dir() + "LAFECTADOS.DB"));
    // The name on disk is the one given at creation. Spellings with other case, or with no
    // extension, must all lead back to that file, and tableName gives the upper-case base name.
    for (const char* n : {"Lafectados.DB", "LAfectados.db", "lafectados", "LAFECTADOS"}) {
        EXPECT_TRUE(db::tableExists(dir(), n)) << n;
        EXPECT_EQ(db::resolveTableFile(dir(), n), dir() + "LAFECTADOS.DB") << n;
        db::Table t(dir(), n);
        EXPECT_EQ(t.tableName(), "LAFECTADOS");
    }
    // The extension is added only where there is none, and a name that has one keeps its case. The
    // base name loses the extension and goes to upper case, so Multi.db gives MULTI.
    EXPECT_EQ(db::tableFileName("PRESUPUESTOI"), "PRESUPUESTOI.DB");
    EXPECT_EQ(db::tableFileName("Multi.db"), "Multi.db");
    EXPECT_EQ(db::tableBaseName("Multi.db"), "MULTI");
    EXPECT_EQ(scalar(dir(), "SELECT count(*) FROM Lafectados"), "0");
    // AFECTADOS is the tail of LAFECTADOS: a name must match whole, not in part.
    EXPECT_FALSE(db::tableExists(dir(), "AFECTADOS"));

    // Re-creating under another spelling replaces the file: no case twins.
    db::createTable(dir(), named("Lafectados.DB"));
    EXPECT_EQ(QDir(dir()).entryList({"*.DB", "*.db"}, QDir::Files), QStringList({"Lafectados.DB"}));
    EXPECT_EQ(db::tableFiles(dir()), QStringList({"LAFECTADOS"}));
}

TEST_F(DbTest, MoreTableFilesThanSqliteAttachesAtOnce)
{
    const int n = 14;   // SQLite attaches at most 10 files at a time
    for (int i = 1; i <= n; ++i) {
        // The number is padded to two digits, giving T01 to T14.
        db::createTable(dir(), named(QStringLiteral("T%1.DB").arg(i, 2, 10, QChar('0'))));
        db::Query ins(dir(), QStringLiteral("INSERT INTO T%1 (CODIGO, NOMBRE) VALUES (?, ?)").arg(i, 2, 10, QChar('0')));
        ins.addBind(QString::number(i));
        ins.addBind(QStringLiteral("NOMBRE %1").arg(i));
        EXPECT_EQ(ins.exec(), 1);
    }
    // One after another, twice round, by Query...
    for (int round = 0; round < 2; ++round)
        for (int i = 1; i <= n; ++i)
            EXPECT_EQ(scalar(dir(), QStringLiteral("SELECT NOMBRE FROM T%1").arg(i, 2, 10, QChar('0'))),
                      QStringLiteral("NOMBRE %1").arg(i));
    // ...and with every Table open at the same time, each keeping its place.
    std::vector<db::Table> tables;
    // The vector grows without a reserve, so Tables already open and placed on their row are
    // relocated as later ones are added. They have to keep their file and position through that.
    for (int i = 1; i <= n; ++i) {
        tables.emplace_back(dir(), QStringLiteral("t%1.db").arg(i, 2, 10, QChar('0')));
        tables.back().first();
    }
    // T01 is read here after thirteen other files have been opened. Fourteen cannot all be
    // attached together, so a Table has to get its file back and still stand on its row.
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(tables[i].asString("NOMBRE"), QStringLiteral("NOMBRE %1").arg(i + 1));
        tables[i].edit();
        tables[i].setString("CCC", "X");
        tables[i].post();
    }
    // A separate loop, so that each value is checked after all the posts are done. The post must
    // leave the Table on its single row: one next reaches the end.
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(tables[i].asString("CCC"), "X");
        tables[i].next();
        EXPECT_TRUE(tables[i].eof());
    }
    // A join of two table files.
    db::Query j(dir(), "SELECT T01.NOMBRE, T02.NOMBRE AS OTRO FROM T01 LEFT JOIN T02 ON T02.CCC = T01.CCC");
    // The rows join because the edits above put the same CCC, X, in both tables. The alias OTRO
    // keeps the second NOMBRE apart from the first.
    j.open();
    EXPECT_EQ(j.asString("NOMBRE"), "NOMBRE 1");
    EXPECT_EQ(j.asString("OTRO"), "NOMBRE 2");
    // One statement naming more files than can be attached at once.
    QString sql = "SELECT count(*) FROM T01";
    // T02 to T11 added to T01 make eleven files, one more than the limit of ten.
    for (int i = 2; i <= 11; ++i)
        sql += QStringLiteral(", T%1").arg(i, 2, 10, QChar('0'));
    // Caught by hand rather than with EXPECT_THROW, because the message has to name the limit too.
    // Reaching ADD_FAILURE means the statement was accepted.
    try {
        scalar(dir(), sql);
        ADD_FAILURE() << "eleven tables in one statement";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.mensaje().contains("10 tablas")) << e.mensaje().toStdString();
    }
    // The refused statement must not spoil the connection for later ones. T13 and T14 hold one row
    // each, so their cross product counts 1.
    EXPECT_EQ(scalar(dir(), "SELECT count(*) FROM T13, T14"), "1");
}

TEST_F(DbTest, AWalkAndAnEditSurviveTheirFileBeingDetached)
{
    for (int i = 1; i <= 12; ++i)
        db::createTable(dir(), named(QStringLiteral("T%1.DB").arg(i)));
    {
        db::Table t(dir(), "T1.DB");
        for (int r = 1; r <= 5; ++r) {
            t.append();
            t.setString("CODIGO", QString::number(r));
            t.post();
        }
    }
    // Leaves the cursor in the middle of the walk: open stands on row 1 and next moves to row 2,
    // so the rows still to be read are 2 to 5.
    db::Query q(dir(), "SELECT CODIGO FROM T1 ORDER BY CODIGO");
    q.open();
    q.next();
    db::Table e(dir(), "T2.DB");
    // The new row is left unposted on purpose, to be carried through both rounds of other files.
    e.append();
    e.setString("CODIGO", "X");
    // Ten files, T3 to T12, which with T1 and T2 make twelve. Going through them forces out files
    // that the walk or the edit is still using.
    auto useOthers = [&] {
        for (int i = 3; i <= 12; ++i)   // more files than fit beside T1 and T2
            EXPECT_EQ(scalar(dir(), QStringLiteral("SELECT count(*) FROM T%1").arg(i)), "0");
    };
    useOthers();
    QStringList rest;
    for (; !q.eof(); q.next())
        rest << q.asString(0);
    EXPECT_EQ(rest, QStringList({"2", "3", "4", "5"}));
    // A second round, now with the walk ended and only the append pending, before the edit goes on
    // with another field.
    useOthers();
    e.setString("NOMBRE", "PENDIENTE");
    e.post();
    EXPECT_EQ(e.asString("NOMBRE"), "PENDIENTE");
    // Read back by a Query, which shows that the row reached the file and not just the buffer of
    // the Table.
    EXPECT_EQ(scalar(dir(), "SELECT NOMBRE FROM T2"), "PENDIENTE");
}

TEST_F(DbTest, IndexDeclarationIsIdempotentAndAUniqueKeyOverDuplicatesRaises)
{
    db::TableSchema s = named();
    db::createTable(dir(), s);
    const QStringList before = indexSql(dir(), "TERCEROS.DB");
    EXPECT_TRUE(before.join('|').contains("_NOMBRE")) << before.join('|').toStdString();
    // Declaring the same schema twice must neither add an index nor alter one: the catalogue
    // listing has to come out equal to the one taken before.
    db::declareIndexes(dir(), s);
    db::declareIndexes(dir(), s);
    db::closeAll();
    EXPECT_EQ(indexSql(dir(), "TERCEROS.DB"), before);

    // A changed definition is rebuilt.
    s.indexes[0].fields = QStringList({"NOMBRE", "CCC"});
    // The index keeps its name and only its fields change, so finding an index of that name is not
    // enough: the definition has to be compared as well.
    db::declareIndexes(dir(), s);
    db::closeAll();
    EXPECT_TRUE(indexSql(dir(), "TERCEROS.DB").join('|').contains("\"CCC\""));

    // A table without a key gets one declared; duplicates refuse it.
    db::TableSchema loose = named("MULTI.DB");
    loose.primaryKey.clear();
    loose.indexes.clear();
    db::createTable(dir(), loose);
    // Accepted because the table has no key yet. The two rows share CODIGO 1, which is what makes
    // the key declaration below fail.
    db::Query ins(dir(), "INSERT INTO MULTI (CODIGO, NOMBRE) VALUES ('1', 'A'), ('1', 'B')");
    ins.exec();
    loose.primaryKey = QStringList({"CODIGO"});
    EXPECT_THROW(db::declareIndexes(dir(), loose), db::KeyViolationError);
    db::Query del(dir(), "DELETE FROM MULTI WHERE NOMBRE = 'B'");
    del.exec();
    // With row B gone CODIGO is unique, and the same declaration that raised before now succeeds.
    db::declareIndexes(dir(), loose);
    db::Table t(dir(), "MULTI.DB");
    t.append();
    t.setString("CODIGO", "1");
    // The key is now enforced: a second CODIGO 1 is refused when the row is posted, not when the
    // field is set.
    EXPECT_THROW(t.post(), db::KeyViolationError);
    // There is nothing to compare here; the call passes if it does not throw.
    db::reindex(dir(), "MULTI");
}

TEST_F(DbTest, CopyEmptyDeleteAndNewColumns)
{
    db::createTable(dir(), journal());
    {
        db::Table t(dir(), "ASIENTOS.DB");
        addEntry(t, 1, "01/02/2012");
        addEntry(t, 2, "");
    }
    db::copyTable(dir(), "ASIENTOS.DB", "ASIENTOSREN.DB");
    EXPECT_EQ(scalar(dir(), "SELECT count(*) FROM ASIENTOSREN"), "2");
    db::closeAll();
    // The copy's stored definition must carry the new name, not ASIENTOS, the name of its source.
    EXPECT_TRUE(indexSql(dir(), "ASIENTOSREN.DB").join('|').contains("CREATE TABLE \"ASIENTOSREN\""));
    db::Table ren(dir(), "ASIENTOSREN", "_FECHAA");   // indexes came along
    // Entry 2 has no date and sorts before the dated entry 1, so the order 2, 1 shows that the
    // walk follows the date index and not REGISTRO.
    EXPECT_EQ(walk(ren, "REGISTRO"), QStringList({"2", "1"}));

    // The refusal depends on ren being open; once it is closed, the same deletion goes through,
    // even with the name in another case.
    EXPECT_THROW(db::deleteTable(dir(), "ASIENTOSREN.DB"), db::LockedError);   // still open
    ren.close();
    db::deleteTable(dir(), "asientosren.db");
    EXPECT_FALSE(db::tableExists(dir(), "ASIENTOSREN"));
    db::deleteTable(dir(), "ASIENTOSREN");   // nothing to do

    // A file copied under a new name by file operations is taken as that table.
    db::closeAll();
    // A copy byte for byte, so the catalogue inside COPIA.DB still says ASIENTOS when the query
    // asks for COPIA.
    QFile::copy(dir() + "ASIENTOS.DB", dir() + "COPIA.DB");
    EXPECT_EQ(scalar(dir(), "SELECT count(*) FROM COPIA"), "2");

    EXPECT_FALSE(db::hasColumn(dir(), "ASIENTOS", "AFECTADO"));
    db::addColumn(dir(), "ASIENTOS.DB", FieldType::Text, "AFECTADO", 10);
    db::addColumn(dir(), "ASIENTOS.DB", FieldType::Text, "AFECTADO", 10);   // already there
    EXPECT_TRUE(db::hasColumn(dir(), "ASIENTOS", "afectado"));
    // Existing rows get an empty text, not a null: with nulls this comparison would count 0
    // instead of 2.
    EXPECT_EQ(scalar(dir(), "SELECT count(*) FROM ASIENTOS WHERE AFECTADO = ''"), "2");
    db::addColumn(dir(), "ASIENTOS", FieldType::Integer, "NUMERO", 0);
    db::addColumn(dir(), "ASIENTOS", FieldType::Date, "FECHAC", 0);
    db::addColumn(dir(), "ASIENTOS", FieldType::Float, "COEF", 0);
    // These types are refused with an error, and MALO must not be left behind: COEF is checked
    // below to be the last column.
    for (FieldType bad : {FieldType::Blob, FieldType::Currency, FieldType::Boolean, FieldType::AutoInc})
        EXPECT_THROW(db::addColumn(dir(), "ASIENTOS", bad, "MALO", 4), db::DbError);
    const QList<db::FieldDef> f = db::tableFields(dir(), "ASIENTOS");
    EXPECT_EQ(f.last().name, "COEF");
    // The columns added are AFECTADO, NUMERO, FECHAC and COEF in that order, so the fourth from
    // the end is AFECTADO, with its width of 10.
    EXPECT_EQ(f[f.size() - 4].width, 10);
    db::Table t(dir(), "ASIENTOS");
    t.first();
    EXPECT_EQ(t.asString("AFECTADO"), "");
    EXPECT_TRUE(t.isNull("FECHAC"));

    // Unlike deletion, emptying works while t is open, and t sees the 0 rows without being
    // reopened.
    db::emptyTable(dir(), "ASIENTOS");
    EXPECT_EQ(t.recordCount(), 0);
    t.first();
    EXPECT_TRUE(t.eof());
}

TEST_F(DbTest, ExclusiveOpenKeepsOtherProgramsOut)
{
    db::createTable(dir(), journal());
    const QString path = dir() + "ASIENTOS.DB";
    {
        db::Table t(dir(), "ASIENTOS.DB", {}, db::Table::Exclusive);
        addEntry(t, 1, "01/01/2012");
        EXPECT_FALSE(otherCanRead(path));
        // The exclusive hold keeps out other connections, not this program's own work: reindexing
        // and reading go on under it.
        db::reindex(dir(), "ASIENTOS");
        t.first();
        EXPECT_EQ(t.asInteger("REGISTRO"), 1);
    }
    EXPECT_TRUE(otherCanRead(path));

    // The other way round: a file another program holds cannot be opened exclusively.
    sqlite3* other = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr);
    // BEGIN EXCLUSIVE takes the lock at once, without waiting for a first write.
    sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    db::closeAll();
    EXPECT_THROW(db::Table(dir(), "ASIENTOS.DB", {}, db::Table::Exclusive), db::LockedError);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Once the other connection has rolled back, the same open succeeds and finds the row posted
    // in the first part.
    db::Table again(dir(), "ASIENTOS.DB", {}, db::Table::Exclusive);
    EXPECT_EQ(again.recordCount(), 1);
}

// A file another program keeps in write-ahead-log mode is told as such, and
// its copy holds the rows still in its log, not yet in the file itself; so
// too when only the header's read version says so (the engine opens it in
// that mode by that byte alone). Files in the default mode, too short or
// missing are not taken for it.
TEST_F(DbTest, WriteAheadLogFilesAreToldAndCopiedWhole)
{
    for (const bool soloLectura : {false, true}) {
        SCOPED_TRACE(soloLectura);
        const QString carpeta = dir() + QStringLiteral("/wal%1/").arg(int(soloLectura));
        QDir().mkpath(carpeta + QStringLiteral("copia"));
        const QString fichero = carpeta + QStringLiteral("DIARIO.DB");
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(fichero).constData(), &h), SQLITE_OK);
        // Kept open and never checkpointed: the rows stay in the log.
        ASSERT_EQ(sqlite3_exec(h, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE T(A); "
                                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                                  "INSERT INTO T SELECT i FROM n",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        if (soloLectura) {
            const int fd = ::open(QFile::encodeName(fichero).constData(), O_WRONLY);
            ASSERT_GE(fd, 0);
            const char uno = 1;
            // Offset 18 of the SQLite header is the write version and 19 the read version; 1
            // stands for the rollback journal and 2 for the log. Only the first is changed, so the
            // read version still says log.
            ASSERT_EQ(::pwrite(fd, &uno, 1, 18), 1);
            ::close(fd);
        }
        EXPECT_TRUE(db::usesWriteAheadLog(fichero));
        // Must come before h is closed: closing the last connection normally moves the log into
        // the file, and the copy would then prove nothing about rows in the log.
        db::snapshotFiles({fichero}, carpeta + QStringLiteral("copia"));
        sqlite3_close(h);
        sqlite3* c = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(carpeta + QStringLiteral("copia/DIARIO.DB")).constData(), &c,
                                  SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        // The CREATE TABLE was in the log too, so a copy of the main file alone would already fail
        // here for lack of T.
        ASSERT_EQ(sqlite3_prepare_v2(c, "SELECT count(*), sum(A) FROM T", -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(c);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(st, 0), 200);
        // The sum of 1 to 200 is 200 * 201 / 2 = 20100, so a lost or repeated row shows.
        EXPECT_EQ(sqlite3_column_int(st, 1), 20100);
        sqlite3_finalize(st);
        sqlite3_close(c);
    }
    db::createTable(dir(), journal());
    {
        db::Table t(dir(), "ASIENTOS.DB");
        addEntry(t, 1, "05/03/2024");
    }
    EXPECT_FALSE(db::usesWriteAheadLog(dir() + QStringLiteral("/ASIENTOS.DB")));
    EXPECT_FALSE(db::usesWriteAheadLog(dir() + QStringLiteral("/NINGUNO.DB")));
    QFile corto(dir() + QStringLiteral("/CORTO.DB"));
    ASSERT_TRUE(corto.open(QIODevice::WriteOnly));
    // Nineteen bytes end at offset 18, one short of the read version. Each byte present is 2, the
    // value for the log, so the file must be turned down even though offset 18 has it.
    corto.write(QByteArray(19, char(2)));
    corto.close();
    EXPECT_FALSE(db::usesWriteAheadLog(corto.fileName()));
}
