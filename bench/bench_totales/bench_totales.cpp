// Times the journal's per-line totals made again from the journal (what the
// start-up check, a restore, an import and every lot written with the
// triggers off run) on journals of the sizes given, beside raw sqlite3
// reading the columns the totals read from the same file: the floor of any
// computation over them. Each size also shows its growth from the first.
//
//   bench_totales [ROWS ...] [--runs N]     (default 100000 and 1000000, 3 runs)
#include "common/AnioPrueba.h"
#include "engine/Globales.h"
#include "engine/TotalesDiario.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include "../Cronometro.h"

#include <QCoreApplication>
#include <QDate>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Rows of the codes the totals rules read (and a few they do not), over 500
// expense and 100 income lines; one in twenty spread over three lines.
void Llena(int desde, int hasta)
{
    struct Tipo { const char* op; bool gasto; };
    const Tipo tipos[] = {{"PCTEGRO", true}, {"PCTEGPO", true}, {"PCTEGCO", true}, {"PCTEGAO", true},
                          {"PCTEIRD", false}, {"PCTEICD", false}, {"PCTEIRC", false}, {"MCTRFCR", true},
                          {"PCTEGPD", true}, {"PCTEGAM", true}, {"NPGASTO", true}, {"PCDOGAP", true}};
    AnioPrueba::Relleno r;
    db::Query q(RutaDatos, QStringLiteral(
                               "INSERT INTO ASIENTOS (REGISTRO, OPERACION, PARTIDA, PARTIDA2, PARTIDA3, PARTIDA4, "
                               "DESCRIPCION, FECHAA, IMPORTEA, IMPORTEB, IMPORTEIVA, IMPORTESS, IMPORTEIRPF, "
                               "IMPORTE2, IMPORTE3, IMPORTE4, TERCERO, EJERCICIO) "
                               "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    // Seeding with `desde` gives each batch its own sequence, and the same sizes give the same
    // rows on another run. The state must not be zero, since a xorshift would stay there; no int
    // can cancel this constant.
    unsigned long long s = 88172645463325252ull ^ (unsigned long long)desde;
    const auto linea = [&](bool gasto, int k) {
        return gasto ? QStringLiteral("G%1").arg(100000 + k % 500) : QStringLiteral("I%1").arg(100000 + k % 100);
    };
    for (int i = desde; i < hasta; ++i) {
        // One draw per row: the fields below take different bits of `s`, so an extra draw here
        // would change every later row.
        s ^= s << 13; s ^= s >> 7; s ^= s << 17;
        const Tipo& t = tipos[s % (sizeof tipos / sizeof tipos[0])];
        const bool multi = QLatin1String(t.op) == QLatin1String("PCTEGAM");
        const bool dos = QLatin1String(t.op) == QLatin1String("MCTRFCR") || QLatin1String(t.op) == QLatin1String("PCTEGPD");
        // Amount as text with a decimal comma: 0 to 4999 from the bits at `b`, then 0 to 99 from
        // the bits 12 places higher. Another shift gives another amount from the same draw.
        const auto importe = [&](int b) { return QStringLiteral("%1,%2").arg(int((s >> b) % 5000)).arg(int((s >> (b + 12)) % 100)); };
        // The 18 binds that follow must keep the order of the INSERT's column list.
        q.clearBindings();
        // Numbering goes on from the batch before: Llena(0, 100000) writes 1 to 100000 and
        // Llena(100000, 1000000) starts at 100001.
        q.addBind(i + 1);
        q.addBind(QString::fromLatin1(t.op));
        // Three shapes of row: PCTEGAM leaves PARTIDA empty and fills PARTIDA2 to PARTIDA4, the
        // two `dos` codes fill PARTIDA and PARTIDA2, and the others fill PARTIDA alone.
        q.addBind(multi ? QString() : linea(t.gasto, int(s >> 8)));
        q.addBind(multi || dos ? linea(t.gasto, int(s >> 18)) : QString());
        q.addBind(multi ? linea(t.gasto, int(s >> 28)) : QString());
        q.addBind(multi ? linea(t.gasto, int(s >> 38)) : QString());
        q.addBind(QStringLiteral("OPERACION NUMERO %1 DEL DIARIO DE PRUEBA").arg(i + 1));
        // The offset is 0 to 364, so the last possible date is 31 December 2026 and no row leaves
        // the year.
        q.addBind(QDate(2026, 1, 1).addDays(int((s >> 16) % 365)));
        q.addBind(importe(20));
        q.addBind(importe(24));
        q.addBind(QStringLiteral("21"));
        q.addBind(QStringLiteral("3,5"));
        q.addBind(QStringLiteral("15"));
        q.addBind(multi ? importe(30) : QStringLiteral("0"));
        q.addBind(multi ? importe(34) : QStringLiteral("0"));
        q.addBind(multi ? importe(40) : QStringLiteral("0"));
        // A number from 1 to 2000 padded to ten digits: 37 becomes 0000000037.
        q.addBind(QStringLiteral("%1").arg(1 + int((s >> 44) % 2000), 10, 10, QLatin1Char('0')));
        q.addBind(QStringLiteral("2026"));
        q.exec();
    }
    r.termina();
}

// Times one rebuild in milliseconds, from opening the transaction to the end of its commit.
// Sessions are closed before the clock starts, so each run pays for its own opening, and again
// afterwards, outside the measure.
double Reconstruye()
{
    db::closeAll();
    QElapsedTimer t;
    t.start();
    db::Transaction tx(RutaDatos, QStringList{QStringLiteral("ASIENTOS.DB")});
    TotalesDiario::Reconstruye(RutaDatos);
    tx.commit();
    const double r = ms(t);
    db::closeAll();
    return r;
}

// 23 columns, the count written into the loop of Crudo(): change both together.
const char* const kCrudo =
    "SELECT OPERACION, PARTIDA, PARTIDA2, PARTIDA3, PARTIDA4, PARTIDA5, PARTIDA6, PARTIDA7, PARTIDA8, PARTIDA9, "
    "IMPORTEA, IMPORTEB, IMPORTEIVA, IMPORTESS, IMPORTEIRPF, IMPORTE2, IMPORTE3, IMPORTE4, IMPORTE5, IMPORTE6, "
    "IMPORTE7, IMPORTE8, IMPORTE9 FROM ASIENTOS";

// Raw sqlite3 stepping the scan, touching every column of every row.
double Crudo()
{
    // The clock also covers opening and closing the file, not just the scan.
    QElapsedTimer r;
    r.start();
    sqlite3* c = nullptr;
    sqlite3_open_v2(QFile::encodeName(db::resolveTableFile(RutaDatos, QStringLiteral("ASIENTOS.DB"))).constData(), &c,
                    SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(c, kCrudo, -1, &s, nullptr);
    size_t bytes = 0;
    while (sqlite3_step(s) == SQLITE_ROW)
        for (int i = 0; i < 23; ++i)
            bytes += size_t(sqlite3_column_bytes(s, i));
    sqlite3_finalize(s);
    sqlite3_close(c);
    // The byte sum gives the column reads a use and shows a scan that read nothing; that only
    // warns, and the time is still returned.
    if (bytes == 0)
        std::fprintf(stderr, "empty scan\n");
    return ms(r);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<int> tamanos;
    int vueltas = 3;
    for (int i = 1; i < argc; ++i) {
        // A `--runs` with no value after it falls through to the size check, where atoi gives 0
        // and the usage is printed.
        if (QLatin1String(argv[i]) == QLatin1String("--runs") && i + 1 < argc) {
            // At least one run, so the medians have a value to work on.
            vueltas = std::max(1, std::atoi(argv[++i]));
            continue;
        }
        const int n = std::atoi(argv[i]);
        if (n < 1) {
            std::fprintf(stderr, "uso: bench_totales [FILAS ...] [--runs N]\n");
            return 2;
        }
        tamanos.push_back(n);
    }
    if (tamanos.empty())
        tamanos = {100000, 1000000};
    // Ascending order is required: the journal only grows, each size adding the rows missing from
    // the one before.
    std::sort(tamanos.begin(), tamanos.end());
    AnioPrueba anio(QStringLiteral("2026"));
    struct Medida { int filas; double nuestro, suelo; };
    std::vector<Medida> medidas;
    int hechas = 0;
    for (int filas : tamanos) {
        // With 100000 and 1000000, the second pass inserts only 900000 rows. A repeated size
        // inserts none and is simply measured again.
        Llena(hechas, filas);
        hechas = filas;
        std::vector<double> n, c;
        Crudo();   // the file's pages read once, for both sides alike
        // The two sides alternate, so a slow spell of the machine weighs on both medians.
        for (int v = 0; v < vueltas; ++v) {
            n.push_back(Reconstruye());
            c.push_back(Crudo());
        }
        medidas.push_back({filas, mediana(n), mediana(c)});
        const Medida& m = medidas.back();
        std::printf("%8d rows: totals made again %9.1f ms; raw sqlite3 scan of their columns %8.1f ms; ratio %.2f (aim 1.5)\n",
                    m.filas, m.nuestro, m.suelo, m.nuestro / m.suelo);
    }
    // Starts at the second size, so a single size prints no growth.
    for (size_t i = 1; i < medidas.size(); ++i)
        std::printf("%8d rows against %d: totals x%.2f, raw scan x%.2f\n", medidas[i].filas, medidas[0].filas,
                    medidas[i].nuestro / medidas[0].nuestro, medidas[i].suelo / medidas[0].suelo);
    return 0;
}
