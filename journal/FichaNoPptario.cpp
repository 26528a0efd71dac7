/*
 * Lets the user enter or edit one non-budgetary receipt or payment, with Subtipo deciding which of
 * the two it is. The constructor builds the controls once; IniciaControles then blanks them,
 * RellenaDatos loads a stored record into them, PuedoGrabar checks them and LlenaApunte writes
 * them to the record. Loading and writing cover the same controls, so a control added to one of
 * the two belongs in the other as well.
 */
#include "journal/FichaNoPptario.h"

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

Precreado<TNoPresupuestario> NoPresupuestario;

namespace {
// The registration runs as the initializer of this constant, while NoPresupuestario.get() waits
// until the form is really opened. The name string has to match the familia text in
// TiposPredefinidos, which finds the form by it.
const bool registrada = RegistraFormaAsiento({
    14, QStringLiteral("NoPresupuestario"), {"NPGASTO", "NPINGRE"},
    [](PeticionFamilia& p) { AbreFormaAsiento(NoPresupuestario.get(), p); },
});
} // namespace

TNoPresupuestario::TNoPresupuestario(QWidget* parent) : TFormaAsiento(parent)
{
    auto* clas = new QGroupBox(this);
    auto* gc = new QGridLayout(clas);
    nGetConcepto = new TEditCodigo(TipoCodigo::ConceptoNP, clas);
    // The picker offers the accounts these entries move; any other typed
    // account that exists is taken all the same.
    nGetConcepto->Cuentas = {"4190", "4490", "4750", "4760", "5220", "5600", "5620", "5650"};
    ColocaCodigo(gc, 0, QStringLiteral("Concepto:"), nGetConcepto);
    nGetProyecto = new TEditCodigo(TipoCodigo::Proyecto, clas);
    ColocaCodigo(gc, 1, QStringLiteral("Proyecto:"), nGetProyecto);
    Cuerpo()->addWidget(clas);

    GrpLiquido = GrupoFechaImporte(this, Cuerpo(), QStringLiteral("Líquido"), FechaLiquido, nLiquido);
    auto* gl = static_cast<QGridLayout*>(GrpLiquido->layout());
    ColocaIva(gl, 2, GrpLiquido, nIva, CbIVA);
    GrupoTesorerias(this, Cuerpo(), nGetTercero, nGetTesoreria);

    // VAT typed with no rate takes the highest rate of the year (IVA3).
    AlSalir(nIva, [this] { CbIVA->AjustaA(nIva->value() > Importe(), 3); });
}

// The letter is compared untrimmed, and any value other than "G", an empty one included, makes the
// entry a receipt.
bool TNoPresupuestario::Pago() const { return Subtipo == QLatin1String("G"); }

void TNoPresupuestario::IniciaControles()
{
    setWindowTitle(Pago() ? QStringLiteral("Pago No Presupuestario") : QStringLiteral("Ingreso No Presupuestario"));
    CbIVA->Rellena();
    nGetConcepto->Limpia();
    nGetProyecto->Limpia();
    FechaLiquido->SetText(QString());
    nLiquido->setValue({});
    nIva->setValue({});
    nGetTercero->Limpia();
    nGetTesoreria->Limpia();
}

void TNoPresupuestario::RellenaDatos(const RegistroApunte& a)
{
    nGetConcepto->PonCodigo(a.PARTIDA2);
    nGetProyecto->PonCodigo(a.PROYECTO);
    PonFechaEdit(FechaLiquido, a.FECHAA);
    nLiquido->setValueText(a.IMPORTEA);
    nIva->setValueText(a.IMPORTEIVA);
    if (!a.TIPOIVA.isEmpty())
        CbIVA->PonTexto(a.TIPOIVA);
    nGetTercero->PonCodigo(a.TERCERO);
    nGetTesoreria->PonCodigo(a.TESORERIA);
}

bool TNoPresupuestario::PuedoGrabar()
{
    if (edDescripcion->text().trimmed().isEmpty())
        return Falla(edDescripcion);
    if (!nGetConcepto->Resuelto())
        return Falla(nGetConcepto);
    // The project is optional: a blank one passes, but a typed one has to resolve.
    if (nGetProyecto->Escrito() && !nGetProyecto->Resuelto())
        return Falla(nGetProyecto);
    if (!FechaLibreDelEjercicio(FechaLiquido))
        return false;
    if (!ImporteConSigno(nLiquido, SignoImporte::Positivo))
        return false;
    if (!IvaCoherente(nIva, CbIVA))
        return false;
    if (!nGetTercero->Resuelto())
        return Falla(nGetTercero);
    if (!nGetTesoreria->Resuelto())
        return Falla(nGetTesoreria);
    return true;
}

void TNoPresupuestario::LlenaApunte(RegistroApunte& a)
{
    a.OPERACION = Pago() ? "NPGASTO" : "NPINGRE";
    // Only a payment sets TIPOPAGO; for a receipt the record keeps what it already holds there.
    if (Pago())
        a.TIPOPAGO = Pagos;
    a.FECHAA = TextoFechaEdit(FechaLiquido);
    // The amount goes out with its VAT included. For a receipt of 121 with 21 of VAT, aplica in
    // journal/PrnLiquidacionNP.cpp credits 21 to "4770" and the remaining 100 to the account.
    a.IMPORTEA = nLiquido->value().aTexto();
    a.IMPORTEIVA = nIva->value().aTexto();
    a.TIPOIVA = CbIVA->Texto();
    a.TERCERO = nGetTercero->text();
    a.TESORERIA = nGetTesoreria->text();
    a.PROYECTO = nGetProyecto->text();
    // Seven characters at most, the same cut RecalculaSaldosNP makes when it reads PARTIDA2 back
    // as an account code.
    a.PARTIDA2 = nGetConcepto->text().trimmed().left(7);
}
