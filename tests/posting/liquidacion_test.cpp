// Budget execution totals: the effect of every operation code on the six
// columns, the date limit, the entries spread over several lines, and the
// one-pass recomputation against the per-line computation.
#include "common/AnioPrueba.h"
#include "common/UiGuionada.h"
#include "reports/prnLiquidacionPpto.h"
#include "platform/values/Errores.h"

#include <gtest/gtest.h>
#include <QDate>
#include <random>

namespace {

// A key is the side's letter, then the group and the code without its dot: group 1 and 221.00 give
// G122100. Income has a blank where expenses have the group.
const QString KG = QStringLiteral("G122100");   // expense line 1.221.00
const QString KI = QStringLiteral("I 10000");   // income line 100.00

// Amounts are kept as text with a decimal comma, as the journal columns receive them, so a test
// can also write a blank or a broken one. The defaults are zeros and a date before the June limit,
// and a case sets just what its rule is about.
struct Asiento {
    QString op;
    QString partida;
    QStringList partidas;   // PARTIDA2..PARTIDA9 (missing ones empty)
    QString a = "0", b = "0", iva = "0", ss = "0", irpf = "0";
    QStringList importes;   // IMPORTE2..IMPORTE9
    QDate fecha = QDate(2013, 3, 1);
};

// The next REGISTRO, shared by the tests of this file. Whoever starts a new year must set it back
// to 1, or the entry numbers would depend on the tests run before.
int siguiente = 1;

// Puts the row in ASIENTOS through the fixture instead of posting it, so that unknown lines,
// missing dates and broken amounts can be written. The totals are asked for afterwards by each
// test.
void Anota(const Asiento& x)
{
    AnoPrueba::Columnas c{{"REGISTRO", siguiente++}, {"OPERACION", x.op}, {"PARTIDA", x.partida},
                          {"FECHAA", x.fecha}, {"IMPORTEA", x.a}, {"IMPORTEB", x.b},
                          {"IMPORTEIVA", x.iva}, {"IMPORTESS", x.ss}, {"IMPORTEIRPF", x.irpf}};
    // Element 0 of both lists belongs to column 2. Short lists are completed here: with partidas =
    // {KG}, PARTIDA2 is KG, PARTIDA3 to PARTIDA9 are empty and the amounts not given are "0".
    for (int n = 2; n <= 9; ++n) {
        c.emplace_back(QStringLiteral("PARTIDA%1").arg(n), x.partidas.value(n - 2));
        c.emplace_back(QStringLiteral("IMPORTE%1").arg(n), x.importes.value(n - 2, "0"));
    }
    AnoPrueba::fila(QStringLiteral("ASIENTOS"), c);
}

// A year with three expense lines and two income lines. The code 221.00 exists in groups 1 and 2,
// so a total that ignored the group would show up on the wrong line.
struct Presupuesto : AnoPrueba {
    UiGuionada ui;
    Presupuesto()
    {
        siguiente = 1;
        gasto("1", "221.00", {}, "1000");
        gasto("1", "221.01");
        gasto("2", "221.00");
        ingreso("100.00", {}, "500");
        ingreso("100.01");
    }
};

// The order must match that of cifrasGastos and cifrasIngresos, since the lists are compared
// position by position. Comparing text also checks the written form: "0,00" would not equal "0".
QStringList Textos(const CifrasPartida& c)
{
    return {TextoCifra(c.Modificado), TextoCifra(c.Reconocido), TextoCifra(c.Ejecutado),
            TextoCifra(c.Comprometido), TextoCifra(c.Recodev), TextoCifra(c.Devuelto)};
}

} // namespace

// One row of each kind; the figures it leaves on the line it names, in the
// order MODIFICADO, RECONOCIDO, EJECUTADO, COMPROMETIDO, RECODEV, DEVUELTO.
TEST(TotalesPresupuesto, EfectoDeCadaOperacion)
{
    // Fills the slot a case is not about, so that the figure found on KG can come from one column
    // alone.
    const QString o = QStringLiteral("G199999");  // a key that is no budget line
    struct Caso { const char* nombre; bool gastos; Asiento x; QStringList esperado; };
    auto G = [](QString op, QString p, QString a = "0") { Asiento x; x.op = op; x.partida = p; x.a = a; return x; };
    // Adds the columns of the net payment, B - IVA + SS + IRPF for expenses. With B 90, IVA 0, SS
    // 4 and IRPF 6 the line gets 100, and the 7 left in IMPORTEA must not appear.
    auto conB = [](Asiento x, QString b, QString iva = "0", QString ss = "0", QString irpf = "0") {
        x.b = b; x.iva = iva; x.ss = ss; x.irpf = irpf; return x; };
    auto en2 = [](Asiento x, QString p2) { x.partidas = QStringList{p2}; return x; };
    const QStringList cero{"0", "0", "0", "0", "0", "0"};
    // Where a line stands in two slots, both count: "GPD en las dos" gives 50 from IMPORTEA plus
    // 40 from IMPORTEB, 90. On the income side the fourth figure is MODIFICADO less RECONOCIDO, so
    // PCTEIRD of 100 leaves 0 - 100 = -100 there and PCTEIBD of 20 leaves 0 - (-20) = 20.
    const std::vector<Caso> casos{
        {"GRO reconoce", true, G("PCTEGRO", KG, "100"), {"0", "100", "0", "0", "0", "0"}},
        {"GPO paga B-IVA+SS+IRPF", true, conB(G("PCTEGPO", KG, "7"), "90", "0", "4", "6"), {"0", "0", "100", "0", "0", "0"}},
        {"GPO resta el IVA", true, conB(G("PCTEGPO", KG), "100", "21"), {"0", "0", "79", "0", "0", "0"}},
        {"GAO anula", true, G("PCTEGAO", KG, "100"), {"0", "-100", "0", "0", "0", "0"}},
        {"GRE reintegra", true, G("PCTEGRE", KG, "30"), {"0", "-30", "-30", "0", "0", "0"}},
        {"GRD en PARTIDA", true, G("PCTEGRD", KG, "30"), {"0", "-30", "-30", "0", "0", "0"}},
        {"GRD en PARTIDA2 con B", true, en2(conB(G("PCTEGRD", o, "30"), "20"), KG), {"0", "-20", "-20", "0", "0", "0"}},
        {"GAD aplica", true, G("PCTEGAD", KG, "50"), {"0", "50", "50", "0", "0", "0"}},
        {"GPD en PARTIDA", true, G("PCTEGPD", KG, "50"), {"0", "50", "50", "0", "0", "0"}},
        {"GPD en PARTIDA2 con B", true, en2(conB(G("PCTEGPD", o, "50"), "40"), KG), {"0", "40", "40", "0", "0", "0"}},
        {"GPD en las dos", true, en2(conB(G("PCTEGPD", KG, "50"), "40"), KG), {"0", "90", "90", "0", "0", "0"}},
        {"GRP reconoce y paga", true, G("PCTEGRP", KG, "25,5"), {"0", "25,5", "25,5", "0", "0", "0"}},
        {"GCO compromete", true, G("PCTEGCO", KG, "70"), {"0", "0", "0", "70", "0", "0"}},
        {"GAC anula compromiso", true, G("PCTEGAC", KG, "70"), {"0", "0", "0", "-70", "0", "0"}},
        {"MCBAJAS", true, G("MCBAJAS", KG, "500"), {"-500", "0", "0", "0", "0", "0"}},
        {"MCTRFCR origen", true, en2(G("MCTRFCR", KG, "500"), o), {"-500", "0", "0", "0", "0", "0"}},
        {"MCTRFCR destino", true, en2(G("MCTRFCR", o, "500"), KG), {"500", "0", "0", "0", "0", "0"}},
        {"MCMCRTE destino", true, en2(G("MCMCRTE", o, "300"), KG), {"300", "0", "0", "0", "0", "0"}},
        {"MCMCNMI destino", true, en2(G("MCMCNMI", o, "300"), KG), {"300", "0", "0", "0", "0", "0"}},
        {"MCMCAMC destino", true, en2(G("MCMCAMC", o, "300"), KG), {"300", "0", "0", "0", "0", "0"}},
        {"MCMCGCI destino", true, en2(G("MCMCGCI", o, "300"), KG), {"300", "0", "0", "0", "0", "0"}},
        {"MCMCRTE en PARTIDA no mueve gastos", true, G("MCMCRTE", KG, "300"), cero},
        {"PCTEGCF no cuenta", true, G("PCTEGCF", KG, "100"), cero},
        {"GRO en PARTIDA2 no cuenta", true, en2(G("PCTEGRO", o, "100"), KG), cero},
        {"IDA", false, G("PCTEIDA", KI, "10"), {"0", "0", "0", "0", "-10", "0"}},
        {"IDP B-IVA", false, conB(G("PCTEIDP", KI, "3"), "50", "5"), {"0", "0", "0", "0", "0", "45"}},
        {"IDR", false, G("PCTEIDR", KI, "10"), {"0", "0", "0", "0", "10", "0"}},
        {"IDV", false, G("PCTEIDV", KI, "10"), {"0", "0", "0", "0", "10", "10"}},
        {"IRD", false, G("PCTEIRD", KI, "100"), {"0", "100", "0", "-100", "0", "0"}},
        {"ICD B-IVA", false, conB(G("PCTEICD", KI, "9"), "80", "2"), {"0", "0", "78", "0", "0", "0"}},
        {"IBD", false, G("PCTEIBD", KI, "20"), {"0", "-20", "0", "20", "0", "0"}},
        {"IAD", false, G("PCTEIAD", KI, "30"), {"0", "30", "30", "-30", "0", "0"}},
        {"IRC", false, conB(G("PCTEIRC", KI, "100"), "90", "10"), {"0", "100", "80", "-100", "0", "0"}},
        {"MCMCRTE ingreso", false, G("MCMCRTE", KI, "300"), {"300", "0", "0", "300", "0", "0"}},
        {"MCMCGCI ingreso", false, G("MCMCGCI", KI, "300"), {"300", "0", "0", "300", "0", "0"}},
        {"MCTRFCR no mueve ingresos", false, G("MCTRFCR", KI, "300"), cero},
        {"MCMCRTE en PARTIDA2 no mueve ingresos", false, en2(G("MCMCRTE", o, "300"), KI), cero},
        {"GRO en una linea de ingresos", false, G("PCTEGRO", KI, "100"), cero},
    };
    Presupuesto p;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Just the journal is emptied between cases. The budget rows keep the figures of the
        // previous case, so the recomputation must also bring back to zero what no entry supports
        // any more.
        AnoPrueba::sql("DELETE FROM ASIENTOS");
        Anota(c.x);
        // Both sides are run whatever side the case is about, because the last two checks read one
        // expense line and one income line.
        RecalculaPresupuestoGastos(false);
        RecalculaPresupuestoIngresos(false);
        const QStringList guardadas = c.gastos ? AnoPrueba::cifrasGastos("1", "221.00")
                                               : AnoPrueba::cifrasIngresos("100.00");
        EXPECT_EQ(guardadas, c.esperado);
        // The same figures computed for the one line, to be compared with the expected ones apart
        // from the stored columns.
        EXPECT_EQ(Textos(c.gastos ? TotalesPartidaGastos(KG, false) : TotalesPartidaIngresos(KI, false)),
                  c.esperado);
        // The other lines stay at zero (only the line named moves).
        EXPECT_EQ(AnoPrueba::cifrasGastos("2", "221.00"), cero);
        EXPECT_EQ(AnoPrueba::cifrasIngresos("100.01"), cero);
    }
}

// Entries spread over PARTIDA2..PARTIDA9: each slot adds its own amount;
// PARTIDA and IMPORTEA are not read; a key in two slots counts twice.
TEST(TotalesPresupuesto, EntradasMultiples)
{
    Presupuesto p;
    const QString KG2 = QStringLiteral("G122101");
    Asiento g;
    g.op = "PCTEGAM";
    g.partida = KG;
    g.a = "999";
    // The position gives the slot: KG stands in PARTIDA2 with 40 and in PARTIDA9 with 5, which
    // makes 45, and KG2 in PARTIDA3 with 60. The 999 of IMPORTEA is there to be noticed if it were
    // read.
    g.partidas = QStringList{KG, KG2, "", "", "", "", "", KG};
    g.importes = QStringList{"40", "60", "0", "0", "0", "0", "0", "5"};
    Anota(g);
    Asiento i;
    i.op = "PCTEIAM";
    i.partida = KI;
    i.a = "999";
    // The empty places before KI put it in PARTIDA4, whose amount is the third one, 12,5.
    i.partidas = QStringList{"", "", KI};
    i.importes = QStringList{"0", "0", "12,5"};
    Anota(i);
    RecalculaPresupuestoGastos(false);
    RecalculaPresupuestoIngresos(false);
    EXPECT_EQ(AnoPrueba::cifrasGastos("1", "221.00"), (QStringList{"0", "45", "45", "0", "0", "0"}));
    EXPECT_EQ(AnoPrueba::cifrasGastos("1", "221.01"), (QStringList{"0", "60", "60", "0", "0", "0"}));
    // Nothing modified the line, so its COMPROMETIDO is 0 - 12,5 = -12,5.
    EXPECT_EQ(AnoPrueba::cifrasIngresos("100.00"), (QStringList{"0", "12,5", "12,5", "-12,5", "0", "0"}));
}

// A transfer lowers one line and raises the other; a modification financed
// from income raises the income line (PARTIDA) and the expense line
// (PARTIDA2); the income COMPROMETIDO is the rounded remainder.
TEST(TotalesPresupuesto, TransferenciasYModificaciones)
{
    Presupuesto p;
    Asiento t;
    t.op = "MCTRFCR";
    t.partida = KG;
    t.partidas = QStringList{"G122101"};
    t.a = "500";
    Anota(t);
    Asiento m;
    m.op = "MCMCNMI";
    m.partida = KI;
    m.partidas = QStringList{"G222100"};
    m.a = "1000";
    Anota(m);
    Asiento r;
    r.op = "PCTEIRD";
    r.partida = KI;
    r.a = "250,5";
    Anota(r);
    RecalculaPresupuestoGastos(false);
    RecalculaPresupuestoIngresos(false);
    EXPECT_EQ(AnoPrueba::cifrasGastos("1", "221.00").value(0), "-500");
    EXPECT_EQ(AnoPrueba::cifrasGastos("1", "221.01").value(0), "500");
    EXPECT_EQ(AnoPrueba::cifrasGastos("2", "221.00").value(0), "1000");
    // COMPROMETIDO joins two entries here: 1000 modified less 250,5 recognised leaves 749,5.
    EXPECT_EQ(AnoPrueba::cifrasIngresos("100.00"), (QStringList{"1000", "250,5", "0", "749,5", "0", "0"}));
}

// With HastaFecha only entries up to 30 June of the year count; an entry
// without a date does not.
TEST(TotalesPresupuesto, LimiteDelTreintaDeJunio)
{
    Presupuesto p;
    // Powers of two, so the sum tells which entries were counted: 9 is 1 + 8, that is, 30 June
    // included, 1 July and the undated one left out.
    const std::pair<QDate, const char*> filas[] = {
        {QDate(2013, 6, 30), "1"}, {QDate(2013, 7, 1), "2"}, {QDate(), "4"}, {QDate(2013, 1, 1), "8"}};
    for (const auto& [fecha, importe] : filas) {
        Asiento x;
        x.op = "PCTEGRO";
        x.partida = KG;
        x.a = importe;
        x.fecha = fecha;
        Anota(x);
    }
    RecalculaPresupuestoGastos(true);
    EXPECT_EQ(AnoPrueba::cifrasGastos("1", "221.00").value(1), "9");
    EXPECT_EQ(TotalesPartidaGastos(KG, true).Reconocido, Importe::desdeEntero(9));
    // Without the limit the date is not looked at, so the undated entry counts too: 1 + 2 + 4 + 8
    // = 15.
    RecalculaPresupuestoGastos(false);
    EXPECT_EQ(AnoPrueba::cifrasGastos("1", "221.00").value(1), "15");
}

// An empty journal: every column "0", and TotalEjecutado 0 and 0, also over
// columns that held other figures before.
TEST(TotalesPresupuesto, DiarioVacio)
{
    Presupuesto p;
    // Both '0,00' here and '-0' below are zero in value but not in text. A recomputation that
    // skipped rows whose value had not changed would leave them as they are and fail the
    // comparison with "0".
    AnoPrueba::sql("UPDATE PRESUPUESTOG SET MODIFICADO = '5', EJECUTADO = '0,00'");
    AnoPrueba::sql("UPDATE PRESUPUESTOI SET DEVUELTO = '-0'");
    // Starting from 1 shows that the results are assigned, not added to what the variables held or
    // left alone when there are no entries.
    Importe ingresos = Importe::desdeEntero(1), gastos = Importe::desdeEntero(1);
    // No recomputation is called in this test: TotalEjecutado itself must bring the stored columns
    // up to date, as the checks on them show.
    TotalEjecutado(ingresos, gastos);
    EXPECT_TRUE(ingresos.esCero());
    EXPECT_TRUE(gastos.esCero());
    const QStringList cero{"0", "0", "0", "0", "0", "0"};
    EXPECT_EQ(AnoPrueba::cifrasGastos("1", "221.00"), cero);
    EXPECT_EQ(AnoPrueba::cifrasIngresos("100.00"), cero);
}

TEST(TotalesPresupuesto, TotalEjecutadoSumaAmbosLados)
{
    Presupuesto p;
    Asiento g;
    g.op = "PCTEGRP";
    g.partida = KG;
    g.a = "10,25";
    Anota(g);
    // The same variable is written again with another line and amount; the first row is already in
    // the journal. The total must join lines of different groups: 10,25 + 5 = 15,25.
    g.partida = "G222100";
    g.a = "5";
    Anota(g);
    Asiento i;
    i.op = "PCTEICD";
    // The second income line, with its amount in IMPORTEB because PCTEICD takes B less IVA: 7 - 0
    // = 7.
    i.partida = "I 10001";
    i.b = "7";
    Anota(i);
    Importe ingresos, gastos;
    TotalEjecutado(ingresos, gastos);
    EXPECT_EQ(gastos.aTexto(), "15,25");
    EXPECT_EQ(ingresos.aTexto(), "7");
}

// A caller that passes one variable for the five figures it ignores still
// gets the right modifications.
TEST(TotalesPresupuesto, UnaVariableParaVariasCifras)
{
    Presupuesto p;
    Asiento x;
    x.op = "MCBAJAS";
    x.partida = KG;
    x.a = "40";
    Anota(x);
    x.op = "PCTEGRO";
    x.a = "70";
    Anota(x);
    Importe modificado, resto;
    // The five ignored figures are references to one variable, so the function cannot use its
    // arguments as separate running totals. What resto holds afterwards is not checked; the 70 of
    // the PCTEGRO must simply stay out of modificado, which is 0 - 40.
    TotalesPartidaGastos(KG, modificado, resto, resto, resto, resto, resto, false);
    EXPECT_EQ(modificado.aTexto(), "-40");
}

// An amount that is not a number stops the recomputation naming it, and no
// budget row is left half rewritten.
TEST(TotalesPresupuesto, ImporteErroneoNoDejaNadaAMedias)
{
    Presupuesto p;
    Asiento x;
    x.op = "PCTEGRO";
    // The good entry is on another line than the bad one, so that there is a correct figure the
    // failed run could have stored.
    x.partida = "G122101";
    x.a = "25";
    Anota(x);
    x.partida = KG;
    x.a = "12x";
    Anota(x);
    EXPECT_THROW(RecalculaPresupuestoGastos(false), ErrorConversion);
    // Still "0" and not "25": the good line was not stored either when the other one failed.
    EXPECT_EQ(AnoPrueba::cifrasGastos("1", "221.01").value(1), "0");
    // A blank amount reads as zero.
    AnoPrueba::sql("UPDATE ASIENTOS SET IMPORTEA = '' WHERE IMPORTEA = '12x'");
    RecalculaPresupuestoGastos(false);
    EXPECT_EQ(AnoPrueba::cifrasGastos("1", "221.01").value(1), "25");
    EXPECT_EQ(AnoPrueba::cifrasGastos("1", "221.00").value(1), "0");
}

// Up to 30 June an amount that is no amount stops the run only where a rule
// reads it for a line of the budget, naming its entry; one in a column its
// rule does not read, on a line the budget lacks or dated after June does not.
TEST(TotalesPresupuesto, ImporteErroneoHastaElTreintaDeJunio)
{
    Presupuesto p;
    Asiento x;
    x.op = "PCTEGRO";
    x.partida = KG;
    x.a = "3";
    // One variable serves all the entries of this test, and fields not set again keep their last
    // value, so "no" stays in IMPORTEB until the fifth entry.
    x.b = "no";                 // PCTEGRO reads IMPORTEA alone
    Anota(x);
    x.partida = "G999999";      // no such line
    x.a = "1x";
    Anota(x);
    x.partida = KG;
    // Back on a real line but still with "1x" in IMPORTEA: here the date alone keeps the amount
    // from being read.
    x.fecha = QDate(2013, 7, 1);
    Anota(x);
    // In this fourth entry "2x" goes with the unknown line in PARTIDA2 and 5 with KG in PARTIDA3.
    // IMPORTEA still holds "1x", which a spread entry does not read.
    x.op = "PCTEGAM";           // the slots other than a line's own are not read
    x.fecha = QDate(2013, 3, 1);
    x.partidas = QStringList{"G999999", KG};
    x.importes = QStringList{"2x", "5"};
    Anota(x);
    RecalculaPresupuestoGastos(true);
    // The 3 of the first entry plus the 5 of the fourth.
    EXPECT_EQ(AnoPrueba::cifrasGastos("1", "221.00").value(1), "8");
    x.op = "PCTEGPD";           // PARTIDA2 reads IMPORTEB
    x.partidas = QStringList{KG};
    x.a = "0";
    x.b = "7y";
    x.partida = "G999999";
    Anota(x);
    try {
        RecalculaPresupuestoGastos(true);
        // Without this line a run that threw nothing would skip the handler and its checks would
        // go unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const ErrorConversion& e) {
        EXPECT_TRUE(e.mensaje().contains("7y")) << e.mensaje().toStdString();
        // The number is the REGISTRO of the fifth call to Anota, counted from the 1 the fixture
        // sets.
        EXPECT_TRUE(e.mensaje().contains(QStringLiteral("asiento número 5"))) << e.mensaje().toStdString();
    }
    // The figure of the last good run stays, since the failed one stores nothing.
    EXPECT_EQ(AnoPrueba::cifrasGastos("1", "221.00").value(1), "8");
}

TEST(TotalesPresupuesto, TextoDeUnaCifra)
{
    EXPECT_EQ(TextoCifra(Importe()), "0");
    EXPECT_EQ(TextoCifra(-Importe()), "0");
    EXPECT_EQ(TextoCifra(Importe::desdeCentimos(-123456)), "-1234,56");
    // Too many characters: fewer decimals, never a cut text.
    EXPECT_EQ(TextoCifra(Importe::desdeBruto(1234567891234)), "123456789,12");
    // The raw unit is a ten-thousandth, so this is -9999999999,5, which takes 13 characters. The
    // text allows 12: the decimal goes and the value is rounded away from zero. The next value has
    // 13 characters without any decimals, so nothing can be dropped and it must throw.
    EXPECT_EQ(TextoCifra(Importe::desdeBruto(-99999999995000)), "-10000000000");
    EXPECT_THROW(TextoCifra(Importe::desdeEntero(-100000000000LL)), Error);
}

// The one-pass recomputation gives every line exactly what the per-line
// computation gives it, over random journals.
TEST(TotalesPresupuesto, UnaPasadaIgualQuePorLinea)
{
    // Codes of both sides in one list, together with some such as PCTEGCF that move no column, so
    // that each side must also pass over entries that are not its own.
    const QStringList codigos{
        "PCTEGRO", "PCTEGPO", "PCTEGAO", "PCTEGRE", "PCTEGRD", "PCTEGAD", "PCTEGPD", "PCTEGRP",
        "PCTEGCO", "PCTEGAC", "MCBAJAS", "MCTRFCR", "MCMCRTE", "MCMCNMI", "MCMCAMC", "MCMCGCI",
        "PCTEGAM", "PCTEIDA", "PCTEIDP", "PCTEIDR", "PCTEIDV", "PCTEIRD", "PCTEICD", "PCTEIBD",
        "PCTEIAD", "PCTEIRC", "PCTEIAM", "PCTEGCF", "NPINGRE", "PCDOGAP"};
    const QStringList gastos{"1|221.00", "1|221.01", "2|221.00", "9|912.00", "3|130.05"};
    const QStringList ingresos{"100.00", "100.01", "450.80", "910.00"};
    // Fixed seeds, so a failure can be repeated; the trace names the seed at fault.
    for (unsigned semilla : {1u, 7u, 42u, 2013u}) {
        SCOPED_TRACE(semilla);
        AnoPrueba ano;
        UiGuionada ui;
        // This test makes its years without Presupuesto, so it must restart the numbering itself.
        siguiente = 1;
        // Two keys without a budget line and a blank one, drawn like the real ones, so that part
        // of the amounts falls outside the budget and must be ignored by both computations.
        QStringList claves{"G199999", "I 99999", ""};
        AnoPrueba::Relleno relleno;   // the lines and the journal in one transaction
        for (const QString& g : gastos) {
            const QStringList s = g.split('|');
            AnoPrueba::gasto(s[0], s[1]);
            // The key function also wants the first three characters of the code: "1|221.00" is
            // passed as 1, 221 and 221.00.
            claves << ClavePartidaGastos(s[0], s[1].left(3), s[1]);
        }
        for (const QString& i : ingresos) {
            AnoPrueba::ingreso(i);
            claves << ClavePartidaIngresos(i.left(3), i);
        }
        std::mt19937 azar(semilla);
        auto uno = [&](int n) { return int(azar() % unsigned(n)); };
        auto importe = [&]() -> QString {
            switch (uno(8)) {
            case 0: return "";
            case 1: return "0";
            default: {
                // Raw values from -500000 to 199499900, that is, from -50 to 19949,99. Two times
                // in three the factor 100 gives whole cents; otherwise up to four decimals remain,
                // so that both computations must round alike.
                const Importe v = Importe::desdeBruto((long long)(uno(2000000)) * (uno(3) ? 100 : 1) - 500000);
                return v.aTexto();
            }
            }
        };
        // Days on both sides of the limit and the limit itself, plus no date. The draw below uses
        // uno(6), which must follow the length of this list.
        const QDate fechas[] = {QDate(), QDate(2013, 6, 29), QDate(2013, 6, 30), QDate(2013, 7, 1),
                                QDate(2013, 1, 15), QDate(2013, 12, 31)};
        for (int f = 0; f < 400; ++f) {
            Asiento x;
            x.op = codigos[uno(codigos.size())];
            x.partida = claves[uno(claves.size())];
            for (int n = 0; n < 8; ++n) {
                // About two slots in three stay empty but are still added, so that line and amount
                // keep the same position. An empty slot may carry an amount, which must not count.
                x.partidas << (uno(3) == 0 ? claves[uno(claves.size())] : QString());
                x.importes << importe();
            }
            x.a = importe();
            x.b = importe();
            x.iva = importe();
            x.ss = importe();
            x.irpf = importe();
            x.fecha = fechas[uno(6)];
            Anota(x);
        }
        // The filling must be ended before the recomputations start writing to the same budget
        // rows.
        relleno.termina();
        // The second round starts from the columns the first one stored, so figures of entries
        // after June must be replaced and not kept.
        for (bool hasta : {false, true}) {
            RecalculaPresupuestoGastos(hasta);
            RecalculaPresupuestoIngresos(hasta);
            for (const QString& g : gastos) {
                const QStringList s = g.split('|');
                const QString k = ClavePartidaGastos(s[0], s[1].left(3), s[1]);
                // Stored text against the text of the computed figures, so a difference in
                // rounding shows as well as one in the sums.
                EXPECT_EQ(AnoPrueba::cifrasGastos(s[0], s[1]), Textos(TotalesPartidaGastos(k, hasta))) << k.toStdString();
            }
            for (const QString& i : ingresos) {
                const QString k = ClavePartidaIngresos(i.left(3), i);
                EXPECT_EQ(AnoPrueba::cifrasIngresos(i), Textos(TotalesPartidaIngresos(k, hasta))) << k.toStdString();
            }
        }
    }
}
