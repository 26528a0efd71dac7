// Closed-budget balances by year and by line, and the debts of the year,
// computed from the journal.
#include "Apuntes.h"
#include "reports/prnCerrados.h"
#include "reports/prnEndeudamiento.h"
#include "platform/values/Errores.h"

#include <gtest/gtest.h>

namespace {

// Fills a test year with journal rows and checks what the closed-budget and debt calculations
// derive from them. The fixture writes the same rows before each closed-budget test; a calculation
// then leaves its result in the shared arrays CerradosGastos and CerradosIngresos, which the tests
// read directly. A calculation that succeeds replaces the array of its side, so rows needed later
// must be copied first. The debt test builds its own year, has RecalculaDeuda rewrite the columns
// of DEUDA, and reads TotalesDeuda after CalculaEndeudamiento. Expected amounts are texts with a
// decimal comma, compared as Importe.
Importe I(const char* t) { return Importe::desdeTexto(QString::fromUtf8(t)); }

// A closed-budget entry of year `ejercicio` as the forms store it.
int cerrado(const QString& op, const QString& ejercicio, const QString& partida, const QString& a,
            const QString& iva = "0", const QString& ss = "0", const QString& irpf = "0",
            QList<QPair<QString, QString>> mas = {})
{
    // The year travels as one more column after the caller's own. `mas` is taken by value, so the
    // append changes only this copy, which the next line hands on.
    mas.append({"EJERCICIO", ejercicio});
    return anotaFila(op, partida, a, "0", iva, ss, irpf, std::move(mas));
}

// One expected row. The fields are plain literals so that a whole table fits in a braced list;
// amounts stay as text until compara() converts them.
struct Fila {
    const char* anio;
    const char* partida;
    const char* pendienteInicial;
    const char* rectificaciones;
    const char* realizado;
    const char* nombre;
    const char* tercero;
};

// Rows are matched by position, so their order, by year and then by line, is checked along with
// the figures. ASSERT_EQ needs a function that returns void.
void compara(const std::vector<RegistroCerrado>& v, const std::vector<Fila>& esperado)
{
    // A different count ends the comparison here; going on could index past the end of `esperado`.
    ASSERT_EQ(v.size(), esperado.size());
    for (size_t i = 0; i < v.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(v[i].Anio.texto(), QString::fromUtf8(esperado[i].anio));
        EXPECT_EQ(v[i].Partida.texto(), QString::fromUtf8(esperado[i].partida));
        EXPECT_EQ(v[i].PendienteInicial, I(esperado[i].pendienteInicial));
        EXPECT_EQ(v[i].Rectificaciones, I(esperado[i].rectificaciones));
        EXPECT_EQ(v[i].Realizado, I(esperado[i].realizado));
        EXPECT_EQ(v[i].NombrePartida.texto(), QString::fromUtf8(esperado[i].nombre));
        EXPECT_EQ(v[i].Tercero.texto(), QString::fromUtf8(esperado[i].tercero));
    }
}

class Cerrados : public ::testing::Test {
protected:
    void SetUp() override
    {
        AnioPrueba::Relleno r;
        // Two openings of one year and line: amounts add, the last gives the texts.
        cerrado("PCDOGAP", "2022", "G122100", "500", "0", "0", "0",
                {{"NOMBREPARTIDA", "Energía 2022 a"}, {"TERCERO", "0000000001"}, {"DESCRIPCION", "PRIMERA"}});
        cerrado("PCDOGAP", "2022", "G122100", "250", "0", "0", "0",
                {{"NOMBREPARTIDA", "Energía 2022 b"}, {"TERCERO", "0000000002"}, {"DESCRIPCION", "SEGUNDA"}});
        // What counts as paid is the amount less IVA plus the two withholdings: 100 - 16 + 5 + 15
        // = 104.
        cerrado("PCDOGPO", "2022", "G122100", "100", "16", "5", "15");   // pays 104
        // Rectifications are netted with their sign: this row adds 30 and the next takes 50 away,
        // which leaves -20.
        cerrado("PCDOGRS", "2022", "G122100", "30");
        cerrado("PCDOGBO", "2022", "G122100", "50");                     // more than rectified
        // A payment alone is enough to produce a row: nothing opened and 40 paid leave -40
        // pending, with empty texts because no opening brought any.
        cerrado("PCDOGPO", "2022", "G162000", "40");                     // no opening
        cerrado("PCDOGAP", "2023", "G122100", "1000,5", "0", "0", "0", {{"NOMBREPARTIDA", "Energía 2023"}});
        cerrado("PCDOIAP", "2023", "I 11200", "300", "0", "0", "0", {{"NOMBREPARTIDA", "IBI"}});
        cerrado("PCDOIRD", "2023", "I 11200", "121", "21");              // collects 100
        // Adds 10, and the next row takes 5 away: the income line ends with +5 of rectifications.
        cerrado("PCDOIRS", "2023", "I 11200", "10");
        cerrado("PCDOIBD", "2023", "I 11200", "5");
        // Codes that never enter the balances.
        cerrado("PCDOIDA", "2023", "I 11200", "77");
        // No other row has the year 2024, so counting this one by mistake would show up as an
        // extra row.
        cerrado("PCTEGRO", "2024", "G122100", "88");
        r.termina();
    }
    AnioPrueba anio;
};

} // namespace

TEST_F(Cerrados, PerLineRowsFollowTheOperationTable)
{
    CalculaObligacionesCerradosPartida();
    compara(CerradosGastos, {{"2022", "G122100", "750", "-20", "104", "Energía 2022 b", "0000000002"},
                             {"2022", "G162000", "0", "0", "40", "", ""},
                             {"2023", "G122100", "1000,5", "0", "0", "Energía 2023", ""}});
    EXPECT_EQ(CerradosGastos[0].Descripcion.texto(), "SEGUNDA");
    // 750 - 20 - 104 = 626: rectifications enter with their own sign and payments are subtracted.
    EXPECT_EQ(CerradosGastos[0].Pendiente(), I("626"));
    EXPECT_EQ(CerradosGastos[1].Pendiente(), I("-40"));
    EXPECT_EQ(CerradosGastos[2].Total(), I("1000,5"));

    CalculaDerechosCerradosPartida();
    compara(CerradosIngresos, {{"2023", "I 11200", "300", "5", "100", "IBI", ""}});
    // 300 + 5 - 100 = 205.
    EXPECT_EQ(CerradosIngresos[0].Pendiente(), I("205"));
}

TEST_F(Cerrados, ByYearRowsAreTheSumsOfTheirLines)
{
    CalculaObligacionesCerradosPartida();
    // This has to be a copy, not a reference: the next call refills CerradosGastos with one row
    // per year.
    const std::vector<RegistroCerrado> porPartida = CerradosGastos;
    CalculaObligacionesCerrados();
    ASSERT_EQ(CerradosGastos.size(), 2u);
    for (const RegistroCerrado& anual : CerradosGastos) {
        RegistroCerrado suma;
        for (const RegistroCerrado& r : porPartida)
            if (r.Anio == anual.Anio) {
                suma.PendienteInicial += r.PendienteInicial;
                suma.Rectificaciones += r.Rectificaciones;
                suma.Realizado += r.Realizado;
            }
        EXPECT_EQ(anual.PendienteInicial, suma.PendienteInicial) << anual.Anio.texto().toStdString();
        EXPECT_EQ(anual.Rectificaciones, suma.Rectificaciones);
        EXPECT_EQ(anual.Realizado, suma.Realizado);
        // A year row may join several lines, as 2022 does here, so it carries neither a line code
        // nor a name.
        EXPECT_TRUE(anual.Partida.isEmpty());
        EXPECT_TRUE(anual.NombrePartida.isEmpty());
    }

    Importe cobros, pagos;
    TotalesCerrados(cobros, pagos);
    EXPECT_EQ(cobros, I("100"));
    // 104 + 40, both from 2022: the payment on the line without an opening counts too.
    EXPECT_EQ(pagos, I("144"));
    EXPECT_EQ(CerradosGastos.size(), 2u);   // the by-year fill stays behind
    // TotalesCerrados works out both sides: this test never asked for the income rows, yet the
    // single income year, 2023, is there.
    EXPECT_EQ(CerradosIngresos.size(), 1u);
}

TEST_F(Cerrados, AnEmptyJournalEmptiesTheArraysAndABadAmountKeepsThem)
{
    CalculaObligacionesCerradosPartida();
    // The table accepts a word as an amount; it is the calculation that rejects it when it reads
    // the row.
    AnioPrueba::sql("UPDATE ASIENTOS SET IMPORTEA = 'doce' WHERE OPERACION = 'PCDOGRS'");
    EXPECT_THROW(CalculaObligacionesCerradosPartida(), Error);
    // These are the three rows of the first call: a failed calculation must leave the array
    // neither emptied nor half filled.
    EXPECT_EQ(CerradosGastos.size(), 3u);

    AnioPrueba::sql("DELETE FROM ASIENTOS");
    CalculaObligacionesCerradosPartida();
    CalculaDerechosCerrados();
    EXPECT_TRUE(CerradosGastos.empty());
    EXPECT_TRUE(CerradosIngresos.empty());
    // Starting from 1 makes the zeros below prove that both results are overwritten, not just left
    // alone or added to.
    Importe cobros = I("1"), pagos = I("1");
    TotalesCerrados(cobros, pagos);
    EXPECT_TRUE(cobros.esCero());
    EXPECT_TRUE(pagos.esCero());
}

// ---------------------------------------------------------------------------

namespace {

// The 999s sit in the three columns that RecalculaDeuda rewrites, so a debt without movements must
// come out as 0 and a skipped one would be noticed.
void deuda(const QString& codigo, const QString& modalidad, const QDate& inicio, const QString& capital,
           const QString& saldo)
{
    AnioPrueba::fila("DEUDA", {{"CODIGO", codigo}, {"NOMBRE", "PRESTAMO " + codigo}, {"MODALIDAD", modalidad},
                               {"FECHAINICIO", inicio}, {"CAPITALTOTAL", capital}, {"SALDOINICIO", saldo},
                               {"ALTAS", "999"}, {"CANCELACIONES", "999"}, {"INTERESES", "999"}});
}

// `a` is the principal and `b` the interest. The row has no budget line and reaches its debt
// through the DEUDA column.
int movimiento(const QString& op, const QString& codigo, const QString& a, const QString& b = "0")
{
    return anotaFila(op, "", a, b, "0", "0", "0", {{"DEUDA", codigo}});
}

QStringList columnasDeuda(const QString& codigo)
{
    return {AnioPrueba::valor("SELECT ALTAS FROM DEUDA WHERE CODIGO = ?", {codigo}),
            AnioPrueba::valor("SELECT CANCELACIONES FROM DEUDA WHERE CODIGO = ?", {codigo}),
            AnioPrueba::valor("SELECT INTERESES FROM DEUDA WHERE CODIGO = ?", {codigo})};
}

} // namespace

TEST(Deuda, ColumnsAndKindsFromTheJournal)
{
    AnioPrueba anio;
    const QString d1 = "0000000001", d2 = "0000000002", d3 = "0000000003";
    {
        AnioPrueba::Relleno r;
        deuda(d1, "0", QDate(2020, 1, 1), "50000", "30000");
        deuda(d2, "", QDate(2024, 2, 1), "100000", "0");       // new this year, nothing pending
        deuda(d3, "7", QDate(2024, 3, 1), "20000", "0,01");    // new, but something pending
        movimiento("NPINDEU", d1, "1000");
        movimiento("NPPADEU", d1, "200");
        movimiento("PCTEGPD", d1, "1000", "150");
        movimiento("PCTEGRD", d1, "1000", "150");   // reverses the payment before it
        movimiento("PCTEGPD", d1, "500", "40");
        movimiento("NPINGRE", d1, "123");           // not a debt movement
        movimiento("NPINDEU", d3, "300");
        r.termina();
    }
    // Cancellations of d1 are 200 + 1000 - 1000 + 500 = 700 and its interest is 150 - 150 + 40 =
    // 40. The 123 of NPINGRE goes nowhere, although it carries the debt's code.
    RecalculaDeuda();
    EXPECT_EQ(columnasDeuda(d1), QStringList({"1000", "700", "40"}));
    EXPECT_EQ(columnasDeuda(d2), QStringList({"0", "0", "0"}));
    EXPECT_EQ(columnasDeuda(d3), QStringList({"300", "0", "0"}));
    Importe c, i, a;
    // The results come back as cancellations, interest and additions, which is not the column
    // order. All three are Importe, so swapped arguments would still compile.
    MovimientosDeuda(d1, c, i, a);
    EXPECT_EQ(a, I("1000"));
    EXPECT_EQ(c, I("700"));
    EXPECT_EQ(i, I("40"));

    CalculaEndeudamiento();
    // Opening balance, additions, cancellations, closing balance and interest: 30000 + 1000 - 700
    // = 30300.
    const std::array<Importe, 5> prestamos{I("30000"), I("1000"), I("700"), I("30300"), I("40")};
    EXPECT_EQ(TotalesDeuda[0], prestamos);
    // Blank and unknown kinds are other liabilities; the new loan counts its capital.
    const std::array<Importe, 5> otros{I("0,01"), I("100300"), I("0"), I("100300,01"), I("0")};
    EXPECT_EQ(TotalesDeuda[3], otros);
    EXPECT_EQ(TotalesDeuda[1], (std::array<Importe, 5>{}));
    EXPECT_EQ(TotalesDeuda[2], (std::array<Importe, 5>{}));

    // An amount that is not one stops the rewrite before any debt changes.
    movimiento("NPPADEU", d2, "doce");
    EXPECT_THROW(RecalculaDeuda(), Error);
    EXPECT_EQ(columnasDeuda(d1), QStringList({"1000", "700", "40"}));
}
