/*
 * Edits a debt in DEUDA.DB: its description, type, start date and amounts. The start date governs
 * the two balances at the start of the year, which can be typed only for a debt begun in an
 * earlier year; that rule is applied on opening and whenever the user leaves the date. PuedoGrabar
 * checks the entries before saving, and Graba adds the columns that have no field on the card.
 */
#include "masterdata/FichaDeuda.h"

#include "core/controls/Get.h"
#include "engine/Globales.h"
#include "masterdata/ShwTablas.h"
#include "core/services/Mensajes.h"
#include "engine/Ui.h"
#include "platform/db/Table.h"
#include "platform/widgets/LineEdit.h"
#include "platform/widgets/NumericEdit.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QPushButton>

Precreado<TDeuda> Deuda;

TDeuda::TDeuda(QWidget* parent)
    : TFichaMaestra(QStringLiteral("DEUDA.DB"), QStringLiteral("Deuda"), parent)
{
    setObjectName(QStringLiteral("Deuda"));
    BtnCancelar->setText(QStringLiteral("Cancelar"));
    Nombre = texto("NOMBRE", QStringLiteral("Descripción:"));
    ComboTipo = combo("MODALIDAD", QStringLiteral("Tipo de Deuda:"),
                      {QStringLiteral("PRÉSTAMO O CRÉDITO"), QStringLiteral("OPERACIÓN DE TESORERÍA"),
                       QStringLiteral("FIANZA O DEPÓSITO"), QStringLiteral("OTROS...")});
    FechaIni = fecha("FECHAINICIO", QStringLiteral("Fecha Inicio:"));
    // Needed for eventFilter to see the date losing the focus.
    FechaIni->installEventFilter(this);
    nCapitaltotal = importe("CAPITALTOTAL", QStringLiteral("Capital Total:"));
    nInteresTotal = importe("INTERESTOTAL", QStringLiteral("Interés Total:"));
    nSaldoPte = importe("SALDOINICIO", QStringLiteral("Saldo al inicio del Ejercicio:"));
    nInteres = importe("INTERESINICIO", QStringLiteral("Intereses al inicio del Ejercicio:"));
}

bool TDeuda::eventFilter(QObject* o, QEvent* e)
{
    // EsSalidaReal sorts out by its reason whether the focus loss counts as leaving the field. The
    // event still goes on to the base class, so the date edit handles it as usual.
    if (o == FechaIni && e->type() == QEvent::FocusOut &&
        EsSalidaReal(static_cast<QFocusEvent*>(e)->reason()))
        Protege([this] { FechaIniExit(); });
    return TFichaMaestra::eventFilter(o, e);
}

QString TDeuda::NuevoCodigo()
{
    return SiguienteCodigo(QStringLiteral("DEUDA.DB"));
}

void TDeuda::FechaIniExit()
{
    // An empty or invalid date has no usable year, so both fields stay as they were.
    if (FechaIni->EsVacia() || !FechaIni->EsValida())
        return;
    // With 2024 as the working year, a date in 2023 enables both fields and one in 2024 disables
    // them.
    const bool anterior = FechaIni->Fecha().year() < Ejercicio.toInt();
    nSaldoPte->setEnabled(anterior);
    nInteres->setEnabled(anterior);
}

void TDeuda::Inicia(bool)
{
    // FechaIniExit returns early on an empty date; without this reset a new card would keep the
    // state left by the previous debt.
    nSaldoPte->setEnabled(false);
    nInteres->setEnabled(false);
    FechaIniExit();
    enfoca(Nombre);
}

// Stops at the first entry that fails, warns, and returns its control; null means the debt can be
// saved.
QWidget* TDeuda::PuedoGrabar()
{
    auto rechaza = [](const char* texto, QWidget* w) {
        Ui().aviso(QString::fromUtf8(texto));
        return w;
    };
    if (Nombre->text().trimmed().isEmpty())
        return rechaza("Debe especificar un Nombre para la Deuda", Nombre);
    // Index -1 is a combo box with nothing chosen.
    if (ComboTipo->currentIndex() < 0)
        return rechaza("Debe especificar un Tipo para la Deuda", ComboTipo);
    if (FechaIni->EsVacia())
        return rechaza("Debe especificar una fecha de inicio para la Deuda", FechaIni);
    // A start date in the working year itself is accepted: for 2024, 31/12/2024 passes and
    // 01/01/2025 does not.
    if (!FechaIni->EsValida() || FechaIni->Fecha().year() > Ejercicio.toInt())
        return rechaza("La fecha de inicio para la Deuda, no es válida", FechaIni);
    return nullptr;
}

void TDeuda::Graba(db::Table& t)
{
    // Derived from the journal each year: the card starts them at zero.
    for (const char* c : {"ALTAS", "CANCELACIONES", "INTERESES"})
        t.setString(c, QStringLiteral("0"));
}

// The generic list opens this card for its letter.
static const bool registrada = RegistraFichaTablas(QStringLiteral("D"), FichaConModoYClave(Deuda));
