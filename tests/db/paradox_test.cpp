/*
 * Checks the Paradox reader against tables written by the test helpers and against damaged ones.
 * Good tables are opened, their fields looked up and their rows read by index into a vector of
 * values. Damaged tables are made by changing bytes in a copy of a good one, or come from a folder
 * of stored inputs, and are read in a forked child whose exit status tells the parent how the
 * reading ended. The good table has to be read in full first, so that a refusal can be put down to
 * the change.
 */
#include <gtest/gtest.h>

#include "common/ParadoxFixture.h"
#include "common/TestUtil.h"
#include "platform/db/Paradox.h"

#include <QDir>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using db::Value;
using testutil::CampoPx;

TEST(ParadoxTable, ReadsEveryKindOfFieldAndEmptyOnes)
{
    testutil::TempFolder t;
    const QString ruta = t.file("TERCEROS.DB");
    // The number is the length of the text fields; the other types are given 0, as their size goes
    // with the type.
    const std::vector<CampoPx> campos = {{"CODIGO", pxfAlpha, 10}, {"NOMBRE", pxfAlpha, 40},
                                         {"ALTA", pxfDate, 0},     {"IMPORTE", pxfCurrency, 0},
                                         {"VECES", pxfShort, 0},   {"REGISTRO", pxfLong, 0},
                                         {"ACTIVO", pxfLogical, 0}};
    ASSERT_TRUE(testutil::escribeParadox(
        ruta, campos,
        {{"0000000001", "PEÑAFIEL, MARÍA", QDate(2010, 12, 31), 1234.56, 3, 100000, true},
         {"0000000002", db::null, db::null, -0.01, db::null, db::null, false}}));

    db::ParadoxTable px;
    ASSERT_TRUE(px.open(ruta)) << px.error().toStdString();
    ASSERT_EQ(px.fields().size(), 7);
    // Fields are found whatever the case of the name.
    EXPECT_EQ(px.fieldIndex("nombre"), 1);
    EXPECT_TRUE(px.fields()[3].numeric());
    EXPECT_FALSE(px.fields()[2].numeric());
    ASSERT_EQ(px.rowCount(), 2);
    std::vector<Value> r;
    ASSERT_TRUE(px.readRow(0, r));
    EXPECT_EQ(r[0].text(), "0000000001");
    EXPECT_EQ(r[1].text(), QString::fromUtf8("PEÑAFIEL, MARÍA"));
    EXPECT_EQ(r[2].date(), QDate(2010, 12, 31));
    EXPECT_DOUBLE_EQ(r[3].real(), 1234.56);
    EXPECT_EQ(r[4].integer(), 3);
    EXPECT_EQ(r[5].integer(), 100000);
    EXPECT_EQ(r[6].integer(), 1);
    // The same vector is used again, so the nulls checked below also show that the values of the
    // first row do not linger in it.
    ASSERT_TRUE(px.readRow(1, r)) << px.error().toStdString();
    EXPECT_TRUE(r[1].isNull());
    EXPECT_TRUE(r[2].isNull());
    EXPECT_DOUBLE_EQ(r[3].real(), -0.01);
    EXPECT_TRUE(r[4].isNull());
    // Rows count from 0, so index 2 is the first one past the end: it gives false.
    EXPECT_FALSE(px.readRow(2, r));
}

TEST(ParadoxTable, RefusesWhatIsNotAParadoxTable)
{
    testutil::TempFolder t;
    db::ParadoxTable px;
    EXPECT_FALSE(px.open(t.file("NADA.DB")));
    testutil::writeFile(t.file("TEXTO.DB"), "esto no es una tabla");
    EXPECT_FALSE(px.open(t.file("TEXTO.DB")));
    // The length of 16 takes in the zero byte that ends the SQLite signature. The rest is zeros,
    // so the file is recognised by its start alone.
    testutil::writeFile(t.file("NUESTRA.DB"), QByteArray("SQLite format 3\0", 16) + QByteArray(100, '\0'));
    EXPECT_TRUE(db::ParadoxTable::isSqliteFile(t.file("NUESTRA.DB")));
    EXPECT_FALSE(px.open(t.file("NUESTRA.DB")));
    EXPECT_FALSE(px.error().isEmpty());
}

// ---------------------------------------------------------------------------
// Hostile tables: each is read in a child process, so a crash or an endless
// loop of the reader fails the case instead of the whole run.

namespace {

// NoDanada is a read that failed without the reader reporting damage. The values serve as exit
// codes and stay clear of the 100 and up used for signals.
enum Salida { Refusada = 0, Leida = 1, NoDanada = 2 };

// How a child reading `ruta` ended: a Salida, 100 + signal when killed (a
// hang is killed by its alarm).
int leeEnHijo(const QString& ruta)
{
    const pid_t pid = fork();
    if (pid == 0) {
        // The alarm's signal kills the child by default; on Linux it is number 14, so a hang comes
        // back as 114.
        alarm(10);
        db::ParadoxTable px;
        if (!px.open(ruta))
            _exit(px.damaged() ? Refusada : NoDanada);
        std::vector<Value> r;
        for (int i = 0; i < px.rowCount(); ++i)
            if (!px.readRow(i, r))
                _exit(px.damaged() ? Refusada : NoDanada);
        // Leaving by _exit skips the exit handlers and the buffered output inherited from the test
        // run, which would otherwise run or be written twice.
        _exit(Leida);
    }
    int estado = 0;
    waitpid(pid, &estado, 0);
    return WIFSIGNALED(estado) ? 100 + WTERMSIG(estado) : WEXITSTATUS(estado);
}

// Header and block words are little-endian: bytes 00 08 give 2048. The casts to uchar stop bytes
// from 0x80 up being extended as negative numbers.
quint16 palabra(const QByteArray& b, int at) { return quint16(uchar(b[at]) | uchar(b[at + 1]) << 8); }
void ponPalabra(QByteArray& b, int at, int v)
{
    b[at] = char(v & 0xff);
    b[at + 1] = char((v >> 8) & 0xff);
}
// A number of a record as Paradox stores it: big-endian, sign bit set when positive.
void ponLargo(QByteArray& b, int at, quint32 v)
{
    // For 5000000, 0x004C4B40, flipping the top bit gives 0x804C4B40, written as 80 4C 4B 40.
    v ^= 0x80000000u;
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (24 - 8 * i)) & 0xff);
}

} // namespace

TEST(ParadoxTable, HostileTablesAreRefusedWithoutCrashingOrHanging)
{
    testutil::TempFolder t;
    const QString buena = t.file("BUENA.DB");
    const std::vector<CampoPx> campos = {{"CODIGO", pxfAlpha, 10}, {"ALTA", pxfDate, 0},
                                         {"IMPORTE", pxfCurrency, 0}, {"CUANDO", pxfTimestamp, 0}};
    std::vector<std::vector<Value>> filas;
    for (int i = 0; i < 300; ++i)
        filas.push_back({QString::number(i), QDate(2012, 1, 1).addDays(i), 1.5 * i, QDate(2012, 3, 1)});
    ASSERT_TRUE(testutil::escribeParadox(buena, campos, filas));
    ASSERT_EQ(leeEnHijo(buena), Leida);
    const QByteArray bytes = testutil::readFile(buena);
    const int cabecera = palabra(bytes, 2), bloque = uchar(bytes[5]) * 1024, registro = palabra(bytes, 0);
    // Blocks are numbered from 1, so block 1 starts right after the header.
    auto bloqueN = [&](int n) { return cabecera + (n - 1) * bloque; };
    ASSERT_GE(palabra(bytes, 0x0C), 3);   // the walks below need three blocks

    // Each case changes one fresh copy. Field descriptors start at 0x78, two bytes each: type,
    // then length. In a block, the link to the next is at 0, the size word at 4 and the records
    // from 6, so the first record's date, after the 10 bytes of CODIGO, is at 6 + 10.
    struct Caso {
        const char* nombre;
        std::function<void(QByteArray&)> cambia;
    } casos[] = {
        // pxlib copies the declared length into an 8-byte buffer.
        {"currency field of 10 bytes",
         [&](QByteArray& b) {
             // Third field, second byte: the length of IMPORTE, from 8 to 10. The record size
             // grows by the same 2, so the totals still agree and the bad length itself has to be
             // noticed.
             b[0x78 + 2 * 2 + 1] = 10;
             ponPalabra(b, 0, registro + 2);
         }},
        {"field longer than the record", [](QByteArray& b) { b[0x78 + 1] = char(200); }},
        {"unknown field type", [](QByteArray& b) { b[0x78 + 2] = char(0x30); }},
        {"block linked to itself", [&](QByteArray& b) { ponPalabra(b, bloqueN(1), 1); }},
        {"two blocks linked in a ring", [&](QByteArray& b) { ponPalabra(b, bloqueN(2), 1); }},
        {"link beyond the file", [&](QByteArray& b) { ponPalabra(b, bloqueN(1), 900); }},
        {"more records than the blocks hold", [](QByteArray& b) { ponPalabra(b, 6, 5000); }},
        {"block claiming more records than fit", [&](QByteArray& b) { ponPalabra(b, bloqueN(1) + 4, 0x7ff0); }},
        {"header beyond the file", [](QByteArray& b) { ponPalabra(b, 2, 0xf000); }},
        {"cut at 112 bytes", [](QByteArray& b) { b.truncate(112); }},
        {"cut inside a block", [](QByteArray& b) { b.chop(100); }},
        {"field names without their end",
         [&](QByteArray& b) {
             // Filling up to the end of the header leaves no zero byte there to end a name.
             for (int i = 0x78 + 4 * 2 + 4 + 4 * 4 + 261; i < cabecera; ++i)
                 b[i] = 'A';
         }},
        {"date past the year 9999", [&](QByteArray& b) { ponLargo(b, bloqueN(1) + 6 + 10, 5000000); }},
        // 1e300 ms: cast to an integer it is undefined.
        {"absurd timestamp",
         [&](QByteArray& b) {
             // Offset 22 is where CUANDO starts, after fields of 10, 4 and 8 bytes.
             for (int i = 0; i < 8; ++i)
                 b[bloqueN(1) + 6 + 22 + i] = char(i == 0 ? 0xfe : 0x40);
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QByteArray b = bytes;
        c.cambia(b);
        const QString ruta = t.file("HOSTIL.DB");
        testutil::writeFile(ruta, b);
        // Failing to read is not enough: the reader must report damage, since NoDanada or a signal
        // gives another value.
        EXPECT_EQ(leeEnHijo(ruta), Refusada);
    }
}

// Files the fuzzer once found crashing or hanging the reader.
TEST(ParadoxTable, InputsThatOnceFailedAreReadSafely)
{
    const QDir d(QStringLiteral(PARADOX_HOSTILES));
    const QStringList ficheros = d.entryList(QDir::Files);
    // With an empty folder the loop would pass without having read anything.
    ASSERT_FALSE(ficheros.isEmpty());
    for (const QString& f : ficheros) {
        SCOPED_TRACE(f.toStdString());
        const int r = leeEnHijo(d.filePath(f));
        // A stored input may turn out readable, so both results are accepted; a signal, a hang or
        // a failure not reported as damage is not.
        EXPECT_TRUE(r == Refusada || r == Leida) << r;
    }
}
