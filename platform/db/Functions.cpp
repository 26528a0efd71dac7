// SQL functions of our own, registered on every connection.
//
// DIEZMILESIMAS(x): an amount column read exactly, as a 64-bit integer of
// ten-thousandths, so SQL can add amounts without binary floats. It reads
// what the layer's amount reader reads (NULL and blank as 0, an optional
// sign, "," or "." before at most four significant decimals, blanks around);
// for anything it cannot read with certainty (not an amount, a real number,
// bytes, non-ASCII text, out of range) it gives NULL, so a sum over it is
// NULL and the caller falls back to reading the rows itself.
//
// IMPORTE_TEXTO(n): the stored text of an amount of n ten-thousandths
// ("1234,5", "-0,0001", exactly "0" for zero); NULL for NULL. Lets a query
// compare stored amount columns with computed sums.
//
// PLIEGA_ES_CI(x): the text folded as the ES_CI collation compares it (case
// and accents gone, "ñ" kept), for searches by part of a text:
//   PLIEGA_ES_CI(DESCRIPCION) LIKE PLIEGA_ES_CI(?)
// NULL for NULL.
#include "platform/db/Cells.h"
#include "platform/db/EsCi.h"
#include "platform/db/Session.h"
#include <sqlite3.h>
#include <cstdint>
#include <limits>

namespace db::detail {

namespace {

constexpr int64_t kEscala = 10000;
constexpr uint64_t kMax = uint64_t(std::numeric_limits<int64_t>::max());

bool isBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// false when the text is not an amount the reader would take.
bool parse(const unsigned char* p, int n, int64_t* out)
{
    const unsigned char* end = p + n;
    while (p < end && isBlank(*p))
        ++p;
    while (end > p && isBlank(end[-1]))
        --end;
    for (const unsigned char* q = p; q < end; ++q)
        if (*q >= 0x80)
            return false;
    if (p == end) {
        *out = 0;
        return true;
    }
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    uint64_t whole = 0;
    int wholeDigits = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p, ++wholeDigits) {
        whole = whole * 10 + uint64_t(*p - '0');
        if (whole > kMax / kEscala)
            return false;
    }
    uint64_t fraction = 0;
    int fractionDigits = 0;
    if (p < end && (*p == ',' || *p == '.')) {
        for (++p; p < end && *p >= '0' && *p <= '9'; ++p, ++fractionDigits) {
            if (fractionDigits < 4)
                fraction = fraction * 10 + uint64_t(*p - '0');
            else if (*p != '0')
                return false;
        }
    }
    if (p != end || wholeDigits + fractionDigits == 0)
        return false;
    for (int k = fractionDigits; k < 4; ++k)
        fraction *= 10;
    const uint64_t total = whole * kEscala + fraction;
    if (total > kMax)
        return false;
    *out = negative ? -int64_t(total) : int64_t(total);
    return true;
}

void diezmilesimas(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_value* v = argv[0];
    Cell c;
    c.type = sqlite3_value_type(v);
    if (c.type == SQLITE_INTEGER)
        c.i = sqlite3_value_int64(v);
    else if (c.type == SQLITE_TEXT) {
        c.p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        c.n = sqlite3_value_bytes(v);
    }
    int64_t r = 0;
    if (cellDiezmilesimas(c, &r))
        sqlite3_result_int64(ctx, r);
    else
        sqlite3_result_null(ctx);
}

void importeTexto(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_value* v = argv[0];
    if (sqlite3_value_type(v) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const int64_t n = sqlite3_value_int64(v);
    uint64_t m = n < 0 ? uint64_t(0) - uint64_t(n) : uint64_t(n);
    char buf[32];
    char* end = buf + sizeof buf;
    char* p = end;
    uint64_t frac = m % uint64_t(kEscala);
    m /= uint64_t(kEscala);
    if (frac != 0) {
        int digits = 4;
        while (frac % 10 == 0) {
            frac /= 10;
            --digits;
        }
        for (int i = 0; i < digits; ++i) {
            *--p = char('0' + frac % 10);
            frac /= 10;
        }
        *--p = ',';
    }
    do {
        *--p = char('0' + m % 10);
        m /= 10;
    } while (m != 0);
    if (n < 0)
        *--p = '-';
    sqlite3_result_text(ctx, p, int(end - p), SQLITE_TRANSIENT);
}

void pliegaEsCi(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_value* v = argv[0];
    if (sqlite3_value_type(v) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const std::string r = esCiFoldUtf8(t ? t : "", sqlite3_value_bytes(v));
    sqlite3_result_text(ctx, r.data(), int(r.size()), SQLITE_TRANSIENT);
}

} // namespace

bool cellDiezmilesimas(const Cell& c, int64_t* out)
{
    switch (c.type) {
    case SQLITE_NULL:
        *out = 0;
        return true;
    case SQLITE_INTEGER:
        if (c.i > int64_t(kMax) / kEscala || c.i < -int64_t(kMax) / kEscala)
            return false;
        *out = c.i * kEscala;
        return true;
    case SQLITE_TEXT:
        return c.p && parse(reinterpret_cast<const unsigned char*>(c.p), c.n, out);
    default:
        return false;
    }
}

int registerFunctions(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    int rc = sqlite3_create_function_v2(db, "DIEZMILESIMAS", 1, flags, nullptr, diezmilesimas,
                                        nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "IMPORTE_TEXTO", 1, flags, nullptr, importeTexto, nullptr,
                                        nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "PLIEGA_ES_CI", 1, flags, nullptr, pliegaEsCi, nullptr,
                                        nullptr, nullptr);
    return rc;
}

} // namespace db::detail
