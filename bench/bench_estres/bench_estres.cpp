// Stress benchmark: N processes, each posting through PasaALibros into a
// year folder of its own for S seconds (bounded; it stops by itself), each
// posting alternating with a raw SQLite commit of the same row into the same
// journal file: the floor. Prints per process and in all the postings, their
// median and 99th percentile beside the floor's, and every failure with its
// message and the engine's detail (extended code, system error).
//
//   bench_estres [--procesos N] [--segundos S] [--tmp DIR]
//        N: 1..32 (default 4); S: 5..900 (default 120); DIR: where the
//        year folders go (default the system's temporary folder)
//   bench_estres --hijo I --segundos S [--tmp DIR]     one posting process
#include "common/AnioPrueba.h"
#include "engine/Globales.h"
#include "engine/aLibros.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Truncates size times p to an index: 10 values at 0.99 give index 9, the largest, and 4 values at
// 0.5 give index 2. The clamp covers p = 1, and an empty list, as when no posting succeeded, gives
// 0.
double Percentil(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(double(v.size()) * p))];
}

// The journal file as another program writes it: one row, one commit.
class Crudo {
public:
    Crudo()
    {
        // Opened without the create flag, so a missing journal is an error and not a new empty
        // file.
        sqlite3_open_v2(db::resolveTableFile(RutaDatos, "ASIENTOS.DB").toUtf8().constData(), &c_, SQLITE_OPEN_READWRITE,
                        nullptr);
        sqlite3_busy_timeout(c_, 5000);
        // SQLite needs an application's collations and functions registered on each connection
        // that uses them, so this comes before the INSERT is prepared.
        db::detail::registerCollation(c_);
        db::detail::registerFunctions(c_);
        // With these settings SQLite syncs to disk on each commit and deletes the rollback journal
        // afterwards, and that is the cost the floor has to include.
        sqlite3_exec(c_, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        // REGISTRO is worked out inside the statement because PasaALibros adds rows to the same
        // table between two raw commits. An empty table gives 1.
        sqlite3_prepare_v2(c_, "INSERT INTO ASIENTOS (REGISTRO, OPERACION, PARTIDA, DESCRIPCION, FECHAA, IMPORTEA) "
                               "VALUES ((SELECT IFNULL(MAX(REGISTRO), 0) + 1 FROM ASIENTOS), 'PCTEGRO', ?, "
                               "'Apunte crudo', '2013-05-05', ?)", -1, &ins_, nullptr);
    }
    ~Crudo()
    {
        // The statement goes first: sqlite3_close refuses to close a connection that still has
        // one. Both calls accept null.
        sqlite3_finalize(ins_);
        sqlite3_close(c_);
    }
    // ms; negative on failure (reported).
    double commit(const QString& partida, const QString& importe)
    {
        QElapsedTimer r;
        r.start();
        const QByteArray p = partida.toUtf8(), i = importe.toUtf8();
        // A statement that has been stepped must be reset before it takes new values; on the first
        // call this does nothing.
        sqlite3_reset(ins_);
        sqlite3_bind_text(ins_, 1, p.constData(), int(p.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(ins_, 2, i.constData(), int(i.size()), SQLITE_TRANSIENT);
        // No transaction is open, so the INSERT is one by itself and commits within this step; the
        // time therefore includes the disk sync.
        const int rc = sqlite3_step(ins_);
        if (rc != SQLITE_DONE) {
            std::printf("ERROR crudo: %s (%d, errno %d)\n", sqlite3_errmsg(c_), sqlite3_extended_errcode(c_),
                        sqlite3_system_errno(c_));
            return -1;
        }
        return double(r.nsecsElapsed()) / 1e6;
    }
private:
    sqlite3* c_ = nullptr;
    sqlite3_stmt* ins_ = nullptr;
};

// Builds its year folder and lines untimed, then alternates one PasaALibros with one raw commit
// until the time is up. It talks to Padre only through lines on stdout that begin with ERROR or
// RESULT.
int Hijo(int indice, int segundos, const QString& tmp)
{
    AnioPrueba anio(QStringLiteral("2013"), true, tmp);
    // Padre announces this level in its heading, so both must change together.
    Vinculacion = "4";
    std::vector<QString> lineas;
    {
        AnioPrueba::Relleno relleno;
        for (int i = 0; i < 60; ++i)
            lineas.push_back(AnioPrueba::gasto(QString::number(1 + i % 9),
                                               QStringLiteral("%1.00").arg(100 + i), {}, QStringLiteral("100000")));
        relleno.termina();
    }
    // A fixed seed per process: child 3 always uses 1003, so its sequence repeats from run to run
    // and differs from its siblings'.
    std::mt19937 azar(unsigned(1000 + indice));
    std::vector<double> pos, crudo;
    int errores = 0;
    // Built after the year folder, whose journal it opens, and destroyed before it, since locals
    // go in reverse order.
    Crudo c;
    QElapsedTimer total;
    total.start();
    // The clock is checked only between rounds, so a round begun in time runs to its end and may
    // overrun slightly.
    while (total.elapsed() < qint64(segundos) * 1000) {
        RegistroApunte a;
        a.OPERACION = (azar() % 2) ? "PCTEGRO" : "PCTEGPO";
        a.PARTIDA = lineas[azar() % lineas.size()];
        a.DESCRIPCION = "Apunte de carga";
        // Days run from 01 to 28, all valid in May.
        a.FECHAA = QStringLiteral("%1/05/2013").arg(1 + int(azar() % 28), 2, 10, QChar('0'));
        // Between 100 and 100,099 cents, that is 1.00 to 1,000.99.
        a.IMPORTEA = Importe::desdeCentimos(100 + int(azar() % 100000)).aTexto();
        a.IMPORTEB = a.IMPORTEA;
        QElapsedTimer r;
        r.start();
        try {
            // A negative result is a refusal: it counts as a failure and adds no time, so the
            // percentiles describe successful postings only.
            if (PasaALibros(a) < 0) {
                ++errores;
                std::printf("ERROR posting refused\n");
            } else {
                pos.push_back(double(r.nsecsElapsed()) / 1e6);
            }
        } catch (const Error& e) {
            ++errores;
            std::printf("ERROR %s | %s\n", qPrintable(e.mensaje()), qPrintable(e.detalle()));
        }
        // Runs even when the posting failed, with the same line and amount.
        const double m = c.commit(a.PARTIDA.texto(), a.IMPORTEA.texto());
        if (m >= 0)
            crudo.push_back(m);
        else
            ++errores;
        // Output to a pipe is held in a buffer; flushing each round keeps the errors of a child
        // that is later killed.
        std::fflush(stdout);
    }
    // Padre reads these eight words by position, so their order and the single spaces are a
    // contract between the two.
    std::printf("RESULT %d %zu %d %.3f %.3f %.3f %.3f\n", indice, pos.size(), errores, Percentil(pos, 0.5),
                Percentil(pos, 0.99), Percentil(crudo, 0.5), Percentil(crudo, 0.99));
    return 0;
}

int Padre(int procesos, int segundos, const QString& tmp)
{
    std::printf("%d processes posting for %d s, each into a year folder of its own (binding level 4, 60 lines);\n"
                "each posting alternates with a raw SQLite commit of the same row into the same journal\n",
                procesos, segundos);
    std::vector<std::unique_ptr<QProcess>> hijos;
    for (int i = 0; i < procesos; ++i) {
        auto p = std::make_unique<QProcess>();
        // Merges stderr into the same stream, so readAll below returns both.
        p->setProcessChannelMode(QProcess::MergedChannels);
        QStringList args{"--hijo", QString::number(i), "--segundos", QString::number(segundos)};
        if (!tmp.isEmpty())
            args << "--tmp" << tmp;
        p->start(QCoreApplication::applicationFilePath(), args);
        // All children are started before any is waited for, which is what makes them run at the
        // same time.
        hijos.push_back(std::move(p));
    }
    long long postings = 0;
    int errores = 0;
    std::vector<double> p50, p99, c50, c99;
    QStringList fallos;
    for (auto& p : hijos) {
        // Bounded: a child that outlives its time by two minutes is stopped.
        if (!p->waitForFinished((segundos + 120) * 1000)) {
            // A killed child sends no RESULT, so its postings are missing from the totals, but the
            // ERROR lines it had flushed are still read below.
            p->kill();
            p->waitForFinished(5000);
            fallos << "a process did not end in time";
        }
        for (const QByteArray& l : p->readAll().split('\n')) {
            if (l.startsWith("ERROR")) {
                // Only the text is kept here; the failure count comes from the RESULT line, so
                // nothing is counted twice.
                fallos << QString::fromUtf8(l);
            } else if (l.startsWith("RESULT")) {
                const QList<QByteArray> w = l.split(' ');
                if (w.size() < 8)
                    continue;
                postings += w[2].toLongLong();
                errores += w[3].toInt();
                p50.push_back(w[4].toDouble());
                p99.push_back(w[5].toDouble());
                c50.push_back(w[6].toDouble());
                c99.push_back(w[7].toDouble());
                std::printf("  process %s: %6s postings, %s failures, median %7s ms (raw %7s ms), p99 %8s ms (raw %8s ms)\n",
                            w[1].constData(), w[2].constData(), w[3].constData(), w[4].constData(), w[6].constData(),
                            w[5].constData(), w[7].constData());
            }
        }
    }
    // These are medians of each process's own percentiles, not percentiles of all postings pooled
    // together. With 4 processes the third smallest is taken.
    const double mp = Percentil(p50, 0.5), mc = Percentil(c50, 0.5), pp = Percentil(p99, 0.5), pc = Percentil(c99, 0.5);
    std::printf("All: %lld postings in %d s (%.1f per second), %d failures\n", postings, segundos,
                double(postings) / segundos, errores);
    std::printf("  median posting %.2f ms   raw commit %.2f ms   ratio %.2f\n", mp, mc, mc > 0 ? mp / mc : 0);
    std::printf("  p99 posting    %.2f ms   raw commit %.2f ms   ratio %.2f\n", pp, pc, pc > 0 ? pp / pc : 0);
    for (const QString& f : fallos.mid(0, 20))
        std::printf("  %s\n", qPrintable(f));
    if (fallos.size() > 20)
        std::printf("  ... %lld more\n", qlonglong(fallos.size() - 20));
    // Both conditions are needed: a child stopped for running late leaves an entry in fallos
    // without raising errores.
    return errores == 0 && fallos.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    int procesos = 4, segundos = 120, hijo = -1;
    QString tmp;
    // Arguments are read in name and value pairs. A last name without a value is ignored, and an
    // unknown name is skipped along with its value. Text that is not a number becomes 0 and is
    // clamped, so --segundos x gives 5.
    for (int i = 1; i + 1 < a.size(); i += 2) {
        if (a[i] == "--procesos")
            procesos = std::clamp(a[i + 1].toInt(), 1, 32);
        else if (a[i] == "--segundos")
            segundos = std::clamp(a[i + 1].toInt(), 5, 900);
        else if (a[i] == "--tmp")
            tmp = a[i + 1];
        else if (a[i] == "--hijo")
            hijo = a[i + 1].toInt();
    }
    // Children are numbered from 0, so -1 marks the parent.
    return hijo >= 0 ? Hijo(hijo, segundos, tmp) : Padre(procesos, segundos, tmp);
}
