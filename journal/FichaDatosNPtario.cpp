/*
 * Shows one account of SUBCONNP.DB, found by its code, with its debit, credit and balance. The
 * callback registered at the end puts the code in EdCodigo and then opens the dialog; showEvent()
 * runs FormShow(), which looks the code up and fills the other fields. The code must therefore be
 * set before the dialog is shown.
 */
#include "journal/FichaDatosNPtario.h"

#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "core/forms/ModeloTabla.h"
#include "masterdata/ShwTablas.h"
#include "platform/db/Table.h"
#include "platform/widgets/NumericEdit.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

Precreado<TFichaDatosNP> FichaDatosNP;

TFichaDatosNP::TFichaDatosNP(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FichaDatosNP"));
    setWindowTitle(QStringLiteral("Datos del Concepto No Presupuestario"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* raiz = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    raiz->addLayout(form);
    EdCodigo = new QLineEdit(this);
    EdCodigo->setEnabled(false);
    EdCodigo->setMaximumWidth(80);
    form->addRow(QStringLiteral("Código:"), EdCodigo);
    EdNombre = new QLineEdit(this);
    EdNombre->setEnabled(false);
    EdNombre->setMinimumWidth(380);
    form->addRow(QStringLiteral("Nombre:"), EdNombre);
    // The pointer is taken by reference so that the new control is stored in the member passed in.
    auto cifra = [&](NumericEdit*& e, const QString& etiqueta) {
        e = new NumericEdit(this);
        e->setEnabled(false);
        e->setMaximumWidth(160);
        form->addRow(etiqueta, e);
    };
    cifra(EdDebe, QStringLiteral("Debe:"));
    cifra(EdHaber, QStringLiteral("Haber:"));
    cifra(EdSaldo, QStringLiteral("Saldo:"));
    // BtnAceptar receives its button here, through its address, so the connection has to follow.
    raiz->addLayout(FilaBotones(this, {}, {{&BtnAceptar, QStringLiteral("Aceptar")}}));
    connect(BtnAceptar, &QPushButton::clicked, this, &QDialog::accept);
}

void TFichaDatosNP::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous event comes from the window system, for instance on restoring a minimised
    // window, and does not read the table again.
    if (!e->spontaneous())
        Protege([this] { FormShow(); });
}

void TFichaDatosNP::FormShow()
{
    // The dialog is reused, so the previous account's name must go in case the code is not found.
    EdNombre->clear();
    Importe debe, haber;
    db::Table t(RutaDatos, QStringLiteral("SUBCONNP.DB"));
    if (t.findKey({EdCodigo->text().trimmed()})) {
        EdNombre->setText(t.asString("NOMBRE"));
        const QString tipo = t.asString("TIPO").trimmed();
        // Corrections count on the side named by TIPO. With DEBE 100, CARGOS 5, HABER 60, ABONOS
        // 10 and RECTIFICACIONES 20, "D" gives 125 and 70, a balance of 55; "H" gives 105 and 90,
        // a balance of 15. Another TIPO adds nothing to either side.
        if (tipo == QLatin1String("D")) {
            debe = t.asImporte("DEBE") + t.asImporte("RECTIFICACIONES") + t.asImporte("CARGOS");
            haber = t.asImporte("HABER") + t.asImporte("ABONOS");
        } else if (tipo == QLatin1String("H")) {
            debe = t.asImporte("DEBE") + t.asImporte("CARGOS");
            haber = t.asImporte("HABER") + t.asImporte("RECTIFICACIONES") + t.asImporte("ABONOS");
        }
    }
    EdDebe->setValue(debe);
    EdHaber->setValue(haber);
    EdSaldo->setValue(debe - haber);
    BtnAceptar->setFocus(Qt::OtherFocusReason);
}

namespace {
// The list passes the code of its current row; the card changes nothing.
const bool registrada = RegistraFichaTablas(
    QStringLiteral("S"),
    [](const QString&, const QString& clave) {
        FichaDatosNP->EdCodigo->setText(clave);
        MuestraModal(FichaDatosNP.get());
        return clave;
    },
    true);
} // namespace
