#include "budget/FichaLineaAfectado.h"

#include "engine/RealizadoAfectado.h"
#include "core/controls/EditCodigo.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "core/forms/ModeloTabla.h"
#include "platform/widgets/NumericEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TLineaAfectado::TLineaAfectado(bool gastos, QWidget* parent) : QDialog(parent), gastos_(gastos)
{
    setWindowTitle(gastos_ ? QStringLiteral("Gasto Afectado") : QStringLiteral("Ingreso Afectado"));
    auto* raiz = new QVBoxLayout(this);
    Rejilla = new QGridLayout;
    Linea = new TEditPartida(gastos_, this);
    ColocaPartida(Rejilla, 0, Linea);
    raiz->addLayout(Rejilla);

    auto* cifras = new QGridLayout;
    cifras->addWidget(new QLabel(QStringLiteral("Previsión:"), this), 1, 0);
    cifras->addWidget(new QLabel(QStringLiteral("Reconocido:"), this), 2, 0);
    const int ejercicio = Ejercicio.trimmed().toInt();
    for (int i = 0; i < 5; ++i) {
        Anios[i] = new QLabel(QString::number(ejercicio - i), this);
        Anios[i]->setAlignment(Qt::AlignCenter);
        cifras->addWidget(Anios[i], 0, i + 1);
    }
    // Made row by row, so Tab goes along the forecasts before the realised amounts.
    for (int i = 0; i < 5; ++i)
        cifras->addWidget(Prevision[i] = NuevoImporte(this), 1, i + 1);
    for (int i = 0; i < 5; ++i)
        cifras->addWidget(Realizado[i] = NuevoImporte(this), 2, i + 1);
    // Only the current forecast is typed; the other years open by the start year.
    for (int i = 0; i < 5; ++i) {
        Prevision[i]->setEnabled(i == 0);
        Realizado[i]->setEnabled(false);
    }
    raiz->addLayout(cifras);

    raiz->addLayout(FilaBotones(this, {}, {{&BtnAceptar, QStringLiteral("Aceptar")}, {&BtnCancelar, QStringLiteral("Cancelar")}}));
    connect(BtnAceptar, &QPushButton::clicked, this, Protegido([this] { BtnAceptarClick(); }));
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TLineaAfectado::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        Protege([this] { FormShow(); });
}

void TLineaAfectado::FormShow()
{
    foco_ = nullptr;
    if (!Partida.isEmpty())
        Linea->PonClave(Partida);
    // The years back that the project covers, by its start year.
    const int d = Ejercicio.trimmed().toInt() - AnioInicio.trimmed().toInt();
    for (int i = 1; i < 5; ++i) {
        const bool abierto = d >= 1 && d <= 4 && i <= d;
        Prevision[i]->setEnabled(abierto);
        Realizado[i]->setEnabled(abierto);
    }
    // The current year's realised figure always comes from the journal.
    Realizado[0]->setValue(gastos_ ? RealizadoLineaGasto(Afectado, Partida) : RealizadoLineaIngreso(Afectado, Partida));
    QWidget* primero = gastos_ ? static_cast<QWidget*>(Linea->nGetGrupo) : Linea->nGetPartida;
    primero->setFocus(Qt::OtherFocusReason);
}

bool TLineaAfectado::Falla(QWidget* w)
{
    foco_ = w;
    w->setFocus(Qt::OtherFocusReason);
    return false;
}

bool TLineaAfectado::Valida()
{
    // An accept by key leaves no field: a line typed since its lookup is
    // looked up now, and a name that changes is shown before anything is taken.
    if (Linea->BuscaPendiente() || !Linea->Resuelto())
        return Falla(gastos_ ? static_cast<QWidget*>(Linea->nGetGrupo) : Linea->nGetPartida);
    return true;
}

void TLineaAfectado::BtnAceptarClick()
{
    foco_ = nullptr;
    if (!Valida())
        return;
    Partida = Linea->Clave();
    Acepta();
    accept();
}

void TLineaAfectado::reject()
{
    Partida.clear();
    QDialog::reject();
}

TIngAfectado::TIngAfectado(QWidget* parent) : TLineaAfectado(false, parent)
{
    nGetTercero = new TEditCodigo(TipoCodigo::Tercero, this);
    ColocaCodigo(Rejilla, 1, QStringLiteral("Tercero:"), nGetTercero);
    // Made after the amounts, placed under the line: Tab goes from the line to it.
    QWidget::setTabOrder(Linea->nGetPartida, nGetTercero);
}

void TIngAfectado::showEvent(QShowEvent* e)
{
    if (!e->spontaneous() && !Tercero.trimmed().isEmpty())
        Protege([this] { nGetTercero->PonCodigo(Tercero); });
    TLineaAfectado::showEvent(e);
}

bool TIngAfectado::Valida()
{
    if (!TLineaAfectado::Valida())
        return false;
    if (nGetTercero->BuscaPendiente() || !nGetTercero->Resuelto())
        return Falla(nGetTercero);
    return true;
}

void TIngAfectado::Acepta()
{
    Tercero = nGetTercero->text();
}

TGastoAfectado::TGastoAfectado(QWidget* parent) : TLineaAfectado(true, parent) {}
