// A process killed while it posts leaves every journal row either whole or
// absent, and the budget figures those rows give. Each kill that counts is
// shown to have landed inside a transaction: the journal file of its
// rollback is still there when the process is gone.
#include "common/AnioPrueba.h"
#include "posting/hijo/ApunteDePrueba.h"
#include "common/UiGuionada.h"
#include "platform/db/Transaction.h"
#include "reports/prnLiquidacionPpto.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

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
                // Amounts are stored in their canonical text.
                if constexpr (std::is_same_v<std::decay_t<decltype(valor)>, TextoImporte>)
                    esperado = Importe::desdeTexto(esperado).aTexto();
                EXPECT_EQ(q.asString(campo), esperado) << campo << " " << n;
            });
        }
        q.close();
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
