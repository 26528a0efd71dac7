// Treasury and non-budgetary balances computed from the journal, the
// operation-code vocabulary and the name lookups.
#include "common/AnioPrueba.h"
#include "common/UiGuionada.h"
#include "engine/Devoluciones.h"
#include "engine/InformacionTesoreria.h"
#include "engine/Operaciones.h"
#include "engine/Cerrados.h"
#include "reports/PrnLiquidacionNP.h"
#include "books/prnlibrobancos.h"
#include "platform/values/Errores.h"

#include <gtest/gtest.h>

#include <map>

#include <map>

namespace {

// Amounts are written as the program reads them, with a decimal comma ("1030,5"), so the tests
// compare Importe values and not floating-point numbers.
Importe I(const char* t) { return Importe::desdeTexto(QString::fromLatin1(t)); }

// One journal row as text. The last four fields default to zero amounts and no concept, so
// treasury cases can stop after a and b. Initialisation is positional, so a new field in the
// middle would shift every existing row.
struct Apunte {
    QString op, fecha, tesoreria, tercero, a, b, iva = "0", ss = "0", irpf = "0", partida2 = {};
};

// Writes straight to the journal table and recalculates nothing. The caller needs a live AnoPrueba
// first, and must call the engine function itself afterwards.
void apunta(const Apunte& x)
{
    // Static, so numbering goes on from one test to the next and no two rows written through this
    // helper share a REGISTRO.
    static int registro = 0;
    // An empty date is stored as a default db::Value and not as a parsed QDate. That is how a test
    // gets the undated row that counts as earlier than the period.
    AnoPrueba::fila("ASIENTOS", {{"REGISTRO", ++registro}, {"OPERACION", x.op},
                                 {"FECHAA", x.fecha.isEmpty() ? db::Value() : db::Value(QDate::fromString(x.fecha, "dd/MM/yyyy"))},
                                 {"TESORERIA", x.tesoreria}, {"TERCERO", x.tercero},
                                 {"IMPORTEA", x.a}, {"IMPORTEB", x.b}, {"IMPORTEIVA", x.iva},
                                 {"IMPORTESS", x.ss}, {"IMPORTEIRPF", x.irpf},
                                 {"PARTIDA2", x.partida2}});
}

// The opening balance goes into DEBE exactly as given, blanks included, because reading that text
// is part of what is tested. HABER, CARGOS and ABONOS stay at zero.
void banco(const QString& codigo, const QString& debe)
{
    AnoPrueba::fila("BANCOS", {{"CODIGO", codigo}, {"NOMBRE", "BANCO " + codigo}, {"DEBE", debe},
                               {"HABER", "0"}, {"CARGOS", "0"}, {"ABONOS", "0"}});
}

} // namespace

// Each index function turns a code into its position within one group, counting from 1. A code the
// group lacks still gets a number, so callers must not take a number as proof that the code was
// found.
TEST(Operaciones, PosicionesEnSuGrupo)
{
    struct Caso { uint8_t (*f)(const QString&); const char* codigo; int esperado; };
    // PCTEGRO belongs to expenditure, "PCTEIRD " has a trailing blank and "pcteird" is in lower
    // case, yet all three give 11 in the income group. That is the shared answer for a code not
    // found, and it shows that matching is exact in case and length.
    const Caso casos[] = {
        {IndiceGastoCorriente, "PCTEGRO", 1},   {IndiceGastoCorriente, "PCTEGAM", 12},
        {IndicePagoNP, "NPMVINT", 8},           {IndiceIngresoCorriente, "PCTEGRO", 11},
        {IndiceIngresoCorriente, "PCTEIRD ", 11}, {IndiceIngresoCorriente, "pcteird", 11},
        {IndiceIngresoCerrados, "PCDOIDB", 8},  {IndiceGastoCerrados, "PCDOGBO", 3},
        {IndiceIngresoNP, "NPINIVA", 5},        {IndiceModificacionCredito, "MCBAJAS", 6},
        {IndiceModificacionCredito, "MCTRFCX", 7},
    };
    for (const auto& c : casos)
        EXPECT_EQ(c.f(c.codigo), c.esperado) << c.codigo;
}

TEST(Operaciones, TitulosYSignos)
{
    using namespace GrupoOperaciones;
    // Chains the two steps callers use: code to position, then position to record. The result may
    // be null, so the title checks below use it with -> only for codes their group holds.
    auto op = [](Grupo g, uint8_t (*f)(const QString&), const char* c) { return OperacionEnGrupo(g, f(c)); };
    // Same titles for the codes that share a document.
    EXPECT_STREQ(op(PCTEG, IndiceGastoCorriente, "PCTEGPD")->Titulo1, op(PCTEG, IndiceGastoCorriente, "PCTEGRP")->Titulo1);
    EXPECT_STREQ(op(NPG, IndicePagoNP, "NPMODIF")->Titulo2, "DE SALDOS INICIALES");
    // Among the closed-year income codes tried here, PCDOIDB alone adds. The four in the loop
    // below subtract.
    EXPECT_EQ(FactorSigno(op(PCDOI, IndiceIngresoCerrados, "PCDOIDB")), 1);
    for (const char* c : {"PCDOIDA", "PCDOIDE", "PCDOIDP", "PCDOIDS"})
        EXPECT_EQ(FactorSigno(op(PCDOI, IndiceIngresoCerrados, c)), -1) << c;
    // A code its group lacks gives no record: empty titles, sign +1.
    EXPECT_EQ(op(NPG, IndicePagoNP, "NPMVINT"), nullptr);
    EXPECT_EQ(FactorSigno(nullptr), 1);
    // The payment type is matched as a whole. "12" gives an empty text, as an unknown digit, a
    // letter or no text at all do.
    EXPECT_EQ(TextoTipoPago("2"), "TRANSFERENCIA BANCARIA");
    for (const char* t : {"", "5", "x", "12"})
        EXPECT_EQ(TextoTipoPago(t), "") << t;
}

// The lookups share one rule: a key with no match gives an empty text and not an error. The rows
// are chosen so that a wrong table, a wrong order or a missing trim would change the answer.
TEST(Operaciones, BusquedasDeNombres)
{
    AnoPrueba ano;
    AnoPrueba::gasto("1", "920.00");
    AnoPrueba::ingreso("112.00");
    AnoPrueba::fila("TERCEROS", {{"CODIGO", "0000000001"}, {"NOMBRE", "ANA"}, {"DOCUMENTO", "123X"},
                                 {"CCC", " 2100 "}});
    AnoPrueba::fila("TERCEROS", {{"CODIGO", "0000000002"}, {"NOMBRE", "LUIS"}});
    // Two rows share the budget line and the code, and the one with the higher REGISTRO goes in
    // first. The lookup must return PRIMERA, so the lowest REGISTRO decides and not the order of
    // insertion.
    AnoPrueba::fila("ASIENTOS", {{"REGISTRO", 5}, {"OPERACION", "PCDOGAP"}, {"PARTIDA", "G192000"},
                                 {"NOMBREPARTIDA", "SEGUNDA"}});
    AnoPrueba::fila("ASIENTOS", {{"REGISTRO", 3}, {"OPERACION", "PCDOGAP"}, {"PARTIDA", "G192000"},
                                 {"NOMBREPARTIDA", "PRIMERA"}});
    EXPECT_EQ(BuscaNombrePartida("G", "1.920.00"), "Linea 920.00");
    // The letter selects the budget. The key that finds an expenditure line under G finds nothing
    // under I.
    EXPECT_EQ(BuscaNombrePartida("I", "1.920.00"), "");
    EXPECT_EQ(BuscaNombrePartida("I", "112.00"), "Linea 112.00");
    EXPECT_EQ(BuscaNombrePartidaCerrados("G192000", "PCDOGAP"), "PRIMERA");
    // The line exists in the journal, but only under PCDOGAP, so the operation code is part of the
    // search.
    EXPECT_EQ(BuscaNombrePartidaCerrados("G192000", "PCDOIAP"), "");
    // Compared with the generic field lookup, so the test does not depend on the wording of the
    // concept's name.
    EXPECT_EQ(BuscaNombreConceptoNP("4720"), BuscaCampo(RutaDatos, "SUBCONNP.DB", "", {"4720"}, "NOMBRE"));
    // Without this, two lookups that both failed would give equal empty texts and the line above
    // would still pass.
    EXPECT_FALSE(BuscaNombreConceptoNP("4720").isEmpty());
    EXPECT_EQ(BuscaNombreTercero("0000000001"), "ANA");
    // Stored as " 2100 " above; the lookup trims the blanks.
    EXPECT_EQ(BuscaCCCTercero("0000000001"), "2100");
    // This third party was inserted without a CCC, and the unset column reads as an empty text.
    EXPECT_EQ(BuscaCCCTercero("0000000002"), "");
    EXPECT_EQ(BuscaDocumentoTercero("0000000001"), "123X");
    // The quote is plain data within the key: no third party has this code, so the name is empty.
    EXPECT_EQ(BuscaNombreTercero("' OR 1=1 --"), "");
    EXPECT_EQ(BuscaNombreTesoreria("5700000000"), "CAJA");
}

// The classifier decides from the code alone whether a row is a payment (P), a receipt (C) or no
// cash movement (empty), and which amount counts.
TEST(Tesoreria, ClasificacionDeCadaCodigo)
{
    // A = 1000, B = 50 on every row: the amount tells which column counted.
    struct Caso { const char* op; const char* tipo; const char* importe; };
    // 50 means that column B counted, 1000 column A, and 1050 their sum, as for PCTEGPD, where
    // amortisation and interest are paid together. An empty type goes with a zero amount. The
    // lower-case npingre is there because codes match by case.
    const Caso casos[] = {
        {"PCTEGPO", "P", "50"}, {"PCTEGRP", "P", "50"}, {"PCTEGRE", "C", "50"},
        {"PCTEGPD", "P", "1050"}, {"PCTEGRD", "C", "1050"}, {"PCTEGAM", "P", "50"},
        {"PCTEICD", "C", "50"}, {"PCTEIRC", "C", "50"}, {"PCTEIDP", "P", "50"},
        {"PCTEIDV", "P", "50"}, {"PCTEIAM", "C", "50"}, {"PCDOGPO", "P", "1000"},
        {"PCDOIRD", "C", "1000"}, {"PCDOIDE", "P", "1000"}, {"NPGPAAF", "P", "1000"},
        {"NPGPARF", "C", "1000"}, {"NPIPAIF", "C", "1000"}, {"NPINGRE", "C", "1000"},
        {"NPINIVA", "C", "1000"}, {"NPINDEU", "C", "1000"}, {"NPGASTO", "P", "1000"},
        {"NPPAIVA", "P", "1000"}, {"NPPADEU", "P", "1000"}, {"NPMVINT", "C", "1000"},
        {"PCTEGRO", "", "0"}, {"PCTEIRD", "", "0"}, {"PCTEGAO", "", "0"}, {"PCTEIBD", "", "0"},
        {"PCDOGAP", "", "0"}, {"NPMODIF", "", "0"}, {"NPLQIVA", "", "0"}, {"CIERRE", "", "0"},
        {"npingre", "", "0"},
    };
    for (const auto& c : casos) {
        // The other four amounts are all 7, so one of them slipping into the sum would show, for
        // instance as 57 or 1007.
        auto r = ClasificaCobroPago(c.op, I("1000"), I("50"), I("7"), I("7"), I("7"), I("7"));
        EXPECT_EQ(r.tipo, c.tipo) << c.op;
        EXPECT_EQ(r.importe, I(c.importe)) << c.op;
    }
}

// The balance has three parts: what came before the period, and the receipts and payments within
// it. Each row below tests one rule for putting an amount in one of these or leaving it out.
TEST(Tesoreria, SaldoDeUnaCuentaEnElPeriodo)
{
    AnoPrueba ano;
    banco("5710000000", "1000,5");
    banco("5710000001", "");
    const QString a = "5710000000", b = "5710000001";
    apunta({"NPINGRE", "", a, "", "10", "0"});              // no date: before every date
    apunta({"NPINGRE", "31/12/2012", a, "", "20", "0"});    // before the period
    apunta({"PCTEGPO", "10/01/2013", a, "", "999", "100"}); // payment of B only
    apunta({"PCTEGPD", "11/01/2013", a, "", "1000", "50"}); // amortisation + interest
    apunta({"PCTEGRO", "12/01/2013", a, "", "500", "0"});   // no treasury movement
    apunta({"CIERRE", "12/01/2013", a, "", "500", "500"});
    // An internal movement is one row with two effects: the account in TESORERIA receives 300 and
    // the one in TERCERO pays it. Both accounts' checks below rely on this row.
    apunta({"NPMVINT", "15/01/2013", b, a, "300", "0"});    // a pays b
    apunta({"NPINGRE", "01/02/2013", a, "", "7", "0"});     // after the period
    // Only the internal movement reads TERCERO as an account. If other codes did, these 40 would
    // raise the payments of a.
    apunta({"NPGASTO", "16/01/2013", "", a, "40", "0"});    // a as third party only: not ours

    // The opening balance is passed as text by the caller. Before the period: 1000,5 + 10 + 20 =
    // 1030,5. Payments within it: 100 + 1050 + 300 = 1450. The receipt of 7 on 1 February falls
    // outside.
    auto s = SaldoTesoreria(a, "", "1000,5", QDate(2013, 1, 1), QDate(2013, 1, 31));
    EXPECT_EQ(s.anterior, I("1030,5"));
    EXPECT_EQ(s.cobros, I("0"));
    EXPECT_EQ(s.pagos, I("1450"));
    auto t = SaldoTesoreria(b, "", "", QDate(2013, 1, 1), QDate(2013, 1, 31));
    EXPECT_EQ(t.anterior, I("0"));
    EXPECT_EQ(t.cobros, I("300"));
    EXPECT_EQ(t.pagos, I("0"));
    // Neither the account nor a row for it exists, and the opening text is blank. Both count as
    // zero, so the final balance is zero.
    auto vacia = SaldoTesoreria("5710000009", "", "  ", QDate(2013, 1, 1), QDate(2013, 12, 31));
    EXPECT_EQ(vacia.final(), I("0"));
    // Blank text means zero, but text that is not a number must raise an error and not pass as a
    // zero balance.
    EXPECT_THROW(SaldoTesoreria(a, "", "mil", QDate(2013, 1, 1), QDate(2013, 1, 31)), Error);
}

// The totals take no dates or accounts: they cover the accounts of BANCOS for the open year, with
// the formalisation account kept apart in its own figures.
TEST(Tesoreria, TotalesYFormalizacion)
{
    AnoPrueba ano;
    const QString a = "5710000000", b = "5710000001";
    banco(a, "100");
    banco(b, "0");
    // These two accounts already come with the test year, so they are updated and not inserted.
    AnoPrueba::sql("UPDATE BANCOS SET DEBE = '5' WHERE CODIGO = '5700000000'");
    AnoPrueba::sql("UPDATE BANCOS SET DEBE = '77' WHERE CODIGO = '5890000000'");
    apunta({"NPINGRE", "02/01/2013", a, "", "1000", "0"});
    apunta({"NPMVINT", "03/01/2013", b, a, "300", "0"});
    apunta({"NPGASTO", "04/01/2013", "5890000000", "", "60", "0"});
    const auto antes = TotalesTesoreria();
    // 100 from a, 0 from b and 5 from cash make 105. The 77 of the formalisation account stays
    // out.
    EXPECT_EQ(antes.anterior, I("105"));   // the cash account counts, formalisation not
    // The receipt of 1000 plus the 300 that b gets from a. The same 300 appears in the payments,
    // so 105 + 1300 - 300 = 1105.
    EXPECT_EQ(antes.cobros, I("1300"));
    EXPECT_EQ(antes.pagos, I("300"));
    EXPECT_EQ(antes.final(), I("1105"));   // the internal movement leaves the total alone
    const auto f = TotalesFormalizacion();
    EXPECT_EQ(f.anterior, I("77"));
    EXPECT_EQ(f.pagos, I("60"));
    // The payment of 60 is still in the journal, but with its account gone from BANCOS it must no
    // longer count, nor may the calculation fail.
    AnoPrueba::sql("DELETE FROM BANCOS WHERE CODIGO = '5890000000'");
    EXPECT_EQ(TotalesFormalizacion().final(), I("0"));
    EXPECT_EQ(TotalesFormalizacion().pagos, I("0"));
}

namespace {

struct Columnas { QString r, c, ab; };
// Reads the columns as stored text, not as amounts, so the tests also fix the written form: a zero
// must be "0".
Columnas columnasNP(const QString& cuenta)
{
    return {AnoPrueba::valor("SELECT RECTIFICACIONES FROM SUBCONNP WHERE CODIGO = ?", {cuenta}),
            AnoPrueba::valor("SELECT CARGOS FROM SUBCONNP WHERE CODIGO = ?", {cuenta}),
            AnoPrueba::valor("SELECT ABONOS FROM SUBCONNP WHERE CODIGO = ?", {cuenta})};
}

} // namespace

TEST(NoPresupuestarios, TablaDeAsientos)
{
    // One journal row per posting rule, alone in the journal, and the columns
    // it must move (A = 121, IVA = 21, SS = 3, IRPF = 5, concept 5600).
    struct Caso { const char* op; std::vector<std::tuple<const char*, const char*, const char*, const char*>> cuentas; };
    // Derived amounts: 100 is A less IVA (121 - 21), and 142 is A plus IVA (121 + 21). The columns
    // after each account are rectifications, charges and credits. PCTEGPD and NPMVINT list
    // accounts that must stay at zero, since neither code posts to them.
    const Caso casos[] = {
        {"PCTEGRO", {{"4100", "0", "0", "21"}, {"4720", "0", "21", "0"}}},
        {"PCTEGPO", {{"4750", "0", "0", "5"}, {"4760", "0", "0", "3"}, {"4100", "0", "21", "0"}}},
        {"PCTEGAM", {{"4750", "0", "0", "5"}, {"4760", "0", "0", "3"}, {"4720", "0", "21", "0"}}},
        {"PCTEGAO", {{"4100", "0", "21", "0"}, {"4720", "0", "0", "21"}}},
        {"PCTEGRE", {{"4750", "0", "5", "0"}, {"4760", "0", "3", "0"}, {"4720", "0", "0", "21"}}},
        {"PCDOGPO", {{"4750", "0", "0", "5"}, {"5600", "0", "21", "0"}}},
        {"PCTEGAD", {{"4720", "0", "21", "0"}, {"5550", "0", "0", "142"}}},
        {"PCTEIRD", {{"4400", "0", "21", "0"}, {"4770", "0", "0", "21"}}},
        {"PCTEIDR", {{"4400", "0", "0", "21"}, {"4770", "0", "21", "0"}}},
        {"PCDOIRD", {{"5600", "0", "0", "21"}}},
        {"PCTEIAD", {{"4770", "0", "0", "21"}, {"5540", "0", "142", "0"}}},
        {"NPINGRE", {{"4770", "0", "0", "21"}, {"5600", "0", "0", "100"}}},
        {"NPGASTO", {{"4720", "0", "21", "0"}, {"5600", "0", "100", "0"}}},
        {"NPMODIF", {{"5600", "121", "0", "0"}}},
        {"NPINIVA", {{"4700", "0", "0", "121"}}},
        {"NPPAIVA", {{"4751", "0", "121", "0"}}},
        {"NPGPAMS", {{"5550", "121", "0", "0"}}},
        {"NPIPAIF", {{"5540", "0", "0", "121"}}},
        {"NPPADEU", {{"5600", "0", "121", "0"}}},
        {"PCTEGPD", {{"4720", "0", "0", "0"}, {"5600", "0", "0", "0"}}},
        {"NPMVINT", {{"5600", "0", "0", "0"}}},
    };
    AnoPrueba ano;
    for (const auto& c : casos) {
        // Each rule is tried on its own. The recalculation rebuilds the columns from the journal,
        // so the postings of the previous case must vanish with its row.
        AnoPrueba::sql("DELETE FROM ASIENTOS");
        // The concept carries blanks on both sides. The cases that post to 5600 pass only if it is
        // trimmed before the account is looked up.
        apunta({c.op, "02/01/2013", "", "", "121", "0", "21", "3", "5", " 5600 "});
        RecalculaSaldosNP();
        for (const auto& [cuenta, r, cg, ab] : c.cuentas) {
            auto k = columnasNP(cuenta);
            EXPECT_EQ(k.r, r) << c.op << " " << cuenta;
            EXPECT_EQ(k.c, cg) << c.op << " " << cuenta;
            EXPECT_EQ(k.ab, ab) << c.op << " " << cuenta;
        }
    }
}

// The settlement credits 4720 with A and charges 4770 with B, then posts the difference to one
// account only. With 300 and 500, 200 goes to the credits of 4751; with 500 and 300, 200 goes to
// the charges of 4700; with equal amounts neither moves.
TEST(NoPresupuestarios, LiquidacionDeIVA)
{
    struct Caso { const char* a; const char* b; const char* c4700; const char* ab4751; };
    const Caso casos[] = {{"300", "500", "0", "200"}, {"500", "300", "200", "0"}, {"300", "300", "0", "0"}};
    AnoPrueba ano;
    for (const auto& c : casos) {
        AnoPrueba::sql("DELETE FROM ASIENTOS");
        apunta({"NPLQIVA", "02/01/2013", "", "", c.a, c.b, "0", "0", "0", "4720"});
        RecalculaSaldosNP();
        EXPECT_EQ(columnasNP("4720").ab, c.a);
        EXPECT_EQ(columnasNP("4770").c, c.b);
        EXPECT_EQ(columnasNP("4700").c, c.c4700);
        EXPECT_EQ(columnasNP("4751").ab, c.ab4751);
    }
}

TEST(NoPresupuestarios, RecalculoRepetibleYAtomico)
{
    AnoPrueba ano;
    // Blank and stale columns must come out as a plain "0", DEBE and HABER too, even with an empty
    // journal.
    AnoPrueba::sql("UPDATE SUBCONNP SET DEBE = '', HABER = ' ', CARGOS = '99'");
    RecalculaSaldosNP();
    EXPECT_EQ(AnoPrueba::valor("SELECT COUNT(*) FROM SUBCONNP WHERE DEBE <> '0' OR HABER <> '0' "
                               "OR CARGOS <> '0' OR ABONOS <> '0' OR RECTIFICACIONES <> '0'"), "0");

    // Splits into 100 for concept 5600 and 21 for 4770, which is why the credits total below is
    // 121 while 5600 alone shows 100.
    apunta({"NPINGRE", "02/01/2013", "", "", "121", "0", "21", "0", "0", "5600"});
    apunta({"NPMODIF", "03/01/2013", "", "", "50", "0", "0", "0", "0", ""});   // no concept
    apunta({"NPMODIF", "03/01/2013", "", "", "50", "0", "0", "0", "0", "9999"}); // unknown
    RecalculaSaldosNP();
    // A picture of the whole table after one run. The second run must give the same text, which
    // fails if the rebuild adds to the old columns and does not start from zero.
    const auto una = AnoPrueba::valor("SELECT group_concat(CODIGO||RECTIFICACIONES||'/'||CARGOS||'/'||ABONOS, ';') FROM SUBCONNP");
    RecalculaSaldosNP();
    EXPECT_EQ(AnoPrueba::valor("SELECT group_concat(CODIGO||RECTIFICACIONES||'/'||CARGOS||'/'||ABONOS, ';') FROM SUBCONNP"), una);
    EXPECT_EQ(columnasNP("5600").ab, "100");
    const auto totales = TotalesNP();
    EXPECT_EQ(totales.abonos, I("121"));
    EXPECT_EQ(totales.cargos, I("0"));

    // An amount that is not a number stops the rebuild and rewrites nothing.
    apunta({"NPINGRE", "04/01/2013", "", "", "doce", "0", "0", "0", "0", "5600"});
    EXPECT_THROW(RecalculaSaldosNP(), Error);
    EXPECT_EQ(columnasNP("5600").ab, "100");

    // Unlike the rebuild, this adds to what is stored: rectifications go from 0 to 1 and credits
    // from 100 to 103. The arguments follow the order rectifications, charges, credits.
    AjustaSaldoNP("5600", I("1"), I("2"), I("3"));
    EXPECT_EQ(columnasNP("5600").r, "1");
    EXPECT_EQ(columnasNP("5600").ab, "103");
    AjustaSaldoNP("", I("1"), I("2"), I("3"));   // changes nothing, raises nothing
}

TEST(NoPresupuestarios, SaldosDeIVA)
{
    AnoPrueba ano;
    AnoPrueba::sql("UPDATE SUBCONNP SET DEBE = '10' WHERE CODIGO IN ('4720', '4700')");
    AnoPrueba::sql("UPDATE SUBCONNP SET HABER = '10' WHERE CODIGO IN ('4770', '4751')");
    // 4720 and 4770 go negative and keep their sign; 4700 and 4751 are made positive.
    apunta({"NPLQIVA", "02/01/2013", "", "", "40", "60", "0", "0", "0", ""});   // 4751 Ab 20
    apunta({"NPINIVA", "03/01/2013", "", "", "25", "0"});                      // 4700 Ab 25
    apunta({"NPPAIVA", "04/01/2013", "", "", "45", "0"});                      // 4751 C 45
    // No recalculation is called after the rows above, so this function has to bring the columns
    // up to date from the journal itself.
    const auto s = SaldosCuentasIVA();
    EXPECT_EQ(s.soportado, I("-30"));     // 10 - 40
    EXPECT_EQ(s.repercutido, I("-50"));   // 10 - 60
    EXPECT_EQ(s.deudora, I("15"));        // |10 - 25|
    EXPECT_EQ(s.acreedora, I("15"));      // |10 + 20 - 45|
    // A missing VAT account gives a zero balance and not an error.
    AnoPrueba::sql("DELETE FROM SUBCONNP WHERE CODIGO = '4751'");
    EXPECT_EQ(SaldosCuentasIVA().acreedora, I("0"));
}

// The one pass the treasury information makes over a random journal gives
// what each source gives alone: every account's balance by its own query,
// the formalisation account apart, the refunds, the closed budgets and the
// non-budgetary columns.
TEST(Tesoreria, UnaPasadaIgualQueCadaFuente)
{
    // NPMVINT is listed twice to be drawn twice as often, since it touches two accounts. Codes
    // with no cash movement are mixed in to check that they are left out.
    const QStringList codigos{"PCTEGPO", "PCTEGRP", "PCTEGRE", "PCTEGPD", "PCTEGRD", "PCTEGAM", "PCTEICD",
                              "PCTEIRC", "PCTEIDP", "PCTEIDV", "PCTEIAM", "PCDOGPO", "PCDOIRD", "PCDOIDE",
                              "NPGPAAF", "NPINGRE", "NPGASTO", "NPMVINT", "NPMVINT", "PCTEGRO", "CIERRE",
                              "PCDOIDA", "PCTEIDR", "PCDOGAP", "PCDOIAP", "PCDOGRS", "PCDOIBD", "NPLQIVA"};
    const QStringList cuentas{"5710000000", "5710000001", "5700000000", "5890000000", "5790000000", ""};
    // The dates sit on the edges of the year: none, the day before, the first day, the middle, the
    // last day and the day after.
    const QStringList fechas{"", "31/12/2012", "01/01/2013", "30/06/2013", "31/12/2013", "01/01/2014"};
    const QStringList partidas{"I 10000", "I 45080", "G122100", ""};
    for (unsigned semilla : {5u, 19u}) {
        SCOPED_TRACE(semilla);
        AnoPrueba ano;
        UiGuionada ui;
        banco("5710000000", "100,25");
        banco("5710000001", " ");
        AnoPrueba::sql("UPDATE BANCOS SET DEBE = '77' WHERE CODIGO = '5890000000'");
        unsigned s = semilla;
        // A small generator of its own, so a seed gives the same journal on each run. The lowest
        // eight bits are dropped because in this kind of generator they repeat in short cycles.
        auto uno = [&](int n) { s = s * 1103515245u + 12345u; return int((s >> 8) % unsigned(n)); };
        // Raw values run from -300000 to 1699999, so some amounts are negative and the sums are
        // tested with both signs.
        auto importe = [&] { return Importe::desdeBruto((long long)uno(2000000) - 300000).aTexto(); };
        for (int i = 0; i < 300; ++i) {
            const QString op = codigos[uno(codigos.size())];
            const QString t = cuentas[uno(cuentas.size())];
            // An internal movement between two accounts, at times one and the same.
            const QString tercero = uno(4) == 0 ? t : cuentas[uno(cuentas.size())];
            const QString f = fechas[uno(fechas.size())];
            // The draws inside the braces are evaluated from left to right, as the language
            // guarantees for braced lists. Moving a field changes the random journal that follows.
            AnoPrueba::fila("ASIENTOS", {{"REGISTRO", i + 1}, {"OPERACION", op},
                                         {"FECHAA", f.isEmpty() ? db::Value() : db::Value(QDate::fromString(f, "dd/MM/yyyy"))},
                                         {"TESORERIA", t}, {"TERCERO", tercero}, {"PARTIDA", partidas[uno(4)]},
                                         {"EJERCICIO", uno(2) ? "2011" : "2012"},
                                         {"NOMBREPARTIDA", QStringLiteral("LINEA %1").arg(i)},
                                         {"IMPORTEA", importe()}, {"IMPORTEB", importe()}, {"IMPORTEIVA", importe()},
                                         {"IMPORTESS", importe()}, {"IMPORTEIRPF", importe()},
                                         {"PARTIDA2", uno(2) ? "4720" : "5600"}});
        }
        SaldosTesoreria porCuenta;
        std::map<QString, SaldosTesoreria> cadaCuenta;
        // 5790000000 is no account of BANCOS.DB: its rows count for none.
        const QStringList deBancos =
            AnoPrueba::valor("SELECT group_concat(CODIGO, ',') FROM BANCOS WHERE CODIGO <> '5890000000'").split(',');
        // The two accounts added above and the cash account of the test year. This guards the loop
        // below against running over a wrong or empty list.
        EXPECT_EQ(deBancos.size(), 3);
        for (const QString& c : deBancos) {
            const QString debe = AnoPrueba::valor("SELECT DEBE FROM BANCOS WHERE CODIGO = ?", {c});
            // The stored text of DEBE is handed over unchanged, including the single blank of
            // 5710000001, which counts as zero.
            const SaldosTesoreria x = SaldoTesoreria(c, {}, debe, QDate(2013, 1, 1), QDate(2013, 12, 31));
            cadaCuenta[c] = x;
            porCuenta.anterior += x.anterior;
            porCuenta.cobros += x.cobros;
            porCuenta.pagos += x.pagos;
        }
        const SaldosTesoreria total = TotalesTesoreria(), formalizacion = TotalesFormalizacion();
        EXPECT_EQ(total.anterior, porCuenta.anterior);
        EXPECT_EQ(total.cobros, porCuenta.cobros);
        EXPECT_EQ(total.pagos, porCuenta.pagos);

        CalculaDevolucionesIngresos();
        // Copies, because these results live in globals that the single pass below fills again. A
        // reference would compare the new figures with themselves.
        const auto devoluciones = DevolucionesIngresos;
        CalculaObligacionesCerrados();
        CalculaDerechosCerrados();
        const auto gastos = CerradosGastos, ingresos = CerradosIngresos;
        RecalculaSaldosNP();
        const QString columnas = "SELECT group_concat(CODIGO||':'||RECTIFICACIONES||'/'||CARGOS||'/'||ABONOS, ';') FROM SUBCONNP";
        const QString np = AnoPrueba::valor(columnas);
        // Wipes the charges and credits after taking the picture. Otherwise the figures left by
        // the recalculation would match even if the pass wrote nothing.
        AnoPrueba::sql("UPDATE SUBCONNP SET CARGOS = '0', ABONOS = '0'");

        // The pass keeps each account's figures too (the reconciliation's).
        SumaTesoreria pasada(true);
        CalculaInformacionTesoreria(pasada);
        // The formalisation account was left out of the list above, so its separately computed
        // figures join here, to be checked per account as well.
        cadaCuenta[CuentaFormalizacion] = formalizacion;
        for (const auto& [c, x] : cadaCuenta) {
            SCOPED_TRACE(c.toStdString());
            const SaldosTesoreria y = pasada.Cuenta(c);
            EXPECT_EQ(y.anterior, x.anterior);
            EXPECT_EQ(y.cobros, x.cobros);
            EXPECT_EQ(y.pagos, x.pagos);
        }
        const FigurasTesoreria& f = InformacionTesoreria;
        // Despite its name, this field holds the balance before the period and not the final one.
        // The same goes for SaldoFormalizacion.
        EXPECT_EQ(f.SaldoTesoreria, total.anterior);
        EXPECT_EQ(f.CobrosTesoreria, total.cobros);
        EXPECT_EQ(f.PagosTesoreria, total.pagos);
        EXPECT_EQ(f.SaldoFormalizacion, formalizacion.anterior);
        EXPECT_EQ(f.CobrosFormalizacion, formalizacion.cobros);
        EXPECT_EQ(f.PagosFormalizacion, formalizacion.pagos);
        EXPECT_EQ(AnoPrueba::valor(columnas), np);
        // ASSERT and not EXPECT: the loop indexes both lists with one counter, so different sizes
        // must end the test here.
        ASSERT_EQ(DevolucionesIngresos.size(), devoluciones.size());
        for (size_t i = 0; i < devoluciones.size(); ++i) {
            EXPECT_EQ(DevolucionesIngresos[i].Partida.texto(), devoluciones[i].Partida.texto());
            EXPECT_EQ(DevolucionesIngresos[i].Denominacion.texto(), devoluciones[i].Denominacion.texto());
            EXPECT_EQ(DevolucionesIngresos[i].Pagadas, devoluciones[i].Pagadas);
            EXPECT_EQ(DevolucionesIngresos[i].Pendiente(), devoluciones[i].Pendiente());
        }
        // Pairs of pointers let one loop check expenditure and income without copying the lists.
        // The first of each pair is the saved result, the second the global the pass refilled.
        for (const auto& [antes, ahora] : {std::pair{&gastos, &CerradosGastos}, std::pair{&ingresos, &CerradosIngresos}}) {
            ASSERT_EQ(ahora->size(), antes->size());
            for (size_t i = 0; i < antes->size(); ++i) {
                EXPECT_EQ((*ahora)[i].Anio.texto(), (*antes)[i].Anio.texto());
                EXPECT_EQ((*ahora)[i].Pendiente(), (*antes)[i].Pendiente());
                EXPECT_EQ((*ahora)[i].Realizado, (*antes)[i].Realizado);
            }
        }
    }
}

// The codes and keys as the journal file holds them, stored raw: the
// non-budgetary rules read a code's first seven characters, the treasury and
// the refunds the whole code; TESORERIA and TERCERO stored as bytes (no
// text) are the accounts they spell; a concept is cut at seven characters, not bytes.
TEST(Tesoreria, CodigosYClavesComoLosGuardaElFichero)
{
    struct Caso {
        const char* op;
        QString np5600, np4400;   // ABONOS of 5600, CARGOS of 4400
        const char* cobros;       // of 5710000000
        const char* devuelto;     // the refunds' Pagadas
    };
    // NPINGREX shows the difference: its first seven characters still post 121 - 21 = 100 to 5600,
    // but the treasury finds no such code and counts 0. PCTEIDPX likewise keeps the charge of 21
    // on 4400 and loses the refund of 50. NPINGRÉ has seven characters but is another code.
    const Caso casos[] = {
        {"NPINGRE", "100", "0", "121", "0"},  {"NPINGREX", "100", "0", "0", "0"},
        {"NPINGRE ", "100", "0", "0", "0"},   {"NPINGR", "0", "0", "0", "0"},
        {"npingre", "0", "0", "0", "0"},      {"NPINGRÉ", "0", "0", "0", "0"},
        {"PCTEIDP", "0", "21", "0", "50"},    {"PCTEIDPX", "0", "21", "0", "0"},
    };
    AnoPrueba ano;
    UiGuionada ui;
    banco("5710000000", "0");
    banco("5710000001", "0");
    // The amounts are fixed at A 121, B 50 and IVA 21; only the number, the code, the two accounts
    // and the concept vary.
    const QString inserta = "INSERT INTO ASIENTOS (REGISTRO, OPERACION, FECHAA, TESORERIA, TERCERO, PARTIDA, "
                            "IMPORTEA, IMPORTEB, IMPORTEIVA, IMPORTESS, IMPORTEIRPF, PARTIDA2) "
                            "VALUES (?, ?, '2013-03-01', ?, ?, 'I 10000', '121', '50', '21', '0', '0', ?)";
    for (const auto& c : casos) {
        SCOPED_TRACE(c.op);
        AnoPrueba::sql("DELETE FROM ASIENTOS");
        AnoPrueba::sql(inserta, {1, QString::fromUtf8(c.op), "5710000000", "", "5600"});
        // A new accumulator for each case, so the receipts of the previous code cannot carry over.
        SumaTesoreria pasada(true);
        CalculaInformacionTesoreria(pasada);
        EXPECT_EQ(columnasNP("5600").ab, c.np5600);
        EXPECT_EQ(columnasNP("4400").c, c.np4400);
        EXPECT_EQ(pasada.Cuenta("5710000000").cobros, I(c.cobros));
        // The refund takes column B, hence 50 for PCTEIDP. For the other codes the first entry
        // must still be there, with nothing paid.
        EXPECT_EQ(DevolucionesIngresos.front().Pagadas, I(c.devuelto));
    }

    // An internal movement with both accounts stored as bytes: each column
    // names its own account.
    AnoPrueba::sql("DELETE FROM ASIENTOS");
    // In SQLite a blob never equals a text, even with the same bytes, so comparing these columns
    // with a text key inside a query would miss both accounts.
    AnoPrueba::sql("INSERT INTO ASIENTOS (REGISTRO, OPERACION, FECHAA, TESORERIA, TERCERO, IMPORTEA, IMPORTEB) "
                   "VALUES (1, 'NPMVINT', '2013-03-01', CAST('5710000000' AS BLOB), CAST('5710000001' AS BLOB), '30', '0')");
    {
        SumaTesoreria pasada(true);
        CalculaInformacionTesoreria(pasada);
        EXPECT_EQ(pasada.Cuenta("5710000000").cobros, I("30"));
        EXPECT_EQ(pasada.Cuenta("5710000001").pagos, I("30"));
    }

    // Seven characters of a concept outside ASCII are more than seven bytes.
    AnoPrueba::sql("DELETE FROM ASIENTOS");
    AnoPrueba::sql("INSERT INTO SUBCONNP (CODIGO, DEBE, HABER, RECTIFICACIONES, CARGOS, ABONOS) "
                   "VALUES ('ÑÑÑÑÑÑÑ', '0', '0', '0', '0', '0')");
    // One blank and eight letters. Trimming first and then cutting at seven gives the account
    // inserted above; cutting first would leave six letters, and cutting at seven bytes would
    // split a letter, since each takes two in UTF-8.
    AnoPrueba::sql(inserta, {1, "NPINGRE", "", "", " ÑÑÑÑÑÑÑÑ"});
    RecalculaSaldosNP();
    EXPECT_EQ(columnasNP("ÑÑÑÑÑÑÑ").ab, "100");
}
