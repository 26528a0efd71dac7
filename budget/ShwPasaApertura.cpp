#include "budget/ShwPasaApertura.h"

#include "core/services/Comandos.h"
#include "budget/FichaCdoPteSC.h"
#include "core/services/Formas.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "core/forms/ModeloConsulta.h"
#include "core/forms/ModeloTabla.h"
#include "platform/db/Query.h"
#include "platform/values/Importe.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

TShwCerradosSinPasar::TShwCerradosSinPasar(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Muestra Presupuestos Cerrados para Traspasar"));
    auto* raiz = new QVBoxLayout(this);
    modelo_ = ModeloListaAsientos(this);
    DBGrid1 = RejillaConTotal(this, raiz, modelo_, LTotal);
    raiz->addLayout(FilaBotones(this, {{&BtnConvertir, QStringLiteral("&Convertir")}},
                                {{&BtnSalir, QStringLiteral("&Salir")}}));
    connect(BtnConvertir, &QPushButton::clicked, this, Protegido([this] { BtnConvertirClick(); }));
    connect(BtnSalir, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &QTableView::doubleClicked, this, Protegido([this] { BtnConvertirClick(); }));
    resize(592, 373);
}

void TShwCerradosSinPasar::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        Protege([this] { AbreConsulta(); });
}

void TShwCerradosSinPasar::AbreConsulta()
{
    QString sql = QStringLiteral("SELECT REGISTRO, EJERCICIO, PARTIDA, OPERACION, FECHAA, DESCRIPCION, IMPORTEA, "
                                 "CERRADO, TERCERO FROM ASIENTOS");
    if (!Operacion.isEmpty())
        sql += QStringLiteral(" WHERE OPERACION = ?");
    db::Query q(RutaDatos, sql + QStringLiteral(" ORDER BY EJERCICIO, PARTIDA, REGISTRO"));
    if (!Operacion.isEmpty())
        q.addBind(Operacion);
    q.nameRowsBy("REGISTRO", QStringLiteral("asiento número %1"));
    modelo_->Carga(q, {"REGISTRO", "EJERCICIO", "PARTIDA", "OPERACION", "FECHAA", "DESCRIPCION", "IMPORTEA", "CERRADO",
                       "TERCERO"});
    const Importe total = modelo_->Suma(QStringLiteral("IMPORTEA"));
    LTotal->setText(QStringLiteral("Total : ") + total.formato());
    SituaFila(DBGrid1, 0);
}

void TShwCerradosSinPasar::BtnConvertirClick()
{
    const int fila = FilaElegida(DBGrid1);
    if (fila < 0)
        return;
    TCdoPteSC forma(this);
    forma.Tipo = modelo_->Valor(fila, QStringLiteral("OPERACION")).trimmed() == QLatin1String("cdoisc")
                     ? QStringLiteral("I")
                     : QStringLiteral("G");
    forma.Registro = modelo_->Valor(fila, QStringLiteral("REGISTRO")).toInt();
    if (MuestraModal(&forma) == QDialog::Accepted)
        AbreConsulta();
}

namespace {

bool hayPendientes(const QString& operacion)
{
    db::Query q(RutaDatos, QStringLiteral("SELECT 1 FROM ASIENTOS WHERE OPERACION = ? LIMIT 1"));
    q.addBind(operacion);
    q.open();
    return !q.eof();
}

} // namespace

void ConvierteCerradosPendientes()
{
    const std::pair<const char*, const char*> listas[] = {
        {"cdogsc", "Presupuestos Cerrados de Gastos Pendientes de Convertir"},
        {"cdoisc", "Presupuestos Cerrados de Ingresos Pendientes de Convertir"},
    };
    for (const auto& [codigo, titulo] : listas) {
        if (!hayPendientes(QString::fromLatin1(codigo)))
            continue;
        TShwCerradosSinPasar lista;
        lista.Operacion = QString::fromLatin1(codigo);
        lista.setWindowTitle(QString::fromUtf8(titulo));
        MuestraModal(&lista);
    }
    AperturasPendientes = HayAperturasPendientes();
}

namespace {
const bool servicio = RegistraServicio(ServicioConvierteCerradosPendientes(), [] { ConvierteCerradosPendientes(); });
} // namespace
