/*
 * Lays out the progress window and turns each way of stopping, the button, Escape or closing the
 * window, into one click on the button, which sets Cancelado. The run has to look at that flag
 * itself, as nothing here interrupts it.
 */
#include "core/shell/ShwProgress.h"

#include "core/services/Mensajes.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TProgreso::TProgreso(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Progreso"));
    setFixedSize(360, 110);
    auto* l = new QVBoxLayout(this);
    Texto1 = new QLabel(this);
    Texto1->setObjectName(QStringLiteral("Texto1"));
    Texto1->setAlignment(Qt::AlignCenter);
    Barra = new QProgressBar(this);
    Barra->setObjectName(QStringLiteral("Barra"));
    Barra->setTextVisible(false);
    Texto2 = new QLabel(this);
    Texto2->setObjectName(QStringLiteral("Texto2"));
    Texto2->setAlignment(Qt::AlignCenter);
    l->addWidget(Texto1);
    l->addWidget(Barra);
    l->addWidget(Texto2);
    Cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    Cancelar->setObjectName(QStringLiteral("Cancelar"));
    Cancelar->hide();
    // The button goes off after the first press, which shows the request was taken and makes
    // PideCancelar ignore later ones.
    connect(Cancelar, &QPushButton::clicked, this, [this] {
        Cancelado = true;
        Cancelar->setEnabled(false);
    });
    l->addWidget(Cancelar, 0, Qt::AlignCenter);
    CentraEnPrincipal(this);
}

void TProgreso::Pinta()
{
    if (isVisible())
        repaint();
}

void TProgreso::PideCancelar()
{
    // isHidden() tells whether the run offers the button, even while the window itself is not on
    // screen, when isVisible() would be false.
    if (!Cancelar->isHidden() && Cancelar->isEnabled())
        Cancelar->click();
}

// QDialog's own reject() would hide the window while the run is still going.
void TProgreso::reject() { PideCancelar(); }

void TProgreso::closeEvent(QCloseEvent* e)
{
    e->ignore();
    PideCancelar();
}
