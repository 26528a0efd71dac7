/*
 * Records the non-budgetary side of a loan, money coming in or going out, with one form for both
 * directions. Subtipo decides the direction: it sets the title when the fields are reset, and the
 * operation code and payment type when the row is written. The base class must therefore hold the
 * right Subtipo before either step. In between, RellenaDatos loads a stored row and PuedoGrabar
 * checks the fields from top to bottom, stopping at the first one that fails.
 */
#include "journal/FichaNPDeuda.h"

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

Precreado<TNPDeuda> NPDeuda;

namespace {
const bool registrada = RegistraFormaAsiento({
    19, QStringLiteral("NPDeuda"), {"NPINDEU", "NPPADEU"},
    [](PeticionFamilia& p) { AbreFormaAsiento(NPDeuda.get(), p); },
});

// Only "G", with or without surrounding spaces, is a payment; any other value, an empty one
// included, is handled as income.
bool EsPago(const QString& subtipo) { return subtipo.trimmed() == QLatin1String("G"); }
} // namespace

TNPDeuda::TNPDeuda(QWidget* parent) : TFormaAsiento(parent)
{
    setWindowTitle(QStringLiteral("Ingreso/Pago Deuda No Pptario"));

    auto* clas = new QGroupBox(this);
    auto* gc = new QGridLayout(clas);
    nGetConcepto = new TEditCodigo(TipoCodigo::ConceptoNP, clas);
    // The picker offers the usual debt accounts; any account may be typed.
    nGetConcepto->Cuentas = {QStringLiteral("5220"), QStringLiteral("5600"), QStringLiteral("4190")};
    ColocaCodigo(gc, 0, QStringLiteral("Concepto:"), nGetConcepto);
    nGetProyecto = new TEditCodigo(TipoCodigo::Proyecto, clas);
    ColocaCodigo(gc, 1, QStringLiteral("Proyecto:"), nGetProyecto);
    nGetDeuda = new TEditCodigo(TipoCodigo::Deuda, clas);
    ColocaCodigo(gc, 2, QStringLiteral("Deuda:"), nGetDeuda);
    Cuerpo()->addWidget(clas);

    GrupoFechaImporte(this, Cuerpo(), QStringLiteral("Líquido"), FechaLiquido, nLiquido);

    GrupoTesorerias(this, Cuerpo(), nGetTercero, nGetTesoreria);
}

void TNPDeuda::IniciaControles()
{
    // Set on each reset and not just in the constructor, since the same form object serves both
    // directions.
    setWindowTitle(EsPago(Subtipo) ? QStringLiteral("Pago No Presupuestario de Operación de Deuda")
                                   : QStringLiteral("Ingreso No Presupuestario de Operación de Deuda"));
    for (TEditCodigo* c : {nGetConcepto, nGetProyecto, nGetDeuda, nGetTercero, nGetTesoreria})
        c->Limpia();
    FechaLiquido->SetText(QString());
    nLiquido->setValue({});
}

void TNPDeuda::RellenaDatos(const RegistroApunte& a)
{
    // Reads back the columns LlenaApunte fills from fields. OPERACION and TIPOPAGO are left out
    // because they are worked out again from Subtipo.
    nGetConcepto->PonCodigo(a.PARTIDA2);
    nGetProyecto->PonCodigo(a.PROYECTO);
    nGetDeuda->PonCodigo(a.DEUDA);
    PonFechaEdit(FechaLiquido, a.FECHAA);
    nLiquido->setValueText(a.IMPORTEA);
    nGetTercero->PonCodigo(a.TERCERO);
    nGetTesoreria->PonCodigo(a.TESORERIA);
}

bool TNPDeuda::PuedoGrabar()
{
    if (edDescripcion->text().trimmed().isEmpty())
        return Falla(edDescripcion);
    if (!nGetConcepto->Resuelto())
        return Falla(nGetConcepto);
    // The project is optional: blank passes, but a code that was typed must exist. Concept, loan,
    // third party and treasury account have no such way out and must resolve.
    if (nGetProyecto->Escrito() && !nGetProyecto->Resuelto())
        return Falla(nGetProyecto);
    if (!nGetDeuda->Resuelto())
        return Falla(nGetDeuda);
    if (!FechaLibreDelEjercicio(FechaLiquido))
        return false;
    if (!ImporteConSigno(nLiquido, SignoImporte::Positivo))
        return false;
    if (!nGetTercero->Resuelto())
        return Falla(nGetTercero);
    if (!nGetTesoreria->Resuelto())
        return Falla(nGetTesoreria);
    return true;
}

void TNPDeuda::LlenaApunte(RegistroApunte& a)
{
    const bool pago = EsPago(Subtipo);
    a.OPERACION = pago ? "NPPADEU" : "NPINDEU";
    // Written in both directions, so income clears whatever payment type the row held before.
    a.TIPOPAGO = pago ? Pagos : QString();
    a.FECHAA = TextoFechaEdit(FechaLiquido);
    a.IMPORTEA = nLiquido->value().aTexto();
    a.TERCERO = nGetTercero->text();
    a.TESORERIA = nGetTesoreria->text();
    a.PROYECTO = nGetProyecto->text();
    a.DEUDA = nGetDeuda->text();
    a.PARTIDA2 = nGetConcepto->text().trimmed();
}
