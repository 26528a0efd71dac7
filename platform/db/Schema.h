#pragma once
// Description of a table file: its columns, primary key and secondary
// indexes. createTable/declareIndexes (Database.h) build the file from it.
#include <QList>
#include <QString>
#include <QStringList>

namespace db {

// Column types. Text columns are CHAR(n): never NULL, cut to n characters and
// right-trimmed on write. Dates are stored as ISO text "yyyy-mm-dd", NULL when
// empty. Amounts are Text columns (see Importe). The types after Blob exist
// so callers can name them; the layer refuses to create them.
enum class FieldType {
    Text,       // CHAR(width)
    SmallInt,   // 16-bit integer
    Word,       // unsigned 16-bit integer
    Integer,    // 32-bit integer
    AutoInc,    // integer key assigned on insert when left null
    Float,      // 64-bit floating point
    Boolean,
    Date,
    Memo,       // text of any length (never NULL)
    Blob,       // bytes
    Currency, Bcd, Time, DateTime, Bytes, Graphic, FmtMemo, Ole
};

QString fieldTypeName(FieldType type);   // for messages: "texto", "entero", ...

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int width = 0;          // characters, for Text
};

struct IndexDef {
    QString name;           // "_NOMBRE", "_GRUPO_SUBCONCEPTO"
    QStringList fields;
    bool unique = false;
    bool caseInsensitive = true;   // Spanish order, case and accents folded (ES_CI)
};

struct TableSchema {
    QString fileName;       // "ASIENTOS.DB" (".DB" added when there is no extension)
    QString tableName;      // "ASIENTOS"; empty = the file's base name in upper case
    QList<FieldDef> fields;
    QStringList primaryKey; // unique, case-sensitive; empty = none
    QList<IndexDef> indexes;
    // Statements run in the new file after its table (hidden companion
    // tables and triggers that keep them), in the file's own unqualified names.
    QStringList companions;

    QString effectiveTableName() const;
    const FieldDef* field(const QString& name) const;   // case-insensitive; nullptr if absent
};

} // namespace db
