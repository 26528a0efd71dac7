// The VAT books and the listings of receipts and payments made: golden page
// dumps (tests/golden/iva/), the figures of their rules (base worked back
// from the VAT, refunds negative, skipped rows, the treasury amount of each
// operation), page breaks with running totals, the certificate, and the
// menu commands.
#include "Vista.h"
#include "common/Golden.h"

#include "books/prnLibrosIVA.h"
#include "books/prnRelacionesCobrosPagos.h"
#include "core/services/Comandos.h"
#include "core/print/ShwPreview.h"
#include "books/prnlibrobancos.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Entry number shared by Iva and Movimiento. Both increment it before writing, so the first row
// after a reset to 0 is entry 1. Whoever fills a year sets it to 0 first; otherwise the numbers
// would depend on which tests ran before.
int Registro = 0;

// A journal row as it stands.
void Iva(const char* op, const QDate& fecha, const char* iva, const char* tipo, const char* descripcion,
         const char* tercero = "", const char* partida2 = "")
{
    // The row goes straight into ASIENTOS with IMPORTEA and IMPORTEB at zero, so the base in the
    // books can come from nothing but the VAT and its rate.
    AnioPrueba::fila("ASIENTOS", {{"REGISTRO", ++Registro}, {"OPERACION", op}, {"FECHAA", fecha},
                                  {"IMPORTEIVA", iva}, {"TIPOIVA", tipo}, {"DESCRIPCION", descripcion},
                                  {"TERCERO", tercero}, {"PARTIDA2", partida2}, {"IMPORTEA", "0"}, {"IMPORTEB", "0"}});
}

// A journal row with a treasury account. Which of a and b counts depends on the operation: b for
// PCTEIRC, a for NPMVINT, the sum of both for PCTEGRD. An internal movement passes its second
// account as tercero.
void Movimiento(const char* op, const QDate& fecha, const QString& tesoreria, const char* a, const char* b,
                const char* descripcion, const char* tercero = "")
{
    AnioPrueba::fila("ASIENTOS", {{"REGISTRO", ++Registro}, {"OPERACION", op}, {"FECHAA", fecha},
                                  {"TESORERIA", tesoreria}, {"TERCERO", tercero}, {"IMPORTEA", a},
                                  {"IMPORTEB", b}, {"DESCRIPCION", descripcion}});
}

// Issued: 100 + 16 at 16 %, a refund of 100 + 7, 142,857.. + 10 at 7 %, a
// skipped non-budgetary income and a rate the forms never save; received:
// 200 + 42 at 21 %, a refund of 50 + 10,5, a skipped one on 4100. Rows
// that must not appear: a stored VAT of "0" and a code of neither book.
void Facturas(AnioPrueba&)
{
    // The rows below become entries 1 to 10 in the order written, and the tests expect some of
    // those numbers, such as entry 9 for the refund received. Insert new rows at the end or adjust
    // the expected numbers.
    Registro = 0;
    AnioPrueba::tercero("0000000001", "SUMINISTROS DEL CAMPO SL", "B47000001");
    AnioPrueba::tercero("0000000002", "ÁLVAREZ PÉREZ, ANA", "12345678Z");
    Iva("PCTEIRD", QDate(2024, 1, 15), "16", "16", "ALQUILER DEL BAR DE LAS PISCINAS", "0000000002");
    Iva("NPINGRE", QDate(2024, 2, 1), "21", "21", "IVA REPERCUTIDO DE LA CUOTA", "", "4400");
    Iva("PCTEIRC", QDate(2024, 3, 10), "10", "7", "VENTA DE PARCELA SOBRANTE", "0000000001");
    Iva("PCTEIDR", QDate(2024, 4, 5), "7", "7", "DEVOLUCION DE FIANZA DEL BAR", "0000000002");
    Iva("PCTEIRD", QDate(2024, 4, 20), "0", "16", "RECONOCIMIENTO SIN IVA");
    // Neither the rate nor the third party can be resolved: the rate is blank and 0000000009 is
    // not registered above. The row must still be printed with its VAT of 3.
    Iva("PCTEIRD", QDate(2024, 5, 2), "3", "", "TIPO EN BLANCO", "0000000009");
    Iva("PCTEGRO", QDate(2024, 2, 12), "42", "21", "REPARACION DEL ALUMBRADO PUBLICO DE LA PLAZA MAYOR",
        "0000000001");
    // PCTEGAO belongs to neither book although it has VAT, so it must take no row and use up no
    // number.
    Iva("PCTEGAO", QDate(2024, 3, 1), "21", "21", "ANULACION CON IVA");
    Iva("PCTEGRE", QDate(2024, 6, 30), "10,5", "21", "REINTEGRO DE PAGO DUPLICADO", "0000000001");
    Iva("NPGASTO", QDate(2024, 7, 1), "5", "21", "IVA SOPORTADO", "", "4100");
}

// Receipts and payments through the cash account and a bank, one through
// the formalisation account, an internal movement and rows outside the dates.
void Relaciones(AnioPrueba& anio)
{
    // Receipts inside the dates come to 1.200 + 34,50 + 200 = 1.434,50 and payments to 450,75 +
    // 200 + 1.035,20 = 1.685,95. The internal movement of 200 is in both sums.
    Registro = 0;
    AnioPrueba::tesoreria("5710000001", "BANCO DEL CAMPO");
    AnioPrueba::tercero("0000000001", "SUMINISTROS DEL CAMPO SL");
    Movimiento("PCTEIRC", QDate(2024, 2, 10), "5710000001", "0", "1200", "PARTICIPACION EN TRIBUTOS");
    Movimiento("PCTEGRD", QDate(2024, 3, 1), CuentaCaja, "30", "4,5", "REINTEGRO DE DEUDA");
    Movimiento("NPMVINT", QDate(2024, 4, 1), CuentaCaja, "200", "0", "PROVISION DE CAJA", "5710000001");
    Movimiento("PCTEIRC", QDate(2024, 5, 1), CuentaFormalizacion, "0", "80", "COMPENSACION");
    Movimiento("PCTEIRC", QDate(2023, 12, 31), "5710000001", "0", "99", "DEL AÑO ANTERIOR");
    Movimiento("PCTEGRP", QDate(2024, 2, 20), "5710000001", "500", "450,75", "SUMINISTRO ELECTRICO", "0000000001");
    Movimiento("PCTEGPD", QDate(2024, 6, 30), "5710000001", "1000", "35,2", "AMORTIZACION E INTERESES");
    Movimiento("PCTEGPO", QDate(2024, 7, 1), CuentaFormalizacion, "0", "80", "COMPENSACION");
    Movimiento("PCTEGRO", QDate(2024, 7, 2), "5710000001", "300", "0", "RECONOCIMIENTO SIN PAGO");
    // Queues the answer to the dates dialog of one listing. A test that runs a second listing has
    // to queue another pair.
    anio.ui.fechas.push_back(QPair<QString, QString>("01/01/2024", "31/12/2024"));
}

// The certificate's paragraphs as the wrapped lines drawn in its box, joined by blanks.
QString Diligencia(const PreviewPage& pagina)
{
    // Works on the text form of the page: a line must hold "en 270.00" but not "en 270.00 140.00",
    // and what follows its first bar is kept, later bars included. If the dump format or the box
    // width changes, this finds nothing and the tests that use it fail.
    QStringList partes;
    for (const QString& l : golden::Lineas(pagina, 1))
        if (l.contains(QStringLiteral("en 270.00")) && !l.contains(QStringLiteral("en 270.00 140.00")))
            partes << l.section(QLatin1Char('|'), 1);
    return partes.join(QLatin1Char(' '));
}

// The listings take no arguments: those of receipts and payments get their period from the dates
// dialog, whose answer the fixture has queued in anio.ui.
struct CasoGolden {
    const char* nombre;   // tests/golden/iva/<nombre>.txt
    void (*prepara)(AnioPrueba&);
    void (*listado)();
    const char* titulo;
    friend void PrintTo(const CasoGolden& c, std::ostream* os) { *os << c.nombre; }
};

// Both books run on the same invoices and both listings on the same movements, so a row that slips
// into the wrong one shows up as a difference from its dump.
const CasoGolden casos[] = {
    {"emitidas", Facturas, ListadoLibroFacturasEmitidas, "Libro de Facturas Emitidas"},
    {"recibidas", Facturas, ListadoLibroFacturasRecibidas, "Libro de Facturas Recibidas"},
    {"ingresos", Relaciones, ListadoRelacionIngresos, "Ingresos Realizados entre 01/01/2024 y 31/12/2024"},
    {"pagos", Relaciones, ListadoRelacionPagos, "Pagos Realizados entre 01/01/2024 y 31/12/2024"},
};

class IvaGolden : public ::testing::TestWithParam<CasoGolden> {};

TEST_P(IvaGolden, CoincideConSuVolcadoYVuelveAVertical)
{
    const CasoGolden& c = GetParam();
    AnioPrueba anio;
    c.prepara(anio);
    const Mostrado m = Ejecuta([&] { c.listado(); });
    ASSERT_EQ(m.veces, 1);
    EXPECT_EQ(m.titulo, QString::fromUtf8(c.titulo));
    // apaisado is what Ejecuta recorded of the preview while it was shown; the orientation on the
    // next line is what remains afterwards. A listing that left the viewer in landscape would pass
    // this check and fail the next.
    EXPECT_TRUE(m.apaisado);
    EXPECT_EQ(VistaPreliminar->Visor->orientation(), QPageLayout::Portrait);
    EXPECT_TRUE(golden::Coincide(QStringLiteral("iva/%1.txt").arg(QLatin1String(c.nombre)),
                                 golden::Volcado(*VistaPreliminar->Visor)));
}

INSTANTIATE_TEST_SUITE_P(Iva, IvaGolden, ::testing::ValuesIn(casos),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(LibrosIVA, BaseDesdeLaCuotaSignoYNumeracion)
{
    AnioPrueba anio;
    Facturas(anio);
    Ejecuta([] { ListadoLibroFacturasEmitidas(); });
    ASSERT_EQ(Paginas(), 1);
    const PreviewPage& p = Pagina(0);
    // N, entry, date, description, base, rate, VAT, total.
    EXPECT_EQ(FilaEn(p, 63), (QStringList{"1", "1", "15/01/2024", "ALQUILER DEL BAR DE LAS PISCINAS", "100,00",
                                          "16%", "16,00", "116,00"}));
    // Tax id and name go on a second line, 4 below the row at 63, which is why the rows are 8
    // apart.
    EXPECT_EQ(TextoEn(p, 61, 67), QStringLiteral("12345678Z ÁLVAREZ PÉREZ, ANA"));
    // The skipped 4400 row used up number 2.
    EXPECT_EQ(FilaEn(p, 71).mid(0, 2), (QStringList{"3", "3"}));
    // 10 x 100 / 7 = 142,857.., printed as 142,86; the total is rounded from 152,857.. and gives
    // 152,86.
    EXPECT_EQ(FilaEn(p, 71).mid(4), (QStringList{"142,86", "7%", "10,00", "152,86"}));
    // The refund is stored as a positive 7; the book turns the sign of base, VAT and total.
    EXPECT_EQ(FilaEn(p, 79).mid(4), (QStringList{"-100,00", "7%", "-7,00", "-107,00"}));
    // A rate that is not a number: base 0, the VAT still counts.
    EXPECT_EQ(FilaEn(p, 87).mid(4), (QStringList{"0,00", "%", "3,00", "3,00"}));
    // A fifth row would stand here. The entry with a stored VAT of "0" and the received invoices
    // must not reach this book.
    EXPECT_TRUE(FilaEn(p, 95).isEmpty());
    // 100 + 142,857142.. - 100 + 0 and 16 + 10 - 7 + 3.
    EXPECT_EQ(FilaEn(p, 195), (QStringList{"TOTAL", "142,86", "22,00", "164,86"}));

    // The second listing draws the preview anew, so page 0 is fetched again as r and p is not read
    // after this point.
    Ejecuta([] { ListadoLibroFacturasRecibidas(); });
    const PreviewPage& r = Pagina(0);
    EXPECT_EQ(FilaEn(r, 63).mid(4), (QStringList{"200,00", "21%", "42,00", "242,00"}));
    // Number 2 is entry 9: entry 8, the PCTEGAO, left no gap in the numbering, unlike the skipped
    // 4400 row of the issued book.
    EXPECT_EQ(FilaEn(r, 71).mid(0, 2), (QStringList{"2", "9"}));
    EXPECT_EQ(FilaEn(r, 71).mid(4), (QStringList{"-50,00", "21%", "-10,50", "-60,50"}));
    EXPECT_TRUE(FilaEn(r, 79).isEmpty());
    // 200 - 50 = 150 and 42 - 10,5 = 31,50, so the skipped VAT of 5 on 4100 is in neither sum.
    EXPECT_EQ(FilaEn(r, 195), (QStringList{"TOTAL", "150,00", "31,50", "181,50"}));
}

TEST(LibrosIVA, LaFila17AbreLaSegundaPaginaConLosTotalesAcumulados)
{
    AnioPrueba anio;
    {
        AnioPrueba::Relleno r;
        Registro = 0;
        // VAT of 21 at 21 % gives a base of 100 and a total of 121 a row, so the sums on a page
        // tell how many rows they hold.
        for (int i = 0; i < 17; ++i)
            Iva("PCTEIRD", QDate(2024, 1, 1).addDays(i), "21", "21", "CANON");
        r.termina();
    }
    Ejecuta([] { ListadoLibroFacturasEmitidas(); });
    ASSERT_EQ(Paginas(), 2);
    // Row 16 is the last of the page: 63 + 15 x 8 = 183.
    EXPECT_EQ(FilaEn(Pagina(0), 183).first(), QStringLiteral("16"));
    EXPECT_EQ(FilaEn(Pagina(0), 195), (QStringList{"TOTAL", "1.600,00", "336,00", "1.936,00"}));
    EXPECT_EQ(FilaEn(Pagina(1), 63).first(), QStringLiteral("17"));
    // The second page holds one row, but its total covers all 17: 17 x 100 = 1.700 and 17 x 21 =
    // 357.
    EXPECT_EQ(FilaEn(Pagina(1), 195), (QStringList{"TOTAL", "1.700,00", "357,00", "2.057,00"}));
}

TEST(LibrosIVA, BaseImponibleSinRedondeo)
{
    // 10 x 100 / 7 keeps its decimals here. The books add such bases and round the sum, so
    // rounding this early could move a total by a cent.
    EXPECT_EQ(FormatoNumero(BaseImponible(7, Importe::desdeEntero(10)), 6), QStringLiteral("142,857143"));
    // A rate of zero or below gives a base of 0 instead of a division by zero or a base of the
    // wrong sign.
    EXPECT_EQ(BaseImponible(0, Importe::desdeEntero(10)), 0);
    EXPECT_EQ(BaseImponible(-4, Importe::desdeEntero(10)), 0);
    // Blanks around the number are ignored, and text that is no number gives 0. With the rule
    // above, that is how a row with a blank rate gets a base of 0.
    EXPECT_EQ(TipoIVA(" 21 "), 21);
    EXPECT_EQ(TipoIVA("x"), 0);
    EXPECT_EQ(TipoIVA(""), 0);
}

TEST(RelacionesCobrosPagos, CadaOperacionCuentaSuImporteDeTesoreria)
{
    AnioPrueba anio;
    Relaciones(anio);
    Ejecuta([] { ListadoRelacionIngresos(); });
    // One page of rows and the certificate on a page of its own.
    ASSERT_EQ(Paginas(), 2);
    const PreviewPage& p = Pagina(0);
    EXPECT_EQ(FilaEn(p, 51), (QStringList{"10/02/2024", "PARTICIPACION EN TRIBUTOS", "BANCO DEL CAMPO", "1.200,00"}));
    EXPECT_EQ(FilaEn(p, 55).last(), QStringLiteral("34,50"));    // A + B
    EXPECT_EQ(FilaEn(p, 59).last(), QStringLiteral("200,00"));   // internal movement, IMPORTEA
    EXPECT_TRUE(FilaEn(p, 63).isEmpty());                       // formalisation and last year left out
    EXPECT_EQ(TextoEn(p, 286, 196), QStringLiteral("1.434,50"));

    // The first listing took the pair queued by Relaciones, so the second dialog needs its own
    // answer.
    anio.ui.fechas.push_back(QPair<QString, QString>("01/01/2024", "31/12/2024"));
    Ejecuta([] { ListadoRelacionPagos(); });
    const PreviewPage& q = Pagina(0);
    // PCTEGRP stores 500 and 450,75, and the listing takes the second. Payments also print the
    // third party, a column that the receipts lack.
    EXPECT_EQ(FilaEn(q, 51), (QStringList{"20/02/2024", "SUMINISTRO ELECTRICO", "SUMINISTROS DEL CAMPO SL",
                                          "BANCO DEL CAMPO", "450,75"}));
    EXPECT_EQ(FilaEn(q, 55).last(), QStringLiteral("200,00"));     // the same internal movement
    EXPECT_EQ(FilaEn(q, 59).last(), QStringLiteral("1.035,20"));   // amortisation plus interest
    // The recognised expense without a payment and the one through the formalisation account take
    // no row.
    EXPECT_TRUE(FilaEn(q, 63).isEmpty());
    EXPECT_EQ(TextoEn(q, 286, 196), QStringLiteral("1.685,95"));
}

TEST(RelacionesCobrosPagos, SinMovimientosUnaPaginaACeroYLaDiligencia)
{
    AnioPrueba anio;
    // The certificate names this entity as the place of issue, so it has to be set before the
    // listing runs.
    Entidad = QStringLiteral("AYUNTAMIENTO DE VILLAPRUEBA");
    anio.ui.fechas.push_back(QPair<QString, QString>("01/03/2024", "31/03/2024"));
    const Mostrado m = Ejecuta([] { ListadoRelacionPagos(); });
    ASSERT_EQ(m.veces, 1);
    EXPECT_EQ(m.titulo, QStringLiteral("Pagos Realizados entre 01/03/2024 y 31/03/2024"));
    ASSERT_EQ(Paginas(), 2);
    EXPECT_EQ(TextoEn(Pagina(0), 286, 196), QStringLiteral("0,00"));
    EXPECT_EQ(TextoEn(Pagina(1), 50, 50), QStringLiteral("DILIGENCIA:"));
    // The certificate is dated 31 December although the period ends in March. The amount in words
    // comes from ImporteEnLetras itself, so this comparison checks the text around it and not the
    // wording of the amount.
    EXPECT_EQ(Diligencia(Pagina(1)),
              QStringLiteral("En el presente documento quedan reflejados los pagos realizados por esta Entidad "
                             "entre el viernes, 1 de marzo de 2024 y el domingo, 31 de marzo de 2024, cuya suma "
                             "total asciende a la cantidad de ") +
                  ImporteEnLetras(Importe()) +
                  QStringLiteral(" ( 0,00 € ). Para los efectos oportunos, lo hago constar en AYUNTAMIENTO DE "
                                 "VILLAPRUEBA, en fecha martes, 31 de diciembre de 2024."));
    EXPECT_EQ(TextoEn(Pagina(1), 140, 130), QStringLiteral("El responsable de la contabilidad."));
}

TEST(RelacionesCobrosPagos, LaFila37AbrePaginaYLaDiligenciaEscribeElTotalComoCadaImporte)
{
    AnioPrueba anio;
    {
        AnioPrueba::Relleno r;
        Registro = 0;
        // 36 receipts of 34,25 and one of 1,5: 1.234,50 in all.
        for (int i = 0; i < 36; ++i)
            Movimiento("PCTEIRC", QDate(2024, 1, 1).addDays(i), CuentaCaja, "0", "34,25", "TASA");
        // A non-budgetary income counts IMPORTEA, so the 1,5 goes in the first amount, while the
        // 34,25 above goes in the second.
        Movimiento("NPINGRE", QDate(2024, 3, 1), CuentaCaja, "1,5", "0", "FIANZA");
        r.termina();
    }
    anio.ui.fechas.push_back(QPair<QString, QString>("01/01/2024", "31/12/2024"));
    Ejecuta([] { ListadoRelacionIngresos(); });
    // Two pages of rows, 36 and 1, and the certificate.
    ASSERT_EQ(Paginas(), 3);
    // Row 36 stands at 51 + 35 x 4 = 191 and is dated 35 days after 1 January. The total below it
    // is 36 x 34,25 = 1.233,00.
    EXPECT_EQ(FilaEn(Pagina(0), 191).first(), QStringLiteral("05/02/2024"));
    EXPECT_EQ(TextoEn(Pagina(0), 286, 196), QStringLiteral("1.233,00"));
    EXPECT_EQ(TextoEn(Pagina(1), 10, 40), QStringLiteral("Página: 2"));
    EXPECT_EQ(FilaEn(Pagina(1), 51).last(), QStringLiteral("1,50"));
    EXPECT_EQ(TextoEn(Pagina(1), 286, 196), QStringLiteral("1.234,50"));
    EXPECT_TRUE(Diligencia(Pagina(2)).contains(QStringLiteral("ingresos realizados")));
    EXPECT_TRUE(Diligencia(Pagina(2)).contains(QStringLiteral(" ( 1.234,50 € ).")));
}

TEST(RelacionesCobrosPagos, LasFechasCanceladasNoImprimenNada)
{
    AnioPrueba anio;
    // An empty optional is the answer of a user who cancels the dialog. The request is still
    // recorded, so the proposed dates, the whole year, can be checked below.
    anio.ui.fechas.push_back(std::nullopt);
    const Mostrado m = Ejecuta([] { ListadoRelacionIngresos(); });
    EXPECT_EQ(m.veces, 0);
    ASSERT_EQ(anio.ui.fechasPedidas.size(), 1);
    const PeticionFechas& p = anio.ui.fechasPedidas.front();
    EXPECT_EQ(p.titulo, QStringLiteral("Seleccione Fechas"));
    EXPECT_EQ(p.etiqueta1, QStringLiteral("Desde fecha:"));
    EXPECT_EQ(p.fecha1, QStringLiteral("01/01/2024"));
    EXPECT_EQ(p.fecha2, QStringLiteral("31/12/2024"));
    EXPECT_TRUE(p.validaEjercicio);
}

TEST(ComandosIVA, CadaOrdenDelMenuSacaSuListado)
{
    AnioPrueba anio;
    const struct { const char* manejador; const char* titulo; } ordenes[] = {
        {"LibrofacturasemitidasClick", "Libro de Facturas Emitidas"},
        {"LibrofacturasrecibidasClick", "Libro de Facturas Recibidas"},
        {"RelaciondeIngresosClick", "Ingresos Realizados entre 01/01/2024 y 31/12/2024"},
        {"RelaciondePagosClick", "Pagos Realizados entre 01/01/2024 y 31/12/2024"},
    };
    for (const auto& c : ordenes) {
        // The pair is queued for all four commands, though the two books ask for no dates. The
        // clear at the end of the loop drops an unused pair, so the next listing cannot pick up a
        // leftover answer.
        anio.ui.fechas.push_back(QPair<QString, QString>("01/01/2024", "31/12/2024"));
        ASSERT_TRUE(ComandoDisponible(c.manejador)) << c.manejador;
        const Mostrado m = Ejecuta([&] { EXPECT_TRUE(EjecutaComando(c.manejador)); });
        EXPECT_EQ(m.veces, 1) << c.manejador;
        EXPECT_EQ(m.titulo, c.titulo) << c.manejador;
        anio.ui.fechas.clear();
    }
}

TEST(LibrosIVAPdf, ElLibroEmitidoSeGuardaComoPdfApaisado)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "poppler-utils no está instalado";
    AnioPrueba anio;
    Facturas(anio);
    const QString pdf = anio.carpeta("emitidas.pdf");
    bool guardado = false;
    // The PDF is saved in the second callback of Ejecuta, not after it: once the listing is over
    // the viewer is back in portrait, and this book has to be saved in landscape.
    Ejecuta([] { ListadoLibroFacturasEmitidas(); }, [&] { guardado = VistaPreliminar->GuardaComoPDF(pdf); });
    ASSERT_TRUE(guardado);
    const QString texto = Programa("pdftotext", {"-layout", pdf, "-"});
    for (const char* esperado : {"LIBRO DE I.V.A.", "FACTURAS EMITIDAS", "142,86", "-107,00", "164,86"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    const QImage imagen = PrimeraPaginaPng(pdf, anio.carpeta(""), "TM_IMAGEN_LIBRO_IVA");
    ASSERT_FALSE(imagen.isNull());
    EXPECT_GT(imagen.width(), imagen.height());
}

TEST(RelacionesPdf, LaRelacionDePagosYSuDiligenciaSeGuardanComoPdf)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "poppler-utils no está instalado";
    AnioPrueba anio;
    Relaciones(anio);
    const QString pdf = anio.carpeta("pagos.pdf");
    bool guardado = false;
    Ejecuta([] { ListadoRelacionPagos(); }, [&] { guardado = VistaPreliminar->GuardaComoPDF(pdf); });
    ASSERT_TRUE(guardado);
    const QString texto = Programa("pdftotext", {"-layout", pdf, "-"});
    for (const char* esperado : {"PAGOS REALIZADOS ENTRE 01/01/2024 Y 31/12/2024", "SUMINISTROS DEL CAMPO SL",
                                 "1.685,95", "DILIGENCIA:", "El responsable de la contabilidad."})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    // pdftotext ends a page with a form feed, so two of them mean the listing page and the
    // certificate.
    EXPECT_EQ(texto.count(u'\f'), 2);
    const QImage imagen = PrimeraPaginaPng(pdf, anio.carpeta(""), "TM_IMAGEN_RELACION_PAGOS");
    ASSERT_FALSE(imagen.isNull());
    EXPECT_GT(imagen.width(), imagen.height());
}

} // namespace
