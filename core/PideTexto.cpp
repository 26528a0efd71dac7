#include "core/PideTexto.h"
#include "core/Mensajes.h"
#include "platform/widgets/LineEdit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

Precreado<TGetTexto> GetTexto;

TGetTexto::TGetTexto(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GetTexto"));
    setWindowTitle(QStringLiteral("Texto"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    GroupBox1 = new QGroupBox(this);
    LblTexto = new QLabel(QStringLiteral("Denominación:"), GroupBox1);
    Texto = new LineEdit(GroupBox1);
    Texto->setObjectName(QStringLiteral("Texto"));
    Texto->setUpperCase(true);
    Texto->setMinimumWidth(260);
    auto* fila = new QHBoxLayout(GroupBox1);
    fila->addWidget(LblTexto);
    fila->addWidget(Texto);

    BtnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    BtnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
    BtnAceptar->setDefault(true);
    BtnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(BtnAceptar);
    botones->addWidget(BtnCancelar);
    auto* todo = new QVBoxLayout(this);
    todo->addWidget(GroupBox1);
    todo->addLayout(botones);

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
