// The engine alone, with no window: a year posted through the journal door,
// then every figure the books and returns read, each against the figure
// added up by hand from the amounts posted.
#include "common/AnioPrueba.h"

#include "engine/Globales.h"
#include "engine/RemanenteTesoreria.h"
#include "engine/SaldosNP.h"
#include "engine/Terceros.h"
#include "engine/Tesoreria.h"
#include "engine/Cerrados.h"
#include "engine/LiquidacionPpto.h"

#include <gtest/gtest.h>

namespace {

Importe I(const char* t) { return Importe::desdeTexto(QString::fromUtf8(t)); }

const QString T1 = QStringLiteral("0000000001");
const QString T2 = QStringLiteral("0000000002");
const QString Banco = QStringLiteral("5710000001");

// The year, by hand:
//   openings: cash 500, bank 10,000
//   expense 1.221.00: recognised 800 (T1), paid 300 from the bank
//   income 112.00: recognised 3,000 (T2), collected 1,200 into the bank
//   closed budgets of 2023: obligations 400 opened (T1); rights 1,200
//     opened (T2), 200 collected into the bank
//   non-budgetary: 121 received in cash on 5600, 21 of it VAT (4770)
struct AnioCompleto {
    AnioPrueba anio;
    QString gasto, ingreso;

    AnioCompleto()
    {
        DudosoCobro = QStringLiteral("0");
        {
            AnioPrueba::Relleno r;
            AnioPrueba::sql("DELETE FROM BANCOS");
            AnioPrueba::sql("DELETE FROM SUBCONNP");
            AnioPrueba::fila("BANCOS", {{"CODIGO", "5700000000"}, {"NOMBRE", "Caja"}, {"DEBE", "500"}});
            AnioPrueba::fila("BANCOS", {{"CODIGO", Banco}, {"NOMBRE", "Banco"}, {"DEBE", "10000"}});
            for (const char* c : {"5600", "4770"})
                AnioPrueba::fila("SUBCONNP", {{"CODIGO", c}, {"NOMBRE", c}, {"TIPO", "H"}, {"DEBE", "0"}, {"HABER", "0"}});
            AnioPrueba::fila("SUBCONNP", {{"CODIGO", "4700"}, {"NOMBRE", "4700"}, {"TIPO", "D"}, {"DEBE", "50"},
                                          {"HABER", "0"}});
            AnioPrueba::tercero(T1, "SUMINISTROS DEL CAMPO SL");
            AnioPrueba::tercero(T2, "VECINO CONTRIBUYENTE");
            gasto = AnioPrueba::gasto("1", "221.00", "Energía eléctrica", "1000");
            ingreso = AnioPrueba::ingreso("112.00", "Sobre bienes inmuebles de naturaleza rústica", "5000");
            const QString anterior = QString::number(Ejercicio.toInt() - 1);
            anotaFila("PCDOGAP", gasto, "400", "0", "0", "0", "0", {{"EJERCICIO", anterior}, {"TERCERO", T1}});
            const int apertura = anotaFila("PCDOIAP", ingreso, "1200", "0", "0", "0", "0",
                                           {{"EJERCICIO", anterior}, {"TERCERO", T2}});
            anotaFila("PCDOIRD", ingreso, "200", "0", "0", "0", "0",
                      {{"EJERCICIO", anterior}, {"TERCERO", T2}, {"TESORERIA", Banco},
                       {"CERRADO", QString::number(apertura)}});
            r.termina();
        }
        // The current year goes through the door, as the forms post it.
        EXPECT_GT(AnioPrueba::asienta({"PCTEGRO", gasto, "800", "0", "0", "0", "0", {}, {}, {}, {},
                                       {{"TERCERO", T1}}}), 0);
        EXPECT_GT(AnioPrueba::asienta({"PCTEGPO", gasto, "0", "300", "0", "0", "0", {}, {}, {}, {},
                                       {{"TERCERO", T1}, {"TESORERIA", Banco}}}), 0);
        EXPECT_GT(AnioPrueba::asienta({"PCTEIRD", ingreso, "3000", "0", "0", "0", "0", {}, {}, {}, {},
                                       {{"TERCERO", T2}}}), 0);
        EXPECT_GT(AnioPrueba::asienta({"PCTEICD", ingreso, "0", "1200", "0", "0", "0", {}, {}, {}, {},
                                       {{"TERCERO", T2}, {"TESORERIA", Banco}}}), 0);
        EXPECT_GT(AnioPrueba::asienta({"NPINGRE", "", "121", "0", "21", "0", "0", "5600", {}, {}, {},
                                       {{"TESORERIA", "5700000000"}}}), 0);
    }
};

Importe Pendiente(const TRtercero& lista, const QString& tercero, const QString& partida, const QString& anio)
{
    Importe total;
    for (const RegistroTercero& r : lista)
        if (r.Tercero.trimmed() == tercero && r.Partida.trimmed() == partida && r.Anio.trimmed() == anio)
            total += r.Importe;
    return total;
}

TEST(Motor, UnEjercicioAsentadoDaSusCifras)
{
    AnioCompleto e;
    const QString anio = Ejercicio, anterior = QString::number(anio.toInt() - 1);

    // The budget recomputed from the journal.
    RecalculaPresupuestoGastos(false);
    RecalculaPresupuestoIngresos(false);
    EXPECT_EQ(AnioPrueba::cifrasGastos("1", "221.00"), (QStringList{"0", "800", "300", "0", "0", "0"}));
    // An income line keeps in COMPROMETIDO what its modifications leave
    // against what was recognised.
    EXPECT_EQ(AnioPrueba::cifrasIngresos("112.00"), (QStringList{"0", "3000", "1200", "-3000", "0", "0"}));

    // Treasury: 10,500 opened, 1,200 + 200 + 121 received, 300 paid.
    const SaldosTesoreria t = TotalesTesoreria();
    EXPECT_EQ(t.anterior, I("10500"));
    EXPECT_EQ(t.cobros, I("1521"));
    EXPECT_EQ(t.pagos, I("300"));
    EXPECT_EQ(t.final(), I("11721"));

    // Non-budgetary balances: 100 credited to 5600, its 21 of VAT to 4770.
    const TotalesNoPresupuestarios np = TotalesNP();
    EXPECT_EQ(np.abonos, I("121"));
    EXPECT_TRUE(np.cargos.esCero());
    EXPECT_EQ(AnioPrueba::valor("SELECT ABONOS FROM SUBCONNP WHERE CODIGO = '5600'"), "100");
    EXPECT_EQ(AnioPrueba::valor("SELECT ABONOS FROM SUBCONNP WHERE CODIGO = '4770'"), "21");

    // What is owed per third party and line.
    TRtercero lista;
    CalculaAcreedoresTerceros(lista);
    EXPECT_EQ(Pendiente(lista, T1, e.gasto, anio), I("500"));
    CalculaDeudoresTerceros(lista);
    EXPECT_EQ(Pendiente(lista, T2, e.ingreso, anio), I("1800"));
    CalculaAcreedoresCerradosTerceros(lista);
    EXPECT_EQ(Pendiente(lista, T1, e.gasto, anterior), I("400"));
    CalculaDeudoresCerradosTerceros(lista);
    EXPECT_EQ(Pendiente(lista, T2, e.ingreso, anterior), I("1000"));

    // The treasury remainder.
    const FigurasRemanente r = DatosRemanenteTesoreria();
    EXPECT_EQ(r.FondosLiquidos, I("11721"));
    EXPECT_EQ(r.DerechosCorriente, I("1800"));
    EXPECT_EQ(r.DerechosCerrados, I("1000"));
    EXPECT_EQ(r.DerechosNoPresupuestarios, I("50"));
    EXPECT_EQ(r.ObligacionesCorriente, I("500"));
    EXPECT_EQ(r.ObligacionesCerrados, I("400"));
    EXPECT_EQ(r.ObligacionesNoPresupuestarias, I("121"));
    EXPECT_EQ(r.RemanenteTotal(), I("13550"));
    EXPECT_EQ(r.RemanenteGastosGenerales(), I("13550"));
}

} // namespace
