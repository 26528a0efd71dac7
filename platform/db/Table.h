#pragma once
// A cursor over one table file, walked in the order of an index.
//
//   db::Table t(RutaDatos, "ASIENTOS.DB");            // primary key order
//   db::Table n(RutaDatos, "TERCEROS", "_NOMBRE");   // named secondary index
//   db::Table g(RutaBases, "SUBCONG", "GRUPO;SUBCONCEPTO");  // field list
//   for (t.first(); !t.eof(); t.next()) ... t.asString("DESCRIPCION") ...
//
// Order: the index fields, then the primary key fields, so the order is total
// (ties of a secondary index go by the primary key). Secondary indexes are
// case-insensitive in Spanish order (compareEsCi).
//
// Positioning follows the usual data-set rules: first() sets bof(); next() on
// the last row sets eof() and stays on it; last() sets eof(); prior() on the
// first row sets bof(). An empty result has bof() and eof() both true.
//
// Field values: text columns read '' when empty (never null); dates read as
// "dd/mm/yyyy" by asString() ("" when null) and as QDate by asDate() (invalid
// when null). Setters convert: text is cut to the column width and
// right-trimmed; a date column takes a QDate or "dd/mm/yyyy" text, where ""
// or the blank mask "  /  /    " means null and any other non-date raises
// ErrorConversion. Reading an amount from text that is not a number raises
// ErrorConversion naming table, column and value; a blank amount reads 0.
//
// Field names are case-insensitive. Errors are the typed DbError subclasses.
#include "platform/db/Schema.h"
#include "platform/db/FieldName.h"
#include "platform/db/Value.h"
#include "platform/values/Importe.h"
#include <QDate>
#include <QString>
#include <memory>
#include <vector>

namespace db {

class Table {
public:
    enum Access { Shared, Exclusive };
    enum State { Inactive, Browse, Edit, Insert };

    Table();
    // index: "" = primary key, "_NAME" = a declared secondary index, or a
    // field list "GRUPO;SUBCONCEPTO".
    Table(const QString& folder, const QString& fileName, const QString& index = {},
          Access access = Shared);
    ~Table();
    Table(Table&&) noexcept;
    Table& operator=(Table&&) noexcept;
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    void open(const QString& folder, const QString& fileName, const QString& index = {},
              Access access = Shared);
    void close();
    bool isOpen() const;
    State state() const;

    QString folder() const;
    QString filePath() const;
    QString tableName() const;        // "ASIENTOS"

    // Changes the order; the cursor goes to the first row.
    void setIndex(const QString& index);
    QStringList indexFields() const;  // the fields the index names (not the key tail)

    // Navigation.
    void first();
    void last();
    void next();
    void prior();
    bool eof() const;
    bool bof() const;
    bool isEmpty();
    int recordCount();                // rows within the range and filter
    void refresh();                   // re-reads the current row (or the nearest one)

    // Exact search on a prefix of the index fields; true and positioned on the
    // first matching row, or false with the cursor where it was.
    bool findKey(const std::vector<Value>& values);
    // Positions on the first row whose key is >= the values (prefix of the
    // index fields, under the index's order); eof() when there is none.
    void findNearest(const std::vector<Value>& values);

    // Limits the rows to keys between low and high (prefixes of the index
    // fields, both included). setRange(k, k) = the rows whose key starts with k.
    void setRange(const std::vector<Value>& low, const std::vector<Value>& high);
    void cancelRange();
    // Limits the rows to an SQL condition on the table's columns, written by
    // the program (never user text); values are bound to its "?" in order.
    void setFilter(const QString& condition, const std::vector<Value>& params = {});
    void clearFilter();

    // Editing. append() starts a new row (texts '', others null); edit() the
    // current one; post() writes it (KeyViolationError on a repeated key; the
    // row stays in edit) and the cursor stays on that row; cancel() drops it.
    void edit();
    void append();
    void post();
    void cancel();
    void remove();                    // deletes the current row; moves to the next one

    // Fields.
    int fieldCount() const;
    QString fieldName(int i) const;
    FieldDef fieldDef(int i) const;
    int fieldIndex(FieldName name) const;   // NoSuchColumnError if absent
    bool hasField(FieldName name) const;

    QString asString(FieldName field) const;
    long long asInteger(FieldName field) const;   // null or blank -> 0
    double asFloat(FieldName field) const;
    bool asBoolean(FieldName field) const;
    Importe asImporte(FieldName field) const;
    QDate asDate(FieldName field) const;
    bool isNull(FieldName field) const;            // texts: true when ''
    Value value(FieldName field) const;
    QString asString(int i) const;
    long long asInteger(int i) const;
    Importe asImporte(int i) const;
    QDate asDate(int i) const;
    bool isNull(int i) const;
    Value value(int i) const;

    void setString(FieldName field, const QString& text);
    void setInteger(FieldName field, long long v);
    void setFloat(FieldName field, double v);
    void setBoolean(FieldName field, bool v);
    void setImporte(FieldName field, Importe v);
    void setDate(FieldName field, const QDate& d);   // invalid -> null
    void setNull(FieldName field);                   // texts become ''
    void setValue(FieldName field, const Value& v);
    void setValue(int i, const Value& v);

    long long rowId() const;          // SQLite rowid of the current row
    bool gotoRowId(long long rowId);  // positions on that row; false if absent

    struct Impl;
private:
    std::unique_ptr<Impl> d;
};

} // namespace db
