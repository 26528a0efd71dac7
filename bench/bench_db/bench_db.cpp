// Times the database layer against the same work done with raw sqlite3
// calls on a journal of 100,000 rows laid out like ASIENTOS (integer key,
// 42 text columns, two dates, an index on FECHAA): inserting in one
// transaction, walking in key order, 1,000 key lookups.
//
//   bench_db [rows]
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "platform/values/Importe.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

struct Col {
    const char* name;
    db::FieldType type;
    int width;
};

std::vector<Col> columns()
{
    using T = db::FieldType;
    std::vector<Col> c = {{"REGISTRO", T::Integer, 0},   {"PARTIDA", T::Text, 7},     {"OPERACION", T::Text, 8},
                          {"DESCRIPCION", T::Text, 105}, {"FECHAA", T::Date, 0},      {"IMPORTEA", T::Text, 12},
                          {"FECHAB", T::Date, 0},        {"IMPORTEB", T::Text, 12},   {"TIPOIVA", T::Text, 5},
                          {"IMPORTEIVA", T::Text, 12},   {"IMPORTESS", T::Text, 12},  {"IMPORTEIRPF", T::Text, 12},
                          {"TERCERO", T::Text, 10},      {"TESORERIA", T::Text, 10},  {"TIPOPAGO", T::Text, 1},
                          {"PROYECTO", T::Text, 10},     {"DEUDA", T::Text, 10},      {"EJERCICIO", T::Text, 4},
                          {"TEXTOLIBRE", T::Text, 105},  {"ENDOSATARIO", T::Text, 10}, {"CERRADO", T::Text, 10},
                          {"NOMBREPARTIDA", T::Text, 105}, {"NUMEROMC", T::Text, 10}};
    static const char* p[] = {"PARTIDA2", "PARTIDA3", "PARTIDA4", "PARTIDA5", "PARTIDA6", "PARTIDA7", "PARTIDA8", "PARTIDA9"};
    static const char* i[] = {"IMPORTE2", "IMPORTE3", "IMPORTE4", "IMPORTE5", "IMPORTE6", "IMPORTE7", "IMPORTE8", "IMPORTE9"};
    for (const char* n : p)
        c.push_back({n, T::Text, 7});
    for (const char* n : i)
        c.push_back({n, T::Text, 12});
    c.push_back({"AFECTADO", T::Text, 10});
    c.push_back({"OBSERVA1", T::Text, 40});
    c.push_back({"OBSERVA2", T::Text, 40});
    c.push_back({"OBSERVA3", T::Text, 40});
    return c;
}

db::TableSchema schema(const std::vector<Col>& cols)
{
    db::TableSchema s;
    s.fileName = "ASIENTOS.DB";
    for (const Col& c : cols)
        s.fields.append({c.name, c.type, c.width});
    s.primaryKey = {"REGISTRO"};
    s.indexes = {{"_FECHAA", {"FECHAA"}, false, true}};
    return s;
}

// Row values as the forms hand them over: texts, dates "dd/mm/yyyy".
std::vector<std::vector<QString>> makeRows(const std::vector<Col>& cols, int n)
{
    QRandomGenerator rnd(12345);
    std::vector<std::vector<QString>> rows(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) {
        auto& row = rows[size_t(r)];
        row.reserve(cols.size());
        for (const Col& c : cols) {
            if (c.type == db::FieldType::Integer)
                row.push_back(QString::number(r + 1));
            else if (c.type == db::FieldType::Date)
                row.push_back(QStringLiteral("%1/%2/2012").arg(int(rnd.bounded(28)) + 1, 2, 10, QChar('0'))
                                  .arg(int(rnd.bounded(12)) + 1, 2, 10, QChar('0')));
            else if (qstrcmp(c.name, "DESCRIPCION") == 0)
                row.push_back(QStringLiteral("PAGO DE LA FACTURA NUM. %1 DEL PROVEEDOR DE SUMINISTROS").arg(r));
            else if (QByteArray(c.name).startsWith("IMPORTE"))
                row.push_back(Importe::desdeCentimos(rnd.bounded(10000000)).aTexto());
            else if (c.width >= 40)
                row.push_back(QStringLiteral("TEXTO LIBRE %1").arg(r));
            else
                row.push_back(QString::number(int(rnd.bounded(1000000))).left(c.width));
        }
    }
    return rows;
}

QString isoOf(const QString& dmy) { return dmy.mid(6, 4) + '-' + dmy.mid(3, 2) + '-' + dmy.left(2); }

QString dmyOf(const char* iso, int n)
{
    if (n != 10)
        return QString::fromUtf8(iso, n);
    return QString::fromLatin1(iso + 8, 2) + '/' + QString::fromLatin1(iso + 5, 2) + '/' + QString::fromLatin1(iso, 4);
}

double cpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double lastCpu = 0;   // CPU time of the best run of the last ms() call

double ms(const std::function<void()>& f, int reps = 1)
{
    double best = 1e100;
    for (int i = 0; i < reps; ++i) {
        QElapsedTimer t;
        const double c0 = cpuMs();
        t.start();
        f();
        const double wall = t.nsecsElapsed() / 1e6;
        if (wall < best) {
            best = wall;
            lastCpu = cpuMs() - c0;
        }
    }
    return best;
}

void check(int rc, sqlite3* h)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(h));
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::max(1000, atoi(argv[1])) : 100000;
    const int lookups = 1000;
    const auto cols = columns();
    const auto rows = makeRows(cols, n);
    std::vector<int> keys;
    QRandomGenerator rnd(777);
    for (int i = 0; i < lookups; ++i)
        keys.push_back(int(rnd.bounded(n)) + 1);

    volatile long long sink = 0;

    auto insertOurs = [&](const QString& dir) {
        db::Transaction tx(dir);
        db::Table t(dir, "ASIENTOS.DB");
        for (const auto& row : rows) {
            t.append();
            for (size_t k = 0; k < cols.size(); ++k)
                t.setString(cols[k].name, row[k]);
            t.post();
        }
        tx.commit();
    };
    auto insertRaw = [&](const QString& dir) {
        sqlite3* h = nullptr;
        check(sqlite3_open_v2((dir + "ASIENTOS.DB").toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr), h);
        sqlite3_exec(h, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        QByteArray names, marks;
        for (size_t k = 0; k < cols.size(); ++k) {
            names += (k ? ", \"" : "\"") + QByteArray(cols[k].name) + '"';
            marks += k ? ", ?" : "?";
        }
        sqlite3_stmt* st = nullptr;
        check(sqlite3_prepare_v2(h, "INSERT INTO ASIENTOS (" + names + ") VALUES (" + marks + ")", -1, &st, nullptr), h);
        check(sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr), h);
        for (const auto& row : rows) {
            for (size_t k = 0; k < cols.size(); ++k) {
                const int i = int(k) + 1;
                if (cols[k].type == db::FieldType::Integer) {
                    sqlite3_bind_int64(st, i, row[k].toLongLong());
                } else {
                    const QByteArray b = (cols[k].type == db::FieldType::Date ? isoOf(row[k]) : row[k]).toUtf8();
                    sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                }
            }
            check(sqlite3_step(st), h);
            sqlite3_reset(st);
        }
        check(sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr), h);
        sqlite3_finalize(st);
        sqlite3_close(h);
    };

    // Inserts: three rounds, ours and raw taking turns on fresh files.
    double oInsert = 1e100, rInsert = 1e100, oInsertCpu = 0, rInsertCpu = 0;
    std::unique_ptr<QTemporaryDir> ours, raw;
    for (int round = 0; round < 3; ++round) {
        ours = std::make_unique<QTemporaryDir>();
        raw = std::make_unique<QTemporaryDir>();
        const QString dO = ours->path() + '/', dR = raw->path() + '/';
        db::createTable(dO, schema(cols));
        db::createTable(dR, schema(cols));
        db::closeAll();
        double w = ms([&] { insertOurs(dO); });
        if (w < oInsert) { oInsert = w; oInsertCpu = lastCpu; }
        db::closeAll();
        w = ms([&] { insertRaw(dR); });
        if (w < rInsert) { rInsert = w; rInsertCpu = lastCpu; }
    }
    const QString dOurs = ours->path() + '/', dRaw = raw->path() + '/';

    db::Table walkT(dOurs, "ASIENTOS.DB");
    const int fReg = walkT.fieldIndex("REGISTRO"), fDesc = walkT.fieldIndex("DESCRIPCION"),
              fFecha = walkT.fieldIndex("FECHAA"), fImp = walkT.fieldIndex("IMPORTEA");
    sqlite3* h = nullptr;
    check(sqlite3_open_v2((dRaw + "ASIENTOS.DB").toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr), h);
    sqlite3_stmt* w = nullptr;
    check(sqlite3_prepare_v2(h, "SELECT rowid, * FROM ASIENTOS ORDER BY REGISTRO", -1, &w, nullptr), h);
    sqlite3_stmt* l = nullptr;
    check(sqlite3_prepare_v2(h, "SELECT rowid, * FROM ASIENTOS WHERE REGISTRO = ?", -1, &l, nullptr), h);

    auto walkOurs = [&] {
        long long s = 0;
        for (walkT.first(); !walkT.eof(); walkT.next()) {
            s += walkT.asInteger(fReg);
            s += walkT.asString(fDesc).size();
            s += walkT.asString(fFecha).size();
            s += walkT.asImporte(fImp).bruto();
        }
        sink = s;
    };
    auto walkOursNames = [&] {
        long long s = 0;
        for (walkT.first(); !walkT.eof(); walkT.next()) {
            s += walkT.asInteger("REGISTRO");
            s += walkT.asString("DESCRIPCION").size();
            s += walkT.asString("FECHAA").size();
            s += walkT.asImporte("IMPORTEA").bruto();
        }
        sink = s;
    };
    auto walkQuery = [&] {
        long long s = 0;
        db::Query q(dOurs, "SELECT * FROM ASIENTOS ORDER BY REGISTRO");
        for (q.open(); !q.eof(); q.next()) {
            s += q.asInteger(fReg);
            s += q.asString(fDesc).size();
            s += q.asString(fFecha).size();
            s += q.asImporte(fImp).bruto();
        }
        sink = s;
    };
    auto walkRaw = [&] {
        long long s = 0;
        sqlite3_reset(w);
        while (sqlite3_step(w) == SQLITE_ROW) {
            s += sqlite3_column_int64(w, fReg + 1);
            s += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(w, fDesc + 1)),
                                   sqlite3_column_bytes(w, fDesc + 1)).size();
            s += dmyOf(reinterpret_cast<const char*>(sqlite3_column_text(w, fFecha + 1)),
                       sqlite3_column_bytes(w, fFecha + 1)).size();
            Importe a;
            Importe::analiza(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(w, fImp + 1)),
                                               sqlite3_column_bytes(w, fImp + 1)), &a);
            s += a.bruto();
        }
        sqlite3_reset(w);
        sink = s;
    };
    auto lookupOurs = [&] {
        long long s = 0;
        for (int k : keys)
            if (walkT.findKey({k}))
                s += walkT.asString(fDesc).size();
        sink = s;
    };
    auto lookupRaw = [&] {
        long long s = 0;
        for (int k : keys) {
            sqlite3_reset(l);
            sqlite3_bind_int64(l, 1, k);
            if (sqlite3_step(l) == SQLITE_ROW)
                s += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(l, fDesc + 1)),
                                       sqlite3_column_bytes(l, fDesc + 1)).size();
        }
        sqlite3_reset(l);
        sink = s;
    };
    // Taking turns again, best of five each.
    double oWalk = 1e100, oWalkNames = 1e100, oQuery = 1e100, rWalk = 1e100, oLookup = 1e100, rLookup = 1e100;
    for (int round = 0; round < 5; ++round) {
        oWalk = std::min(oWalk, ms(walkOurs));
        rWalk = std::min(rWalk, ms(walkRaw));
        oWalkNames = std::min(oWalkNames, ms(walkOursNames));
        oQuery = std::min(oQuery, ms(walkQuery));
        oLookup = std::min(oLookup, ms(lookupOurs));
        rLookup = std::min(rLookup, ms(lookupRaw));
    }
    sqlite3_finalize(w);
    sqlite3_finalize(l);
    sqlite3_close(h);
    walkT.close();
    db::closeAll();

    std::printf("Journal of %d rows, %zu columns (SQLite %s)\n", n, cols.size(), sqlite3_libversion());
    std::printf("%-44s %10s %10s %7s\n", "", "layer ms", "raw ms", "ratio");
    auto line = [](const char* what, double o, double r) {
        std::printf("%-44s %10.1f %10.1f %7.2f\n", what, o, r, o / r);
    };
    line("insert, one transaction (setString by name)", oInsert, rInsert);
    line("  the same, CPU time only", oInsertCpu, rInsertCpu);
    line("walk in key order (Table, field numbers)", oWalk, rWalk);
    line("walk in key order (Table, field names)", oWalkNames, rWalk);
    line("walk in key order (Query SELECT *)", oQuery, rWalk);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d key lookups (Table::findKey)", lookups);
    line(buf, oLookup, rLookup);
    (void)sink;
    return 0;
}
