#include "engine/TotalesDiario.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QHash>
#include <array>
#include <vector>

namespace TotalesDiario {

namespace {

const QString kTabla = QStringLiteral("TOTALESPARTIDA");
const QString kAlta = QStringLiteral("TOTALESPARTIDA_ALTA");
const QString kBaja = QStringLiteral("TOTALESPARTIDA_BAJA");
const QString kCambio = QStringLiteral("TOTALESPARTIDA_CAMBIO");
const QString kDiario = QStringLiteral("ASIENTOS.DB");

// ---- the rules -------------------------------------------------------------
//
// What one journal row adds to one figure of the line it names in one slot
// (1 = PARTIDA, 2..9 = PARTIDAn): the same rules the per-line computation of
// the budget totals applies, as data.

enum Cantidad : int {
    Nada = 0,
    A = 1, MenosA = -1,        // IMPORTEA
    B = 2, MenosB = -2,        // IMPORTEB
    BMenosIva = 3,             // IMPORTEB - IMPORTEIVA
    PagoNeto = 4,              // IMPORTEB - IMPORTEIVA + IMPORTESS + IMPORTEIRPF
    DeLaCasilla = 5,           // IMPORTEn of slot n
};

struct Regla {
    const char* codigo;
    char lado;
    int casilla;
    // MODIFICADO, RECONOCIDO, EJECUTADO, COMPROMETIDO, RECODEV, DEVUELTO
    std::array<Cantidad, 6> cifras;
};

std::vector<Regla> Reglas()
{
    std::vector<Regla> r;
    auto regla = [&](std::initializer_list<const char*> codigos, char lado, int casilla,
                     std::array<Cantidad, 6> c) {
        for (const char* k : codigos)
            r.push_back({k, lado, casilla, c});
    };
    // Expenses, the line in PARTIDA (entries spread over lines excluded).
    regla({"PCTEGRO"}, 'G', 1, {Nada, A, Nada, Nada, Nada, Nada});
    regla({"PCTEGPO"}, 'G', 1, {Nada, Nada, PagoNeto, Nada, Nada, Nada});
    regla({"PCTEGAO"}, 'G', 1, {Nada, MenosA, Nada, Nada, Nada, Nada});
    regla({"PCTEGRE", "PCTEGRD"}, 'G', 1, {Nada, MenosA, MenosA, Nada, Nada, Nada});
    regla({"PCTEGAD", "PCTEGPD", "PCTEGRP"}, 'G', 1, {Nada, A, A, Nada, Nada, Nada});
    regla({"PCTEGCO"}, 'G', 1, {Nada, Nada, Nada, A, Nada, Nada});
    regla({"PCTEGAC"}, 'G', 1, {Nada, Nada, Nada, MenosA, Nada, Nada});
    regla({"MCBAJAS", "MCTRFCR"}, 'G', 1, {MenosA, Nada, Nada, Nada, Nada, Nada});
    // Expenses, the line in PARTIDA2.
    regla({"PCTEGPD"}, 'G', 2, {Nada, B, B, Nada, Nada, Nada});
    regla({"PCTEGRD"}, 'G', 2, {Nada, MenosB, MenosB, Nada, Nada, Nada});
    regla({"MCMCRTE", "MCMCNMI", "MCMCAMC", "MCMCGCI", "MCTRFCR"}, 'G', 2,
          {A, Nada, Nada, Nada, Nada, Nada});
    // Incomes, the line in PARTIDA.
    regla({"PCTEIDA"}, 'I', 1, {Nada, Nada, Nada, Nada, MenosA, Nada});
    regla({"PCTEIDP"}, 'I', 1, {Nada, Nada, Nada, Nada, Nada, BMenosIva});
    regla({"PCTEIDR"}, 'I', 1, {Nada, Nada, Nada, Nada, A, Nada});
    regla({"PCTEIDV"}, 'I', 1, {Nada, Nada, Nada, Nada, A, A});
    regla({"PCTEIRD"}, 'I', 1, {Nada, A, Nada, Nada, Nada, Nada});
    regla({"PCTEICD"}, 'I', 1, {Nada, Nada, BMenosIva, Nada, Nada, Nada});
    regla({"PCTEIBD"}, 'I', 1, {Nada, MenosA, Nada, Nada, Nada, Nada});
    regla({"PCTEIAD"}, 'I', 1, {Nada, A, A, Nada, Nada, Nada});
    regla({"PCTEIRC"}, 'I', 1, {Nada, A, BMenosIva, Nada, Nada, Nada});
    regla({"MCMCRTE", "MCMCNMI", "MCMCAMC", "MCMCGCI"}, 'I', 1, {A, Nada, Nada, Nada, Nada, Nada});
    // Entries spread over PARTIDA2..9: each slot its own amount.
    for (int n = 2; n <= 9; ++n) {
        regla({"PCTEGAM"}, 'G', n, {Nada, DeLaCasilla, DeLaCasilla, Nada, Nada, Nada});
        regla({"PCTEIAM"}, 'I', n, {Nada, DeLaCasilla, DeLaCasilla, Nada, Nada, Nada});
    }
    return r;
}

// The rules as a constant table: column1 code, column2 side, column3 slot,
// column4..9 the amount of each figure.
QString TablaReglas()
{
    QStringList filas;
    for (const Regla& r : Reglas()) {
        QString f = QStringLiteral("('%1','%2',%3").arg(QLatin1String(r.codigo)).arg(QLatin1Char(r.lado)).arg(r.casilla);
        for (Cantidad c : r.cifras)
            f += QLatin1Char(',') + QString::number(int(c));
        filas << f + QLatin1Char(')');
    }
    return QStringLiteral("(VALUES ") + filas.join(QLatin1Char(',')) + QStringLiteral(") AS g");
}

const char* const kCifras[6] = {"MODIFICADO", "RECONOCIDO", "EJECUTADO",
                                "COMPROMETIDO", "RECODEV", "DEVUELTO"};

// The slot's column of the row `p` ("NEW.", "r."): PARTIDA or PARTIDAn,
// IMPORTEn.
QString DeCasilla(const QString& p, const char* base, bool conUno)
{
    QString s = QStringLiteral("CASE g.column3");
    for (int n = conUno ? 1 : 2; n <= 9; ++n)
        s += QStringLiteral(" WHEN %1 THEN %2%3%4").arg(n).arg(p, QLatin1String(base),
                                                          n == 1 ? QString() : QString::number(n));
    return s + QStringLiteral(" END");
}

// One figure's contribution: the amount its rule names, read exactly (NULL
// when it is not an amount), times `signo`.
QString Aportacion(const QString& p, int cifra, const QString& signo)
{
    const QString a = QStringLiteral("DIEZMILESIMAS(%1IMPORTEA)").arg(p);
    const QString b = QStringLiteral("DIEZMILESIMAS(%1IMPORTEB)").arg(p);
    const QString iva = QStringLiteral("DIEZMILESIMAS(%1IMPORTEIVA)").arg(p);
    const QString ss = QStringLiteral("DIEZMILESIMAS(%1IMPORTESS)").arg(p);
    const QString irpf = QStringLiteral("DIEZMILESIMAS(%1IMPORTEIRPF)").arg(p);
    const QString n = QStringLiteral("DIEZMILESIMAS(") + DeCasilla(p, "IMPORTE", false) + QLatin1Char(')');
    return QStringLiteral("%1CASE g.column%2 WHEN 1 THEN %3 WHEN -1 THEN -%3 WHEN 2 THEN %4 "
                          "WHEN -2 THEN -%4 WHEN 3 THEN %4 - %5 WHEN 4 THEN %4 - %5 + %6 + %7 "
                          "WHEN 5 THEN %8 ELSE 0 END")
        .arg(signo).arg(4 + cifra).arg(a, b, iva, ss, irpf, n);
}

// LADO, CLAVE and the six figures each rule of row `p` gives; rows with an
// empty key name no budget line and are left out.
QString Columnas(const QString& p, const QString& signo)
{
    QString s = QStringLiteral("g.column2 AS LADO, ") + DeCasilla(p, "PARTIDA", true) +
                QStringLiteral(" AS CLAVE");
    for (int i = 0; i < 6; ++i)
        s += QStringLiteral(", ") + Aportacion(p, i, signo) + QStringLiteral(" AS ") +
             QLatin1String(kCifras[i]);
    return s;
}

QString ListaCifras(const QString& prefijo = {})
{
    QStringList l;
    for (const char* c : kCifras)
        l << prefijo + QLatin1String(c);
    return l.join(QStringLiteral(", "));
}

// The upsert that adds (signo "") or takes away (signo "-") the
// contributions of row `p` ("NEW." / "OLD.") inside a trigger.
QString Acumula(const QString& p, const QString& signo)
{
    QStringList sets;
    for (const char* c : kCifras)
        sets << QStringLiteral("%1 = %1 + excluded.%1").arg(QLatin1String(c));
    return QStringLiteral("INSERT INTO ") + kTabla + QStringLiteral(" (LADO, CLAVE, ") + ListaCifras() +
           QStringLiteral(") SELECT * FROM (SELECT ") + Columnas(p, signo) + QStringLiteral(" FROM ") +
           TablaReglas() + QStringLiteral(" WHERE g.column1 = ") + p +
           QStringLiteral("OPERACION) WHERE CLAVE <> '' ON CONFLICT (LADO, CLAVE) DO UPDATE SET ") +
           sets.join(QStringLiteral(", ")) + QStringLiteral("; ");
}

QString Cuenta(int d)
{
    return QStringLiteral("UPDATE ") + kTabla + QStringLiteral(" SET MODIFICADO = MODIFICADO %1 1 "
                                                                "WHERE LADO = '' AND CLAVE = ''; ")
                                                    .arg(d > 0 ? QLatin1Char('+') : QLatin1Char('-'));
}

// The journal columns the rules read: a change of any other (a renumbering,
// a date, a text) leaves the totals alone.
QString ColumnasLeidas()
{
    QStringList l{QStringLiteral("OPERACION"), QStringLiteral("PARTIDA")};
    for (int n = 2; n <= 9; ++n)
        l << QStringLiteral("PARTIDA%1").arg(n);
    l << QStringLiteral("IMPORTEA") << QStringLiteral("IMPORTEB") << QStringLiteral("IMPORTEIVA")
      << QStringLiteral("IMPORTESS") << QStringLiteral("IMPORTEIRPF");
    for (int n = 2; n <= 9; ++n)
        l << QStringLiteral("IMPORTE%1").arg(n);
    return l.join(QStringLiteral(", "));
}

QStringList Construye()
{
    QStringList l;
    l << QStringLiteral("CREATE TABLE ") + kTabla +
             QStringLiteral(" (LADO TEXT NOT NULL, CLAVE TEXT NOT NULL, MODIFICADO INTEGER, "
                            "RECONOCIDO INTEGER, EJECUTADO INTEGER, COMPROMETIDO INTEGER, "
                            "RECODEV INTEGER, DEVUELTO INTEGER, PRIMARY KEY (LADO, CLAVE)) WITHOUT ROWID");
    l << QStringLiteral("CREATE TRIGGER ") + kAlta + QStringLiteral(" AFTER INSERT ON ASIENTOS BEGIN ") +
             Acumula(QStringLiteral("NEW."), QString()) + Cuenta(1) + QStringLiteral("END");
    l << QStringLiteral("CREATE TRIGGER ") + kBaja + QStringLiteral(" AFTER DELETE ON ASIENTOS BEGIN ") +
             Acumula(QStringLiteral("OLD."), QStringLiteral("-")) + Cuenta(-1) + QStringLiteral("END");
    l << QStringLiteral("CREATE TRIGGER ") + kCambio + QStringLiteral(" AFTER UPDATE OF ") +
             ColumnasLeidas() + QStringLiteral(" ON ASIENTOS BEGIN ") +
             Acumula(QStringLiteral("OLD."), QStringLiteral("-")) + Acumula(QStringLiteral("NEW."), QString()) +
             QStringLiteral("END");
    return l;
}

// "CREATE TABLE X ..." -> "CREATE TABLE ASIENTOS.X ...": the same
// statement in the attached file (the engine stores it unqualified).
QString EnElDiario(const QString& sentencia)
{
    for (const QString& k : {QStringLiteral("CREATE TABLE "), QStringLiteral("CREATE TRIGGER ")})
        if (sentencia.startsWith(k))
            return k + QStringLiteral("ASIENTOS.") + sentencia.mid(k.size());
    return sentencia;
}

void Ejecuta(const QString& carpeta, const QString& sql, const std::vector<db::Value>& valores = {})
{
    db::Query q(carpeta, sql);
    for (const db::Value& v : valores)
        q.addBind(v);
    q.exec();
}

long long Entero(const QString& carpeta, const QString& sql)
{
    db::Query q(carpeta, sql);
    q.open();
    return q.eof() || q.isNull(0) ? -1 : q.asInteger(0);
}

// The walk over the contributions: one call per row of the scan.
void Recorre(const QString& carpeta, bool unLado, const QString& lado, bool conLimite,
             const QDate& limite,
             const std::function<void(const QString&, const QString&, const Sumas&)>& cada,
             const std::function<void()>& refresca)
{
    db::Query q(carpeta, SqlAportaciones(conLimite, unLado));
    if (conLimite)
        q.addBind(limite);
    if (unLado)
        q.addBind(lado);
    int filas = 0;
    for (q.open(); !q.eof(); q.next()) {
        if (refresca && (++filas & 511) == 0)
            refresca();
        const QString clave = q.asString(1);
        if (clave.isEmpty())
            continue;
        Sumas s;
        Importe* cifras[6] = {&s.Modificado, &s.Reconocido, &s.Ejecutado,
                              &s.Comprometido, &s.Recodev, &s.Devuelto};
        for (int i = 0; i < 6; ++i) {
            if (q.isNull(2 + i))
                s.conocidas = false;
            else
                *cifras[i] = Importe::desdeBruto(q.asInteger(2 + i));
        }
        cada(q.asString(0), clave, s);
    }
}

// Sums by key, in the order the keys first came.
struct Acumulado {
    QHash<QString, Sumas> totales;
    QStringList orden;
    void suma(const QString& k, const Sumas& s)
    {
        auto it = totales.find(k);
        if (it == totales.end()) {
            totales.insert(k, s);
            orden << k;
            return;
        }
        Sumas& t = *it;
        t.Modificado += s.Modificado;
        t.Reconocido += s.Reconocido;
        t.Ejecutado += s.Ejecutado;
        t.Comprometido += s.Comprometido;
        t.Recodev += s.Recodev;
        t.Devuelto += s.Devuelto;
        t.conocidas = t.conocidas && s.conocidas;
    }
};

} // namespace

const QStringList& Estructura()
{
    static const QStringList l = [] {
        QStringList s = Construye();
        s << QStringLiteral("INSERT INTO ") + kTabla + QStringLiteral(" VALUES ('', '', 0, 0, 0, 0, 0, 0)");
        return s;
    }();
    return l;
}

QString SqlAportaciones(bool ConLimite, bool UnLado)
{
    // The journal drives the join (CROSS JOIN keeps it outer), so it is read
    // once, in its own order; the unary + keeps an index on OPERACION from
    // turning the scan into one look-up per row.
    QString sql = QStringLiteral("SELECT ") + Columnas(QStringLiteral("r."), QString()) +
                  QStringLiteral(" FROM ASIENTOS AS r CROSS JOIN ") + TablaReglas() +
                  QStringLiteral(" ON g.column1 = +r.OPERACION");
    QStringList donde;
    if (ConLimite)
        donde << QStringLiteral("r.FECHAA <= ?");
    if (UnLado)
        donde << QStringLiteral("g.column2 = ?");
    if (!donde.isEmpty())
        sql += QStringLiteral(" WHERE ") + donde.join(QStringLiteral(" AND "));
    return sql;
}

bool EstructuraCorrecta(const QString& Carpeta)
{
    // The engine compares the stored statements: nothing long is read out.
    static const QStringList esperadas = Construye();
    static const QStringList nombres{kTabla, kAlta, kBaja, kCambio};
    QString sql = QStringLiteral("SELECT COUNT(*) FROM ASIENTOS.sqlite_master WHERE ");
    for (int i = 0; i < nombres.size(); ++i)
        sql += QStringLiteral("%1(type = '%2' AND name = ? AND sql = ?)")
                   .arg(i ? QStringLiteral(" OR ") : QString(),
                        i ? QStringLiteral("trigger") : QStringLiteral("table"));
    db::Query q(Carpeta, sql);
    for (int i = 0; i < nombres.size(); ++i) {
        q.addBind(nombres[i]);
        q.addBind(esperadas[i]);
    }
    q.open();
    return q.asInteger(0) == nombres.size();
}

void Reconstruye(const QString& Carpeta, const std::function<void()>& Refresca)
{
    db::Transaction tx(Carpeta, QStringList{kDiario});
    Acumulado a;
    Recorre(Carpeta, false, QString(), false, QDate(), [&](const QString& lado, const QString& clave, const Sumas& s) {
        a.suma(lado + QLatin1Char('|') + clave, s);
    }, Refresca);
    Ejecuta(Carpeta, QStringLiteral("DELETE FROM ASIENTOS.") + kTabla);
    db::Query ins(Carpeta, QStringLiteral("INSERT INTO ASIENTOS.") + kTabla +
                               QStringLiteral(" (LADO, CLAVE, ") + ListaCifras() +
                               QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const QString& k : a.orden) {
        const Sumas& s = a.totales[k];
        ins.clearBindings();
        ins.addBind(k.section(QLatin1Char('|'), 0, 0));
        ins.addBind(k.section(QLatin1Char('|'), 1));
        for (const Importe& i : {s.Modificado, s.Reconocido, s.Ejecutado, s.Comprometido, s.Recodev, s.Devuelto})
            ins.addBind(s.conocidas ? db::Value(static_cast<long long>(i.bruto())) : db::Value());
        ins.exec();
    }
    const long long filas = Entero(Carpeta, QStringLiteral("SELECT COUNT(*) FROM ASIENTOS"));
    Ejecuta(Carpeta, QStringLiteral("INSERT INTO ASIENTOS.") + kTabla +
                         QStringLiteral(" VALUES ('', '', ?, 0, 0, 0, 0, 0)"), {filas});
    tx.commit();
}

void Instala(const QString& Carpeta, const std::function<void()>& Refresca)
{
    db::Transaction tx(Carpeta, QStringList{kDiario});
    for (const QString& t : {kAlta, kBaja, kCambio})
        Ejecuta(Carpeta, QStringLiteral("DROP TRIGGER IF EXISTS ASIENTOS.") + t);
    Ejecuta(Carpeta, QStringLiteral("DROP TABLE IF EXISTS ASIENTOS.") + kTabla);
    for (const QString& s : Construye())
        Ejecuta(Carpeta, EnElDiario(s));
    Reconstruye(Carpeta, Refresca);
    tx.commit();
}

void EnBloque(const QString& Carpeta, const std::function<void()>& Cambio)
{
    db::Transaction tx(Carpeta, QStringList{kDiario});
    for (const QString& t : {kAlta, kBaja, kCambio})
        Ejecuta(Carpeta, QStringLiteral("DROP TRIGGER IF EXISTS ASIENTOS.") + t);
    Cambio();
    Instala(Carpeta);
    tx.commit();
}

bool Comprueba(const QString& Carpeta, const std::function<void()>& Refresca)
{
    if (EstructuraCorrecta(Carpeta) &&
        Entero(Carpeta, QStringLiteral("SELECT MODIFICADO FROM ASIENTOS.") + kTabla +
                            QStringLiteral(" WHERE LADO = '' AND CLAVE = ''")) ==
            Entero(Carpeta, QStringLiteral("SELECT COUNT(*) FROM ASIENTOS")))
        return false;
    Instala(Carpeta, Refresca);
    return true;
}

} // namespace TotalesDiario
