/*
 * Enters a debt payment or its reversal, both through the same form, with Subtipo telling them
 * apart. IniciaControles() empties the controls, RellenaDatos() loads them from an entry,
 * PuedoGrabar() validates them and LlenaApunte() writes them to an entry. Amortisation and
 * interest are two parallel lines, each pairing a budget line with an amount; one of them may be
 * left empty, but not both. The total is worked out for display and is not written by
 * LlenaApunte().
 */
#include "journal/FichaGastoDeuda.h"

#include "core/controls/EditCodigo.h"
#include "core/controls/Get.h"
#include "engine/Globales.h"
#include "core/forms/RegistroFormas.h"
#include "platform/values/Importe.h"
#include "platform/widgets/NumericEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

Precreado<TPagoDeuda> PagoDeuda;

namespace {
// Both operation codes open the same form object, so whatever differs between them has to be set
// again on each use.
const bool registrada = RegistraFormaAsiento({
    6, QStringLiteral("PagoDeuda"), {"PCTEGPD", "PCTEGRD"},
    [](PeticionFamilia& p) { AbreFormaAsiento(PagoDeuda.get(), p); },
});

// A subtype other than "R", an empty one included, is treated as a payment.
bool EsReintegro(const QString& subtipo) { return subtipo.trimmed() == QLatin1String("R"); }
} // namespace

TPagoDeuda::TPagoDeuda(QWidget* parent) : TFormaAsiento(parent)
{
    setWindowTitle(QStringLiteral("Pago de Préstamos y Operaciones de Deuda"));

    auto* desc = new QGroupBox(this);
    auto* gd = new QGridLayout(desc);
    nGetProyecto = new TEditCodigo(TipoCodigo::Proyecto, desc);
    ColocaCodigo(gd, 0, QStringLiteral("Proyecto:"), nGetProyecto);
    nGetDeuda = new TEditCodigo(TipoCodigo::Deuda, desc);
    ColocaCodigo(gd, 1, QStringLiteral("Deuda:"), nGetDeuda);
    Cuerpo()->addWidget(desc);

    auto* lineas = new QGroupBox(this);
    auto* gl = new QGridLayout(lineas);
    LineaA = new TEditPartida(true, lineas);
    ColocaPartida(gl, 0, LineaA, QStringLiteral("Amortización:"));
    nAmortizacion = NuevoImporte(lineas);
    gl->addWidget(nAmortizacion, 0, 4);
    LineaI = new TEditPartida(true, lineas);
    ColocaPartida(gl, 1, LineaI, QStringLiteral("Intereses: "));
    nInteres = NuevoImporte(lineas);
    gl->addWidget(nInteres, 1, 4);
    Cuerpo()->addWidget(lineas);

    auto* deuda = new QGroupBox(this);
    auto* gf = new QGridLayout(deuda);
    gf->addWidget(new QLabel(QStringLiteral("Fecha:"), deuda), 0, 0);
    Fecha = new TGetDate(deuda);
    gf->addWidget(Fecha, 0, 1);
    gf->addWidget(new QLabel(QStringLiteral("Importe"), deuda), 0, 2);
    Total = NuevoImporte(deuda);
    Total->setEnabled(false);
    gf->addWidget(Total, 0, 3);
    Cuerpo()->addWidget(deuda);

    // The third-party and treasury controls are not created above: this call supplies both
    // pointers, which the methods below use.
    GrupoTesorerias(this, Cuerpo(), nGetTercero, nGetTesoreria);

    // Both amounts share one handler because the total needs the two values: 1000 and 50 give
    // 1050.
    AlSalir(nAmortizacion, [this] { nAmortizacionExit(); });
    AlSalir(nInteres, [this] { nAmortizacionExit(); });
}

void TPagoDeuda::nAmortizacionExit() { Total->setValue(nAmortizacion->value() + nInteres->value()); }

void TPagoDeuda::IniciaControles()
{
    // The title set by the constructor is not enough, since the previous use may have been the
    // other operation.
    setWindowTitle(EsReintegro(Subtipo) ? QStringLiteral("Reintegro de Pago de Préstamos y Operaciones de Deuda")
                                        : QStringLiteral("Pago de Préstamos y Operaciones de Deuda"));
    LineaA->Limpia();
    LineaI->Limpia();
    Fecha->SetText(QString());
    nAmortizacion->setValue({});
    nInteres->setValue({});
    Total->setValue({});
    for (TEditCodigo* c : {nGetProyecto, nGetDeuda, nGetTercero, nGetTesoreria})
        c->Limpia();
}

void TPagoDeuda::RellenaDatos(const RegistroApunte& a)
{
    nGetProyecto->PonCodigo(a.PROYECTO);
    nGetDeuda->PonCodigo(a.DEUDA);
    PonFechaEdit(Fecha, a.FECHAA);
    LineaA->PonClave(a.PARTIDA);
    nAmortizacion->setValueText(a.IMPORTEA);
    LineaI->PonClave(a.PARTIDA2);
    nInteres->setValueText(a.IMPORTEB);
    nGetTercero->PonCodigo(a.TERCERO);
    nGetTesoreria->PonCodigo(a.TESORERIA);
    // The amounts were set from code, without the user leaving a field, so the total is brought up
    // to date explicitly.
    nAmortizacionExit();
}

bool TPagoDeuda::PuedoGrabar()
{
    if (edDescripcion->text().trimmed().isEmpty())
        return Falla(edDescripcion);
    if (!nGetDeuda->Resuelto())
        return Falla(nGetDeuda);
    // One resolved line is enough: a payment may be all amortisation or all interest.
    if (!LineaA->Resuelto() && !LineaI->Resuelto())
        return Falla(LineaA->nGetPartida);
    // The project is optional: left blank it passes, but once written it must resolve.
    if (nGetProyecto->Escrito() && !nGetProyecto->Resuelto())
        return Falla(nGetProyecto);
    if (!FechaLibreDelEjercicio(Fecha))
        return false;
    // Zero is accepted at this point because an unused line has no amount; the loop below demands
    // one where the line is in use.
    if (!ImporteConSigno(nAmortizacion, SignoImporte::NoNegativo) || !ImporteConSigno(nInteres, SignoImporte::NoNegativo))
        return false;
    // A line carries its amount: a resolved line needs one, and an amount
    // on a line that did not resolve would be paid from no budget line.
    const struct { TEditPartida* linea; NumericEdit* importe; } lados[] = {
        {LineaA, nAmortizacion}, {LineaI, nInteres}};
    // With amortisation resolved at 1000 and interest blank at 0, both sides pass. A resolved line
    // at 0 is refused for its amount, and 50 beside an unresolved line is refused at its budget
    // line.
    for (const auto& l : lados) {
        if (l.linea->Resuelto() && !ImporteConSigno(l.importe, SignoImporte::NoCero))
            return false;
        if (!l.linea->Resuelto() && !l.importe->value().esCero())
            return Falla(l.linea->nGetPartida);
    }
    if (!nGetTercero->Resuelto())
        return Falla(nGetTercero);
    if (!nGetTesoreria->Resuelto())
        return Falla(nGetTesoreria);
    return true;
}

void TPagoDeuda::LlenaApunte(RegistroApunte& a)
{
    // An unresolved line leaves the field as it came in the entry instead of writing a partly
    // typed key.
    if (LineaA->Resuelto())
        a.PARTIDA = LineaA->Clave();
    const bool reintegro = EsReintegro(Subtipo);
    a.OPERACION = reintegro ? "PCTEGRD" : "PCTEGPD";
    // Only a payment carries a payment type; a reversal leaves it blank.
    a.TIPOPAGO = reintegro ? QString() : Pagos;
    a.FECHAA = TextoFechaEdit(Fecha);
    a.IMPORTEA = nAmortizacion->value().aTexto();
    a.IMPORTEB = nInteres->value().aTexto();
    a.TERCERO = nGetTercero->text();
    a.PROYECTO = nGetProyecto->text();
    a.DEUDA = nGetDeuda->text();
    a.TESORERIA = nGetTesoreria->text();
    if (LineaI->Resuelto())
        a.PARTIDA2 = LineaI->Clave();
}

QStringList TPagoDeuda::PartidasVinculacion() const
{
    // A line left empty has no binding level to check.
    QStringList l;
    // The keys come from Apunte and not from the controls, so they reflect the entry as last
    // filled. If both lines use the same key it appears twice in the result.
    for (const QString& p : {Apunte.PARTIDA.texto(), Apunte.PARTIDA2.texto()})
        if (!p.trimmed().isEmpty())
            l << p;
    return l;
}
