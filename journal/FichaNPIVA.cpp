/*
 * Records the payment of VAT to the tax office or its refund, with Subtipo choosing between the
 * two. The reset proposes the outstanding balance as the amount, and the user may change it before
 * PuedoGrabar checks it. No account is asked for, since LlenaApunte derives it from the direction.
 */
#include "journal/FichaNPIVA.h"

#include "core/controls/EditCodigo.h"
#include "core/controls/Get.h"
#include "engine/Globales.h"
#include "core/forms/RegistroFormas.h"
#include "engine/SaldosNP.h"
#include "platform/values/Importe.h"
#include "platform/widgets/NumericEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

Precreado<TNPIVA> NPIVA;

namespace {
const bool registrada = RegistraFormaAsiento({
    17, QStringLiteral("NPIVA"), {"NPPAIVA", "NPINIVA"},
    [](PeticionFamilia& p) { AbreFormaAsiento(NPIVA.get(), p); },
});
} // namespace

TNPIVA::TNPIVA(QWidget* parent) : TFormaAsiento(parent)
{
    GrpIngreso = GrupoFechaImporte(this, Cuerpo(), QStringLiteral("Ingreso"), FechaLiquido, nLiquido);

    auto* tes = new QGroupBox(this);
    auto* gt = new QGridLayout(tes);
    nGetTesoreria = new TEditCodigo(TipoCodigo::Tesoreria, tes);
    ColocaCodigo(gt, 0, QStringLiteral("Tesorería:"), nGetTesoreria);
    Cuerpo()->addWidget(tes);
}

// An exact comparison without trimming: anything other than "G" is income.
bool TNPIVA::Pago() const { return Subtipo == QLatin1String("G"); }

void TNPIVA::IniciaControles()
{
    setWindowTitle(Pago() ? QStringLiteral("Pago del I.V.A.") : QStringLiteral("Ingreso del I.V.A."));
    FechaLiquido->SetText(QString());
    nGetTesoreria->Limpia();
    // The balance to settle, never negative; a change shows its stored
    // amount instead (loaded after this).
    const SaldosIVA s = SaldosCuentasIVA();
    // With nothing outstanding the proposal is zero, which PuedoGrabar then refuses because it
    // asks for a positive amount.
    nLiquido->setValue(Pago() ? s.acreedora : s.deudora);
}

void TNPIVA::RellenaDatos(const RegistroApunte& a)
{
    PonFechaEdit(FechaLiquido, a.FECHAA);
    nLiquido->setValueText(a.IMPORTEA);
    nGetTesoreria->PonCodigo(a.TESORERIA);
}

bool TNPIVA::PuedoGrabar()
{
    if (edDescripcion->text().trimmed().isEmpty())
        return Falla(edDescripcion);
    if (!FechaLibreDelEjercicio(FechaLiquido))
        return false;
    if (!ImporteConSigno(nLiquido, SignoImporte::Positivo))
        return false;
    if (!nGetTesoreria->Resuelto())
        return Falla(nGetTesoreria);
    return true;
}

void TNPIVA::LlenaApunte(RegistroApunte& a)
{
    a.OPERACION = Pago() ? "NPPAIVA" : "NPINIVA";
    // Income leaves TIPOPAGO as it arrived in the row.
    if (Pago())
        a.TIPOPAGO = Pagos;
    a.FECHAA = TextoFechaEdit(FechaLiquido);
    a.IMPORTEA = nLiquido->value().aTexto();
    a.TESORERIA = nGetTesoreria->text();
    // These are the accounts the NPLQIVA settlement posts to: a payment works against 4751 and a
    // refund against 4700, matching the balance proposed by IniciaControles.
    a.PARTIDA2 = Pago() ? "4751" : "4700";
}
