#pragma once
// An SQL statement (SQLite syntax, bare table names) run on a folder. The
// table files it names are attached on demand. Values are always bound:
// "?" (in order, addBind) or ":name" (bind by name).
//
//   db::Query q(RutaDatos, "SELECT * FROM ASIENTOS WHERE FECHAA BETWEEN :d1 AND :d2 "
//                          "ORDER BY FECHAA, REGISTRO");
//   q.bind(":d1", desde); q.bind(":d2", hasta);
//   for (q.open(); !q.eof(); q.next()) ... q.asString("DESCRIPCION") ...
//
//   db::Query u(RutaDatos, "UPDATE ASIENTOS SET AFECTADO = '' WHERE PARTIDA = ?");
//   u.addBind(partida); int n = u.exec();
//
// Binding: QString binds as text (a null QString as ''), int/long long as
// integer, Importe as its stored text, QDate as ISO text (invalid = null),
// db::null as NULL. Results read with the same accessors as Table (dates from
// DATE columns as "dd/mm/yyyy"). The walk goes forwards without copying rows;
// prior(), last() and recordCount() read the whole result once into memory.
// The same Query may be re-bound and run again.
#include "platform/db/FieldName.h"
#include "platform/db/Value.h"
#include "platform/values/Importe.h"
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <initializer_list>
#include <memory>
#include <string>

namespace db {

// Some columns of a result's row, kept to order it among the rows of
// another result as the engine's ORDER BY does (ascending, BINARY collation:
// NULL first, then numbers, text and blobs): two results sorted alike are
// merged by their keys (Query::sortKey).
class SortKey {
public:
    // <0, 0, >0, column by column.
    int compare(const SortKey& o) const;
    bool operator<(const SortKey& o) const { return compare(o) < 0; }
    static constexpr int kMaxColumns = 4;
private:
    friend class Query;
    struct Part {
        int type = 5;   // the engine's storage class (SQLITE_NULL)
        long long i = 0;
        double r = 0;
        int from = 0, n = 0;   // text or blob, in bytes_
    };
    std::array<Part, kMaxColumns> parts_{};
    int count_ = 0;
    std::string bytes_;
};

class Query {
public:
    Query();
    explicit Query(const QString& folder, const QString& sql = {});
    ~Query();
    Query(Query&&) noexcept;
    Query& operator=(Query&&) noexcept;
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void setFolder(const QString& folder);
    void setSql(const QString& sql);   // closes and clears the bindings
    QString sql() const;

    void bind(int position, const Value& v);      // 1-based "?" position
    void bind(int position, Value&& v);
    void bind(const QString& name, const Value& v);   // ":name" (with or without ':')
    void addBind(const Value& v);                 // the next "?"
    void clearBindings();

    // A value of a row that cannot be read as asked (asInteger, asImporte,
    // asDate, asFloat) raises ErrorConversion naming the row by the result
    // column `column`: `phrase` with "%1" for its value ("asiento número %1").
    void nameRowsBy(FieldName column, const QString& phrase);

    void open();          // runs a statement that returns rows; positioned on the first
    int exec();           // runs a statement; rows changed
    void close();
    bool isOpen() const;

    void first();
    void next();
    void prior();
    void last();
    bool eof() const;
    bool bof() const;
    bool isEmpty() const;
    int recordCount();

    int fieldCount() const;
    QString fieldName(int i) const;
    int fieldIndex(FieldName name) const;   // NoSuchColumnError if absent
    bool hasField(FieldName name) const;

    QString asString(FieldName field) const;
    long long asInteger(FieldName field) const;
    double asFloat(FieldName field) const;
    Importe asImporte(FieldName field) const;
    QDate asDate(FieldName field) const;
    bool isNull(FieldName field) const;
    Value value(FieldName field) const;
    QString asString(int i) const;
    long long asInteger(int i) const;
    Importe asImporte(int i) const;
    QDate asDate(int i) const;
    bool isNull(int i) const;
    Value value(int i) const;

    // For scans over many rows, without a QString per value. A column's
    // stored text as UTF-8, not copied: valid until the walk moves on or the
    // same column's next asUtf8 (a value not stored as text reads as
    // asString reads it); empty for NULL.
    QByteArrayView asUtf8(int i) const;
    // A column as the SQL function DIEZMILESIMAS reads it: the exact amount
    // in ten-thousandths; false where that function gives NULL.
    bool asDiezmilesimas(int i, long long* out) const;
    // The row's key by `columns` (at most SortKey::kMaxColumns), in that order.
    SortKey sortKey(std::initializer_list<int> columns) const;

    struct Impl;
private:
    std::unique_ptr<Impl> d;
};

} // namespace db
