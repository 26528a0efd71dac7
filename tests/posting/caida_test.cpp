// A process killed while it posts leaves every journal row either whole or
// absent, and the budget figures those rows give. Each kill that counts is
// shown to have landed inside a transaction: the journal file of its
// rollback is still there when the process is gone.
#include "common/AnioPrueba.h"
#include "common/LimitesHijo.h"
#include "posting/hijo/ApunteDePrueba.h"
#include "common/UiGuionada.h"
#include "platform/db/DbError.h"
#include "platform/db/LockWait.h"
#include "platform/db/Transaction.h"
#include "reports/prnLiquidacionPpto.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <sqlite3.h>
#include <sys/resource.h>
#include <thread>
#include <cstdio>

namespace {

// The six figures of a line by the per-line computation over the entries
// numbered up to `hasta` (the others taken away for the while).
QStringList Esperadas(const QString& k, int hasta)
{
    db::Transaction tx(RutaDatos, QStringList{QStringLiteral("ASIENTOS.DB")});
    AnoPrueba::sql("DELETE FROM ASIENTOS WHERE REGISTRO > ?", {hasta});
    const CifrasPartida c = k.startsWith('G') ? TotalesPartidaGastos(k, false) : TotalesPartidaIngresos(k, false);
    tx.rollback();
    return {TextoCifra(c.Modificado), TextoCifra(c.Reconocido), TextoCifra(c.Ejecutado),
            TextoCifra(c.Comprometido), TextoCifra(c.Recodev), TextoCifra(c.Devuelto)};
}

// The last entry up to `filas` that recomputed the expense (or income) side:
// a credit modification recomputes nothing, so the lines it moved keep their
// figures until the next entry of their side.
int UltimoQueRecalcula(int filas, bool gastos)
{
    for (int n = filas; n > 0; --n) {
        const QString grupo = ApunteDePrueba(n).OPERACION.left(5);
        if (grupo == (gastos ? QLatin1String("PCTEG") : QLatin1String("PCTEI")))
            return n;
    }
    return 0;
}

// The budget's stored figures against the per-line computation over the
// entries each side's last recomputation saw (`filas` = every entry).
void CompruebaPresupuesto(int filas, bool todas)
{
    for (const QString& k : LineasDePrueba()) {
        SCOPED_TRACE(k.toStdString());
        const bool gastos = k.startsWith('G');
        const QString sub = k.mid(2, 3) + "." + k.mid(5, 2);
        EXPECT_EQ(gastos ? AnoPrueba::cifrasGastos(k.mid(1, 1), sub) : AnoPrueba::cifrasIngresos(sub),
                  Esperadas(k, todas ? filas : UltimoQueRecalcula(filas, gastos)));
    }
}

// Whether the year folder keeps the rollback journal (or the super-journal)
// of a transaction cut short.
bool QuedaDiarioDeRecuperacion()
{
    return !QDir(RutaDatos).entryList({QStringLiteral("*-journal"), QStringLiteral(".tesmar-sesion-mj*")},
                                      QDir::Files | QDir::Hidden | QDir::System).isEmpty();
}

// A child of the crash tests with bounds on its time and memory: one that
// loops or swells is stopped, never the test.
void ConLimites(QProcess& p)
{
    testutil::LimitaHijo(p, 60, 3);
}

struct Hijo {
    QProcess p;
    QString salida, errores;
    explicit Hijo(const QStringList& args)
    {
        p.setProgram(QStringLiteral(TM_POSTING_HIJO));
        p.setArguments(args);
        ConLimites(p);
        p.start();
        if (!p.waitForFinished(120000))
            p.kill();
        p.waitForFinished(10000);
        salida = QString::fromLocal8Bit(p.readAllStandardOutput());
        errores = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    }
    bool termino() const { return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0; }
};

// Every journal row whole, numbered 1..N without a gap; N.
int CompruebaFilas()
{
    db::Query q(RutaDatos, "SELECT * FROM ASIENTOS ORDER BY REGISTRO");
    int n = 0;
    for (q.open(); !q.eof(); q.next()) {
        ++n;
        EXPECT_EQ(q.asInteger("REGISTRO"), n);
        const RegistroApunte a = ApunteDePrueba(n);
        ParaCadaCampoTexto(a, [&](const char* campo, const auto& valor) {
            QString esperado = valor.texto();
            if (QLatin1String(campo) == QLatin1String("FECHAB"))
                esperado.clear();
            if constexpr (std::is_same_v<std::decay_t<decltype(valor)>, TextoImporte>)
                esperado = Importe::desdeTexto(esperado).aTexto();
            EXPECT_EQ(q.asString(campo), esperado) << campo << " " << n;
        });
    }
    return n;
}

} // namespace

// A posting (a journal row and the budget lines it moves, committed together
// over both files) or a recomputation of the budget killed at every kind of
// moment of its writing: the start-up check of the next start then opens the
// year as it was before or as it is after, without a word, whatever file the
// kill left behind.
TEST(Caida, ArrancaTrasCadaCorte)
{
    AnoPrueba ano;
    UiGuionada ui;
    Vinculacion = QStringLiteral("4");   // as the child posts
    for (const QString& k : LineasDePrueba()) {
        const QString sub = k.mid(2, 3) + "." + k.mid(5, 2);
        if (k.startsWith('G'))
            AnoPrueba::gasto(k.mid(1, 1), sub, {}, "1000");
        else
            AnoPrueba::ingreso(sub, {}, "1000");
    }
    for (int n = 1; n <= 6; ++n)
        ASSERT_EQ(PasaALibros(ApunteDePrueba(n)), n);
    RecalculaPresupuestoGastos(false);
    RecalculaPresupuestoIngresos(false);
    db::closeAll();

    // Budget figures no recomputation gave: one interrupted leaves them, or
    // every line of its side recomputed.
    const auto anticuado = [] {
        AnoPrueba::sql("UPDATE PRESUPUESTOG SET RECONOCIDO = '7', EJECUTADO = '7'", {});
        AnoPrueba::sql("UPDATE PRESUPUESTOI SET RECONOCIDO = '7', EJECUTADO = '7'", {});
    };
    int dentro = 0, nuevos = 0;
    for (const char* que : {"asiento", "recalcula"}) {
        const bool asiento = qstrcmp(que, "asiento") == 0;
        // How many changes of files the work makes, from one run of it whole.
        if (!asiento)
            anticuado();
        db::closeAll();
        Hijo entera({ano.programa(), Ejercicio, "mata", "0", que});
        ASSERT_TRUE(entera.termino()) << entera.errores.toStdString();
        const long ops = entera.salida.section(' ', 1).trimmed().toLong();
        ASSERT_GT(ops, 10) << entera.salida.toStdString();
        const int puntos = asiento ? 24 : 12;
        for (int i = 0; i < puntos; ++i) {
            const long k = 1 + i * (ops - 1) / (puntos - 1);
            SCOPED_TRACE(QStringLiteral("%1 %2/%3").arg(que).arg(k).arg(ops).toStdString());
            if (!asiento)
                anticuado();
            const int antes = AnoPrueba::cuenta("ASIENTOS");
            db::closeAll();
            Hijo cortado({ano.programa(), Ejercicio, "mata", QString::number(k), que});
            // An entry of another kind may make fewer changes: it ends whole.
            const bool matado = cortado.p.exitStatus() == QProcess::CrashExit;
            EXPECT_TRUE(matado || cortado.termino()) << cortado.errores.toStdString();
            const bool quedaDiario = QuedaDiarioDeRecuperacion();
            dentro += quedaDiario ? 1 : 0;

            Hijo arranque({ano.programa(), Ejercicio, "comprueba"});
            EXPECT_TRUE(arranque.termino());
            EXPECT_EQ(arranque.errores, QString());

            const int filas = CompruebaFilas();
            EXPECT_GE(filas, antes);
            EXPECT_LE(filas, antes + (asiento ? 1 : 0));
            nuevos += filas > antes ? 1 : 0;
            QString estado = filas > antes ? QStringLiteral("nuevo") : QStringLiteral("viejo");
            if (asiento) {
                CompruebaPresupuesto(filas, false);
            } else {
                // Each side as it was or recomputed whole.
                QStringList lados;
                for (const bool gastos : {true, false}) {
                    int viejas = 0, nuevas = 0, lineas = 0;
                    for (const QString& l : LineasDePrueba()) {
                        if (l.startsWith('G') != gastos)
                            continue;
                        ++lineas;
                        const QString sub = l.mid(2, 3) + "." + l.mid(5, 2);
                        const QStringList c = gastos ? AnoPrueba::cifrasGastos(l.mid(1, 1), sub)
                                                     : AnoPrueba::cifrasIngresos(sub);
                        viejas += c.value(1) == "7" && c.value(2) == "7" ? 1 : 0;
                        nuevas += c == Esperadas(l, filas) ? 1 : 0;
                    }
                    EXPECT_TRUE(viejas == lineas || nuevas == lineas) << (gastos ? "gastos" : "ingresos");
                    lados << QStringLiteral("%1 %2").arg(gastos ? "gastos" : "ingresos",
                                                         nuevas == lineas ? "nuevo" : "viejo");
                }
                estado = lados.join(QStringLiteral(", "));
            }
            std::printf("corte %s %ld/%ld: %s, %s, %s\n", que, k, ops,
                        matado ? (quedaDiario ? "muerto, deja diario" : "muerto, sin diario") : "terminado",
                        qPrintable(estado),
                        arranque.termino() && arranque.errores.isEmpty()
                            ? "abre sin aviso" : qPrintable(QStringLiteral("rechazado: ") + arranque.errores));
            std::fflush(stdout);
            // The next kill in an entry of the next kind.
            if (asiento && filas == antes)
                ASSERT_EQ(PasaALibros(ApunteDePrueba(filas + 1)), filas + 1);
        }
    }
    // Kills landed inside commits, and some postings had committed.
    EXPECT_GE(dentro, 8);
    EXPECT_GE(nuevos, 2);
}

TEST(Caida, MatadoMientrasGraba)
{
    AnoPrueba ano;
    UiGuionada ui;
    for (const QString& k : LineasDePrueba()) {
        const QString sub = k.mid(2, 3) + "." + k.mid(5, 2);
        if (k.startsWith('G'))
            AnoPrueba::gasto(k.mid(1, 1), sub, {}, "1000");
        else
            AnoPrueba::ingreso(sub, {}, "1000");
    }
    int total = 0;
    // Kill after a few postings, at a different moment each time, until four
    // kills landed inside a transaction.
    int dentro = 0;
    for (int intento = 0; dentro < 4 && intento < 40; ++intento) {
        SCOPED_TRACE(intento);
        db::closeAll();
        QProcess hijo;
        hijo.setProgram(QStringLiteral(TM_POSTING_HIJO));
        hijo.setArguments({ano.programa(), Ejercicio});
        hijo.start();
        ASSERT_TRUE(hijo.waitForStarted(10000));
        int vistos = 0;
        QElapsedTimer reloj;
        reloj.start();
        while (vistos < 3 + 5 * (intento % 4) && reloj.elapsed() < 20000) {
            if (hijo.waitForReadyRead(200))
                vistos += hijo.readAllStandardOutput().count('\n');
            ASSERT_EQ(hijo.state(), QProcess::Running) << hijo.readAllStandardError().toStdString();
        }
        QThread::usleep(unsigned(300 + (intento * 737) % 4000));
        hijo.kill();   // SIGKILL
        ASSERT_TRUE(hijo.waitForFinished(10000));
        EXPECT_EQ(hijo.exitStatus(), QProcess::CrashExit);
        vistos += hijo.readAllStandardOutput().count('\n');
        // Looked at before anything opens the folder (which would roll it back).
        const bool enTransaccion = QuedaDiarioDeRecuperacion();
        dentro += enTransaccion ? 1 : 0;

        // Every row there is whole, numbered 1..N without a gap; the entry
        // being written when the kill came is there only if it had committed.
        const int filas = AnoPrueba::cuenta("ASIENTOS");
        EXPECT_GE(filas, total + vistos);
        EXPECT_LE(filas, total + vistos + 1);
        EXPECT_EQ(AnoPrueba::valor("SELECT MAX(REGISTRO) FROM ASIENTOS").toInt(), filas);
        EXPECT_EQ(CompruebaFilas(), filas);
        total = filas;
        // The budget figures are those the last recomputation of each side
        // saw, and a recomputation brings every line up to date.
        CompruebaPresupuesto(filas, false);
        RecalculaPresupuestoGastos(false);
        RecalculaPresupuestoIngresos(false);
        CompruebaPresupuesto(filas, true);
    }
    EXPECT_EQ(dentro, 4);
}

// Four programs posting into one year at once all post on, taking turns:
// none is kept out by the others until it gives up.
TEST(Caida, CuatroProgramasAsientanPorTurnos)
{
    AnoPrueba ano;
    UiGuionada ui;
    for (const QString& k : LineasDePrueba()) {
        const QString sub = k.mid(2, 3) + "." + k.mid(5, 2);
        if (k.startsWith('G'))
            AnoPrueba::gasto(k.mid(1, 1), sub, {}, "1000");
        else
            AnoPrueba::ingreso(sub, {}, "1000");
    }
    db::closeAll();
    std::vector<std::unique_ptr<QProcess>> hijos;
    for (int i = 0; i < 4; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProgram(QStringLiteral(TM_POSTING_HIJO));
        p->setArguments({ano.programa(), Ejercicio, "varios", "6"});
        ConLimites(*p);
        p->start();
        hijos.push_back(std::move(p));
    }
    QSet<int> numeros;
    int asientos = 0;
    for (auto& p : hijos) {
        ASSERT_TRUE(p->waitForFinished(90000));
        const QString errores = QString::fromLocal8Bit(p->readAllStandardError());
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << errores.toStdString();
        const QStringList suyos = QString::fromLocal8Bit(p->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        EXPECT_GE(suyos.size(), 3) << errores.toStdString();
        for (const QString& n : suyos)
            numeros.insert(n.toInt());
        asientos += int(suyos.size());
    }
    // Every entry its own number, all of them there.
    EXPECT_EQ(numeros.size(), asientos);
    EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), asientos);
    EXPECT_EQ(AnoPrueba::valor("SELECT MAX(REGISTRO) FROM ASIENTOS").toInt(), asientos);
}

// A posting while another program holds the journal waits for it, under
// the wait window, and posts once it is let go; held past the bound, the
// posting says the table is locked and writes nothing.
TEST(Caida, AsientoEsperaAlQueTieneLaTabla)
{
    AnoPrueba ano;
    AnoPrueba::gasto("1", "221.00", {}, "1000");
    db::closeAll();
    sqlite3* otro = nullptr;
    ASSERT_EQ(sqlite3_open((RutaDatos + "ASIENTOS.DB").toUtf8().constData(), &otro), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(otro, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    db::setLockWaitMs(30000);
    std::thread suelta([&] {
        QThread::msleep(5000);
        sqlite3_exec(otro, "ROLLBACK", nullptr, nullptr, nullptr);
    });
    EXPECT_NO_THROW(PasaALibros(ApunteDePrueba(1)));
    suelta.join();
    EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), 1);
    EXPECT_FALSE(ano.ui.esperas.isEmpty());

    db::closeAll();
    db::setLockWaitMs(1500);
    ASSERT_EQ(sqlite3_exec(otro, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    try {
        PasaALibros(ApunteDePrueba(2));
        ADD_FAILURE() << "posted into a locked table";
    } catch (const db::LockedError& e) {
        EXPECT_EQ(e.mensaje(), QStringLiteral("La tabla ASIENTOS está bloqueada por otro usuario."));
    }
    sqlite3_exec(otro, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(otro);
    EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), 1);
}
