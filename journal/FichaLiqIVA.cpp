#include "journal/FichaLiqIVA.h"

#include "core/controls/EditCodigo.h"
#include "core/controls/Get.h"
#include "core/services/Mensajes.h"
#include "core/forms/RegistroFormas.h"
#include "engine/SaldosNP.h"
#include "platform/values/Importe.h"
#include "platform/widgets/NumericEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QShowEvent>

Precreado<TLiquidacionIva> LiquidacionIva;

namespace {
const bool registrada = RegistraFormaAsiento({
    16, QStringLiteral("LiquidacionIva"), {"NPLQIVA"},
    [](PeticionFamilia& p) { AbreFormaAsiento(LiquidacionIva.get(), p); },
});
} // namespace

TLiquidacionIva::TLiquidacionIva(QWidget* parent) : TFormaAsiento(parent)
{
    setWindowTitle(QStringLiteral("Liquidación del IVA"));
    auto* grp = new QGroupBox(this);
    auto* g = new QGridLayout(grp);
    Fecha = new TGetDate(grp);
    nSoportado = NuevoImporte(grp);
    nRepercutido = NuevoImporte(grp);
    g->addWidget(new QLabel(QStringLiteral("Fecha:"), grp), 0, 0);
    g->addWidget(Fecha, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("I.V.A. Soportado:"), grp), 1, 0);
    g->addWidget(nSoportado, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("I.V.A. Repercutido:"), grp), 2, 0);
    g->addWidget(nRepercutido, 2, 1);
    Cuerpo()->addWidget(grp);
    // As wide as the other entry forms, no taller than its three fields need.
    resize(560, sizeHint().height());
}

void TLiquidacionIva::showEvent(QShowEvent* e)
{
    TFormaAsiento::showEvent(e);
    // The balances are worked out under a wait window while the form shows:
    // placed again once they are in.
    if (!e->spontaneous())
        CentraEnPrincipal(this);
}

void TLiquidacionIva::IniciaControles()
{
    Fecha->SetText(QString());
    nSoportado->setValue({});
    nRepercutido->setValue({});
    if (Modo != QLatin1String("A"))
        return;
    // A new settlement proposes what the two accounts hold now, signs kept:
    // a negative balance shows, and the checks refuse it.
    SaldosIVA s;
    {
        auto espera = MuestraEspera(QStringLiteral("Procesando..."), QStringLiteral("Calculando Datos..."));
        s = SaldosCuentasIVA();
    }
    nSoportado->setValue(s.soportado);
    nRepercutido->setValue(s.repercutido);
}

void TLiquidacionIva::RellenaDatos(const RegistroApunte& a)
{
    PonFechaEdit(Fecha, a.FECHAA);
    nSoportado->setValueText(a.IMPORTEA);
    nRepercutido->setValueText(a.IMPORTEB);
}

bool TLiquidacionIva::PuedoGrabar()
{
    if (edDescripcion->text().trimmed().isEmpty())
        return Falla(edDescripcion);
    if (!FechaLibreDelEjercicio(Fecha))
        return false;
    // Zero is a settlement of an account with nothing to settle.
    if (!ImporteConSigno(nSoportado, SignoImporte::NoNegativo) || !ImporteConSigno(nRepercutido, SignoImporte::NoNegativo))
        return false;
    return true;
}

void TLiquidacionIva::LlenaApunte(RegistroApunte& a)
{
    a.OPERACION = "NPLQIVA";
    a.FECHAA = TextoFechaEdit(Fecha);
    a.IMPORTEA = nSoportado->value().aTexto();
    a.IMPORTEB = nRepercutido->value().aTexto();
    a.PARTIDA2 = "4720";
    a.PARTIDA3 = "4770";
}
