// Posting benchmark: the cost of one posting through PasaALibros (binding
// level "4", so every current-budget entry recomputes its budget side) at
// 1,000, 10,000 and 100,000 journal rows, and one full recomputation at
// 100,000 rows beside a raw SQLite scan of the same columns and beside
// `ledger bal` over the same journal written as a ledger file.
//
//   bench_posting [--tmp DIR]                       the benchmark, its year
//        folder under DIR (default the system's temporary folder; a tmpfs
//        such as /dev/shm shows the cost without the disk's syncs)
//   bench_posting --journal FILE.csv --folder DIR   posts the rows of a CSV
//        file (header row of RegistroApunte field names, "," or ";" between
//        fields, "..." quoting) into the year folder DIR
#include "common/AnioPrueba.h"
#include "core/Configuracion.h"
#include "core/Esquema.h"
#include "core/Globales.h"
#include "core/ServiciosConsola.h"
#include "core/aLibros.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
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
    QDir().mkpath(carpeta);
    for (const QString& t : TablasEjercicio())
        if (!db::tableExists(carpeta, t))
            db::createTable(carpeta, EsquemaTabla(t));
}

// ---- the synthetic year ----------------------------------------------------

struct Linea { QString grupo, sub, clave; };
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

std::mt19937 azar(2013);
int Uno(int n) { return int(azar() % unsigned(n)); }

QString ImporteAzar() { return Importe::desdeCentimos(100 + Uno(500000)).aTexto(); }

// A current-budget entry of the kinds a council posts most.
RegistroApunte ApunteAzar()
{
    static const char* const codigos[] = {"PCTEGRO", "PCTEGPO", "PCTEGCO", "PCTEGPD", "PCTEIRD",
                                          "PCTEICD", "PCTEGAM", "MCTRFCR", "PCTEIRC", "PCTEGRP"};
    RegistroApunte a;
    a.OPERACION = codigos[Uno(10)];
    const bool ingreso = a.OPERACION.left(5) == "PCTEI";
    const auto& lineas = ingreso ? lineasIngresos : lineasGastos;
    a.PARTIDA = lineas[size_t(Uno(int(lineas.size())))].clave;
    a.DESCRIPCION = "Apunte de prueba";
    a.FECHAA = QStringLiteral("%1/%2/2013").arg(1 + Uno(28), 2, 10, QChar('0')).arg(1 + Uno(12), 2, 10, QChar('0'));
    a.IMPORTEA = ImporteAzar();
    a.IMPORTEB = a.IMPORTEA;
    if (a.OPERACION == "PCTEGPD" || a.OPERACION == "MCTRFCR")
        a.PARTIDA2 = lineasGastos[size_t(Uno(500))].clave;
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
    int n = Filas();
    if (n >= objetivo)
        return;
    db::Transaction tx(RutaDatos);
    QStringList cols{"REGISTRO"};
    RegistroApunte modelo;
    ParaCadaCampoTexto(modelo, [&](const char* c, const auto&) { cols << c; });
    QStringList marcas;
    for (int i = 0; i < cols.size(); ++i)
        marcas << "?";
    db::Query q(RutaDatos, "INSERT INTO ASIENTOS (" + cols.join(',') + ") VALUES (" + marcas.join(',') + ")");
    db::Query maximo(RutaDatos, "SELECT MAX(REGISTRO) FROM ASIENTOS");
    maximo.open();
    int registro = maximo.isNull(0) ? 1 : int(maximo.asInteger(0)) + 1;
    maximo.close();
    for (; n < objetivo; ++n, ++registro) {
        const RegistroApunte a = ApunteAzar();
        q.clearBindings();
        q.addBind(registro);
        ParaCadaCampoTexto(a, [&](const char* c, const auto& v) {
            const QString campo = QLatin1String(c);
            if (campo == "FECHAA" || campo == "FECHAB")
                q.addBind(Fecha::esVacia(v.texto()) ? QDate() : Fecha::desdeTexto(v.texto()));
            else
                q.addBind(v.texto());
        });
        q.exec();
    }
    tx.commit();
}

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// ms per posting, over `veces` postings at the current size.
void MidePostings(int veces)
{
    std::vector<double> t;
    for (int i = 0; i < veces; ++i) {
        const RegistroApunte a = ApunteAzar();
        QElapsedTimer r;
        r.start();
        if (PasaALibros(a) < 0)
            std::fprintf(stderr, "posting refused\n");
        t.push_back(r.nsecsElapsed() / 1e6);
    }
    double suma = 0;
    for (double x : t)
        suma += x;
    std::printf("  %7d rows: %8.2f ms per posting (median %.2f, %d postings)\n", Filas(),
                suma / double(t.size()), Mediana(t), veces);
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
    QElapsedTimer r;
    r.start();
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
    QSaveFile f(ruta);
    f.open(QIODevice::WriteOnly);
    QTextStream o(&f);
    db::Query q(RutaDatos, "SELECT FECHAA, OPERACION, PARTIDA, PARTIDA2, PARTIDA3, PARTIDA4, IMPORTEA, "
                           "IMPORTEB, IMPORTEIVA, IMPORTESS, IMPORTEIRPF, IMPORTE2, IMPORTE3, IMPORTE4 "
                           "FROM ASIENTOS");
    auto num = [](const Importe& i) { QString t = i.aTexto(); t.replace(',', '.'); return t; };
    for (q.open(); !q.eof(); q.next()) {
        const QDate d = q.asDate(0);
        const QString op = q.asString(1), p = q.asString(2), p2 = q.asString(3);
        const Importe A = q.asImporte(6), B = q.asImporte(7), iva = q.asImporte(8),
                      ss = q.asImporte(9), irpf = q.asImporte(10);
        o << (d.isValid() ? d : QDate(2013, 1, 1)).toString("yyyy/MM/dd") << ' ' << op << '\n';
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
                const QString pn = q.asString(3 + n);
                if (!pn.isEmpty()) { post(pn, "Reconocido", q.asImporte(11 + n)); post(pn, "Ejecutado", q.asImporte(11 + n)); }
            }
        o << '\n';
    }
    o.flush();
    f.commit();
    return ruta;
}

int Benchmark(const QString& donde)
{
    AnoPrueba anio(true, donde);
    std::printf("Year folder under %s\n", qPrintable(QFileInfo(anio.programa()).dir().absolutePath()));
    Vinculacion = "4";
    CreaPresupuesto();

    std::printf("Posting through PasaALibros, binding level 4, 500 expense and 200 income lines\n");
    for (int filas : {1000, 10000, 100000}) {
        LlenaHasta(filas);
        RecalculaPresupuestoGastos(false);
        RecalculaPresupuestoIngresos(false);
        MidePostings(filas >= 100000 ? 20 : 100);
    }

    std::printf("One full recomputation at %d rows (both budget tables)\n", Filas());
    std::vector<double> ours, raw;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer r;
        r.start();
        RecalculaPresupuestoGastos(false);
        RecalculaPresupuestoIngresos(false);
        ours.push_back(r.nsecsElapsed() / 1e6);
        raw.push_back(ScanCrudo());
    }
    const double m = Mediana(ours), c = Mediana(raw);
    std::printf("  recomputation   %8.1f ms\n  raw SQLite scan %8.1f ms   ratio %.2f (aim: within 3)\n", m, c, m / c);

    const QString ledger = QStandardPaths::findExecutable("ledger");
    if (ledger.isEmpty()) {
        std::printf("  ledger not installed: comparison skipped\n");
        return 0;
    }
    const QString fichero = EscribeLedger(anio.carpeta("diario.ledger"));
    std::vector<double> tl;
    for (int i = 0; i < 3; ++i) {
        QProcess p;
        QElapsedTimer r;
        r.start();
        p.start(ledger, {"-f", fichero, "bal"});
        p.waitForFinished(600000);
        tl.push_back(r.nsecsElapsed() / 1e6);
        if (p.exitCode() != 0)
            std::fprintf(stderr, "%s\n", p.readAllStandardError().constData());
    }
    const double l = Mediana(tl);
    std::printf("  ledger bal      %8.1f ms   ratio %.2f (aim: below 1)\n", l, m / l);
    return 0;
}

// ---- posting a CSV file ------------------------------------------------------

QStringList PartesCsv(const QString& linea, QChar sep)
{
    QStringList r;
    QString campo;
    bool comillas = false;
    for (int i = 0; i < linea.size(); ++i) {
        const QChar c = linea.at(i);
        if (comillas) {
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
    r << campo;
    return r;
}

int PostaCsv(const QString& csv, const QString& carpeta, const QString& vinculacion)
{
    QFile f(csv);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "No se puede leer %s\n", qPrintable(csv));
        return 2;
    }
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
    if (!vinculacion.isEmpty())
        Vinculacion = vinculacion;
    EjercicioCerrado = HayCierre();

    QTextStream in(&f);
    const QString cabecera = in.readLine();
    const QChar sep = (cabecera.contains(';') && !cabecera.contains(',')) ? QChar(';') : QChar(',');
    const QStringList campos = PartesCsv(cabecera, sep);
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
        ++linea;
        if (texto.trimmed().isEmpty())
            continue;
        const QStringList valores = PartesCsv(texto, sep);
        RegistroApunte a;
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
    ServiciosConsola ui;
    EstableceUi(&ui);
    const QStringList args = app.arguments();
    const int j = int(args.indexOf("--journal")), d = int(args.indexOf("--folder"));
    const int v = int(args.indexOf("--vinculacion"));
    try {
        if (j > 0 || d > 0) {
            if (j < 0 || d < 0 || j + 1 >= args.size() || d + 1 >= args.size()) {
                std::fprintf(stderr, "uso: bench_posting --journal FICHERO.csv --folder CARPETA [--vinculacion N]\n");
                return 2;
            }
            return PostaCsv(args[j + 1], args[d + 1], v > 0 && v + 1 < args.size() ? args[v + 1] : QString());
        }
        const int t = int(args.indexOf("--tmp"));
        return Benchmark(t > 0 && t + 1 < args.size() ? args[t + 1] : QString());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
