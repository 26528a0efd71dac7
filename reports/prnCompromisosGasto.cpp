#include "reports/prnCompromisosGasto.h"

#include "core/services/Comandos.h"
#include "engine/Globales.h"
#include "platform/db/Table.h"
#include "core/print/prnComunes.h"

#include <functional>

namespace {

using namespace Listado;

void Suma(ImportesCompromiso& a, const ImportesCompromiso& b)
{
    for (size_t k = 0; k < a.size(); ++k)
        a[k] += b[k];
}

void Importes(int y, const ImportesCompromiso& importes)
{
    for (size_t k = 0; k < importes.size(); ++k)
        Cifra(149 + 30 * int(k), y, importes[k], 10);
}

void Marco(const QString& subtitulo)
{
    CabeceraEntidad(FormaCabecera::Apaisada);
    Texto(20, 30, QStringLiteral("2. INFORMACIÓN SOBRE EJECUCIÓN PRESUPUESTARIA"), 14, NegritaSubrayada);
    Texto(20, 36, QStringLiteral("2.4 COMPROMISOS DE GASTO CON CARGO A PRESUPUESTOS DE EJERCICIOS POSTERIORES."), 12,
          Negrita);
    Texto(20, 41, subtitulo, 12, Negrita);
    Caja(20, 50, 270, 200);
    for (int y : {57, 64, 193})
        Linea(20, y, 270, y);
    Linea(40, 57, 40, 193);
    Linea(120, 50, 120, 200);
    for (int x : {150, 180, 210, 240})
        Linea(x, 57, x, 200);
    Texto(70, 52, QStringLiteral("CLASIFICACIÓN ECONÓMICA"), 8, Normal, Centrado);
    Texto(195, 52, QStringLiteral("COMPROMISOS DE GASTO ADQUIRIDOS CON CARGO AL PRESUPUESTO DEL EJERCICIO"), 8, Normal,
          Centrado);
    Texto(30, 58, QStringLiteral("CÓDIGO"), 8, Normal, Centrado);
    Texto(80, 58, QStringLiteral("DESCRIPCIÓN"), 8, Normal, Centrado);
    const int anio = Ejercicio.toInt();
    for (int k = 1; k <= 4; ++k)
        Texto(105 + 30 * k, 58, QStringLiteral("AÑO %1").arg(anio + k), 8, Normal, Centrado);
    Texto(255, 58, QStringLiteral("AÑOS SUCESIVOS"), 8, Normal, Centrado);
    Texto(70, 195, QStringLiteral("TOTAL"), 10, Negrita, Centrado);
}

// A summary row: its code, its name from the classification and its figures.
void FilaResumen(int y, int codigo, const QString& nombre, const ImportesCompromiso& importes)
{
    Texto(30, y, QString::number(codigo), 10, Normal, Centrado);
    TextoAjustado(41, y, 120, y + 4, nombre, 8);
    Importes(y, importes);
}

QString NombreEn(db::Table& t, const std::vector<db::Value>& clave)
{
    return t.findKey(clave) ? t.asString("NOMBRE") : QString();
}

// By line: the commitments of an area on a page of their own, with the
// area's totals; an area of more than 25 lines goes on over further pages,
// each carrying the area's running totals.
void PorPartidas(const std::vector<RegistroCompromiso>& compromisos)
{
    ImportesCompromiso totales{};
    QString area;
    TFilasListado filas(
        65, 5, 65 + 5 * 24,
        [&] {
            Marco(QStringLiteral("POR PARTIDAS PRESUPUESTARIAS"));
            if (!area.isEmpty())
                Texto(20, 46, QStringLiteral("ÁREA DE GASTO: ") + area, 8);
        },
        [&] { Importes(195, totales); });
    TRecorridoListado<RegistroCompromiso> r(
        1, [](const RegistroCompromiso& c, int) { return QString::number(DigitoCompromiso(c, 1)); }, &filas);
    r.Abre = [&](int, const RegistroCompromiso& c) {
        area = QString::number(DigitoCompromiso(c, 1));
        if (r.Filas() == 0) {
            filas.Comienza();
            return;
        }
        totales = {};
        filas.NuevaPagina(false);
    };
    r.Cierra = [&](int, const RegistroCompromiso*) { filas.Pie(); };
    r.Vacio = [&] {
        filas.Comienza();
        filas.Pie();
    };
    r.Linea = [&](const RegistroCompromiso& c, int y) {
        Suma(totales, c.Importes);
        Texto(30, y, area + u'.' + c.Partida.mid(2, 3) + u'.' + c.Partida.mid(5, 2), 10, Normal, Centrado);
        TextoAjustado(41, y, 120, y + 4, c.Nombre, 8);
        Importes(y, c.Importes);
    };
    for (const RegistroCompromiso& c : compromisos)
        r(c);
    r.Termina();
}

// The commitments summed by the digit at `posicion` of their line (1 the
// area, 2 the chapter), and all of them.
struct Resumen {
    std::array<ImportesCompromiso, 10> filas{};
    ImportesCompromiso total{};
};

Resumen Agrupa(const std::vector<RegistroCompromiso>& compromisos, int posicion)
{
    Resumen r;
    for (const RegistroCompromiso& c : compromisos) {
        Suma(r.filas[size_t(DigitoCompromiso(c, posicion))], c.Importes);
        Suma(r.total, c.Importes);
    }
    return r;
}

// Summary by area: the areas 1, 2, 3, 4, 9 and 0; the others count in the total.
void PorAreas(const std::vector<RegistroCompromiso>& compromisos)
{
    const Resumen areas = Agrupa(compromisos, 1);
    Marco(QStringLiteral("RESUMEN POR ÁREAS DE GASTO"));
    db::Table grupos(RutaBases, QStringLiteral("GRUPOG.DB"));
    const std::pair<int, int> filas[] = {{1, 73}, {2, 81}, {3, 89}, {4, 97}, {9, 105}, {0, 113}};
    for (const auto& [area, y] : filas)
        FilaResumen(y, area, NombreEn(grupos, {QString::number(area)}), areas.filas[size_t(area)]);
    Importes(195, areas.total);
}

// Summary by chapter: the chapters 1 to 9 but 5; chapter 5 counts in the total.
void PorCapitulos(const std::vector<RegistroCompromiso>& compromisos)
{
    const Resumen capitulos = Agrupa(compromisos, 2);
    Marco(QStringLiteral("RESUMEN POR CAPÍTULOS"));
    db::Table nombres(RutaBases, QStringLiteral("CAPITULOG.DB"));
    for (int capitulo = 1; capitulo <= 9; ++capitulo)
        if (capitulo != 5)
            FilaResumen(65 + 8 * capitulo, capitulo,
                        NombreEn(nombres, {QStringLiteral("1"), QString::number(capitulo)}),
                        capitulos.filas[size_t(capitulo)]);
    Importes(195, capitulos.total);
}

} // namespace

void ListadoCompromisosGasto(bool Interactivo)
{
    TEjecucionListado listado(Calculando, Interactivo);
    const std::vector<RegistroCompromiso> compromisos = LeeCompromisos();
    listado.Comienza(QStringLiteral("Compromisos de Gasto Ejercicios Futuros"), true);
    PorPartidas(compromisos);
    listado.NuevaPagina();
    PorAreas(compromisos);
    listado.NuevaPagina();
    PorCapitulos(compromisos);
    listado.Termina();
}

namespace {

const bool comandos = [] {
    RegistraComando(QStringLiteral("mnsCompromisosGFClick"), [] { ListadoCompromisosGasto(true); });
    return true;
}();

} // namespace
