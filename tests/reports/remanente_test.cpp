// The treasury remainder: its fifteen figures from a year added up by hand,
// the doubtful-collection setting, the earmarked excess, the printed page
// and the two menu items that print it.
#include "Vista.h"
#include "common/Golden.h"

#include "core/services/Comandos.h"
#include "engine/Globales.h"
#include "core/print/ShwPreview.h"
#include "platform/values/Errores.h"
#include "reports/prnRemanenteTesoreria.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

Importe I(const char* t) { return Importe::desdeTexto(QString::fromUtf8(t)); }

using Campos = QList<QPair<QString, QString>>;

void cuentaNP(const QString& codigo, const QString& tipo, const QString& debe, const QString& haber)
{
    AnioPrueba::fila("SUBCONNP", {{"CODIGO", codigo}, {"NOMBRE", "Cuenta " + codigo}, {"TIPO", tipo},
                                  {"DEBE", debe}, {"HABER", haber}});
}

void banco(const QString& codigo, const QString& apertura)
{
    AnioPrueba::fila("BANCOS", {{"CODIGO", codigo}, {"NOMBRE", "Cuenta " + codigo}, {"DEBE", apertura}});
}

void Nada(AnioPrueba&) {}

// The setting is a global of the program: every test leaves it as it was.
struct GuardaDudosoCobro {
    QString antes = DudosoCobro;
    ~GuardaDudosoCobro() { DudosoCobro = antes; }
};

// The year, figure by figure (DudosoCobro "25"):
//   1  openings 500 + 10,000 (the formalisation account's 999 left out),
//      receipts 1,200 + 200 + 121, payments 300: 11,721
//   2  income: recognised 3,000 + 300, collected 1,200, a refund
//      recognised and not paid changes nothing: 2,100
//   3  closed rights 1,200 opened, 200 collected: 1,000
//   4  debtor 4700 50 (5550 left out): 50          5  5540: 20
//   7  expense: recognised 800 + 100, paid 300: 600
//   8  closed obligations opened: 400
//   9  creditors 4770 70 + 21 of VAT, 5600 100 from the journal (5540
//      left out): 191                               10  5550: 30
//   13 25 % of 1,000: 250
//   14 one project, income 300 against expense 100 at coefficient 1: 200
void EjercicioDeRemanente(AnioPrueba&)
{
    DudosoCobro = QStringLiteral("25");
    AnioPrueba::Relleno r;
    AnioPrueba::sql("DELETE FROM BANCOS");
    AnioPrueba::sql("DELETE FROM SUBCONNP");
    banco("5700000000", "500");
    banco("5710000001", "10000");
    banco("5890000000", "999");
    cuentaNP("4700", "D", "50", "0");
    cuentaNP("5550", "D", "30", "0");
    cuentaNP("5540", "H", "0", "20");
    cuentaNP("4770", "H", "0", "70");
    cuentaNP("5600", "H", "0", "0");

    const QString i = AnioPrueba::ingreso("112.00", "Sobre bienes inmuebles de naturaleza rústica", "5000");
    const QString ia = AnioPrueba::ingreso("450.00", "De la Comunidad Autónoma", "300");
    const QString g = AnioPrueba::gasto("1", "221.00", "Energía eléctrica", "1000");
    const QString ga = AnioPrueba::gasto("1", "609.00", "Otras inversiones", "100");
    const Campos enBanco = {{"TESORERIA", "5710000001"}};
    anotaFila("PCTEIRD", i, "3000");
    anotaFila("PCTEICD", i, "0", "1200", "0", "0", "0", enBanco);
    anotaFila("PCTEIDR", i, "100");
    anotaFila("PCTEGRO", g, "800");
    anotaFila("PCTEGPO", g, "0", "300", "0", "0", "0", enBanco);
    anotaFila("PCDOIAP", i, "1200", "0", "0", "0", "0", {{"EJERCICIO", "2023"}});
    anotaFila("PCDOIRD", i, "200", "0", "0", "0", "0", {{"EJERCICIO", "2023"}, {"TESORERIA", "5710000001"}});
    anotaFila("PCDOGAP", g, "400", "0", "0", "0", "0", {{"EJERCICIO", "2023"}});
    anotaFila("NPINGRE", "", "121", "0", "21", "0", "0", {{"PARTIDA2", "5600"}, {"TESORERIA", "5700000000"}});

    AnioPrueba::fila("AFECTADOS", {{"CODIGO", "0000000001"}, {"NOMBRE", "Obra subvencionada"},
                                   {"COEFICIENTE", "1"}, {"INGRESOSACUM", "0"}, {"GASTOSACUM", "0"}});
    AnioPrueba::fila("LAFECTADOS", {{"CODIGO", "0000000001"}, {"PARTIDA", ia}, {"PCORRIENTE", "300"}});
    AnioPrueba::fila("LAFECTADOS", {{"CODIGO", "0000000001"}, {"PARTIDA", ga}, {"PCORRIENTE", "100"}});
    anotaFila("PCTEIRD", ia, "300", "0", "0", "0", "0", {{"AFECTADO", "0000000001"}});
    anotaFila("PCTEGRO", ga, "100", "0", "0", "0", "0", {{"AFECTADO", "0000000001"}});
    r.termina();
}

std::vector<Importe> Figuras(const FigurasRemanente& f)
{
    std::vector<Importe> v;
    for (int n = 1; n <= 15; ++n)
        v.push_back(f.Figura(n));
    return v;
}

TEST(RemanenteTesoreria, LasQuinceCifrasDeUnEjercicio)
{
    AnioPrueba anio;
    GuardaDudosoCobro guarda;
    EjercicioDeRemanente(anio);
    const FigurasRemanente f = DatosRemanenteTesoreria();
    EXPECT_EQ(Figuras(f), (std::vector<Importe>{I("11721"), I("2100"), I("1000"), I("50"), I("20"), I("3130"),
                                                I("600"), I("400"), I("191"), I("30"), I("1161"), I("13690"),
                                                I("250"), I("200"), I("13240")}));
    // The run leaves what it computed for the printout.
    EXPECT_EQ(Figuras(RemanenteTesoreria), Figuras(f));
}

// Figure 13 is that share of the closed rights only, whatever the current
// budget leaves pending; a setting that is no number stops the run once the
// other figures are in, with doubtful balances at 0.
TEST(RemanenteTesoreria, SaldosDeDudosoCobroSegunElPorcentaje)
{
    AnioPrueba anio;
    GuardaDudosoCobro guarda;
    EjercicioDeRemanente(anio);
    const struct { const char* ajuste; const char* dudoso; } casos[] = {
        {"25", "250"}, {"0", "0"}, {"", "0"}, {"2,5", "25"}, {"100", "1000"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ajuste);
        DudosoCobro = QString::fromUtf8(c.ajuste);
        const FigurasRemanente f = DatosRemanenteTesoreria();
        EXPECT_EQ(f.SaldosDudosoCobro, I(c.dudoso));
        EXPECT_EQ(f.RemanenteGastosGenerales(), f.RemanenteTotal() - I(c.dudoso) - I("200"));
    }
    DudosoCobro = QStringLiteral("xx");
    EXPECT_THROW(CalculaRemanenteTesoreria(), ErrorConversion);
    EXPECT_EQ(RemanenteTesoreria.DerechosCerrados, I("1000"));
    EXPECT_EQ(RemanenteTesoreria.ExcesoFinanciacion, I("200"));
    EXPECT_TRUE(RemanenteTesoreria.SaldosDudosoCobro.esCero());
}

// Only projects that over-financed count; one that only spent gives no
// negative excess. Without the two pending-application accounts their
// figures are 0.
TEST(RemanenteTesoreria, SinExcesoNiCuentasDeAplicacion)
{
    AnioPrueba anio;
    GuardaDudosoCobro guarda;
    DudosoCobro = QStringLiteral("0");
    {
        AnioPrueba::Relleno r;
        AnioPrueba::sql("DELETE FROM SUBCONNP");
        cuentaNP("4700", "D", "50", "0");
        const QString g = AnioPrueba::gasto("1", "609.00", "Otras inversiones", "100");
        AnioPrueba::fila("AFECTADOS", {{"CODIGO", "0000000001"}, {"COEFICIENTE", "1"}});
        AnioPrueba::fila("LAFECTADOS", {{"CODIGO", "0000000001"}, {"PARTIDA", g}, {"PCORRIENTE", "100"}});
        anotaFila("PCTEGRO", g, "80", "0", "0", "0", "0", {{"AFECTADO", "0000000001"}});
        r.termina();
    }
    const FigurasRemanente f = DatosRemanenteTesoreria();
    EXPECT_TRUE(f.ExcesoFinanciacion.esCero());
    EXPECT_TRUE(f.CobrosPendientesAplicacion.esCero());
    EXPECT_TRUE(f.PagosPendientesAplicacion.esCero());
    EXPECT_EQ(f.DerechosNoPresupuestarios, I("50"));
    EXPECT_EQ(f.ObligacionesCorriente, I("80"));
}

struct CasoGolden {
    const char* nombre;   // tests/golden/remanente/<nombre>.txt
    void (*prepara)(AnioPrueba&);
    friend void PrintTo(const CasoGolden& c, std::ostream* os) { *os << c.nombre; }
};

const CasoGolden casos[] = {
    {"vacio", Nada},
    {"ejercicio", EjercicioDeRemanente},
};

class RemanenteGolden : public ::testing::TestWithParam<CasoGolden> {};

TEST_P(RemanenteGolden, CoincideConSuVolcado)
{
    const CasoGolden& c = GetParam();
    AnioPrueba anio;
    GuardaDudosoCobro guarda;
    DudosoCobro = QStringLiteral("0");
    c.prepara(anio);
    const Mostrado m = Ejecuta([] { ListadoRemanenteTesoreria(true); });
    ASSERT_EQ(m.veces, 1);
    EXPECT_TRUE(golden::Coincide(QStringLiteral("remanente/%1.txt").arg(QLatin1String(c.nombre)),
                                 golden::Volcado(*VistaPreliminar->Visor)));
}

INSTANTIATE_TEST_SUITE_P(Remanente, RemanenteGolden, ::testing::ValuesIn(casos),
                         [](const auto& info) { return std::string(info.param.nombre); });

// Subtracted figures print positive; main lines end at 249, components at 219.
TEST(ListadoRemanenteTesoreria, UnaPaginaApaisadaConLasCifrasEnSuColumna)
{
    AnioPrueba anio;
    GuardaDudosoCobro guarda;
    EjercicioDeRemanente(anio);
    const Mostrado m = Ejecuta([] { ListadoRemanenteTesoreria(true); });
    ASSERT_EQ(m.veces, 1);
    EXPECT_EQ(m.titulo, QStringLiteral("Remanente de Tesorería"));
    EXPECT_TRUE(m.apaisado);
    ASSERT_EQ(m.paginas, 1);
    const PreviewPage& p = Pagina(0);
    EXPECT_EQ(TextoEn(p, 249, 110), QStringLiteral("1.161,00"));
    EXPECT_EQ(TextoEn(p, 219, 98), QStringLiteral("20,00"));
    EXPECT_EQ(TextoEn(p, 219, 133), QStringLiteral("30,00"));
    EXPECT_EQ(TextoEn(p, 249, 169), QStringLiteral("13.240,00"));
}

// Saved as PDF, the page reads back with its longest labels whole. With
// TM_IMAGEN_REMANENTE set, the PNG of the page is copied there.
TEST(ListadoRemanenteTesoreria, SeGuardaComoPdf)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "poppler-utils no está instalado";
    AnioPrueba anio;
    GuardaDudosoCobro guarda;
    EjercicioDeRemanente(anio);
    const QString pdf = anio.carpeta("remanente.pdf");
    bool guardado = false;
    Ejecuta([] { ListadoRemanenteTesoreria(true); }, [&] { guardado = VistaPreliminar->GuardaComoPDF(pdf); });
    ASSERT_TRUE(guardado);
    const QString texto = Programa("pdftotext", {"-layout", pdf, "-"});
    for (const char* esperado : {"2.6 REMANENTE DE TESORERÍA.", "Cobros Realizados pendientes de Aplicación definitiva.",
                                 "IV. Remanente de Tesorería para Gastos Generales ( I - II - III).", "13.240,00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    const QImage imagen = PrimeraPaginaPng(pdf, anio.carpeta(""), "TM_IMAGEN_REMANENTE");
    ASSERT_FALSE(imagen.isNull());
    EXPECT_GT(imagen.width(), imagen.height());
}

TEST(ListadoRemanenteTesoreria, LasDosOrdenesDelMenuLoSacan)
{
    AnioPrueba anio;
    for (const char* manejador : {"RemanentedeTesorera1Click", "RemanenteTesoreriaClick"}) {
        ASSERT_TRUE(ComandoDisponible(manejador)) << manejador;
        bool ejecutado = false;
        const Mostrado m = Ejecuta([&] { ejecutado = EjecutaComando(manejador); });
        EXPECT_TRUE(ejecutado) << manejador;
        EXPECT_EQ(m.veces, 1) << manejador;
        EXPECT_EQ(m.titulo, QStringLiteral("Remanente de Tesorería")) << manejador;
    }
}

} // namespace
