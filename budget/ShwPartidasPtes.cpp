#include "budget/ShwPartidasPtes.h"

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

TShowPartidasPtes::TShowPartidasPtes(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Partidas Nueva Estructura"));
    modelo_ = new TModeloConsulta({{"SUBCON2010", "Subconcepto"}, {"NOMBRE2010", "Nombre"}}, this);
    DBGrid1 = CuerpoEleccion(this, modelo_, BtnAceptar, BtnCancelar, [this] { BtnAceptarClick(); });
    resize(520, 340);
}

void TShowPartidasPtes::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        QTimer::singleShot(0, this, Protegido([this] { FormActivate(); }));
}

void TShowPartidasPtes::FormActivate()
{
    const QString tipo = Tipo.trimmed(), area = Area.trimmed();
    QString sql = QStringLiteral("SELECT SUBCON2010, NOMBRE2010 FROM EQUI_ECONOMICA");
    db::Query q(RutaBases);
    // Area 0 (public debt) took over only the old chapters 3 and 9.
    if (tipo == QLatin1String("G") && area == QLatin1String("0"))
        sql += QStringLiteral(" WHERE TIPO = 'G' AND CON89 = ? AND (CON89 LIKE '3%' OR CON89 LIKE '9%')");
    else if (tipo == QLatin1String("G") && !area.isEmpty())
        sql += QStringLiteral(" WHERE TIPO = 'G' AND CON89 = ?");
    else if (tipo == QLatin1String("I") && area.isEmpty())
        sql += QStringLiteral(" WHERE TIPO = 'I' AND CON89 = ?");
    const bool filtra = sql.contains(u'?');
    q.setSql(sql + QStringLiteral(" ORDER BY SUBCON2010"));
    if (filtra)
        q.addBind(Concepto89.trimmed());
    modelo_->Carga(q, {"SUBCON2010", "NOMBRE2010"});
    SituaFila(DBGrid1, 0);
    DBGrid1->setFocus(Qt::OtherFocusReason);
}

void TShowPartidasPtes::BtnAceptarClick()
{
    const int fila = DBGrid1->currentIndex().row();
    if (fila < 0)
        return reject();
    Subconcepto = modelo_->Valor(fila, QStringLiteral("SUBCON2010")).trimmed();
    Nombre = modelo_->Valor(fila, QStringLiteral("NOMBRE2010")).trimmed();
    accept();
}

void TShowPartidasPtes::reject()
{
    Subconcepto.clear();
    Nombre.clear();
    QDialog::reject();
}
