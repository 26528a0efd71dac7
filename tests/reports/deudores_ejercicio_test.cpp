// "DEUDORES DEL EJERCICIO" and "ACREEDORES DEL EJERCICIO": closed budgets by
// line, the current budget by line and the non-budgetary accounts of the
// listing's kind, with the pending-application accounts mirrored (golden
// dumps in tests/golden/ejercicio/).
#include "OrdenListado.h"
#include "common/Golden.h"

#include "core/services/Comandos.h"
#include "core/print/ShwPreview.h"
#include "platform/values/Errores.h"
#include "reports/prnDeudoresyAcreedores.h"
#include "reports/prnLiquidacionPpto.h"

#include <gtest/gtest.h>

namespace {

using Campos = QList<QPair<QString, QString>>;

// Posts an entry of a closed budget. The amount goes in the first of the five figures whatever the
// operation, and the year and the line's name travel in the entry itself. The fixture gives the
// name on the entry that opens a balance and leaves it empty on those that reduce it.
void Cerrado(const char* op, const QString& partida, const char* anio, const char* a, const char* nombre = "")
{
    anotaFila(op, partida, a, "0", "0", "0", "0", Campos{{"EJERCICIO", anio}, {"NOMBREPARTIDA", nombre}});
}

// Sets one side of a non-budgetary account. A column name cannot be bound as an SQL parameter, so
// it goes into the text and must be a real column, here DEBE or HABER; the amount and the code are
// bound. Being an UPDATE, it has no effect for a code that is not already in the table.
void Saldo(const char* codigo, const char* columna, const char* importe)
{
    AnioPrueba::sql(QStringLiteral("UPDATE SUBCONNP SET %1 = ? WHERE CODIGO = ?").arg(QLatin1String(columna)),
                    {QString::fromLatin1(importe), QString::fromLatin1(codigo)});
}

// Debtors: 200 + 600 (closed) + 600 (current) + 250 (4490) - 120 (5540) =
// 1.530,00. Creditors: 606 (closed) + 500 (current) + 300 (5600) + 45,50
// (4750) - 80 (5550) = 1.371,50.
void Ejercicio(AnioPrueba& anio)
{
    const QString i1 = anio.ingreso("113.00", "Impuesto sobre Bienes Inmuebles de naturaleza urbana", "0");
    const QString i2 = anio.ingreso("290.00", "Impuesto sobre Construcciones, Instalaciones y Obras", "0");
    const QString g1 = anio.gasto("1", "221.00", "Energía eléctrica", "3000");
    const QString g9 = anio.gasto("9", "226.01", "Atenciones protocolarias y representativas", "1000");

    // Closed income by year: 300 - 100 = 200 for 2022 and 1000 - 400 = 600 for 2023. On the
    // expense side 700 - 94 = 606.
    Cerrado("PCDOIAP", i2, "2022", "300", "ICIO 2022");
    Cerrado("PCDOIBD", i2, "2022", "100");
    Cerrado("PCDOIAP", i1, "2023", "1000", "IBI urbana 2023");
    Cerrado("PCDOIRD", i1, "2023", "400");
    Cerrado("PCDOIAP", i2, "2023", "50", "ICIO 2023");
    Cerrado("PCDOIRD", i2, "2023", "50");                 // collected: no row
    Cerrado("PCDOGAP", g1, "2023", "700", "Energía eléctrica 2023");
    Cerrado("PCDOGPO", g1, "2023", "94");

    // In the current budget the amount due goes in the first figure and what was collected or paid
    // in the second: 1000 - 400 = 600 to collect and 800 - 300 = 500 to pay.
    anotaFila("PCTEIRD", i1, "1000", "0");
    anotaFila("PCTEICD", i1, "0", "400");
    anotaFila("PCTEIRD", i2, "500", "0");
    anotaFila("PCTEICD", i2, "0", "500");                   // collected: no row
    anotaFila("PCTEGRO", g1, "800", "0");
    anotaFila("PCTEGPO", g1, "0", "300");
    anotaFila("PCTEGRO", g9, "200", "0");
    anotaFila("PCTEGPO", g9, "0", "200");                   // paid: no row

    Saldo("4490", "DEBE", "250");
    // Not zero as stored, but it rounds to 0,00 at two decimals, so this tells a test on the
    // rounded balance from one on the raw figure.
    Saldo("4400", "DEBE", "0,004");                          // 0,00: no row
    // 5550 gets a debit and 5540 a credit, so each is taken off the listing of the opposite kind:
    // 80 from the creditors and 120 from the debtors.
    Saldo("5550", "DEBE", "80");
    Saldo("5540", "HABER", "120");
    Saldo("5600", "HABER", "300");
    Saldo("4750", "HABER", "45,5");
}

void Nada(AnioPrueba&) {}

struct CasoGolden {
    const char* nombre;   // tests/golden/ejercicio/<nombre>.txt
    const char* manejador;
    const char* titulo;
    void (*prepara)(AnioPrueba&);
    const char* total;
    // GoogleTest finds this by argument lookup and prints the case's name in its messages instead
    // of the raw bytes of the struct.
    friend void PrintTo(const CasoGolden& c, std::ostream* os) { *os << c.nombre; }
};

// Each nombre is both the golden file's name and the test's name suffix, so it must be unique and
// keep to letters, digits and underscores.
const CasoGolden casos[] = {
    {"deudores", "Deudoresdelejercicio1Click", "Deudores del Ejercicio", Ejercicio, "1.530,00"},
    {"acreedores", "Acreedoresdelejercicio1Click", "Acreedores del Ejercicio", Ejercicio, "1.371,50"},
    {"deudores_vacio", "Deudoresdelejercicio1Click", "Deudores del Ejercicio", Nada, "0,00"},
};

class EjercicioGolden : public ::testing::TestWithParam<CasoGolden> {};

TEST_P(EjercicioGolden, SuOrdenDelMenuSacaElListado)
{
    const CasoGolden& c = GetParam();
    AnioPrueba anio;
    c.prepara(anio);
    EjecutaOrdenVertical(c.manejador, c.titulo);
    // The listing must fit on one page, because the foot read below is then the grand total and
    // not a carried one.
    ASSERT_EQ(Paginas(), 1);
    EXPECT_EQ(TextoEn(Pagina(0), 194, 269), QString::fromUtf8(c.total));
    EXPECT_TRUE(golden::Coincide(QStringLiteral("ejercicio/%1.txt").arg(QLatin1String(c.nombre)),
                                 golden::Volcado(*VistaPreliminar->Visor)));
}

INSTANTIATE_TEST_SUITE_P(Ejercicio, EjercicioGolden, ::testing::ValuesIn(casos),
                         [](const auto& info) { return std::string(info.param.nombre); });

// The pending-application accounts: left out on their own side, negated on
// the other; the entry also rewrites the stored figures it prints.
TEST(DeudoresEjercicio, CuentasPendientesDeAplicacion)
{
    // Both listings run on the same year, so the second also shows that the first did not disturb
    // the balances.
    AnioPrueba anio;
    Ejercicio(anio);
    Ejecuta(ListadoDeudores);
    // The whole row is compared, with the year, the code, the name and the negated amount, so a
    // right figure on another account does not count.
    QStringList fila5540 = {QStringLiteral("2024"), QStringLiteral("5540"),
                            QStringLiteral("Cobros pendientes de Aplicación"), QStringLiteral("-120,00")};
    bool hallada5540 = false;
    // Visits the 50 rows of a page, from y 67 to 263 in steps of 4. The unwanted accounts must be
    // absent from each of them, while the wanted row may be on whichever one.
    for (int y = 67; y <= 263; y += 4) {
        const QStringList f = FilaEn(Pagina(0), y);
        EXPECT_FALSE(f.contains(QStringLiteral("5550"))) << y;
        EXPECT_FALSE(f.contains(QStringLiteral("4400"))) << y;
        hallada5540 = hallada5540 || f == fila5540;
    }
    EXPECT_TRUE(hallada5540);
    // The 1000 posted for this line must now be in the stored figures of the budget, where the
    // listing wrote it.
    EXPECT_EQ(AnioPrueba::cifrasIngresos("113.00").value(1), QStringLiteral("1000"));

    Ejecuta(ListadoAcreedores);
    bool hallada5550 = false;
    for (int y = 67; y <= 263; y += 4) {
        const QStringList f = FilaEn(Pagina(0), y);
        EXPECT_FALSE(f.contains(QStringLiteral("5540"))) << y;
        hallada5550 = hallada5550 || (f.contains(QStringLiteral("5550")) && f.contains(QStringLiteral("-80,00")));
    }
    EXPECT_TRUE(hallada5550);
}

// 50 rows a page; the break is taken before a row is looked at, so the zero
// accounts after a full page open a page with only the grand total.
TEST(DeudoresEjercicio, CambioDePaginaYTotalArrastrado)
{
    // Just below, at and just above a full page. With 50 lines a second page opens with no rows,
    // and its total is still the 50,00 carried over.
    const struct {
        int lineas;
        int filasUltima;
        const char* total;
    } casos[] = {{49, 49, "49,00"}, {50, 0, "50,00"}, {51, 1, "51,00"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.lineas);
        AnioPrueba anio;
        {
            AnioPrueba::Relleno relleno;
            for (int i = 0; i < c.lineas; ++i) {
                // Each line needs its own concept, or the amounts would add up in one row. From
                // 300 to 350 they keep three digits.
                const QString concepto = QString::number(300 + i);
                Cerrado("PCDOIAP", ClavePartidaIngresos(concepto, concepto + ".00"), "2023", "1");
            }
            relleno.termina();
        }
        Ejecuta(ListadoDeudores);
        const int paginas = c.lineas < 50 ? 1 : 2;
        ASSERT_EQ(Paginas(), paginas);
        if (paginas == 2)
            EXPECT_EQ(TextoEn(Pagina(0), 194, 269), QStringLiteral("50,00"));
        const PreviewPage& ultima = Pagina(paginas - 1);
        EXPECT_EQ(TextoEn(ultima, 194, 269), QString::fromLatin1(c.total));
        int filas = 0;
        // Counts the rows by their amount at x 194. The total shares that column but sits at y
        // 269, past the end of the loop.
        for (int y = 67; y <= 263; y += 4)
            filas += TextoEn(ultima, 194, y).isEmpty() ? 0 : 1;
        EXPECT_EQ(filas, c.filasUltima);
    }
}

} // namespace

namespace {

// The figures are gathered under the listing's own wait window; an amount
// that is not a number stops the run with the conversion error, before the
// preview, and leaves no document half built.
TEST(DeudoresEjercicio, EsperaPropiaYFalloAntesDeLaVista)
{
    AnioPrueba anio;
    Ejecuta(ListadoAcreedores);
    // Checked before the second run, so the list holds just the window of the creditors listing;
    // an extra one would make the comparison fail.
    EXPECT_EQ(anio.ui.esperas, QStringList{QStringLiteral("Procesando|Calculando datos...")});

    // The entry is created with a valid amount and then spoiled by SQL, using the returned number
    // to touch that row alone.
    const int r = anotaFila("PCDOIAP", ClavePartidaIngresos("113", "113.00"), "0", "0", "0", "0", "0",
                            Campos{{"EJERCICIO", "2023"}});
    AnioPrueba::sql(QStringLiteral("UPDATE ASIENTOS SET IMPORTEA = 'cien' WHERE REGISTRO = ?"), {r});
    bool fallo = false;
    // The error is caught inside the lambda so that Ejecuta returns normally and m can tell that
    // no preview was shown.
    const Mostrado m = Ejecuta([&] {
        try {
            ListadoDeudores();
        } catch (const ErrorConversion& e) {
            // The message must quote the text that could not be converted; if nothing is thrown,
            // fallo stays false and the test fails.
            fallo = e.mensaje().contains(QStringLiteral("cien"));
        }
    });
    EXPECT_TRUE(fallo);
    EXPECT_EQ(m.veces, 0);
    // A document left open would spoil the next listing, which uses the same shared preview.
    EXPECT_FALSE(VistaPreliminar->Visor->isBuilding());
    EXPECT_EQ(VistaPreliminar->Visor->orientation(), QPageLayout::Portrait);
}

} // namespace
