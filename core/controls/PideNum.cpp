#include "core/controls/PideNum.h"
#include "core/services/Mensajes.h"
#include "platform/widgets/NumericEdit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TPideNumero::TPideNumero(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PideNumero"));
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

    const BotonesDialogo botones = MontaDialogo(this, GroupBox1, QStringLiteral("Button1"), QStringLiteral("Aceptar"),
                                                QStringLiteral("Button2"));
    Button1 = botones.aceptar;
    Button2 = botones.cancelar;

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
    // Open on the number, selected: what is typed next replaces it.
    Numero->setFocus(Qt::OtherFocusReason);
    Numero->selectAll();
}

void TPideNumero::reject()
{
    Resultado.clear();
    QDialog::reject();
}
