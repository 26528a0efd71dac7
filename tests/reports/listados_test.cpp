// The listings of the credit modifications and of the control of a project:
// the figures of a small year added up by hand, the page breaks, golden
// dumps in tests/golden/listados/ and one page saved as PDF.
#include "Vista.h"
#include "common/Golden.h"

#include "books/prnListados.h"
#include "core/services/Comandos.h"
#include "core/services/Formas.h"
#include "core/print/ShwPreview.h"
#include "core/forms/ModeloTabla.h"
#include "masterdata/ShwTablas.h"
#include "platform/values/Fecha.h"
#include "core/print/prnComunes.h"
#include "reports/prnLiquidacionPpto.h"

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

using Apunte = AnioPrueba::Apunte;

const QString kA = ClavePartidaGastos("1", "221", "221.00");   // with credit
const QString kC = ClavePartidaGastos("1", "622", "622.00");   // with credit
const QString kD = ClavePartidaGastos("3", "131", "131.00");   // nets to zero
const QString kE = ClavePartidaGastos("4", "609", "609.00");   // without credit
const QString kB = ClavePartidaGastos("9", "226", "226.01");   // without credit
const QString kI = ClavePartidaIngresos("870", "870.00");

void Mc(const char* op, const QString& partida, const QString& partida2, const char* importe)
{
    Apunte a;
    a.operacion = op;
    a.partida = partida;
    a.importeA = importe;
    a.partida2 = partida2;
    AnioPrueba::anota(a);
}

// A transfer from A to B, an enlargement of C, a line whose increase and
// cancellation net to zero, and a line without credit moved by every kind
// of financed modification and a cancellation.
void Modificaciones(AnioPrueba& anio)
{
    anio.gasto("1", "221.00", "Energía eléctrica", "3000");
    anio.gasto("1", "622.00", "Edificios y otras construcciones", "10000");
    anio.gasto("3", "131.00", "Laboral temporal", "500");
    anio.gasto("4", "609.00", "Otras inversiones nuevas en infraestructuras y bienes destinados al uso general",
               "0");
    anio.gasto("9", "226.01", "Atenciones protocolarias y representativas", "0");
    anio.gasto("9", "227.00", "Limpieza y aseo", "800");   // never modified
    anio.ingreso("870.00", "Remanente de tesorería", "0");
    Mc("MCTRFCR", kA, kB, "500");
    Mc("MCMCAMC", kI, kC, "200");
    Mc("MCMCGCI", kI, kD, "100");
    Mc("MCBAJAS", kD, "", "100");
    Mc("MCMCRTE", kI, kE, "1000,5");
    Mc("MCMCNMI", kI, kE, "250");
    Mc("MCBAJAS", kE, "", "50,25");
}

Mostrado EjecutaModificaciones()
{
    bool ejecutado = false;
    const Mostrado m = Ejecuta([&] { ejecutado = EjecutaComando("ModificacionesdeCrdito2Click"); });
    EXPECT_TRUE(ejecutado);
    EXPECT_EQ(m.veces, 1);
    EXPECT_EQ(m.titulo, QStringLiteral("Modificaciones de Crédito"));
    EXPECT_TRUE(m.apaisado);
    EXPECT_EQ(VistaPreliminar->Visor->orientation(), QPageLayout::Portrait);
    return m;
}

// The texts of a row at the columns of the listing, "" where blank.
QStringList ColumnasModificacion(const PreviewPage& p, int y)
{
    QStringList r{TextoEn(p, 18, y)};
    for (int x = 121; x <= 281; x += 20)
        r << TextoEn(p, x, y);
    return r;
}

TEST(ModificacionesCredito, CadaClaseEnSuColumnaYElTotalNeto)
{
    AnioPrueba anio;
    Modificaciones(anio);
    EjecutaModificaciones();
    ASSERT_EQ(Paginas(), 1);
    const PreviewPage& p = Pagina(0);
    // PARTIDA, EXTRAORD., SUPLEMENTOS, AMPLIACIONES, POSITIVAS, NEGATIVAS,
    // REMANENTES, GENERADOS, BAJAS, TOTAL. Line D nets to zero: not listed;
    // the extraordinary credits and supplements stay out of TOTAL.
    const QStringList esperado[] = {
        {"1.221.00", "", "", "", "", "500,00", "", "", "", "-500,00"},
        {"1.622.00", "", "200,00", "200,00", "", "", "", "", "", "200,00"},
        {"4.609.00", "1.250,50", "", "", "", "", "1.000,50", "250,00", "50,25", "1.200,25"},
        {"9.226.01", "500,00", "", "", "500,00", "", "", "", "", "500,00"},
        {"", "", "", "", "", "", "", "", "", ""},
    };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ColumnasModificacion(p, 65 + 4 * i), esperado[i]) << "fila " << i;
    EXPECT_FALSE(Contiene(p, QStringLiteral("3.131.00")));
    EXPECT_FALSE(Contiene(p, QStringLiteral("9.227.00")));
    EXPECT_FALSE(Contiene(p, QStringLiteral("0,00")));
    EXPECT_EQ(AnioPrueba::cifrasGastos("3", "131.00").value(0), QStringLiteral("0"));
    EXPECT_TRUE(golden::Coincide(QStringLiteral("listados/modificaciones.txt"), golden::Volcado(*VistaPreliminar->Visor)));
}

// Twenty-six lines a page; the 27th opens page 2 at the first row.
TEST(ModificacionesCredito, VeintisieteLineasSonDosPaginas)
{
    AnioPrueba anio;
    {
        AnioPrueba::Relleno relleno;
        for (int i = 0; i < 27; ++i) {
            const QString sub = QStringLiteral("%1.00").arg(200 + i);
            anio.gasto("2", sub, QStringLiteral("Linea %1").arg(i), "100");
            Mc("MCMCAMC", kI, ClavePartidaGastos("2", sub.left(3), sub), "10");
        }
        relleno.termina();
    }
    EjecutaModificaciones();
    ASSERT_EQ(Paginas(), 2);
    EXPECT_EQ(TextoEn(Pagina(0), 18, 165), QStringLiteral("2.225.00"));
    EXPECT_EQ(TextoEn(Pagina(1), 18, 65), QStringLiteral("2.226.00"));
    EXPECT_EQ(TextoEn(Pagina(1), 281, 65), QStringLiteral("10,00"));
    EXPECT_TRUE(TextoEn(Pagina(1), 18, 69).isEmpty());
    EXPECT_TRUE(Contiene(Pagina(1), QStringLiteral("MODIFICACIONES DE CRÉDITO")));
}

TEST(ModificacionesCredito, SinModificacionesUnaPaginaConElMarco)
{
    AnioPrueba anio;
    anio.gasto("1", "221.00", "Energía eléctrica", "3000");
    EjecutaModificaciones();
    ASSERT_EQ(Paginas(), 1);
    EXPECT_TRUE(golden::Coincide(QStringLiteral("listados/modificaciones_vacio.txt"),
                                 golden::Volcado(*VistaPreliminar->Visor)));
}

// Landscape on paper: the headings and figures of the narrow columns fit.
// With TM_IMAGEN_MODIFICACIONES (TM_PDF_MODIFICACIONES) set, the PNG (the
// PDF) of the page is copied there.
TEST(ModificacionesCredito, SeGuardaComoPdf)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "poppler-utils no está instalado";
    AnioPrueba anio;
    Modificaciones(anio);
    const QString pdf = anio.carpeta("modificaciones.pdf");
    bool guardado = false;
    Ejecuta(ListadoModificacionesCredito, [&] { guardado = VistaPreliminar->GuardaComoPDF(pdf); });
    ASSERT_TRUE(guardado);
    if (qEnvironmentVariableIsSet("TM_PDF_MODIFICACIONES"))
        QFile::copy(pdf, qEnvironmentVariable("TM_PDF_MODIFICACIONES"));
    const QString texto = Programa("pdftotext", {"-layout", pdf, "-"});
    for (const char* esperado : {"MODIFICACIONES DE CRÉDITO", "TRANSFERENCIAS DE", "POR INGRESOS",
                                 "1.250,50", "1.200,25", "-500,00", "Energía eléctrica"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    const QImage imagen = PrimeraPaginaPng(pdf, anio.carpeta(""), "TM_IMAGEN_MODIFICACIONES");
    ASSERT_FALSE(imagen.isNull());
    EXPECT_GT(imagen.width(), imagen.height());
}

// ---------------------------------------------------------------------------
// Project control

const char* const kProyecto = "0000000001";

void Movimiento(const char* op, const char* fecha, const char* a, const char* b,
                const char* proyecto = kProyecto, const char* tesoreria = "5710000001",
                const char* descripcion = nullptr)
{
    Apunte m;
    m.operacion = op;
    m.importeA = a;
    m.importeB = b;
    m.fecha = QString::fromLatin1(fecha);
    m.descripcion = descripcion ? QString::fromUtf8(descripcion) : QStringLiteral("%1 de %2").arg(op, fecha);
    m.campos = {{"PROYECTO", proyecto}, {"TESORERIA", tesoreria}};
    AnioPrueba::anota(m);
}

// Period 01/02 to 31/03: two rows before it, one on Desde, a recognition
// without treasury, a commitment the classification ignores, another
// project's payment and a payment after Hasta. Payments outweigh receipts.
void Proyectos(AnioPrueba&)
{
    AnioPrueba::fila("PROYECTO", {{"CODIGO", kProyecto}, {"NOMBRE", "URBANIZACIÓN DE LA PLAZA MAYOR"}});
    AnioPrueba::fila("PROYECTO", {{"CODIGO", "0000000002"}, {"NOMBRE", "CENTRO SOCIAL"}});
    Movimiento("PCTEIRC", "10/01/2024", "2000", "2000");
    Movimiento("PCTEGPO", "20/01/2024", "0", "300");
    Movimiento("PCDOIRD", "01/02/2024", "100", "0", kProyecto, "5700000000",
               "Cobro de la subvención provincial de 2023 para la urbanización de la plaza mayor");
    Movimiento("PCTEGRO", "05/02/2024", "5000", "0", kProyecto, "");
    Movimiento("PCTEGPO", "05/02/2024", "0", "55", "0000000002");
    Movimiento("PCTEGPO", "10/02/2024", "0", "1250,75");
    Movimiento("PCTEGCO", "12/02/2024", "999", "0");
    Movimiento("PCTEICD", "01/03/2024", "0", "400");
    Movimiento("NPGASTO", "31/03/2024", "2000", "0");
    Movimiento("PCTEGPO", "01/04/2024", "0", "700");
}

// The picker's answer: the row of `codigo` chosen, or cancelled ("").
class EligeProyecto {
public:
    explicit EligeProyecto(QString codigo) : codigo_(std::move(codigo))
    {
        previo_ = EstableceManejadorModal([this](QDialog* d) {
            tipo = MuestraTablas->Tipo;
            d->show();
            QApplication::processEvents();
            int r = QDialog::Rejected;
            auto* m = MuestraTablas.get();
            for (int i = 0; !codigo_.isEmpty() && i < m->Modelo()->rowCount(); ++i)
                if (m->Modelo()->Valor(i, 0) == codigo_) {
                    m->Browse->setCurrentIndex(m->Browse->model()->index(i, 0));
                    r = QDialog::Accepted;
                }
            d->done(r);
            return r;
        });
    }
    ~EligeProyecto() { EstableceManejadorModal(previo_); }
    QString tipo;

private:
    QString codigo_;
    ManejadorModal previo_;
};

TEST(ControlProyectos, SaldosAnterioresMovimientosDelPeriodoYTotal)
{
    AnioPrueba anio;
    Proyectos(anio);
    anio.ui.fechas.push_back(QPair<QString, QString>("01/02/2024", "31/03/2024"));
    EligeProyecto elige(QString::fromLatin1(kProyecto));
    bool ejecutado = false;
    // With TM_PDF_PROYECTO set, the page is saved there as PDF to be looked at.
    const Mostrado m = Ejecuta([&] { ejecutado = EjecutaComando("Proyectos2Click"); }, [] {
        if (qEnvironmentVariableIsSet("TM_PDF_PROYECTO"))
            VistaPreliminar->GuardaComoPDF(qEnvironmentVariable("TM_PDF_PROYECTO"));
    });
    ASSERT_TRUE(ejecutado);
    EXPECT_EQ(m.veces, 1);
    EXPECT_EQ(m.titulo, QStringLiteral("Control de Proyectos"));
    EXPECT_FALSE(m.apaisado);
    EXPECT_EQ(elige.tipo, QStringLiteral("P"));
    ASSERT_EQ(anio.ui.fechasPedidas.size(), 1);
    const PeticionFechas& f = anio.ui.fechasPedidas.front();
    EXPECT_EQ(f.titulo, QStringLiteral("Seleccione Fechas"));
    EXPECT_EQ(f.etiqueta1, QStringLiteral("Desde fecha:"));
    EXPECT_EQ(f.etiqueta2, QStringLiteral("Hasta fecha:"));
    EXPECT_EQ(f.fecha1, QStringLiteral("01/01/2024"));
    EXPECT_EQ(f.fecha2, QStringLiteral("31/12/2024"));
    EXPECT_TRUE(f.validaEjercicio);
    EXPECT_EQ(f.ejercicio, QStringLiteral("2024"));

    ASSERT_EQ(Paginas(), 1);
    const PreviewPage& p = Pagina(0);
    EXPECT_EQ(TextoEn(p, 15, 45), QStringLiteral("URBANIZACIÓN DE LA PLAZA MAYOR"));
    EXPECT_EQ(TextoEn(p, 15, 50), QStringLiteral("Desde 01/02/2024 Hasta: 31/03/2024"));
    // Earlier sums; the row dated Desde is in; the recognition, the
    // commitment, the other project and the row after Hasta are not.
    EXPECT_EQ(FilaEn(p, 66), (QStringList{"SALDOS ANTERIORES...", "2.000,00", "300,00", "1.700,00"}));
    EXPECT_EQ(FilaEn(p, 70).mid(0, 1), QStringList{"01/02/2024"});
    EXPECT_EQ(FilaEn(p, 70).mid(2), (QStringList{"100,00", "1.800,00"}));
    EXPECT_EQ(FilaEn(p, 74), (QStringList{"10/02/2024", "PCTEGPO de 10/02/2024", "1.250,75", "549,25"}));
    EXPECT_EQ(FilaEn(p, 78), (QStringList{"01/03/2024", "PCTEICD de 01/03/2024", "400,00", "949,25"}));
    EXPECT_EQ(FilaEn(p, 82), (QStringList{"31/03/2024", "NPGASTO de 31/03/2024", "2.000,00", "-1.050,75"}));
    EXPECT_TRUE(FilaEn(p, 86).isEmpty());
    EXPECT_EQ(FilaEn(p, 269), (QStringList{"TOTAL", "2.500,00", "3.550,75", "-1.050,75"}));
    EXPECT_FALSE(Contiene(p, QStringLiteral("999,00")));
    EXPECT_FALSE(Contiene(p, QStringLiteral("55,00")));
    EXPECT_TRUE(golden::Coincide(QStringLiteral("listados/proyecto.txt"), golden::Volcado(*VistaPreliminar->Visor)));
}

TEST(ControlProyectos, DialogoOSelectorCanceladoNoImprime)
{
    AnioPrueba anio;
    Proyectos(anio);
    for (bool fechas : {false, true}) {
        SCOPED_TRACE(fechas ? "selector cancelado" : "fechas canceladas");
        if (fechas)
            anio.ui.fechas.push_back(QPair<QString, QString>("01/01/2024", "31/12/2024"));
        else
            anio.ui.fechas.push_back(std::nullopt);
        EligeProyecto elige{QString()};
        const Mostrado m = Ejecuta([] { EjecutaComando("Proyectos2Click"); });
        EXPECT_EQ(m.veces, 0);
        EXPECT_EQ(elige.tipo, fechas ? QStringLiteral("P") : QString());
    }
}

// From 01/01 the earlier sums are zeros; a period the project never moved
// in prints one page with the earlier sums only.
TEST(ControlProyectos, PeriodoSinMovimientos)
{
    const struct {
        const char* desde;
        const char* hasta;
        QStringList anteriores, total;
    } casos[] = {
        {"01/01/2024", "05/01/2024", {"SALDOS ANTERIORES...", "0,00", "0,00", "0,00"}, {"TOTAL", "0,00", "0,00", "0,00"}},
        {"01/05/2024", "31/12/2024", {"SALDOS ANTERIORES...", "2.500,00", "4.250,75", "-1.750,75"},
         {"TOTAL", "2.500,00", "4.250,75", "-1.750,75"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.desde);
        AnioPrueba anio;
        Proyectos(anio);
        TEjecucionListado listado(QString(), false);
        listado.Comienza(QStringLiteral("Control de Proyectos"), false);
        ImprimeControlProyecto(QString::fromLatin1(kProyecto), QStringLiteral("URBANIZACIÓN"),
                               Fecha::desdeTexto(c.desde), Fecha::desdeTexto(c.hasta));
        listado.Termina();
        ASSERT_EQ(Paginas(), 1);
        EXPECT_EQ(FilaEn(Pagina(0), 66), c.anteriores);
        EXPECT_TRUE(FilaEn(Pagina(0), 70).isEmpty());
        EXPECT_EQ(FilaEn(Pagina(0), 269), c.total);
    }
}

// 32 rows a page (y 70 to 194); the 33rd opens page 2, whose first line
// carries the sums so far, and each foot the running sums.
TEST(ControlProyectos, LaFila33AbrePaginaConLasSumasArrastradas)
{
    AnioPrueba anio;
    {
        AnioPrueba::Relleno relleno;
        Movimiento("PCTEIRC", "02/01/2024", "0", "1000");   // before the period
        for (int i = 0; i < 33; ++i)
            Movimiento("PCTEGPO", "15/06/2024", "0", "10");
        relleno.termina();
    }
    TEjecucionListado listado(QString(), false);
    listado.Comienza(QStringLiteral("Control de Proyectos"), false);
    ImprimeControlProyecto(QString::fromLatin1(kProyecto), QStringLiteral("P"), Fecha::desdeTexto("01/02/2024"),
                           Fecha::desdeTexto("31/12/2024"));
    listado.Termina();
    ASSERT_EQ(Paginas(), 2);
    const PreviewPage& p1 = Pagina(0);
    const PreviewPage& p2 = Pagina(1);
    EXPECT_EQ(TextoEn(p1, 194, 194), QStringLiteral("680,00"));
    EXPECT_EQ(FilaEn(p1, 269), (QStringList{"TOTAL", "1.000,00", "320,00", "680,00"}));
    EXPECT_EQ(TextoEn(p1, 195, 277), QStringLiteral("Página: 1"));
    EXPECT_EQ(FilaEn(p2, 66), (QStringList{"SALDOS ANTERIORES...", "1.000,00", "320,00", "680,00"}));
    EXPECT_EQ(TextoEn(p2, 194, 70), QStringLiteral("670,00"));
    EXPECT_TRUE(FilaEn(p2, 74).isEmpty());
    EXPECT_EQ(FilaEn(p2, 269), (QStringList{"TOTAL", "1.000,00", "330,00", "670,00"}));
    EXPECT_EQ(TextoEn(p2, 195, 277), QStringLiteral("Página: 2"));
}

} // namespace
