/*
 * Lets the user enter or edit a correction to the balance of one non-budgetary account. There is a
 * single kind, so title and operation code are fixed and Subtipo plays no part. When the balances
 * are rebuilt, aplica adds the stored amount to the account's corrections, leaving its charges and
 * credits alone.
 */
#include "journal/FichaNoPptarioMS.h"

#include "core/controls/EditCodigo.h"
#include "core/controls/Get.h"
#include "core/forms/RegistroFormas.h"
#include "platform/values/Importe.h"
#include "platform/widgets/NumericEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

Precreado<TNoPresupuestarioMS> NoPresupuestarioMS;

namespace {
const bool registrada = RegistraFormaAsiento({
    15, QStringLiteral("NoPresupuestarioMS"), {"NPMODIF"},
    [](PeticionFamilia& p) { AbreFormaAsiento(NoPresupuestarioMS.get(), p); },
});
} // namespace

TNoPresupuestarioMS::TNoPresupuestarioMS(QWidget* parent) : TFormaAsiento(parent)
{
    setWindowTitle(QStringLiteral("Modificación de Saldos No Presupuestarios"));
    auto* clas = new QGroupBox(this);
    auto* gc = new QGridLayout(clas);
    // Every account may be corrected: the picker offers them all.
    nGetConcepto = new TEditCodigo(TipoCodigo::ConceptoNP, clas);
    ColocaCodigo(gc, 0, QStringLiteral("Concepto:"), nGetConcepto);
    Cuerpo()->addWidget(clas);

    // The helper creates both controls and hands them back through the last two arguments; the
    // methods below rely on them being set.
    GrupoFechaImporte(this, Cuerpo(), QStringLiteral("Modificación"), FechaLiquido, nLiquido);

    auto* ter = new QGroupBox(this);
    auto* gt = new QGridLayout(ter);
    nGetTercero = new TEditCodigo(TipoCodigo::Tercero, ter);
    ColocaCodigo(gt, 0, QStringLiteral("Tercero:"), nGetTercero);
    Cuerpo()->addWidget(ter);
}

void TNoPresupuestarioMS::IniciaControles()
{
    nGetConcepto->Limpia();
    FechaLiquido->SetText(QString());
    nLiquido->setValue({});
    nGetTercero->Limpia();
}

void TNoPresupuestarioMS::RellenaDatos(const RegistroApunte& a)
{
    nGetConcepto->PonCodigo(a.PARTIDA2);
    PonFechaEdit(FechaLiquido, a.FECHAA);
    nLiquido->setValueText(a.IMPORTEA);
    nGetTercero->PonCodigo(a.TERCERO);
}

bool TNoPresupuestarioMS::PuedoGrabar()
{
    if (edDescripcion->text().trimmed().isEmpty())
        return Falla(edDescripcion);
    if (!nGetConcepto->Resuelto())
        return Falla(nGetConcepto);
    if (!FechaLibreDelEjercicio(FechaLiquido))
        return false;
    // The sign is kept all the way to the balance: -50 here lowers the account's corrections by
    // 50.
    if (!ImporteConSigno(nLiquido, SignoImporte::NoCero))
        return false;
    // A third party is required even though no money moves.
    if (!nGetTercero->Resuelto())
        return Falla(nGetTercero);
    return true;
}

void TNoPresupuestarioMS::LlenaApunte(RegistroApunte& a)
{
    a.OPERACION = "NPMODIF";
    a.FECHAA = TextoFechaEdit(FechaLiquido);
    a.IMPORTEA = nLiquido->value().aTexto();
    a.TERCERO = nGetTercero->text();
    // This code selects the account whose corrections change, cut to the seven characters that
    // RecalculaSaldosNP compares.
    a.PARTIDA2 = nGetConcepto->text().trimmed().left(7);
}
