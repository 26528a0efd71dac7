#include "engine/LibrosMayores.h"

#include "engine/Esquema.h"
#include "engine/Globales.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QHash>

namespace {

const db::TableSchema& Esquema(const char* fichero)
{
    for (const db::TableSchema& t : EsquemasTrabajo())
        if (t.fileName == QLatin1String(fichero))
            return t;
    throw db::NoSuchTableError(QStringLiteral("No existe la tabla \"%1\".").arg(QLatin1String(fichero)),
                               QLatin1String(fichero));
}

void Crea(const char* fichero)
{
    const db::TableSchema& s = Esquema(fichero);
    if (!db::tableExists(RutaDatos, s.fileName))
        db::createTable(RutaDatos, s);
}

// The engine reads an autoincrement key back as an integer column.
db::FieldType Tipo(db::FieldType t) { return t == db::FieldType::AutoInc ? db::FieldType::Integer : t; }

bool MismaEstructura(const db::TableSchema& s)
{
    const QList<db::FieldDef> hay = db::tableFields(RutaDatos, s.fileName);
    if (hay.size() != s.fields.size())
        return false;
    for (int i = 0; i < hay.size(); ++i) {
        const db::FieldDef& a = hay[i];
        const db::FieldDef& b = s.fields[i];
        if (a.name.compare(b.name, Qt::CaseInsensitive) != 0 || Tipo(a.type) != Tipo(b.type)
            || (b.type == db::FieldType::Text && a.width != b.width))
            return false;
    }
    return true;
}

// A work table of this build's structure, kept with its rows (the fill
// replaces them inside its transaction); any other, or one that cannot be
// read, is deleted and made again.
void AseguraTabla(const db::TableSchema& s)
{
    if (db::tableExists(RutaDatos, s.fileName)) {
        bool bien = false;
        try {
            bien = MismaEstructura(s);
        } catch (const db::DbError&) {
            bien = false;
        }
        if (bien)
            return;
        db::deleteTable(RutaDatos, s.fileName);
    }
    db::createTable(RutaDatos, s);
}

QString Subconcepto(const QString& linea) { return linea.mid(2, 3) + QLatin1Char('.') + linea.mid(5, 2); }

QString ClaveGasto(const QString& grupo, const QString& sub)
{
    return QLatin1Char('G') + grupo + sub.left(3) + sub.mid(4, 2);
}

QString ClaveIngreso(const QString& sub) { return QStringLiteral("I ") + sub.left(3) + sub.mid(4, 2); }

// Names of the third parties, read once per fill.
QHash<QString, QString> NombresTerceros()
{
    QHash<QString, QString> h;
    db::Query q(RutaDatos, QStringLiteral("SELECT CODIGO, NOMBRE FROM TERCEROS"));
    for (q.open(); !q.eof(); q.next())
        h.insert(q.asString(0), q.asString(1));
    return h;
}

// --- Operation tables: what a journal entry appends to a work table.

using Cantidad = Importe (*)(const db::Query&);

Importe A(const db::Query& q) { return q.asImporte("IMPORTEA"); }
Importe MenosA(const db::Query& q) { return -q.asImporte("IMPORTEA"); }
Importe B(const db::Query& q) { return q.asImporte("IMPORTEB"); }
Importe Iva(const db::Query& q) { return q.asImporte("IMPORTEIVA"); }
Importe Ss(const db::Query& q) { return q.asImporte("IMPORTESS"); }
Importe Irpf(const db::Query& q) { return q.asImporte("IMPORTEIRPF"); }
Importe BMenosIva(const db::Query& q) { return B(q) - Iva(q); }
Importe AMenosIva(const db::Query& q) { return A(q) - Iva(q); }
Importe AMasIva(const db::Query& q) { return A(q) + Iva(q); }
Importe PagoGasto(const db::Query& q) { return B(q) + Ss(q) + Irpf(q) - Iva(q); }
Importe PagoCerrado(const db::Query& q) { return A(q) + Irpf(q) + Ss(q) - Iva(q); }

// One row of an entry: the journal column holding its line ("*" = each of
// PARTIDA2..PARTIDA9 with its IMPORTEn), the indicator and the amount.
struct Fila {
    const char* linea;
    const char* indicativo;
    Cantidad cantidad;
};

struct Operacion {
    const char* codigo;
    bool contiene;   // the code only has to contain `codigo`
    std::vector<Fila> filas;
};

const std::vector<Operacion>& OperacionesGastos()
{
    static const std::vector<Operacion> t = {
        {"PCTEGRO", false, {{"PARTIDA", "RO", A}}},
        {"PCTEGPO", false, {{"PARTIDA", "PO", PagoGasto}}},
        {"PCTEGRP", false, {{"PARTIDA", "RO", A}, {"PARTIDA", "PO", A}}},
        {"PCTEGAD", false, {{"PARTIDA", "RO", A}, {"PARTIDA", "PO", A}}},
        {"PCTEGPD", false, {{"PARTIDA2", "RO", B}, {"PARTIDA2", "PO", B}, {"PARTIDA", "RO", A}, {"PARTIDA", "PO", A}}},
        {"PCTEGAM", false, {{"*", "RO", nullptr}, {"*", "PO", nullptr}}},
        {"PCTEGRE", false, {{"PARTIDA", "AR", A}, {"PARTIDA", "AP", A}}},
        {"PCTEGRD", false, {{"PARTIDA2", "AR", B}, {"PARTIDA2", "AP", B}, {"PARTIDA", "AR", A}, {"PARTIDA", "AP", A}}},
        {"PCTEGAO", false, {{"PARTIDA", "AR", A}}},
        {"MCTRFCR", false, {{"PARTIDA2", "MC", A}, {"PARTIDA", "MC", MenosA}}},
        {"PCTEGCO", false, {{"PARTIDA", "CM", A}}},
        {"PCTEGAC", false, {{"PARTIDA", "AC", A}}},
        {"MCMC", true, {{"PARTIDA2", "MC", A}}},
        {"MCBAJAS", true, {{"PARTIDA", "MC", MenosA}}},
    };
    return t;
}

// Income rows count as the liquidation counts them: a recognised refund
// (PCTEIDR, PCTEIDV) cancels IMPORTEA, as RECODEV does, the cancellation
// undone (PCTEIDA) gives it back, and a recognition collected at once
// collects IMPORTEB net of VAT, as EJECUTADO does.
const std::vector<Operacion>& OperacionesIngresos()
{
    static const std::vector<Operacion> t = {
        {"PCTEIRD", false, {{"PARTIDA", "RD", A}}},
        {"PCTEICD", false, {{"PARTIDA", "C", BMenosIva}}},
        {"PCTEIRC", false, {{"PARTIDA", "RD", A}, {"PARTIDA", "C", BMenosIva}}},
        {"PCTEIAD", false, {{"PARTIDA", "RD", A}, {"PARTIDA", "C", A}}},
        {"PCTEIAM", false, {{"*", "RD", nullptr}, {"*", "C", nullptr}}},
        {"PCTEIBD", false, {{"PARTIDA", "AD", A}}},
        {"PCTEIDR", false, {{"PARTIDA", "AD", A}}},
        {"PCTEIDA", false, {{"PARTIDA", "AD", MenosA}}},
        {"PCTEIDP", false, {{"PARTIDA", "DI", BMenosIva}}},
        {"PCTEIDV", false, {{"PARTIDA", "AD", A}, {"PARTIDA", "DI", A}}},
        {"MCMC", true, {{"PARTIDA", "MC", A}}},
    };
    return t;
}

const Operacion* Busca(const std::vector<Operacion>& tabla, const QString& codigo)
{
    for (const Operacion& o : tabla)
        if (o.contiene ? codigo.contains(QLatin1String(o.codigo)) : codigo == QLatin1String(o.codigo))
            return &o;
    return nullptr;
}

// The rows of one entry of the current budget; an operation the table does
// not hold adds none.
void AgregaMovimientos(RellenoMayor& r, const std::vector<Operacion>& tabla, const db::Query& q,
                       const QHash<QString, QString>& terceros, bool gastos)
{
    const Operacion* op = Busca(tabla, q.asString("OPERACION"));
    if (!op)
        return;
    MovimientoMayor m;
    m.fecha = q.asDate("FECHAA");
    m.numoper = q.asInteger("REGISTRO");
    m.descripcion = q.asString("DESCRIPCION");
    m.tercero = terceros.value(q.asString("TERCERO"));
    const QString lado = gastos ? QStringLiteral("G") : QStringLiteral("I ");
    auto agrega = [&](const QString& linea, const char* indicativo, const Importe& importe) {
        // Only lines of the ledger's side: the other line of a credit
        // modification financed by income belongs to the other ledger.
        if (linea.isEmpty() || !linea.startsWith(lado))
            return;
        m.partida = linea;
        m.grupo = gastos ? linea.mid(1, 1) : QString();
        m.subconcepto = Subconcepto(linea);
        m.indicativo = QLatin1String(indicativo);
        m.importe = importe;
        r.Agrega(m);
    };
    for (const Fila& f : op->filas) {
        if (QLatin1String(f.linea) == QLatin1String("*")) {
            // Spread entries: each line in turn, its recognition before its payment.
            continue;
        }
        agrega(q.asString(f.linea), f.indicativo, f.cantidad(q));
    }
    if (!op->filas.empty() && QLatin1String(op->filas.front().linea) == QLatin1String("*"))
        for (int n = 2; n <= 9; ++n) {
            const QString linea = q.asString(QStringLiteral("PARTIDA%1").arg(n));
            if (linea.isEmpty())
                continue;
            const Importe importe = q.asImporte(QStringLiteral("IMPORTE%1").arg(n));
            for (const Fila& f : op->filas)
                agrega(linea, f.indicativo, importe);
        }
}

// The nine line columns compared with one bound pattern, and the year. The
// current-budget entry forms leave EJERCICIO blank: a blank year is the open
// one (closed-budget entries carry their origin year).
QString CondicionLineas()
{
    QStringList c;
    c << QStringLiteral("PARTIDA LIKE :p");
    for (int n = 2; n <= 9; ++n)
        c << QStringLiteral("PARTIDA%1 LIKE :p").arg(n);
    return QStringLiteral("(") + c.join(QStringLiteral(" OR ")) + QStringLiteral(") AND (EJERCICIO = :e OR EJERCICIO = '')");
}

void MovimientosCorrientes(RellenoMayor& r, const QString& patron, bool gastos)
{
    const QHash<QString, QString> terceros = NombresTerceros();
    db::Query q(RutaDatos, QStringLiteral("SELECT * FROM ASIENTOS WHERE ") + CondicionLineas()
                               + QStringLiteral(" ORDER BY PARTIDA, FECHAA, REGISTRO"));
    q.bind(QStringLiteral(":p"), patron);
    q.bind(QStringLiteral(":e"), Ejercicio);
    q.nameRowsBy("REGISTRO", QStringLiteral("asiento número %1"));
    const std::vector<Operacion>& tabla = gastos ? OperacionesGastos() : OperacionesIngresos();
    for (q.open(); !q.eof(); q.next())
        AgregaMovimientos(r, tabla, q, terceros, gastos);
}

// --- Closed budgets.

struct OperacionCerrada {
    const char* codigo;
    const char* indicativo;
    Cantidad cantidad;
};

const OperacionCerrada kCerradosGastos[] = {
    {"PCDOGAP", "", A}, {"PCDOGPO", "PO", PagoCerrado}, {"PCDOGRS", "RO", A}, {"PCDOGBO", "RO", MenosA}};
const OperacionCerrada kCerradosIngresos[] = {
    {"PCDOIAP", "", A}, {"PCDOIRD", "RD", AMenosIva}, {"PCDOIRS", "RS", A}, {"PCDOIBD", "BD", A}};

template <size_t N>
void PreparaCerrados(const OperacionCerrada (&tabla)[N], bool gastos)
{
    QStringList marcas;
    for (size_t i = 0; i < N; ++i)
        marcas << QStringLiteral("?");
    db::Query q(RutaDatos, QStringLiteral("SELECT * FROM ASIENTOS WHERE OPERACION IN (%1) "
                                          "ORDER BY EJERCICIO, PARTIDA, FECHAA, REGISTRO")
                               .arg(marcas.join(QLatin1Char(','))));
    for (const OperacionCerrada& o : tabla)
        q.addBind(QString::fromLatin1(o.codigo));
    q.nameRowsBy("REGISTRO", QStringLiteral("asiento número %1"));
    RellenoMayor r(QStringLiteral("MCTOSCE.DB"));
    for (q.open(); !q.eof(); q.next()) {
        const QString codigo = q.asString("OPERACION");
        for (const OperacionCerrada& o : tabla) {
            if (codigo != QLatin1String(o.codigo))
                continue;
            MovimientoMayor m;
            m.ejercicio = q.asString("EJERCICIO");
            m.partida = q.asString("PARTIDA");
            m.fecha = q.asDate("FECHAA");
            m.grupo = gastos ? m.partida.mid(1, 1) : QString();
            m.subconcepto = Subconcepto(m.partida);
            m.indicativo = QLatin1String(o.indicativo);
            m.numoper = q.asInteger("REGISTRO");
            m.importe = o.cantidad(q);
            m.descripcion = m.apertura() ? q.asString("NOMBREPARTIDA") : q.asString("DESCRIPCION");
            r.Agrega(m);
        }
    }
    r.Termina();
}

// --- Non-budgetary accounts.

struct EfectoNP {
    const char* cuenta;   // fixed account, or "PARTIDA2"
    const char* indicativo;
    Cantidad cantidad;
};

struct OperacionNP {
    const char* codigo;
    std::vector<EfectoNP> efectos;
};

const std::vector<OperacionNP>& EfectosNP()
{
    static const std::vector<OperacionNP> t = {
        {"PCTEGRO", {{"4100", "A", Iva}, {"4720", "C", Iva}}},
        {"PCTEGPO", {{"4750", "A", Irpf}, {"4760", "A", Ss}, {"4100", "C", Iva}}},
        {"PCTEGRP", {{"4750", "A", Irpf}, {"4760", "A", Ss}, {"4720", "C", Iva}}},
        {"PCTEGAM", {{"4750", "A", Irpf}, {"4760", "A", Ss}, {"4720", "C", Iva}}},
        {"PCTEGAO", {{"4100", "C", Iva}, {"4720", "A", Iva}}},
        {"PCTEGRE", {{"4750", "C", Irpf}, {"4760", "C", Ss}, {"4720", "A", Iva}}},
        {"PCTEGAD", {{"4720", "C", Iva}, {"5550", "A", AMasIva}}},
        {"PCDOGPO", {{"4750", "A", Irpf}, {"4760", "A", Ss}, {"PARTIDA2", "C", Iva}}},
        {"PCTEIRD", {{"4400", "C", Iva}, {"4770", "A", Iva}}},
        {"PCTEICD", {{"4400", "A", Iva}}},
        {"PCTEIRC", {{"4770", "A", Iva}}},
        {"PCTEIAM", {{"4770", "A", Iva}}},
        {"PCTEIBD", {{"4400", "A", Iva}, {"4770", "C", Iva}}},
        {"PCTEIDR", {{"4400", "A", Iva}, {"4770", "C", Iva}}},
        {"PCTEIDP", {{"4400", "C", Iva}}},
        {"PCTEIDV", {{"4770", "C", Iva}}},
        {"PCTEIAD", {{"4770", "A", Iva}, {"5540", "C", AMasIva}}},
        {"PCDOIRD", {{"PARTIDA2", "A", Iva}}},
        {"PCDOIDE", {{"PARTIDA2", "C", Iva}}},
        {"NPINGRE", {{"4770", "A", Iva}, {"PARTIDA2", "A", AMenosIva}}},
        {"NPGASTO", {{"4720", "C", Iva}, {"PARTIDA2", "C", AMenosIva}}},
        {"NPMODIF", {{"PARTIDA2", "I", AMenosIva}}},
        {"NPINIVA", {{"4700", "A", A}}},
        {"NPPAIVA", {{"4751", "C", A}}},
        // The settlement's third row depends on the sign of IMPORTEA - IMPORTEB.
        {"NPLQIVA", {{"4720", "A", A}, {"4770", "C", B}}},
        {"NPGPAAF", {{"5550", "C", A}}},
        {"NPGPAMS", {{"5550", "C", A}}},
        {"NPGPARF", {{"5550", "A", A}}},
        {"NPIPAIF", {{"5540", "A", A}}},
        {"NPIPAMS", {{"5540", "A", A}}},
        {"NPINDEU", {{"PARTIDA2", "A", A}}},
        {"NPPADEU", {{"PARTIDA2", "C", A}}},
        {"NPMVINT", {{"5780", "C", A}, {"5780", "A", A}}},
    };
    return t;
}

std::vector<MovimientoMayor> Lee(const QString& sql, const QString& patron)
{
    db::Query q(RutaDatos, sql);
    if (!patron.isEmpty())
        q.addBind(patron);
    std::vector<MovimientoMayor> v;
    for (q.open(); !q.eof(); q.next()) {
        MovimientoMayor m;
        m.registro = q.asInteger("REGISTRO");
        if (q.hasField("EJERCICIO"))
            m.ejercicio = q.asString("EJERCICIO");
        if (q.hasField("TIPO"))
            m.tipo = q.asString("TIPO");
        m.partida = q.asString("PARTIDA");
        if (q.hasField("GRUPO"))
            m.grupo = q.asString("GRUPO");
        if (q.hasField("SUBCONCEPTO"))
            m.subconcepto = q.asString("SUBCONCEPTO");
        m.fecha = q.asDate("FECHA");
        m.indicativo = q.asString("INDICATIVO");
        m.numoper = q.isNull("NUMOPER") ? 0 : q.asInteger("NUMOPER");
        m.importe = q.asImporte("IMPORTE");
        m.descripcion = q.asString("DESCRIPCION");
        if (q.hasField("TERCERO"))
            m.tercero = q.asString("TERCERO");
        v.push_back(std::move(m));
    }
    return v;
}

} // namespace

// ---------------------------------------------------------------------------

void CreaTablaMCTOSCO() { Crea("MCTOSCO.DB"); }
void CreaTablaMCTOSCE() { Crea("MCTOSCE.DB"); }
void CreaTablaMCTOSNP() { Crea("MCTOSNP.DB"); }

QString NombreArea(const QString& Area)
{
    db::Query q(RutaBases, QStringLiteral("SELECT NOMBRE FROM GRUPOG WHERE GRUPO = ?"));
    q.addBind(Area);
    q.open();
    return q.eof() ? QString() : q.asString(0);
}

struct RellenoMayor::Impl {
    QString tabla;
    std::unique_ptr<db::Transaction> tx;
    db::Query insercion;
    QStringList columnas;
};

RellenoMayor::RellenoMayor(const QString& Tabla) : d(new Impl)
{
    const db::TableSchema* s = BuscaEsquema(Tabla);
    if (!s)
        throw db::NoSuchTableError(QStringLiteral("No existe la tabla \"%1\".").arg(Tabla), Tabla);
    AseguraTabla(*s);
    d->tabla = db::tableBaseName(s->fileName);
    for (const db::FieldDef& f : s->fields)
        if (f.name != QLatin1String("REGISTRO"))
            d->columnas << f.name;
    d->tx = std::make_unique<db::Transaction>(RutaDatos, QStringList{d->tabla});
    db::Query(RutaDatos, QStringLiteral("DELETE FROM ") + d->tabla).exec();
    QStringList marcas;
    for (const QString& c : d->columnas)
        marcas << QLatin1Char(':') + c;
    d->insercion = db::Query(RutaDatos, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                            .arg(d->tabla, d->columnas.join(QLatin1Char(',')),
                                                 marcas.join(QLatin1Char(','))));
}

RellenoMayor::~RellenoMayor()
{
    d->insercion.close();
    d->tx.reset();   // rolls back unless Termina committed
    delete d;
}

void RellenoMayor::Agrega(const MovimientoMayor& m)
{
    db::Query& q = d->insercion;
    for (const QString& c : d->columnas) {
        const QString n = QLatin1Char(':') + c;
        if (c == QLatin1String("EJERCICIO")) q.bind(n, m.ejercicio);
        else if (c == QLatin1String("TIPO")) q.bind(n, m.tipo);
        else if (c == QLatin1String("PARTIDA")) q.bind(n, m.partida);
        else if (c == QLatin1String("GRUPO")) q.bind(n, m.grupo);
        else if (c == QLatin1String("SUBCONCEPTO")) q.bind(n, m.subconcepto);
        else if (c == QLatin1String("FECHA")) q.bind(n, m.fecha);
        else if (c == QLatin1String("INDICATIVO")) q.bind(n, m.indicativo);
        else if (c == QLatin1String("NUMOPER")) q.bind(n, m.numoper ? db::Value(m.numoper) : db::Value(db::null));
        else if (c == QLatin1String("IMPORTE")) q.bind(n, m.importe);
        else if (c == QLatin1String("DESCRIPCION")) q.bind(n, m.descripcion);
        else if (c == QLatin1String("TERCERO")) q.bind(n, m.tercero);
    }
    q.exec();
}

void RellenoMayor::Termina()
{
    d->insercion.close();
    d->tx->commit();
}

void AgregaMovimientoNP(RellenoMayor& Relleno, const QString& Cuenta, const QString& Indicativo,
                        const db::Query& Asiento, const Importe& Importe)
{
    if (Importe == ::Importe())
        return;
    MovimientoMayor m;
    m.partida = Cuenta;
    m.indicativo = Indicativo;
    m.importe = Importe;
    m.fecha = Asiento.asDate("FECHAA");
    m.numoper = Asiento.asInteger("REGISTRO");
    m.descripcion = Asiento.asString("DESCRIPCION");
    Relleno.Agrega(m);
}

void PreparaMayorGastos()
{
    db::Query p(RutaDatos, QStringLiteral("SELECT * FROM PRESUPUESTOG ORDER BY GRUPO, CAPITULO, SUBCONCEPTO"));
    p.nameRowsBy("SUBCONCEPTO", QStringLiteral("partida %1"));
    RellenoMayor r(QStringLiteral("MCTOSCO.DB"));
    QHash<QString, QString> areas;
    for (p.open(); !p.eof(); p.next()) {
        MovimientoMayor m;
        m.grupo = p.asString("GRUPO");
        m.subconcepto = p.asString("SUBCONCEPTO");
        m.partida = ClaveGasto(m.grupo, m.subconcepto);
        m.importe = p.asImporte("PREVISION");
        m.descripcion = p.asString("NOMBRE");
        if (!areas.contains(m.grupo))
            areas.insert(m.grupo, NombreArea(m.grupo));
        m.tercero = areas.value(m.grupo);
        r.Agrega(m);
    }
    p.close();
    MovimientosCorrientes(r, QStringLiteral("G%"), true);
    r.Termina();
}

void PreparaMayorIngresos(const QString& Capitulo)
{
    const QString patron = Capitulo == QLatin1String("A") ? QStringLiteral("%") : Capitulo + QLatin1Char('%');
    db::Query p(RutaDatos,
                QStringLiteral("SELECT * FROM PRESUPUESTOI WHERE CAPITULO LIKE ? ORDER BY CAPITULO, SUBCONCEPTO"));
    p.addBind(patron);
    p.nameRowsBy("SUBCONCEPTO", QStringLiteral("partida %1"));
    RellenoMayor r(QStringLiteral("MCTOSCO.DB"));
    for (p.open(); !p.eof(); p.next()) {
        MovimientoMayor m;
        m.subconcepto = p.asString("SUBCONCEPTO");
        m.partida = ClaveIngreso(m.subconcepto);
        m.importe = p.asImporte("PREVISION");
        m.descripcion = p.asString("NOMBRE");
        r.Agrega(m);
    }
    p.close();
    MovimientosCorrientes(r, QStringLiteral("I ") + patron + QLatin1Char('%'), false);
    r.Termina();
}

QString PatronMayorGastos(const QString& Area, const QString& Capitulo)
{
    const bool todasAreas = Area == QLatin1String("A");
    const bool todosCapitulos = Capitulo == QLatin1String("A");
    if (todasAreas && todosCapitulos)
        return QStringLiteral("G%");
    if (todasAreas)
        return QStringLiteral("G_") + Capitulo + QLatin1Char('%');
    if (todosCapitulos)
        return QLatin1Char('G') + Area + QLatin1Char('%');
    return QLatin1Char('G') + Area + Capitulo + QLatin1Char('%');
}

std::vector<MovimientoMayor> LeeMayorConceptos(const QString& Patron)
{
    return Lee(QStringLiteral("SELECT * FROM MCTOSCO %1 ORDER BY PARTIDA, FECHA, NUMOPER, REGISTRO")
                   .arg(Patron.isEmpty() ? QString() : QStringLiteral("WHERE PARTIDA LIKE ?")),
               Patron);
}

std::vector<MovimientoMayor> LeePrevisionesPartida(const QString& Partida)
{
    return Lee(QStringLiteral("SELECT * FROM MCTOSCO WHERE PARTIDA = ? AND INDICATIVO IN ('', 'MC') "
                              "ORDER BY FECHA, NUMOPER, REGISTRO"),
               Partida);
}

void PreparaMayorGastosCerrados() { PreparaCerrados(kCerradosGastos, true); }
void PreparaMayorIngresosCerrados() { PreparaCerrados(kCerradosIngresos, false); }

std::vector<MovimientoMayor> LeeMayorCerrados()
{
    return Lee(QStringLiteral("SELECT * FROM MCTOSCE ORDER BY EJERCICIO, PARTIDA, FECHA, NUMOPER, REGISTRO"), {});
}

void PreparaMayorNoPresupuestario()
{
    RellenoMayor r(QStringLiteral("MCTOSNP.DB"));
    {
        db::Query c(RutaDatos, QStringLiteral("SELECT * FROM SUBCONNP ORDER BY CODIGO"));
        c.nameRowsBy("CODIGO", QStringLiteral("cuenta %1"));
        for (c.open(); !c.eof(); c.next()) {
            MovimientoMayor m;
            m.tipo = c.asString("TIPO");
            m.partida = c.asString("CODIGO");
            if (m.tipo == QLatin1String("H"))
                m.importe = c.asImporte("HABER");
            else if (m.tipo == QLatin1String("D"))
                m.importe = c.asImporte("DEBE");
            m.descripcion = c.asString("NOMBRE");
            m.tercero = QStringLiteral("ASIENTO DE APERTURA");
            r.Agrega(m);
        }
    }
    QHash<QString, const OperacionNP*> porCodigo;
    for (const OperacionNP& o : EfectosNP())
        porCodigo.insert(QLatin1String(o.codigo), &o);
    db::Query q(RutaDatos, QStringLiteral("SELECT * FROM ASIENTOS ORDER BY REGISTRO"));
    q.nameRowsBy("REGISTRO", QStringLiteral("asiento número %1"));
    for (q.open(); !q.eof(); q.next()) {
        const QString codigo = q.asString("OPERACION");
        const OperacionNP* o = porCodigo.value(codigo);
        if (!o)
            continue;
        for (const EfectoNP& e : o->efectos) {
            const QString cuenta = QLatin1String(e.cuenta) == QLatin1String("PARTIDA2") ? q.asString("PARTIDA2")
                                                                                          : QLatin1String(e.cuenta);
            AgregaMovimientoNP(r, cuenta, QLatin1String(e.indicativo), q, e.cantidad(q));
        }
        if (codigo == QLatin1String("NPLQIVA")) {
            const Importe dif = A(q) - B(q);
            if (dif > Importe())
                AgregaMovimientoNP(r, QStringLiteral("4700"), QStringLiteral("C"), q, dif);
            else
                AgregaMovimientoNP(r, QStringLiteral("4751"), QStringLiteral("A"), q, dif.abs());
        }
    }
    r.Termina();
}

std::vector<MovimientoMayor> LeeMayorNoPresupuestario()
{
    return Lee(QStringLiteral("SELECT * FROM MCTOSNP ORDER BY PARTIDA, FECHA, REGISTRO"), {});
}
