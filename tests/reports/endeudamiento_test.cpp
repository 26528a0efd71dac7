// The printed debt section: its figures, where they stand, its golden pages
// and the two menu items that print it.
#include "Vista.h"
#include "common/Golden.h"

#include "core/services/Comandos.h"
#include "core/print/ShwPreview.h"
#include "reports/prnEndeudamiento.h"

#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

void deuda(const QString& codigo, const QString& modalidad, const QDate& inicio, const QString& capital,
           const QString& saldo)
{
    AnioPrueba::fila("DEUDA", {{"CODIGO", codigo}, {"NOMBRE", "PRESTAMO " + codigo}, {"MODALIDAD", modalidad},
                               {"FECHAINICIO", inicio}, {"CAPITALTOTAL", capital}, {"SALDOINICIO", saldo},
                               {"ALTAS", "0"}, {"CANCELACIONES", "0"}, {"INTERESES", "0"}});
}

void movimiento(const QString& op, const QString& codigo, const QString& a, const QString& b = "0")
{
    anotaFila(op, "", a, b, "0", "0", "0", {{"DEUDA", codigo}});
}

void Nada(AnioPrueba&) {}

// One debt of each kind and a second loan, added up by hand:
//   loans:      1,250,000.50 + 40,000 at 1 January; 15,000 new (NPINDEU);
//               30,000.25 + 2,000 cancelled; interest 4,100.10
//   treasury:   a credit line taken up this year, nothing pending: its
//               capital 200,000 is the new debt, its 50,000 drawn is not
//   deposits:   1,500 pending, 300 returned (NPPADEU)
//   blank kind: other liabilities, 700 pending, nothing moved
void DeudasDelAnio(AnioPrueba&)
{
    AnioPrueba::Relleno r;
    deuda("0000000001", "0", QDate(2015, 6, 1), "2000000", "1250000,5");
    deuda("0000000002", "0", QDate(2020, 1, 15), "60000", "40000");
    deuda("0000000003", "1", QDate(2024, 4, 1), "200000", "0");
    deuda("0000000004", "2", QDate(2022, 9, 1), "1500", "1500");
    deuda("0000000005", "", QDate(2019, 1, 1), "900", "700");
    movimiento("NPINDEU", "0000000001", "15000");
    movimiento("PCTEGPD", "0000000001", "30000,25", "4000,1");
    movimiento("PCTEGPD", "0000000002", "2000", "100");
    movimiento("NPINDEU", "0000000003", "50000");
    movimiento("NPPADEU", "0000000004", "300");
    r.termina();
}

struct CasoGolden {
    const char* nombre;   // tests/golden/endeudamiento/<nombre>.txt
    void (*prepara)(AnioPrueba&);
    friend void PrintTo(const CasoGolden& c, std::ostream* os) { *os << c.nombre; }
};

const CasoGolden casos[] = {
    {"vacio", Nada},
    {"ejercicio", DeudasDelAnio},
};

class EndeudamientoGolden : public ::testing::TestWithParam<CasoGolden> {};

TEST_P(EndeudamientoGolden, CoincideConSuVolcado)
{
    const CasoGolden& c = GetParam();
    AnioPrueba anio;
    c.prepara(anio);
    const Mostrado m = Ejecuta([] { ListadoEndeudamiento(true); });
    ASSERT_EQ(m.veces, 1);
    EXPECT_TRUE(golden::Coincide(QStringLiteral("endeudamiento/%1.txt").arg(QLatin1String(c.nombre)),
                                 golden::Volcado(*VistaPreliminar->Visor)));
}

INSTANTIATE_TEST_SUITE_P(Endeudamiento, EndeudamientoGolden, ::testing::ValuesIn(casos),
                         [](const auto& info) { return std::string(info.param.nombre); });

// The five figures of each kind end at x 134 .. 274 on its row; the total
// row adds the four kinds column by column.
TEST(ListadoEndeudamiento, CadaTipoEnSuFilaYElTotalLosSuma)
{
    AnioPrueba anio;
    DeudasDelAnio(anio);
    const Mostrado m = Ejecuta([] { ListadoEndeudamiento(true); });
    ASSERT_EQ(m.veces, 1);
    EXPECT_EQ(m.titulo, QStringLiteral("Información Sobre Endeudamiento"));
    EXPECT_TRUE(m.apaisado);
    ASSERT_EQ(m.paginas, 1);
    const PreviewPage& p = Pagina(0);
    auto cifras = [&](int y) {
        QStringList v;
        for (int c = 1; c <= 5; ++c)
            v << TextoEn(p, 99 + 35 * c, y);
        return v;
    };
    EXPECT_EQ(cifras(88), QStringList({"1.290.000,50", "15.000,00", "32.000,25", "1.273.000,25", "4.100,10"}));
    EXPECT_EQ(cifras(99), QStringList({"0,00", "200.000,00", "0,00", "200.000,00", "0,00"}));
    EXPECT_EQ(cifras(110), QStringList({"1.500,00", "0,00", "300,00", "1.200,00", "0,00"}));
    EXPECT_EQ(cifras(121), QStringList({"700,00", "0,00", "0,00", "700,00", "0,00"}));
    EXPECT_EQ(cifras(134), QStringList({"1.292.200,50", "215.000,00", "32.300,25", "1.474.900,25", "4.100,10"}));
    EXPECT_EQ(TextoEn(p, 28, 121), QStringLiteral("Otros pasivos...."));
    EXPECT_EQ(TextoEn(p, 98, 134), QStringLiteral("TOTAL...."));
}

// Saved as PDF, the page reads back with its labels and totals. With
// TM_IMAGEN_ENDEUDAMIENTO set, the PNG of the page is copied there.
TEST(ListadoEndeudamiento, SeGuardaComoPdf)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "poppler-utils no está instalado";
    AnioPrueba anio;
    DeudasDelAnio(anio);
    const QString pdf = anio.carpeta("endeudamiento.pdf");
    bool guardado = false;
    Ejecuta([] { ListadoEndeudamiento(true); }, [&] { guardado = VistaPreliminar->GuardaComoPDF(pdf); });
    ASSERT_TRUE(guardado);
    const QString texto = Programa("pdftotext", {"-layout", pdf, "-"});
    for (const char* esperado : {"4. INFORMACIÓN SOBRE ENDEUDAMIENTO", "TIPO DE ENDEUDAMIENTO", "Préstamos y créditos....",
                                 "Fianzas y depósitos...", "(4) = (1)+(2)-(3)", "TOTAL....", "1.474.900,25"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    const QImage imagen = PrimeraPaginaPng(pdf, anio.carpeta(""), "TM_IMAGEN_ENDEUDAMIENTO");
    ASSERT_FALSE(imagen.isNull());
    EXPECT_GT(imagen.width(), imagen.height());
}

TEST(ListadoEndeudamiento, LasDosOrdenesDelMenuLoSacan)
{
    AnioPrueba anio;
    for (const char* manejador : {"InformacinsobreEndeudamiento1Click", "MnEndeudamientoClick"}) {
        ASSERT_TRUE(ComandoDisponible(manejador)) << manejador;
        bool ejecutado = false;
        const Mostrado m = Ejecuta([&] { ejecutado = EjecutaComando(manejador); });
        EXPECT_TRUE(ejecutado) << manejador;
        EXPECT_EQ(m.veces, 1) << manejador;
        EXPECT_EQ(m.titulo, QStringLiteral("Información Sobre Endeudamiento")) << manejador;
    }
}

} // namespace
