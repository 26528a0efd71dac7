// A scan read once: the bounded cache while it lasts and, when asked, the
// file's pages mapped; the same rows either way, this connection's writes
// and another's seen, and the settings before given back.
#include "DbFixture.h"
#include "platform/db/OneShotScan.h"
#include "platform/db/Transaction.h"

#include <QFile>
#include <QFileInfo>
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

// The test folder on a disk the engine maps: ext4, xfs, btrfs or tmpfs
// (the usual local ones; the test's disk is no removable one).
bool localDisk(const QString& folder)
{
    struct statfs f;
    return statfs(QFile::encodeName(folder).constData(), &f) == 0
           && (f.f_type == 0xEF53 || f.f_type == 0x58465342 || f.f_type == 0x9123683E || f.f_type == 0x01021994);
}

// Whether the process holds a mapping of the file.
bool mapped(const QString& file)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QFile::encodeName(file));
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
    const QString fichero = QFileInfo(dir() + "/ASIENTOS.DB").canonicalFilePath();
    const bool local = localDisk(dir());
    db::Query(dir(), "PRAGMA ASIENTOS.cache_size=-32768").exec();   // the session's, for a large file
    ASSERT_EQ(pragma(dir(), "cache_size"), "-32768");

    // Either way, from no mapping and from a small one the connection had.
    for (const QString& previo : {QString("0"), QString("4096")}) {
        for (const auto pages : {db::OneShotScan::Pages::Cached, db::OneShotScan::Pages::Mapped}) {
            const bool mapea = pages == db::OneShotScan::Pages::Mapped;
            SCOPED_TRACE((mapea ? "mapped from " : "cached from ") + previo.toStdString());
            db::Query(dir(), "PRAGMA ASIENTOS.mmap_size=" + previo).exec();
            {
                db::OneShotScan scan(dir(), "ASIENTOS.DB", pages);
                EXPECT_EQ(pragma(dir(), "cache_size"), "-2000");
                EXPECT_EQ(pragma(dir(), "mmap_size"),
                          mapea && local ? QString::number(64 * 1024 * 1024) : previo);
                EXPECT_EQ(rows(dir()), todas);
                if (local && previo == "0") {
                    EXPECT_EQ(mapped(fichero), mapea);
                }

                // Another connection changes a row between two reads; so does this one.
                sqlite3* otra = nullptr;
                ASSERT_EQ(sqlite3_open(QFile::encodeName(fichero).constData(), &otra), SQLITE_OK);
                ASSERT_EQ(sqlite3_exec(otra, "UPDATE ASIENTOS SET DESCRIPCION = 'CAMBIADO FUERA' WHERE REGISTRO = 1500",
                                       nullptr, nullptr, nullptr),
                          SQLITE_OK);
                sqlite3_close(otra);
                {
                    db::Transaction tx(dir(), {QStringLiteral("ASIENTOS.DB")});
                    db::Query(dir(), "UPDATE ASIENTOS SET DESCRIPCION = 'CAMBIADO DENTRO' WHERE REGISTRO = 7").exec();
                    tx.commit();
                }
                QString esperadas = todas;
                esperadas.replace(QStringLiteral("1500=ASIENTO NUMERO 1500 DE LA PRUEBA"),
                                  QStringLiteral("1500=CAMBIADO FUERA"));
                esperadas.replace(QStringLiteral("7=ASIENTO NUMERO 7 DE LA PRUEBA"), QStringLiteral("7=CAMBIADO DENTRO"));
                EXPECT_EQ(rows(dir()), esperadas);
            }
            EXPECT_EQ(pragma(dir(), "cache_size"), "-32768");
            EXPECT_EQ(pragma(dir(), "mmap_size"), previo);
            if (previo == "0") {
                EXPECT_FALSE(mapped(fichero));   // let go with the guard
            }
            // Put back for the next way.
            db::Query(dir(), "UPDATE ASIENTOS SET DESCRIPCION = 'ASIENTO NUMERO ' || REGISTRO || ' DE LA PRUEBA' "
                             "WHERE REGISTRO IN (7, 1500)")
                .exec();
            EXPECT_EQ(rows(dir()), todas);
        }
    }
}
