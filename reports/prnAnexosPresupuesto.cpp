/*
 * Prints two annexes of the budget straight from their tables: the investment lines, portrait, and
 * the staff posts, landscape. In both, a row helper hands out the height of each line and calls
 * back a frame function whenever a page starts, so the reading loop only filters records and
 * writes cells. Column positions are fixed millimetres repeated in the frame and in the row code,
 * and the two must be changed together. The staff annex uses one loop for its three parts and
 * switches frame and columns by part.
 */
#include "reports/prnAnexosPresupuesto.h"

#include "core/services/Comandos.h"
#include "engine/Globales.h"
#include "platform/db/Table.h"
#include "core/print/prnComunes.h"

#include <initializer_list>

using namespace Listado;

// Surrounding spaces are ignored. With 1000 per post, "3" gives 3000 and "0" gives 0, while an
// empty text or "1,5" fails the conversion and gives 1000.
Importe TotalPlazas(const Importe& PorPlaza, const QString& Plazas)
{
    bool entero = false;
    const int n = Plazas.trimmed().toInt(&entero);
    return entero ? PorPlaza * n : PorPlaza;
}

// ---- Investment annex ----------------------------------------------------------

namespace {

// Rows stand at y 74 + 6n; a 27th, at 230, would fall on the foot of the
// frame and over the page number.
constexpr int LineasInversiones = 26;

// Frame of one page. The rules at x 40 and 160 bound the description, and ListadoAnexoInversiones
// places its cells by the same positions. The page number goes just under the box, at its right
// edge.
void MarcoInversiones(int pagina)
{
    CabeceraEntidad(FormaCabecera::Vertical, Grosor, 36);
    Texto(105, 42, QStringLiteral("ANEXO DE LAS INVERSIONES A REALIZAR"), 16, Negrita, Centrado);
    Texto(105, 52,
          QStringLiteral("Art. 168.1 d) del Real Decreto Legislativo 2/2004 de 5 de marzo y "
                         "Art. 18.1 d) del Real Decreto 500/90"),
          10, Negrita, Centrado);
    Caja(20, 60, 190, 230);
    Linea(40, 60, 40, 230);
    Linea(160, 60, 160, 230);
    Texto(30, 63, QStringLiteral("PARTIDA"), 10, Normal, Centrado);
    Texto(105, 63, QStringLiteral("DESCRIPCIÓN"), 10, Normal, Centrado);
    Texto(175, 63, QStringLiteral("IMPORTE"), 10, Normal, Centrado);
    Linea(20, 70, 190, 70);
    Texto(190, 232, QStringLiteral("Página: ") + QString::number(pagina), 10, Normal, Derecha);
}

} // namespace

void ListadoAnexoInversiones(bool Interactivo)
{
    TEjecucionListado listado(QString(), Interactivo);
    db::Table t(RutaDatos, QStringLiteral("PRESUPUESTOG.DB"), QStringLiteral("GRUPO;SUBCONCEPTO"));
    // Portrait is the preview's resting orientation.
    listado.Comienza(QStringLiteral("Anexo de Inversiones"), false);
    int pagina = 1;
    // The last row stands at 74 + 6 * 25 = 224, inside the box that ends at 230. The frame
    // callback captures the page number by reference, so it prints the value held at the moment a
    // page starts.
    TFilasListado lineas(74, 6, 74 + 6 * (LineasInversiones - 1), [&] { MarcoInversiones(pagina); });
    lineas.Comienza();
    for (t.first(); !t.eof(); t.next()) {
        // The chapter is filtered before the page check, so lines of other chapters neither take
        // up a row nor cause a page break.
        if (t.asString("CAPITULO") != QLatin1String("6"))
            continue;
        // The number must go up before Salta, because Salta is what starts the new page and draws
        // its frame. After the 26th line, the 27th finds the page full, makes it page 2 and only
        // then breaks.
        if (lineas.Llena())
            ++pagina;
        lineas.Salta();
        const int y = lineas.Siguiente();
        Texto(30, y, t.asString("GRUPO") + QLatin1Char('.') + t.asString("SUBCONCEPTO"), 10, Normal, Centrado);
        TextoAjustado(42, y, 160, y + 5, t.asString("NOMBRE"), 10);
        Cifra(189, y, t.asImporte("PREVISION"), 10);
    }
    // The signature is drawn once, after the loop, and so stands on the last page only. It starts
    // at y 240, below the box and the page number.
    Texto(105, 240, Entidad.trimmed(), 10, Normal, Centrado);
    Texto(105, 245, QStringLiteral("EL ALCALDE-PRESIDENTE"), 10, Normal, Centrado);
    Texto(105, 280, QStringLiteral("FDO.: ") + Alcalde, 10, Normal, Centrado);
    listado.Termina();
}

// ---- Staff annex ---------------------------------------------------------------

namespace {

// The values are used as indexes into the type letters of ImprimeParte, so their order has to
// match that array.
enum class Parte { Funcionario, LaboralFijo, LaboralEventual };

// A heading centred on x, one text per line from y.
void Cabeza(int x, int y, std::initializer_list<const char*> lineas, int tamano = 10)
{
    for (const char* l : lineas) {
        Texto(x, y, QString::fromUtf8(l), tamano, Normal, Centrado);
        y += 4;
    }
}

void CabezaCorta(int x, const char* texto)
{
    Texto(x, 56, QString::fromUtf8(texto), 8, Negrita, Centrado);
}

// All the rules run down to y 200, the foot of the box. Only the start varies: 50 for a full
// column, lower for one that begins under a shared heading.
void Verticales(std::initializer_list<int> xs, int desde = 50)
{
    for (int x : xs)
        Linea(x, desde, x, 200);
}

// Each case sets the columns that the same case of FilaPersonal fills.
void MarcoPersonal(Parte parte)
{
    CabeceraEntidad(FormaCabecera::Apaisada);
    Texto(148, 32, QStringLiteral("ANEXO DE PERSONAL"), 16, NegritaSubrayada, Centrado);
    switch (parte) {
    case Parte::Funcionario:
        Texto(148, 40, QStringLiteral("PERSONAL FUNCIONARIO"), 12, Negrita, Centrado);
        Caja(10, 50, 285, 200);
        Linea(10, 65, 285, 65);
        Verticales({80, 90, 150, 175, 185, 225, 250, 260});
        // These three rules start at 57 because they split the groups for basic and complementary
        // pay, whose captions span the columns above them. The two horizontal lines that follow
        // close those captions off.
        Verticales({110, 130, 205}, 57);
        Linea(90, 57, 150, 57);
        Linea(185, 57, 225, 57);
        Cabeza(45, 53, {"Denominación del Puesto", "de trabajo"});
        CabezaCorta(85, "Grupo");
        Cabeza(120, 52, {"RETRIB. BÁSICAS"});
        Cabeza(100, 59, {"SUELDO"});
        Cabeza(120, 59, {"TRIENIOS"});
        Cabeza(140, 59, {"P. EXTRAS"});
        Cabeza(163, 52, {"TOTAL", "BÁSICAS", "ANUAL"});
        CabezaCorta(180, "Nivel");
        // At 10 these overrun their columns.
        Cabeza(205, 52, {"R. COMPLEMENTARIAS"}, 8);
        Cabeza(195, 59, {"C.DESTINO"}, 8);
        Cabeza(215, 59, {"C.ESPECIF."}, 8);
        Cabeza(238, 52, {"TOTAL", "COMPLEM.", "ANUAL"});
        CabezaCorta(255, "Plazas");
        Cabeza(272, 53, {"RETRIBUC.", "TOTALES"});
        break;
    case Parte::LaboralFijo:
        Texto(148, 40, QStringLiteral("PERSONAL LABORAL FIJO"), 12, Negrita, Centrado);
        Caja(20, 50, 280, 200);
        Linea(20, 65, 280, 65);
        Verticales({100, 180, 200, 225, 250});
        Cabeza(60, 56, {"Denominación del Puesto de trabajo"});
        Cabeza(140, 56, {"Clasificación Laboral"});
        CabezaCorta(190, "Plazas");
        Cabeza(212, 52, {"RETRIBUC.", "BÁSICAS", "ANUALES"});
        Cabeza(238, 52, {"OTRAS", "REMUNER.", "ANUALES"});
        Cabeza(265, 56, {"TOTAL"});
        break;
    case Parte::LaboralEventual:
        Texto(148, 40, QStringLiteral("PERSONAL LABORAL EVENTUAL"), 12, Negrita, Centrado);
        Caja(20, 50, 280, 200);
        Linea(20, 65, 280, 65);
        Verticales({120, 200, 230, 250});
        Cabeza(70, 56, {"Denominación del Puesto de trabajo"});
        Cabeza(160, 56, {"Función Asignada"});
        Cabeza(215, 52, {"RETRIBUC.", "TOTALES", "ANUALES"});
        CabezaCorta(240, "Plazas");
        Cabeza(265, 56, {"TOTAL"});
        break;
    }
}

// Each figure inside its column, a millimetre clear of the rule at its left
// as it ends one short of the rule at its right (10 pt runs past 20 mm).
void FilaPersonal(Parte parte, const db::Table& t, int y)
{
    // The number of posts is kept as text: it is printed as stored, and TotalPlazas decides
    // whether it can multiply.
    const QString plazas = t.asString("PLAZAS");
    const Importe sueldo = t.asImporte("SUELDO");
    switch (parte) {
    case Parte::Funcionario: {
        const Importe trienios = t.asImporte("TRIENIOS"), extras = t.asImporte("EXTRAS");
        const Importe destino = t.asImporte("DESTINO"), especifico = t.asImporte("ESPECIFICO");
        // Both subtotals are for one post. With basic pay of 12000, complements of 6000 and 2
        // posts, the columns show 12000 and 6000, and the last one 36000.
        const Importe basicas = sueldo + trienios + extras;
        const Importe complementarias = destino + especifico;
        TextoAjustado(12, y, 80, y + 4, t.asString("NOMBRE"), 10);
        Texto(85, y, t.asString("GRUPO"), 10, Normal, Centrado);
        Cifra(109, y, sueldo, 10, Normal, 91);
        Cifra(129, y, trienios, 10, Normal, 111);
        Cifra(149, y, extras, 10, Normal, 131);
        Cifra(174, y, basicas, 10, Normal, 151);
        Texto(180, y, t.asString("NIVEL"), 10, Normal, Centrado);
        Cifra(204, y, destino, 10, Normal, 186);
        Cifra(224, y, especifico, 10, Normal, 206);
        Cifra(249, y, complementarias, 10, Normal, 226);
        Texto(255, y, plazas, 10, Normal, Centrado);
        Cifra(284, y, TotalPlazas(basicas + complementarias, plazas), 10, Normal, 261);
        break;
    }
    case Parte::LaboralFijo: {
        // Permanent labour posts have no column for seniority of their own: the TRIENIOS field
        // feeds the one headed as other yearly pay.
        const Importe otras = t.asImporte("TRIENIOS");
        TextoAjustado(22, y, 100, y + 4, t.asString("NOMBRE"), 10);
        TextoAjustado(102, y, 180, y + 4, t.asString("CLASIFICACION"), 10);
        Texto(190, y, plazas, 10, Normal, Centrado);
        Cifra(224, y, sueldo, 10, Normal, 201);
        Cifra(249, y, otras, 10, Normal, 226);
        Cifra(279, y, TotalPlazas(sueldo + otras, plazas), 10, Normal, 251);
        break;
    }
    // Temporary posts have a single pay figure, so the total is that amount times the posts, with
    // no other field added.
    case Parte::LaboralEventual:
        TextoAjustado(22, y, 120, y + 4, t.asString("NOMBRE"), 10);
        TextoAjustado(122, y, 200, y + 4, t.asString("CLASIFICACION"), 10);
        Cifra(229, y, sueldo, 10, Normal, 201);
        Texto(240, y, plazas, 10, Normal, Centrado);
        Cifra(279, y, TotalPlazas(sueldo, plazas), 10, Normal, 251);
        break;
    }
}

// Prints one part on the current page and goes on to further pages if it needs them. The whole
// table is walked for each part and only the records with its letter are kept.
void ImprimeParte(Parte parte)
{
    static const char* const tipos[] = {"F", "L", "E"};
    const QString tipo = QLatin1String(tipos[int(parte)]);
    db::Table t(RutaDatos, QStringLiteral("PERSONAL.DB"));
    // Rows go from y 70 to 190 in steps of 6, which makes 21, and the box ends at 200. The helper
    // is new for each part, so its rows start again at the top.
    TFilasListado filas(70, 6, 70 + 6 * 20, [parte] { MarcoPersonal(parte); });
    filas.Comienza();
    for (t.first(); !t.eof(); t.next()) {
        if (t.asString("TIPO") != tipo)
            continue;
        // Salta comes first so that a full page is broken before Siguiente hands out the height;
        // the other way round, a row could be placed below the last valid line.
        filas.Salta();
        FilaPersonal(parte, t, filas.Siguiente());
    }
}

} // namespace

// The breaks between parts are unconditional, so a part starts on its own page even when the one
// before it printed no posts.
void ListadoPlantillaPersonal(bool Interactivo)
{
    TEjecucionListado listado(QString(), Interactivo);
    listado.Comienza(QStringLiteral("Plantilla de Personal"), true);
    ImprimeParte(Parte::Funcionario);
    listado.NuevaPagina();
    ImprimeParte(Parte::LaboralFijo);
    listado.NuevaPagina();
    ImprimeParte(Parte::LaboralEventual);
    listado.Termina();
}

namespace {

// "Presupuestos" > "Listados".
const bool comandos = [] {
    RegistraComando(QStringLiteral("MnAnexodeInversionesClick"), [] { ListadoAnexoInversiones(); });
    RegistraComando(QStringLiteral("MnPlantilladePersonalClick"), [] { ListadoPlantillaPersonal(); });
    return true;
}();

} // namespace
