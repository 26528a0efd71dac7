// Times what the close and the opening of the next year gather from the
// journal, on a year of 100,000 entries, 2,000 third parties, 500 budget
// lines and 50 debts:
//   - the closed-budget balances by year and line of both sides;
//   - the pending amounts per third party and line of both sides;
//   - the debt columns rewritten from the journal.
// Beside each, from the same run, raw sqlite3 reading the same rows in the
// same order: the floor of any computation over them. Then the whole
// opening of the next year beside a plain copy of the year folder and
// beside raw sqlite3 writing its entries, with the time of each step.
//
//   bench_cierre [entries] [runs]
#include "books/prnLibrosTerceros.h"
#include "budget/ProcesoCierre.h"
#include "common/AnioPrueba.h"
#include "engine/Globales.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/sys/Files.h"
#include "reports/prnCerrados.h"
#include "reports/prnEndeudamiento.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <sqlite3.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

QString codigo(int n) { return QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0')); }

void creaAnio(int filas, QStringList& gastos, QStringList& ingresos)
{
    AnioPrueba::Relleno r;
    for (int a = 1; a <= 5; ++a)
        for (int k = 0; k < 80; ++k)
            gastos << AnioPrueba::gasto(QString::number(a), QStringLiteral("%1.00").arg(100 + k * 10));
    for (int k = 0; k < 100; ++k)
        ingresos << AnioPrueba::ingreso(QStringLiteral("%1.%2").arg(100 + k / 10 * 10).arg(k % 10, 2, 10, QLatin1Char('0')));
    for (int t = 1; t <= 2000; ++t)
        AnioPrueba::tercero(codigo(t), QStringLiteral("TERCERO NUMERO %1").arg(t));
    for (int d = 1; d <= 50; ++d)
        AnioPrueba::fila(QStringLiteral("DEUDA"), {{"CODIGO", codigo(d)}, {"NOMBRE", QStringLiteral("PRESTAMO %1").arg(d)},
                                                   {"MODALIDAD", QString::number(d % 4)}, {"SALDOINICIO", "1000"}});
    struct Tipo { const char* op; bool gasto; bool cerrado; };
    const Tipo tipos[] = {{"PCTEGRO", true, false}, {"PCTEGRO", true, false}, {"PCTEGRO", true, false},
                          {"PCTEGPO", true, false}, {"PCTEGPO", true, false}, {"PCTEGAO", true, false},
                          {"PCTEIRD", false, false}, {"PCTEIRD", false, false}, {"PCTEICD", false, false},
                          {"PCTEIBD", false, false}, {"PCDOGAP", true, true}, {"PCDOGPO", true, true},
                          {"PCDOGRS", true, true}, {"PCDOIAP", false, true}, {"PCDOIRD", false, true},
                          {"NPINDEU", true, false}, {"PCTEGPD", true, false}, {"NPGASTO", true, false}};
    db::Query q(RutaDatos, QStringLiteral(
                               "INSERT INTO ASIENTOS (REGISTRO, OPERACION, PARTIDA, DESCRIPCION, FECHAA, IMPORTEA, "
                               "IMPORTEB, IMPORTEIVA, IMPORTESS, IMPORTEIRPF, TERCERO, EJERCICIO, DEUDA) "
                               "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    unsigned long long s = 88172645463325252ull;
    for (int i = 0; i < filas; ++i) {
        s ^= s << 13; s ^= s >> 7; s ^= s << 17;
        const Tipo& t = tipos[s % (sizeof tipos / sizeof tipos[0])];
        const QStringList& lineas = t.gasto ? gastos : ingresos;
        const QString op = QString::fromLatin1(t.op);
        const bool deuda = op == QLatin1String("NPINDEU") || op == QLatin1String("PCTEGPD");
        q.clearBindings();
        q.addBind(i + 1);
        q.addBind(op);
        q.addBind(deuda ? QString() : lineas[int((s >> 8) % lineas.size())]);
        q.addBind(QStringLiteral("OPERACION NUMERO %1 DEL DIARIO DE PRUEBA").arg(i + 1));
        q.addBind(QDate(2026, 1, 1).addDays(int((s >> 16) % 365)));
        q.addBind(QStringLiteral("%1,%2").arg(int((s >> 20) % 5000)).arg(int((s >> 32) % 100)));
        q.addBind(QStringLiteral("%1,%2").arg(int((s >> 24) % 5000)).arg(int((s >> 36) % 100)));
        q.addBind(QStringLiteral("21"));
        q.addBind(QStringLiteral("3,5"));
        q.addBind(QStringLiteral("15"));
        q.addBind(codigo(1 + int((s >> 40) % 2000)));
        q.addBind(t.cerrado ? QString::number(2020 + int((s >> 44) % 6)) : QStringLiteral("2026"));
        q.addBind(deuda ? codigo(1 + int((s >> 48) % 50)) : QString());
        q.exec();
    }
    r.termina();
}

// Reads every row of `sql` on ASIENTOS.DB (TERCEROS.DB attached) with raw
// sqlite3, touching each column once.
double crudo(const char* sql)
{
    QElapsedTimer t;
    t.start();
    sqlite3* s = nullptr;
    sqlite3_open_v2(QFile::encodeName(RutaDatos + QStringLiteral("ASIENTOS.DB")).constData(), &s,
                    SQLITE_OPEN_READONLY, nullptr);
    const QByteArray adjunta = "ATTACH '" + QFile::encodeName(RutaDatos + QStringLiteral("TERCEROS.DB")) + "' AS TERCEROS";
    sqlite3_exec(s, adjunta.constData(), nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(s, sql, -1, &st, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "raw query failed: %s\n", sqlite3_errmsg(s));
    long bytes = 0;
    while (st && sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            bytes += sqlite3_column_bytes(st, c);
    sqlite3_finalize(st);
    sqlite3_close(s);
    return bytes >= 0 ? ms(t) : 0;
}

// Raw sqlite3 writing the rows of the journal `desde` into a fresh copy of
// the empty template `plantilla`, without its totals triggers, in one
// transaction and one statement: the floor of writing the opening entries.
// Returns ms and sets `filas`.
double crudoEscribe(const QString& desde, const QString& plantilla, const QString& destino, int& filas)
{
    QFile::remove(destino);
    QFile::copy(plantilla, destino);
    sqlite3* s = nullptr;
    sqlite3_open_v2(QFile::encodeName(destino).constData(), &s, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(s, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; DROP TRIGGER IF EXISTS TOTALESPARTIDA_ALTA; "
                    "DROP TRIGGER IF EXISTS TOTALESPARTIDA_BAJA; DROP TRIGGER IF EXISTS TOTALESPARTIDA_CAMBIO",
                 nullptr, nullptr, nullptr);
    const QByteArray adjunta = "ATTACH '" + QFile::encodeName(desde) + "' AS N";
    sqlite3_exec(s, adjunta.constData(), nullptr, nullptr, nullptr);
    // The source pages read once first, so the copy reads from memory.
    sqlite3_exec(s, "SELECT count(*), sum(length(DESCRIPCION)) FROM N.ASIENTOS", nullptr, nullptr, nullptr);
    QElapsedTimer t;
    t.start();
    char* error = nullptr;
    if (sqlite3_exec(s, "BEGIN; INSERT INTO main.ASIENTOS SELECT * FROM N.ASIENTOS ORDER BY REGISTRO; COMMIT", nullptr,
                     nullptr, &error) != SQLITE_OK)
        std::fprintf(stderr, "raw insert failed: %s\n", error ? error : "");
    sqlite3_free(error);
    const double r = ms(t);
    filas = int(sqlite3_changes(s));
    sqlite3_stmt* c = nullptr;
    sqlite3_prepare_v2(s, "SELECT count(*) FROM main.ASIENTOS", -1, &c, nullptr);
    if (sqlite3_step(c) == SQLITE_ROW)
        filas = sqlite3_column_int(c, 0);
    sqlite3_finalize(c);
    sqlite3_close(s);
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int filas = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int vueltas = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    AnioPrueba anio(QStringLiteral("2026"));
    QStringList gastos, ingresos;
    creaAnio(filas, gastos, ingresos);
    std::printf("journal entries: %d, third parties: 2000, budget lines: %lld, debts: 50\n", filas,
                static_cast<long long>(gastos.size() + ingresos.size()));

    struct Medida {
        const char* nombre;
        std::function<void()> trabajo;
        const char* sql;   // the same rows in the same order, raw
        std::vector<double> nuestro, suelo;
    };
    Medida medidas[] = {
        {"closed budgets by line, both sides", [] {
             CalculaObligacionesCerradosPartida();
             CalculaDerechosCerradosPartida();
         },
         "SELECT REGISTRO, OPERACION, EJERCICIO, PARTIDA, IMPORTEA, IMPORTEIVA, IMPORTESS, IMPORTEIRPF, "
         "NOMBREPARTIDA, TERCERO, DESCRIPCION FROM ASIENTOS WHERE OPERACION IN "
         "('PCDOGAP','PCDOGPO','PCDOGRS','PCDOGBO','PCDOIAP','PCDOIRD','PCDOIRS','PCDOIBD') "
         "ORDER BY EJERCICIO, PARTIDA, REGISTRO", {}, {}},
        {"pending per third party, both sides", [] {
             TRtercero a, d;
             CalculaDeudoresTerceros(d);
             CalculaAcreedoresTerceros(a);
         },
         "SELECT A.REGISTRO, A.TERCERO, T.NOMBRE, A.PARTIDA, A.OPERACION, A.IMPORTEA, A.IMPORTEB, "
         "A.IMPORTEIVA, A.IMPORTESS, A.IMPORTEIRPF FROM ASIENTOS A LEFT JOIN TERCEROS.TERCEROS T "
         "ON A.TERCERO = T.CODIGO WHERE A.OPERACION IN ('PCTEGRO','PCTEGPO','PCTEGAO','PCTEIRD','PCTEICD','PCTEIBD') "
         "ORDER BY T.NOMBRE, A.PARTIDA, A.TERCERO, A.REGISTRO", {}, {}},
        {"debt columns rewritten", [] { RecalculaDeuda(); },
         "SELECT REGISTRO, DEUDA, OPERACION, IMPORTEA, IMPORTEB FROM ASIENTOS "
         "WHERE OPERACION IN ('NPINDEU','NPPADEU','PCTEGRD','PCTEGPD') AND DEUDA <> ''", {}, {}},
    };
    for (int v = 0; v < vueltas; ++v)
        for (Medida& m : medidas) {
            db::closeAll();
            QElapsedTimer t;
            t.start();
            m.trabajo();
            m.nuestro.push_back(ms(t));
            db::closeAll();
            m.suelo.push_back(crudo(m.sql));
        }
    for (const Medida& m : medidas) {
        const double n = mediana(m.nuestro), s = mediana(m.suelo);
        std::printf("%-38s median %8.2f ms; raw sqlite3 reading its rows %8.2f ms; ratio %.2f\n", m.nombre, n, s,
                    n / s);
    }
    std::printf("(the raw reader orders third parties by binary name; ours by the Spanish collation)\n");

    // The opening answers every question with Yes (the fixture's default),
    // so after the first run it rebuilds the folder it made.
    std::vector<double> apertura, copia;
    // Where the opening's time goes: the steps it reports, each from the last.
    std::vector<std::pair<QString, std::vector<double>>> pasos;
    QElapsedTimer paso;
    PruebaApertura = [&](const QString& nombre) {
        auto it = std::find_if(pasos.begin(), pasos.end(), [&](const auto& p) { return p.first == nombre; });
        if (it == pasos.end())
            it = pasos.insert(pasos.end(), {nombre, {}});
        it->second.push_back(ms(paso));
        paso.restart();
    };
    const QString destino = anio.programa() + QStringLiteral("copia/");
    QDir().mkpath(destino);
    // Most of the opening is writing its entries: beside each run, raw
    // sqlite3 writing the same rows into an empty journal, so that each
    // ratio pairs two figures taken moments apart on this shared machine.
    std::vector<double> escribe, pares;
    int aperturas = 0;
    for (int v = 0; v < vueltas; ++v) {
        db::closeAll();
        QElapsedTimer t;
        t.start();
        paso.start();
        if (!AperturaEjercicio())
            std::fprintf(stderr, "the opening did not complete\n");
        apertura.push_back(ms(t));
        db::closeAll();
        t.restart();
        for (const QString& f : Files::list(RutaDatos))
            Files::copyFile(RutaDatos + f, destino + f);
        copia.push_back(ms(t));
        escribe.push_back(crudoEscribe(anio.programa() + QStringLiteral("2027/ASIENTOS.DB"),
                                       RutaBases + QStringLiteral("ASIENTOS.DB"), destino + QStringLiteral("CRUDO.DB"),
                                       aperturas));
        pares.push_back(apertura.back() / escribe.back());
    }
    std::printf("%-38s median %8.2f ms; plain copy of the year folder %8.2f ms; ratio %.2f\n",
                "opening of the next year", mediana(apertura), mediana(copia), mediana(apertura) / mediana(copia));
    PruebaApertura = nullptr;
    for (const auto& p : pasos)
        std::printf("  up to step \"%s\"%*s median %8.2f ms\n", qPrintable(p.first), int(22 - p.first.size()), "",
                    mediana(p.second));
    std::printf("%-38s %d opening entries; raw sqlite3 writing them %8.2f ms; whole opening / that %.2f "
                "(median of the paired runs %.2f, aim 3)\n",
                "opening entries", aperturas, mediana(escribe), mediana(apertura) / mediana(escribe), mediana(pares));
    db::closeAll();
    return 0;
}
