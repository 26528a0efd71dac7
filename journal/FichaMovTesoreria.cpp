/*
 * Enters a transfer between two treasury accounts as a single journal row. The form plugs into
 * TFormaAsiento, whose overrides here blank the fields, load a stored row, check the input and
 * write the row back. RellenaDatos and LlenaApunte must stay mirror images, or a row reopened for
 * change would be saved with its values in other columns.
 */
#include "journal/FichaMovTesoreria.h"

#include "core/controls/EditCodigo.h"
#include "core/controls/Get.h"
#include "core/forms/RegistroFormas.h"
#include "platform/values/Importe.h"
#include "platform/widgets/NumericEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

Precreado<TMovTesoreria> MovTesoreria;

namespace {
// The constant exists for its initialiser, which registers the form at program start under its
// operation code. The lambda fetches the form only when a request arrives.
const bool registrada = RegistraFormaAsiento({
    18, QStringLiteral("MovTesoreria"), {"NPMVINT"},
    [](PeticionFamilia& p) { AbreFormaAsiento(MovTesoreria.get(), p); },
});
} // namespace

TMovTesoreria::TMovTesoreria(QWidget* parent) : TFormaAsiento(parent)
{
    setWindowTitle(QStringLiteral("Movimiento interno de Tesorería"));
    GrupoFechaImporte(this, Cuerpo(), QStringLiteral("Importe"), FechaLiquido, nLiquido);

    auto* tes = new QGroupBox(this);
    auto* gt = new QGridLayout(tes);
    nGetSalida = new TEditCodigo(TipoCodigo::Tesoreria, tes);
    ColocaCodigo(gt, 0, QStringLiteral("Salida:"), nGetSalida);
    nGetTesoreria = new TEditCodigo(TipoCodigo::Tesoreria, tes);
    ColocaCodigo(gt, 1, QStringLiteral("Entrada:"), nGetTesoreria);
    Cuerpo()->addWidget(tes);
}

void TMovTesoreria::IniciaControles()
{
    FechaLiquido->SetText(QString());
    nLiquido->setValue({});
    nGetSalida->Limpia();
    nGetTesoreria->Limpia();
}

void TMovTesoreria::RellenaDatos(const RegistroApunte& a)
{
    PonFechaEdit(FechaLiquido, a.FECHAA);
    nLiquido->setValueText(a.IMPORTEA);
    nGetSalida->PonCodigo(a.TERCERO);
    nGetTesoreria->PonCodigo(a.TESORERIA);
}

bool TMovTesoreria::PuedoGrabar()
{
    if (edDescripcion->text().trimmed().isEmpty())
        return Falla(edDescripcion);
    if (!FechaLibreDelEjercicio(FechaLiquido))
        return false;
    if (!ImporteConSigno(nLiquido, SignoImporte::Positivo))
        return false;
    // Both accounts have to be resolved before their names are compared below; two blank names
    // would count as equal.
    if (!nGetSalida->Resuelto())
        return Falla(nGetSalida);
    if (!nGetTesoreria->Resuelto())
        return Falla(nGetTesoreria);
    // Compared by the names shown, so the same account on both sides is
    // refused, and so are two accounts that share a name.
    if (nGetSalida->Nombre->text().trimmed() == nGetTesoreria->Nombre->text().trimmed())
        return Falla(nGetSalida, QStringLiteral("La tesorería de salida y la de entrada han de ser cuentas distintas, de "
                                                  "nombres distintos."));
    return true;
}

void TMovTesoreria::LlenaApunte(RegistroApunte& a)
{
    a.OPERACION = "NPMVINT";
    a.FECHAA = TextoFechaEdit(FechaLiquido);
    a.IMPORTEA = nLiquido->value().aTexto();
    a.TERCERO = nGetSalida->text();
    a.TESORERIA = nGetTesoreria->text();
    // The account is a constant of this operation, so the form has no field for it and
    // RellenaDatos does not read it back.
    a.PARTIDA2 = "5780";
}
