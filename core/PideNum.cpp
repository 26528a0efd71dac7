#include "core/PideNum.h"
#include "core/Mensajes.h"
#include "platform/widgets/NumericEdit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TPideNumero::TPideNumero(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PideNumero"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    GroupBox1 = new QGroupBox(this);
    Etiqueta = new QLabel(QStringLiteral("Que se pide:"), GroupBox1);
    Etiqueta->setObjectName(QStringLiteral("Etiqueta"));
    Numero = new NumericEdit(GroupBox1);
    Numero->setObjectName(QStringLiteral("Numero"));
    Numero->setDecimals(0);
    Numero->setThousands(false);
    Numero->setMaxChars(4);
    Numero->setFixedWidth(90);
    auto* fila = new QHBoxLayout(GroupBox1);
    fila->addWidget(Etiqueta);
    fila->addWidget(Numero);

    Button1 = new QPushButton(QStringLiteral("Aceptar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancelar"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(Button1);
    botones->addWidget(Button2);
    auto* todo = new QVBoxLayout(this);
    todo->addWidget(GroupBox1);
    todo->addLayout(botones);

    connect(Button1, &QPushButton::clicked, this, Protegido([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, &TPideNumero::reject);
}

void TPideNumero::showEvent(QShowEvent* e)
{
    Resultado.clear();
    QDialog::showEvent(e);
    CentraEnPrincipal(this);
    Numero->setFocus(Qt::OtherFocusReason);
    Numero->selectAll();
}

void TPideNumero::Button1Click()
{
    if (Minimo == 0) {
        accept();
        return;
    }
    const Importe v = Numero->value();
    if (!v.esCero() && v >= Importe::desdeEntero(Minimo)) {
        Resultado = Numero->text();
        accept();
        return;
    }
    MuestraMensaje(QStringLiteral("Debe ser mayor o igual a ") + QString::number(Minimo), TipoPeligro, BotonAceptar);
    Numero->setFocus(Qt::OtherFocusReason);
}

void TPideNumero::reject()
{
    Resultado.clear();
    QDialog::reject();
}
