/*
 * Exercises Importe, a fixed-point amount held as a 64-bit count of ten-thousandths, and
 * FormatoNumero, which prints a long double in the Spanish style. The tables pair a raw count with
 * its texts, so parsing, storing and display are checked against the same unit. Rounding goes half
 * away from zero throughout, and a result that rounds to zero carries no sign. The last test
 * repeats the formatting under a comma locale.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/values/Errores.h"
#include "platform/values/Importe.h"

namespace {

// Shorthand for the expectations. A text that does not parse throws ErrorConversion, so a mistyped
// literal fails the test instead of comparing as zero.
Importe I(const char* texto) { return Importe::desdeTexto(QString::fromUtf8(texto)); }

// LC_NUMERIC with a decimal comma, as Qt leaves it at start on a Spanish
// desktop (it applies the environment's locale). scripts/install-deps.sh
// installs es_ES.UTF-8.
class NumerosConComa {
public:
    NumerosConComa()
    {
        // With a null locale setlocale only reports the current one. The result is copied because
        // the next setlocale call may overwrite the string it points to.
        previo_ = std::setlocale(LC_NUMERIC, nullptr);
        // A locale that is not installed makes setlocale return null and ok_ stays false; the
        // separator is then checked as well.
        ok_ = std::setlocale(LC_NUMERIC, "es_ES.UTF-8") && std::string(std::localeconv()->decimal_point) == ",";
    }
    // The locale belongs to the whole process, so it is put back before other tests run.
    ~NumerosConComa() { std::setlocale(LC_NUMERIC, previo_.c_str()); }
    bool ok() const { return ok_; }

private:
    std::string previo_;
    bool ok_ = false;
};

} // namespace

TEST(Importe, ParsesStoredAndTypedTexts)
{
    // bruto counts ten-thousandths: "1234,5" is 1234.5 * 10000 = 12345000. A fifth decimal is
    // accepted only when it is zero, as in "1,50000".
    struct Caso { const char* texto; int64_t bruto; };
    const Caso casos[] = {
        {"", 0}, {"   ", 0}, {"0", 0}, {"-0", 0}, {"0,00", 0},
        {"1234,5", 12345000}, {"1234.5", 12345000}, {" 12,34 ", 123400},
        {"-1,5", -15000}, {"+7", 70000}, {",5", 5000}, {"5,", 50000},
        {"0,004", 40}, {"0,0001", 1}, {"1,50000", 15000},
        {"922337203685477,5807", INT64_MAX},
        {"\t12,5\r\n", 125000}, {"\xC2\xA0" "3,25\xC2\xA0", 32500},
    };
    // The text as typed, and the bytes as a column stores them.
    for (const Caso& c : casos) {
        // Each overload gets its own target, so a result left by one cannot pass for the other's.
        Importe i, b;
        ASSERT_TRUE(Importe::analiza(QString::fromUtf8(c.texto), &i)) << c.texto;
        EXPECT_EQ(i.bruto(), c.bruto) << c.texto;
        ASSERT_TRUE(Importe::analiza(QByteArrayView(c.texto), &b)) << c.texto;
        EXPECT_EQ(b.bruto(), c.bruto) << c.texto;
    }
}

TEST(Importe, RejectsGarbageAndKeepsTarget)
{
    // "922337203685477,5808" is one unit above INT64_MAX. "1.234,50" shows that grouped display
    // text is not accepted as input, and D9 A1 is a digit outside ASCII.
    const char* malos[] = {"abc", "1.234,50", "1,2,3", "1e5", "--1", "-", ",", "12a", "1 000",
                           "0,00001", "922337203685477,5808", "99999999999999999999", "0x10",
                           "\xD9\xA1", "1\xC3\xA9", "\x01" "5"};
    for (const char* t : malos) {
        // A nonzero start value shows that a failed parse leaves the target as it was.
        Importe i = Importe::desdeEntero(7);
        EXPECT_FALSE(Importe::analiza(QString::fromUtf8(t), &i)) << t;
        EXPECT_FALSE(Importe::analiza(QByteArrayView(t), &i)) << t;
        EXPECT_EQ(i, Importe::desdeEntero(7)) << t;
    }
    try {
        Importe::desdeTexto("12a");
        FAIL() << "no error";
    } catch (const ErrorConversion& e) {
        EXPECT_TRUE(e.mensaje().contains("12a"));
    }
}

TEST(Importe, StoredTextAndDisplay)
{
    struct Caso { int64_t bruto; const char* texto; const char* formato; };
    const Caso casos[] = {
        {0, "0", "0,00"},
        {12345000, "1234,5", "1.234,50"},
        {12345675000LL, "1234567,5", "1.234.567,50"},
        {40, "0,004", "0,00"},
        {-40, "-0,004", "0,00"},        // rounds to zero: never "-0,00"
        {-50, "-0,005", "-0,01"},       // half away from zero
        {50, "0,005", "0,01"},
        {-12345000, "-1234,5", "-1.234,50"},
        {1, "0,0001", "0,00"},
        {9999500, "999,95", "999,95"},
        {9999950, "999,995", "1.000,00"},
        {1000000000, "100000", "100.000,00"},
        {INT64_MIN + 1, "-922337203685477,5807", "-922.337.203.685.477,58"},
    };
    for (const Caso& c : casos) {
        const Importe i = Importe::desdeBruto(c.bruto);
        EXPECT_EQ(i.aTexto(), QString::fromUtf8(c.texto)) << c.bruto;
        EXPECT_EQ(i.formato(), QString::fromUtf8(c.formato)) << c.bruto;
        // The stored text reads back to the same amount.
        EXPECT_EQ(I(c.texto), i) << c.texto;
    }
    EXPECT_EQ((-Importe()).aTexto(), "0");
    // INT64_MIN has no positive counterpart in 64 bits, so its digits cannot come from a plain
    // negation.
    EXPECT_EQ(Importe::desdeBruto(INT64_MIN).aTexto(), "-922337203685477,5808");
    // Other decimals, with and without grouping.
    EXPECT_EQ(I("1234567,5").formato(0), "1.234.568");
    EXPECT_EQ(I("-1234,5678").formato(3, false), "-1234,568");
    EXPECT_EQ(I("-0,0004").formato(3), "0,000");
    EXPECT_EQ(I("12,3456").formato(4, false), "12,3456");
}

TEST(Importe, RoundingAndRatios)
{
    // 2,345 is 23450 units, halfway between 23400 and 23500, and goes to the one further from
    // zero.
    EXPECT_EQ(I("2,345").redondeado(2), I("2,35"));
    EXPECT_EQ(I("-2,345").redondeado(2), I("-2,35"));
    EXPECT_EQ(I("2,3449").redondeado(2), I("2,34"));
    EXPECT_EQ(I("0,5").redondeado(0), I("1"));
    EXPECT_EQ(I("-0,5").redondeado(0), I("-1"));
    EXPECT_EQ(I("1,2346").redondeado(3), I("1,235"));
    // Products and quotients with a ratio: four decimals, halves away from zero.
    EXPECT_EQ(I("100") * 0.21L, I("21"));
    // Half of one unit rounds up to a whole unit, so the smallest amount does not vanish here.
    EXPECT_EQ(I("0,0001") * 0.5L, I("0,0001"));
    EXPECT_EQ(I("-0,0001") * 0.5L, I("-0,0001"));
    EXPECT_EQ(I("10") / 3.0L, I("3,3333"));
    EXPECT_EQ(I("20") / 3.0L, I("6,6667"));
    EXPECT_EQ(Importe::desdeReal(0.1L + 0.2L), I("0,3"));
    EXPECT_EQ(Importe::desdeReal(-2.00005L), I("-2,0001"));
    EXPECT_THROW(I("1") / 0.0L, Error);
    EXPECT_THROW(Importe::desdeReal(1e300L), ErrorConversion);
    // Sums stay exact where binary floats drift.
    Importe s;
    // Each step adds exactly 1000 units, and 1000 steps make 1000000, which is 100.
    for (int k = 0; k < 1000; ++k)
        s += I("0,1");
    EXPECT_EQ(s, I("100"));
}

TEST(FormatoNumero, GroupsAndRounds)
{
    // The 2.345 without the L suffix is a double widened to long double; it brings the double's
    // binary error and must still give "2,35".
    struct Caso { long double v; int dec; const char* esperado; };
    const Caso casos[] = {
        {0.0L, 2, "0,00"}, {-0.0L, 2, "0,00"}, {-0.004L, 2, "0,00"},
        {1234.5L, 2, "1.234,50"}, {1234567.5L, 2, "1.234.567,50"},
        {2.345L, 2, "2,35"}, {-2.345L, 2, "-2,35"}, {2.345, 2, "2,35"},
        {999.995L, 2, "1.000,00"}, {0.5L, 0, "1"}, {-1234.5678L, 3, "-1.234,568"},
        {1e15L, 2, "1.000.000.000.000.000,00"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(FormatoNumero(c.v, c.dec), QString::fromUtf8(c.esperado)) << double(c.v);
}

TEST(FormatoNumero, SameUnderACommaLocale)
{
    NumerosConComa coma;
    // Under a point locale the expectations below would prove nothing about the comma, so a
    // missing locale fails the test.
    ASSERT_TRUE(coma.ok()) << "no es_ES.UTF-8 locale: scripts/install-deps.sh installs it";
    EXPECT_EQ(FormatoNumero(1234.5L, 2), QStringLiteral("1.234,50"));
    EXPECT_EQ(FormatoNumero(-2.345L, 2), QStringLiteral("-2,35"));
    EXPECT_EQ(FormatoNumero(0.004L, 2), QStringLiteral("0,00"));
}
