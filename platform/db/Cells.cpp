/*
 * Carries database values between SQLite columns, the light Cell and the program's Value. On
 * reading, cellOf takes a column as it is stored and the typed cell functions convert it, using
 * Origin for the declared field type and for the names in error messages. On writing, normalize
 * brings a Value to the form its field type stores, and the second cellOf turns a Value into a
 * Cell. A text or blob Cell does not own its bytes: they belong to the statement or to the
 * caller's scratch buffer. Values that cannot be converted raise ErrorConversion.
 */
#include "platform/db/Cells.h"
#include "platform/values/Errores.h"
#include "platform/values/Fecha.h"
#include <sqlite3.h>
#include <cmath>

namespace db::detail {

namespace {

QString text(const Cell& c) { return QString::fromUtf8(c.p, c.n); }

// Raised on reading. A column that comes from no table, such as a computed one, is named
// "(consulta)". Being noreturn, this and badValue can end a switch case without a return or break.
[[noreturn]] void notA(const QString& what, const QString& value, const Origin& o)
{
    throw ErrorConversion(QStringLiteral("El valor \"%1\" del campo %2 de la tabla %3 no es %4.")
                              .arg(value, o.column ? *o.column : QString(),
                                   o.table && !o.table->isEmpty() ? *o.table : QStringLiteral("(consulta)"),
                                   what));
}

[[noreturn]] void badValue(const QString& what, const QString& value, const QString& table,
                           const QString& column)
{
    throw ErrorConversion(QStringLiteral("El valor \"%1\" no es %2 para el campo %3 de la tabla %4.")
                              .arg(value, what, column, table));
}

// Empty text counts as blank because the loop does not run. The space is the sole character
// skipped, so a tab makes the text non-blank.
bool isBlank(const Cell& c)
{
    for (int k = 0; k < c.n; ++k)
        if (c.p[k] != ' ')
            return false;
    return true;
}

// Returns -1 at the first character that is not a digit: "07" gives 7 and "1a" gives -1. Signs are
// refused too, so -1 cannot be a real result.
inline int digits(const char* p, int n)
{
    int v = 0;
    for (int k = 0; k < n; ++k) {
        if (p[k] < '0' || p[k] > '9')
            return -1;
        v = v * 10 + (p[k] - '0');
    }
    return v;
}

// Checks the shape and not the calendar: "2023-02-31" passes with 2023, 2 and 31, so a caller that
// needs a real date must validate it. The length test comes first and keeps the indexed reads
// inside the cell.
bool isoParts(const Cell& c, int* y, int* m, int* d)
{
    if (c.n != 10 || c.p[4] != '-' || c.p[7] != '-')
        return false;
    *y = digits(c.p, 4);
    *m = digits(c.p + 5, 2);
    *d = digits(c.p + 8, 2);
    return *y >= 0 && *m >= 0 && *d >= 0;
}

QString realText(double r)
{
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 is shown as "0,3".
    QString s = QString::number(r, 'g', 15);
    s.replace('.', ',');
    return s;
}

// The whole text must be a number, so "12,0" fails; on failure the output is left untouched.
bool parseInteger(const QString& t, long long* out)
{
    bool ok = false;
    const long long v = t.trimmed().toLongLong(&ok);
    if (ok)
        *out = v;
    return ok;
}

bool parseReal(QString t, double* out)
{
    t = t.trimmed();
    t.replace(',', '.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (ok && std::isfinite(v))
        *out = v;
    return ok && std::isfinite(v);
}

// The value as the user would see it, for messages.
QString describe(const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Null: return QString();
    case Value::Kind::Text: return v.text();
    case Value::Kind::Integer: return QString::number(v.integer());
    case Value::Kind::Real: return realText(v.real());
    case Value::Kind::Amount: return v.amount().aTexto();
    case Value::Kind::Date: return Fecha::aTexto(v.date());
    case Value::Kind::Blob: return QStringLiteral("(binario)");
    }
    return QString();
}

} // namespace

Cell cellOf(sqlite3_stmt* st, int col)
{
    Cell c;
    // The type is read before the value, since SQLite leaves it undefined once a conversion has
    // taken place.
    c.type = sqlite3_column_type(st, col);
    switch (c.type) {
    case SQLITE_INTEGER: c.i = sqlite3_column_int64(st, col); break;
    case SQLITE_FLOAT: c.r = sqlite3_column_double(st, col); break;
    case SQLITE_TEXT:
        // The text is fetched before its length, so that the length is that of the UTF-8 form. The
        // pointer lasts until the statement steps, is reset or finalized, or the column is
        // converted.
        c.p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
        c.n = sqlite3_column_bytes(st, col);
        break;
    case SQLITE_BLOB:
        c.p = static_cast<const char*>(sqlite3_column_blob(st, col));
        c.n = sqlite3_column_bytes(st, col);
        break;
    default: break;
    }
    return c;
}

// For text, amounts, dates and blobs the cell points into scratch, so scratch must outlive the
// cell and a second call with the same buffer invalidates the first result. Amounts and dates
// travel as text; an invalid date gives empty text, which cellIsNull treats as null.
Cell cellOf(const Value& v, QByteArray& scratch)
{
    Cell c;
    switch (v.kind()) {
    case Value::Kind::Null: c.type = SQLITE_NULL; break;
    case Value::Kind::Integer: c.type = SQLITE_INTEGER; c.i = v.integer(); break;
    case Value::Kind::Real: c.type = SQLITE_FLOAT; c.r = v.real(); break;
    case Value::Kind::Text: scratch = v.text().toUtf8(); c.type = SQLITE_TEXT; break;
    case Value::Kind::Amount: scratch = v.amount().aTexto().toUtf8(); c.type = SQLITE_TEXT; break;
    case Value::Kind::Date: scratch = v.date().toString(Qt::ISODate).toUtf8(); c.type = SQLITE_TEXT; break;
    case Value::Kind::Blob: scratch = v.blob(); c.type = SQLITE_BLOB; break;
    }
    if (c.type == SQLITE_TEXT || c.type == SQLITE_BLOB) {
        c.p = scratch.constData();
        c.n = int(scratch.size());
    }
    return c;
}

// Goes by the stored type and ignores the declared one. Text and blob bytes are copied, so the
// result does not depend on the statement's row.
Value valueOfCell(const Cell& c)
{
    switch (c.type) {
    case SQLITE_INTEGER: return Value(c.i);
    case SQLITE_FLOAT: return Value(c.r);
    case SQLITE_TEXT: return Value(text(c));
    case SQLITE_BLOB: return Value(QByteArray(c.p, c.n));
    default: return Value();
    }
}

// Empty text and empty blobs count as null, but text made of spaces does not.
bool cellIsNull(const Cell& c)
{
    return c.type == SQLITE_NULL || ((c.type == SQLITE_TEXT || c.type == SQLITE_BLOB) && c.n == 0);
}

QString cellString(const Cell& c, const Origin& o)
{
    switch (c.type) {
    // An empty string and not a null QString, the same distinction normalize keeps for text
    // fields.
    case SQLITE_NULL: return QString(QLatin1String(""));
    case SQLITE_INTEGER:
        // The words appear for a column declared Boolean; the same 1 from an untyped expression is
        // shown as "1".
        if (o.typed && o.type == FieldType::Boolean)
            return c.i ? QStringLiteral("True") : QStringLiteral("False");
        return QString::number(c.i);
    case SQLITE_FLOAT: return realText(c.r);
    case SQLITE_TEXT: {
        int y, m, d;
        // The characters are moved without building a date: "2024-03-05" becomes "05/03/2024".
        // Text in another shape is shown as stored.
        if (o.typed && o.type == FieldType::Date && isoParts(c, &y, &m, &d)) {
            QString s(10, Qt::Uninitialized);
            QChar* q = s.data();
            q[0] = QChar(c.p[8]); q[1] = QChar(c.p[9]); q[2] = '/';
            q[3] = QChar(c.p[5]); q[4] = QChar(c.p[6]); q[5] = '/';
            q[6] = QChar(c.p[0]); q[7] = QChar(c.p[1]); q[8] = QChar(c.p[2]); q[9] = QChar(c.p[3]);
            return s;
        }
        return text(c);
    }
    default: return text(c);
    }
}

long long cellInteger(const Cell& c, const Origin& o)
{
    switch (c.type) {
    case SQLITE_NULL: return 0;
    case SQLITE_INTEGER: return c.i;
    // Rounds to the nearest integer with halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    case SQLITE_FLOAT: return (long long)std::llround(c.r);
    default: {
        // Blank text reads as zero, but text that is not a whole number, such as "12,5", raises
        // the error and is not rounded as a stored real is.
        if (isBlank(c))
            return 0;
        long long v = 0;
        if (!parseInteger(text(c), &v))
            notA(QStringLiteral("un número entero"), text(c), o);
        return v;
    }
    }
}

double cellFloat(const Cell& c, const Origin& o)
{
    switch (c.type) {
    case SQLITE_NULL: return 0;
    case SQLITE_INTEGER: return double(c.i);
    case SQLITE_FLOAT: return c.r;
    default: {
        if (isBlank(c))
            return 0;
        double v = 0;
        if (!parseReal(text(c), &v))
            notA(QStringLiteral("un número"), text(c), o);
        return v;
    }
    }
}

// Numbers are true when not zero, but text must be one of the listed words: a stored integer 5 is
// true, while the text "5" raises the error.
bool cellBoolean(const Cell& c, const Origin& o)
{
    switch (c.type) {
    case SQLITE_NULL: return false;
    case SQLITE_INTEGER: return c.i != 0;
    case SQLITE_FLOAT: return c.r != 0;
    default: {
        const QString t = text(c).trimmed().toUpper();
        if (t.isEmpty() || t == QLatin1String("FALSE") || t == QLatin1String("F")
            || t == QLatin1String("N") || t == QLatin1String("0"))
            return false;
        if (t == QLatin1String("TRUE") || t == QLatin1String("T") || t == QLatin1String("S")
            || t == QLatin1String("1"))
            return true;
        notA(QStringLiteral("un valor lógico"), text(c), o);
    }
    }
}

Importe cellImporte(const Cell& c, const Origin& o)
{
    switch (c.type) {
    case SQLITE_NULL: return Importe();
    case SQLITE_INTEGER: return Importe::desdeEntero(c.i);
    case SQLITE_FLOAT: return Importe::desdeReal(c.r);
    default: {
        Importe v;
        // The bytes go to the parser without a QString in between. There is no blank test here,
        // unlike in cellInteger and cellFloat, so blank text is left to Importe::analiza.
        if (!Importe::analiza(QByteArrayView(c.p, c.n), &v))
            notA(QStringLiteral("un importe"), text(c), o);
        return v;
    }
    }
}

// A null cell gives an invalid QDate, and a number or blob is an error. Text with the ISO shape
// but an impossible day, such as "2023-02-31", is not rejected at once: it goes on to the empty
// test and the general parser.
QDate cellDate(const Cell& c, const Origin& o)
{
    if (c.type == SQLITE_NULL)
        return QDate();
    if (c.type != SQLITE_TEXT)
        notA(QStringLiteral("una fecha"), cellString(c, o), o);
    int y, m, d;
    if (isoParts(c, &y, &m, &d)) {
        const QDate r(y, m, d);
        if (r.isValid())
            return r;
    }
    const QString t = text(c);
    if (Fecha::esVacia(t))
        return QDate();
    QDate r;
    if (Fecha::analiza(t, &r))
        return r;
    notA(QStringLiteral("una fecha"), t, o);
}

// Text of a declared Date column comes out as a date; the rest keeps its stored kind. Date text
// that cannot be read therefore throws here too.
Value cellValue(const Cell& c, const Origin& o)
{
    if (o.typed && o.type == FieldType::Date && c.type == SQLITE_TEXT)
        return Value(cellDate(c, o));
    return valueOfCell(c);
}

// Null and blank text become a null Value for dates, numbers and booleans, but null becomes empty
// text for Text and Memo. The table and column serve the error messages alone.
Value normalize(const Value& v, FieldType type, int width, const QString& table,
                const QString& column)
{
    using K = Value::Kind;
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo: {
        QString s;
        switch (v.kind()) {
        case K::Null: break;
        case K::Text: s = v.text(); break;
        case K::Integer: s = QString::number(v.integer()); break;
        case K::Real: s = realText(v.real()); break;
        case K::Amount: s = v.amount().aTexto(); break;
        case K::Date: s = Fecha::aTexto(v.date()); break;
        case K::Blob: s = QString::fromUtf8(v.blob()); break;
        }
        // A width of zero means no limit, and a Memo is not cut. The cut comes before trailing
        // spaces are removed, so that it cannot leave new ones: with width 4, "AB  CD" becomes "AB
        // " and then "AB".
        if (type == FieldType::Text && width > 0 && s.size() > width)
            s.truncate(width);
        qsizetype end = s.size();
        while (end > 0 && s.at(end - 1) == ' ')
            --end;
        if (end < s.size())
            s.truncate(end);
        if (s.isNull())
            s = QString(QLatin1String(""));
        return Value(s);
    }
    case FieldType::Date:
        switch (v.kind()) {
        case K::Null: return Value();
        case K::Date: return v;
        case K::Text: {
            const QString& t = v.text();
            // The usual "dd/mm/yyyy" goes straight to the stored ISO text.
            if (t.size() == 10 && t.at(2) == '/' && t.at(5) == '/') {
                int dd = 0, mm = 0, yy = 0;
                bool ok = true;
                // A character that is not a digit clears ok but does not stop the loop; the number
                // then computed is discarded by the test on ok below.
                auto num = [&](int from, int len) {
                    int r = 0;
                    for (int k = from; k < from + len; ++k) {
                        const char16_t ch = t.at(k).unicode();
                        if (ch < u'0' || ch > u'9')
                            ok = false;
                        r = r * 10 + (ch - u'0');
                    }
                    return r;
                };
                dd = num(0, 2);
                mm = num(3, 2);
                yy = num(6, 4);
                // "05/03/2024" gives 5, 3 and 2024 and is rearranged to "2024-03-05". This path
                // returns text where the later ones return a date, and cellOf produces the same
                // ISO text from both. An impossible date such as 31/02/2024 drops through to the
                // general parser.
                if (ok && QDate::isValid(yy, mm, dd)) {
                    QString iso(10, Qt::Uninitialized);
                    QChar* q = iso.data();
                    const QChar* p = t.constData();
                    q[0] = p[6]; q[1] = p[7]; q[2] = p[8]; q[3] = p[9]; q[4] = '-';
                    q[5] = p[3]; q[6] = p[4]; q[7] = '-'; q[8] = p[0]; q[9] = p[1];
                    return Value(iso);
                }
            }
            if (Fecha::esVacia(t))
                return Value();
            QDate d;
            if (Fecha::analiza(t, &d))
                return Value(d);
            const QString tt = t.trimmed();
            // ISO dates are accepted as well, with surrounding spaces, once the general parser has
            // refused the text.
            if (tt.size() == 10 && tt.at(4) == '-' && tt.at(7) == '-') {
                d = QDate::fromString(tt, Qt::ISODate);
                if (d.isValid())
                    return Value(d);
            }
            badValue(QStringLiteral("una fecha válida"), t, table, column);
        }
        default:
            badValue(QStringLiteral("una fecha válida"), describe(v), table, column);
        }
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::Word:
    case FieldType::AutoInc:
        switch (v.kind()) {
        case K::Null: return Value();
        case K::Integer: return v;
        case K::Real:
            // Writing does not round as cellInteger does on reading: 3.0 is stored as 3, while
            // 3.5, infinities and NaN are refused.
            if (std::isfinite(v.real()) && v.real() == std::floor(v.real()))
                return Value((long long)v.real());
            badValue(QStringLiteral("un número entero"), realText(v.real()), table, column);
        case K::Amount:
            // bruto holds the amount multiplied by Escala, so a zero remainder means there are no
            // decimals and the division loses nothing.
            if (v.amount().bruto() % Importe::Escala == 0)
                return Value((long long)(v.amount().bruto() / Importe::Escala));
            badValue(QStringLiteral("un número entero"), v.amount().aTexto(), table, column);
        case K::Text: {
            if (v.text().trimmed().isEmpty())
                return Value();
            long long i = 0;
            if (parseInteger(v.text(), &i))
                return Value(i);
            badValue(QStringLiteral("un número entero"), v.text(), table, column);
        }
        default:
            badValue(QStringLiteral("un número entero"), describe(v), table, column);
        }
    case FieldType::Float:
        switch (v.kind()) {
        case K::Null: return Value();
        // Integers and amounts are turned into doubles so that the field receives one numeric
        // kind.
        case K::Integer: return Value(double(v.integer()));
        case K::Real: return v;
        case K::Amount: return Value(double(v.amount().aReal()));
        case K::Text: {
            if (v.text().trimmed().isEmpty())
                return Value();
            double r = 0;
            if (parseReal(v.text(), &r))
                return Value(r);
            badValue(QStringLiteral("un número"), v.text(), table, column);
        }
        default:
            badValue(QStringLiteral("un número"), describe(v), table, column);
        }
    case FieldType::Boolean:
        // Stored as 1 or 0, so a 5 becomes 1. Text takes the same words cellBoolean reads back;
        // reals, amounts, dates and blobs are refused.
        switch (v.kind()) {
        case K::Null: return Value();
        case K::Integer: return Value(v.integer() != 0 ? 1 : 0);
        case K::Text: {
            const QString t = v.text().trimmed().toUpper();
            if (t.isEmpty())
                return Value();
            if (t == QLatin1String("TRUE") || t == QLatin1String("T") || t == QLatin1String("S")
                || t == QLatin1String("1"))
                return Value(1);
            if (t == QLatin1String("FALSE") || t == QLatin1String("F") || t == QLatin1String("N")
                || t == QLatin1String("0"))
                return Value(0);
            badValue(QStringLiteral("un valor lógico"), v.text(), table, column);
        }
        default:
            badValue(QStringLiteral("un valor lógico"), describe(v), table, column);
        }
    case FieldType::Blob:
        // Text is stored as its UTF-8 bytes; other kinds pass through unchanged, null included.
        if (v.kind() == K::Text)
            return Value(v.text().toUtf8());
        return v;
    default:
        return v;
    }
}

} // namespace db::detail
