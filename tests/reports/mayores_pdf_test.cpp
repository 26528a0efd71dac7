// The expense ledger saved as PDF from the preview and read back with
// poppler's tools. With TM_IMAGEN_MAYOR_GASTOS set, the PNG of its first page
// is also copied there (the picture in docs/img is made this way).
#include "Vista.h"

#include "books/prnLibrosMayores.h"
#include "core/print/ShwPreview.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Follows a few entries through the ledger to the text of the PDF, so the figures expected below
// are derived from the amounts entered here. Changing an amount means working them out again.
TEST(MayorGastosPdf, SeGuardaDesdeLaVistaYSeLeeConSusCifras)
{
    // Without these tools the test is skipped before any data is created.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "poppler-utils no está instalado";
    AnioPrueba anio;
    anio.tercero("0000000001", "SUMINISTROS DEL CAMPO SL");
    const QString e1 = anio.gasto("1", "221.00", "Energía eléctrica", "15230,4");
    const QString e2 = anio.gasto("9", "226.01", "Atenciones protocolarias y representativas", "1500");
    anio.anota({"PCTEGCO", e1, "9000", "0", "0", "0", "0", "", {}, "10/01/2024", "CONTRATO DE SUMINISTRO"});
    anio.anota({"PCTEGRO", e1, "1250", "0", "0", "0", "0", "", {}, "20/01/2024", "ALUMBRADO PUBLICO ENERO",
                {{"TERCERO", "0000000001"}}});
    anio.anota({"PCTEGPO", e1, "0", "1250", "0", "0", "0", "", {}, "28/01/2024", "PAGO ALUMBRADO ENERO"});
    anio.anota({"PCTEGRP", e1, "384,12", "0", "0", "0", "0", "", {}, "20/02/2024", "ALUMBRADO PUBLICO FEBRERO"});
    anio.anota({"PCTEGRE", e1, "96,5", "0", "0", "0", "0", "", {}, "03/03/2024", "REINTEGRO DE UN PAGO DUPLICADO"});
    anio.anota({"MCTRFCR", e1, "500", "0", "0", "0", "0", e2, {}, "01/04/2024", "TRANSFERENCIA DE CREDITO"});
    anio.ui.clasificaciones = {"A", "A"};
    const QString pdf = anio.carpeta("mayor.pdf");
    // Starts false, so the test also fails if the callback that saves the document never runs.
    bool guardado = false;
    const Mostrado m = Ejecuta([] { ListadoMayorConceptosGastos(); },
                               [&] { guardado = VistaPreliminar->GuardaComoPDF(pdf); });
    ASSERT_EQ(m.veces, 1);
    ASSERT_TRUE(guardado);

    const QString info = Programa("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2"))) << info.toStdString();
    // -layout keeps the columns of the page in place and the final dash sends the text to standard
    // output.
    const QString texto = Programa("pdftotext", {"-layout", pdf, "-"});
    // On the first line, 15.230,40 - 1.250 - 384,12 leaves 13.596,28 before the refund. Net
    // spending is 1.250 + 384,12 - 96,50 = 1.537,62. The transfer lowers its credit to 14.730,40
    // and raises the second line from 1.500 to 2.000,00.
    for (const char* esperado : {"AYUNTAMIENTO DE VILLAPRUEBA DEL CAMPO", "P4712345A", "VALLADOLID",
                                 "MAYOR DE CONCEPTOS DEL PRESUPUESTO DE GASTOS", "AGRUPACIÓN DE PRESUPUESTO CORRIENTE",
                                 "221.00 Energía eléctrica", "SALDO INICIAL A 1 DE ENERO DE 2024", "SUMA TOTAL",
                                 "15.230,40", "13.596,28", "14.730,40", "1.537,62", "96,50", "-96,50", "Página 1",
                                 "Página 2", "226.01 Atenciones protocolarias y representativas", "2.000,00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    // pdftotext ends each page with a form feed, so two of them mean exactly two pages.
    EXPECT_EQ(texto.count(u'\f'), 2);

    const QImage imagen = PrimeraPaginaPng(pdf, anio.carpeta(""), "TM_IMAGEN_MAYOR_GASTOS");
    // A null image measures 0 by 0; stopping here keeps a failed rendering from being reported as
    // a wrong orientation.
    ASSERT_FALSE(imagen.isNull());
    EXPECT_LT(imagen.width(), imagen.height());   // portrait
}

} // namespace
