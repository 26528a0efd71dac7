/*
 * Picks one classification digit from a combo. The constructor builds the widgets once and each
 * showing refills the list, so the same dialog can serve again for another Tipo. Tipo has to be
 * set before the dialog is shown, and Codigo is read after it closes.
 */
#include "core/controls/FichaPideClasificacion.h"
#include "core/services/Mensajes.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

Precreado<TClasificacion> Clasificacion;

TClasificacion::TClasificacion(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Clasificacion"));
    setWindowTitle(QStringLiteral("Seleccione"));
    GroupBox1 = new QGroupBox(this);
    Texto = new QLabel(GroupBox1);
    Texto->setObjectName(QStringLiteral("Texto"));
    Combo = new QComboBox(GroupBox1);
    Combo->setObjectName(QStringLiteral("Combo"));
    Combo->setEditable(false);
    Combo->setMinimumWidth(90);
    auto* fila = new QHBoxLayout(GroupBox1);
    fila->addWidget(Texto);
    fila->addWidget(Combo);

    const BotonesDialogo botones = MontaDialogo(this, GroupBox1, QStringLiteral("BtnAceptar"), QStringLiteral("Aceptar"),
                                                QStringLiteral("BtnCancelar"));
    BtnAceptar = botones.aceptar;
    BtnCancelar = botones.cancelar;

    connect(BtnAceptar, &QPushButton::clicked, this, [this] { BtnAceptarClick(); });
    connect(BtnCancelar, &QPushButton::clicked, this, &TClasificacion::reject);
}

// Any Tipo other than "G" gets the chapters. The refill drops the item chosen at an earlier
// showing.
void TClasificacion::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Combo->clear();
    if (Tipo == QLatin1String("G")) {
        Texto->setText(QStringLiteral("Área de Gastos:"));
        Combo->addItems({QStringLiteral("TODOS"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                         QStringLiteral("4"), QStringLiteral("9"), QStringLiteral("0")});
    } else {
        Texto->setText(QStringLiteral("Capítulo:"));
        Combo->addItem(QStringLiteral("TODOS"));
        for (int i = 1; i <= 9; ++i)
            Combo->addItem(QString::number(i));
    }
    Combo->setCurrentIndex(0);
    CentraEnPrincipal(this);
    Combo->setFocus(Qt::OtherFocusReason);
}

void TClasificacion::BtnAceptarClick()
{
    const int i = Combo->currentIndex();
    // Both index 0 and -1 (nothing selected) give "A"; the other items are a single digit.
    Codigo = i <= 0 ? QStringLiteral("A") : Combo->currentText().left(1);
    accept();
}

// Esc and the window's close button also arrive here through QDialog. Without the clearing, the
// code of an earlier acceptance would pass for a new answer.
void TClasificacion::reject()
{
    Codigo.clear();
    QDialog::reject();
}
