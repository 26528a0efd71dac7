/*
 * Gives TListaApertura what is particular to the non-budgetary accounts: the table, the captions,
 * and the amount column chosen by the account's side.
 */
#include "masterdata/ShwSubNP.h"

#include "core/services/Comandos.h"
#include "core/services/Formas.h"
#include "core/forms/ModeloTabla.h"

Precreado<TMuestraSubNP> MuestraSubNP;

TMuestraSubNP::TMuestraSubNP(QWidget* parent)
    : TListaApertura(QStringLiteral("SUBCONNP"), QStringLiteral("Concepto No Presupuestario"),
                     QStringLiteral("Asiento de Apertura de No Presupuestarios"), parent)
{
    setObjectName(QStringLiteral("MuestraSubNP"));
    setWindowTitle(QStringLiteral("No Presupuestarios"));
}

QString TMuestraSubNP::ColumnaApertura() const
{
    const QString tipo = Modelo()->ValorAncla(3).trimmed();
    if (tipo == QLatin1String("H"))
        return QStringLiteral("HABER");
    if (tipo == QLatin1String("D"))
        return QStringLiteral("DEBE");
    return {};   // an account without a side is not edited
}

// The code picker in ShwTablas.cpp opens this same window with an empty Modo and its own Cuentas,
// so both are set again before the list is shown.
static const bool comando = RegistraComando(QStringLiteral("ConceptosNoPresupuestarios1Click"), [] {
    MuestraSubNP->Modo = QStringLiteral("AP");
    MuestraSubNP->Cuentas.clear();
    MuestraModal(MuestraSubNP.get());
});
