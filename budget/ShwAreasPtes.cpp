/*
 * Lets the user pick one of the areas that belong to a group. Area carries the group in and the
 * chosen code out, so the caller must set it before showing the dialog, and set it again before
 * any reuse.
 */
#include "budget/ShwAreasPtes.h"

#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "core/forms/ModeloConsulta.h"
#include "core/forms/ModeloTabla.h"
#include "platform/db/Query.h"

#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

TShowAreasPtes::TShowAreasPtes(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Áreas de Gastos"));
    modelo_ = new TModeloConsulta({{"AREA", "Área"}, {"NOMAREA", "Descripción"}}, this);
    DBGrid1 = CuerpoEleccion(this, modelo_, BtnAceptar, BtnCancelar, [this] { BtnAceptarClick(); });
    resize(420, 300);
}

void TShowAreasPtes::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous show, such as restoring a minimised window, must not reload the list and move
    // the selection back to row 0.
    if (!e->spontaneous())
        QTimer::singleShot(0, this, Protegido([this] { FormActivate(); }));
}

void TShowAreasPtes::FormActivate()
{
    db::Query q(RutaBases, QStringLiteral("SELECT AREA, NOMAREA FROM EQUI_FUNCIONAL WHERE GRUPO = ? ORDER BY AREA"));
    q.addBind(Area.trimmed());
    modelo_->Carga(q, {"AREA", "NOMAREA"});
    SituaFila(DBGrid1, 0);
    DBGrid1->setFocus(Qt::OtherFocusReason);
}

void TShowAreasPtes::BtnAceptarClick()
{
    const int fila = DBGrid1->currentIndex().row();
    // An empty list chooses nothing.
    if (fila < 0)
        return reject();
    Area = modelo_->Valor(fila, QStringLiteral("AREA")).trimmed();
    accept();
}

void TShowAreasPtes::reject()
{
    // Cancelling also wipes the incoming group, so the caller cannot mistake it for a choice.
    Area.clear();
    QDialog::reject();
}
