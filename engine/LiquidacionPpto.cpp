#include "engine/LiquidacionPpto.h"

#include "engine/Globales.h"
#include "engine/TblUtils.h"
#include "engine/TotalesDiario.h"
#include "engine/Ui.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/values/Errores.h"

#include <QDate>
#include <QHash>
#include <algorithm>
#include <array>
#include <vector>

// ---------------------------------------------------------------------------
// Budget execution totals

namespace {

constexpr int AnchoCifra = 12;
// How many rows between two calls that keep the windows painted.
constexpr int FilasPorRefresco = 512;

const QString kGastoMultiple = QStringLiteral("PCTEGAM");
const QString kIngresoMultiple = QStringLiteral("PCTEIAM");

// 30 June of the accounting year; invalid (so nothing matches) when the year
// is not a number.
QDate LimiteHastaFecha()
{
    bool ok = false;
    const int anio = Ejercicio.trimmed().toInt(&ok);
    return ok ? QDate(anio, 6, 30) : QDate();
}

void Refresca(int& filas)
{
    if (++filas % FilasPorRefresco == 0)
        Ui().procesaEventos();
}

// ---- the literal per-line computation -------------------------------------
// One query per pass, as the figures are defined; also the reference the
// one-pass recomputation is tested against.

QString ConLimite(const QString& sql, bool hastaFecha)
{
    return hastaFecha ? sql + QStringLiteral(" AND FECHAA <= ?") : sql;
}

// A figure of the journal that is not an amount names its entry.
void NombraAsientos(db::Query& q) { q.nameRowsBy("REGISTRO", QStringLiteral("asiento número %1")); }

void Prepara(db::Query& q, const QString& sql, const QString& clave, int vecesClave, bool hastaFecha)
{
    q.setFolder(RutaDatos);
    q.setSql(ConLimite(sql, hastaFecha));
    NombraAsientos(q);
    for (int i = 0; i < vecesClave; ++i)
        q.addBind(clave);
    if (hastaFecha)
        q.addBind(LimiteHastaFecha());
}

const QString kEnAlgunaPartida =
    QStringLiteral("(PARTIDA2 = ? OR PARTIDA3 = ? OR PARTIDA4 = ? OR PARTIDA5 = ? OR "
                   "PARTIDA6 = ? OR PARTIDA7 = ? OR PARTIDA8 = ? OR PARTIDA9 = ?)");
const QString kColumnasMultiples =
    QStringLiteral("PARTIDA2, PARTIDA3, PARTIDA4, PARTIDA5, PARTIDA6, PARTIDA7, PARTIDA8, PARTIDA9, "
                   "IMPORTE2, IMPORTE3, IMPORTE4, IMPORTE5, IMPORTE6, IMPORTE7, IMPORTE8, IMPORTE9, REGISTRO");

// Rows of an entry spread over PARTIDA2..9: each slot holding the key adds
// its amount to the recognised and executed figures.
void PasadaMultiple(const QString& clave, const QString& codigo, bool hastaFecha,
                    Importe& reconocido, Importe& ejecutado, int& filas)
{
    db::Query q;
    Prepara(q, QStringLiteral("SELECT ") + kColumnasMultiples +
                   QStringLiteral(" FROM ASIENTOS WHERE OPERACION = '") + codigo +
                   QStringLiteral("' AND ") + kEnAlgunaPartida,
            clave, 8, hastaFecha);
    for (q.open(); !q.eof(); q.next()) {
        for (int n = 0; n < 8; ++n) {
            if (q.asString(n) == clave) {
                const Importe i = q.asImporte(8 + n);
                reconocido += i;
                ejecutado += i;
            }
        }
        Refresca(filas);
    }
}

CifrasPartida CalculaGastosLinea(const QString& clave, bool hastaFecha)
{
    CifrasPartida c;
    int filas = 0;
    {
        // Pass 1: the line in PARTIDA.
        db::Query q;
        Prepara(q, QStringLiteral("SELECT OPERACION, IMPORTEA, IMPORTEB, IMPORTEIVA, IMPORTESS, "
                                  "IMPORTEIRPF, REGISTRO FROM ASIENTOS WHERE PARTIDA = ? AND OPERACION <> 'PCTEGAM'"),
                clave, 1, hastaFecha);
        for (q.open(); !q.eof(); q.next()) {
            const QString op = q.asString(0);
            if (op == "PCTEGRO")
                c.Reconocido += q.asImporte(1);
            if (op == "PCTEGPO")
                c.Ejecutado += q.asImporte(2) - q.asImporte(3) + q.asImporte(4) + q.asImporte(5);
            if (op == "PCTEGAO")
                c.Reconocido -= q.asImporte(1);
            if (op == "PCTEGRE" || op == "PCTEGRD") {
                c.Reconocido -= q.asImporte(1);
                c.Ejecutado -= q.asImporte(1);
            }
            if (op == "PCTEGAD" || op == "PCTEGPD" || op == "PCTEGRP") {
                c.Reconocido += q.asImporte(1);
                c.Ejecutado += q.asImporte(1);
            }
            if (op == "PCTEGCO")
                c.Comprometido += q.asImporte(1);
            if (op == "PCTEGAC")
                c.Comprometido -= q.asImporte(1);
            if (op == "MCBAJAS" || op == "MCTRFCR")
                c.Modificado -= q.asImporte(1);
            Refresca(filas);
        }
    }
    {
        // Pass 2: the line in PARTIDA2.
        db::Query q;
        Prepara(q, QStringLiteral("SELECT OPERACION, IMPORTEA, IMPORTEB, REGISTRO FROM ASIENTOS "
                                  "WHERE PARTIDA2 = ? AND OPERACION <> 'PCTEGAM'"),
                clave, 1, hastaFecha);
        for (q.open(); !q.eof(); q.next()) {
            const QString op = q.asString(0);
            if (op == "PCTEGPD") {
                c.Reconocido += q.asImporte(2);
                c.Ejecutado += q.asImporte(2);
            }
            if (op == "PCTEGRD") {
                c.Reconocido -= q.asImporte(2);
                c.Ejecutado -= q.asImporte(2);
            }
            if (op == "MCMCRTE" || op == "MCMCNMI" || op == "MCMCAMC" || op == "MCMCGCI" ||
                op == "MCTRFCR")
                c.Modificado += q.asImporte(1);
            Refresca(filas);
        }
    }
    // Pass 3: entries spread over several lines.
    PasadaMultiple(clave, kGastoMultiple, hastaFecha, c.Reconocido, c.Ejecutado, filas);
    return c;
}

CifrasPartida CalculaIngresosLinea(const QString& clave, bool hastaFecha)
{
    CifrasPartida c;
    int filas = 0;
    {
        db::Query q;
        Prepara(q, QStringLiteral("SELECT OPERACION, IMPORTEA, IMPORTEB, IMPORTEIVA, REGISTRO FROM ASIENTOS "
                                  "WHERE OPERACION <> 'PCTEIAM' AND PARTIDA = ?"),
                clave, 1, hastaFecha);
        for (q.open(); !q.eof(); q.next()) {
            const QString op = q.asString(0);
            if (op == "PCTEIDA")
                c.Recodev -= q.asImporte(1);
            if (op == "PCTEIDP")
                c.Devuelto += q.asImporte(2) - q.asImporte(3);
            if (op == "PCTEIDR")
                c.Recodev += q.asImporte(1);
            if (op == "PCTEIDV") {
                c.Recodev += q.asImporte(1);
                c.Devuelto += q.asImporte(1);
            }
            if (op == "PCTEIRD")
                c.Reconocido += q.asImporte(1);
            if (op == "PCTEICD")
                c.Ejecutado += q.asImporte(2) - q.asImporte(3);
            if (op == "PCTEIBD")
                c.Reconocido -= q.asImporte(1);
            if (op == "PCTEIAD") {
                c.Reconocido += q.asImporte(1);
                c.Ejecutado += q.asImporte(1);
            }
            if (op == "PCTEIRC") {
                c.Reconocido += q.asImporte(1);
                c.Ejecutado += q.asImporte(2) - q.asImporte(3);
            }
            if (op == "MCMCRTE" || op == "MCMCNMI" || op == "MCMCAMC" || op == "MCMCGCI")
                c.Modificado += q.asImporte(1);
            Refresca(filas);
        }
    }
    PasadaMultiple(clave, kIngresoMultiple, hastaFecha, c.Reconocido, c.Ejecutado, filas);
    // Assigned after every row read, so it ends as the final figures give
    // it (and 0 with no rows).
    c.Comprometido = (c.Modificado - c.Reconocido).redondeado(2);
    return c;
}

void Asigna(const CifrasPartida& c, Importe& m, Importe& r, Importe& e, Importe& co, Importe& rd,
            Importe& d)
{
    // Each through its own reference, Modificado last: a caller that passes
    // one variable for the five others still reads a right Modificado.
    r = c.Reconocido;
    e = c.Ejecutado;
    co = c.Comprometido;
    rd = c.Recodev;
    d = c.Devuelto;
    m = c.Modificado;
}

// ---- the recomputation of a budget table ----------------------------------
//
// The journal's per-line totals (engine/TotalesDiario, kept by ASIENTOS.DB
// itself) give every line its figures without reading the journal; a line
// whose totals are unknown (an amount that could not be read exactly) is
// computed line by line, which names the amount when it is wrong. The
// date-limited run sums every line from one scan of the journal instead.

const char* const kColumnasCifras[6] = {"MODIFICADO", "RECONOCIDO", "EJECUTADO",
                                        "COMPROMETIDO", "RECODEV", "DEVUELTO"};

// One budget row as read: its key columns, its line slot and stored texts.
struct FilaPresupuesto {
    std::array<QString, 5> clave;   // primary key values, in key order
    int linea = -1;
    std::array<QString, 6> textos;  // MODIFICADO .. DEVUELTO as stored
};

struct Lineas {
    QHash<QString, int> porClave;
    std::vector<CifrasPartida> cifras;
    int busca(const QString& k) const { return porClave.value(k, -1); }
};

std::vector<FilaPresupuesto> LeePresupuesto(bool gastos, Lineas& lineas)
{
    const QString sql = gastos
        ? QStringLiteral("SELECT GRUPO, CAPITULO, ARTICULO, CONCEPTO, SUBCONCEPTO, MODIFICADO, "
                         "RECONOCIDO, EJECUTADO, COMPROMETIDO, RECODEV, DEVUELTO FROM PRESUPUESTOG")
        : QStringLiteral("SELECT CAPITULO, ARTICULO, CONCEPTO, SUBCONCEPTO, GRUPO, MODIFICADO, "
                         "RECONOCIDO, EJECUTADO, COMPROMETIDO, RECODEV, DEVUELTO FROM PRESUPUESTOI");
    std::vector<FilaPresupuesto> filas;
    db::Query q(RutaDatos, sql);
    for (q.open(); !q.eof(); q.next()) {
        FilaPresupuesto f;
        for (int i = 0; i < 5; ++i)
            f.clave[i] = q.asString(i);
        for (int i = 0; i < 6; ++i)
            f.textos[i] = q.asString(5 + i);
        const QString k = gastos ? ClavePartidaGastos(f.clave[0], f.clave[3], f.clave[4])
                                 : ClavePartidaIngresos(f.clave[2], f.clave[3]);
        auto it = lineas.porClave.constFind(k);
        if (it == lineas.porClave.constEnd()) {
            f.linea = int(lineas.cifras.size());
            lineas.porClave.insert(k, f.linea);
            lineas.cifras.emplace_back();
        } else {
            f.linea = it.value();
        }
        filas.push_back(std::move(f));
    }
    return filas;
}

// ---- the date-limited recomputation --------------------------------------
//
// One scan of the journal rows of the side dated up to the limit, the same
// rules as the per-line computation: a row adds to each budget line it names.
// An amount is read only where a rule reads it for a line the budget holds,
// so an amount that is no amount stops the run (naming its entry) exactly
// where the per-line computation would stop.

enum class Regla {
    Ninguna,
    // expenses
    GRO, GPO, GAO, GRE_GRD, GAD_GPD_GRP, GCO, GAC, Baja,
    // incomes
    IDA, IDP, IDR, IDV, IRD, ICD, IBD, IAD, IRC, Alta,
};

// The rule of an operation code in PARTIDA, and whether PARTIDA2 counts too.
struct ReglaCodigo {
    Regla partida = Regla::Ninguna;
    bool partida2 = false;
};

const QHash<QString, ReglaCodigo>& ReglasLado(bool gastos)
{
    static const QHash<QString, ReglaCodigo> g{
        {"PCTEGRO", {Regla::GRO}}, {"PCTEGPO", {Regla::GPO}}, {"PCTEGAO", {Regla::GAO}},
        {"PCTEGRE", {Regla::GRE_GRD}}, {"PCTEGRD", {Regla::GRE_GRD, true}},
        {"PCTEGAD", {Regla::GAD_GPD_GRP}}, {"PCTEGPD", {Regla::GAD_GPD_GRP, true}},
        {"PCTEGRP", {Regla::GAD_GPD_GRP}}, {"PCTEGCO", {Regla::GCO}}, {"PCTEGAC", {Regla::GAC}},
        {"MCBAJAS", {Regla::Baja}}, {"MCTRFCR", {Regla::Baja, true}},
        {"MCMCRTE", {Regla::Ninguna, true}}, {"MCMCNMI", {Regla::Ninguna, true}},
        {"MCMCAMC", {Regla::Ninguna, true}}, {"MCMCGCI", {Regla::Ninguna, true}},
        {kGastoMultiple, {}},
    };
    static const QHash<QString, ReglaCodigo> i{
        {"PCTEIDA", {Regla::IDA}}, {"PCTEIDP", {Regla::IDP}}, {"PCTEIDR", {Regla::IDR}},
        {"PCTEIDV", {Regla::IDV}}, {"PCTEIRD", {Regla::IRD}}, {"PCTEICD", {Regla::ICD}},
        {"PCTEIBD", {Regla::IBD}}, {"PCTEIAD", {Regla::IAD}}, {"PCTEIRC", {Regla::IRC}},
        {"MCMCRTE", {Regla::Alta}}, {"MCMCNMI", {Regla::Alta}}, {"MCMCAMC", {Regla::Alta}},
        {"MCMCGCI", {Regla::Alta}}, {kIngresoMultiple, {}},
    };
    return gastos ? g : i;
}

// Columns of the scan.
enum : int { cOp, cPartida, cPartida2, cA, cB, cIva, cSs, cIrpf, cRegistro, cPartidaN /* 3..9 */ };
constexpr int cImporteN = cPartidaN + 7;   // IMPORTE2..9

void SumaHastaFecha(bool gastos, const QDate& limite, Lineas& l, int& refrescos)
{
    const QHash<QString, ReglaCodigo>& reglas = ReglasLado(gastos);
    QStringList codigos;
    for (auto it = reglas.constBegin(); it != reglas.constEnd(); ++it)
        codigos << QLatin1Char('\'') + it.key() + QLatin1Char('\'');
    codigos.sort();
    QString sql = QStringLiteral("SELECT OPERACION, PARTIDA, PARTIDA2, IMPORTEA, IMPORTEB, IMPORTEIVA, "
                                 "IMPORTESS, IMPORTEIRPF, REGISTRO");
    for (int n = 3; n <= 9; ++n)
        sql += QStringLiteral(", PARTIDA%1").arg(n);
    for (int n = 2; n <= 9; ++n)
        sql += QStringLiteral(", IMPORTE%1").arg(n);
    // The unary + keep the indexes out: the journal is read once, in its order.
    sql += QStringLiteral(" FROM ASIENTOS WHERE +FECHAA <= ? AND +OPERACION IN (") +
           codigos.join(QLatin1Char(',')) + QLatin1Char(')');
    db::Query q(RutaDatos, sql);
    NombraAsientos(q);
    q.addBind(limite);
    const QString& multiple = gastos ? kGastoMultiple : kIngresoMultiple;
    for (q.open(); !q.eof(); q.next()) {
        Refresca(refrescos);
        const QString op = q.asString(cOp);
        if (op == multiple) {
            for (int n = 2; n <= 9; ++n) {
                const int i = l.busca(q.asString(n == 2 ? int(cPartida2) : cPartidaN + n - 3));
                if (i < 0)
                    continue;
                const Importe v = q.asImporte(cImporteN + n - 2);
                l.cifras[size_t(i)].Reconocido += v;
                l.cifras[size_t(i)].Ejecutado += v;
            }
            continue;
        }
        const ReglaCodigo r = reglas.value(op);
        if (r.partida != Regla::Ninguna) {
            const int i = l.busca(q.asString(cPartida));
            if (i >= 0) {
                CifrasPartida& c = l.cifras[size_t(i)];
                auto A = [&] { return q.asImporte(cA); };
                auto BMenosIva = [&] { return q.asImporte(cB) - q.asImporte(cIva); };
                switch (r.partida) {
                case Regla::GRO: c.Reconocido += A(); break;
                case Regla::GPO: c.Ejecutado += BMenosIva() + q.asImporte(cSs) + q.asImporte(cIrpf); break;
                case Regla::GAO: c.Reconocido -= A(); break;
                case Regla::GRE_GRD: { const Importe a = A(); c.Reconocido -= a; c.Ejecutado -= a; break; }
                case Regla::GAD_GPD_GRP: { const Importe a = A(); c.Reconocido += a; c.Ejecutado += a; break; }
                case Regla::GCO: c.Comprometido += A(); break;
                case Regla::GAC: c.Comprometido -= A(); break;
                case Regla::Baja: c.Modificado -= A(); break;
                case Regla::IDA: c.Recodev -= A(); break;
                case Regla::IDP: c.Devuelto += BMenosIva(); break;
                case Regla::IDR: c.Recodev += A(); break;
                case Regla::IDV: { const Importe a = A(); c.Recodev += a; c.Devuelto += a; break; }
                case Regla::IRD: c.Reconocido += A(); break;
                case Regla::ICD: c.Ejecutado += BMenosIva(); break;
                case Regla::IBD: c.Reconocido -= A(); break;
                case Regla::IAD: { const Importe a = A(); c.Reconocido += a; c.Ejecutado += a; break; }
                case Regla::IRC: c.Reconocido += A(); c.Ejecutado += BMenosIva(); break;
                case Regla::Alta: c.Modificado += A(); break;
                case Regla::Ninguna: break;
                }
            }
        }
        if (r.partida2) {
            const int i = l.busca(q.asString(cPartida2));
            if (i < 0)
                continue;
            CifrasPartida& c = l.cifras[size_t(i)];
            if (op == QLatin1String("PCTEGPD")) {
                const Importe b = q.asImporte(cB);
                c.Reconocido += b;
                c.Ejecutado += b;
            } else if (op == QLatin1String("PCTEGRD")) {
                const Importe b = q.asImporte(cB);
                c.Reconocido -= b;
                c.Ejecutado -= b;
            } else {
                c.Modificado += q.asImporte(cA);
            }
        }
    }
}

// The key of a budget row as the engine builds it, the same text
// ClavePartidaGastos / ClavePartidaIngresos give.
QString SqlClave(bool gastos)
{
    return gastos ? QStringLiteral("'G' || coalesce(p.GRUPO, '') || coalesce(p.CONCEPTO, '') || "
                                   "coalesce(substr(p.SUBCONCEPTO, 5, 2), '')")
                  : QStringLiteral("'I ' || coalesce(p.CONCEPTO, '') || "
                                   "coalesce(substr(p.SUBCONCEPTO, 5, 2), '')");
}

// A total as the line takes it: 0 when the journal names the line nowhere,
// NULL when it is unknown.
QString SqlSuma(const char* cifra)
{
    return QStringLiteral("CASE WHEN t.CLAVE IS NULL THEN 0 ELSE t.%1 END").arg(QLatin1String(cifra));
}

// The budget rows whose stored figures are not the amount texts of their
// totals (or whose totals are unknown), with those totals: after a posting
// only the few lines it moved, found by the engine without reading the
// others out.
QString SqlDiferencias(bool gastos)
{
    const QString tabla = gastos ? QStringLiteral("PRESUPUESTOG") : QStringLiteral("PRESUPUESTOI");
    const QString clave = gastos ? QStringLiteral("p.GRUPO, p.CAPITULO, p.ARTICULO, p.CONCEPTO, p.SUBCONCEPTO")
                                 : QStringLiteral("p.CAPITULO, p.ARTICULO, p.CONCEPTO, p.SUBCONCEPTO, p.GRUPO");
    QStringList esperadas;
    for (const char* c : kColumnasCifras)
        esperadas << QStringLiteral("IMPORTE_TEXTO(") + SqlSuma(c) + QLatin1Char(')');
    if (!gastos) {
        // COMPROMETIDO of an income line: MODIFICADO - RECONOCIDO rounded to
        // cents, halves away from zero.
        const QString v = QStringLiteral("(") + SqlSuma("MODIFICADO") + QStringLiteral(" - ") +
                          SqlSuma("RECONOCIDO") + QLatin1Char(')');
        esperadas[3] = QStringLiteral("IMPORTE_TEXTO(CASE WHEN %1 >= 0 THEN (%1 + 50) / 100 * 100 "
                                      "ELSE -((50 - %1) / 100 * 100) END)").arg(v);
    }
    QStringList difieren;
    for (int i = 0; i < 6; ++i)
        difieren << QStringLiteral("p.%1 IS NOT %2").arg(QLatin1String(kColumnasCifras[i]), esperadas[i]);
    QStringList sumas;
    for (const char* c : kColumnasCifras)
        sumas << SqlSuma(c);
    return QStringLiteral("SELECT ") + clave +
           QStringLiteral(", p.MODIFICADO, p.RECONOCIDO, p.EJECUTADO, p.COMPROMETIDO, p.RECODEV, p.DEVUELTO, ") +
           sumas.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + tabla +
           QStringLiteral(" AS p LEFT JOIN ASIENTOS.TOTALESPARTIDA AS t ON t.LADO = '") +
           (gastos ? QLatin1Char('G') : QLatin1Char('I')) + QStringLiteral("' AND t.CLAVE = ") +
           SqlClave(gastos) + QStringLiteral(" WHERE ") + difieren.join(QStringLiteral(" OR "));
}

struct Diferencia {
    FilaPresupuesto fila;
    QString clave;
    CifrasPartida cifras;
    bool conocidas = true;
};

std::vector<Diferencia> LeeDiferencias(bool gastos)
{
    std::vector<Diferencia> r;
    db::Query q(RutaDatos, SqlDiferencias(gastos));
    for (q.open(); !q.eof(); q.next()) {
        Diferencia d;
        for (int i = 0; i < 5; ++i)
            d.fila.clave[i] = q.asString(i);
        for (int i = 0; i < 6; ++i)
            d.fila.textos[i] = q.asString(5 + i);
        d.clave = gastos ? ClavePartidaGastos(d.fila.clave[0], d.fila.clave[3], d.fila.clave[4])
                         : ClavePartidaIngresos(d.fila.clave[2], d.fila.clave[3]);
        Importe* cifras[6] = {&d.cifras.Modificado, &d.cifras.Reconocido, &d.cifras.Ejecutado,
                              &d.cifras.Comprometido, &d.cifras.Recodev, &d.cifras.Devuelto};
        for (int i = 0; i < 6; ++i) {
            // A sum that left the 64 bits is stored as a real: unknown too.
            if (q.isNull(11 + i) || q.value(11 + i).kind() != db::Value::Kind::Integer)
                d.conocidas = false;
            else
                *cifras[i] = Importe::desdeBruto(q.asInteger(11 + i));
        }
        r.push_back(std::move(d));
    }
    return r;
}

bool HayDesconocidas(const std::vector<Diferencia>& d)
{
    return std::any_of(d.begin(), d.end(), [](const Diferencia& x) { return !x.conocidas; });
}

// Writes the six figures of a row when its stored texts differ.
class Escritor {
public:
    explicit Escritor(bool gastos)
        : u_(RutaDatos,
             gastos ? QStringLiteral("UPDATE PRESUPUESTOG SET MODIFICADO = ?, RECONOCIDO = ?, "
                                     "EJECUTADO = ?, COMPROMETIDO = ?, RECODEV = ?, DEVUELTO = ? "
                                     "WHERE GRUPO = ? AND CAPITULO = ? AND ARTICULO = ? AND "
                                     "CONCEPTO = ? AND SUBCONCEPTO = ?")
                    : QStringLiteral("UPDATE PRESUPUESTOI SET MODIFICADO = ?, RECONOCIDO = ?, "
                                     "EJECUTADO = ?, COMPROMETIDO = ?, RECODEV = ?, DEVUELTO = ? "
                                     "WHERE CAPITULO = ? AND ARTICULO = ? AND CONCEPTO = ? AND "
                                     "SUBCONCEPTO = ?")),
          columnasClave_(gastos ? 5 : 4)
    {}
    void escribe(const FilaPresupuesto& f, CifrasPartida c, bool gastos)
    {
        // The committed figure of an income line: what is left of the
        // modifications once the recognised rights are taken off.
        if (!gastos)
            c.Comprometido = (c.Modificado - c.Reconocido).redondeado(2);
        const std::array<QString, 6> nuevos{TextoCifra(c.Modificado), TextoCifra(c.Reconocido),
                                            TextoCifra(c.Ejecutado), TextoCifra(c.Comprometido),
                                            TextoCifra(c.Recodev), TextoCifra(c.Devuelto)};
        // A row already holding its figures is left alone: same result,
        // far fewer writes after a posting that moves one line.
        if (nuevos == f.textos)
            return;
        u_.clearBindings();
        for (const QString& t : nuevos)
            u_.addBind(t);
        for (int i = 0; i < columnasClave_; ++i)
            u_.addBind(f.clave[i]);
        u_.exec();
    }
private:
    db::Query u_;
    int columnasClave_;
};

void Recalcula(bool gastos, bool hastaFecha)
{
    const QString diario = QStringLiteral("ASIENTOS.DB");
    const QString tabla = gastos ? QStringLiteral("PRESUPUESTOG.DB") : QStringLiteral("PRESUPUESTOI.DB");
    PreparaTablas(RutaDatos, {diario, tabla});
    // The journal is only read, unless its totals must be made again.
    db::Transaction tx(RutaDatos, QStringList{tabla});
    int refrescos = 0;
    const auto refresca = [&] { Refresca(refrescos); };
    Escritor escritor(gastos);

    if (hastaFecha) {
        // Up to 30 June: every line from one scan of the journal.
        Lineas lineas;
        const std::vector<FilaPresupuesto> filas = LeePresupuesto(gastos, lineas);
        SumaHastaFecha(gastos, LimiteHastaFecha(), lineas, refrescos);
        for (const FilaPresupuesto& f : filas) {
            escritor.escribe(f, lineas.cifras[size_t(f.linea)], gastos);
            Refresca(refrescos);
        }
        tx.commit();
        return;
    }

    bool hechos = false;
    if (!TotalesDiario::EstructuraCorrecta(RutaDatos)) {
        tx.write(diario);
        TotalesDiario::Instala(RutaDatos, refresca);
        hechos = true;
    }
    std::vector<Diferencia> diferencias = LeeDiferencias(gastos);
    if (HayDesconocidas(diferencias) && !hechos) {
        // Unknown totals may come from an amount corrected since.
        tx.write(diario);
        TotalesDiario::Reconstruye(RutaDatos, refresca);
        diferencias = LeeDiferencias(gastos);
    }
    for (Diferencia& d : diferencias) {
        if (!d.conocidas)
            d.cifras = gastos ? CalculaGastosLinea(d.clave, false) : CalculaIngresosLinea(d.clave, false);
        escritor.escribe(d.fila, d.cifras, gastos);
        Refresca(refrescos);
    }
    tx.commit();
}

Importe SumaEjecutado(const QString& tabla)
{
    Importe total;
    db::Query q(RutaDatos, QStringLiteral("SELECT EJECUTADO FROM ") + tabla);
    for (q.open(); !q.eof(); q.next())
        total += q.asImporte(0);
    return total;
}

} // namespace

QString ClavePartidaGastos(const QString& Grupo, const QString& Concepto, const QString& Subconcepto)
{
    return QStringLiteral("G") + Grupo + Concepto + Subconcepto.mid(4, 2);
}

QString ClavePartidaIngresos(const QString& Concepto, const QString& Subconcepto)
{
    return QStringLiteral("I ") + Concepto + Subconcepto.mid(4, 2);
}

QString TextoCifra(Importe Valor)
{
    QString t = Valor.aTexto();
    for (int d = 3; t.size() > AnchoCifra && d >= 0; --d)
        t = Valor.redondeado(d).aTexto();
    if (t.size() > AnchoCifra)
        throw Error(QStringLiteral("El importe %1 no cabe en las columnas del presupuesto.")
                        .arg(Valor.formato()));
    return t;
}

CifrasPartida TotalesPartidaGastos(const QString& Partida, bool HastaFecha)
{
    return CalculaGastosLinea(Partida, HastaFecha);
}

CifrasPartida TotalesPartidaIngresos(const QString& Partida, bool HastaFecha)
{
    return CalculaIngresosLinea(Partida, HastaFecha);
}

void TotalesPartidaGastos(const QString& Partida, Importe& Modificado, Importe& Reconocido,
                          Importe& Ejecutado, Importe& Comprometido, Importe& Recodev,
                          Importe& Devuelto, bool HastaFecha)
{
    Asigna(CalculaGastosLinea(Partida, HastaFecha), Modificado, Reconocido, Ejecutado,
           Comprometido, Recodev, Devuelto);
}

void TotalesPartidaIngresos(const QString& Partida, Importe& Modificado, Importe& Reconocido,
                            Importe& Ejecutado, Importe& Comprometido, Importe& Recodev,
                            Importe& Devuelto, bool HastaFecha)
{
    Asigna(CalculaIngresosLinea(Partida, HastaFecha), Modificado, Reconocido, Ejecutado,
           Comprometido, Recodev, Devuelto);
}

void RecalculaPresupuestoGastos(bool HastaFecha) { Recalcula(true, HastaFecha); }

void RecalculaPresupuestoIngresos(bool HastaFecha) { Recalcula(false, HastaFecha); }

void TotalEjecutado(Importe& Ingresos, Importe& Gastos)
{
    Ingresos = Importe();
    Gastos = Importe();
    RecalculaPresupuestoGastos(false);
    RecalculaPresupuestoIngresos(false);
    const Importe g = SumaEjecutado(QStringLiteral("PRESUPUESTOG"));
    const Importe i = SumaEjecutado(QStringLiteral("PRESUPUESTOI"));
    Gastos = g;
    Ingresos = i;
}
