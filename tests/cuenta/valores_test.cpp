#include <gtest/gtest.h>

#include <QLocale>
#include <clocale>
#include <random>
#include <string>

#include "exports/FichaCuentaElectronica.h"
#include "platform/values/Errores.h"

TEST(ValoresCuenta, ValidaCIF)
{
    struct Caso { const char* cif; bool valido; };
    const Caso casos[] = {
        {"", true}, {"         ", true},
        {"P1234567", false},                     // eight characters
        {"b00000000", true}, {"p2807900b", true}, {"a2826000h", false},   // lower case read as upper case
        {"B00000000", true}, {"B0000000J", false},
        {"P0000000J", true}, {"P00000000", false},
        {"P2807900B", true}, {"P2807900A", false}, {"P2807900C", false}, {"P28079002", false},
        {"PA807900B", false}, {"P28-7900B", false},  // a letter or "-" among positions 2 to 8
        // Letters no CIF starts with, whatever their control.
        {"I65952681", false}, {"X3606043B", false}, {"X0000000J", false}, {"K0000000J", false},
        {"L00000000", false}, {"M0000000J", false}, {"O00000000", false}, {"T00000000", false},
        {"Y0000000J", false}, {"Z00000000", false}, {"\xC3\x91" "0000000J", false},
        // Public bodies carry a letter, companies of these kinds a digit,
        // the rest either.
        {"Q2826000H", true}, {"Q28260008", false},
        {"S2826000H", true}, {"A28260008", true}, {"A2826000H", false},
        {"N0000000J", true}, {"W00000000", false}, {"R0000000J", true}, {"E00000000", true}, {"H0000000J", false},
        {"C0000000J", true}, {"C00000000", true}, {"C0000000A", false},
        {"U0000000J", true}, {"V00000000", true}, {"J0000000J", true}, {"G00000000", true},
        {" B00000000", false}, {"B00000000 ", false},  // the length is trimmed, the check is not
        {"B0000000", false}, {"B000000000", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ValidaCIF(QString::fromUtf8(c.cif)), c.valido) << c.cif;
    EXPECT_FALSE(CompruebaDigitoCIF("B00000000 "));   // ten characters
}

TEST(ValoresCuenta, CalculaLetraNIFYFechaISO)
{
    struct Caso { const char* entrada; const char* salida; };
    const Caso nifs[] = {
        {"12345678", "12345678Z"}, {"12345678A", "12345678Z"}, {"1234567", "01234567L"},
        {"1", ""}, {" 1 ", ""}, {"", ""}, {"123456789", "123456789B"},
        {"12.345.678-Z", "12345678Z"},
        // A foreigner's number keeps its letter: X, Y, Z count as 0, 1, 2.
        {"X1234567", "X1234567L"}, {"Y1234567", "Y1234567X"}, {"Z1234567", "Z1234567R"},
        {"Y7765279X", "Y7765279X"}, {"y7765279x", "Y7765279X"}, {"Y7765279A", "Y7765279X"},
        {"X-123456-7", "X1234567L"}, {"X123", "X0000123P"},
        // K, L and M keep theirs: the DNI rule on their seven digits.
        {"K7954220S", "K7954220S"}, {"K7954220", "K7954220S"}, {"l1234567", "L1234567L"},
        {"X12345678", "12345678Z"},   // eight digits are no foreigner's number
    };
    for (const Caso& c : nifs)
        EXPECT_EQ(CalculaLetraNIF(c.entrada), QString(c.salida)) << c.entrada;
    const Caso fechas[] = {{"31/12/2010", "2010-12-31"}, {"  /  /    ", ""}, {"", ""}, {"01/02/2013", "2013-02-01"}};
    for (const Caso& c : fechas)
        EXPECT_EQ(FechaISO(c.entrada), QString(c.salida)) << c.entrada;
}

namespace {

// Valid ids made from the published rules, independently of the code tested.
QChar LetraDni(long long n) { return QChar(u"TRWAGMYFPDXBNJZSQVHLCKE"[n % 23]); }

QString Digitos(std::mt19937& g, int n)
{
    QString r;
    for (int i = 0; i < n; ++i)
        r += QChar(u'0' + int(g() % 10));
    return r;
}

// The CIF's control: double the digits in odd places (2nd, 4th, 6th, 8th of
// the id), add the digits of each product and the even-placed digits; the
// control is ten minus the last digit of the sum, as a digit (0 for 10) or
// as the letter of "JABCDEFGHI".
int ControlCif(const QString& siete)
{
    int suma = 0;
    for (int i = 0; i < 7; ++i) {
        const int d = siete.at(i).unicode() - '0';
        suma += i % 2 == 0 ? (2 * d) / 10 + (2 * d) % 10 : d;
    }
    return (10 - suma % 10) % 10;
}

} // namespace

TEST(ValoresCuenta, IdsGeneradosSeguidosLasReglasPublicadas)
{
    std::mt19937 g(20261217);
    const QString numerico = "ABEH", conLetra = "NPQRSW", cualquiera = "CDFGJUV", ninguna = "IKLMOTXYZ\u00D1";
    for (int vez = 0; vez < 3000; ++vez) {
        // DNI: eight digits and the letter of the number.
        const QString dni = Digitos(g, 8);
        const QString dniValido = dni + LetraDni(dni.toLongLong());
        EXPECT_EQ(CalculaLetraNIF(dniValido), dniValido);
        EXPECT_EQ(CalculaLetraNIF(dni), dniValido);
        // NIE: X, Y or Z, seven digits, the letter of the number with the first letter as 0, 1, 2.
        const int k = int(g() % 3);
        const QString siete = Digitos(g, 7);
        const QString nie = QChar(u"XYZ"[k]) + siete + LetraDni(k * 10000000LL + siete.toLongLong());
        EXPECT_EQ(CalculaLetraNIF(nie), nie);
        EXPECT_EQ(CalculaLetraNIF(nie.toLower()), nie);
        EXPECT_EQ(CalculaLetraNIF(nie.left(8)), nie);
        // K, L, M: the letter of the seven digits.
        const QString klm = QChar(u"KLM"[g() % 3]) + siete + LetraDni(siete.toLongLong());
        EXPECT_EQ(CalculaLetraNIF(klm), klm);
        EXPECT_EQ(CalculaLetraNIF(klm.left(8)), klm);
        // CIF.
        const int c = ControlCif(siete);
        const QChar digito(u'0' + c), letra(u"JABCDEFGHI"[c]), otroDigito(u'0' + (c + 1) % 10),
            otraLetra(u"JABCDEFGHI"[(c + 1) % 10]);
        const QChar n = numerico.at(int(g() % numerico.size())), l = conLetra.at(int(g() % conLetra.size())),
                    a = cualquiera.at(int(g() % cualquiera.size())), x = ninguna.at(int(g() % ninguna.size()));
        for (const QString& v : {n + siete + digito, l + siete + letra, a + siete + digito, a + siete + letra}) {
            EXPECT_TRUE(ValidaCIF(v)) << v.toStdString();
            EXPECT_TRUE(ValidaCIF(v.toLower())) << v.toStdString();
        }
        for (const QString& v : {n + siete + letra, l + siete + digito, n + siete + otroDigito, l + siete + otraLetra,
                                 a + siete + otroDigito, a + siete + otraLetra, x + siete + digito, x + siete + letra})
            EXPECT_FALSE(ValidaCIF(v)) << v.toStdString();
    }
}

TEST(ValoresCuenta, FormatoImporteXMLNoDependeDelIdioma)
{
    struct Caso { const char* importe; const char* xml; };
    const Caso casos[] = {
        {"1234,5", "1234.50"}, {"0", "0.00"}, {"-3", "-3.00"}, {"0,125", "0.13"}, {"2,675", "2.68"},
        {"-0,004", "0.00"}, {"-2,675", "-2.68"}, {"30000000", "30000000.00"},
    };
    // The locales as the program has them are put back for the tests after.
    const std::string previo = std::setlocale(LC_ALL, nullptr);
    const QLocale previa;
    for (const char* idioma : {"es_ES.UTF-8", "C"}) {
        std::setlocale(LC_ALL, idioma);
        QLocale::setDefault(QLocale(QString::fromLatin1(idioma).section('.', 0, 0)));
        for (const Caso& c : casos)
            EXPECT_EQ(FormatoImporteXML(Importe::desdeTexto(c.importe)), QString(c.xml)) << idioma << " " << c.importe;
    }
    std::setlocale(LC_ALL, previo.c_str());
    QLocale::setDefault(previa);
}

TEST(ValoresCuenta, FormatoImporteCampo)
{
    EXPECT_EQ(FormatoImporteCampo("1500"), "1500,00");
    EXPECT_EQ(FormatoImporteCampo("12,5"), "12,50");
    EXPECT_EQ(FormatoImporteCampo("-3,456"), "-3,46");
    EXPECT_THROW(FormatoImporteCampo("1-2"), ErrorConversion);
}
