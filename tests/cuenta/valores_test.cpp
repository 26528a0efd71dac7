#include <gtest/gtest.h>

#include <QLocale>
#include <clocale>
#include <string>

#include "exports/FichaCuentaElectronica.h"
#include "platform/values/Errores.h"

TEST(ValoresCuenta, ValidaCIF)
{
    struct Caso { const char* cif; bool valido; };
    const Caso casos[] = {
        {"", true}, {"         ", true},
        {"P1234567", false},                     // eight characters
        {"b00000000", false},                    // lower-case first letter
        {"B00000000", true}, {"B0000000J", false},
        {"P0000000J", true}, {"P00000000", false},
        {"P2807900B", true}, {"P2807900A", false}, {"P2807900C", false}, {"P28079002", false},
        {"PA807900B", false}, {"P28-7900B", false},  // a letter or "-" among positions 2 to 8
        {"X0000000J", true}, {"X00000000", false},
        // Public bodies carry a letter, companies of these kinds a digit,
        // the rest either.
        {"Q2826000H", true}, {"Q28260008", false},
        {"S2826000H", true}, {"A28260008", true}, {"A2826000H", false},
        {"C0000000J", true}, {"C00000000", true}, {"C0000000A", false},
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
        {"X1234567", "01234567L"}, {"1", ""}, {" 1 ", ""}, {"", ""}, {"123456789", "123456789B"},
        {"12.345.678-Z", "12345678Z"},
    };
    for (const Caso& c : nifs)
        EXPECT_EQ(CalculaLetraNIF(c.entrada), QString(c.salida)) << c.entrada;
    const Caso fechas[] = {{"31/12/2010", "2010-12-31"}, {"  /  /    ", ""}, {"", ""}, {"01/02/2013", "2013-02-01"}};
    for (const Caso& c : fechas)
        EXPECT_EQ(FechaISO(c.entrada), QString(c.salida)) << c.entrada;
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
