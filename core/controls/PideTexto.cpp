#include "core/controls/PideTexto.h"
#include "core/services/Mensajes.h"
#include "platform/widgets/LineEdit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

Precreado<TGetTexto> GetTexto;

TGetTexto::TGetTexto(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GetTexto"));
    setWindowTitle(QStringLiteral("Texto"));
    GroupBox1 = new QGroupBox(this);
    LblTexto = new QLabel(QStringLiteral("Denominación:"), GroupBox1);
    Texto = new LineEdit(GroupBox1);
    Texto->setObjectName(QStringLiteral("Texto"));
    Texto->setUpperCase(true);
    Texto->setMinimumWidth(260);
    auto* fila = new QHBoxLayout(GroupBox1);
    fila->addWidget(LblTexto);
    fila->addWidget(Texto);

    const BotonesDialogo botones = MontaDialogo(this, GroupBox1, QStringLiteral("BtnAceptar"), QStringLiteral("&Aceptar"),
                                                QStringLiteral("BtnCancelar"));
    BtnAceptar = botones.aceptar;
    BtnCancelar = botones.cancelar;

    connect(BtnAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TGetTexto::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    CentraEnPrincipal(this);
    Texto->setFocus(Qt::OtherFocusReason);
}

void TGetTexto::done(int r)
{
    // Cancelled by the button, Esc or the close box: nothing was given.
    if (r != QDialog::Accepted)
        Texto->clear();
    QDialog::done(r);
}
