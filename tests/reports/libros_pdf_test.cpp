// The bank book saved as PDF from the preview, read back with poppler's
// tools. With TM_IMAGEN_LIBRO_BANCOS set, the PNG of its first page is also
// copied there (the picture in docs/img is made this way).
#include "Vista.h"

#include "core/print/ShwPreview.h"
#include "books/prnlibrobancos.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {


TEST(LibroBancosPdf, SeGuardaDesdeLaVistaYSeLeeConSusCifras)
{
    // Checked before the test year is built, so a machine without the tools skips the test instead
    // of failing it.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "poppler-utils no está instalado";
    AnioPrueba anio;
    {
        AnioPrueba::Relleno r;
        AnioPrueba::tesoreria("5720000001", "CAJA RURAL DEL DUERO");
        // Opening balance of the cash page. With receipts of 1.250,00 and 96,50 the receipts
        // column ends at 16.576,90; less payments of 2.204,12 the balance is 14.372,78.
        AnioPrueba::sql("UPDATE BANCOS SET DEBE = '15230,4' WHERE CODIGO = ?", {CuentaCaja});
        const struct { const char* op; const char* fecha; const char* importe; const char* texto; } filas[] = {
            {"PCTEIRC", "2024-01-12", "1250", "PARTICIPACION EN TRIBUTOS DEL ESTADO"},
            {"PCTEGPO", "2024-01-20", "384,12", "ALUMBRADO PUBLICO ENERO"},
            {"PCTEIRC", "2024-02-03", "96,5", "TASA DE RECOGIDA DE BASURAS"},
            {"PCTEGPO", "2024-02-28", "1820", "NOMINA FEBRERO"},
        };
        // A movement on the bank gives that account a section of its own, hence the second page
        // expected below.
        AnioPrueba::fila("ASIENTOS", {{"REGISTRO", 99}, {"OPERACION", "PCTEIRC"}, {"FECHAA", QDate(2024, 3, 1)},
                                      {"TESORERIA", "5720000001"}, {"IMPORTEB", "500"}, {"DESCRIPCION", "INTERESES"}});
        int registro = 0;
        for (const auto& f : filas)
            AnioPrueba::fila("ASIENTOS", {{"REGISTRO", ++registro}, {"OPERACION", f.op},
                                          {"FECHAA", QDate::fromString(f.fecha, Qt::ISODate)},
                                          {"TESORERIA", CuentaCaja}, {"IMPORTEB", f.importe},
                                          {"IMPORTEA", "0"}, {"DESCRIPCION", f.texto}});
        r.termina();
    }
    anio.ui.fechas.push_back(QPair<QString, QString>("01/01/2024", "31/12/2024"));
    const QString pdf = anio.carpeta("bancos.pdf");
    bool guardado = false;
    // The second callable works on the live preview and saves the PDF from there. Its result
    // leaves through guardado, because Ejecuta returns what was shown, not whether the save
    // worked.
    const Mostrado m = Ejecuta([] { ListadoLibroBancos(); }, [&] { guardado = VistaPreliminar->GuardaComoPDF(pdf); });
    ASSERT_EQ(m.veces, 1);
    ASSERT_TRUE(guardado);

    // One page for the cash account and one for the bank.
    const QString info = Programa("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2"))) << info.toStdString();
    const QString texto = Programa("pdftotext", {"-layout", pdf, "-"});
    // Besides the totals, 16.096,28 is a running balance: 15.230,40 + 1.250,00 - 384,12 after the
    // second movement. The strings go through fromUtf8 because some have accents.
    for (const char* esperado : {"AYUNTAMIENTO DE VILLAPRUEBA DEL CAMPO", "P4712345A", "VALLADOLID", "CASTILLA Y LEÓN",
                                 "LIBRO DE BANCOS", "CAJA", "CAJA RURAL DEL DUERO", "INTERESES", "SALDOS ANTERIORES...",
                                 "NOMINA FEBRERO", "15.230,40", "1.250,00", "384,12", "16.096,28", "16.576,90",
                                 "2.204,12", "14.372,78", "Página: 1"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    // pdftotext ends each page with a form feed, so this counts the pages a second time, from the
    // text itself.
    EXPECT_EQ(texto.count(u'\f'), 2);

    // The page is rendered to an image to show that the PDF can be drawn and not just searched for
    // text.
    const QImage imagen = PrimeraPaginaPng(pdf, anio.carpeta(""), "TM_IMAGEN_LIBRO_BANCOS");
    ASSERT_FALSE(imagen.isNull());
    EXPECT_LT(imagen.width(), imagen.height());   // portrait
}

} // namespace
