/*
 * Writes Qt values, amounts and database values as readable text for gtest's failure messages. The
 * overloads share no state and go straight to the stream. The compound ones lean on the simpler
 * ones: a list or a variant prints its text through the QString overload, and a database value
 * picks the overload that fits its kind.
 */
#include "Impresion.h"
#include "platform/db/Value.h"
#include "platform/values/Importe.h"

#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <cstdlib>
#include <ostream>

// Qt's == treats a null and an empty string as equal; printing them differently shows which one a
// test got.
void PrintTo(const QString& v, std::ostream* os)
{
    if (v.isNull())
        *os << "null QString";
    else
        *os << '"' << v.toStdString() << '"';
}

// 'A' prints as 'A' (U+0041). One QChar is one UTF-16 unit, so a character outside the basic plane
// would take two.
void PrintTo(const QChar& v, std::ostream* os)
{
    *os << '\'' << QString(v).toStdString() << "' (U+" << QString::number(v.unicode(), 16).rightJustified(4, '0').toStdString() << ')';
}

void PrintTo(const QList<QString>& v, std::ostream* os)
{
    *os << '{';
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (i)
            *os << ", ";
        PrintTo(v[i], os);
    }
    *os << '}';
}

void PrintTo(const QByteArray& v, std::ostream* os)
{
    // Bytes outside printable ASCII as \xHH, so encodings and line ends show.
    *os << '"';
    for (char c : v) {
        // The bytes C3 A9 0D 0A print as "\xc3\xa9\r\n" (4 bytes). Quotes and backslashes are
        // escaped, so a backslash in the data is not taken for an escape.
        const auto u = static_cast<unsigned char>(c);
        if (u == '\r')
            *os << "\\r";
        else if (u == '\n')
            *os << "\\n";
        else if (u == '"' || u == '\\')
            *os << '\\' << c;
        else if (u >= 0x20 && u < 0x7f)
            *os << c;
        else
            *os << "\\x" << QByteArray(1, c).toHex().toStdString();
    }
    *os << "\" (" << v.size() << " bytes)";
}

// Validity is tested first because Qt turns an invalid date into an empty text, which would print
// as nothing; the time overloads do the same.
void PrintTo(const QDate& v, std::ostream* os)
{
    *os << (v.isValid() ? v.toString(QStringLiteral("dd/MM/yyyy")).toStdString() : std::string("invalid QDate"));
}

void PrintTo(const QTime& v, std::ostream* os)
{
    *os << (v.isValid() ? v.toString(QStringLiteral("HH:mm:ss.zzz")).toStdString() : std::string("invalid QTime"));
}

void PrintTo(const QDateTime& v, std::ostream* os)
{
    *os << (v.isValid() ? v.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss.zzz")).toStdString()
                        : std::string("invalid QDateTime"));
}

void PrintTo(const QPointF& v, std::ostream* os)
{
    *os << '(' << v.x() << ", " << v.y() << ')';
}

void PrintTo(const QRectF& v, std::ostream* os)
{
    *os << '(' << v.x() << ", " << v.y() << ' ' << v.width() << 'x' << v.height() << ')';
}

void PrintTo(const QSizeF& v, std::ostream* os)
{
    *os << v.width() << 'x' << v.height();
}

void PrintTo(const QColor& v, std::ostream* os)
{
    *os << (v.isValid() ? v.name(QColor::HexArgb).toStdString() : std::string("invalid QColor"));
}

// The type name separates variants with the same text: the int 1 gives QVariant(int, "1") and the
// string gives QVariant(QString, "1").
void PrintTo(const QVariant& v, std::ostream* os)
{
    *os << "QVariant(" << v.typeName() << ", ";
    PrintTo(v.toString(), os);
    *os << ')';
}

void PrintTo(const Importe& v, std::ostream* os)
{
    // Every stored decimal: two amounts that print alike on a report may differ here.
    const long long b = v.bruto();
    // Negated as unsigned because the lowest long long has no positive counterpart. The sign is
    // written apart, since -5000 / 10000 is 0 and would lose it: -5000 prints as -0,5000 and 12345
    // as 1,2345.
    const unsigned long long a = b < 0 ? 0ull - static_cast<unsigned long long>(b) : static_cast<unsigned long long>(b);
    *os << (b < 0 ? "-" : "") << a / 10000 << ','
        << QString::number(a % 10000).rightJustified(4, QLatin1Char('0')).toStdString();
}

namespace db {

void PrintTo(const Value& v, std::ostream* os)
{
    // The label in front tells the text "1" from the integer 1. The overloads are written with ::
    // because this function's own name hides them from ordinary lookup inside db.
    switch (v.kind()) {
    case Value::Kind::Null: *os << "NULL"; break;
    case Value::Kind::Text: *os << "text "; ::PrintTo(v.text(), os); break;
    case Value::Kind::Integer: *os << "integer " << v.integer(); break;
    case Value::Kind::Real: *os << "real " << v.real(); break;
    case Value::Kind::Amount: *os << "amount "; ::PrintTo(v.amount(), os); break;
    case Value::Kind::Date: *os << "date "; ::PrintTo(v.date(), os); break;
    case Value::Kind::Blob: *os << "blob "; ::PrintTo(v.blob(), os); break;
    }
}

} // namespace db
