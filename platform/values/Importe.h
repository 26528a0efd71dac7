#pragma once
// Exact money amount: a signed 64-bit count of ten-thousandths (four decimals),
// as the currency type of the original platform. Sums and comparisons are exact;
// a product or quotient with a ratio is rounded half away from zero to 4 decimals.
#include <QByteArrayView>
#include <QString>
#include <compare>
#include <cstdint>

class Importe {
public:
    static constexpr int64_t Escala = 10000;

    constexpr Importe() = default;
    static constexpr Importe desdeBruto(int64_t diezmilesimas) { Importe i; i.v_ = diezmilesimas; return i; }
    static constexpr Importe desdeEntero(int64_t unidades) { return desdeBruto(unidades * Escala); }
    static constexpr Importe desdeCentimos(int64_t centimos) { return desdeBruto(centimos * 100); }
    // Rounded half away from zero to four decimals.
    static Importe desdeReal(long double valor);

    constexpr int64_t bruto() const { return v_; }
    long double aReal() const { return static_cast<long double>(v_) / Escala; }
    constexpr bool esCero() const { return v_ == 0; }
    constexpr bool esNegativo() const { return v_ < 0; }
    constexpr Importe abs() const { return v_ < 0 ? desdeBruto(-v_) : *this; }

    constexpr Importe operator-() const { return desdeBruto(-v_); }
    constexpr Importe operator+(Importe o) const { return desdeBruto(v_ + o.v_); }
    constexpr Importe operator-(Importe o) const { return desdeBruto(v_ - o.v_); }
    Importe& operator+=(Importe o) { v_ += o.v_; return *this; }
    Importe& operator-=(Importe o) { v_ -= o.v_; return *this; }
    Importe operator*(long double factor) const;   // rounded to 4 decimals
    Importe operator/(long double divisor) const;  // rounded to 4 decimals
    constexpr auto operator<=>(const Importe&) const = default;

    // Rounded to `decimales` (0..4) decimals, halves away from zero.
    Importe redondeado(int decimales = 2) const;

    // Parses an amount text: "," or "." as decimal separator, optional sign,
    // surrounding blanks ignored; a blank text is 0. No grouping separators.
    // Returns false (and leaves *salida untouched) for anything else, or for
    // more than four decimals that are not zeros.
    static bool analiza(const QString& texto, Importe* salida);
    // The same of a UTF-8 text, as a column gives it.
    static bool analiza(QByteArrayView utf8, Importe* salida);
    // The same, raising ErrorConversion (naming the text) when it is not an amount.
    static Importe desdeTexto(const QString& texto);

    // Stored form: "," decimal separator, no grouping, no trailing zeros in the
    // decimals, at most four decimals, exactly "0" for zero.
    QString aTexto() const;
    // The same text in ASCII into `texto` (room for kTextoMax bytes, not
    // ended), for a writer that binds it per row; its length.
    static constexpr int kTextoMax = 24;
    int aTexto(char* texto) const;

    // Display form "#,###,##0.00": "." thousands, "," decimals, rounded to cents
    // half away from zero; never "-0,00". With other `decimales` (0..4) and
    // without grouping when `miles` is false ("1234,50").
    QString formato(int decimales = 2, bool miles = true) const;

private:
    int64_t v_ = 0;
};

// A long double in the display form "#,###,##0.00" (or with `decimales`
// decimals): "." thousands, "," decimals, halves away from zero on the decimal
// digits of the value; never a "-" before an all-zero result.
QString FormatoNumero(long double valor, int decimales = 2);

// A decimal number given by its ASCII digits, rounded half away from zero to
// `decimales` decimals on those digits: "1234,57" ("." thousands when
// `miles`; no "," with 0 decimals); a "-" only before a result that is not
// all zeros. An empty `entero` counts as "0".
QString RedondeaDecimal(bool negativo, const QString& entero, const QString& fraccion, int decimales,
                        bool miles = false);
