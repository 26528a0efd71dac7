#pragma once
// Read-only access to a Paradox table file (.DB) through pxlib: the tables of
// archives made by version 1.xx and by the Paradox-based backups of this
// program. Used only to convert such tables into ours.
//
// A table comes from an archive, so it is hostile until checked: open()
// walks its header, field list and block chain itself before pxlib sees
// the file (pxlib trusts lengths and links it reads), and readRow() refuses
// dates, times and numbers out of range. A file that fails is damaged().
//
//   db::ParadoxTable px;
//   if (!px.open(path)) ... px.error() ...
//   std::vector<db::Value> row;
//   for (int i = 0; i < px.rowCount(); ++i) { px.readRow(i, row); ... }
//
// Values: alpha and memo fields as Text (decoded from the table's code page,
// trailing blanks removed), short, long and autoincrement as Integer, number
// and currency as Real, BCD as Text holding the exact decimal ("1234.56"),
// date and the date of a timestamp as Date, logical as Integer 0/1, time as
// Text "hh:mm:ss"; an empty field is Null; binary fields are Null.
#include "platform/db/Value.h"
#include <QList>
#include <QString>
#include <vector>

struct px_doc;

namespace db {

class ParadoxTable {
public:
    struct Field {
        QString name;
        int type = 0;      // pxlib's pxf... type code
        int length = 0;    // bytes in the record
        int decimals = 0;
        bool numeric() const;   // short, long, autoinc, number, currency, BCD
    };

    ParadoxTable();
    ~ParadoxTable();
    ParadoxTable(const ParadoxTable&) = delete;
    ParadoxTable& operator=(const ParadoxTable&) = delete;

    // Whether the file starts like a SQLite database (then it is one of ours).
    static bool isSqliteFile(const QString& path);

    bool open(const QString& path);
    void close();
    bool isOpen() const { return doc_ != nullptr; }

    const QList<Field>& fields() const { return fields_; }
    int fieldIndex(const QString& name) const;   // case-insensitive; -1 if absent
    int rowCount() const;
    int codePage() const { return codePage_; }
    // Row i (0-based, in file order) into `out`, one value per field.
    bool readRow(int i, std::vector<Value>& out);

    QString error() const { return error_; }
    // The last failure was the file's content (not its absence or a read error).
    bool damaged() const { return damaged_; }

    // Why `bytes` cannot be a sound Paradox data table; empty when it can.
    static QString structureFault(const QByteArray& bytes);

private:
    bool fail(const QString& why, bool damaged = true);
    bool badValue(int row, const Field& f);
    QString decode(const QByteArray& raw) const;

    px_doc* doc_ = nullptr;
    QList<Field> fields_;
    int codePage_ = 0;
    QByteArray record_;
    QString error_;
    bool damaged_ = false;
};

} // namespace db
