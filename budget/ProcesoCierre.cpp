/*
 * Closes the open year and undoes that close, through two commands registered while the program
 * loads. The close runs in a fixed order: check the balances, mark the next year's opening as
 * pending, post the CIERRE entry, then call the opening service. A refusal by the checks or the
 * posting ends the command with a cancellation message, while a failed opening leaves the close in
 * force.
 */
#include "budget/ProcesoCierre.h"

#include "core/services/Comandos.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "engine/Ui.h"
#include "engine/aLibros.h"
#include "engine/SaldosNP.h"
#include "engine/Tesoreria.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace {

// Both checks compare the figure as printed with zero as printed, so a
// balance of a few ten-thousandths either way passes.
bool CeroAlCentimo(Importe v) { return v.formato(2) == Importe().formato(2); }

bool Rechaza(std::unique_ptr<Espera>& espera, const QString& motivo)
{
    // Resetting the caller's pointer takes the wait window down before the message box appears.
    espera.reset();
    MuestraMensaje(motivo, TipoError, BotonAceptar);
    return false;
}

void HazCierre()
{
    const QString cancelado = QStringLiteral("El proceso de Cierre ha sido cancelado");
    if (!PuedoCerrar()) {
        MuestraMensaje(cancelado, TipoError, BotonAceptar);
        return;
    }
    // A stop from here until the opening begins is told at the next start.
    MarcaAperturaPendiente(true);
    // Clears the mark on every way out, a cancelled close included; cerrado, declared later, is
    // destroyed first, so EjercicioCerrado turns true before the mark goes.
    struct Marca { ~Marca() { MarcaAperturaPendiente(false); } } marca;
    if (PruebaApertura)
        PruebaApertura(QStringLiteral("marcada"));
    if (!GrabaAsientoCierre()) {
        MuestraMensaje(cancelado, TipoError, BotonAceptar);
        return;
    }
    if (PruebaApertura)
        PruebaApertura(QStringLiteral("cerrado"));
    // The close stands whatever the opening of the next year does.
    struct Cerrado { ~Cerrado() { EjercicioCerrado = true; } } cerrado;
    MuestraMensaje(QStringLiteral("El proceso de Cierre ha concluido correctamente."), TipoInformacion,
                   BotonAceptar);
    const auto& apertura = ServicioAperturaEjercicio();
    // With no service registered, the opening counts as cancelled.
    if (apertura && apertura())
        MuestraMensaje(QStringLiteral("La Apertura del nuevo ejercicio ha concluido correctamente."),
                       TipoInformacion, BotonAceptar);
    else
        MuestraMensaje(QStringLiteral("El proceso de Apertura ha sido cancelado."), TipoError, BotonAceptar);
}

void QuitaCierre()
{
    DeshaceCierre();
    EjercicioCerrado = false;
}

const bool registrados = RegistraComando(QStringLiteral("mnHazCierreClick"), HazCierre)
                         && RegistraComando(QStringLiteral("MnQuitacierreClick"), QuitaCierre);

} // namespace

bool PuedoCerrar()
{
    auto espera = MuestraEspera(QStringLiteral("Cierre del Ejercicio"),
                                QStringLiteral("Comprobando datos para el cierre... por favor espere"));
    if (!CeroAlCentimo(TotalesFormalizacion().final()))
        return Rechaza(espera, QStringLiteral("La cuenta de Formalización no está saldada."));
    const SaldosIVA iva = SaldosCuentasIVA();
    // Tested one by one, since balances of 100 and -100 would cancel out in a sum.
    if (!CeroAlCentimo(iva.soportado) || !CeroAlCentimo(iva.repercutido))
        return Rechaza(espera, QStringLiteral("Falta realizar Liquidación de I.V.A."));
    return true;
}

bool GrabaAsientoCierre()
{
    RegistroApunte a;
    LimpiaApunte(a);
    a.OPERACION = "CIERRE";
    a.DESCRIPCION = "CIERRE DEL EJERCICIO";
    // An Ejercicio of 2024 gives 31/12/2024.
    a.FECHAA = QStringLiteral("31/12/") + Ejercicio;
    a.EJERCICIO = Ejercicio;
    // Zero or a negative result counts as a refusal, which HazCierre reports as a cancelled close.
    return PasaALibros(a) > 0;
}

bool DeshaceCierre()
{
    auto espera = MuestraEspera(QStringLiteral("Deshacer Cierre"),
                                QStringLiteral("Deshaciendo el Cierre... por favor espere"));
    BorraApuntesOperacion(QStringLiteral("CIERRE"));
    return true;
}
