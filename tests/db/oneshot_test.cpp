// A scan read once: the bounded cache while it lasts and, when asked, the
// file's pages mapped; the same rows either way, this connection's writes
// and another's seen, and the settings before given back.
#include "DbFixture.h"
#include "platform/db/OneShotScan.h"
#include "platform/db/Transaction.h"

#include <QFile>
#include <sqlite3.h>
#include <sys/vfs.h>

using namespace dbtest;

namespace {

constexpr int kRows = 2000;

QString pragma(const QString& folder, const char* name)
{
    db::Query q(folder, QStringLiteral("PRAGMA ASIENTOS.%1").arg(QLatin1String(name)));
    q.open();
    return q.eof() ? QString() : q.asString(0);
}

// Every row's number and description, in order.
QString rows(const QString& folder)
{
    db::Query q(folder, "SELECT group_concat(REGISTRO || '=' || DESCRIPCION, ',') FROM "
                        "(SELECT REGISTRO, DESCRIPCION FROM ASIENTOS ORDER BY REGISTRO)");
    q.open();
    return q.asString(0);
}

// The test folder on a disk the engine may map (a local one).
bool localDisk(const QString& folder)
{
    struct statfs f;
    return statfs(QFile::encodeName(folder).constData(), &f) == 0
           && (f.f_type == 0xEF53 || f.f_type == 0x01021994 || f.f_type == 0x794C7630);
}

} // namespace

TEST_F(DbTest, OneShotScanReadsTheSameRowsMappedOrNotAndGivesTheSettingsBack)
{
    db::createTable(dir(), journal());
    {
        db::Transaction tx(dir(), {QStringLiteral("ASIENTOS.DB")});
        db::Table t(dir(), "ASIENTOS.DB");
        for (int i = 1; i <= kRows; ++i)
            addEntry(t, i, "2024-03-01", "PCTEGRO", "10", QStringLiteral("ASIENTO NUMERO %1 DE LA PRUEBA").arg(i));
        t.close();
        tx.commit();
    }
    const QString todas = rows(dir());
    db::Query(dir(), "PRAGMA ASIENTOS.cache_size=-32768").exec();   // the session's, for a large file
    const QString cache = pragma(dir(), "cache_size");
    ASSERT_EQ(cache, "-32768");
    ASSERT_EQ(pragma(dir(), "mmap_size"), "0");

    for (const auto pages : {db::OneShotScan::Pages::Cached, db::OneShotScan::Pages::Mapped}) {
        const bool mapped = pages == db::OneShotScan::Pages::Mapped;
        SCOPED_TRACE(mapped ? "mapped" : "cached");
        {
            db::OneShotScan scan(dir(), "ASIENTOS.DB", pages);
            EXPECT_EQ(pragma(dir(), "cache_size"), "-2000");
            if (!mapped) {
                EXPECT_EQ(pragma(dir(), "mmap_size"), "0");
            } else if (localDisk(dir())) {
                EXPECT_EQ(pragma(dir(), "mmap_size"), QString::number(64 * 1024 * 1024));
            }
            EXPECT_EQ(rows(dir()), todas);

            // Another connection changes rows between two reads; so does this one.
            sqlite3* otra = nullptr;
            ASSERT_EQ(sqlite3_open(QFile::encodeName(dir() + "/ASIENTOS.DB").constData(), &otra), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(otra, "UPDATE ASIENTOS SET DESCRIPCION = 'CAMBIADO FUERA' WHERE REGISTRO = 1500",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
            sqlite3_close(otra);
            {
                db::Transaction tx(dir(), {QStringLiteral("ASIENTOS.DB")});
                db::Query u(dir(), "UPDATE ASIENTOS SET DESCRIPCION = 'CAMBIADO DENTRO' WHERE REGISTRO = 7");
                u.exec();
                tx.commit();
            }
            QString esperadas = todas;
            esperadas.replace(QStringLiteral("1500=ASIENTO NUMERO 1500 DE LA PRUEBA"), QStringLiteral("1500=CAMBIADO FUERA"));
            esperadas.replace(QStringLiteral("7=ASIENTO NUMERO 7 DE LA PRUEBA"), QStringLiteral("7=CAMBIADO DENTRO"));
            EXPECT_EQ(rows(dir()), esperadas);
        }
        EXPECT_EQ(pragma(dir(), "cache_size"), cache);
        EXPECT_EQ(pragma(dir(), "mmap_size"), "0");
        // Put back for the next way.
        db::Query u(dir(), "UPDATE ASIENTOS SET DESCRIPCION = 'ASIENTO NUMERO ' || REGISTRO || ' DE LA PRUEBA' "
                           "WHERE REGISTRO IN (7, 1500)");
        u.exec();
        EXPECT_EQ(rows(dir()), todas);
    }
}
