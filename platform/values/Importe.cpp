#include "platform/values/Importe.h"
#include "platform/values/Errores.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// Rounds a long double to the nearest integer, halves away from zero, and
// refuses what does not fit in 64 bits.
int64_t redondeaEntero(long double x)
{
    if (!std::isfinite(x) || x >= 9.2233720368547758e18L || x <= -9.2233720368547758e18L)
        throw ErrorConversion(QStringLiteral("Importe fuera de rango."));
    return std::llround(x);
}

// "1234567" -> "1.234.567"
QString agrupa(const QString& entero)
{
    QString r;
    r.reserve(entero.size() + entero.size() / 3);
    const int n = entero.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            r += QLatin1Char('.');
        r += entero.at(i);
    }
    return r;
}

uint64_t magnitud(int64_t v)
{
    return v < 0 ? uint64_t(0) - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

} // namespace

Importe Importe::desdeReal(long double valor)
{
    return desdeBruto(redondeaEntero(valor * Escala));
}

Importe Importe::operator*(long double factor) const
{
    return desdeBruto(redondeaEntero(static_cast<long double>(v_) * factor));
}

Importe Importe::operator/(long double divisor) const
{
    if (divisor == 0)
        throw Error(QStringLiteral("División por cero."));
    return desdeBruto(redondeaEntero(static_cast<long double>(v_) / divisor));
}

Importe Importe::redondeado(int decimales) const
{
    if (decimales >= 4)
        return *this;
    if (decimales < 0)
        decimales = 0;
    int64_t f = 1;
    for (int i = decimales; i < 4; ++i)
        f *= 10;
    int64_t q = v_ / f;
    const int64_t r = v_ % f;  // same sign as v_
    if (r >= 0 ? 2 * r >= f : -2 * r >= f)
        q += (v_ < 0 ? -1 : 1);
    return desdeBruto(q * f);
}

namespace {

char16_t unidad(QChar c) { return c.unicode(); }
char16_t unidad(char c) { return static_cast<unsigned char>(c); }

// The amount in t[0..n), already trimmed and not blank.
template <class C>
bool analizaRecortado(const C* t, int n, Importe* salida)
{
    int i = 0;
    bool negativo = false;
    if (unidad(t[0]) == u'-' || unidad(t[0]) == u'+') {
        negativo = unidad(t[0]) == u'-';
        ++i;
    }
    auto digito = [&](int k) { return unidad(t[k]) >= u'0' && unidad(t[k]) <= u'9'; };
    uint64_t entero = 0;
    int digitosEnteros = 0;
    for (; i < n && digito(i); ++i) {
        entero = entero * 10 + uint64_t(unidad(t[i]) - u'0');
        if (entero > uint64_t(kMax) / Importe::Escala)
            return false;
        ++digitosEnteros;
    }
    uint64_t fraccion = 0;
    int digitosFraccion = 0;
    if (i < n && (unidad(t[i]) == u',' || unidad(t[i]) == u'.')) {
        ++i;
        for (; i < n && digito(i); ++i) {
            const int d = unidad(t[i]) - u'0';
            if (digitosFraccion < 4)
                fraccion = fraccion * 10 + uint64_t(d);
            else if (d != 0)
                return false;  // more precision than an amount holds
            ++digitosFraccion;
        }
    }
    if (i != n || digitosEnteros + digitosFraccion == 0)
        return false;
    for (int k = digitosFraccion; k < 4; ++k)
        fraccion *= 10;
    const uint64_t total = entero * Importe::Escala + fraccion;
    if (total > uint64_t(kMax))
        return false;
    if (salida) {
        const int64_t v = static_cast<int64_t>(total);
        *salida = Importe::desdeBruto(negativo ? -v : v);
    }
    return true;
}

bool blancoAscii(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

} // namespace

bool Importe::analiza(const QString& texto, Importe* salida)
{
    const QString t = texto.trimmed();
    if (t.isEmpty()) {
        if (salida)
            *salida = Importe();
        return true;
    }
    return analizaRecortado(t.constData(), static_cast<int>(t.size()), salida);
}

bool Importe::analiza(QByteArrayView utf8, Importe* salida)
{
    // Stored amounts are ASCII: read in place. Any other byte may be a blank
    // the text's own trimming knows: that text is read as a whole.
    for (const char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80)
            return analiza(QString::fromUtf8(utf8), salida);
    const char* p = utf8.data();
    qsizetype n = utf8.size();
    while (n > 0 && blancoAscii(*p)) {
        ++p;
        --n;
    }
    while (n > 0 && blancoAscii(p[n - 1]))
        --n;
    if (n == 0) {
        if (salida)
            *salida = Importe();
        return true;
    }
    if (n > std::numeric_limits<int>::max())
        return false;
    return analizaRecortado(p, static_cast<int>(n), salida);
}

Importe Importe::desdeTexto(const QString& texto)
{
    Importe i;
    if (!analiza(texto, &i))
        throw ErrorConversion(QStringLiteral("'%1' no es un importe válido.").arg(texto));
    return i;
}

int Importe::aTexto(char* texto) const
{
    if (v_ == 0) {
        texto[0] = '0';
        return 1;
    }
    const uint64_t m = magnitud(v_);
    // Written backwards from the end of a local buffer, then copied.
    char b[kTextoMax];
    char* p = b + kTextoMax;
    uint64_t frac = m % Escala;
    if (frac != 0) {
        int cifras = 4;
        while (frac % 10 == 0) {
            frac /= 10;
            --cifras;
        }
        for (int i = 0; i < cifras; ++i, frac /= 10)
            *--p = char('0' + frac % 10);
        *--p = ',';
    }
    uint64_t entero = m / Escala;
    do {
        *--p = char('0' + entero % 10);
        entero /= 10;
    } while (entero != 0);
    if (v_ < 0)
        *--p = '-';
    const int n = int(b + kTextoMax - p);
    std::memcpy(texto, p, size_t(n));
    return n;
}

QString Importe::aTexto() const
{
    char t[kTextoMax];
    return QString::fromLatin1(t, aTexto(t));
}

QString Importe::formato(int decimales, bool miles) const
{
    decimales = decimales < 0 ? 0 : decimales > 4 ? 4 : decimales;
    const Importe c = redondeado(decimales);
    const uint64_t m = magnitud(c.v_);
    uint64_t f = 1;
    for (int i = decimales; i < 4; ++i)
        f *= 10;
    // Written from the right into one buffer: listings format an amount for
    // every figure they draw. Room for 15 digits, their points, the comma,
    // 4 decimals and the sign.
    char16_t buf[32];
    char16_t* const end = buf + 32;
    char16_t* p = end;
    if (decimales > 0) {
        uint64_t d = (m % Escala) / f;
        for (int i = 0; i < decimales; ++i, d /= 10)
            *--p = char16_t(u'0' + d % 10);
        *--p = u',';
    }
    uint64_t e = m / Escala;
    for (int k = 0;; ++k, e /= 10) {
        if (miles && k > 0 && k % 3 == 0)
            *--p = u'.';
        *--p = char16_t(u'0' + e % 10);
        if (e < 10)
            break;
    }
    if (c.v_ < 0)
        *--p = u'-';
    return QString(reinterpret_cast<const QChar*>(p), end - p);
}

QString RedondeaDecimal(bool negativo, const QString& entero, const QString& fraccion, int decimales, bool miles)
{
    if (decimales < 0)
        decimales = 0;
    const bool sube = fraccion.size() > decimales && fraccion.at(decimales) >= QLatin1Char('5');
    QString digs = (entero.isEmpty() ? QStringLiteral("0") : entero)
        + fraccion.left(decimales).leftJustified(decimales, QLatin1Char('0'));
    if (sube) {
        int k = int(digs.size()) - 1;
        for (; k >= 0; --k) {
            if (digs[k] == QLatin1Char('9')) {
                digs[k] = QLatin1Char('0');
            } else {
                digs[k] = QChar(digs[k].unicode() + 1);
                break;
            }
        }
        if (k < 0)
            digs.prepend(QLatin1Char('1'));
    }
    QString ent = digs.left(digs.size() - decimales);
    while (ent.size() > 1 && ent.startsWith(QLatin1Char('0')))
        ent.remove(0, 1);
    bool todoCero = true;
    for (QChar ch : digs)
        if (ch != QLatin1Char('0')) { todoCero = false; break; }
    QString r = miles ? agrupa(ent) : ent;
    if (decimales > 0)
        r += QLatin1Char(',') + digs.right(decimales);
    if (negativo && !todoCero)
        r.prepend(QLatin1Char('-'));
    return r;
}

QString FormatoNumero(long double valor, int decimales)
{
    if (decimales < 0)
        decimales = 0;
    if (decimales > 15)
        decimales = 15;
    if (!std::isfinite(valor))
        return QStringLiteral("0");
    // Decimal digits first (18 significant, as an extended value holds them),
    // then the decimal rounding, so binary residues like 2.34999... do not
    // decide a half. to_chars, not printf: the C library's numbers follow the
    // process locale, which Qt sets from the environment (a decimal comma).
    char buf[64];
    const auto fin = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::scientific, 17).ptr;
    const QString s = QString::fromLatin1(buf, int(fin - buf));
    const bool negativo = s.startsWith(QLatin1Char('-'));
    const int e = s.indexOf(QLatin1Char('e'));
    QString mant = s.mid(negativo ? 1 : 0, e - (negativo ? 1 : 0));
    mant.remove(QLatin1Char('.'));
    const int exp = s.mid(e + 1).toInt();
    // Digit string d0 d1 d2 ... with the decimal point after position exp.
    int puntoEn = exp + 1;  // number of integer digits
    if (puntoEn <= 0) {
        mant.prepend(QString(1 - puntoEn, QLatin1Char('0')));
        puntoEn = 1;
    }
    if (mant.size() < puntoEn)
        mant += QString(puntoEn - mant.size(), QLatin1Char('0'));
    return RedondeaDecimal(negativo, mant.left(puntoEn), mant.mid(puntoEn), decimales, true);
}
