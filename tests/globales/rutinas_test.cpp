/*
 * Checks the engine's conversions of amounts, bank account numbers, budget codes, dates and padded
 * texts, and the folder paths and field widths of the globals. Most tests walk a table of inputs
 * and expected results and print the input when one fails. The conversions are called with plain
 * values and need no set-up. The last test works on globals, so it resets them before and after.
 */
#include <gtest/gtest.h>

#include "engine/Globales.h"
#include "platform/values/Errores.h"

namespace {
Importe I(const char* t) { return Importe::desdeTexto(QString::fromUtf8(t)); }
} // namespace

// Rounding to cents goes half away from zero and comes before the wording: 0,125 gives 13 cents,
// 1,9950 becomes 2,00 and so DOS EUROS, and -0,0049 becomes 0 and loses its MENOS.
TEST(ImporteEnLetras, SpellsLikeTheOrders)
{
    struct Caso { const char* importe; const char* texto; };
    // As a council signs them: singular nouns for one, "DE" after round
    // millions, accents as spelled, and the cents rounded before the words.
    const Caso casos[] = {
        {"1234,56", "MIL DOSCIENTOS TREINTA Y CUATRO EUROS CON CINCUENTA Y SEIS CÉNTIMOS"},
        {"0,01", "CERO EUROS CON UN CÉNTIMO"},
        {"0,21", "CERO EUROS CON VEINTIÚN CÉNTIMOS"},
        {"1", "UN EURO"},
        {"1,01", "UN EURO CON UN CÉNTIMO"},
        {"21", "VEINTIÚN EUROS"},
        {"21000000", "VEINTIÚN MILLONES DE EUROS"},
        {"1000000", "UN MILLÓN DE EUROS"},
        {"1001000", "UN MILLÓN MIL EUROS"},
        {"1000001", "UN MILLÓN UN EUROS"},
        {"2000000,50", "DOS MILLONES DE EUROS CON CINCUENTA CÉNTIMOS"},
        {"2001000", "DOS MILLONES MIL EUROS"},
        {"-1,50", "MENOS UN EURO CON CINCUENTA CÉNTIMOS"},
        {"-0,0049", "CERO EUROS"},
        {"100", "CIEN EUROS"},
        {"101", "CIENTO UN EUROS"},
        {"1000", "MIL EUROS"},
        {"21000", "VEINTIÚN MIL EUROS"},
        {"31000", "TREINTA Y UN MIL EUROS"},
        {"100000", "CIEN MIL EUROS"},
        {"101000", "CIENTO UN MIL EUROS"},
        {"100000000", "CIEN MILLONES DE EUROS"},
        {"1000000000", "MIL MILLONES DE EUROS"},
        {"1001000000", "MIL UN MILLONES DE EUROS"},
        {"1000001000", "MIL MILLONES MIL EUROS"},
        {"21000000000", "VEINTIÚN MIL MILLONES DE EUROS"},
        {"0", "CERO EUROS"},
        {"0,125", "CERO EUROS CON TRECE CÉNTIMOS"},
        {"1,9950", "DOS EUROS"},
        {"0,9950", "UN EURO"},
        {"999999,9950", "UN MILLÓN DE EUROS"},
        {"1,0049", "UN EURO"},
        {"10", "DIEZ EUROS"}, {"15", "QUINCE EUROS"}, {"16", "DIECISÉIS EUROS"},
        {"22", "VEINTIDÓS EUROS"}, {"23", "VEINTITRÉS EUROS"}, {"26", "VEINTISÉIS EUROS"},
        {"20", "VEINTE EUROS"}, {"29", "VEINTINUEVE EUROS"},
        {"45", "CUARENTA Y CINCO EUROS"}, {"1100", "MIL CIEN EUROS"}, {"1101", "MIL CIENTO UN EUROS"},
        {"999999999999,99",
         "NOVECIENTOS NOVENTA Y NUEVE MIL NOVECIENTOS NOVENTA Y NUEVE MILLONES NOVECIENTOS NOVENTA Y "
         "NUEVE MIL NOVECIENTOS NOVENTA Y NUEVE EUROS CON NOVENTA Y NUEVE CÉNTIMOS"},
        {"999999999999,9950", "ERROR EN ARGUMENTOS"},
        {"-1000000000000", "ERROR EN ARGUMENTOS"},
    };
    // The limit applies after rounding: 999999999999,99 is spelled, but 999999999999,9950 rounds
    // up to a million millions and gives the error text. No exception is raised, so a caller has
    // to compare the text.
    for (const Caso& c : casos)
        EXPECT_EQ(ImporteEnLetras(I(c.importe)), QString::fromUtf8(c.texto)) << c.importe;
    // The most negative amount has no positive twin: still out of range.
    EXPECT_EQ(ImporteEnLetras(Importe::desdeBruto(INT64_MIN)), "ERROR EN ARGUMENTOS");
    EXPECT_EQ(ImporteEnLetras(Importe::desdeBruto(INT64_MAX)), "ERROR EN ARGUMENTOS");
}

// Digits are weighted 1, 2, 4, 8, 5, 10, 9, 7, 3, 6 from the left after padding to ten. The result
// is 11 less the remainder of the sum by 11, with 10 turned into 1 and 11 into 0. For 21000418 the
// sum is 95, the remainder 7 and the digit 4.
TEST(DigitoControlCCC, WeightsAndSpecialRemainders)
{
    struct Caso { const char* numero; char digito; };
    const Caso casos[] = {
        {"0000100001", '0'},   // sum 11: remainder 0
        {"1000000000", '1'},   // sum 1: remainder 1
        {"1000000001", '4'},   // sum 7
        {"21000418", '4'},     // entity + branch, two zeros in front
        {"0200051332", '5'},
        {"9999999999", '0'},   // largest value, needs 64 bits: sum 495
    };
    for (const Caso& c : casos)
        EXPECT_EQ(DigitoControlCCC(c.numero), QChar(c.digito)) << c.numero;
    // A sign, a space, a letter, an empty text or an eleventh digit raises; nothing is skipped or
    // cut.
    for (const char* malo : {"", "12A4", "-5", "12 34", "12345678901", "0x10"})
        EXPECT_THROW(DigitoControlCCC(malo), ErrorConversion) << malo;

    // The first check digit, 4, covers 21000418 and the second, 5, covers 0200051332. Spaces are
    // allowed here, and bad text gives false where DigitoControlCCC would raise.
    EXPECT_TRUE(CompruebaCCC("21000418450200051332"));
    EXPECT_TRUE(CompruebaCCC("0049 1500 05 1234567892"));
    EXPECT_FALSE(CompruebaCCC("21000418540200051332"));  // check digits swapped
    EXPECT_FALSE(CompruebaCCC("2100041845020005133"));   // 19 digits
    EXPECT_FALSE(CompruebaCCC("2100041845020005133X"));
}

TEST(Rutinas, CodesKeysAndTexts)
{
    // The first character is dropped and the rest split 1, 3 and 2: 122100 gives 1.221.00. A blank
    // first group goes together with its dot.
    EXPECT_EQ(FormatoPartida("G122100"), "1.221.00");
    EXPECT_EQ(FormatoPartida("I 10000"), "100.00");
    EXPECT_EQ(FormatoPartida(""), "");
    EXPECT_EQ(FormatoCodigo10(3), "0000000003");
    EXPECT_EQ(CodigoConPrefijo("571", 1), "5710000001");
    // Lower-case letters are dropped, not raised: the b goes and the capital Ñ stays.
    EXPECT_EQ(SoloAlfanumericos(QString::fromUtf8("b-12.345Ñ")), QString::fromUtf8("12345Ñ"));
    EXPECT_EQ(SoloAlfanumericos(QString::fromUtf8("P-1234 567-ñ")), "P1234567");
    // Positions count from 1, and 0 acts as 1. A length past the end is cut short.
    EXPECT_EQ(SubCadena("ABC", 3, 5), "C");
    EXPECT_EQ(SubCadena("ABC", 4, 1), "");
    EXPECT_EQ(SubCadena("ABC", 0, 2), "AB");
    // Just spaces are trimmed; tabs at the ends stay.
    EXPECT_EQ(QuitaEspacios("\t A \t "), "\t A \t");
    EXPECT_EQ(QuitaEspacios("  A  "), "A");
    EXPECT_EQ(RellenaIzquierda("123", 5, '0'), "00123");
    EXPECT_EQ(RellenaIzquierda("123456", 5, '0'), "123456");
    EXPECT_EQ(TextoFecha("  /  /    "), "");
    EXPECT_EQ(TextoFecha(" 01/02/2010 "), "01/02/2010");
    EXPECT_EQ(TextoFecha("15/  /    "), "15/  /");
}

TEST(Redondea, HalvesAwayFromZero)
{
    struct Caso { long double v; int dec; long double esperado; };
    const Caso casos[] = {
        {0.5L, 0, 1.0L}, {-0.5L, 0, -1.0L}, {0.49L, 0, 0.0L}, {2.345L, 2, 2.35L}, {-2.345L, 2, -2.35L},
        {2.344L, 2, 2.34L}, {1234.5L, 0, 1235.0L}, {7.0L, 2, 7.0L},
    };
    // Compared with a tolerance, since values such as 2.35 have no exact binary form.
    for (const Caso& c : casos)
        EXPECT_NEAR(double(Redondea(c.v, c.dec)), double(c.esperado), 1e-12) << double(c.v);
}

TEST(Globales, FoldersAndWidths)
{
    ReiniciaGlobales();
    PonRutaPrograma("/opt/tesmar");
    EXPECT_EQ(RutaPrograma, "/opt/tesmar/");
    EXPECT_EQ(RutaBases, "/opt/tesmar/BASES/");
    // Until a year is set, the data folder is the program folder itself.
    EXPECT_EQ(RutaDatos, "/opt/tesmar/");
    PonEjercicio("2012");
    EXPECT_EQ(RutaDatos, "/opt/tesmar/2012/");
    PonEntidad(QString(70, 'E'), "P1234567890AB", "PROVINCIA", "COMUNIDAD");
    EXPECT_EQ(Entidad.size(), 60);
    EXPECT_EQ(CifEntidad, "P1234567890A");
    // Assigning a global directly does not cut it, so AjustaAnchos has to run afterwards: 70
    // characters become 60, and Cumple keeps two.
    Alcalde = QString(70, 'A');
    CamposTexto.Cumple = QString::fromUtf8("SÍ!");
    AjustaAnchos();
    EXPECT_EQ(Alcalde.size(), 60);
    EXPECT_EQ(CamposTexto.Cumple, QString::fromUtf8("SÍ"));
    ReiniciaGlobales();
    EXPECT_TRUE(RutaDatos.isEmpty());
    EXPECT_FALSE(ListaImagenes.has_value());
}
