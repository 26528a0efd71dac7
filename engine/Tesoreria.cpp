#include "engine/Tesoreria.h"

#include "engine/Globales.h"
#include "engine/Ui.h"

#include <QHash>

namespace {

enum class Monto { A, B, AmasB };
struct Clase {
    char tipo;
    Monto monto;
};

const QHash<QString, Clase>& tablaCobrosPagos()
{
    static const QHash<QString, Clase> t{
        {"PCTEGPO", {'P', Monto::B}}, {"PCTEGRP", {'P', Monto::B}},
        {"PCTEGRE", {'C', Monto::B}},
        {"PCTEGPD", {'P', Monto::AmasB}}, {"PCTEGRD", {'C', Monto::AmasB}},
        {"PCTEGAM", {'P', Monto::B}},
        {"PCTEICD", {'C', Monto::B}}, {"PCTEIRC", {'C', Monto::B}},
        {"PCTEIDP", {'P', Monto::B}}, {"PCTEIDV", {'P', Monto::B}},
        {"PCTEIAM", {'C', Monto::B}},
        {"PCDOGPO", {'P', Monto::A}}, {"PCDOIRD", {'C', Monto::A}}, {"PCDOIDE", {'P', Monto::A}},
        {"NPGPAAF", {'P', Monto::A}}, {"NPGPARF", {'C', Monto::A}}, {"NPIPAIF", {'C', Monto::A}},
        {"NPINGRE", {'C', Monto::A}}, {"NPINIVA", {'C', Monto::A}}, {"NPINDEU", {'C', Monto::A}},
        {"NPGASTO", {'P', Monto::A}}, {"NPPAIVA", {'P', Monto::A}}, {"NPPADEU", {'P', Monto::A}},
        {"NPMVINT", {'C', Monto::A}},
    };
    return t;
}

void suma(const CobroPago& c, Importe& cobros, Importe& pagos)
{
    if (c.tipo == QLatin1String("C"))
        cobros += c.importe;
    else if (c.tipo == QLatin1String("P"))
        pagos += c.importe;
}

QDate inicioEjercicio() { return QDate(Ejercicio.toInt(), 1, 1); }
QDate finEjercicio() { return QDate(Ejercicio.toInt(), 12, 31); }

} // namespace

MovimientosCuenta::MovimientosCuenta(const QString& Codigo, const QString& Apertura, const QDate& Desde)
    : codigo_(Codigo),
      q_(RutaDatos, QStringLiteral("SELECT OPERACION, TESORERIA, TERCERO, IMPORTEA, IMPORTEB, FECHAA, "
                                   "DESCRIPCION FROM ASIENTOS WHERE TESORERIA = ? OR TERCERO = ? "
                                   "ORDER BY FECHAA, REGISTRO"))
{
    cobros = Importe::desdeTexto(Apertura.trimmed());
    q_.addBind(Codigo);
    q_.addBind(Codigo);
    q_.open();
    // A row without a date counts as earlier than every date.
    for (; !q_.eof() && (q_.isNull(5) || q_.asDate(5) < Desde); q_.next())
        suma(Lado(), cobros, pagos);
}

CobroPago ClasificaCobroPago(const QString& Operacion, Importe A, Importe B, Importe, Importe, Importe,
                             Importe)
{
    auto it = tablaCobrosPagos().constFind(Operacion);
    if (it == tablaCobrosPagos().constEnd())
        return {};
    Importe i = it->monto == Monto::A ? A : it->monto == Monto::B ? B : A + B;
    return {QString(QChar::fromLatin1(it->tipo)), i};
}

CobroPago LadoTesoreria(const QString& Cuenta, const QString& Operacion, const QString& Tesoreria,
                        const QString& Tercero, Importe A, Importe B)
{
    if (Operacion == QLatin1String("NPMVINT") && Tercero == Cuenta)
        return {QStringLiteral("P"), A};
    // A row found through its TERCERO alone is no movement of this account.
    if (Tesoreria != Cuenta)
        return {};
    return ClasificaCobroPago(Operacion, A, B);
}

SaldosTesoreria SaldoTesoreria(const QString& Codigo, const QString&, const QString& Apertura,
                               const QDate& Desde, const QDate& Hasta)
{
    MovimientosCuenta m(Codigo, Apertura, Desde);
    SaldosTesoreria r;
    r.anterior = m.cobros - m.pagos;
    for (; m.Antes(Hasta); m.Siguiente()) {
        suma(m.Lado(), r.cobros, r.pagos);
        Ui().procesaEventos();
    }
    return r;
}

SaldosTesoreria TotalesTesoreria()
{
    SaldosTesoreria t;
    db::Query q(RutaDatos, QStringLiteral("SELECT CODIGO, NOMBRE, DEBE FROM BANCOS ORDER BY CODIGO"));
    q.open();
    for (; !q.eof(); q.next()) {
        if (q.asString(0) == CuentaFormalizacion)
            continue;
        auto s = SaldoTesoreria(q.asString(0), q.asString(1), q.asString(2), inicioEjercicio(),
                                finEjercicio());
        t.anterior += s.anterior;
        t.cobros += s.cobros;
        t.pagos += s.pagos;
    }
    return t;
}

SaldosTesoreria TotalesFormalizacion()
{
    db::Query q(RutaDatos, QStringLiteral("SELECT NOMBRE, DEBE FROM BANCOS WHERE CODIGO = ?"));
    q.addBind(CuentaFormalizacion);
    q.open();
    if (q.eof())
        return {};
    return SaldoTesoreria(CuentaFormalizacion, q.asString(0), q.asString(1), inicioEjercicio(),
                          finEjercicio());
}
