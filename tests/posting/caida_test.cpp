// A process killed while it posts leaves every journal row either whole or
// absent, and the budget figures those rows give.
#include "common/AnioPrueba.h"
#include "posting/hijo/ApunteDePrueba.h"
#include "common/UiGuionada.h"
#include "reports/prnLiquidacionPpto.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

namespace {

// The budget's stored figures against the per-line computation.
void CompruebaPresupuesto()
{
    for (const QString& k : LineasDePrueba()) {
        SCOPED_TRACE(k.toStdString());
        const bool gastos = k.startsWith('G');
        const CifrasPartida c = gastos ? TotalesPartidaGastos(k, false) : TotalesPartidaIngresos(k, false);
        const QStringList esperadas{TextoCifra(c.Modificado), TextoCifra(c.Reconocido),
                                    TextoCifra(c.Ejecutado), TextoCifra(c.Comprometido),
                                    TextoCifra(c.Recodev), TextoCifra(c.Devuelto)};
        const QString sub = k.mid(2, 3) + "." + k.mid(5, 2);
        EXPECT_EQ(gastos ? AnoPrueba::cifrasGastos(k.mid(1, 1), sub) : AnoPrueba::cifrasIngresos(sub),
                  esperadas);
    }
}

} // namespace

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
    // Kill after a few postings, at a different moment each round.
    for (int ronda = 0; ronda < 4; ++ronda) {
        SCOPED_TRACE(ronda);
        db::closeAll();
        QProcess hijo;
        hijo.setProgram(QStringLiteral(TM_POSTING_HIJO));
        hijo.setArguments({ano.programa(), Ejercicio});
        hijo.start();
        ASSERT_TRUE(hijo.waitForStarted(10000));
        int vistos = 0;
        QElapsedTimer reloj;
        reloj.start();
        while (vistos < 3 + 7 * ronda && reloj.elapsed() < 20000) {
            if (hijo.waitForReadyRead(200))
                vistos += hijo.readAllStandardOutput().count('\n');
            ASSERT_EQ(hijo.state(), QProcess::Running) << hijo.readAllStandardError().toStdString();
        }
        QThread::usleep(1500 * ronda + 300);
        hijo.kill();   // SIGKILL
        ASSERT_TRUE(hijo.waitForFinished(10000));
        EXPECT_EQ(hijo.exitStatus(), QProcess::CrashExit);

        // Every row there is whole, numbered 1..N without a gap.
        const int filas = AnoPrueba::cuenta("ASIENTOS");
        EXPECT_GE(filas, total + vistos);
        EXPECT_EQ(AnoPrueba::valor("SELECT MAX(REGISTRO) FROM ASIENTOS").toInt(), filas);
        db::Query q(RutaDatos, "SELECT * FROM ASIENTOS ORDER BY REGISTRO");
        int n = 0;
        for (q.open(); !q.eof(); q.next()) {
            ++n;
            ASSERT_EQ(q.asInteger("REGISTRO"), n);
            const RegistroApunte a = ApunteDePrueba(n);
            ParaCadaCampoTexto(a, [&](const char* campo, const auto& valor) {
                QString esperado = valor.texto();
                if (QLatin1String(campo) == QLatin1String("FECHAB"))
                    esperado.clear();
                EXPECT_EQ(q.asString(campo), esperado) << campo << " " << n;
            });
        }
        q.close();
        total = filas;
        // The budget figures are those of the rows written, before and after
        // a recomputation.
        CompruebaPresupuesto();
        RecalculaPresupuestoGastos(false);
        RecalculaPresupuestoIngresos(false);
        CompruebaPresupuesto();
    }
}
