/*
 * Lets the user enter or edit funds pending application, in five kinds that share one set of
 * controls. The letter in Subtipo picks a row of kClases, and that row supplies the title, the
 * operation code, the account and whether a treasury is asked for. IniciaControles applies the row
 * to the screen, PuedoGrabar to the checks and LlenaApunte to the record, so the account is never
 * typed by the user.
 */
#include "journal/FichaPteAplicar.h"

#include "core/controls/EditCodigo.h"
#include "core/controls/Get.h"
#include "engine/Globales.h"
#include "core/forms/RegistroFormas.h"
#include "platform/values/Importe.h"
#include "platform/widgets/NumericEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

Precreado<TPteAplicar> PteAplicar;

namespace {

// One kind of entry: letra is compared with Subtipo, while operacion and cuenta go into the record
// as OPERACION and PARTIDA2.
struct Clase {
    const char* letra;
    const char* titulo;
    const char* operacion;
    const char* cuenta;
    bool tesoreria;
};

// Expense-side kinds stand on "5550", income-side ones on "5540"; the
// balance changes move no money, so they ask for no treasury.
const Clase kClases[] = {
    {"G", "Anticipo de Fondos", "NPGPAAF", "5550", true},
    {"R", "Reintegro de Fondos Anticipados", "NPGPARF", "5550", true},
    {"I", "Ingreso de Fondos", "NPIPAIF", "5540", true},
    {"M", "Modificación de Saldos de Gastos Pendientes de Aplicación", "NPGPAMS", "5550", false},
    {"N", "Modificación de Saldos de Ingresos Pendientes de Aplicación", "NPIPAMS", "5540", false},
};

// The kind of a letter; an unknown letter is taken as an advance.
const Clase& ClaseDe(const QString& subtipo)
{
    for (const Clase& c : kClases)
        if (subtipo.trimmed() == QLatin1String(c.letra))
            return c;
    return kClases[0];
}

// The codes repeat the operacion column of kClases, so the two lists have to change together.
const bool registrada = RegistraFormaAsiento({
    10, QStringLiteral("PteAplicar"), {"NPGPAAF", "NPGPARF", "NPIPAIF", "NPGPAMS", "NPIPAMS"},
    [](PeticionFamilia& p) { AbreFormaAsiento(PteAplicar.get(), p); },
});

} // namespace

TPteAplicar::TPteAplicar(QWidget* parent) : TFormaAsiento(parent)
{
    setWindowTitle(QStringLiteral("Pendiente de Aplicación"));

    GrupoFechaImporte(this, Cuerpo(), QString(), FechaLiquido, nLiquido);

    QGroupBox* tes = GrupoTesorerias(this, Cuerpo(), nGetTercero, nGetTesoreria);
    // The label is fetched by its place in the helper's grid, row 1, column 0. If GrupoTesorerias
    // lays its rows out differently, this line has to follow, because the item found there is
    // dereferenced at once.
    LBTesoreria = qobject_cast<QLabel*>(static_cast<QGridLayout*>(tes->layout())->itemAtPosition(1, 0)->widget());
}

bool TPteAplicar::ConTesoreria() const { return ClaseDe(Subtipo).tesoreria; }

void TPteAplicar::IniciaControles()
{
    const Clase& c = ClaseDe(Subtipo);
    setWindowTitle(QString::fromUtf8(c.titulo));
    FechaLiquido->SetText(QString());
    nLiquido->setValue({});
    nGetTercero->Limpia();
    nGetTesoreria->Limpia();
    // Visibility is set both ways on each start, since the same controls serve every kind: "M"
    // hides the treasury and a later "I" has to show it again.
    nGetTesoreria->Muestra(c.tesoreria);
    LBTesoreria->setVisible(c.tesoreria);
}

void TPteAplicar::RellenaDatos(const RegistroApunte& a)
{
    PonFechaEdit(FechaLiquido, a.FECHAA);
    nLiquido->setValueText(a.IMPORTEA);
    nGetTercero->PonCodigo(a.TERCERO);
    // Also for the kinds that hide it: it is written back as it was.
    nGetTesoreria->PonCodigo(a.TESORERIA);
}

bool TPteAplicar::PuedoGrabar()
{
    if (edDescripcion->text().trimmed().isEmpty())
        return Falla(edDescripcion);
    if (!FechaLibreDelEjercicio(FechaLiquido))
        return false;
    // Balance changes too: they are always positive amounts.
    if (!ImporteConSigno(nLiquido, SignoImporte::Positivo))
        return false;
    if (!nGetTercero->Resuelto())
        return Falla(nGetTercero);
    // A hidden treasury is not checked; otherwise a balance change with a blank one could not be
    // saved.
    if (ConTesoreria() && !nGetTesoreria->Resuelto())
        return Falla(nGetTesoreria);
    return true;
}

void TPteAplicar::LlenaApunte(RegistroApunte& a)
{
    // For example, "N" stores "NPIPAMS" on "5540", and "R" stores "NPGPARF" on "5550".
    const Clase& c = ClaseDe(Subtipo);
    a.OPERACION = c.operacion;
    a.FECHAA = TextoFechaEdit(FechaLiquido);
    a.IMPORTEA = nLiquido->value().aTexto();
    a.TERCERO = nGetTercero->text();
    a.TESORERIA = nGetTesoreria->text();
    a.PARTIDA2 = c.cuenta;
}
