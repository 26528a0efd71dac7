// The expense liquidation saved as PDF from the preview, read back with
// poppler's tools. With TM_IMAGEN_LIQUIDACION set, the PNG of its first page
// is also copied there (the picture in docs/img is made this way).
#include "Vista.h"

#include "core/print/ShwPreview.h"
#include "reports/prnLiquidacionPpto.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {


TEST(LiquidacionPdf, SeGuardaDesdeLaVistaYSeLeeConSusCifras)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "poppler-utils no está instalado";
    AnioPrueba anio;
    EjercicioDeGastos(anio);
    const QString pdf = anio.carpeta("liquidacion.pdf");
    bool guardado = false;
    const Mostrado m = Ejecuta([] { ListaLiquidacionGastos(true); },
                                 [&] { guardado = VistaPreliminar->GuardaComoPDF(pdf); });
    ASSERT_EQ(m.veces, 1);
    ASSERT_TRUE(guardado);
    ASSERT_TRUE(QFile::exists(pdf));

    const QString info = Programa("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+4"))) << info.toStdString();

    const QString texto = Programa("pdftotext", {"-layout", pdf, "-"});
    for (const char* esperado : {"AYUNTAMIENTO DE VILLAPRUEBA DEL CAMPO", "P4712345A", "VALLADOLID", "CASTILLA Y LEÓN",
                                 "Entidad Local:", "Ejercicio:", "2024",
                                 "1.1. LIQUIDACIÓN DEL PRESUPUESTO DE GASTOS - POR PARTIDAS PRESUPUESTARIAS",
                                 "Sueldos del Grupo A1", "Energía eléctrica", "1.120.00", "9.226.01",
                                 "TOTAL PRESUPUESTO", "13.600,00", "1.850,00", "1.960,00",
                                 "14.400,00", "10.220,00", "2.220,00",
                                 "SERVICIOS PÚBLICOS BÁSICOS", "GASTOS DE PERSONAL"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    EXPECT_EQ(texto.count(u'\f'), 4);

    // The picture of the first page.
    const QImage imagen = PrimeraPaginaPng(pdf, anio.carpeta(""), "TM_IMAGEN_LIQUIDACION");
    ASSERT_FALSE(imagen.isNull());
    EXPECT_GT(imagen.width(), imagen.height());   // landscape
    EXPECT_NEAR(imagen.width(), 297 / 25.4 * 60, 2);
}

} // namespace
