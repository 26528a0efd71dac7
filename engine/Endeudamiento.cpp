/*
 * Derives the new debt, cancellations and interest of each debt from its journal entries, stores
 * them in DEUDA.DB and totals them by kind of debt. Aplica holds the one set of rules for what an
 * operation adds or takes away; MovimientosDeuda, for a single debt, and RecalculaDeuda, for all
 * of them, both go through it. CalculaEndeudamiento calls RecalculaDeuda first because it sums the
 * stored columns.
 */
#include "engine/Endeudamiento.h"

#include "engine/Globales.h"
#include "engine/Ui.h"
#include "engine/LiquidacionPpto.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

TablaDeuda TotalesDeuda{};

namespace {

struct Movimientos {
    Importe altas, cancelaciones, intereses;
};

// Columns are read by position, so their order is fixed: 1 is the debt, 2 to 4 are what Aplica
// takes. The text ends inside the WHERE so that callers can append their own AND.
const QString kSelect = QStringLiteral(
    "SELECT REGISTRO, DEUDA, OPERACION, IMPORTEA, IMPORTEB FROM ASIENTOS "
    "WHERE OPERACION IN ('NPINDEU', 'NPPADEU', 'PCTEGRD', 'PCTEGPD')");

void Aplica(Movimientos& m, const QString& operacion, Importe a, Importe b)
{
    if (operacion == QLatin1String("NPINDEU")) {
        m.altas += a;
    } else if (operacion == QLatin1String("NPPADEU")) {
        m.cancelaciones += a;
    } else if (operacion == QLatin1String("PCTEGPD")) {
        m.cancelaciones += a;
        m.intereses += b;
    } else if (operacion == QLatin1String("PCTEGRD")) {
        // A payment of 1000 with 50 interest, then a reversal of 200 and 10, leaves 800 cancelled
        // and 40 interest.
        m.cancelaciones -= a;
        m.intereses -= b;
    }
}

void Aplica(Movimientos& m, const db::Query& q)
{
    Aplica(m, q.asString(2), q.asImporte(3), q.asImporte(4));
}

} // namespace

void MovimientosDeuda(const QString& Codigo, Importe& Cancelaciones, Importe& Intereses, Importe& Altas)
{
    // The results are cleared first and set only after the whole read, so a query that throws
    // leaves zeros and no partial sums.
    Cancelaciones = Intereses = Altas = Importe();
    Movimientos m;
    db::Query q(RutaDatos, kSelect + QStringLiteral(" AND DEUDA = ? ORDER BY FECHAA"));
    q.addBind(Codigo);
    q.nameRowsBy("REGISTRO", QStringLiteral("asiento número %1"));
    for (q.open(); !q.eof(); q.next())
        Aplica(m, q);
    Cancelaciones = m.cancelaciones;
    Intereses = m.intereses;
    Altas = m.altas;
}

void RecalculaDeuda()
{
    db::Transaction t(RutaDatos, {QStringLiteral("DEUDA.DB")});
    QHash<QString, Movimientos> porDeuda;
    {
        db::Query q(RutaDatos, kSelect + QStringLiteral(" AND DEUDA <> ''"));
        q.nameRowsBy("REGISTRO", QStringLiteral("asiento número %1"));
        int n = 0;
        for (q.open(); !q.eof(); q.next()) {
            // operator[] starts a debt not seen before with zero figures.
            Aplica(porDeuda[q.asString(1)], q);
            if (++n % 256 == 0)
                Ui().procesaEventos();
        }
    }
    // The codes are collected first, so no SELECT on DEUDA is still open while its rows are
    // updated.
    QStringList codigos;
    {
        db::Query q(RutaDatos, QStringLiteral("SELECT CODIGO FROM DEUDA ORDER BY CODIGO"));
        for (q.open(); !q.eof(); q.next())
            codigos << q.asString(0);
    }
    db::Query u(RutaDatos, QStringLiteral(
                               "UPDATE DEUDA SET INTERESES = ?, ALTAS = ?, CANCELACIONES = ? WHERE CODIGO = ?"));
    for (const QString& codigo : codigos) {
        // A debt without entries gets zeros here, which overwrites whatever its row held before.
        const Movimientos m = porDeuda.value(codigo);
        u.clearBindings();
        u.addBind(TextoCifra(m.intereses));
        u.addBind(TextoCifra(m.altas));
        u.addBind(TextoCifra(m.cancelaciones));
        u.addBind(codigo);
        u.exec();
    }
    t.commit();
}

void CalculaEndeudamiento()
{
    RecalculaDeuda();
    TablaDeuda tabla{};
    const int anio = Ejercicio.toInt();
    db::Query q(RutaDatos, QStringLiteral(
                               "SELECT CODIGO, MODALIDAD, FECHAINICIO, CAPITALTOTAL, SALDOINICIO, ALTAS, "
                               "CANCELACIONES, INTERESES FROM DEUDA ORDER BY CODIGO"));
    q.nameRowsBy("CODIGO", QStringLiteral("deuda %1"));
    for (q.open(); !q.eof(); q.next()) {
        const QString modalidad = q.asString(1).trimmed();
        // Only a single digit "0" to "3" changes this default: "2" gives row 2, while "" or "7"
        // stays in row 3. It also keeps m inside the four rows of the table.
        int m = 3;
        if (modalidad.size() == 1 && modalidad.at(0) >= QLatin1Char('0') && modalidad.at(0) <= QLatin1Char('3'))
            m = modalidad.at(0).digitValue();
        const Importe saldo = q.asImporte(4);
        const QDate inicio = q.asDate(2);
        tabla[m][0] += saldo;
        // A debt taken up this year with nothing pending at 1 January counts
        // its whole capital as new debt.
        if (saldo.redondeado(2).esCero() && inicio.isValid() && inicio.year() == anio)
            tabla[m][1] += q.asImporte(3);
        else
            tabla[m][1] += q.asImporte(5);
        tabla[m][2] += q.asImporte(6);
        tabla[m][4] += q.asImporte(7);
    }
    // Done once all debts are in: 1000 at the start, 300 new and 200 cancelled give 1100 at the
    // end.
    for (auto& fila : tabla)
        fila[3] = fila[0] + fila[1] - fila[2];
    TotalesDeuda = tabla;
}
