#include "engine/Tesoreria.h"

#include "engine/Globales.h"
#include "engine/RecorridoDiario.h"
#include "engine/Ui.h"

namespace {

enum class Monto { A, B, AmasB };
struct Clase {
    char tipo;
    Monto monto;
};

constexpr quint64 kMovimientoInterno = ClaveOperacion("NPMVINT");

// The codes that move a treasury account; tipo 0 for any other.
Clase ClaseDe(quint64 codigo)
{
    switch (codigo) {
    case ClaveOperacion("PCTEGPO"): case ClaveOperacion("PCTEGRP"): case ClaveOperacion("PCTEGAM"):
    case ClaveOperacion("PCTEIDP"): case ClaveOperacion("PCTEIDV"):
        return {'P', Monto::B};
    case ClaveOperacion("PCTEGRE"): case ClaveOperacion("PCTEICD"): case ClaveOperacion("PCTEIRC"):
    case ClaveOperacion("PCTEIAM"):
        return {'C', Monto::B};
    case ClaveOperacion("PCTEGPD"): return {'P', Monto::AmasB};
    case ClaveOperacion("PCTEGRD"): return {'C', Monto::AmasB};
    case ClaveOperacion("PCDOGPO"): case ClaveOperacion("PCDOIDE"): case ClaveOperacion("NPGPAAF"):
    case ClaveOperacion("NPGASTO"): case ClaveOperacion("NPPAIVA"): case ClaveOperacion("NPPADEU"):
        return {'P', Monto::A};
    case ClaveOperacion("PCDOIRD"): case ClaveOperacion("NPGPARF"): case ClaveOperacion("NPIPAIF"):
    case ClaveOperacion("NPINGRE"): case ClaveOperacion("NPINIVA"): case ClaveOperacion("NPINDEU"):
    case ClaveOperacion("NPMVINT"):
        return {'C', Monto::A};
    default: return {0, Monto::A};
    }
}

// A class in one byte, for RepartoPorCodigo: 0 none, then tipo and monto.
quint8 Codifica(Clase c) { return c.tipo ? quint8(1 + (c.tipo == 'P' ? 3 : 0) + int(c.monto)) : 0; }
Clase Descodifica(quint8 k) { return {k > 3 ? 'P' : 'C', Monto((k - 1) % 3)}; }

// The amount a class takes, read only when asked.
template <class A, class B>
Importe ImporteDe(Monto m, A&& importeA, B&& importeB)
{
    return m == Monto::A ? importeA() : m == Monto::B ? importeB() : importeA() + importeB();
}

CobroPago Clasifica(quint64 codigo, Importe A, Importe B)
{
    const Clase c = ClaseDe(codigo);
    if (!c.tipo)
        return {};
    return {c.tipo == 'C' ? QStringLiteral("C") : QStringLiteral("P"),
            ImporteDe(c.monto, [&] { return A; }, [&] { return B; })};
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
                     [&] { return Clasifica(ClaveOperacionUtf8(q_.asUtf8(0)), a, b); });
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
    return Clasifica(ClaveOperacionTexto(Operacion), A, B);
}

CobroPago LadoTesoreria(const QString& Cuenta, const QString& Operacion, const QString& Tesoreria,
                        const QString& Tercero, Importe A, Importe B)
{
    const quint64 codigo = ClaveOperacionTexto(Operacion);
    return ReglaLado(codigo == kMovimientoInterno && Tercero == Cuenta, Tesoreria == Cuenta,
                     [&] { return A; }, [&] { return Clasifica(codigo, A, B); });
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
        indice_.emplace(codigo.toStdString(), qsizetype(cuentas_.size()));
        Saldo c{formalizacion, {}};
        c.s.anterior = Importe::desdeTexto(q.asString(1).trimmed());
        cuentas_.push_back(c);
    }
}

void SumaTesoreria::Anota(char tipo, Importe importe, Saldo& cuenta, bool antes)
{
    SaldosTesoreria& t = cuenta.s;
    if (tipo == 'C')
        (antes ? t.anterior : t.cobros) += importe;
    else if (antes)
        t.anterior -= importe;
    else
        t.pagos += importe;
}

SumaTesoreria::Saldo* SumaTesoreria::busca(QByteArrayView codigo)
{
    const auto it = indice_.find(VistaUtf8(codigo));
    return it == indice_.end() ? nullptr : &cuentas_[size_t(it->second)];
}

quint8 SumaTesoreria::Clase(quint64 Codigo) { return Codifica(ClaseDe(Codigo)); }

void SumaTesoreria::Suma(const ApunteDiario& a)
{
    // A code that moves no treasury is no movement of any account.
    if (const quint8 c = Clase(a.Codigo()))
        Suma(a, c);
}

void SumaTesoreria::Suma(const ApunteDiario& a, quint8 Clase)
{
    // LadoTesoreria's rule on the row's keys.
    const auto clase = Descodifica(Clase);
    const QByteArrayView tesoreria = a.TesoreriaUtf8();
    Saldo* porTesoreria = tesoreria.isEmpty() ? nullptr : busca(tesoreria);
    // Through its TERCERO only an internal movement moves an account; a row
    // naming one account in both columns is one row of that account.
    const bool interno = a.Codigo() == kMovimientoInterno;
    Saldo* porTercero = nullptr;
    bool recibido = false;   // TERCERO names the row's own account
    if (interno) {
        const QByteArrayView tercero = a.TerceroUtf8();
        recibido = tercero == tesoreria;
        if (!tercero.isEmpty() && !recibido)
            porTercero = busca(tercero);
    }
    if (!porTesoreria && !porTercero)
        return;
    const QDate f = a.Fecha();
    if (f.isValid() && f > hasta_)
        return;
    const bool antes = !f.isValid() || f < desde_;
    // An internal transfer received pays IMPORTEA out of the account.
    if (porTesoreria) {
        if (recibido)
            Anota('P', a.A(), *porTesoreria, antes);
        else
            Anota(clase.tipo, ImporteDe(clase.monto, [&] { return a.A(); }, [&] { return a.B(); }),
                  *porTesoreria, antes);
    }
    if (porTercero)
        Anota('P', a.A(), *porTercero, antes);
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
    const auto it = indice_.find(Codigo.toStdString());
    return it == indice_.end() ? SaldosTesoreria() : cuentas_[size_t(it->second)].s;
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
