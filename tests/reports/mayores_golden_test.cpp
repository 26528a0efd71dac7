// Every page of the seven ledgers of concepts against its golden dump
// (tests/golden/mayores/): each book's first page, a page break inside a
// line and the change of line. TM_GOLDEN_ACTUALIZA=1 rewrites the dumps.
#include "Vista.h"
#include "common/Golden.h"

#include "books/prnLibrosMayores.h"
#include "core/print/ShwPreview.h"

#include <gtest/gtest.h>

namespace {

using Apunte = AnioPrueba::Apunte;

// Adds `n` copies of one entry, enough rows to push a ledger past its first page. Whatever date
// `a` carries is overwritten, so callers pass it empty.
void Muchos(AnioPrueba& anio, int n, const Apunte& a)
{
    AnioPrueba::Relleno r;
    for (int i = 0; i < n; ++i) {
        Apunte b = a;
        // The day wraps after 28, so each date exists in April however large `n` is: i = 0 gives
        // 01/04/2024, i = 27 gives 28/04/2024 and i = 28 starts again at 01/04/2024.
        b.fecha = QStringLiteral("%1/04/2024").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        anio.anota(b);
    }
    r.termina();
}

// Two expense lines: the first takes nearly all the entries, so that its account breaks across
// pages, and the second brings the change of line. Two cases print this data, so an edit here
// changes both the `gastos` and `auxiliar_gastos` dumps.
void Gastos(AnioPrueba& anio)
{
    anio.tercero("0000000001", "SUMINISTROS DEL CAMPO SL");
    const QString e1 = anio.gasto("1", "221.00", "Energía eléctrica", "20000");
    const QString e2 = anio.gasto("9", "226.01", "Atenciones protocolarias y representativas", "1500");
    anio.anota({"PCTEGCO", e1, "9000", "0", "0", "0", "0", "", {}, "10/01/2024", "CONTRATO DE SUMINISTRO",
                {{"TERCERO", "0000000001"}}});
    anio.anota({"PCTEGRP", e1, "1210,5", "0", "0", "0", "0", "", {}, "20/01/2024", "FACTURA ENERO",
                {{"TERCERO", "0000000001"}}});
    anio.anota({"PCTEGRE", e1, "100", "0", "0", "0", "0", "", {}, "25/01/2024", "REINTEGRO DE UN COBRO DE MAS"});
    // The transfer names both lines, `e1` as its own and `e2` as the counterpart, so both must
    // already have been created.
    anio.anota({"MCTRFCR", e1, "500", "0", "0", "0", "0", e2, {}, "01/02/2024", "TRANSFERENCIA DE CREDITO"});
    // 48 rows of 75,25 add 3.612,00 to the first line.
    Muchos(anio, 48, {"PCTEGRO", e1, "75,25", "0", "0", "0", "0", "", {}, "", "FACTURA DE ALUMBRADO PUBLICO"});
    anio.anota({"PCTEGPO", e1, "0", "1000", "210", "50", "150", "", {}, "30/06/2024", "PAGO DE FACTURAS"});
    anio.anota({"PCTEGRO", e2, "300", "0", "0", "0", "0", "", {}, "12/05/2024", "RECEPCION OFICIAL"});
    anio.ui.clasificaciones = {"A", "A"};
}

// The income counterpart of `Gastos`, also printed by two cases. The long run of entries falls on
// `i1`; `i2` gets a single one.
void Ingresos(AnioPrueba& anio)
{
    anio.tercero("0000000002", "VECINO CONTRIBUYENTE");
    const QString i1 = anio.ingreso("112.00", "Sobre bienes inmuebles de naturaleza rústica", "8000");
    const QString i2 = anio.ingreso("450.00", "De la Comunidad Autónoma", "2000");
    // The expense line is here only as the counterpart that the two credit increases on `i1` have
    // to name; it starts with no credit of its own.
    const QString e1 = anio.gasto("1", "221.00", "Energía eléctrica", "0");
    anio.anota({"MCMCRTE", i1, "1000", "0", "0", "0", "0", e1, {}, "05/02/2024", "SUPLEMENTO DE CREDITO"});
    anio.anota({"MCMCRTE", i1, "500", "0", "0", "0", "0", e1, {}, "06/03/2024", "AMPLIACION DE CREDITO"});
    anio.anota({"PCTEIRD", i1, "5000", "0", "0", "0", "0", "", {}, "15/01/2024", "PADRON DEL IMPUESTO",
                {{"TERCERO", "0000000002"}}});
    anio.anota({"PCTEICD", i1, "0", "1210", "210", "0", "0", "", {}, "16/01/2024", "COBRO DE RECIBOS"});
    anio.anota({"PCTEIDV", i1, "100", "100", "0", "0", "0", "", {}, "17/01/2024", "DEVOLUCION DE INGRESO INDEBIDO"});
    Muchos(anio, 45, {"PCTEIRD", i1, "12,5", "0", "0", "0", "0", "", {}, "", "LIQUIDACION DE ALTA"});
    anio.anota({"PCTEIRC", i2, "2000", "2000", "0", "0", "0", "", {}, "30/06/2024", "PARTICIPACION EN TRIBUTOS"});
    anio.ui.clasificaciones = {"A"};
}

// Closed years, expense and income together, because the two closed ledgers share this data. The
// lines are not created first: entries give their codes literally, and the opening entry of each
// line supplies its name in NOMBREPARTIDA.
void Cerrados(AnioPrueba& anio)
{
    // Later entries of a closed line carry only the year they belong to, which differs from the
    // year of their date: a payment dated in April 2024 is charged to 2022.
    const auto ej = [](const char* e) { return QList<QPair<QString, QString>>{{"EJERCICIO", e}}; };
    anio.anota({"PCDOGAP", "G122100", "9000", "0", "0", "0", "0", "", {}, "31/12/2022", "",
                {{"EJERCICIO", "2022"}, {"NOMBREPARTIDA", "Energía eléctrica"}}});
    anio.anota({"PCDOGRS", "G122100", "250", "0", "0", "0", "0", "", {}, "10/01/2024", "RECTIFICACION", ej("2022")});
    anio.anota({"PCDOGBO", "G122100", "100", "0", "0", "0", "0", "", {}, "11/01/2024", "BAJA", ej("2022")});
    Muchos(anio, 50, {"PCDOGPO", "G122100", "100", "0", "21", "0", "10", "", {}, "", "PAGO DE RESIDUOS", ej("2022")});
    anio.anota({"PCDOGAP", "G922601", "300", "0", "0", "0", "0", "", {}, "31/12/2023", "",
                {{"EJERCICIO", "2023"}, {"NOMBREPARTIDA", "Atenciones protocolarias"}}});
    anio.anota({"PCDOIAP", "I 11200", "6000", "0", "0", "0", "0", "", {}, "31/12/2022", "",
                {{"EJERCICIO", "2022"}, {"NOMBREPARTIDA", "Rústica"}}});
    anio.anota({"PCDOIRS", "I 11200", "40", "0", "0", "0", "0", "", {}, "10/01/2024", "RECTIFICACION", ej("2022")});
    anio.anota({"PCDOIBD", "I 11200", "60", "0", "0", "0", "0", "", {}, "11/01/2024", "BAJA", ej("2022")});
    Muchos(anio, 50, {"PCDOIRD", "I 11200", "55", "0", "5", "0", "0", "", {}, "", "COBRO DE RECIBOS", ej("2022")});
    anio.anota({"PCDOIAP", "I 45000", "700", "0", "0", "0", "0", "", {}, "31/12/2023", "",
                {{"EJERCICIO", "2023"}, {"NOMBREPARTIDA", "Comunidad Autónoma"}}});
}

// Entries outside the budget leave the budget line empty. The subconcept goes in the eighth field,
// where a transfer puts its counterpart line.
void NoPresupuestario(AnioPrueba& anio)
{
    // An UPDATE creates nothing: subconcept 5600 has to be in the test year already, or the
    // opening 3000 would be lost without an error.
    AnioPrueba::sql("UPDATE SUBCONNP SET HABER = '3000' WHERE CODIGO = '5600'");
    anio.anota({"NPLQIVA", "", "300", "420", "0", "0", "0", "", {}, "31/03/2024", "LIQUIDACION DEL IVA"});
    Muchos(anio, 52, {"NPINGRE", "", "121", "0", "21", "0", "0", "5600", {}, "", "FIANZA RECIBIDA"});
    anio.anota({"NPMODIF", "", "-30", "0", "0", "0", "0", "5600", {}, "30/06/2024", "RECTIFICACION DE FIANZA"});
}

// One ledger and the data it needs. The members are plain function pointers, so a lambda used here
// cannot capture. `nombre` is both the dump's file name and the suffix of the test's name, so it
// must be unique and hold only letters, digits and underscores.
struct CasoGolden {
    const char* nombre;           // tests/golden/mayores/<nombre>.txt
    void (*prepara)(AnioPrueba&);
    void (*listado)(bool);
    friend void PrintTo(const CasoGolden& c, std::ostream* os) { *os << c.nombre; }
};

const CasoGolden casos[] = {
    {"gastos", Gastos, ListadoMayorConceptosGastos},
    {"auxiliar_gastos", Gastos, ListadoAuxiliarMayorGastos},
    {"ingresos", Ingresos, ListadoMayorConceptosIngresos},
    {"auxiliar_ingresos", Ingresos, ListadoAuxiliarMayorIngresos},
    {"gastos_cerrados", Cerrados, ListadoMayorGastosCerrados},
    {"ingresos_cerrados", Cerrados, ListadoMayorIngresosCerrados},
    {"no_presupuestarios", NoPresupuestario, ListadoMayorNoPresupuestarios},
};

class MayorGolden : public ::testing::TestWithParam<CasoGolden> {};

// The year has to outlive the listing, and the dump is taken from the preview once `Ejecuta` has
// returned.
TEST_P(MayorGolden, CoincideConSuVolcado)
{
    const CasoGolden& c = GetParam();
    AnioPrueba anio;
    c.prepara(anio);
    const Mostrado m = Ejecuta([&] { c.listado(true); });
    ASSERT_EQ(m.veces, 1);
    EXPECT_FALSE(m.apaisado);
    // Checked apart from the dump, so that data too short to break a page still fails after the
    // dumps are rewritten.
    EXPECT_GE(m.paginas, 2);
    EXPECT_TRUE(golden::Coincide(QStringLiteral("mayores/%1.txt").arg(QLatin1String(c.nombre)),
                                 golden::Volcado(*VistaPreliminar->Visor)));
}

// Names each test after its case, so one ledger can be run alone, as with
// Mayores/MayorGolden.CoincideConSuVolcado/gastos.
INSTANTIATE_TEST_SUITE_P(Mayores, MayorGolden, ::testing::ValuesIn(casos),
                         [](const auto& info) { return std::string(info.param.nombre); });

} // namespace
