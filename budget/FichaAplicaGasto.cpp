/*
 * Edits the entry for the final application of an expense or of income, with one form class for
 * both. The constructor's gastos_ flag selects the titles, operation code, second account and
 * order of checks. RellenaDatos copies an entry into the controls and LlenaApunte copies them
 * back, so a field added to one normally belongs in the other; PuedoGrabar judges the controls in
 * between.
 */
#include "budget/FichaAplicaGasto.h"

#include "budget/FormaPresupuesto.h"
#include "core/controls/EditCodigo.h"
#include "core/controls/Get.h"
#include "engine/Globales.h"
#include "core/forms/RegistroFormas.h"
#include "platform/values/Importe.h"
#include "platform/widgets/NumericEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

Precreado<TAplicaGasto> AplicaGasto;
Precreado<TAplicaIngreso> AplicaIngreso;

namespace {
// The operation code given here has to match the one LlenaApunte writes for the same side.
const bool registradaGasto = RegistraFormaAsiento({
    7, QStringLiteral("AplicaGasto"), {"PCTEGAD"},
    [](PeticionFamilia& p) { AbreFormaAsiento(AplicaGasto.get(), p); },
});
const bool registradaIngreso = RegistraFormaAsiento({
    3, QStringLiteral("AplicaIngreso"), {"PCTEIAD"},
    [](PeticionFamilia& p) { AbreFormaAsiento(AplicaIngreso.get(), p); },
});
} // namespace

TFormaAplica::TFormaAplica(bool gastos, QWidget* parent) : TFormaAsiento(parent), gastos_(gastos)
{
    auto* g = new QGroupBox(this);
    auto* gl = new QGridLayout(g);
    Linea = new TEditPartida(gastos_, g);
    ColocaPartida(gl, 0, Linea);
    nGetProyecto = new TEditCodigo(TipoCodigo::Proyecto, g);
    ColocaCodigo(gl, 1, QStringLiteral("Proyecto:"), nGetProyecto);
    ColocaFechaImporte(gl, 2, g, FechaReconoc, nReconocido);
    nGetTercero = new TEditCodigo(TipoCodigo::Tercero, g);
    ColocaCodigo(gl, 4, QStringLiteral("Tercero:"), nGetTercero);
    ColocaIva(gl, 5, g, nIva, CbIVA, false);
    Cuerpo()->addWidget(g);
    // Leaving the VAT amount readjusts the combo to whether that amount is above zero, before
    // IvaCoherente compares the two on saving.
    AlSalir(nIva, [this] { CbIVA->AjustaA(nIva->value() > Importe(), gastos_ ? 3 : 2); });
}

void TFormaAplica::IniciaControles()
{
    setWindowTitle(gastos_ ? QStringLiteral("Aplicación Definitiva del Gasto")
                           : QStringLiteral("Aplicación Definitiva de Ingresos"));
    CbIVA->Rellena();
    Linea->Limpia();
    FechaReconoc->SetText(QString());
    nReconocido->setValue({});
    nIva->setValue({});
    nGetProyecto->Limpia();
    nGetTercero->Limpia();
}

void TFormaAplica::RellenaDatos(const RegistroApunte& a)
{
    Linea->PonClave(a.PARTIDA);
    nGetProyecto->PonCodigo(a.PROYECTO);
    PonFechaEdit(FechaReconoc, a.FECHAA);
    nReconocido->setValueText(a.IMPORTEA);
    PonDescuentos(a, nIva, CbIVA);
    nGetTercero->PonCodigo(a.TERCERO);
}

// Stops at the first control that fails. The third party is required, while the project may be
// blank but must resolve once something is written in it.
bool TFormaAplica::PuedoGrabar()
{
    if (edDescripcion->text().trimmed().isEmpty())
        return Falla(edDescripcion);
    if (!Linea->Resuelto())
        return Falla(Linea->nGetPartida);
    if (nGetProyecto->Escrito() && !nGetProyecto->Resuelto())
        return Falla(nGetProyecto);
    if (!FechaDelEjercicio(FechaReconoc))
        return false;
    // The two forms test the lock date and the amount in opposite order.
    const bool importeValido = nReconocido->value() > Importe();
    // With a zero amount on a locked date, the expense form complains of the date and the income
    // form of the amount. Merging the branches would change which message the user sees first.
    if (gastos_) {
        if (!FechaLibre(FechaReconoc))
            return false;
        if (!importeValido)
            return ImporteConSigno(nReconocido, SignoImporte::Positivo);
    } else {
        if (!importeValido)
            return ImporteConSigno(nReconocido, SignoImporte::Positivo);
        if (!FechaLibre(FechaReconoc))
            return false;
    }
    if (!IvaCoherente(nIva, CbIVA))
        return false;
    if (!nGetTercero->Resuelto())
        return Falla(nGetTercero);
    return true;
}

void TFormaAplica::LlenaApunte(RegistroApunte& a)
{
    a.PARTIDA = Linea->Clave();
    // OPERACION and PARTIDA2 depend only on the side; no control shows them, so RellenaDatos does
    // not read them.
    a.OPERACION = gastos_ ? "PCTEGAD" : "PCTEIAD";
    a.FECHAA = TextoFechaEdit(FechaReconoc);
    a.IMPORTEA = nReconocido->value().aTexto();
    LlenaDescuentos(a, nIva, CbIVA);
    a.TERCERO = nGetTercero->text();
    a.PROYECTO = nGetProyecto->text();
    a.PARTIDA2 = gastos_ ? "5550" : "5540";
}

QStringList TFormaAplica::PartidasVinculacion() const
{
    // Taken from Apunte, not from the Linea control, so a line just typed does not count until it
    // has been copied into the entry. Income gives an empty list.
    return gastos_ ? QStringList{Apunte.PARTIDA.texto()} : QStringList{};
}
