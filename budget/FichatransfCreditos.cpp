/*
 * Edits a credit transfer between two expense lines, kept in one entry with the giving line in
 * PARTIDA and the receiving line in PARTIDA2. The form handles the two lines and their forecasts,
 * while the fields shared with other credit modifications are placed, cleared, loaded, checked and
 * saved by the inherited "Comunes" methods.
 */
#include "budget/FichatransfCreditos.h"

#include "core/controls/EditCodigo.h"
#include "core/forms/RegistroFormas.h"
#include "platform/widgets/NumericEdit.h"

#include <QGridLayout>
#include <QGroupBox>

Precreado<TTransfercredito> Transfercredito;

namespace {
// MCTRFCR must match the operation that LlenaApunte writes.
const bool registrada = RegistraFormaAsiento({
    11, QStringLiteral("Transfercredito"), {"MCTRFCR"},
    [](PeticionFamilia& p) { AbreFormaModificacion(Transfercredito.get(), p); },
});
} // namespace

TTransfercredito::TTransfercredito(QWidget* parent) : TFormaModificacion(parent)
{
    setWindowTitle(QStringLiteral("Transferencias de Créditos"));
    auto* g = new QGroupBox(this);
    auto* gl = new QGridLayout(g);
    LineaD = NuevaLinea(gl, 0, QStringLiteral("Disminuye:"), true, &PrevisionD);
    LineaA = NuevaLinea(gl, 2, QStringLiteral("Aumenta:"), true, &PrevisionA);
    ColocaComunes(gl, 4);
    Cuerpo()->addWidget(g);
}

QWidget* TTransfercredito::ControlInicial() const { return LineaD->nGetGrupo; }

void TTransfercredito::IniciaControles()
{
    LineaD->Limpia();
    LineaA->Limpia();
    PrevisionD->setValue({});
    PrevisionA->setValue({});
    LimpiaComunes();
}

void TTransfercredito::RellenaDatos(const RegistroApunte& a)
{
    LineaD->PonClave(a.PARTIDA);
    // The forecast is worked out from the line control, so the key has to be set first.
    PrevisionD->setValue(PrevisionDefinitiva(LineaD));
    LineaA->PonClave(a.PARTIDA2);
    PrevisionA->setValue(PrevisionDefinitiva(LineaA));
    RellenaComunes(a);
}

bool TTransfercredito::PuedoGrabar()
{
    if (!LineaD->Resuelto())
        return Falla(LineaD->nGetPartida);
    if (!LineaA->Resuelto())
        return Falla(LineaA->nGetPartida);
    // Both lines must be resolved before their keys are compared; a transfer to the same line
    // would change nothing.
    if (LineaD->Clave() == LineaA->Clave())
        return Falla(LineaD->nGetPartida,
                     QStringLiteral("La partida que cede el crédito y la que lo recibe han de ser dos partidas distintas."));
    return CompruebaComunes(false);
}

void TTransfercredito::LlenaApunte(RegistroApunte& a)
{
    a.PARTIDA = LineaD->Clave();
    a.OPERACION = "MCTRFCR";
    a.DESCRIPCION = "MODIFICACIÓN DE CRÉDITO POR TRANSFERENCIA DE CRÉDITO";
    LlenaComunes(a);
    a.PARTIDA2 = LineaA->Clave();
}
