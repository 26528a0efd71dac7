/*
 * Registers the menu command that opens the one shared window of opening bank and cash balances;
 * it sets Modo to "AP" and empties Cuentas first, since the window keeps its fields from one
 * showing to the next.
 */
#include "masterdata/ShwBancos.h"

#include "core/services/Comandos.h"
#include "core/services/Formas.h"

Precreado<TMuestraBancos> MuestraBancos;

TMuestraBancos::TMuestraBancos(QWidget* parent)
    : TListaApertura(QStringLiteral("BANCOS"), QStringLiteral("Bancos y Cajas"),
                     QStringLiteral("Asiento de Apertura de Bancos y Cajas"), parent)
{
    setObjectName(QStringLiteral("MuestraBancos"));
    setWindowTitle(QStringLiteral("Asiento de Apertura de Bancos y Cajas"));
}

static const bool comando = RegistraComando(QStringLiteral("BancosyEntidadesdeCrdito1Click"), [] {
    MuestraBancos->Modo = QStringLiteral("AP");
    MuestraBancos->Cuentas.clear();
    MuestraModal(MuestraBancos.get());
});
