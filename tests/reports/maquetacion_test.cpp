// Printouts at the lengths the fields hold: no text over another, across a
// column rule or off the page, and no line half drawn. Also the rules that
// fit a text or a figure to its cell.
#include "Vista.h"
#include "common/AnioLargo.h"
#include "common/Maquetacion.h"

#include "books/prnLibroTerceros.h"
#include "books/prnLibrosIVA.h"
#include "books/prnLibrosMayores.h"
#include "books/prnLibrosTerceros.h"
#include "books/prnRelacionesCobrosPagos.h"
#include "books/prnTercerosImporte.h"
#include "core/print/ShwPreview.h"
#include "core/print/prnComunes.h"
#include "reports/PrnDocumentos.h"
#include "reports/PrnLiquidacionNP.h"
#include "books/prnlibrobancos.h"
#include "reports/prnAnexosPresupuesto.h"
#include "reports/prnCerrados.h"
#include "reports/prnCompromisosGasto.h"
#include "reports/prnDeudoresyAcreedores.h"
#include "reports/prnDevolucionesIngresos.h"
#include "reports/prnRecursosAfectados.h"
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

// Investment lines of chapter 6 in two areas.
void Inversiones(AnioLargo&)
{
    AnioPrueba::Relleno r;
    for (const char* area : {"1", "9"})
        AnioPrueba::gasto(area, "622.00", AnioLargo::Texto(QStringLiteral("LÍNEA 622.00"), 105), AnioLargo::Maximo);
    r.termina();
}

// Posts of the three kinds, names and classes as long as they run, ten
// posts each: the row totals reach ten digits.
void Personal(AnioLargo&)
{
    AnioPrueba::Relleno r;
    int n = 0;
    for (const char* tipo : {"F", "L", "E"})
        for (int i = 0; i < 2; ++i) {
            const QString m = AnioLargo::Maximo;
            AnioPrueba::fila(QStringLiteral("PERSONAL"),
                             {{"CODIGO", QStringLiteral("%1").arg(++n, 10, 10, QLatin1Char('0'))},
                              {"NOMBRE", AnioLargo::Texto(QStringLiteral("TÉCNICO"), 60)},
                              {"TIPO", tipo},
                              {"CLASIFICACION", AnioLargo::Texto(QStringLiteral("OFICIAL"), 60)},
                              {"GRUPO", "A1"}, {"NIVEL", "30"}, {"PLAZAS", "10"}, {"SUELDO", m},
                              {"TRIENIOS", m}, {"EXTRAS", m}, {"DESTINO", m}, {"ESPECIFICO", m}});
        }
    r.termina();
}

// Refunds of income of every column, on both income lines.
void Devoluciones(AnioLargo& a)
{
    AnioPrueba::Relleno r;
    for (const QString& partida : {a.ingreso1, a.ingreso2})
        for (const char* op : {"PCDOIDA", "PCDOIDS", "PCTEIDR", "PCTEIDV", "PCDOIDE"})
            AnioPrueba::anota({op, partida, AnioLargo::Maximo});
    r.termina();
}

// Closed years' balances of both sides, with their rectifications (stored
// negative, so that the list's total runs to ten digits) and write-offs, of
// 60-character third parties and 105-character texts.
void Cerrados(AnioLargo& a)
{
    AnioPrueba::Relleno r;
    const QString m = AnioLargo::Maximo, d = AnioLargo::Texto(QStringLiteral("RECTIFICACIÓN"), 105);
    for (const char* ejercicio : {"2021", "2022"})
        for (int i = 0; i < 3; ++i) {
            const QList<QPair<QString, QString>> c{{"EJERCICIO", ejercicio}, {"TERCERO", a.terceros[i]},
                {"NOMBREPARTIDA", AnioLargo::Texto(QStringLiteral("LÍNEA"), 105)}};
            const QString g = i == 0 ? a.gasto1 : i == 1 ? a.gasto2 : a.gasto9;
            const QString in = i == 0 ? a.ingreso1 : a.ingreso2;
            const auto importe = [&](const char* op) {
                return QByteArray(op).endsWith("RS") ? u'-' + m : m;
            };
            for (const char* op : {"PCDOGAP", "PCDOGPO", "PCDOGRS", "PCDOGBO"})
                AnioPrueba::anota({op, g, importe(op), m, "0", "0", "0", "", {}, {}, d, c});
            for (const char* op : {"PCDOIAP", "PCDOIRD", "PCDOIRS", "PCDOIBD"})
                AnioPrueba::anota({op, in, importe(op), m, "0", "0", "0", "", {}, {}, d, c});
        }
    r.termina();
}

// Commitments of later years in two areas, each of the largest amounts.
void Compromisos(AnioLargo& a)
{
    AnioPrueba::Relleno r;
    const QString m = AnioLargo::Maximo;
    int n = 0;
    for (const QString& partida : {a.gasto1, a.gasto1, a.gasto2, a.gasto9})
        AnioPrueba::fila(QStringLiteral("COMPROMISOS"),
                         {{"CODIGO", QStringLiteral("%1").arg(++n, 10, 10, QLatin1Char('0'))},
                          {"NOMBRE", AnioLargo::Texto(QStringLiteral("OBRA"), 105)}, {"PARTIDA", partida},
                          {"MASUNO", m}, {"MASDOS", m}, {"MASTRES", m}, {"MASCUATRO", m}, {"OTROS", m}});
    r.termina();
}

// A project financed by both income lines, spent on two expense lines,
// every journal entry of the year charged to it; its earlier income is
// negative, as wide as a figure runs.
void Afectados(AnioLargo& a)
{
    AnioPrueba::Relleno r;
    const QString m = AnioLargo::Maximo, codigo = QStringLiteral("0000000001");
    AnioPrueba::fila(QStringLiteral("AFECTADOS"),
                     {{"CODIGO", codigo}, {"NOMBRE", AnioLargo::Texto(QStringLiteral("PROYECTO"), 105)},
                      {"COEFICIENTE", "0"}, {"INICIO", "2020"}, {"FIN", "2026"}, {"INGRESOSACUM", u'-' + m},
                      {"GASTOSACUM", m}});
    for (const QString& partida : {a.ingreso1, a.ingreso2, a.gasto1, a.gasto9})
        AnioPrueba::fila(QStringLiteral("LAFECTADOS"),
                         {{"CODIGO", codigo}, {"PARTIDA", partida}, {"PCORRIENTE", m}});
    AnioPrueba::sql(QStringLiteral("UPDATE ASIENTOS SET AFECTADO = ?"), {codigo});
    r.termina();
}

// Every invoice of the year carries the largest VAT amount.
void Iva(AnioLargo&)
{
    AnioPrueba::sql(QStringLiteral("UPDATE ASIENTOS SET IMPORTEIVA = ?, TIPOIVA = '4'"), {AnioLargo::Maximo});
}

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
    {"anexo_inversiones", Inversiones, [](AnioLargo&) { Ejecuta([] { ListadoAnexoInversiones(); }); }},
    {"plantilla_personal", Personal, [](AnioLargo&) { Ejecuta([] { ListadoPlantillaPersonal(); }); }},
    {"devoluciones_ingresos", Devoluciones, [](AnioLargo&) { Ejecuta([] { ListadoDevolucionesIngresos(true); }); }},
    {"obligaciones_cerrados_partida", Cerrados, [](AnioLargo&) { Ejecuta(ListadoObligacionesCerradosPartida); }},
    {"derechos_cerrados_partida", Cerrados, [](AnioLargo&) { Ejecuta(ListadoDerechosCerradosPartida); }},
    {"modificaciones_obligaciones", Cerrados, [](AnioLargo&) { Ejecuta(ListadoModificacionesObligacionesCerrados); }},
    {"modificaciones_derechos", Cerrados, [](AnioLargo&) { Ejecuta(ListadoModificacionesDerechosCerrados); }},
    {"compromisos_gasto", Compromisos, [](AnioLargo&) { Ejecuta([] { ListadoCompromisosGasto(true); }); }},
    {"recursos_afectados", Afectados, [](AnioLargo&) { Ejecuta([] { ListadoRecursosAfectados(true); }); }},
    {"facturas_emitidas", Iva, [](AnioLargo&) { Ejecuta(ListadoLibroFacturasEmitidas); }},
    {"facturas_recibidas", Iva, [](AnioLargo&) { Ejecuta(ListadoLibroFacturasRecibidas); }},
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
        {"raya de abajo", [] { Linea(10, 62, 90, 62); Texto(20, 60, "UN NOMBRE", 8); }, "cruza la raya de y"},
        {"fila sobre su raya", [] { Linea(10, 64, 90, 64); Texto(20, 60, "UN NOMBRE", 8); }, nullptr},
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

namespace {

// A row that wraps at the foot of a page goes whole to the next one: the
// frame closes under the last row's place, and three short rows leave room
// for one line only.
TEST(Celdas, UnaFilaQueCreceNoPasaDelPieDeSuPagina)
{
    AnioPrueba anio;
    const QString largo = AnioLargo::Texto(QStringLiteral("B "), 60);
    const QStringList nombres{QStringLiteral("UNO"), QStringLiteral("DOS"), QStringLiteral("TRES"), largo,
                              QStringLiteral("CINCO")};
    Dibuja(false, [&] {
        TFilasListado filas(60, 4, 72, [] { Caja(10, 56, 100, 76); });
        filas.Comienza();
        for (const QString& n : nombres) {
            filas.SaltaSiNoCabe(AltoAjustado(20, 90, n, 8));
            const int y = filas.Siguiente();
            filas.Ocupa(TextoAjustadoCrece(20, y, 90, n, 8) - y);
        }
    });
    EXPECT_TRUE(maquetacion::Limpia(*VistaPreliminar->Visor));
    ASSERT_EQ(Paginas(), 2);
    EXPECT_TRUE(Contiene(Pagina(0), QStringLiteral("TRES")));
    const QStringList arriba = FilaEn(Pagina(1), 60);
    ASSERT_FALSE(arriba.isEmpty());
    EXPECT_TRUE(largo.startsWith(arriba.front())) << arriba.front().toStdString();
}

} // namespace
