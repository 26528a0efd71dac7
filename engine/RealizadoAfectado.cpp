/*
 * Keeps the lines of financing projects in LAFECTADOS and sums what each one realised from the
 * journal entries marked with the project. A line to be added or changed goes through a
 * duplicate-key test and a check of its current-year forecast against the credit before it is
 * written. Entries point to a project through ASIENTOS.AFECTADO, so moving a line, or deleting it
 * together with its marks, touches both tables in one transaction.
 */
#include "engine/RealizadoAfectado.h"

#include "engine/Globales.h"
#include "engine/Ui.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QStringList>

namespace {

// Position i in both arrays is index i of Prevision and Realizado; reading and inserting rely on
// that shared order.
const char* const kColumnasP[5] = {"PCORRIENTE", "PMENOSUNO", "PMENOSDOS", "PMENOSTRES", "PMENOSCUATRO"};
const char* const kColumnasR[5] = {"RCORRIENTE", "RMENOSUNO", "RMENOSDOS", "RMENOSTRES", "RMENOSCUATRO"};

// Sum of IMPORTEA over the assigned entries of a line, each code with its sign.
Importe Realizado(const QString& Afectado, const QString& Partida, const QStringList& suman,
                  const QStringList& restan)
{
    // A blank project would match the unassigned entries, whose AFECTADO is empty, so it yields
    // zero before any query.
    if (Afectado.trimmed().isEmpty())
        return {};
    db::Query q(RutaDatos, QStringLiteral("SELECT OPERACION, IMPORTEA FROM ASIENTOS "
                                          "WHERE AFECTADO = ? AND PARTIDA = ?"));
    q.addBind(Afectado);
    q.addBind(Partida);
    Importe total;
    for (q.open(); !q.eof(); q.next()) {
        // Codes are compared trimmed, and one in neither list adds nothing. On an income line, a
        // PCTEIRD of 100 and a PCTEIDV of 30 give 70.
        const QString op = q.asString(0).trimmed();
        if (suman.contains(op))
            total += q.asImporte(1);
        else if (restan.contains(op))
            total -= q.asImporte(1);
    }
    return total;
}

// Adds up the first column of the result, binding valores to the placeholders in order. No rows
// gives zero, so a line absent from the budget has no initial credit.
Importe Suma(const QString& sql, const QStringList& valores)
{
    db::Query q(RutaDatos, sql);
    for (const QString& v : valores)
        q.addBind(v);
    Importe total;
    for (q.open(); !q.eof(); q.next())
        total += q.asImporte(0);
    return total;
}

// Drops the two-character prefix and puts a dot after the third digit, the form SUBCONCEPTO is
// searched by: "G122100" gives "221.00".
QString Subconcepto(const QString& Partida)
{
    return Partida.mid(2, 3) + u'.' + Partida.mid(5, 2);
}

// The check, leaving out one row of the project lines (the row a change
// replaces).
bool Excede(const QString& Partida, Importe Prevision, const QString& SinCodigo = {},
            const QString& SinPartida = {})
{
    Importe demanda = Prevision;
    // Sums the line over the projects. PARTIDA must also equal the checked line, so the exclusion
    // has an effect only when SinPartida is that same line; a row moving to another line was not
    // in this sum anyway.
    demanda += Suma(QStringLiteral("SELECT PCORRIENTE FROM LAFECTADOS WHERE PARTIDA = ? "
                                   "AND NOT (CODIGO = ? AND PARTIDA = ?)"),
                    {Partida, SinCodigo, SinPartida});
    Importe credito;
    if (Partida.startsWith(u'I')) {
        credito = Suma(QStringLiteral("SELECT PREVISION FROM PRESUPUESTOI WHERE SUBCONCEPTO = ?"),
                       {Subconcepto(Partida)});
        credito += Suma(QStringLiteral("SELECT IMPORTEA FROM ASIENTOS WHERE OPERACION LIKE 'MCMC%' "
                                       "AND PARTIDA = ?"),
                        {Partida});
    } else {
        credito = Suma(QStringLiteral("SELECT PREVISION FROM PRESUPUESTOG WHERE GRUPO = ? AND SUBCONCEPTO = ?"),
                       {Partida.mid(1, 1), Subconcepto(Partida)});
        // Reductions are found by PARTIDA and the increases below by PARTIDA2, so one MCTRFCR
        // entry takes from its first line and gives to its second. A budget of 1000, a transfer
        // out of 200 and an incoming MCMC entry of 300 leave a credit of 1100.
        credito -= Suma(QStringLiteral("SELECT IMPORTEA FROM ASIENTOS WHERE OPERACION IN ('MCTRFCR', 'MCBAJAS') "
                                       "AND PARTIDA = ?"),
                        {Partida});
        credito += Suma(QStringLiteral("SELECT IMPORTEA FROM ASIENTOS WHERE (OPERACION = 'MCTRFCR' "
                                       "OR OPERACION LIKE 'MCMC%') AND PARTIDA2 = ?"),
                        {Partida});
    }
    // Equality fits: against a credit of 1100.00, a demand of 1100.00 passes and 1100.01 exceeds
    // it.
    return demanda.redondeado(2) > credito.redondeado(2);
}

bool Existe(const QString& Codigo, const QString& Partida)
{
    db::Query q(RutaDatos, QStringLiteral("SELECT 1 FROM LAFECTADOS WHERE CODIGO = ? AND PARTIDA = ?"));
    q.addBind(Codigo);
    q.addBind(Partida);
    q.open();
    return !q.eof();
}

void Borra(const QString& Codigo, const QString& Partida)
{
    db::Query q(RutaDatos, QStringLiteral("DELETE FROM LAFECTADOS WHERE CODIGO = ? AND PARTIDA = ?"));
    q.addBind(Codigo);
    q.addBind(Partida);
    q.exec();
}

void Inserta(const LineaAfectado& l)
{
    // Column names and binds must run in the same order: the three texts, then forecast and
    // realised alternating from the current year back, 13 placeholders in all.
    QStringList columnas{QStringLiteral("CODIGO"), QStringLiteral("PARTIDA"), QStringLiteral("TERCERO")};
    for (int i = 0; i < 5; ++i)
        columnas << QString::fromLatin1(kColumnasP[i]) << QString::fromLatin1(kColumnasR[i]);
    db::Query q(RutaDatos, QStringLiteral("INSERT INTO LAFECTADOS (%1) VALUES (%2)")
                               .arg(columnas.join(QStringLiteral(", ")),
                                    QStringList(columnas.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
    q.addBind(l.Codigo);
    q.addBind(l.Partida);
    q.addBind(l.Tercero);
    for (int i = 0; i < 5; ++i) {
        q.addBind(l.Prevision[i].aTexto());
        q.addBind(l.Realizado[i].aTexto());
    }
    q.exec();
}

// The forecast check with its message: the current-year forecast that may be stored.
Importe PrevisionAdmitida(const LineaAfectado& l, const QString& SinPartida = {})
{
    // Only index 0 is checked; the forecasts of earlier years are stored as given. A figure that
    // is too high is not cut to the remaining credit but replaced by zero.
    if (!Excede(l.Partida, l.Prevision[0], l.Codigo, SinPartida))
        return l.Prevision[0];
    Ui().mensaje(QStringLiteral("La previsión de la partida en el G.F.A. supera su Previsión Presupuestaria.\n\r"
                                  "Se establecerá a CERO la Previsión Corriente de la partida"),
                   TipoError, BotonAceptar);
    return {};
}

void Repetido()
{
    Ui().mensaje(QStringLiteral("Subconcepto Repetido."), TipoInformacion, BotonAceptar);
}

} // namespace

// Must stay the union of the two lists in RealizadoLineaIngreso: a code added only here would
// count as nothing there.
const QStringList& CodigosAfectadoIngresos()
{
    static const QStringList c{"PCTEIRD", "PCTEIRC", "PCTEIAD", "PCTEIDR", "PCTEIDV", "PCTEIDA", "PCTEIBD"};
    return c;
}

const QStringList& CodigosAfectadoGastos()
{
    static const QStringList c{"PCTEGRO", "PCTEGRP", "PCTEGAD", "PCTEGRE", "PCTEGAO"};
    return c;
}

Importe RealizadoLineaIngreso(const QString& Afectado, const QString& Partida)
{
    return Realizado(Afectado, Partida, {"PCTEIRD", "PCTEIRC", "PCTEIAD", "PCTEIDA"},
                     {"PCTEIDR", "PCTEIDV", "PCTEIBD"});
}

Importe RealizadoLineaGasto(const QString& Afectado, const QString& Partida)
{
    return Realizado(Afectado, Partida, {"PCTEGRO", "PCTEGRP", "PCTEGAD"}, {"PCTEGRE", "PCTEGAO"});
}

bool CompruebaPrevisionAfectado(const QString& Partida, Importe Prevision)
{
    return Excede(Partida, Prevision);
}

bool LeeLineaAfectado(const QString& Codigo, const QString& Partida, LineaAfectado& l)
{
    db::Query q(RutaDatos, QStringLiteral("SELECT * FROM LAFECTADOS WHERE CODIGO = ? AND PARTIDA = ?"));
    q.addBind(Codigo);
    q.addBind(Partida);
    q.open();
    if (q.eof())
        return false;
    l.Codigo = q.asString("CODIGO");
    l.Partida = q.asString("PARTIDA");
    l.Tercero = q.asString("TERCERO");
    for (int i = 0; i < 5; ++i) {
        l.Prevision[i] = q.asImporte(QString::fromLatin1(kColumnasP[i]));
        l.Realizado[i] = q.asImporte(QString::fromLatin1(kColumnasR[i]));
    }
    return true;
}

bool AniadeLineas(const LineaAfectado& l)
{
    LineaAfectado fila = l;
    fila.Prevision[0] = PrevisionAdmitida(l);
    if (Existe(l.Codigo, l.Partida)) {
        Repetido();
        return false;
    }
    Inserta(fila);
    return true;
}

bool ModificaLineas(const LineaAfectado& nueva, const QString& PartidaAnterior)
{
    // Only PARTIDA is compared, because the old row is looked for under the project code of the
    // new one: a line can move within its project, not to another.
    const bool mismaClave = nueva.Partida == PartidaAnterior;
    if (!mismaClave && Existe(nueva.Codigo, nueva.Partida)) {
        // Kept as it was; said, so what was typed is not lost unnoticed.
        Repetido();
        return false;
    }
    // The row being replaced no longer counts in the forecast check.
    LineaAfectado fila = nueva;
    // Done before the transaction opens, so its message does not wait while the tables are held.
    fila.Prevision[0] = PrevisionAdmitida(nueva, PartidaAnterior);
    {
        // Delete and append together: a failure never loses the line.
        db::Transaction t(RutaDatos, {QStringLiteral("LAFECTADOS"), QStringLiteral("ASIENTOS")});
        // Deleting first lets a line with an unchanged key be inserted again without two rows
        // sharing that key.
        Borra(nueva.Codigo, PartidaAnterior);
        Inserta(fila);
        if (!mismaClave)
            QuitaAfectado(nueva.Codigo, PartidaAnterior);
        t.commit();
    }
    if (!mismaClave)
        Ui().mensaje(QStringLiteral("Los asientos de la partida serán excluidos del Gasto financiado"),
                       TipoInformacion, BotonAceptar);
    return true;
}

// Leaves the marks in ASIENTOS alone; BorraLineaAfectado is the call that also removes them.
void BorraLineas(const QString& Codigo, const QString& Partida)
{
    Borra(Codigo, Partida);
}

SumaAfectado SumaRealizadoAfectado(const QString& Codigo)
{
    SumaAfectado s;
    // Column 0 is PARTIDA, so the loop's 1 to 4 land on the four earlier years; RCORRIENTE is not
    // selected.
    db::Query q(RutaDatos, QStringLiteral("SELECT PARTIDA, RMENOSUNO, RMENOSDOS, RMENOSTRES, RMENOSCUATRO "
                                          "FROM LAFECTADOS WHERE CODIGO = ?"));
    q.addBind(Codigo);
    for (q.open(); !q.eof(); q.next()) {
        Importe anteriores;
        for (int i = 1; i <= 4; ++i)
            anteriores += q.asImporte(i);
        const QString p = q.asString(0);
        if (p.startsWith(u'G'))
            s.Gastos += anteriores;
        else if (p.startsWith(u'I'))
            s.Ingresos += anteriores;
    }
    return s;
}

void AsignaAfectado(int Registro, const QString& Afectado)
{
    db::Query q(RutaDatos, QStringLiteral("UPDATE ASIENTOS SET AFECTADO = ? WHERE REGISTRO = ?"));
    // A code of blanks is stored as empty, which Realizado treats as no project.
    q.addBind(Afectado.trimmed());
    q.addBind(Registro);
    q.exec();
}

void BorraLineaAfectado(const QString& Codigo, const QString& Partida)
{
    db::Transaction t(RutaDatos, {QStringLiteral("LAFECTADOS"), QStringLiteral("ASIENTOS")});
    BorraLineas(Codigo, Partida);
    QuitaAfectado(Codigo, Partida);
    t.commit();
}

void BorraAfectado(const QString& Codigo)
{
    db::Transaction t(RutaDatos, {QStringLiteral("AFECTADOS"), QStringLiteral("LAFECTADOS"), QStringLiteral("ASIENTOS")});
    // The statements share one loop because each takes the project code as its single bind. Marks
    // are emptied, not their entries deleted, so the journal keeps its rows.
    for (const char* sql : {"DELETE FROM LAFECTADOS WHERE CODIGO = ?",
                            "UPDATE ASIENTOS SET AFECTADO = '' WHERE AFECTADO = ?",
                            "DELETE FROM AFECTADOS WHERE CODIGO = ?"}) {
        db::Query q(RutaDatos, QString::fromLatin1(sql));
        q.addBind(Codigo);
        q.exec();
    }
    t.commit();
}
