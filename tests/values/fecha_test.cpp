/*
 * Pins down how dates pass between QDate, dd/mm/yyyy text and yyyy-mm-dd text, and how text passes
 * to and from Windows-1252 bytes. Parsing comes in two forms: analiza answers with a bool, while
 * desdeTexto and desdeIso throw ErrorConversion. A blank mask converts to no date, yet analiza
 * refuses it.
 */
#include <gtest/gtest.h>
#include <string>

#include "platform/values/Errores.h"
#include "platform/values/Fecha.h"
#include "platform/values/Win1252.h"

TEST(Fecha, StrictShortFormat)
{
    QDate f;
    EXPECT_TRUE(Fecha::analiza("29/02/2012", &f));
    EXPECT_EQ(f, QDate(2012, 2, 29));
    EXPECT_TRUE(Fecha::analiza(" 05/03/2010 ", &f));
    EXPECT_EQ(f, QDate(2010, 3, 5));
    const char* malos[] = {"29/02/2013", "31/04/2010", "1/2/2010", "15/  /    ", "  /  /    ", "",
                           "2010-03-05", "05-03-2010", "05/03/10", "aa/bb/cccc", "00/01/2010", "01/13/2010"};
    // The blank mask and the empty text fail here too, so a caller that accepts an empty date has
    // to ask esVacia first.
    for (const char* t : malos)
        EXPECT_FALSE(Fecha::analiza(t, &f)) << t;
}

TEST(Fecha, BlankMaskAndConversions)
{
    EXPECT_TRUE(Fecha::esVacia(Fecha::MascaraVacia));
    EXPECT_TRUE(Fecha::esVacia("/  /"));
    EXPECT_TRUE(Fecha::esVacia("   "));
    EXPECT_FALSE(Fecha::esVacia("15/  /    "));
    EXPECT_TRUE(Fecha::desdeTexto(Fecha::MascaraVacia).isNull());
    EXPECT_EQ(Fecha::desdeTexto("31/12/2013"), QDate(2013, 12, 31));
    EXPECT_THROW(Fecha::desdeTexto("1/2/2010"), ErrorConversion);
    try {
        Fecha::desdeTexto("32/01/2010");
        ADD_FAILURE() << "no error";
    } catch (const ErrorConversion& e) {
        EXPECT_TRUE(e.mensaje().contains("32/01/2010"));
    }
    EXPECT_EQ(Fecha::aTexto(QDate(2010, 3, 5)), "05/03/2010");
    EXPECT_EQ(Fecha::aTexto(QDate(987, 12, 31)), "31/12/0987");
    EXPECT_EQ(Fecha::aTexto(QDate(12345, 1, 9)), "09/01/12345");
    EXPECT_EQ(Fecha::aTexto(QDate()), "");
    EXPECT_EQ(Fecha::aIso(QDate(987, 3, 5)), "0987-03-05");
    // The fixed-buffer form writes nothing for a date it has no text for (an
    // invalid one read as "0000-00-00" would be stored as a date).
    char iso[10];
    // Ten characters fill the buffer and leave no room for a terminator, hence the explicit length
    // when it is read back.
    EXPECT_EQ(Fecha::isoEn(QDate(987, 3, 5), iso), 10);
    EXPECT_EQ(std::string(iso, 10), "0987-03-05");
    // Years -5 and 12345 are valid for QDate but do not fit four year digits; the other two dates
    // are invalid.
    for (const QDate& d : {QDate(), QDate(2010, 2, 30), QDate(-5, 1, 1), QDate(12345, 1, 9)})
        EXPECT_EQ(Fecha::isoEn(d, iso), 0) << d.toString().toStdString();
    EXPECT_EQ(Fecha::textoAIso("05/03/2010"), "2010-03-05");
    EXPECT_EQ(Fecha::textoAIso("  /  /    "), "");
    EXPECT_EQ(Fecha::isoATexto("2010-03-05"), "05/03/2010");
    EXPECT_EQ(Fecha::isoATexto(""), "");
    EXPECT_THROW(Fecha::desdeIso("2010-02-30"), ErrorConversion);
    EXPECT_THROW(Fecha::desdeIso("05/03/2010"), ErrorConversion);
}

TEST(Fecha, SpanishNames)
{
    EXPECT_EQ(Fecha::nombreMes(1), "enero");
    EXPECT_EQ(Fecha::nombreMes(12), "diciembre");
    EXPECT_EQ(Fecha::nombreMes(13), "");
    EXPECT_EQ(Fecha::nombreDia(QDate(2024, 1, 3).dayOfWeek()), QString::fromUtf8("miércoles"));
    EXPECT_EQ(Fecha::nombreDia(7), "domingo");
}

TEST(Win1252, RoundTripAndFallbacks)
{
    QByteArray todos;
    for (int b = 0; b < 256; ++b)
        todos.append(char(b));
    const QString t = Win1252::decodifica(todos);
    EXPECT_EQ(t.at(0x80), QChar(0x20AC));
    EXPECT_EQ(t.at(0x9F), QChar(0x0178));
    // 0x81 has no character in Windows-1252. It passes through as the code point of equal value,
    // which keeps the round trip below lossless.
    EXPECT_EQ(t.at(0x81), QChar(0x81));
    EXPECT_EQ(t.at(0xD1), QChar(0xD1));  // Ñ
    EXPECT_EQ(Win1252::codifica(t), todos);
    bool completo = true;
    EXPECT_EQ(Win1252::codifica(QString::fromUtf8("a€Ωb"), '?', &completo), QByteArray("a\x80?b"));
    EXPECT_FALSE(completo);
    EXPECT_TRUE(Win1252::cabe(QString::fromUtf8("PEÑA “Ñ” €")));
    EXPECT_FALSE(Win1252::cabe(QString::fromUtf8("Ω")));
    // The literal is split because A is a hex digit and the escape would swallow it. C3 91 is Ñ in
    // UTF-8; below, D1 lacks its continuation byte and the last C3 is cut short.
    EXPECT_TRUE(Win1252::esUtf8(QByteArray("PE\xC3\x91" "A")));
    EXPECT_FALSE(Win1252::esUtf8(QByteArray("PE\xD1" "A")));
    EXPECT_FALSE(Win1252::esUtf8(QByteArray("PE\xC3")));
}
