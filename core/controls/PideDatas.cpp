#include "core/controls/PideDatas.h"
#include "core/controls/Get.h"
#include "core/services/Mensajes.h"
#include "core/controls/Rechazo.h"
#include "platform/values/Fecha.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

TPideFechas::TPideFechas(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PideFechas"));
    GroupBox1 = new QGroupBox(this);
    Label1 = new QLabel(QStringLiteral("Fecha:"), GroupBox1);
    Label2 = new QLabel(QStringLiteral("Fecha:"), GroupBox1);
    Fecha1 = new TGetDate(GroupBox1);
    Fecha1->setObjectName(QStringLiteral("Fecha1"));
    Fecha2 = new TGetDate(GroupBox1);
    Fecha2->setObjectName(QStringLiteral("Fecha2"));
    Fecha1->setFixedWidth(90);
    Fecha2->setFixedWidth(90);
    auto* rejilla = new QGridLayout(GroupBox1);
    rejilla->addWidget(Label1, 0, 0);
    rejilla->addWidget(Fecha1, 0, 1);
    rejilla->addWidget(Label2, 1, 0);
    rejilla->addWidget(Fecha2, 1, 1);

    const BotonesDialogo botones = MontaDialogo(this, GroupBox1, QStringLiteral("BtnAceptar"), QStringLiteral("Aceptar"),
                                                QStringLiteral("Button2"));
    BtnAceptar = botones.aceptar;
    Button2 = botones.cancelar;

    connect(BtnAceptar, &QPushButton::clicked, this, Protegido([this] { BtnAceptarClick(); }));
    connect(Button2, &QPushButton::clicked, this, &TPideFechas::reject);
}

void TPideFechas::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    CentraEnPrincipal(this);
    (Fecha1->isEnabled() ? Fecha1 : Fecha2)->setFocus(Qt::OtherFocusReason);
}

void TPideFechas::BtnAceptarClick()
{
    // What is not a date (blank, 31/02) is refused in every use: the dialog
    // stays open on it.
    for (TGetDate* f : {Fecha1, Fecha2}) {
        const bool vacia = f->EsVacia();
        if (!f->isEnabled() || (!vacia && f->EsValida()))
            continue;
        AvisaRechazo(f, vacia ? QString() : QStringLiteral("%1: «%2» no es una fecha válida.").arg(EtiquetaDe(f), f->Text()),
                     MensajesMostrados());
        return;
    }
    if (!ValidaEjercicio) {
        Aceptado = true;
        accept();
        return;
    }
    const QDate desde = Fecha::desdeTexto(QStringLiteral("01/01/") + Ejercicio);
    const QDate hasta = Fecha::desdeTexto(QStringLiteral("31/12/") + Ejercicio);
    // Each refusal says why and puts the focus on the date to correct.
    auto fuera = [this](TGetDate* f, QLabel* l) {
        AvisaRechazo(f,
                     QStringLiteral("%1 la fecha %2 no es del ejercicio %3.")
                         .arg(l->text().trimmed(), f->Text(), Ejercicio.trimmed()),
                     MensajesMostrados());
    };
    const QDate f1 = Fecha1->Fecha();
    if (f1 < desde || f1 > hasta) {
        fuera(Fecha1, Label1);
        return;
    }
    const QDate f2 = Fecha2->Fecha();
    if (f2 < desde || f2 > hasta) {
        fuera(Fecha2, Label2);
        return;
    }
    if (f2 < f1) {
        AvisaRechazo(Fecha1,
                     QStringLiteral("La fecha %1 es posterior a la fecha %2.").arg(Fecha1->Text(), Fecha2->Text()),
                     MensajesMostrados());
        return;
    }
    Aceptado = true;
    accept();
}

void TPideFechas::reject()
{
    Aceptado = false;
    QDialog::reject();
}
