/*
 * Builds the schemas of the tables once and serves them by name, as whole lists and as lists of
 * file names. Construye and ConstruyeTrabajo assemble them from small builders for columns,
 * indexes and tables, and EsquemasTablas and EsquemasTrabajo keep the results in statics made at
 * first use. TablasEjercicio, TablasClasificacion and TablasBases are slices of the first list by
 * position, so the order in which Construye appends is part of their result. BuscaEsquema returns
 * pointers into the static lists; EsquemaTabla and AnchoColumna turn a failed look-up into an
 * exception.
 */
#include "engine/Esquema.h"
#include "engine/TotalesDiario.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include <QHash>

using db::FieldDef;
using db::FieldType;
using db::IndexDef;
using db::TableSchema;

namespace {

FieldDef A(const char* nombre, int ancho) { return {QString::fromLatin1(nombre), FieldType::Text, ancho}; }
// An amount is a text column like any other, so AnchoColumna accepts it and answers 12.
FieldDef Imp(const char* nombre) { return A(nombre, Ancho::Importe); }
// Dates and integers carry width 0; AnchoColumna refuses them instead of returning it.
FieldDef Fecha(const char* nombre) { return {QString::fromLatin1(nombre), FieldType::Date, 0}; }
FieldDef Entero(const char* nombre) { return {QString::fromLatin1(nombre), FieldType::Integer, 0}; }

// A secondary index named "_" + its fields joined by "_".
IndexDef Indice(const QStringList& campos)
{
    IndexDef i;
    // {"PARTIDA", "FECHA"} gives "_PARTIDA_FECHA". The table is not part of the name, so "_NOMBRE"
    // recurs in many tables.
    i.name = "_" + campos.join('_');
    i.fields = campos;
    // Duplicates are allowed: two parties may share a name, and many entries a date.
    i.unique = false;
    i.caseInsensitive = true;
    return i;
}

// An index on code columns (digits): byte order is their order, and the
// stock sqlite3 tool can use it without the ES_CI collation.
IndexDef IndiceCodigo(const QStringList& campos)
{
    // The name follows the same rule as in Indice; only the comparison changes.
    IndexDef i = Indice(campos);
    i.caseInsensitive = false;
    return i;
}

TableSchema Tabla(const char* fichero, QList<FieldDef> campos, QStringList clave,
                  QList<IndexDef> indices = {})
{
    TableSchema t;
    t.fileName = QString::fromLatin1(fichero);
    t.fields = std::move(campos);
    // An empty list makes a table without a primary key, as PENLOC2.DB and LENLOC2.DB need.
    t.primaryKey = std::move(clave);
    t.indexes = std::move(indices);
    return t;
}

// Columns of a journal row; PREDEF.DB drops TEXTOLIBRE and AFECTADO.
QList<FieldDef> ColumnasApunte(bool predefinido)
{
    QList<FieldDef> c{
        Entero("REGISTRO"), A("PARTIDA", Ancho::Partida), A("OPERACION", 8),
        A("DESCRIPCION", Ancho::NombreLargo), Fecha("FECHAA"), Imp("IMPORTEA"),
        Fecha("FECHAB"), Imp("IMPORTEB"), Imp("TIPOIVA"), Imp("IMPORTEIVA"),
        Imp("IMPORTESS"), Imp("IMPORTEIRPF"), A("TERCERO", Ancho::Codigo),
        A("TESORERIA", Ancho::Codigo), A("TIPOPAGO", 1), A("PROYECTO", Ancho::Codigo),
        A("DEUDA", Ancho::Codigo), A("EJERCICIO", 4)};
    if (!predefinido)
        c << A("TEXTOLIBRE", Ancho::NombreLargo);
    c << A("ENDOSATARIO", Ancho::NombreLargo) << A("CERRADO", Ancho::Codigo)
      << A("NOMBREPARTIDA", Ancho::NombreLargo) << A("NUMEROMC", Ancho::Codigo);
    // Adds PARTIDA2 to PARTIDA9, and the next loop IMPORTE2 to IMPORTE9: eight lines first, then
    // their eight amounts, not in pairs.
    for (int i = 2; i <= 9; ++i)
        c << FieldDef{QStringLiteral("PARTIDA%1").arg(i), FieldType::Text, Ancho::Partida};
    for (int i = 2; i <= 9; ++i)
        c << FieldDef{QStringLiteral("IMPORTE%1").arg(i), FieldType::Text, Ancho::Importe};
    // The last column differs because the indexes do: PREDEF.DB is indexed by NOMBRE, the journal
    // by AFECTADO with PARTIDA.
    if (predefinido)
        c << A("NOMBRE", Ancho::NombreLargo);
    else
        c << A("AFECTADO", Ancho::Codigo);
    return c;
}

// Budget lines: the expense table keys on the area; the income table keeps
// GRUPO (always empty) after its key columns.
QList<FieldDef> ColumnasPresupuesto(bool gastos)
{
    QList<FieldDef> c;
    if (gastos)
        c << A("GRUPO", 1);
    c << A("CAPITULO", 1) << A("ARTICULO", 2) << A("CONCEPTO", 3)
      << A("SUBCONCEPTO", Ancho::Subconcepto);
    if (!gastos)
        c << A("GRUPO", 1);
    c << A("NOMBRE", Ancho::NombreLargo) << Imp("PREVISION") << Imp("MODIFICADO")
      << Imp("RECONOCIDO") << Imp("EJECUTADO") << Imp("COMPROMETIDO") << Imp("RECODEV")
      << Imp("DEVUELTO");
    return c;
}

// One level of the classification. `nivel` 0 = area (expense only),
// 1 = chapter, 2 = article, 3 = concept, 4 = subconcept.
TableSchema Clasificacion(const char* fichero, bool gastos, int nivel, int anchoNombre)
{
    // The levels from the top down; a table takes the first `nivel` of them, so the order here
    // sets both its columns and its key. `nivel` must not go above 4, the length of this list.
    static const QList<FieldDef> niveles{A("CAPITULO", 1), A("ARTICULO", 2), A("CONCEPTO", 3),
                                         A("SUBCONCEPTO", Ancho::Subconcepto)};
    QList<FieldDef> campos;
    QStringList clave;
    if (gastos) {
        campos << A("GRUPO", 1);
        clave << "GRUPO";
    }
    // Each level taken goes into the key together with those above it. CONCEPTOG.DB, with level 3,
    // is keyed on GRUPO, CAPITULO, ARTICULO and CONCEPTO; GRUPOG.DB, with level 0, on GRUPO alone.
    for (int i = 0; i < nivel; ++i) {
        campos << niveles[i];
        clave << niveles[i].name;
    }
    // Income tables have the column too, but after the levels and outside the key.
    if (!gastos)
        campos << A("GRUPO", 1);
    campos << A("NOMBRE", anchoNombre);
    // Only the concept tables, CONCEPTOG.DB and CONCEPTOI.DB, have this column.
    if (nivel == 3)
        campos << A("EDITABLE", 5);
    QList<IndexDef> indices;
    // The primary key starts with the higher levels, so it does not serve a search by subconcept
    // alone. This index does, with the area in front for expenses.
    if (nivel == 4)
        indices << (gastos ? IndiceCodigo({"GRUPO", "SUBCONCEPTO"}) : IndiceCodigo({"SUBCONCEPTO"}));
    return Tabla(fichero, campos, clave, indices);
}

QList<TableSchema> Construye()
{
    // One definition shared by the tables that are looked up or listed by name; being
    // case-insensitive, it ignores capitals in their order.
    const IndexDef porNombre = Indice({"NOMBRE"});
    // Positions count in this list: first the NumEjercicio year tables, then the NumClasificacion
    // classification tables, then the shared ones. A table added to either of the first two groups
    // needs its constant raised, or the slices taken by Ficheros shift.
    QList<TableSchema> t;

    // The year tables, in the order of the start-up check.
    t << Tabla("PRESUPUESTOI.DB", ColumnasPresupuesto(false),
               {"CAPITULO", "ARTICULO", "CONCEPTO", "SUBCONCEPTO"}, {IndiceCodigo({"SUBCONCEPTO"})});
    // GRUPO leads the key, so the same subconcept can stand in several areas.
    t << Tabla("PRESUPUESTOG.DB", ColumnasPresupuesto(true),
               {"GRUPO", "CAPITULO", "ARTICULO", "CONCEPTO", "SUBCONCEPTO"},
               {IndiceCodigo({"GRUPO", "SUBCONCEPTO"})});
    t << Tabla("TERCEROS.DB",
               {A("CODIGO", Ancho::Codigo), A("DOCUMENTO", 12), A("NOMBRE", Ancho::NombreTercero),
                A("DIRECCION", Ancho::Direccion), A("DIRECCION1", Ancho::Direccion),
                A("POBLACION", 40), A("CPOSTAL", 5), A("PROVINCIA", 25), A("CCC", 20),
                Imp("INGRESOS"), Imp("GASTOS")},
               {"CODIGO"}, {porNombre});
    t << Tabla("BANCOS.DB",
               {A("CODIGO", Ancho::Codigo), A("NOMBRE", Ancho::NombreCuenta), A("CCC", 20),
                A("GRUPO", 15), Imp("DEBE"), Imp("HABER"), Imp("CARGOS"), Imp("ABONOS")},
               {"CODIGO"}, {porNombre});
    // CODIGO has 4 characters here, not Ancho::Codigo; PARTIDA in the work table MCTOSNP.DB has
    // the same width.
    t << Tabla("SUBCONNP.DB",
               {A("CODIGO", 4), A("NOMBRE", Ancho::NombreCuenta), A("TIPO", 1), Imp("DEBE"),
                Imp("HABER"), Imp("RECTIFICACIONES"), Imp("CARGOS"), Imp("ABONOS")},
               {"CODIGO"}, {porNombre});
    t << Tabla("PROYECTO.DB",
               {A("CODIGO", Ancho::Codigo), A("NOMBRE", Ancho::NombreLargo), Fecha("INICIO"),
                Fecha("FIN"), Imp("INGRESOS"), Imp("GASTOS")},
               {"CODIGO"}, {porNombre});
    // The journal's look-ups by code (the start-up tests of a closing and of
    // pending openings, a line's, account's, party's, loan's or earmarked
    // project's entries) read only their rows; the per-line totals live
    // beside it in the same file. The code index also holds the date: the
    // browser pages a code's entries in date order on it. It keeps its old
    // name, so the check of an older year rebuilds it in place.
    IndexDef porOperacion = IndiceCodigo({"OPERACION", "FECHAA"});
    // Without this line Indice's rule would name it "_OPERACION_FECHAA".
    porOperacion.name = QStringLiteral("_OPERACION");
    t << Tabla("ASIENTOS.DB", ColumnasApunte(false), {"REGISTRO"},
               {Indice({"FECHAA"}), porOperacion, IndiceCodigo({"PARTIDA"}),
                IndiceCodigo({"PARTIDA2"}), IndiceCodigo({"TESORERIA"}), IndiceCodigo({"TERCERO"}),
                IndiceCodigo({"DEUDA"}), IndiceCodigo({"AFECTADO", "PARTIDA"})});
    // Must follow the append of ASIENTOS.DB directly, since last() is whatever table was added
    // most recently.
    t.last().companions = TotalesDiario::Estructura();
    // INICIO and FIN are the first and last year of the project.
    t << Tabla("AFECTADOS.DB",
               {A("CODIGO", Ancho::Codigo), A("NOMBRE", Ancho::NombreLargo), Imp("COEFICIENTE"),
                A("INICIO", 4), A("FIN", 4), Imp("INGRESOSACUM"), Imp("GASTOSACUM")},
               {"CODIGO"}, {porNombre});
    // The key is the pair, so a project has one row per budget line and a line may belong to
    // several projects.
    t << Tabla("LAFECTADOS.DB",
               {A("CODIGO", Ancho::Codigo), A("PARTIDA", Ancho::Partida), A("TERCERO", Ancho::Codigo),
                Imp("RCORRIENTE"), Imp("PCORRIENTE"), Imp("RMENOSUNO"), Imp("PMENOSUNO"),
                Imp("RMENOSDOS"), Imp("PMENOSDOS"), Imp("RMENOSTRES"), Imp("PMENOSTRES"),
                Imp("RMENOSCUATRO"), Imp("PMENOSCUATRO")},
               {"CODIGO", "PARTIDA"});
    t << Tabla("COMPROMISOS.DB",
               {A("CODIGO", Ancho::Codigo), A("NOMBRE", Ancho::NombreLargo),
                A("PARTIDA", Ancho::Partida), Imp("MASUNO"), Imp("MASDOS"), Imp("MASTRES"),
                Imp("MASCUATRO"), Imp("OTROS")},
               {"CODIGO"}, {porNombre});
    // MODALIDAD holds the index of the kind of debt ("0" .. "3").
    t << Tabla("DEUDA.DB",
               {A("CODIGO", Ancho::Codigo), A("NOMBRE", Ancho::NombreLargo), A("MODALIDAD", 1),
                Fecha("FECHAINICIO"), Imp("CAPITALTOTAL"), Imp("INTERESTOTAL"),
                Imp("SALDOINICIO"), Imp("INTERESINICIO"), Imp("ALTAS"), Imp("CANCELACIONES"),
                Imp("INTERESES")},
               {"CODIGO"}, {porNombre});
    // GRUPO takes two characters so the current groups ("A1", "C2") fit.
    t << Tabla("PERSONAL.DB",
               {A("CODIGO", Ancho::Codigo), A("NOMBRE", 60), A("TIPO", 1), A("CLASIFICACION", 60),
                A("GRUPO", 2), A("NIVEL", 2), A("PLAZAS", 2), Imp("SUELDO"), Imp("TRIENIOS"),
                Imp("EXTRAS"), Imp("DESTINO"), Imp("ESPECIFICO")},
               {"CODIGO"}, {porNombre});
    t << Tabla("PREDEF.DB", ColumnasApunte(true), {"REGISTRO"}, {porNombre});
    t << Tabla("CONCILIACION.DB",
               {A("CODIGO", Ancho::Codigo), A("NOMBRE", Ancho::NombreLargo), Fecha("FECHA"),
                A("OPERACION", 1), Imp("IMPORTE"), A("BANCO", Ancho::Codigo)},
               {"CODIGO"}, {porNombre});
    // TIPO holds the index of the kind of deposit ("0" .. "2"), or "".
    t << Tabla("VALORES.DB",
               {A("CODIGO", Ancho::Codigo), A("NOMBRE", Ancho::NombreLargo), A("TIPO", 1),
                Imp("APERTURA"), Imp("RECIBIDO"), Imp("MODIFICADO"), Imp("CANCELADO")},
               {"CODIGO"}, {porNombre});

    // The classification of BASES.
    t << Clasificacion("GRUPOG.DB", true, 0, Ancho::NombreArea);
    t << Clasificacion("CAPITULOG.DB", true, 1, Ancho::NombreCapitulo);
    t << Clasificacion("ARTICULOG.DB", true, 2, Ancho::NombreLargo);
    t << Clasificacion("CONCEPTOG.DB", true, 3, Ancho::NombreLargo);
    t << Clasificacion("SUBCONG.DB", true, 4, Ancho::NombreLargo);
    // Income has no area level and starts at the chapter: four tables here and five for expenses
    // make the nine of NumClasificacion.
    t << Clasificacion("CAPITULOI.DB", false, 1, Ancho::NombreCapitulo);
    t << Clasificacion("ARTICULOI.DB", false, 2, Ancho::NombreLargo);
    t << Clasificacion("CONCEPTOI.DB", false, 3, Ancho::NombreLargo);
    t << Clasificacion("SUBCONI.DB", false, 4, Ancho::NombreLargo);

    // The shared tables of BASES.
    t << Tabla("Multi.db",
               {A("NOMBRE", 60), A("NIF", 12), A("PROVINCIA", 25), A("COMUNIDAD", 25)},
               {"NOMBRE"});
    // An old functional group may lead to several areas.
    t << Tabla("EQUI_FUNCIONAL.DB",
               {A("GRUPO", 1), A("AREA", 1), A("NOMAREA", Ancho::NombreArea)},
               {"GRUPO", "AREA"});
    // With SUBCON2010 in the key, one old concept of a TIPO can lead to several new subconcepts.
    t << Tabla("EQUI_ECONOMICA.DB",
               {A("TIPO", 1), A("CON89", 3), A("SUBCON2010", Ancho::Subconcepto),
                A("NOMBRE2010", Ancho::NombreLargo)},
               {"TIPO", "CON89", "SUBCON2010"});
    // Templates of the budget returns: read in the order their rows were
    // written, so they have no key.
    t << Tabla("PENLOC2.DB",
               {A("TIPO", 15), A("CONTEXT_ID", 255), A("DIMENSION", 255),
                A("EXPLICITMEMBER", 255), A("NIVEL", 5), A("PARTIDA", Ancho::Subconcepto),
                A("AREA", 1), Entero("PREVINICIAL")},
               {});
    // The same columns as PENLOC2.DB without PREVINICIAL.
    t << Tabla("LENLOC2.DB",
               {A("TIPO", 15), A("CONTEXT_ID", 255), A("DIMENSION", 255),
                A("EXPLICITMEMBER", 255), A("NIVEL", 5), A("PARTIDA", Ancho::Subconcepto),
                A("AREA", 1)},
               {});
    return t;
}

// The ledgers' work tables: made by the ledger that fills them, never by the
// start-up check. IMPORTE keeps its amount exactly, as amount text.
QList<TableSchema> ConstruyeTrabajo()
{
    // Numbered by the database as rows are inserted, unlike the plain integer REGISTRO of
    // ASIENTOS.DB.
    const FieldDef registro{QStringLiteral("REGISTRO"), FieldType::AutoInc, 0};
    QList<TableSchema> t;
    // Two indexes, so the entries can be read in date order either by whole budget line or by area
    // and subconcept.
    t << Tabla("MCTOSCO.DB",
               {registro, A("PARTIDA", Ancho::Partida), A("GRUPO", 1), A("SUBCONCEPTO", Ancho::Subconcepto),
                Fecha("FECHA"), A("INDICATIVO", 2), Entero("NUMOPER"), Imp("IMPORTE"),
                A("DESCRIPCION", Ancho::NombreLargo), A("TERCERO", 60)},
               {"REGISTRO"}, {Indice({"PARTIDA", "FECHA"}), Indice({"GRUPO", "SUBCONCEPTO", "FECHA"})});
    // EJERCICIO leads the index because the same line can appear here under several years.
    t << Tabla("MCTOSCE.DB",
               {registro, A("EJERCICIO", 4), A("PARTIDA", Ancho::Partida), Fecha("FECHA"), A("GRUPO", 1),
                A("SUBCONCEPTO", Ancho::Subconcepto), A("INDICATIVO", 2), Entero("NUMOPER"), Imp("IMPORTE"),
                A("DESCRIPCION", Ancho::NombreLargo)},
               {"REGISTRO"}, {Indice({"EJERCICIO", "PARTIDA", "FECHA"})});
    t << Tabla("MCTOSNP.DB",
               {registro, A("TIPO", 1), A("PARTIDA", 4), Fecha("FECHA"), Entero("NUMOPER"), A("INDICATIVO", 2),
                Imp("IMPORTE"), A("DESCRIPCION", Ancho::NombreLargo), A("TERCERO", 60)},
               {"REGISTRO"}, {Indice({"PARTIDA", "FECHA"})});
    return t;
}

QStringList Ficheros(int desde, int hasta)
{
    QStringList l;
    // The range excludes `hasta`: Ficheros(15, 24) returns positions 15 to 23, GRUPOG.DB to
    // SUBCONI.DB.
    const QList<TableSchema>& t = EsquemasTablas();
    for (int i = desde; i < hasta; ++i)
        l << t[i].fileName;
    return l;
}

// Must equal the number of tables Construye appends before GRUPOG.DB; the next constant counts
// from there to SUBCONI.DB.
constexpr int NumEjercicio = 15;
constexpr int NumClasificacion = 9;

} // namespace

const QList<TableSchema>& EsquemasTablas()
{
    // Built on the first call and never changed afterwards, so references and pointers into it
    // stay valid while the program runs.
    static const QList<TableSchema> tablas = Construye();
    return tablas;
}

const QList<TableSchema>& EsquemasTrabajo()
{
    static const QList<TableSchema> tablas = ConstruyeTrabajo();
    return tablas;
}

const db::TableSchema* BuscaEsquema(const QString& nombre)
{
    // Maps each upper-case base name to its position in EsquemasTablas(), built on the first
    // look-up. "Multi.db" is stored as "MULTI".
    static const QHash<QString, int> porNombre = [] {
        QHash<QString, int> h;
        const QList<TableSchema>& t = EsquemasTablas();
        for (int i = 0; i < t.size(); ++i)
            h.insert(db::tableBaseName(t[i].fileName).toUpper(), i);
        return h;
    }();
    // The name asked for goes through the same conversion as the keys, or it would never match;
    // surrounding spaces are dropped too.
    const QString base = db::tableBaseName(nombre.trimmed()).toUpper();
    const auto it = porNombre.constFind(base);
    if (it != porNombre.constEnd())
        return &EsquemasTablas()[*it];
    // The work tables are not in the hash; being only three, they are compared one by one when the
    // main list has no match.
    for (const TableSchema& t : EsquemasTrabajo())
        if (db::tableBaseName(t.fileName).toUpper() == base)
            return &t;
    return nullptr;
}

const db::TableSchema& EsquemaTabla(const QString& nombre)
{
    if (const TableSchema* t = BuscaEsquema(nombre))
        return *t;
    throw db::NoSuchTableError(QStringLiteral("No existe la tabla \"%1\".").arg(nombre), nombre);
}

int AnchoColumna(const QString& tabla, const QString& columna)
{
    const TableSchema& t = EsquemaTabla(tabla);
    const FieldDef* f = t.field(columna);
    // A missing column and one that is not text raise the same error. Returning the width 0 of a
    // date would make AjustaAColumna set an edit's maximum length to 0.
    if (!f || f->type != FieldType::Text)
        throw db::NoSuchColumnError(QStringLiteral("La tabla \"%1\" no tiene la columna de texto \"%2\".")
                                        .arg(t.fileName, columna),
                                    t.fileName);
    return f->width;
}

const QStringList& TablasEjercicio()
{
    static const QStringList l = Ficheros(0, NumEjercicio);
    return l;
}

const QStringList& TablasClasificacion()
{
    static const QStringList l = Ficheros(NumEjercicio, NumEjercicio + NumClasificacion);
    return l;
}

const QStringList& TablasBases()
{
    // Runs to the end of the list, so a shared table appended last in Construye is included
    // without touching a constant.
    static const QStringList l = Ficheros(NumEjercicio, EsquemasTablas().size());
    return l;
}
