// The figures of the two XBRL returns (engine/CifrasXBRL): cents of the
// budget template, the sums by code, the non-budgetary balances, the budget
// result and the closed-year payments.
#include "FixtureXBRL.h"
#include "engine/CifrasXBRL.h"
#include "exports/Lenloc2.h"
#include "platform/db/Table.h"
#include "platform/values/Errores.h"
#include "reports/prnCerrados.h"

#include <gtest/gtest.h>

namespace {

Importe I(const char* t) { return Importe::desdeTexto(QString::fromLatin1(t)); }

TEST(CifrasXBRL, CentsRoundHalfToEven)
{
    const struct {
        const char* valor;
        long long centimos;
    } casos[] = {{"0", 0},          {"0,5", 50},        {"0,005", 0},      {"0,015", 2},  {"0,025", 2},
                 {"0,0251", 3},     {"-0,005", 0},      {"-0,015", -2},    {"1234,5", 123450},
                 {"30000000", 3000000000LL}, {"-2,675", -268}};
    for (const auto& c : casos)
        EXPECT_EQ(ImporteCentimos(I(c.valor)), c.centimos) << c.valor;
}

class Presupuesto : public ::testing::Test {
protected:
    AnioPrueba anio;
    void SetUp() override
    {
        AnioPrueba::Relleno r;
        anio.gasto("1", "221.00", {}, "1000");
        anio.gasto("1", "120.00", {}, "0,5");
        anio.gasto("3", "221.01", {}, "250");
        anio.gasto("9", "221.00", {}, "30000000");
        anio.ingreso("112.00", {}, "800");
        anio.ingreso("870.00", {}, "100");
        r.termina();
        CargaPresupuestosXBRL();
    }
};

TEST_F(Presupuesto, LevelAmounts)
{
    const struct {
        const char *tipo, *area, *partida, *nivel;
        long long centimos;
    } casos[] = {
        {"DEFECOGAS", "", "", "TGAS", 3000125050LL},
        {"DEFECOING", "", "", "TING", 90000},
        {"DEFECOGAS", "1", "", "TAREA", 100050},
        {"DEFECOGAS", "", "2", "TCAP", 3000125000LL},   // all areas
        {"DEFECOGAS", "1", "2", "TCAP", 100000},        // area 1 only
        {"RELACION", "3", "22", "TART", 25000},
        {"DEFECOGAS", "", "221", "TCON", 3000125000LL},
        {"DEFECOGAS", "", "221.01", "TSUB", 25000},
        {"DEFECOING", "", "8", "TCAP", 10000},
        {"DEFECOING", "", "870.00", "TSUB", 10000},
        {"DEFECOGAS", "", "1", "TCAP", 50},             // 0.5 -> 50 cents
        {"DEFECOGAS", "", "2", "TOTRO", 0},             // unknown level
        {"DEFECOGAS", "", "2 ", "TCAP", 0},             // comparisons are exact
    };
    for (const auto& c : casos)
        EXPECT_EQ(ImporteNivel(c.tipo, c.area, c.partida, c.nivel), c.centimos)
            << c.tipo << " " << c.area << " " << c.partida << " " << c.nivel;
}

TEST_F(Presupuesto, TemplateRowsGetTheirCentsInOneTransaction)
{
    // Fixed lines keep no amount; every other row is recomputed, a type the
    // instance never writes too.
    EscribePlantilla("PENLOC2.DB", {{"INICIO", "<x>"},
                                    {"DEFECOGAS", "A", "d", "m", "TCAP", "2"},
                                    {"RARO", "B", "", "", "TGAS"},
                                    {"DEFECOING", "C", "", "", "TCAP", "8"},
                                    {"FINAL", "</x>"}});
    CalculaPlantillaPenloc();
    auto previsiones = [] {
        QList<long long> l;
        db::Table t(RutaBases, "PENLOC2.DB");
        for (t.first(); !t.eof(); t.next())
            l << (t.isNull("PREVINICIAL") ? -1 : t.asInteger("PREVINICIAL"));
        return l;
    };
    EXPECT_EQ(previsiones(), (QList<long long>{-1, 3000125000LL, 3000125050LL, 10000, -1}));

    // An estimate that is not an amount: nothing of the template changes.
    AnioPrueba::sql("UPDATE PRESUPUESTOG SET PREVISION = '1' WHERE SUBCONCEPTO = '221.01'");
    AnioPrueba::sql("UPDATE PRESUPUESTOG SET PREVISION = 'abc' WHERE SUBCONCEPTO = '120.00'");
    EXPECT_THROW(CalculaPlantillaPenloc(), Error);
    EXPECT_EQ(previsiones(), (QList<long long>{-1, 3000125000LL, 3000125050LL, 10000, -1}));
}

// The 22 figures of the budget result from chapter figures: expense
// chapter 5 counts in none.
TEST(CifrasXBRL, BudgetResult)
{
    Liquidacion = CifrasLiquidacion();
    for (int c = 1; c <= 9; ++c) {
        Liquidacion.IngresosCapitulo[c][1] = Importe::desdeEntero(100 * c);
        Liquidacion.GastosCapitulo[c][1] = Importe::desdeEntero(10 * c);
    }
    Liquidacion.RemanenteAplicado = Importe::desdeEntero(7);
    CalculaResultadoPresupuestario(Importe::desdeEntero(3), Importe::desdeEntero(2));
    const long long esperado[23] = {0,    1500, 100, 1400, 1300, 130, 1170, 2800, 230, 2570, 800, 80, 720,
                                    900,  90,   810, 4500, 400, 4100, 7,   3,    2,   4108};
    for (int n = 1; n <= 22; ++n)
        EXPECT_EQ(Liquidacion.Resultado[n], Importe::desdeEntero(esperado[n])) << n;
}

TEST(CifrasXBRL, NonBudgetaryBalances)
{
    AnioPrueba anio;
    AnioPrueba::sql("UPDATE SUBCONNP SET DEBE = '100', RECTIFICACIONES = '-10', CARGOS = '50', ABONOS = '30' "
                    "WHERE CODIGO = '5620'");
    AnioPrueba::sql("UPDATE SUBCONNP SET DEBE = '5', CARGOS = '1' WHERE CODIGO = '4400'");
    AnioPrueba::sql("UPDATE SUBCONNP SET HABER = '200', ABONOS = '80', CARGOS = '120' WHERE CODIGO = '4750'");
    AnioPrueba::sql("UPDATE SUBCONNP SET HABER = '7', CARGOS = '2' WHERE CODIGO = '5540'");
    Liquidacion = CifrasLiquidacion();
    SaldoDeudoresNP();
    SaldoAcreedoresNP();
    const long long esperado[21] = {0, 95, 51, 146, 30, 116, 0, 0, 0, 0, 0, 200, 80, 280, 120, 160, 7, 0, 7, 2, 5};
    for (int n = 1; n <= 20; ++n)
        EXPECT_EQ(Liquidacion.NoPresupuestarias[n], Importe::desdeEntero(esperado[n])) << n;
}

// A closed-year payment of 60 lands in its chapter's, its article's and the
// concept's fourth figure, and in the total; the treasury gatherers refill
// the closed budgets by year on the way, which must not lose it.
TEST(CifrasXBRL, ClosedYearPaymentsByLine)
{
    AnioPrueba anio;
    AnioPequeno(anio);
    PreparaDatosLiquidacion();
    EXPECT_EQ(Liquidacion.GastosCapitulo[2][3], I("60"));
    EXPECT_EQ(Liquidacion.GastosArticulo[22][3], I("60"));
    EXPECT_EQ(TotalesNivelGastos("", "TCON", "221")[3], I("60"));
    EXPECT_EQ(TotalesNivelGastos("1", "TSUB", "221.00")[3], I("60"));
    EXPECT_EQ(TotalesNivelGastos("9", "TSUB", "221.00")[3], I("0"));
    EXPECT_EQ(Liquidacion.IngresosCapitulo[1][3], I("25"));
    EXPECT_EQ(TotalesNivelIngresos("TSUB", "112.00")[3], I("25"));
    // The year's own figures beside them.
    EXPECT_EQ(Liquidacion.GastosCapitulo[2][0], I("800"));
    EXPECT_EQ(Liquidacion.GastosCapitulo[2][1], I("570"));
    EXPECT_EQ(Liquidacion.GastosCapitulo[2][2], I("450"));
    EXPECT_EQ(Liquidacion.ObligacionesAreaCapitulo[9][4], I("150"));
    EXPECT_EQ(Liquidacion.IngresosCapitulo[1][1], I("850"));
    EXPECT_EQ(Liquidacion.IngresosCapitulo[1][2], I("800"));
    EXPECT_EQ(Liquidacion.RemanenteAplicado, I("100"));
    EXPECT_EQ(TotalesNivelIngresos("TSUB", "870.00")[0], I("100"));
    EXPECT_EQ(TotalesNivelIngresos("TGAS", "870.00"), CuatroCifras{});
    // A second run starts from zero.
    PreparaDatosLiquidacion();
    EXPECT_EQ(Liquidacion.GastosCapitulo[2][3], I("60"));
}

} // namespace
