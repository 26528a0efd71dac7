#include "engine/Tesoreria.h"

#include "engine/Globales.h"
#include "engine/RecorridoDiario.h"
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

// The rule of LadoTesoreria, on what the row's codes say of the account:
// an internal transfer it received counts IMPORTEA (`importeA`) as a
// payment; a row found through its TERCERO alone is no movement of it; any
// other row of it is classed by its code (`propia`).
template <class A, class Propia>
CobroPago ReglaLado(bool traspasoRecibido, bool deLaCuenta, A&& importeA, Propia&& propia)
{
    if (traspasoRecibido)
        return {QStringLiteral("P"), importeA()};
    if (!deLaCuenta)
        return {};
    return propia();
}

// LadoTesoreria of a journal row read on demand: only the amount its rule
// takes is read.
CobroPago LadoDe(const QString& cuenta, const QString& tesoreria, const ApunteDiario& a)
{
    const QString& op = a.Operacion();
    return ReglaLado(op == QLatin1String("NPMVINT") && a.Tercero() == cuenta, tesoreria == cuenta,
                     [&] { return a.A(); }, [&]() -> CobroPago {
        auto it = tablaCobrosPagos().constFind(op);
        if (it == tablaCobrosPagos().constEnd())
            return {};
        const Importe i = it->monto == Monto::A ? a.A() : it->monto == Monto::B ? a.B() : a.A() + a.B();
        return {it->tipo == 'C' ? QStringLiteral("C") : QStringLiteral("P"), i};
    });
}

QDate inicioEjercicio() { return QDate(Ejercicio.toInt(), 1, 1); }
QDate finEjercicio() { return QDate(Ejercicio.toInt(), 12, 31); }

} // namespace

CobroPago MovimientosCuenta::Lado() const
{
    // Both amounts are read first, as LadoTesoreria's caller reads them: a
    // bad one stops the book naming its entry, whatever the row is.
    const Importe a = q_.asImporte(3), b = q_.asImporte(4);
    // The codes compared as stored, without a text each: each view is used
    // before the next is taken.
    const bool traspasoRecibido = q_.asUtf8(0) == QByteArrayView("NPMVINT") && q_.asUtf8(2) == codigoUtf8_;
    const bool deLaCuenta = q_.asUtf8(1) == codigoUtf8_;
    return ReglaLado(traspasoRecibido, deLaCuenta, [&] { return a; },
                     [&] { return ClasificaCobroPago(q_.asString(0), a, b); });
}

MovimientosCuenta::MovimientosCuenta(const QString& Codigo, const QString& Apertura, const QDate& Desde)
    : codigoUtf8_(Codigo.toUtf8()),
      lectura_(RutaDatos, QStringLiteral("ASIENTOS.DB")),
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
    return {it->tipo == 'C' ? QStringLiteral("C") : QStringLiteral("P"), i};
}

CobroPago LadoTesoreria(const QString& Cuenta, const QString& Operacion, const QString& Tesoreria,
                        const QString& Tercero, Importe A, Importe B)
{
    return ReglaLado(Operacion == QLatin1String("NPMVINT") && Tercero == Cuenta, Tesoreria == Cuenta,
                     [&] { return A; }, [&] { return ClasificaCobroPago(Operacion, A, B); });
}

SaldosTesoreria SaldoTesoreria(const QString& Codigo, const QString&, const QString& Apertura,
                               const QDate& Desde, const QDate& Hasta)
{
    SaldosTesoreria r;
    Importe cobros = Importe::desdeTexto(Apertura.trimmed()), pagos;
    // Sums need no order: the account's rows as its two indexes give them.
    db::Query q(RutaDatos, QStringLiteral("SELECT OPERACION, TESORERIA, TERCERO, IMPORTEA, IMPORTEB, FECHAA "
                                          "FROM ASIENTOS WHERE TESORERIA = ? OR TERCERO = ?"));
    q.addBind(Codigo);
    q.addBind(Codigo);
    for (q.open(); !q.eof(); q.next()) {
        // A row without a date counts as earlier than every date.
        const QDate f = q.isNull(5) ? QDate() : q.asDate(5);
        if (f.isValid() && f > Hasta)
            continue;
        const CobroPago c = LadoTesoreria(Codigo, q.asString(0), q.asString(1), q.asString(2), q.asImporte(3),
                                          q.asImporte(4));
        if (!f.isValid() || f < Desde) {
            suma(c, cobros, pagos);
        } else {
            suma(c, r.cobros, r.pagos);
            // The windows stay alive over the rows of the period.
            Ui().procesaEventos();
        }
    }
    r.anterior = cobros - pagos;
    return r;
}

SumaTesoreria::SumaTesoreria(bool ConFormalizacion) : desde_(inicioEjercicio()), hasta_(finEjercicio())
{
    db::Query q(RutaDatos, QStringLiteral("SELECT CODIGO, DEBE FROM BANCOS ORDER BY CODIGO"));
    for (q.open(); !q.eof(); q.next()) {
        const QString codigo = q.asString(0);
        const bool formalizacion = codigo == CuentaFormalizacion;
        if (formalizacion && !ConFormalizacion)
            continue;
        indice_.insert(codigo, qsizetype(cuentas_.size()));
        Saldo c{formalizacion, {}};
        c.s.anterior = Importe::desdeTexto(q.asString(1).trimmed());
        cuentas_.push_back(c);
    }
}

void SumaTesoreria::Anota(const CobroPago& c, Saldo& cuenta, bool antes)
{
    SaldosTesoreria& t = cuenta.s;
    if (c.tipo == QLatin1String("C")) {
        if (antes)
            t.anterior += c.importe;
        else
            t.cobros += c.importe;
    } else if (c.tipo == QLatin1String("P")) {
        if (antes)
            t.anterior -= c.importe;
        else
            t.pagos += c.importe;
    }
}

void SumaTesoreria::Suma(const ApunteDiario& a)
{
    const QString& tesoreria = a.Tesoreria();
    const auto fin = indice_.constEnd();
    const auto porTesoreria = tesoreria.isEmpty() ? fin : indice_.constFind(tesoreria);
    // Through its TERCERO only an internal movement moves an account; a row
    // naming one account in both columns is one row of that account.
    auto porTercero = fin;
    if (a.Operacion() == QLatin1String("NPMVINT")) {
        const QString& tercero = a.Tercero();
        if (!tercero.isEmpty() && tercero != tesoreria)
            porTercero = indice_.constFind(tercero);
    }
    if (porTesoreria == fin && porTercero == fin)
        return;
    const QDate f = a.Fecha();
    if (f.isValid() && f > hasta_)
        return;
    const bool antes = !f.isValid() || f < desde_;
    if (porTesoreria != fin)
        Anota(LadoDe(tesoreria, tesoreria, a), cuentas_[size_t(porTesoreria.value())], antes);
    if (porTercero != fin)
        Anota(LadoDe(a.Tercero(), tesoreria, a), cuentas_[size_t(porTercero.value())], antes);
}

SaldosTesoreria SumaTesoreria::total(bool formalizacion) const
{
    SaldosTesoreria t;
    for (const Saldo& c : cuentas_)
        if (c.formalizacion == formalizacion) {
            t.anterior += c.s.anterior;
            t.cobros += c.s.cobros;
            t.pagos += c.s.pagos;
        }
    return t;
}

SaldosTesoreria SumaTesoreria::Cuenta(const QString& Codigo) const
{
    const auto it = indice_.constFind(Codigo);
    return it == indice_.constEnd() ? SaldosTesoreria() : cuentas_[size_t(it.value())].s;
}

SaldosTesoreria TotalesTesoreria()
{
    SumaTesoreria s(false);
    RecorreDiario(RutaDatos, {}, [&](const ApunteDiario& a) { s.Suma(a); });
    return s.Cuentas();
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
