// The financing deviation of an earmarked project.
#include "reports/prnRecursosAfectados.h"
#include "common/AnioPrueba.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

Importe I(const char* t) { return Importe::desdeTexto(QString::fromUtf8(t)); }

void linea(const QString& codigo, const QString& partida, const QString& prevision)
{
    AnioPrueba::fila("LAFECTADOS", {{"CODIGO", codigo}, {"PARTIDA", partida}, {"PCORRIENTE", prevision}});
}

void asignado(const QString& op, const QString& partida, const QString& importe, const QString& afectado)
{
    AnioPrueba::Apunte a;
    a.operacion = op;
    a.partida = partida;
    a.importeA = importe;
    a.campos = {{"AFECTADO", afectado}};
    AnioPrueba::anota(a);
}

} // namespace

TEST(Desviacion, CoefficientFromTheForecastsUnlessOneIsStored)
{
    struct Caso {
        const char* nombre;
        const char* previsionGastos;   // PCORRIENTE of the expense line
        long double coeficiente;       // on entry
        long double coeficienteSale;
        const char* desviacion;
    };
    // Income 100 planned; realised 40 income and 150 expense this year, 20
    // and 50 in earlier years: (1) = 60, (2) = 200.
    const Caso casos[] = {
        {"planned 100 / 400", "400", 0, 0.25L, "10"},
        {"nothing planned on expenses", "0", 0, 0, "60"},
        {"a stored coefficient stays", "400", 0.5L, 0.5L, "-40"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        AnioPrueba anio;
        const QString g = AnioPrueba::gasto("1", "221.00"), i = AnioPrueba::ingreso("450.00");
        linea("0000000001", i, "100");
        linea("0000000001", g, c.previsionGastos);
        asignado("PCTEIRD", i, "50", "0000000001");
        asignado("PCTEIDR", i, "10", "0000000001");   // refunds count against it
        asignado("PCTEGRO", g, "150", "0000000001");
        asignado("PCTEGRO", g, "999", "0000000002");  // another project's
        asignado("PCTEGRO", g, "999", "");            // unassigned
        Importe ingresos, gastos;
        long double coef = c.coeficiente;
        const Importe d = DesviacionAfectado("0000000001", ingresos, gastos, {I("20"), I("50")}, coef);
        EXPECT_EQ(ingresos, I("40"));
        EXPECT_EQ(gastos, I("150"));
        EXPECT_EQ(coef, c.coeficienteSale);
        EXPECT_EQ(d, I(c.desviacion));
    }
}

TEST(Desviacion, TotalsOverEveryProject)
{
    struct Proyecto {
        const char* ingresosAcum;
        const char* gastosAcum;
        const char* coeficiente;
    };
    struct Caso {
        const char* nombre;
        std::vector<Proyecto> proyectos;
        const char* exceso;
        const char* positivas;
        const char* negativas;
    };
    // No lines: each deviation is INGRESOSACUM - GASTOSACUM x COEFICIENTE.
    const Caso casos[] = {
        {"7.50, 2.25, -3.00 and an exact 0",
         {{"7,5", "0", "0"}, {"2,25", "0", "0"}, {"0", "6", "0,5"}, {"10", "20", "0,5"}},
         "9,75", "9,75", "3"},
        // Two halves of a cent: the sum is rounded, not each deviation.
        {"rounded once", {{"0,0025", "0", "0"}, {"0,0025", "0", "0"}}, "0,01", "0,005", "0"},
        {"no project", {}, "0", "0", "0"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        AnioPrueba anio;
        int n = 0;
        for (const Proyecto& p : c.proyectos)
            AnioPrueba::fila("AFECTADOS", {{"CODIGO", QString::asprintf("%010d", ++n)},
                                           {"NOMBRE", QStringLiteral("PROYECTO")},
                                           {"COEFICIENTE", p.coeficiente},
                                           {"INGRESOSACUM", p.ingresosAcum},
                                           {"GASTOSACUM", p.gastosAcum}});
        EXPECT_EQ(ExcesoFinanciacionAfectada(), I(c.exceso));
        Importe total = I("123");
        TotalDesviaciones(true, total);
        EXPECT_EQ(total, I(c.positivas));
        total = I("123");
        TotalDesviaciones(false, total);
        EXPECT_EQ(total, I(c.negativas));
    }
}
