/*
 * Clears budget, journal and balance data with fixed SQL lists that the public functions hand to
 * ejecuta. There the statements run one by one, in the order written, against RutaDatos and inside
 * a single transaction.
 */
#include "engine/Borrados.h"

#include "engine/Globales.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace {

void ejecuta(std::initializer_list<const char*> sentencias)
{
    db::Transaction t(RutaDatos);
    for (const char* s : sentencias) {
        db::Query q(RutaDatos, QString::fromLatin1(s));
        q.exec();
    }
    // Reached only when every exec has returned without throwing; an exception leaves through the
    // destructor of t with nothing committed, so new statements must run above this line.
    t.commit();
}

} // namespace

void BorraCreditos()
{
    ejecuta({"UPDATE PRESUPUESTOG SET PREVISION = '0', MODIFICADO = '0', RECONOCIDO = '0', EJECUTADO = '0', "
             "COMPROMETIDO = '0', RECODEV = '0', DEVUELTO = '0'",
             "UPDATE PRESUPUESTOI SET PREVISION = '0', MODIFICADO = '0', RECONOCIDO = '0', EJECUTADO = '0', "
             "COMPROMETIDO = '0', RECODEV = '0', DEVUELTO = '0'"});
}

void BorraPartidas()
{
    ejecuta({"DELETE FROM PRESUPUESTOG", "DELETE FROM PRESUPUESTOI"});
}

void BorraApuntes()
{
    ejecuta({"DELETE FROM ASIENTOS WHERE OPERACION NOT IN ('PCDOIAP', 'PCDOGAP')"});
}

void BorraApuntesYSaldos()
{
    ejecuta({"DELETE FROM ASIENTOS",
             "UPDATE BANCOS SET DEBE = '0', HABER = '0', CARGOS = '0', ABONOS = '0'",
             "UPDATE SUBCONNP SET DEBE = '0', HABER = '0', RECTIFICACIONES = '0', CARGOS = '0', ABONOS = '0'",
             "UPDATE TERCEROS SET INGRESOS = '0', GASTOS = '0'"});
}

