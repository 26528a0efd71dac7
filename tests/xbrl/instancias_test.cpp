// Both XBRL instances written through their templates: byte-exact golden
// files of a small year on tiny hand-made templates (tests/golden/xbrl/,
// TM_GOLDEN_ACTUALIZA=1 rewrites them), the cases of the ministry code and
// of the rows, and failures that leave the earlier file as it was.
#include "FixtureXBRL.h"

#include "common/Golden.h"
#include "engine/Globales.h"
#include "exports/Lenloc2.h"
#include "exports/Penloc2.h"
#include "platform/ini/IniFile.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The root tag is left open on purpose: the INICIO rows that follow add the namespaces, and the
// last of them closes it with its ">".
const QString Xbrli = QStringLiteral("<xbrli:xbrl xmlns:xbrli=\"http://www.xbrl.org/2003/instance\"");

// A budget template with few rows of each type. With the small year, the Corrientes rows stand for
// chapter 2: 500 + 300 = 800 over all areas, and 300 for area 9. The area is the seventh value, so
// a row by area alone has to leave the sixth empty, as the DEFPROG row of Area9 does.
void PenlocPequena()
{
    // In the RELACION rows the third and fourth values are not a dimension and a member but the
    // start of an opening tag, without its ">", and the closing tag. RARO is a type the instance
    // does not write.
    EscribePlantilla("PENLOC2.DB",
                     {{"INICIO", Xbrli},
                      {"INICIO", "  xmlns:xbrldi=\"http://xbrl.org/2006/xbrldi\" xmlns:iso4217=\"http://www.xbrl.org/2003/iso4217\""},
                      {"INICIO", "  xmlns:i=\"http://www.meh.es/taxonomias/penloc2-econ-ingr\" xmlns:g=\"http://www.meh.es/taxonomias/penloc2-econ-gast\">"},
                      {"DEFECOING", "EconomicaIngresos", "i:Cuentasdimension", "i:EconomicaIngresos", "TING"},
                      {"DEFECOING", "ImpuestosDirectos", "i:Cuentasdimension", "i:ImpuestosDirectos", "TCAP", "1"},
                      {"DEFECOGAS", "EconomicaGastos", "g:Cuentasdimension", "g:EconomicaGastos", "TGAS"},
                      {"DEFECOGAS", "Energia", "g:Cuentasdimension", "g:Energia", "TSUB", "221.00", "1"},
                      {"DEFPROG", "Programas", "p:Cuentasdimension", "p:Programas", "TGAS"},
                      {"DEFPROG", "Area9", "p:Cuentasdimension", "p:Area9", "TAREA", "", "9"},
                      {"UNIDAD", "  <xbrli:unit id=\"IdUnidad\"><xbrli:measure>iso4217:EUR</xbrli:measure></xbrli:unit>"},
                      {"RELACION", "Programas", "<g:Corrientes", "</g:Corrientes>", "TCAP", "2"},
                      {"RELACION", "Area9", "<g:Corrientes", "</g:Corrientes>", "TCAP", "2", "9"},
                      {"RARO", "X", "", "", "TGAS"},
                      {"FINAL", "</xbrli:xbrl>"}});
}

// A liquidation template that mixes rows with figures behind them and rows at or past the edges:
// chapter 12, a chapter "x", an income row of level TGAS, and non-budgetary figure 21 when the
// figures run from 1 to 20. Area1 asks for code 462, which the small year has only in area 9.
void LenlocPequena()
{
    const QString p = QStringLiteral("p:Cuentasdimension");
    // The fifth value changes its meaning with the type. In INGRESOS and GASTOS it is a level such
    // as TCAP; in NP and RESULTPTO it is the number of a figure, where 22 is the last of the
    // budget result; in TRANSFEREN it goes with the length of the code, 2 with "46" and 3 with
    // "462".
    EscribePlantilla("LENLOC2.DB",
                     {{"INICIO", Xbrli},
                      {"INICIO", "  xmlns:xbrldi=\"http://xbrl.org/2006/xbrldi\">"},
                      {"DEFDATOBASICO", "IdContextoDatosBasicos"},
                      {"DEFECOING", "EconomicaIngresos", "i:D", "i:EconomicaIngresos"},
                      {"DEFECOING", "Remanente", "i:D", "i:Remanente"},
                      {"DEFECOGAS", "EconomicaGastos", "g:D", "g:EconomicaGastos"},
                      {"DEFPROG", "Programas", p, "p:Programas"},
                      {"EXISTENCIA", "Iniciales", "e:D", "e:Iniciales"},
                      {"RTDOPTOAJT", "B", "r:D", "r:B"},
                      {"UNIDAD", "  <xbrli:unit id=\"IdUnidadMoneda\"/>"},
                      {"INGRESOS", "ImpuestosDirectos", "", "", "TCAP", "1"},
                      {"INGRESOS", "Remanente", "", "", "TSUB", "870.00"},
                      {"INGRESOS", "Nada", "", "", "TGAS", "1"},
                      {"GASTOS", "Corrientes", "", "", "TCAP", "2"},
                      {"GASTOS", "Energia", "", "", "TART", "22"},
                      {"GASTOS", "Electrica", "", "", "TCON", "221"},
                      {"GASTOS", "Fuera", "", "", "TCAP", "12"},
                      {"PROGRAMAS", "Area9", "", "Transferencias", "", "4", "9"},
                      {"PROGRAMAS", "Area9", "", "Fuera", "", "x", "9"},
                      {"CAPGASTOS", "Programas", "", "Corrientes", "", "2"},
                      {"ACTAARQUEO", "Iniciales", "", "Existencias", "1"},
                      {"NP", "Deudores_X", "", "SaldoRectificaciones", "3"},
                      {"NP", "Deudores_X", "", "Fuera", "21"},
                      {"RT", "R15", "", "Importe", "15"},
                      {"RT", "R16", "", "Importe", "16"},
                      {"RT", "R18", "", "Importe", "18"},
                      {"RESULTPTO", "ResultadoPresupuestario_A", "", "C3", "3"},
                      {"RESULTPTO", "ResultadoPresupuestarioAjustado_B", "", "C3", "22"},
                      {"TRANSFEREN", "Programas", "", "AEntidadesLocales", "2", "46"},
                      {"TRANSFEREN", "Area9", "", "AAyuntamientos", "3", "462", "9"},
                      {"TRANSFEREN", "Area1", "", "Nada", "3", "462", "1"},
                      {"FINAL", "</xbrli:xbrl>"}});
}

// Googletest builds a new fixture for each test, so each one starts with its own year and has to
// write the templates it needs.
class Instancias : public ::testing::Test {
protected:
    AnioPrueba anio;
    void SetUp() override
    {
        // A name that needs escaping and a tax id with hyphens.
        PonEntidad(QStringLiteral("AYUNTAMIENTO DE VILLA & <CAMPO>"), QStringLiteral("P-1234567-D"), Provincia,
                   Comunidad);
    }
    QString presupuesto() const { return RutaDatos + "Presupuesto_2024.XBRL"; }
    // The tax id set in SetUp goes into this name without its hyphens; the budget's file name does
    // not carry it.
    QString liquidacion() const { return RutaDatos + "P1234567D_2024_Liquidacion.XBRL"; }
    // Builds a new IniFile at each call, to read what the generator stored and not an earlier
    // state.
    QString codigo() const
    {
        return IniFile(RutaDatos + "CTA_2024.DAT").readString("CodigoHacienda", "CodMEH");
    }
};

// Compares the whole file byte for byte, and the whole list of messages, so an extra warning fails
// the test too.
TEST_F(Instancias, BudgetGolden)
{
    AnioPequeno(anio);
    PenlocPequena();
    EXPECT_EQ(GeneraXBRLPresupuesto(), presupuesto());
    EXPECT_EQ(anio.ui.textosVistos(), QStringList{"Se ha generado el fichero: " + presupuesto()});
    EXPECT_TRUE(golden::CoincideBytes("xbrl/presupuesto_pequeno.XBRL", Lee(presupuesto())));
}

// No budget lines are entered here: a template row without any line behind it must still write its
// fact, as 0.00.
TEST_F(Instancias, EmptyBudgetWritesZeros)
{
    PenlocPequena();
    ASSERT_EQ(GeneraXBRLPresupuesto(), presupuesto());
    const QString texto = QString::fromUtf8(Lee(presupuesto()));
    EXPECT_EQ(texto.count(">0.00<"), 6);   // the four economic facts and the two crossed ones
    // These two are also among the six counted above, because ">0.00<" matches the start of their
    // closing tag.
    EXPECT_EQ(texto.count(">0.00</g:Corrientes>"), 2);
}

TEST_F(Instancias, LiquidationGolden)
{
    AnioPequeno(anio);
    LenlocPequena();
    // A stored code that differs from the typed one shows both that it is offered as the proposal
    // and that the answer replaces it.
    IniFile(RutaDatos + "CTA_2024.DAT").writeString("CodigoHacienda", "CodMEH", "12345");
    anio.ui.textos.push_back({true, " 4704700A1X "});   // trimmed, then cut to 9
    // Drops the windows already recorded, so that the first and last titles checked below belong
    // to this run.
    anio.ui.progresos.clear();
    EXPECT_EQ(GeneraXBRLLiquidacion(), liquidacion());
    // Fatal, because the next two lines read the first element.
    ASSERT_EQ(anio.ui.textosPedidos.size(), 1);
    EXPECT_EQ(anio.ui.textosPedidos[0].propuesto, "12345");
    EXPECT_EQ(anio.ui.textosPedidos[0].longitud, 9);
    // Eight characters remain: the first nine typed are " 4704700A" with the leading blank, and
    // without it "4704700A" is left. Trimming before the cut would have given "4704700A1".
    EXPECT_EQ(codigo(), "4704700A");
    EXPECT_EQ(anio.ui.textosVistos().last(), "Se ha generado el fichero: " + liquidacion());
    EXPECT_TRUE(golden::CoincideBytes("xbrl/liquidacion_pequena.XBRL", Lee(liquidacion())));
    // The gathering window, then the writing one with its 23 steps; all closed.
    QStringList titulos;
    for (const auto& p : anio.ui.progresos) {
        titulos << p.titulo;
        EXPECT_TRUE(p.cerrado) << p.titulo.toStdString();
        // The steps are compared only for a window with this title; the check of the last title
        // below makes sure there was one.
        if (p.titulo == "Fichero XBRL ...")
            EXPECT_EQ(p.avance, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}));
    }
    EXPECT_EQ(titulos.first(), "Calculando Datos ...");
    EXPECT_EQ(titulos.last(), "Fichero XBRL ...");
}

TEST_F(Instancias, MinistryCode)
{
    LenlocPequena();
    // The year stays empty in this test, since only the code and what is derived from it matter.
    IniFile(RutaDatos + "CTA_2024.DAT").writeString("CodigoHacienda", "CodMEH", "470470012");
    // Cancel: nothing written, the stored code kept.
    EXPECT_EQ(GeneraXBRLLiquidacion(), QString());
    EXPECT_EQ(codigo(), "470470012");
    // Has to be checked before the accepted code further down, which does write the file.
    EXPECT_FALSE(QFile::exists(liquidacion()));
    // Accepted empty: stops with a message, the code kept.
    anio.ui.textos.push_back({true, "   "});
    // Three blanks count as no code: the answer was accepted, yet nothing is stored over the old
    // value.
    EXPECT_EQ(GeneraXBRLLiquidacion(), QString());
    EXPECT_EQ(anio.ui.textosVistos().last(), "Indique el Código M.E.H.");
    EXPECT_EQ(codigo(), "470470012");
    // A short code leaves the organisation types empty.
    anio.ui.textos.push_back({true, "47047"});
    ASSERT_EQ(GeneraXBRLLiquidacion(), liquidacion());
    const QString texto = QString::fromUtf8(Lee(liquidacion()));
    // The code is cut by position: "47047" gives "47" here and "047" for cdprov. That uses up its
    // five characters, so the three types after them are written as empty elements and not left
    // out.
    EXPECT_TRUE(texto.contains("<lenloc2:cdcorp contextRef=\"IdContextoDatosBasicos\">47</lenloc2:cdcorp>"));
    EXPECT_TRUE(texto.contains("<lenloc2:cdprov contextRef=\"IdContextoDatosBasicos\">047</lenloc2:cdprov>"));
    for (const char* t : {"tiporg1", "tiporg2", "tiporg3"})
        EXPECT_TRUE(texto.contains(QStringLiteral("<lenloc2:%1 contextRef=\"IdContextoDatosBasicos\"></lenloc2:%1>").arg(t)));
    EXPECT_TRUE(texto.contains("scheme=\"P1234567D\""));
    EXPECT_EQ(codigo(), "47047");
}

// The tables exist but have no rows. Both returns must stop with the same message, once each.
TEST_F(Instancias, MissingOrEmptyTemplate)
{
    for (const char* t : {"PENLOC2.DB", "LENLOC2.DB"})
        EscribePlantilla(t, {});
    EXPECT_EQ(GeneraXBRLPresupuesto(), QString());
    anio.ui.textos.push_back({true, "470470012"});
    EXPECT_EQ(GeneraXBRLLiquidacion(), QString());
    EXPECT_EQ(anio.ui.textosVistos(), QStringList(2, "Falta un fichero necesario para este proceso."));
    // The queued code was never asked for: the template is checked before the question.
    EXPECT_TRUE(anio.ui.textosPedidos.isEmpty());
}

// A failing step names itself and its cause; the earlier file stays byte
// for byte and no path comes back.
TEST_F(Instancias, FailureKeepsTheEarlierFile)
{
    AnioPequeno(anio);
    PenlocPequena();
    LenlocPequena();
    ASSERT_EQ(GeneraXBRLPresupuesto(), presupuesto());
    anio.ui.textos.push_back({true, "470470012"});
    ASSERT_EQ(GeneraXBRLLiquidacion(), liquidacion());
    // Taken while both files are good, to compare after the failed runs, which would write to the
    // same paths.
    const QByteArray antesP = Lee(presupuesto()), antesL = Lee(liquidacion());
    // Forgets the messages of the two good runs, so that exactly two, one for each failure, are
    // expected below.
    anio.ui.vistos.clear();

    // Text that is not an amount: this account is one of those the debtor balances of the
    // liquidation add up, and the estimate below is read when the cents of the budget template are
    // calculated.
    AnioPrueba::sql("UPDATE SUBCONNP SET DEBE = 'abc' WHERE CODIGO = '5620'");
    AnioPrueba::sql("UPDATE PRESUPUESTOG SET PREVISION = 'abc' WHERE SUBCONCEPTO = '120.00'");
    EXPECT_EQ(GeneraXBRLPresupuesto(), QString());
    anio.ui.textos.push_back({true, "470470012"});
    EXPECT_EQ(GeneraXBRLLiquidacion(), QString());
    const QStringList vistos = anio.ui.textosVistos();
    ASSERT_EQ(vistos.size(), 2);
    for (const QString& v : vistos) {
        EXPECT_TRUE(v.startsWith("Se produjo error en el proceso: ")) << v.toStdString();
        // The message must quote the value that could not be read, so that the user can find it.
        EXPECT_TRUE(v.contains("abc")) << v.toStdString();
    }
    // The name of the step is checked for the budget only; for the liquidation the general opening
    // and the value are enough.
    EXPECT_TRUE(vistos[0].startsWith("Se produjo error en el proceso: Calcula Plantilla\n"));
    EXPECT_EQ(Lee(presupuesto()), antesP);
    EXPECT_EQ(Lee(liquidacion()), antesL);
    // The list was not cleared in this test, so it covers the good runs as well as the failed
    // ones: an error must not leave a progress window open.
    for (const auto& p : anio.ui.progresos)
        EXPECT_TRUE(p.cerrado) << p.titulo.toStdString();
}

} // namespace
