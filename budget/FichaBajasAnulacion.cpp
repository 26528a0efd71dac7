/*
 * Records a write-off of credit on a single expense line. The base form supplies the common fields
 * and their checks, while this class adds the line and its final forecast and stamps "MCBAJAS" on
 * saving. The registration below ties that operation to this form, so a request for it opens the
 * one shared instance.
 */
#include "budget/FichaBajasAnulacion.h"

#include "core/controls/EditCodigo.h"
#include "core/forms/RegistroFormas.h"
#include "platform/widgets/NumericEdit.h"

#include <QGridLayout>
#include <QGroupBox>

Precreado<TBajasaNulacion> BajasaNulacion;

namespace {
const bool registrada = RegistraFormaAsiento({
    12, QStringLiteral("BajasaNulacion"), {"MCBAJAS"},
    [](PeticionFamilia& p) { AbreFormaModificacion(BajasaNulacion.get(), p); },
});
} // namespace

TBajasaNulacion::TBajasaNulacion(QWidget* parent) : TFormaModificacion(parent)
{
    setWindowTitle(QStringLiteral("Bajas por Anulación"));
    auto* g = new QGroupBox(this);
    auto* gl = new QGridLayout(g);
    Linea = NuevaLinea(gl, 0, QStringLiteral("Disminuye:"), true, &PrevisionD);
    ColocaComunes(gl, 2);
    Cuerpo()->addWidget(g);
}

QWidget* TBajasaNulacion::ControlInicial() const { return Linea->nGetGrupo; }

void TBajasaNulacion::IniciaControles()
{
    Linea->Limpia();
    PrevisionD->setValue({});
    LimpiaComunes();
}

void TBajasaNulacion::RellenaDatos(const RegistroApunte& a)
{
    Linea->PonClave(a.PARTIDA);
    // The forecast is worked out from the line control, so the key has to go in first.
    PrevisionD->setValue(PrevisionDefinitiva(Linea));
    RellenaComunes(a);
}

bool TBajasaNulacion::PuedoGrabar()
{
    if (!Linea->Resuelto())
        return Falla(Linea->nGetPartida);
    return CompruebaComunes(false);
}

void TBajasaNulacion::LlenaApunte(RegistroApunte& a)
{
    a.PARTIDA = Linea->Clave();
    a.OPERACION = "MCBAJAS";
    a.DESCRIPCION = "MODIFICACIÓN DE CRÉDITO. BAJA POR ANULACIÓN";
    LlenaComunes(a);
}
