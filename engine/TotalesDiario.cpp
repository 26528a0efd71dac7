#include "engine/TotalesDiario.h"

#include "platform/db/DbError.h"
#include "platform/db/OneShotScan.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace TotalesDiario {

namespace {

const QString kTabla = QStringLiteral("TOTALESPARTIDA");
const QString kAlta = QStringLiteral("TOTALESPARTIDA_ALTA");
const QString kBaja = QStringLiteral("TOTALESPARTIDA_BAJA");
const QString kCambio = QStringLiteral("TOTALESPARTIDA_CAMBIO");
const QString kSustituye = QStringLiteral("TOTALESPARTIDA_SUSTITUYE");
const QString kMueve = QStringLiteral("TOTALESPARTIDA_MUEVE");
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

// The row with LADO '' keeps the number of journal rows in MODIFICADO.
QString FilaCuenta(const QString& valor)
{
    return QStringLiteral("UPDATE ") + kTabla +
           QStringLiteral(" SET MODIFICADO = %1 WHERE LADO = '' AND CLAVE = ''; ").arg(valor);
}

QString Cuenta(int d)
{
    return FilaCuenta(QStringLiteral("MODIFICADO %1 1").arg(d > 0 ? QLatin1Char('+') : QLatin1Char('-')));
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
    // A row replaced through a conflict of its REGISTRO (INSERT OR REPLACE
    // from another program) goes without its delete trigger: the count is
    // then made unknown, and the next check makes the totals again.
    l << QStringLiteral("CREATE TRIGGER ") + kSustituye +
             QStringLiteral(" BEFORE INSERT ON ASIENTOS WHEN EXISTS (SELECT 1 FROM ASIENTOS WHERE REGISTRO = "
                            "NEW.REGISTRO) BEGIN ") +
             FilaCuenta(QStringLiteral("NULL")) + QStringLiteral("END");
    // So is a row another one is moved onto (UPDATE OR REPLACE of REGISTRO).
    l << QStringLiteral("CREATE TRIGGER ") + kMueve +
             QStringLiteral(" BEFORE UPDATE OF REGISTRO ON ASIENTOS WHEN NEW.REGISTRO IS NOT OLD.REGISTRO AND "
                            "EXISTS (SELECT 1 FROM ASIENTOS WHERE REGISTRO = NEW.REGISTRO) BEGIN ") +
             FilaCuenta(QStringLiteral("NULL")) + QStringLiteral("END");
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

// The journal file's schema version, which the engine moves on at every
// change of its tables, indexes or triggers, whoever makes it; and the one
// its user_version keeps: the version at which the start-up check last found
// the totals to be the journal's (0: never). While the two are the same, no
// trigger was dropped or made since, so the triggers saw every change. The
// file is attached by the caller's statements before.
long long VersionEsquema(const QString& carpeta)
{
    return Entero(carpeta, QStringLiteral("PRAGMA ASIENTOS.schema_version"));
}

long long VersionComprobada(const QString& carpeta)
{
    return Entero(carpeta, QStringLiteral("PRAGMA ASIENTOS.user_version"));
}

// Sets the checked version (PRAGMA takes no bound value: a number made here).
void MarcaComprobada(const QString& carpeta, long long version)
{
    Ejecuta(carpeta, QStringLiteral("PRAGMA ASIENTOS.user_version = %1").arg(version));
}

long long CuentaGuardada(const QString& carpeta)
{
    return Entero(carpeta, QStringLiteral("SELECT MODIFICADO FROM ASIENTOS.") + kTabla +
                               QStringLiteral(" WHERE LADO = '' AND CLAVE = ''"));
}

// ---- the rebuild -----------------------------------------------------------
//
// One narrow scan of the journal with the rules applied here: SQLite joining
// every row against the rules table cost more than the scan itself.

// The columns the scan reads, in the order of ColumnasLeidas(): OPERACION,
// the key of slot n at column n, then the amounts.
enum : int { cOperacion = 0, cImporteA = 10, cImporteB, cImporteIva, cImporteSs, cImporteIrpf, cImporte2 };
constexpr int kColumnas = cImporte2 + 8;

struct HashTexto {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};
struct IgualTexto {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};
template <class T>
using PorTexto = std::unordered_map<std::string, T, HashTexto, IgualTexto>;

std::string_view Vista(QByteArrayView v) { return {v.data(), size_t(v.size())}; }

// The rules by operation code, made once.
const PorTexto<std::vector<Regla>>& ReglasPorCodigo()
{
    static const PorTexto<std::vector<Regla>> m = [] {
        PorTexto<std::vector<Regla>> r;
        for (const Regla& g : Reglas())
            r[g.codigo].push_back(g);
        return r;
    }();
    return m;
}

// The amounts of the row being read, each read once and only if a rule of
// its code reads it: what DIEZMILESIMAS gives, or unknown.
class ImportesFila {
public:
    explicit ImportesFila(const db::Query& q) : q_(q) {}
    void nueva() { leidos_ = 0; }
    // The amount `c` names for slot `casilla`; false when unknown.
    bool cantidad(Cantidad c, int casilla, long long* v)
    {
        long long x = 0, y = 0, z = 0;
        switch (c) {
        case Nada: *v = 0; return true;
        case A: return lee(cImporteA, v);
        case MenosA: return lee(cImporteA, &x) && niega(x, v);
        case B: return lee(cImporteB, v);
        case MenosB: return lee(cImporteB, &x) && niega(x, v);
        case BMenosIva:
            return lee(cImporteB, &x) && lee(cImporteIva, &y) && !__builtin_sub_overflow(x, y, v);
        case PagoNeto:
            return lee(cImporteB, &x) && lee(cImporteIva, &y) && lee(cImporteSs, &z) &&
                   !__builtin_sub_overflow(x, y, &x) && !__builtin_add_overflow(x, z, &x) &&
                   lee(cImporteIrpf, &y) && !__builtin_add_overflow(x, y, v);
        case DeLaCasilla: return casilla >= 2 ? lee(cImporte2 + casilla - 2, v) : (*v = 0, true);
        }
        return false;
    }

private:
    static bool niega(long long x, long long* v) { return !__builtin_sub_overflow(0LL, x, v); }
    bool lee(int col, long long* v)
    {
        const int k = col - cImporteA;
        if (!(leidos_ & (1u << k))) {
            leidos_ |= 1u << k;
            conocido_[k] = q_.asDiezmilesimas(col, &valor_[k]);
        }
        *v = valor_[k];
        return conocido_[k];
    }
    const db::Query& q_;
    unsigned leidos_ = 0;
    long long valor_[kColumnas - cImporteA] = {};
    bool conocido_[kColumnas - cImporteA] = {};
};

// The six sums of one key in ten-thousandths; unknown once a contribution
// was (or the sum left the 64-bit range: the line is then read line by line).
struct Total {
    std::array<long long, 6> v{};
    bool conocido = true;
};

} // namespace

QString SqlLectura()
{
    return QStringLiteral("SELECT ") + ColumnasLeidas() + QStringLiteral(" FROM ASIENTOS");
}

const QStringList& Estructura()
{
    static const QStringList l = [] {
        QStringList s = Construye();
        s << QStringLiteral("INSERT INTO ") + kTabla + QStringLiteral(" VALUES ('', '', 0, 0, 0, 0, 0, 0)");
        return s;
    }();
    return l;
}

bool EstructuraCorrecta(const QString& Carpeta)
{
    // The engine compares the stored statements: nothing long is read out.
    static const QStringList esperadas = Construye();
    static const QStringList nombres{kTabla, kAlta, kBaja, kCambio, kSustituye, kMueve};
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
    const PorTexto<std::vector<Regla>>& reglas = ReglasPorCodigo();
    PorTexto<Total> lados[2];   // 'G', 'I'
    long long filas = 0;
    {
        // Read once: through the large cache the session gives the journal,
        // each page read would take fresh memory.
        db::OneShotScan lectura(Carpeta, kDiario);
        db::Query q(Carpeta, SqlLectura());
        ImportesFila importes(q);
        for (q.open(); !q.eof(); q.next()) {
            if ((++filas & 511) == 0 && Refresca)
                Refresca();
            const auto it = reglas.find(Vista(q.asUtf8(cOperacion)));
            if (it == reglas.end())
                continue;
            importes.nueva();
            for (const Regla& r : it->second) {
                const std::string_view clave = Vista(q.asUtf8(r.casilla));
                if (clave.empty())
                    continue;
                PorTexto<Total>& lado = lados[r.lado == 'G' ? 0 : 1];
                auto t = lado.find(clave);
                if (t == lado.end())
                    t = lado.emplace(std::string(clave), Total()).first;
                Total& total = t->second;
                for (size_t i = 0; i < 6; ++i) {
                    long long c = 0;
                    if (!importes.cantidad(r.cifras[i], r.casilla, &c) ||
                        __builtin_add_overflow(total.v[i], c, &total.v[i]))
                        total.conocido = false;
                }
            }
        }
    }
    Ejecuta(Carpeta, QStringLiteral("DELETE FROM ASIENTOS.") + kTabla);
    db::Query ins(Carpeta, QStringLiteral("INSERT INTO ASIENTOS.") + kTabla +
                               QStringLiteral(" (LADO, CLAVE, ") + ListaCifras() +
                               QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int l = 0; l < 2; ++l) {
        // In key order: the table's own, so each row lands beside the last.
        std::vector<const std::pair<const std::string, Total>*> orden;
        orden.reserve(lados[l].size());
        for (const auto& e : lados[l])
            orden.push_back(&e);
        std::sort(orden.begin(), orden.end(), [](auto* a, auto* b) { return a->first < b->first; });
        for (const auto* e : orden) {
            ins.clearBindings();
            ins.addBind(QString(QLatin1Char(l == 0 ? 'G' : 'I')));
            ins.addBind(QString::fromUtf8(e->first.data(), qsizetype(e->first.size())));
            for (long long v : e->second.v)
                ins.addBind(e->second.conocido ? db::Value(v) : db::Value());
            ins.exec();
        }
    }
    Ejecuta(Carpeta, QStringLiteral("INSERT INTO ASIENTOS.") + kTabla +
                         QStringLiteral(" VALUES ('', '', ?, 0, 0, 0, 0, 0)"), {filas});
    tx.commit();
}

void Instala(const QString& Carpeta, const std::function<void()>& Refresca)
{
    db::Transaction tx(Carpeta, QStringList{kDiario});
    for (const QString& t : {kAlta, kBaja, kCambio, kSustituye, kMueve})
        Ejecuta(Carpeta, QStringLiteral("DROP TRIGGER IF EXISTS ASIENTOS.") + t);
    Ejecuta(Carpeta, QStringLiteral("DROP TABLE IF EXISTS ASIENTOS.") + kTabla);
    for (const QString& s : Construye())
        Ejecuta(Carpeta, EnElDiario(s));
    // Made anew: checked from the next start-up check on.
    MarcaComprobada(Carpeta, 0);
    Reconstruye(Carpeta, Refresca);
    tx.commit();
}

void EnBloque(const QString& Carpeta, const std::function<void()>& Cambio)
{
    db::Transaction tx(Carpeta, QStringList{kDiario});
    for (const QString& t : {kAlta, kBaja, kCambio, kSustituye, kMueve})
        Ejecuta(Carpeta, QStringLiteral("DROP TRIGGER IF EXISTS ASIENTOS.") + t);
    Cambio();
    Instala(Carpeta);
    tx.commit();
}

bool Comprueba(const QString& Carpeta, const std::function<void()>& Refresca)
{
    bool rehecho = false;
    if (EstructuraCorrecta(Carpeta)) {
        // Found right at this version before: nothing to read from the
        // journal but its header.
        const long long version = VersionEsquema(Carpeta);
        const long long cuenta = CuentaGuardada(Carpeta);
        if (version > 0 && cuenta >= 0 && VersionComprobada(Carpeta) == version)
            return false;
        // Otherwise (an older file, a trigger made again, a row replaced)
        // the count the triggers kept is checked against the journal's.
        rehecho = cuenta != Entero(Carpeta, QStringLiteral("SELECT COUNT(*) FROM ASIENTOS"));
    } else {
        rehecho = true;
    }
    try {
        db::Transaction tx(Carpeta, QStringList{kDiario});
        if (rehecho)
            Instala(Carpeta, Refresca);
        MarcaComprobada(Carpeta, VersionEsquema(Carpeta));
        tx.commit();
    } catch (const db::DbError&) {
        // The totals could not be made again: that fails as before. A file
        // only left unmarked (we may not write it now) is counted next time.
        if (rehecho)
            throw;
    }
    return rehecho;
}

} // namespace TotalesDiario
