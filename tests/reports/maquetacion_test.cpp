// Printouts at the lengths the fields hold: no text over another, across a
// column rule or off the page, and no line half drawn. Also the rules that
// fit a text or a figure to its cell.
#include "Vista.h"
#include "common/AnioLargo.h"
#include "common/Maquetacion.h"

#include "books/prnLibroTerceros.h"
#include "books/prnLibrosMayores.h"
#include "books/prnLibrosTerceros.h"
#include "books/prnRelacionesCobrosPagos.h"
#include "books/prnTercerosImporte.h"
#include "core/print/ShwPreview.h"
#include "core/print/prnComunes.h"
#include "reports/PrnDocumentos.h"
#include "reports/PrnLiquidacionNP.h"
#include "books/prnlibrobancos.h"
#include "reports/prnDeudoresyAcreedores.h"
#include "reports/prnLiquidacionPpto.h"

#include <gtest/gtest.h>

namespace {

using namespace Listado;

// A report function drawn on its own document, without dialogs.
void Dibuja(bool apaisado, const std::function<void()>& f)
{
    TEjecucionListado listado(QString(), false);
    listado.Comienza(QStringLiteral("Listado"), apaisado);
    f();
    listado.Termina();
}

void Periodo(AnioLargo& anio) { anio.ui.fechas.push_back(QPair<QString, QString>("01/01/2024", "31/12/2024")); }

struct Caso {
    const char* nombre;
    void (*prepara)(AnioLargo&);
    void (*dibuja)(AnioLargo&);
    friend void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }
};

void Nada(AnioLargo&) {}
void Clasificaciones(AnioLargo& anio) { anio.ui.clasificaciones = {"A", "A"}; }

const Caso casos[] = {
    {"retenciones_irpf", Nada, [](AnioLargo&) { Dibuja(false, [] { ImprimeRetencionesIRPF("01/01/2024", "31/12/2024"); }); }},
    {"retenciones_ss", Nada, [](AnioLargo&) { Dibuja(false, [] { ImprimeRetencionesSS("01/01/2024", "31/12/2024"); }); }},
    {"gastos_mas_de", Nada, [](AnioLargo&) { Dibuja(false, [] { ImprimeTercerosGastos(Importe()); }); }},
    {"ingresos_mas_de", Nada, [](AnioLargo&) { Dibuja(false, [] { ImprimeTercerosIngresos(Importe()); }); }},
    {"acreedores_corriente", Nada, [](AnioLargo&) { Dibuja(false, ImprimeAcreedoresTerceros); }},
    {"deudores_corriente", Nada, [](AnioLargo&) { Dibuja(false, ImprimeDeudoresTerceros); }},
    {"libro_terceros", Nada,
     [](AnioLargo& a) {
         const QString t = a.terceros.front();
         Dibuja(false, [&] {
             ImprimeLibroTerceros(t, AnioLargo::Texto(QStringLiteral("B "), 60), QDate(2024, 1, 1), QDate(2024, 12, 31));
         });
     }},
    {"acta_arqueo", Nada, [](AnioLargo&) { Ejecuta([] { ListadoActaArqueo(true, true); }); }},
    {"libro_bancos", Periodo, [](AnioLargo&) { Ejecuta(ListadoLibroBancos); }},
    {"formalizacion", Nada, [](AnioLargo&) { Ejecuta(ListadoFormalizacion); }},
    {"no_presupuestarios", Nada, [](AnioLargo&) { Ejecuta([] { ListadoNoPresupuestarios(true); }); }},
    {"modificaciones_credito", Periodo, [](AnioLargo&) { Ejecuta(ImprimeModificacionesCredito); }},
    {"mayor_gastos", Clasificaciones, [](AnioLargo&) { Ejecuta([] { ListadoMayorConceptosGastos(true); }); }},
    {"auxiliar_gastos", Clasificaciones, [](AnioLargo&) { Ejecuta([] { ListadoAuxiliarMayorGastos(true); }); }},
    {"mayor_ingresos", Clasificaciones, [](AnioLargo&) { Ejecuta([] { ListadoMayorConceptosIngresos(true); }); }},
    {"auxiliar_ingresos", Clasificaciones, [](AnioLargo&) { Ejecuta([] { ListadoAuxiliarMayorIngresos(true); }); }},
    {"liquidacion_gastos", Nada, [](AnioLargo&) { Ejecuta([] { ListaLiquidacionGastos(true); }); }},
    {"liquidacion_ingresos", Nada, [](AnioLargo&) { Ejecuta([] { ListaLiquidacionIngresos(true); }); }},
    {"deudores_ejercicio", Nada, [](AnioLargo&) { Ejecuta(ListadoDeudores); }},
    {"acreedores_ejercicio", Nada, [](AnioLargo&) { Ejecuta(ListadoAcreedores); }},
    {"relacion_ingresos", Periodo, [](AnioLargo&) { Ejecuta(ListadoRelacionIngresos); }},
    {"relacion_pagos", Periodo, [](AnioLargo&) { Ejecuta(ListadoRelacionPagos); }},
};

class PrintoutLargo : public ::testing::TestWithParam<Caso> {};

TEST_P(PrintoutLargo, NadaSeMontaNiSaleDeSuSitio)
{
    const Caso& c = GetParam();
    AnioLargo anio;
    c.prepara(anio);
    c.dibuja(anio);
    ASSERT_GE(Paginas(), 1);
    EXPECT_TRUE(maquetacion::Limpia(*VistaPreliminar->Visor));
    // TM_MAQUETACION_PDF=<folder> keeps each document as the program saves it, to look at.
    const QString carpeta = qEnvironmentVariable("TM_MAQUETACION_PDF");
    if (!carpeta.isEmpty())
        EXPECT_TRUE(VistaPreliminar->GuardaComoPDF(carpeta + u'/' + QLatin1String(c.nombre) + QStringLiteral(".pdf")));
}

INSTANTIATE_TEST_SUITE_P(Maquetacion, PrintoutLargo, ::testing::ValuesIn(casos),
                         [](const auto& info) { return std::string(info.param.nombre); });

// ---- The check itself, on pages made to fail ------------------------------

// One page drawn by `f` on the preview.
PreviewPage Hoja(const std::function<void()>& f)
{
    Dibuja(false, f);
    return Pagina(0);
}

TEST(Maquetacion, VeCadaFaltaYNadaMas)
{
    AnioPrueba anio;
    const struct {
        const char* caso;
        std::function<void()> dibuja;
        const char* falta;   // nullptr: clean
    } casos[] = {
        {"filas de 4 mm", [] { Texto(20, 60, "UNO", 8); Texto(20, 64, "DOS", 8); }, nullptr},
        {"encima", [] { Texto(20, 60, "UNO", 8); Texto(25, 62, "DOS", 8); }, "sobre"},
        {"raya", [] { Linea(30, 55, 30, 70); Texto(20, 60, "UN NOMBRE LARGO", 8); }, "cruza la raya"},
        {"raya de otra fila", [] { Linea(30, 70, 30, 80); Texto(20, 60, "UN NOMBRE LARGO", 8); }, nullptr},
        {"fuera", [] { Texto(205, 60, "FUERA DE LA HOJA", 8); }, "fuera de la página"},
        {"media línea", [] { Visor().PintaTextoAjustado(20, 60, 40, 64, "UNO DOS TRES CUATRO CINCO SEIS",
                                                          Fuente, 8, 0, 0); },
         nullptr},
        {"palabra cortada", [] { Visor().PintaTextoAjustado(20, 60, 25, 64, "ANCHÍSIMA", Fuente, 8, 0, 0); },
         "cortado"},
    };
    for (const auto& c : casos) {
        const QStringList f = maquetacion::Faltas(Hoja(c.dibuja));
        if (!c.falta)
            EXPECT_TRUE(f.isEmpty()) << c.caso << ": " << f.join(u'\n').toStdString();
        else
            EXPECT_TRUE(f.size() == 1 && f.front().contains(QString::fromUtf8(c.falta)))
                << c.caso << ": " << f.join(u'\n').toStdString();
    }
}

// ---- The rules of the cells ----------------------------------------------

QList<PageText> Textos(const std::function<void()>& f) { return Hoja(f).texts(); }

TEST(Celdas, UnaLineaSeAchicaHasta6YLuegoSeCortaEnPalabra)
{
    AnioPrueba anio;
    const QString corto = QStringLiteral("ZAPATA OBRAS SL");
    const QString largo = AnioLargo::Texto(QStringLiteral("B "), 60);
    auto t = Textos([&] { TextoCelda(16, 84, 70, corto, 8); });
    ASSERT_EQ(t.size(), 1);
    EXPECT_EQ(t[0].text, corto);
    EXPECT_EQ(t[0].font.size, 8);

    t = Textos([&] { TextoCelda(16, 84, 70, largo, 8); });
    ASSERT_EQ(t.size(), 1);
    EXPECT_EQ(t[0].font.size, TamanoMinimo);
    EXPECT_TRUE(t[0].text.endsWith(QStringLiteral("…")));
    const QString sin = t[0].text.chopped(1);
    EXPECT_TRUE(largo.startsWith(sin + u' ')) << t[0].text.toStdString();   // a whole word
    EXPECT_LE(t[0].boundsMm.right(), 84.01);

    // A signed document never cuts: it wraps at the smallest size and says how high it went.
    int alto = 0;
    t = Textos([&] { alto = TextoCelda(16, 84, 70, largo, 8, Normal, Izquierda, Ajuste::Completa); });
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(t[0].text + u' ' + t[1].text, largo);
    EXPECT_EQ(t[1].font.size, TamanoMinimo);
    EXPECT_GE(70 + alto, t[1].boundsMm.bottom());
}

TEST(Celdas, CajaAjustadaSoloLineasEnterasYPuntosSiFaltaSitio)
{
    AnioPrueba anio;
    const QString largo = AnioLargo::Texto(QStringLiteral("LÍNEA 221.00"), 105);
    // Two lines in 8 pt fit 7 mm; the text stays whole.
    auto t = Textos([&] { TextoAjustado(30, 60, 130, 67, largo.left(60), 8); });
    EXPECT_EQ(t.size(), 1);
    // 105 characters in 4 mm and 60 mm: one line at 6 pt, cut at a word.
    t = Textos([&] { TextoAjustado(30, 60, 90, 64, largo, 8); });
    ASSERT_EQ(t.size(), 1);
    EXPECT_EQ(t[0].font.size, TamanoMinimo);
    EXPECT_TRUE(t[0].text.endsWith(QStringLiteral("…")));
    EXPECT_TRUE(largo.startsWith(t[0].text.chopped(1) + u' '));
    // What grows draws every line and ends under the last.
    int fin = 0;
    t = Textos([&] { fin = TextoAjustadoCrece(30, 60, 90, largo, 8); });
    ASSERT_GE(t.size(), 3);
    QStringList partes;
    for (const PageText& p : t)
        partes << p.text;
    EXPECT_EQ(partes.join(u' '), largo);
    EXPECT_GE(fin, t.back().boundsMm.bottom());
    EXPECT_LT(fin, t.back().boundsMm.bottom() + 1);
}

TEST(Celdas, UnaCifraNoSaleDeSuColumna)
{
    AnioPrueba anio;
    Importe ocho, diez;
    ASSERT_TRUE(Importe::analiza(QStringLiteral("99999999,99"), &ocho));
    ASSERT_TRUE(Importe::analiza(QStringLiteral("1181236347,2"), &diez));
    // In its column, an eight-digit amount keeps its size; a ten-digit sum is set smaller.
    auto t = Textos([&] { Cifra(120, 60, ocho, 8); Cifra(120, 64, diez, 8); Cifra(144, 68, diez, 10, Negrita, 123); });
    ASSERT_EQ(t.size(), 3);
    EXPECT_EQ(t[0].font.size, 8);
    EXPECT_EQ(t[1].text, QStringLiteral("1.181.236.347,20"));
    EXPECT_LT(t[1].font.size, 8);
    EXPECT_LE(t[1].boundsMm.width(), t[0].boundsMm.width() + 0.5);
    EXPECT_GE(t[2].boundsMm.left(), 123);
    EXPECT_GE(t[2].font.size, TamanoMinimo);
}

} // namespace
