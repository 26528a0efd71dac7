/*
 * Edits one record of CONCILIACION.DB on top of TFichaMaestra. The columns NOMBRE, FECHA and
 * IMPORTE are named to the base when their editors are created, so Carga() and Graba() here handle
 * only OPERACION and BANCO. nCodBanco holds the code that is saved, while CbBancos is the means of
 * choosing it and is refilled from BANCOS.DB for a new or loaded record.
 */
#include "journal/FichaConciliacion.h"

#include "core/controls/Get.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "masterdata/ShwTablas.h"
#include "platform/db/Table.h"
#include "platform/widgets/LineEdit.h"
#include "platform/widgets/NumericEdit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

Precreado<TConciliacion> Conciliacion;

TConciliacion::TConciliacion(QWidget* parent)
    : TFichaMaestra(QStringLiteral("CONCILIACION.DB"), QStringLiteral("Apunte para conciliación bancaria"), parent)
{
    setObjectName(QStringLiteral("Conciliacion"));
    edDescripcion = texto("NOMBRE", QStringLiteral("Descripción:"));
    Fecha = fecha("FECHA", QStringLiteral("Fecha:"));
    nImporte = importe("IMPORTE", QStringLiteral("Importe:"));

    auto* tipos = new QWidget(this);
    auto* tl = new QVBoxLayout(tipos);
    tl->setContentsMargins(0, 0, 0, 0);
    // Both buttons share the parent tipos, which makes them exclusive: checking one unchecks the
    // other.
    RbCobro = new QRadioButton(QStringLiteral("Ingreso realizado por el banco, No Contabilizado."), tipos);
    RbPago = new QRadioButton(QStringLiteral("Pago realizado por el banco, No Contabilizado."), tipos);
    RbCobro->setObjectName(QStringLiteral("RbCobro"));
    RbPago->setObjectName(QStringLiteral("RbPago"));
    tl->addWidget(RbCobro);
    tl->addWidget(RbPago);
    fila(QString(), tipos);

    auto* banco = new QWidget(this);
    auto* bl = new QHBoxLayout(banco);
    bl->setContentsMargins(0, 0, 0, 0);
    nCodBanco = new QLineEdit(banco);
    nCodBanco->setObjectName(QStringLiteral("nCodBanco"));
    nCodBanco->setEnabled(false);
    nCodBanco->setMaxLength(anchoColumna(QStringLiteral("BANCO")));
    nCodBanco->setMaximumWidth(110);
    CbBancos = new QComboBox(banco);
    CbBancos->setObjectName(QStringLiteral("CbBancos"));
    CbBancos->setMinimumWidth(300);
    bl->addWidget(nCodBanco);
    bl->addWidget(CbBancos, 1);
    fila(QStringLiteral("Entidad:"), banco);
    // The activated signal comes only from a choice by the user. Refilling or selecting from code
    // therefore does not overwrite the code in nCodBanco.
    connect(CbBancos, &QComboBox::activated, this, [this] { CbBancosChange(); });
}

QString TConciliacion::NuevoCodigo()
{
    return SiguienteCodigo(QStringLiteral("CONCILIACION.DB"));
}

void TConciliacion::llenaBancos()
{
    CbBancos->clear();
    db::Table t(RutaDatos, QStringLiteral("BANCOS.DB"));
    for (t.first(); !t.eof(); t.next())
        CbBancos->addItem(t.asString("NOMBRE"), t.asString("CODIGO"));
    // Adding the first item to an empty combo box selects it, so without this line a new record
    // would appear to have a bank already chosen.
    CbBancos->setCurrentIndex(-1);
}

void TConciliacion::Inicia(bool hallado)
{
    if (!hallado) {
        RbCobro->setChecked(true);
        nCodBanco->clear();
        llenaBancos();
    }
    enfoca(edDescripcion);
}

void TConciliacion::Carga(const db::Table& t)
{
    const QString op = t.asString("OPERACION").trimmed();
    // Anything other than "P", a blank included, is shown as a receipt, and Graba() would then
    // write it as "C".
    if (op == QLatin1String("P"))
        RbPago->setChecked(true);
    else
        RbCobro->setChecked(true);
    // The code goes in before the list is refilled because the selection below is looked up from
    // this field.
    nCodBanco->setText(t.asString("BANCO"));
    llenaBancos();
    // The item keeps the account it was written with, even when two accounts
    // share a name; an account since removed selects nothing.
    CbBancos->setCurrentIndex(CbBancos->findData(nCodBanco->text().trimmed()));
}

void TConciliacion::CbBancosChange()
{
    const int i = CbBancos->currentIndex();
    nCodBanco->setText(i < 0 ? QString() : CbBancos->itemData(i).toString());
}

// Returns the first control that prevents saving, or null when the record can be saved.
QWidget* TConciliacion::PuedoGrabar()
{
    if (edDescripcion->text().trimmed().isEmpty())
        return edDescripcion;
    if (Fecha->EsVacia() || !Fecha->EsValida())
        return Fecha;
    if (nImporte->value().esCero())
        return nImporte;
    // Both are tested because they can disagree: a record whose account is no longer in BANCOS.DB
    // keeps its code but has no selected item, and cannot be saved until an account is chosen.
    if (nCodBanco->text().trimmed().isEmpty() || CbBancos->currentText().trimmed().isEmpty())
        return CbBancos;
    return nullptr;
}

void TConciliacion::Graba(db::Table& t)
{
    t.setString("OPERACION", RbPago->isChecked() ? QStringLiteral("P") : QStringLiteral("C"));
    t.setString("BANCO", nCodBanco->text().trimmed());
}

// The generic list opens this card for its letter.
static const bool registrada = RegistraFichaTablas(QStringLiteral("C"), FichaConModoYClave(Conciliacion));
