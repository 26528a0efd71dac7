#pragma once
// Internal: reading a stored value as text, integer, amount or date, and
// turning a value given by the program into the stored form of a column.
#include "platform/db/Schema.h"
#include "platform/db/Value.h"
#include <QByteArray>
#include <QDate>
#include <QString>
#include <cstdint>

struct sqlite3_stmt;

namespace db::detail {

// A stored value as SQLite hands it out (text not copied).
struct Cell {
    int type = 5;                 // SQLITE_INTEGER 1, FLOAT 2, TEXT 3, BLOB 4, NULL 5
    long long i = 0;
    double r = 0;
    const char* p = nullptr;
    int n = 0;
};

Cell cellOf(sqlite3_stmt* st, int col);
// The stored form kept in an edit buffer or a read-ahead row.
Cell cellOf(const Value& v, QByteArray& scratch);
Value valueOfCell(const Cell& c);   // a copy (text as Text, numbers as such)

// Where a value comes from, for messages.
struct Origin {
    const QString* table;
    const QString* column;
    FieldType type;
    bool typed;                   // false for computed query columns
};

QString cellString(const Cell& c, const Origin& o);
long long cellInteger(const Cell& c, const Origin& o);
double cellFloat(const Cell& c, const Origin& o);
bool cellBoolean(const Cell& c, const Origin& o);
Importe cellImporte(const Cell& c, const Origin& o);
QDate cellDate(const Cell& c, const Origin& o);
bool cellIsNull(const Cell& c);
Value cellValue(const Cell& c, const Origin& o);
// What the SQL function DIEZMILESIMAS gives for the value (Functions.cpp):
// false where it gives NULL.
bool cellDiezmilesimas(const Cell& c, int64_t* out);

// The program's value in the stored form of the column: texts cut to the
// width and right-trimmed (never null), dates as QDate or null, and so on.
// ErrorConversion when it does not fit the column's type.
Value normalize(const Value& v, FieldType type, int width, const QString& table,
                const QString& column);

} // namespace db::detail
