// Every page of the treasury books and of the non-budgetary report against
// its golden dump (tests/golden/libros/): frames, rules and texts where they
// stand. TM_GOLDEN_ACTUALIZA=1 rewrites the dumps.
#include "Vista.h"
#include "common/Golden.h"

#include "core/print/ShwPreview.h"
#include "reports/PrnLiquidacionNP.h"
#include "books/prnlibrobancos.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Writes one ASIENTOS row. Amounts are text with a decimal comma, and the receipts and payments
// below pass theirs in b, while the NP operations pass theirs in a.
void Fila(int registro, const char* op, const QDate& fecha, const QString& tesoreria, const char* a, const char* b,
          const char* descripcion, const QString& tercero = {})
{
    AnioPrueba::fila("ASIENTOS", {{"REGISTRO", registro}, {"OPERACION", op}, {"FECHAA", fecha},
                                  {"TESORERIA", tesoreria}, {"TERCERO", tercero}, {"IMPORTEA", a},
                                  {"IMPORTEB", b}, {"DESCRIPCION", descripcion}});
}

// The cash account, one bank and the formalisation account moved by
// receipts, payments and an internal movement; two reconciliation items.
void Tesoreria(AnioPrueba& anio)
{
    Alcalde = "ANA PRESIDENTA";
    Secretario = "LUIS INTERVENTOR";
    Tesorero = "EVA TESORERA";
    AnioPrueba::tesoreria("5720000001", "BANCO DEL CAMPO");
    // DEBE holds the account's opening balance, which the books carry in ahead of the first
    // movement.
    AnioPrueba::sql("UPDATE BANCOS SET DEBE = '2500' WHERE CODIGO = '5720000001'");
    AnioPrueba::sql("UPDATE BANCOS SET DEBE = '150' WHERE CODIGO = ?", {CuentaCaja});
    Fila(1, "PCTEIRC", QDate(2024, 2, 10), "5720000001", "0", "1200", "PARTICIPACION EN TRIBUTOS");
    Fila(2, "PCTEGPO", QDate(2024, 3, 5), "5720000001", "0", "450,75", "SUMINISTRO ELECTRICO");
    // One row moves two accounts: the cash account in TESORERIA receives 200 and the bank in
    // TERCERO pays it.
    Fila(3, "NPMVINT", QDate(2024, 4, 1), CuentaCaja, "200", "0", "PROVISION DE CAJA", "5720000001");
    Fila(4, "NPGASTO", QDate(2024, 5, 20), CuentaCaja, "35,2", "0", "FIANZA DEVUELTA");
    // The receipt and the payment of 80 on the same day cancel out, so this account's balance ends
    // where it began.
    Fila(5, "PCTEIRC", QDate(2024, 6, 30), CuentaFormalizacion, "0", "80", "COMPENSACION");
    Fila(6, "PCTEGPO", QDate(2024, 6, 30), CuentaFormalizacion, "0", "80", "COMPENSACION");
    // In the reconciliation a C item adds to the book balance and a P item subtracts, so these two
    // shift it by 3,10 - 12,40 = -9,30.
    AnioPrueba::fila("CONCILIACION", {{"CODIGO", "0000000001"}, {"BANCO", "5720000001"}, {"OPERACION", "P"},
                                      {"FECHA", QDate(2024, 12, 30)}, {"IMPORTE", "12,4"}, {"NOMBRE", "COMISION"}});
    AnioPrueba::fila("CONCILIACION", {{"CODIGO", "0000000002"}, {"BANCO", "5720000001"}, {"OPERACION", "C"},
                                      {"FECHA", QDate(2024, 12, 31)}, {"IMPORTE", "3,1"}, {"NOMBRE", "INTERESES"}});
    // Queued answer to the period dialog, which the bank book asks for; the queue must be filled
    // before the listing runs.
    anio.ui.fechas.push_back(QPair<QString, QString>("01/01/2024", "31/12/2024"));
}

void NoPresupuestario(AnioPrueba& anio)
{
    AnioPrueba::sql("UPDATE SUBCONNP SET HABER = '300' WHERE CODIGO = '5600'");
    // Of the 121 received, 21 is tax and the remaining 100 is credited to 5600, which with its
    // opening 300 makes 400.
    anio.anota({"NPINGRE", "", "121", "0", "21", "0", "0", "5600"});
    anio.anota({"PCTEGPO", "", "0", "900", "0", "60", "90"});
    anio.anota({"NPGASTO", "", "40", "0", "0", "0", "0", "5650"});
    // Settles the 21 of tax that the first entry left pending.
    anio.anota({"NPLQIVA", "", "0", "21"});
}

struct CasoGolden {
    const char* nombre;           // tests/golden/libros/<nombre>.txt
    void (*prepara)(AnioPrueba&);
    void (*listado)();
    // GoogleTest finds this by argument-dependent lookup and prints the case name; without it a
    // failure would show the raw bytes of the struct.
    friend void PrintTo(const CasoGolden& c, std::ostream* os) { *os << c.nombre; }
};

const CasoGolden casos[] = {
    {"bancos", Tesoreria, ListadoLibroBancos},
    {"formalizacion", Tesoreria, ListadoFormalizacion},
    {"arqueo", Tesoreria, [] { ListadoActaArqueo(true, true); }},
    {"conciliacion", Tesoreria, [] { ListadoConciliacion(true); }},
    {"no_presupuestarios", NoPresupuestario, [] { ListadoNoPresupuestarios(true); }},
};

class LibroGolden : public ::testing::TestWithParam<CasoGolden> {};

TEST_P(LibroGolden, CoincideConSuVolcado)
{
    const CasoGolden& c = GetParam();
    AnioPrueba anio;
    c.prepara(anio);
    const Mostrado m = Ejecuta([&] { c.listado(); });
    // Fatal on purpose: if no preview was shown, the viewer holds no result of this case to
    // compare.
    ASSERT_EQ(m.veces, 1);
    EXPECT_TRUE(golden::Coincide(QStringLiteral("libros/%1.txt").arg(QLatin1String(c.nombre)),
                                 golden::Volcado(*VistaPreliminar->Visor)));
}

// The case name becomes part of the test name, so it must be unique and hold just ASCII letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Libros, LibroGolden, ::testing::ValuesIn(casos),
                         [](const auto& info) { return std::string(info.param.nombre); });

// Every heading of the non-budgetary report stays inside its column, as the
// headings of the other year-end listings do.
TEST(LibroNoPresupuestario, CadaCabeceraCabeEnSuColumna)
{
    AnioPrueba anio;
    NoPresupuestario(anio);
    Ejecuta([] { ListadoNoPresupuestarios(true); });
    ASSERT_GE(Paginas(), 1);
    const double columnas[] = {20, 120, 145, 170, 195, 220, 245, 270};
    int vistas = 0;
    for (const PageText& t : Pagina(0).texts()) {
        if (t.anchorMm.y() < 50 || t.anchorMm.y() > 64)
            continue;
        ++vistas;
        const double x = t.anchorMm.x();
        // First edge strictly right of the anchor: x = 182 gives 195, so the column is 170 to 195.
        // The two assertions below keep both edges inside the array before they are dereferenced.
        const double* derecha = std::upper_bound(std::begin(columnas), std::end(columnas), x);
        ASSERT_NE(derecha, std::begin(columnas));
        ASSERT_NE(derecha, std::end(columnas));
        EXPECT_GE(t.boundsMm.left(), *(derecha - 1)) << t.text.toStdString();
        EXPECT_LE(t.boundsMm.right(), *derecha) << t.text.toStdString();
    }
    // Without this count, headings that moved out of the y window would go unchecked and the test
    // would still pass.
    EXPECT_EQ(vistas, 12);
}

} // namespace
