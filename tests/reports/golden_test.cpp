// Every page of the liquidation printouts against its golden dump
// (tests/golden/liquidacion/); TM_GOLDEN_ACTUALIZA=1 rewrites the dumps.
#include "Vista.h"
#include "common/Golden.h"

#include "core/print/ShwPreview.h"
#include "reports/prnLiquidacionPpto.h"

#include <gtest/gtest.h>

namespace {

using Apunte = AnioPrueba::Apunte;

// Pads i with zeros to two digits, so Linea("120.", 3) gives "120.03". The codes of a fixture sort
// as text in the order of i as long as i stays below 100.
QString Linea(const QString& prefijo, int i) { return prefijo + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')); }

// Fixture of the "vacio" cases: the listing runs on the year just as the AnioPrueba constructor
// leaves it.
void Nada(AnioPrueba&) {}

// Breaks at every place of the by-line walk: a page full before a line
// (with the carried totals), before an article and a chapter subtotal
// (without them), each area on a page of its own.
void GastosConSaltos(AnioPrueba& anio)
{
    // The lines under "1" come to 21 x 100 + 50 + 25 x 10,5 = 2.412,50. Changing a count here
    // moves the page breaks, so the dump has to be written again.
    for (int i = 0; i < 21; ++i)
        anio.gasto("1", Linea("120.", i), QStringLiteral("Retribuciones %1").arg(i), "100");
    anio.gasto("1", "130.00", "Laboral fijo", "50");
    for (int i = 0; i < 25; ++i)
        anio.gasto("1", Linea("221.", i), QStringLiteral("Suministro %1").arg(i), "10,5");
    anio.gasto("9", "226.01", "Atenciones protocolarias y representativas", "1000");
}

void IngresosConSaltos(AnioPrueba& anio)
{
    // Thirty lines in four groups: 20 x 10 + 3 x 20 + 5 x 30 + 2 x 40 = 490.
    for (int i = 0; i < 20; ++i)
        anio.ingreso(Linea("112.", i), QStringLiteral("Rústica %1").arg(i), "10");
    for (int i = 0; i < 3; ++i)
        anio.ingreso(Linea("113.", i), QStringLiteral("Urbana %1").arg(i), "20");
    for (int i = 0; i < 5; ++i)
        anio.ingreso(Linea("290.", i), QStringLiteral("Construcciones %1").arg(i), "30");
    for (int i = 0; i < 2; ++i)
        anio.ingreso(Linea("450.", i), QStringLiteral("Comunidad Autónoma %1").arg(i), "40");
}

// Every kind of income operation, and lines whose excess falls on either
// side or on neither.
void EjercicioDeIngresos(AnioPrueba& anio)
{
    const QString a = anio.ingreso("112.00", "Sobre bienes inmuebles de naturaleza rústica", "5000");
    const QString b = anio.ingreso("450.00", "De la Comunidad Autónoma", "2000");
    // The entries below recognise 1200 against these 1000, 500 against the 500 of d and 3800
    // against the 5000 of a: above, equal and below.
    const QString c = anio.ingreso("113.00", "Sobre bienes inmuebles de naturaleza urbana", "1000");
    const QString d = anio.ingreso("130.00", "Impuesto sobre actividades económicas", "500");
    // This expense line is here for the MCMCRTE entry, which names it after its amounts.
    const QString g = anio.gasto("1", "120.00", "Sueldos del Grupo A1", "1000");
    const QList<Apunte> apuntes = {
        // a: R 4000 - 300 + 100 = 3800, E 3500 + 100 = 3600, Rd 200 - 50 + 40 = 190.
        {"PCTEIRD", a, "4000"},
        {"PCTEICD", a, "0", "3600", "100"},   // collected 3500 net of VAT
        {"PCTEIBD", a, "300"},
        {"PCTEIDR", a, "200"},
        {"PCTEIDA", a, "50"},
        {"PCTEIDP", a, "0", "80"},
        {"PCTEIDV", a, "40"},
        // b: M 800, R 1000 + 700 + 25 = 1725, E 1000 + 600 + 25 = 1625.
        {"PCTEIAD", b, "1000"},
        {"PCTEIRC", b, "700", "650", "50"},
        {"MCMCRTE", b, "800", "0", "0", "0", "0", g},
        {"PCTEIAM", "", "0", "0", "0", "0", "0", "", {{a, "100"}, {b, "25"}}},
        {"PCTEIRD", c, "1200"},
        {"PCTEIRD", d, "500"},
    };
    // asienta answers zero or less when the entry was not recorded. A fatal assertion here would
    // leave this function and let the test go on, so an exception is thrown, which GoogleTest
    // reports as a failure of the running test.
    for (const Apunte& x : apuntes)
        if (anio.asienta(x) <= 0)
            throw std::runtime_error("asiento no grabado: " + x.operacion.toStdString());
}

void EjercicioDeResultado(AnioPrueba& anio)
{
    const QString i1 = anio.ingreso("112.00", "Sobre bienes inmuebles de naturaleza rústica", "1000");
    const QString i9 = anio.ingreso("913.00", "Préstamos recibidos", "0");
    const QString g2 = anio.gasto("1", "221.00", "Energía eléctrica", "1000");
    const QString g5 = anio.gasto("9", "500.00", "Fondo de contingencia", "100");
    const QString g6 = anio.gasto("1", "609.00", "Otras inversiones", "100");
    // The entries leave 500 on 112.00 and 90 less a refund of 10 on 913.00, against 300, 70 and 40
    // on the three expense lines.
    for (const Apunte& x : QList<Apunte>{{"PCTEIRD", i1, "500"}, {"PCTEIRD", i9, "90"}, {"PCTEIDR", i9, "10"},
                                         {"PCTEGRO", g2, "300"}, {"PCTEGRO", g5, "70"}, {"PCTEGRO", g6, "40"}})
        if (anio.asienta(x) <= 0)
            throw std::runtime_error("asiento no grabado: " + x.operacion.toStdString());
}

struct CasoGolden {
    const char* nombre;           // tests/golden/liquidacion/<nombre>.txt
    void (*prepara)(AnioPrueba&);
    void (*listado)(bool);
    // GoogleTest finds this by argument-dependent lookup and shows the case name in a failure
    // instead of the bytes of the struct.
    friend void PrintTo(const CasoGolden& c, std::ostream* os) { *os << c.nombre; }
};

// The name is both the dump file and the suffix of the test, so it has to be unique and keep to
// letters, digits and underscores.
const CasoGolden casos[] = {
    {"gastos_vacio", Nada, ListaLiquidacionGastos},
    {"gastos_ejercicio", EjercicioDeGastos, ListaLiquidacionGastos},
    {"gastos_saltos", GastosConSaltos, ListaLiquidacionGastos},
    {"ingresos_vacio", Nada, ListaLiquidacionIngresos},
    {"ingresos_ejercicio", EjercicioDeIngresos, ListaLiquidacionIngresos},
    {"ingresos_saltos", IngresosConSaltos, ListaLiquidacionIngresos},
    {"resultado_vacio", Nada, ListaResultadoPresupuestario},
    {"resultado_ejercicio", EjercicioDeResultado, ListaResultadoPresupuestario},
};

class ListadoGolden : public ::testing::TestWithParam<CasoGolden> {};

TEST_P(ListadoGolden, CoincideConSuVolcado)
{
    const CasoGolden& c = GetParam();
    AnioPrueba anio;
    c.prepara(anio);
    const Mostrado m = Ejecuta([&] { c.listado(true); });
    // Stops before the comparison unless the preview was shown exactly once, because the dump is
    // taken from the viewer after Ejecuta has returned.
    ASSERT_EQ(m.veces, 1);
    EXPECT_TRUE(golden::Coincide(QStringLiteral("liquidacion/%1.txt").arg(QLatin1String(c.nombre)),
                                 golden::Volcado(*VistaPreliminar->Visor)));
}

INSTANTIATE_TEST_SUITE_P(Liquidacion, ListadoGolden, ::testing::ValuesIn(casos),
                         [](const auto& info) { return std::string(info.param.nombre); });

} // namespace
