// A payment order and a transfer order saved as PDF from the preview, read
// back with poppler's tools. With TM_IMAGEN_DOCUMENTO set, the PNG of the
// payment order's page is also copied there (the picture in docs/img).
#include "Documentos.h"

#include "engine/Globales.h"
#include "core/print/ShwPreview.h"
#include "engine/Operaciones.h"
#include "reports/PrnDocumentos.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// The document `imprime` shows, saved from the preview, as text.
QString ComoPdf(const QString& pdf, const std::function<void()>& imprime)
{
    bool guardado = false;
    const Mostrado m = Ejecuta(imprime, [&] { guardado = VistaPreliminar->GuardaComoPDF(pdf); });
    if (m.veces != 1 || !guardado || !QFile::exists(pdf))
        return "<no guardado>";
    const QString info = Programa("pdfinfo", {pdf});
    if (!info.contains(QRegularExpression("Pages:\\s+1")) || !info.contains("A4"))
        return "<no es una página A4>" + info;
    return Programa("pdftotext", {"-layout", pdf, "-"});
}

TEST(DocumentosPdf, OrdenDePagoYDeTransferencia)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "poppler-utils no está instalado";
    AnioDocumentos anio;
    const int r = anio.entrada("PCTEGRP", "1234,56", "0", "0", "0", "0",
                               {{"TESORERIA", Banco}, {"TIPOPAGO", "2"}, {"DESCRIPCION", "FACTURA DE LUZ DE ENERO"}},
                               "05/03/2024");
    const QString pago = anio.carpeta("pago.pdf");
    const QString texto = ComoPdf(pago, [&] { ImprimePagoCorriente(r); });
    for (const QString& esperado :
         {Entidad, CifEntidad, Provincia, Comunidad, QString("MANDAMIENTO DE PAGO"), QString("1.234,56"),
          QString("MIL DOSCIENTOS TREINTA Y CUATRO EUROS CON CINCUENTA Y SEIS CÉNTIMOS"),
          QString("Energía eléctrica"), QString("TRANSFERENCIA BANCARIA"), QString("asiento nº: 0001")})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();

    anio.sql("UPDATE ASIENTOS SET IMPORTEB = '1234,56' WHERE REGISTRO = ?", {r});
    const QString orden = anio.carpeta("orden.pdf");
    const QString textoOrden =
        ComoPdf(orden, [&] { ImprimeOrdenTransferencia(r, BuscaCCCTercero(Tercero), Banco, "2"); });
    for (const QString& esperado :
         {Entidad, QString("ORDEN DE TRANSFERENCIA"), QString("1.234,56"), QString("C.C.C.: 21000001110123456789"),
          QString("MIL DOSCIENTOS TREINTA Y CUATRO EUROS CON CINCUENTA Y SEIS CÉNTIMOS"),
          QString("5 de marzo de 2024")})
        EXPECT_TRUE(textoOrden.contains(esperado)) << esperado.toStdString() << "\n" << textoOrden.toStdString();

    // The picture of the payment order.
    const QImage imagen = PrimeraPaginaPng(pago, anio.carpeta(""), "TM_IMAGEN_DOCUMENTO");
    ASSERT_FALSE(imagen.isNull());
    EXPECT_LT(imagen.width(), imagen.height());   // portrait
}

} // namespace
