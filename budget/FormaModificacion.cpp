/*
 * Provides the common part of the credit-modification forms: building a budget line with its
 * forecast, and placing, clearing, loading, checking and saving the number, date and amount. A
 * derived form places these controls first, since the other methods use them without testing for
 * null. The forecast is recomputed from the budget tables whenever its line is looked up, and it
 * is for display only. The opener refuses modes other than "A" and "M" before the entry form is
 * reached.
 */
#include "budget/FormaModificacion.h"

#include "budget/FormaPresupuesto.h"
#include "core/services/Comandos.h"
#include "core/controls/EditCodigo.h"
#include "core/controls/Get.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "platform/db/Table.h"
#include "platform/widgets/NumericEdit.h"
#include "engine/LiquidacionPpto.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {
// From one to ten digits and nothing else, so "1/2026", "-5" and an empty text do not match.
const QRegularExpression kSoloCifras(QStringLiteral("^[0-9]{1,10}$"));
} // namespace

// Adds the net modifications to the stored forecast: 1000 with modifications of -250 gives 750. An
// unresolved line returns 0 before a table is opened.
Importe PrevisionDefinitiva(const TEditPartida* linea)
{
    if (!linea->Resuelto())
        return {};
    const QString sub = linea->nGetPartida->EditText().trimmed();
    Importe prevision;
    if (linea->Gastos()) {
        // An expense line needs area and subconcept together to find its row; an income line is
        // found by subconcept alone.
        db::Table t(RutaDatos, QStringLiteral("PRESUPUESTOG.DB"), QStringLiteral("GRUPO;SUBCONCEPTO"));
        if (!t.findKey({linea->nGetGrupo->Text().trimmed(), sub}))
            return {};
        prevision = Importe::desdeTexto(t.asString("PREVISION"));
        return prevision + TotalesPartidaGastos(linea->Clave(), false).Modificado;
    }
    db::Table t(RutaDatos, QStringLiteral("PRESUPUESTOI.DB"), QStringLiteral("SUBCONCEPTO"));
    if (!t.findKey({sub}))
        return {};
    prevision = Importe::desdeTexto(t.asString("PREVISION"));
    return prevision + TotalesPartidaIngresos(linea->Clave(), false).Modificado;
}

TFormaModificacion::TFormaModificacion(QWidget* parent) : TFormaAsiento(parent)
{
    OcultaDescripcion();
}

// Takes row `fila`, and also the next one when `prevision` is given, so the caller must leave that
// row free. The form is the parent of the widgets created here.
TEditPartida* TFormaModificacion::NuevaLinea(QGridLayout* g, int fila, const QString& etiqueta, bool gastos,
                                             NumericEdit** prevision)
{
    auto* l = new TEditPartida(gastos, this);
    ColocaPartida(g, fila, l);
    // ColocaPartida has already put a label in column 0; its text is replaced so that two lines on
    // one form can be told apart.
    if (auto* e = qobject_cast<QLabel*>(g->itemAtPosition(fila, 0)->widget()))
        e->setText(etiqueta);
    if (prevision) {
        g->addWidget(new QLabel(QStringLiteral("Previsión Definitiva:"), this), fila + 1, 1);
        auto* p = NuevoImporte(this);
        p->setEnabled(false);
        g->addWidget(p, fila + 1, 2);
        *prevision = p;
        // After every lookup of the line, also the one an accept runs.
        connect(l, &TEditPartida::buscada, this, [l, p] { Protege([&] { p->setValue(PrevisionDefinitiva(l)); }); });
    }
    return l;
}

// Uses three rows in a row, from `fila` to `fila` + 2.
void TFormaModificacion::ColocaComunes(QGridLayout* g, int fila)
{
    g->addWidget(new QLabel(QStringLiteral("Número:"), this), fila, 0);
    nNumero = new QLineEdit(this);
    nNumero->setMaxLength(10);
    // Whatever is typed stays in sight: a sign dropped on the way would
    // turn "1/2026" into 12026 unseen. The accept refuses what is not digits.
    nNumero->setToolTip(QStringLiteral("Solo cifras, hasta 10"));
    g->addWidget(nNumero, fila, 1);
    g->addWidget(new QLabel(QStringLiteral("Fecha:"), this), fila + 1, 0);
    Fecha = new TGetDate(this);
    g->addWidget(Fecha, fila + 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Importe:"), this), fila + 2, 0);
    nImporte = NuevoImporte(this);
    g->addWidget(nImporte, fila + 2, 1);
}

void TFormaModificacion::LimpiaComunes()
{
    nNumero->clear();
    Fecha->SetText(QString());
    nImporte->setValue({});
}

void TFormaModificacion::RellenaComunes(const RegistroApunte& a)
{
    PonFechaEdit(Fecha, a.FECHAA);
    nImporte->setValueText(a.IMPORTEA);
    nNumero->setText(a.NUMEROMC);
}

// The first failure ends the check.
bool TFormaModificacion::CompruebaComunes(bool soloPositivo)
{
    if (Fecha->EsVacia())
        return Falla(Fecha);
    if (!FechaLibre(Fecha))
        return false;
    const QString numero = nNumero->text().trimmed();
    if (numero.isEmpty())
        return Falla(nNumero);
    // Tested apart because "0" is a digit and would pass the pattern below.
    if (numero == QLatin1String("0"))
        return Falla(nNumero, QStringLiteral("Número: la modificación no puede llevar el número 0."));
    if (!kSoloCifras.match(numero).hasMatch())
        return Falla(nNumero, QStringLiteral("Número: solo admite cifras (hasta 10); «%1» no es un número válido.")
                                  .arg(numero));
    if (!FechaDelEjercicio(Fecha))
        return false;
    // With `soloPositivo`, -100 is refused; without it, -100 passes and only 0 is refused.
    return ImporteConSigno(nImporte, soloPositivo ? SignoImporte::Positivo : SignoImporte::NoCero);
}

void TFormaModificacion::LlenaComunes(RegistroApunte& a)
{
    a.FECHAA = TextoFechaEdit(Fecha);
    a.IMPORTEA = nImporte->value().aTexto();
    a.NUMEROMC = nNumero->text();
}

void AbreFormaModificacion(TFormaModificacion* forma, PeticionFamilia& p)
{
    if (p.modo != QLatin1String("A") && p.modo != QLatin1String("M")) {
        // Tells the caller that no entry was written; the common opener is not called.
        p.registro = -1;
        return;
    }
    AbreFormaAsiento(forma, p);
}
