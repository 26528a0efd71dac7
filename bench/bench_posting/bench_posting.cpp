// Posting benchmark: the cost of one posting through PasaALibros by journal
// size, each beside the floor this run measures on the same files: a raw
// SQLite commit of the same rows (synchronous=FULL, rollback journal) into
// the same two files for a posting that recomputes its budget side (binding
// level "4"), into the journal alone for one that recomputes nothing. Then
// the growth from the first size to the others, and one full recomputation
// of the totals from the journal beside a raw scan (and `ledger bal`).
//
//   bench_posting [ROWS ...] [--tmp DIR]           the benchmark at each
//        journal size (default 10000); the year folder under DIR (default
//        the system's temporary folder; a tmpfs such as /dev/shm shows the
//        cost without the disk's syncs)
//   bench_posting --journal FILE.csv --folder DIR   posts the rows of a CSV
//        file (header row of RegistroApunte field names, "," or ";" between
//        fields, "..." quoting) into the year folder DIR
#include "common/AnioPrueba.h"
#include "engine/Configuracion.h"
#include "engine/Esquema.h"
#include "engine/Globales.h"
#include "core/services/ServiciosConsola.h"
#include "engine/TotalesDiario.h"
#include "engine/aLibros.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Transaction.h"
#include "platform/values/Fecha.h"
#include "reports/prnLiquidacionPpto.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {


// The year tables a posting reads and writes, made from their layouts.
void CreaTablasEjercicio(const QString& carpeta)
{
    // Creates only the tables that are missing, so running again on a folder that already holds a
    // journal keeps its rows and adds to them.
    QDir().mkpath(carpeta);
    for (const QString& t : TablasEjercicio())
        if (!db::tableExists(carpeta, t))
            db::createTable(carpeta, EsquemaTabla(t));
}

// ---- the synthetic year ----------------------------------------------------

struct Linea { QString grupo, sub, clave; };
// Filled once by CreaPresupuesto. ApunteGasto hands out pointers into lineasGastos, so neither
// vector may grow after that; `clave` goes into entries, while `grupo` and `sub` are what the raw
// UPDATE searches by.
std::vector<Linea> lineasGastos, lineasIngresos;

void CreaPresupuesto()
{
    AnioPrueba::Relleno relleno;
    for (int i = 0; i < 500; ++i) {
        const QString area = QString::number(1 + i % 9);
        const QString con = QString::number(100 + (i / 9) % 100);
        const QString sub = con + "." + QStringLiteral("%1").arg(i / 900, 2, 10, QChar('0'));
        lineasGastos.push_back({area, sub, AnioPrueba::gasto(area, sub, {}, QStringLiteral("100000"))});
    }
    for (int i = 0; i < 200; ++i) {
        const QString con = QString::number(100 + i / 2);
        const QString sub = con + "." + QStringLiteral("%1").arg(i % 2, 2, 10, QChar('0'));
        lineasIngresos.push_back({QString(), sub, AnioPrueba::ingreso(sub, {}, QStringLiteral("200000"))});
    }
    relleno.termina();
}

// The fixed seed gives the same entries in each run with the same sizes. Every draw moves the
// shared sequence, so an added or removed call to Uno changes all the entries that follow.
std::mt19937 azar(2013);
// Returns 0 to n-1; n must be above zero, since it is the divisor.
int Uno(int n) { return int(azar() % unsigned(n)); }

// From 1.00 to 5000.99, counted in cents so that no rounding comes in.
QString ImporteAzar() { return Importe::desdeCentimos(100 + Uno(500000)).aTexto(); }

// A current-budget entry of the kinds a council posts most.
RegistroApunte ApunteAzar()
{
    // The draw below uses the literal 10, which has to match the number of codes here.
    static const char* const codigos[] = {"PCTEGRO", "PCTEGPO", "PCTEGCO", "PCTEGPD", "PCTEIRD",
                                          "PCTEICD", "PCTEGAM", "MCTRFCR", "PCTEIRC", "PCTEGRP"};
    RegistroApunte a;
    a.OPERACION = codigos[Uno(10)];
    // The first five letters tell income from expense: PCTEIRD, PCTEICD and PCTEIRC take an income
    // line, the rest an expense line. CreaPresupuesto must have run, as an empty vector would make
    // Uno divide by zero.
    const bool ingreso = a.OPERACION.left(5) == "PCTEI";
    const auto& lineas = ingreso ? lineasIngresos : lineasGastos;
    a.PARTIDA = lineas[size_t(Uno(int(lineas.size())))].clave;
    a.DESCRIPCION = "Apunte de prueba";
    // Days stop at 28 so that every month, February included, gives a valid date.
    a.FECHAA = QStringLiteral("%1/%2/2013").arg(1 + Uno(28), 2, 10, QChar('0')).arg(1 + Uno(12), 2, 10, QChar('0'));
    a.IMPORTEA = ImporteAzar();
    a.IMPORTEB = a.IMPORTEA;
    if (a.OPERACION == "PCTEGPD" || a.OPERACION == "MCTRFCR")
        a.PARTIDA2 = lineasGastos[size_t(Uno(500))].clave;
    // This kind carries up to four lines; numbers 2 to 4 get a line and an amount of their own,
    // the same ones EscribeLedger reads back.
    if (a.OPERACION == "PCTEGAM") {
        for (int n = 2; n <= 4; ++n) {
            a.Partida(n) = lineasGastos[size_t(Uno(500))].clave;
            a.ImporteN(n) = ImporteAzar();
        }
    }
    a.TERCERO = "0000000001";
    a.TESORERIA = "5700000000";
    return a;
}

int Filas()
{
    db::Query q(RutaDatos, "SELECT COUNT(*) FROM ASIENTOS");
    q.open();
    return int(q.asInteger(0));
}

// Bulk rows straight into the journal, up to `objetivo` rows.
void LlenaHasta(int objetivo)
{
    // Rows are only added, never removed: a journal already at or above the target stays as it is,
    // which is why Benchmark sorts its sizes. The budget totals are not touched here; the caller
    // recomputes them afterwards.
    int n = Filas();
    if (n >= objetivo)
        return;
    // One transaction for all the rows; a commit with its disk syncs for each row would make
    // filling a large journal very slow.
    db::Transaction tx(RutaDatos);
    QStringList cols{"REGISTRO"};
    RegistroApunte modelo;
    // The column names come from the same field visitor that binds the values below, so names,
    // marks and values stay in one order when a field is added to the entry.
    ParaCadaCampoTexto(modelo, [&](const char* c, const auto&) { cols << c; });
    QStringList marcas;
    for (int i = 0; i < cols.size(); ++i)
        marcas << "?";
    db::Query q(RutaDatos, "INSERT INTO ASIENTOS (" + cols.join(',') + ") VALUES (" + marcas.join(',') + ")");
    db::Query maximo(RutaDatos, "SELECT MAX(REGISTRO) FROM ASIENTOS");
    maximo.open();
    // MAX over an empty table is NULL, so numbering starts at 1; with a highest number of 240 it
    // goes on at 241.
    int registro = maximo.isNull(0) ? 1 : int(maximo.asInteger(0)) + 1;
    maximo.close();
    for (; n < objetivo; ++n, ++registro) {
        const RegistroApunte a = ApunteAzar();
        q.clearBindings();
        q.addBind(registro);
        ParaCadaCampoTexto(a, [&](const char* c, const auto& v) {
            const QString campo = QLatin1String(c);
            // Dates are bound as dates and not as the entry's text, with a null date for an empty
            // one, as the raw INSERT in Crudo also does.
            if (campo == "FECHAA" || campo == "FECHAB")
                q.addBind(Fecha::esVacia(v.texto()) ? QDate() : Fecha::desdeTexto(v.texto()));
            else
                q.addBind(v.texto());
        });
        q.exec();
    }
    tx.commit();
}

// Takes a copy, so the caller's samples keep their order. With an even count it gives the upper of
// the two middle values: of 60 samples, the 31st smallest. No samples give 0.
double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double Ms(const QElapsedTimer& r) { return double(r.nsecsElapsed()) / 1e6; }

// A connection of the engine alone on the journal file (and, attached, the
// expense budget), as another program would use them: the floor of a commit.
class Crudo {
public:
    Crudo()
    {
        // Opened without the create flag, so the journal must already exist. The statements are
        // prepared once here and reused by each commit.
        sqlite3_open_v2(db::resolveTableFile(RutaDatos, "ASIENTOS.DB").toUtf8().constData(), &c_,
                        SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(c_, 5000);
        // Registered before any statement is prepared: SQLite can't use a table or index whose
        // definition names a collation or function the connection doesn't know.
        db::detail::registerCollation(c_);
        db::detail::registerFunctions(c_);
        exec("PRAGMA journal_mode=DELETE");
        exec("PRAGMA synchronous=FULL");
        const QByteArray g = db::resolveTableFile(RutaDatos, "PRESUPUESTOG.DB").toUtf8();
        exec("ATTACH DATABASE '" + g + "' AS G");
        // The synchronous level is kept for each attached database, so G needs its own setting,
        // and only after ATTACH has given it that name. Without it the two-file commit might sync
        // less than the floor claims.
        exec("PRAGMA G.journal_mode=DELETE");
        exec("PRAGMA G.synchronous=FULL");
        // Parameter 1 is REGISTRO and the others follow from 2 in visitor order; commit binds by
        // that numbering.
        QStringList cols{"REGISTRO"}, marcas{"?"};
        const RegistroApunte modelo;
        ParaCadaCampoTexto(modelo, [&](const char* c, const auto&) { cols << c; marcas << "?"; });
        sqlite3_prepare_v2(c_, ("INSERT INTO main.ASIENTOS (" + cols.join(',') + ") VALUES (" +
                                marcas.join(',') + ")").toUtf8().constData(), -1, &ins_, nullptr);
        if (sqlite3_prepare_v2(c_, "UPDATE G.PRESUPUESTOG SET RECONOCIDO = ?, EJECUTADO = ? "
                                   "WHERE GRUPO = ? AND SUBCONCEPTO = ?", -1, &upd_, nullptr) != SQLITE_OK
            || !ins_)
            std::fprintf(stderr, "raw: %s\n", sqlite3_errmsg(c_));
    }
    ~Crudo()
    {
        // Statements go first, because sqlite3_close refuses to close a connection that still has
        // any. Finalizing a null statement does nothing, so a failed prepare is no problem here.
        sqlite3_finalize(ins_);
        sqlite3_finalize(upd_);
        sqlite3_close(c_);
    }
    // One commit of an entry, with the expense line it moves when
    // `linea` is given; ms.
    double commit(const RegistroApunte& a, const Linea* linea)
    {
        // The clock covers everything from BEGIN to the end of COMMIT, with the number lookup and
        // the text conversions, since a posting has to do the same kind of work.
        QElapsedTimer r;
        r.start();
        exec("BEGIN");
        sqlite3_stmt* m = nullptr;
        // Read inside the transaction. On an empty journal MAX is NULL, which reads as 0 and gives
        // number 1.
        sqlite3_prepare_v2(c_, "SELECT MAX(REGISTRO) FROM main.ASIENTOS", -1, &m, nullptr);
        sqlite3_step(m);
        const long long registro = sqlite3_column_int64(m, 0) + 1;
        sqlite3_finalize(m);
        // A statement that has been stepped must be reset before it takes new bindings, or SQLite
        // rejects them.
        sqlite3_reset(ins_);
        sqlite3_bind_int64(ins_, 1, registro);
        int i = 2;
        ParaCadaCampoTexto(a, [&](const char* c, const auto& v) {
            QByteArray t = v.texto().toUtf8();
            // Dates are stored as ISO text: 05/03/2013, day first as ApunteAzar writes it, goes in
            // as 2013-03-05. An empty or invalid date becomes NULL, and the index must advance in
            // that branch too or all later fields would shift by one.
            if (qstrcmp(c, "FECHAA") == 0 || qstrcmp(c, "FECHAB") == 0) {
                const QDate d = Fecha::esVacia(v.texto()) ? QDate() : Fecha::desdeTexto(v.texto());
                if (!d.isValid()) {
                    sqlite3_bind_null(ins_, i++);
                    return;
                }
                t = d.toString(Qt::ISODate).toUtf8();
            }
            // SQLITE_TRANSIENT makes SQLite copy the bytes at once; `t` is gone when this call of
            // the lambda ends, before the step runs.
            sqlite3_bind_text(ins_, i++, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        });
        if (sqlite3_step(ins_) != SQLITE_DONE)
            std::fprintf(stderr, "raw insert: %s\n", sqlite3_errmsg(c_));
        // Overwrites both figures with the entry's amount and adds nothing up: only the cost of
        // writing the row counts. The line's totals are therefore not meaningful until Benchmark
        // recomputes them.
        if (linea) {
            sqlite3_reset(upd_);
            const QByteArray v = a.IMPORTEA.texto().toUtf8(), g = linea->grupo.toUtf8(), s = linea->sub.toUtf8();
            sqlite3_bind_text(upd_, 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(upd_, 2, v.constData(), int(v.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(upd_, 3, g.constData(), int(g.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(upd_, 4, s.constData(), int(s.size()), SQLITE_TRANSIENT);
            // Exactly one row must change. With none, the second file would not be written and the
            // commit would be timed as a one-file commit.
            if (sqlite3_step(upd_) != SQLITE_DONE || sqlite3_changes(c_) != 1)
                std::fprintf(stderr, "raw update: %s\n", sqlite3_errmsg(c_));
        }
        // With a rollback journal, a commit that changed both files also needs a super-journal to
        // keep them atomic, so it costs more than the journal alone.
        exec("COMMIT");
        return Ms(r);
    }
private:
    void exec(const QByteArray& sql)
    {
        char* e = nullptr;
        if (sqlite3_exec(c_, sql.constData(), nullptr, nullptr, &e) != SQLITE_OK)
            std::fprintf(stderr, "raw: %s: %s\n", sql.constData(), e ? e : "");
        // The message is allocated by SQLite and must go back to it; freeing null is allowed.
        sqlite3_free(e);
    }
    sqlite3* c_ = nullptr;
    sqlite3_stmt* ins_ = nullptr;
    sqlite3_stmt* upd_ = nullptr;
};

// An expense entry that moves one budget line, and the line.
RegistroApunte ApunteGasto(const Linea** linea)
{
    // Four codes that act on PARTIDA alone, as the cases in EscribeLedger show, so one UPDATE in
    // the raw floor matches one posting. Code and line replace whatever ApunteAzar drew.
    static const char* const codigos[] = {"PCTEGRO", "PCTEGPO", "PCTEGCO", "PCTEGRP"};
    RegistroApunte a = ApunteAzar();
    a.OPERACION = codigos[Uno(4)];
    *linea = &lineasGastos[size_t(Uno(int(lineasGastos.size())))];
    a.PARTIDA = (*linea)->clave;
    return a;
}

// Medians in milliseconds: `posting` is to be read against `suelo2`, the two-file commit, and
// `diario` against `suelo1`, the one-file commit. MidePostings fills it by position, so the field
// order matters.
struct Medida {
    int filas = 0;
    double posting = 0, suelo2 = 0, diario = 0, suelo1 = 0;
};

// Postings at the current size, each kind alternating with its floor so a
// drift of the shared machine hits both alike.
Medida MidePostings(int veces)
{
    std::vector<double> p, s2, d, s1;
    // Opened once for all the rounds, so opening and preparing are not in any sample. Between
    // commits it holds no transaction open, which lets PasaALibros write to the same files.
    Crudo c;
    for (int i = 0; i < veces; ++i) {
        const Linea* linea = nullptr;
        const RegistroApunte g = ApunteGasto(&linea);
        QElapsedTimer r;
        r.start();
        if (PasaALibros(g) < 0)
            std::fprintf(stderr, "posting refused\n");
        p.push_back(Ms(r));
        // A credit modification recomputes nothing: the journal alone.
        RegistroApunte m = ApunteAzar();
        m.OPERACION = "MCTRFCR";
        // Set here because ApunteAzar fills PARTIDA2 only for some codes, and a transfer needs a
        // receiving line.
        m.PARTIDA2 = lineasGastos[size_t(Uno(int(lineasGastos.size())))].clave;
        r.restart();
        if (PasaALibros(m) < 0)
            std::fprintf(stderr, "posting refused\n");
        d.push_back(Ms(r));
        const Linea* l2 = nullptr;
        const RegistroApunte g2 = ApunteGasto(&l2);
        s2.push_back(c.commit(g2, l2));
        s1.push_back(c.commit(m, nullptr));
    }
    // The rows are counted after the rounds, so the figure is above the size asked for: 60 rounds
    // add 120 raw rows, plus what the postings wrote.
    return {Filas(), Mediana(p), Mediana(s2), Mediana(d), Mediana(s1)};
}
// A plain read of the recomputation's columns with the engine itself.
double ScanCrudo()
{
    const QString fichero = db::resolveTableFile(RutaDatos, "ASIENTOS.DB");
    sqlite3* c = nullptr;
    sqlite3_open_v2(fichero.toUtf8().constData(), &c, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(c, "SELECT OPERACION, PARTIDA, PARTIDA2, PARTIDA3, PARTIDA4, PARTIDA5, PARTIDA6, "
                          "PARTIDA7, PARTIDA8, PARTIDA9, IMPORTEA, IMPORTEB, IMPORTEIVA, IMPORTESS, "
                          "IMPORTEIRPF, IMPORTE2, IMPORTE3, IMPORTE4, IMPORTE5, IMPORTE6, IMPORTE7, "
                          "IMPORTE8, IMPORTE9 FROM ASIENTOS", -1, &s, nullptr);
    // Started after opening and preparing, so only the reading of rows is timed.
    QElapsedTimer r;
    r.start();
    // Asking for the length and text of all 23 selected columns makes SQLite deliver each value.
    // The sum also serves as a check: it stays 0 when the journal is empty or the file could not
    // be opened.
    size_t bytes = 0;
    while (sqlite3_step(s) == SQLITE_ROW)
        for (int i = 0; i < 23; ++i)
            bytes += size_t(sqlite3_column_bytes(s, i)) + (sqlite3_column_text(s, i) ? 1 : 0);
    const double ms = r.nsecsElapsed() / 1e6;
    sqlite3_finalize(s);
    sqlite3_close(c);
    if (bytes == 0)
        std::fprintf(stderr, "empty scan\n");
    return ms;
}

// The journal as a ledger file: each entry a transaction of virtual
// postings, one account per line and figure, so `ledger bal` adds up what
// the recomputation adds up.
QString EscribeLedger(const QString& ruta)
{
    // QSaveFile writes to a temporary file and puts it in place only at commit.
    QSaveFile f(ruta);
    f.open(QIODevice::WriteOnly);
    QTextStream o(&f);
    db::Query q(RutaDatos, "SELECT FECHAA, OPERACION, PARTIDA, PARTIDA2, PARTIDA3, PARTIDA4, IMPORTEA, "
                           "IMPORTEB, IMPORTEIVA, IMPORTESS, IMPORTEIRPF, IMPORTE2, IMPORTE3, IMPORTE4 "
                           "FROM ASIENTOS");
    // ledger is given a decimal point, so 12,50 becomes 12.50.
    auto num = [](const Importe& i) { QString t = i.aTexto(); t.replace(',', '.'); return t; };
    for (q.open(); !q.eof(); q.next()) {
        const QDate d = q.asDate(0);
        const QString op = q.asString(1), p = q.asString(2), p2 = q.asString(3);
        const Importe A = q.asImporte(6), B = q.asImporte(7), iva = q.asImporte(8),
                      ss = q.asImporte(9), irpf = q.asImporte(10);
        // A transaction needs a date, so an entry without a valid one is put on 1 January 2013;
        // the sums don't depend on it.
        o << (d.isValid() ? d : QDate(2013, 1, 1)).toString("yyyy/MM/dd") << ' ' << op << '\n';
        // Parentheses mark a virtual posting, which need not balance. The colon makes the figure a
        // subaccount of the budget line, and at least two spaces must separate account and amount.
        auto post = [&](const QString& cuenta, const QString& cifra, const Importe& v) {
            o << "    (" << cuenta << ':' << cifra << ")  " << num(v) << '\n';
        };
        if (op == "PCTEGRO") post(p, "Reconocido", A);
        else if (op == "PCTEGPO") post(p, "Ejecutado", B - iva + ss + irpf);
        else if (op == "PCTEGCO") post(p, "Comprometido", A);
        else if (op == "PCTEGRP") { post(p, "Reconocido", A); post(p, "Ejecutado", A); }
        else if (op == "PCTEGPD") { post(p, "Reconocido", A); post(p, "Ejecutado", A);
                                    post(p2, "Reconocido", B); post(p2, "Ejecutado", B); }
        else if (op == "MCTRFCR") { post(p, "Modificado", -A); post(p2, "Modificado", A); }
        else if (op == "PCTEIRD") post(p, "Reconocido", A);
        else if (op == "PCTEICD") post(p, "Ejecutado", B - iva);
        else if (op == "PCTEIRC") { post(p, "Reconocido", A); post(p, "Ejecutado", B - iva); }
        else if (op == "PCTEGAM")
            for (int n = 0; n < 3; ++n) {
                // By column position: PARTIDA2 to PARTIDA4 are columns 3 to 5 and IMPORTE2 to
                // IMPORTE4 are 11 to 13. A change in the SELECT above has to be carried over here.
                const QString pn = q.asString(3 + n);
                if (!pn.isEmpty()) { post(pn, "Reconocido", q.asImporte(11 + n)); post(pn, "Ejecutado", q.asImporte(11 + n)); }
            }
        o << '\n';
    }
    // The stream has its own buffer, which must reach the file before commit closes it.
    o.flush();
    f.commit();
    return ruta;
}

int Benchmark(const QString& donde, std::vector<int> tamanos)
{
    AnoPrueba anio(true, donde);
    std::printf("Year folder under %s\n", qPrintable(QFileInfo(anio.programa()).dir().absolutePath()));
    Vinculacion = "4";
    CreaPresupuesto();
    // Ascending, because LlenaHasta can't shrink the journal: with 50000 before 10000, the smaller
    // size would be measured on the larger journal. It also makes the first result the base for
    // the growth figures.
    std::sort(tamanos.begin(), tamanos.end());

    std::printf("Posting through PasaALibros, binding level 4, 500 expense and 200 income lines;\n"
                "medians, each beside a raw SQLite commit of the same rows into the same files\n");
    std::vector<Medida> medidas;
    for (int filas : tamanos) {
        // Bulk rows skip PasaALibros, so both budgets are recomputed before timing starts; this
        // also replaces the figures the raw commits left at the previous size.
        LlenaHasta(filas);
        RecalculaPresupuestoGastos(false);
        RecalculaPresupuestoIngresos(false);
        const Medida m = MidePostings(60);
        medidas.push_back(m);
        // The verdict on 10 ms depends on the size asked for, not on the row count printed, which
        // is already higher by then.
        std::printf("  %8d rows: posting %6.2f ms   two-file commit %6.2f ms   ratio %.2f (aim: 1.5)%s\n"
                    "                  journal only %6.2f ms   one-file commit %6.2f ms   ratio %.2f (aim: 1.5)\n",
                    m.filas, m.posting, m.suelo2, m.posting / m.suelo2,
                    filas == 10000 ? (m.posting < 10 ? "   under 10 ms" : "   NOT under 10 ms") : "",
                    m.diario, m.suelo1, m.diario / m.suelo1);
    }
    if (medidas.size() > 1) {
        std::printf("Growth against %d rows (aim: 1.5)\n", medidas.front().filas);
        // The growth of the floor stands beside each figure to show how much of the slowdown comes
        // from the larger file itself.
        for (size_t i = 1; i < medidas.size(); ++i)
            std::printf("  %8d rows: posting x%.2f (floor x%.2f)   journal only x%.2f (floor x%.2f)\n",
                        medidas[i].filas, medidas[i].posting / medidas.front().posting,
                        medidas[i].suelo2 / medidas.front().suelo2,
                        medidas[i].diario / medidas.front().diario,
                        medidas[i].suelo1 / medidas.front().suelo1);
    }

    std::printf("Totals made again from the journal at %d rows (one scan), and the date-limited recomputation\n", Filas());
    std::vector<double> ours, dated, raw;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer r;
        r.start();
        {
            // The inner block ends the transaction before the clock is read, so the commit is part
            // of the time.
            db::Transaction tx(RutaDatos, QStringList{"ASIENTOS.DB"});
            TotalesDiario::Reconstruye(RutaDatos);
            tx.commit();
        }
        ours.push_back(Ms(r));
        r.restart();
        RecalculaPresupuestoGastos(true);
        RecalculaPresupuestoIngresos(true);
        dated.push_back(Ms(r));
        raw.push_back(ScanCrudo());
    }
    // The loop ends with date-limited figures in the budgets; this puts back the totals without
    // the limit.
    RecalculaPresupuestoGastos(false);
    RecalculaPresupuestoIngresos(false);
    const double m = Mediana(ours), f = Mediana(dated), c = Mediana(raw);
    std::printf("  totals from the journal %8.1f ms\n  up to 30 June, both    %8.1f ms\n"
                "  raw SQLite scan         %8.1f ms   ratios %.2f and %.2f (aim: within 3)\n",
                m, f, c, m / c, f / c);

    // Looked up in the PATH. Its absence is not an error: the run still ends with 0.
    const QString ledger = QStandardPaths::findExecutable("ledger");
    if (ledger.isEmpty()) {
        std::printf("  ledger not installed: comparison skipped\n");
        return 0;
    }
    // Written once before the timed rounds, so the export doesn't count against ledger; starting
    // the process and parsing the text do.
    const QString fichero = EscribeLedger(anio.carpeta("diario.ledger"));
    std::vector<double> tl;
    for (int i = 0; i < 3; ++i) {
        QProcess p;
        QElapsedTimer r;
        r.start();
        p.start(ledger, {"-f", fichero, "bal"});
        // Waits ten minutes at most.
        p.waitForFinished(600000);
        tl.push_back(Ms(r));
        if (p.exitCode() != 0)
            std::fprintf(stderr, "%s\n", p.readAllStandardError().constData());
    }
    const double l = Mediana(tl);
    std::printf("  ledger bal              %8.1f ms   ratio %.2f (aim: below 1)\n", l, m / l);
    return 0;
}

// ---- posting a CSV file ------------------------------------------------------

QStringList PartesCsv(const QString& linea, QChar sep)
{
    // With `;` as separator, a;"b;""c""";d gives three fields: a, then b;"c", then d. The caller
    // passes one line at a time, so a quoted field can't contain a line break.
    QStringList r;
    QString campo;
    bool comillas = false;
    for (int i = 0; i < linea.size(); ++i) {
        const QChar c = linea.at(i);
        if (comillas) {
            // The doubled quote has to be tested before the closing one, or the first of the pair
            // would end the field.
            if (c == '"' && i + 1 < linea.size() && linea.at(i + 1) == '"') { campo += '"'; ++i; }
            else if (c == '"') comillas = false;
            else campo += c;
        } else if (c == '"') {
            comillas = true;
        } else if (c == sep) {
            r << campo;
            campo.clear();
        } else {
            campo += c;
        }
    }
    // The last field has no separator after it and is added here even if empty, so n separators
    // outside quotes give n+1 fields.
    r << campo;
    return r;
}

// Returns 0 when all rows are posted, 2 for an unreadable file or bad value, 3 for a refused
// posting. No transaction spans the file: rows before a failing one stay posted, and nothing here
// skips them on a second run.
int PostaCsv(const QString& csv, const QString& carpeta, const QString& vinculacion)
{
    QFile f(csv);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "No se puede leer %s\n", qPrintable(csv));
        return 2;
    }
    // The last part of the path is the year and its parent the program folder: /datos/2013 gives
    // /datos and 2013. A trailing slash would leave the year name empty.
    const QFileInfo dir(carpeta);
    PonRutaPrograma(dir.absoluteDir().absolutePath());
    PonEjercicio(dir.fileName());
    CreaTablasEjercicio(RutaDatos);
    if (QFile::exists(RutaDatosIni())) {
        TPreferenciasDatos p;
        LeeDatosEjercicio(p);
    } else {
        Vinculacion = "0";
    }
    // Comes last, so a level given on the command line wins over both the folder's settings and
    // the default of 0.
    if (!vinculacion.isEmpty())
        Vinculacion = vinculacion;
    EjercicioCerrado = HayCierre();

    QTextStream in(&f);
    const QString cabecera = in.readLine();
    // Only the header decides. It must contain a semicolon and no comma to choose `;`; amounts
    // such as 12,50 then need no quotes, whereas in a comma file they do.
    const QChar sep = (cabecera.contains(';') && !cabecera.contains(',')) ? QChar(';') : QChar(',');
    const QStringList campos = PartesCsv(cabecera, sep);
    // Each name is tried on a blank entry before any row is read, so a misspelt column stops the
    // run with nothing posted.
    for (const QString& c : campos) {
        QString v;
        if (!LeeCampoApunte(RegistroApunte(), c, &v)) {
            std::fprintf(stderr, "Campo desconocido en la cabecera: %s\n", qPrintable(c));
            return 2;
        }
    }
    int linea = 1, grabados = 0;
    while (!in.atEnd()) {
        const QString texto = in.readLine();
        // Counted before blank lines are skipped, and from 1 for the header, so the number in a
        // message is the line in the file.
        ++linea;
        if (texto.trimmed().isEmpty())
            continue;
        const QStringList valores = PartesCsv(texto, sep);
        RegistroApunte a;
        // A short row leaves its remaining fields at their defaults; values beyond the header are
        // ignored.
        for (int i = 0; i < campos.size() && i < valores.size(); ++i)
            if (!PonCampoApunte(a, campos[i], valores[i])) {
                std::fprintf(stderr, "Línea %d: valor no válido para %s\n", linea, qPrintable(campos[i]));
                return 2;
            }
        const int r = PasaALibros(a);
        if (r < 0)
            return 3;
        ++grabados;
    }
    std::printf("%d asientos grabados en %s\n", grabados, qPrintable(RutaDatos));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Lives in main because EstableceUi receives its address and postings may use it until the
    // program ends.
    ServiciosConsola ui;
    EstableceUi(&ui);
    const QStringList args = app.arguments();
    const int j = int(args.indexOf("--journal")), d = int(args.indexOf("--folder"));
    const int v = int(args.indexOf("--vinculacion"));
    try {
        // indexOf gives -1 for a missing option, and 0 is the program name. Either option alone
        // selects the CSV mode, which then insists on both with their values.
        if (j > 0 || d > 0) {
            if (j < 0 || d < 0 || j + 1 >= args.size() || d + 1 >= args.size()) {
                std::fprintf(stderr, "uso: bench_posting --journal FICHERO.csv --folder CARPETA [--vinculacion N]\n");
                return 2;
            }
            return PostaCsv(args[j + 1], args[d + 1], v > 0 && v + 1 < args.size() ? args[v + 1] : QString());
        }
        const int t = int(args.indexOf("--tmp"));
        std::vector<int> tamanos;
        for (int i = 1; i < args.size(); ++i) {
            // Skips the option and its value. Without --tmp, t is -1 and the pair is -1 and 0,
            // which never match because i starts at 1.
            if (i == t || i == t + 1)
                continue;
            bool ok = false;
            const int n = args[i].toInt(&ok);
            if (!ok || n < 1) {
                std::fprintf(stderr, "uso: bench_posting [FILAS ...] [--tmp CARPETA]\n");
                return 2;
            }
            tamanos.push_back(n);
        }
        if (tamanos.empty())
            tamanos.push_back(10000);
        return Benchmark(t > 0 && t + 1 < args.size() ? args[t + 1] : QString(), tamanos);
    } catch (const std::exception& e) {
        // An exception ends with code 1, distinct from 2 for wrong usage or input and 3 for a
        // refused posting.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
