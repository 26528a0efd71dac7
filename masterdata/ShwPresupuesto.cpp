/*
 * Shows the expense or the income budget, with its total, for two uses: maintaining the
 * subconcepts from the menu commands, and picking one through a registered service. Tipo selects
 * the table and must be set before the window is shown, since showing it runs FormShow and that
 * loads the list. Partida carries the starting code in and the chosen one out. Every action on a
 * row reads the code from the model, works through the card or a query, and then calls recarga to
 * refresh the list, the total and the cursor.
 */
#include "masterdata/ShwPresupuesto.h"

#include "core/services/Pregunta.h"
#include "core/services/Comandos.h"
#include "masterdata/FichaSubconcepto.h"
#include "core/services/Formas.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "core/forms/ModeloTabla.h"
#include "engine/aLibros.h"
#include "platform/db/Query.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

Precreado<TMuestraPresupuesto> MuestraPresupuesto;

TMuestraPresupuesto::TMuestraPresupuesto(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MuestraPresupuesto"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* raiz = new QVBoxLayout(this);
    modelo_ = new TModeloTabla(this);
    modelo_->ColumnasDerecha = {3};
    // Changes only what is displayed. An income code is read as ".399.00" and shown as "  399.00",
    // the point giving way to two blanks; amounts in column 3 get their number format, while
    // column 2 keeps the bare value.
    modelo_->Formato = [this](int c, const QString& v) {
        if (c == 0)
            return gastos() ? v : QStringLiteral("  ") + v.mid(1);
        if (c == 3)
            return Importe::desdeTexto(v).formato();
        return v;
    };
    Browse = new QTableView(this);
    Browse->setObjectName(QStringLiteral("Browse"));
    PreparaRejilla(Browse, modelo_);
    // Without this the last column would stretch and ignore the width that recarga gives it.
    Browse->horizontalHeader()->setStretchLastSection(false);
    raiz->addWidget(Browse, 1);
    auto* total = new QHBoxLayout;
    total->addStretch(1);
    total->addWidget(new QLabel(QStringLiteral("Total Presupuesto: "), this));
    TotalPpto = new QLabel(this);
    TotalPpto->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TotalPpto->setMinimumWidth(140);
    total->addWidget(TotalPpto);
    raiz->addLayout(total);
    raiz->addLayout(FilaBotones(this,
                                {{&BtnAniadir, QStringLiteral("Añadi&r")}, {&BtnModificar, QStringLiteral("Mo&dificar")},
                                 {&BtnBorrar, QStringLiteral("&Borrar")}},
                                {{&BtnAceptar, QStringLiteral("&Aceptar")}, {&BtnCancelar, QStringLiteral("&Cancelar")}}));
    connect(BtnAniadir, &QPushButton::clicked, this, Protegido([this] { BtnAniadirClick(); }));
    connect(BtnModificar, &QPushButton::clicked, this, Protegido([this] { BtnModificarClick(); }));
    connect(BtnBorrar, &QPushButton::clicked, this, Protegido([this] { BtnBorrarClick(); }));
    connect(BtnAceptar, &QPushButton::clicked, this, Protegido([this] { BtnAceptarClick(); }));
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Opened with a code to start from, a double click picks the row; opened without one, it edits
    // the row.
    connect(Browse, &QTableView::doubleClicked, this, Protegido([this] {
                if (partidaAlEntrar_)
                    BtnAceptarClick();
                else
                    BtnModificarClick();
            }));
    resize(780, 520);
}

void TMuestraPresupuesto::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        Protege([this] { FormShow(); });
}

// Splits Partida into the parts recarga looks for. An expense code "1.220.01" gives area "1" and
// subconcept "220.01"; an income code ".399.00" gives its last six characters, "399.00". An income
// code of nothing but blanks and points starts on the first row, yet still counts as opened for
// picking.
void TMuestraPresupuesto::FormShow()
{
    partidaAlEntrar_ = !Partida.isEmpty();
    if (Partida.isEmpty())
        recarga({}, {});
    else if (gastos())
        recarga(Partida.left(1), Partida.mid(2, 6));
    else
        recarga({}, Partida.trimmed().remove(QLatin1Char('.')).isEmpty() ? QString() : Partida.trimmed().right(6));
    Browse->setFocus();
}

void TMuestraPresupuesto::recarga(const QString& grupo, const QString& subconcepto)
{
    const bool g = gastos();
    // PREVISION is read twice: column 2, hidden, holds the value that BtnModificarClick gives to
    // the card, and column 3 is the formatted one on view. The income code gets a leading point so
    // that both kinds have the area, possibly empty, before the first point.
    modelo_->Abre(RutaDatos, g ? QStringLiteral("PRESUPUESTOG") : QStringLiteral("PRESUPUESTOI"),
                  {g ? QStringLiteral("GRUPO || '.' || SUBCONCEPTO") : QStringLiteral("'.' || SUBCONCEPTO"),
                   QStringLiteral("NOMBRE"), QStringLiteral("PREVISION"), QStringLiteral("PREVISION")},
                  {QStringLiteral("Subconcepto"), QStringLiteral("Descripción"), QString(),
                   QStringLiteral("Crédito Inicial")},
                  g ? QStringLiteral("GRUPO || SUBCONCEPTO") : QStringLiteral("SUBCONCEPTO"));
    Browse->setColumnHidden(2, true);
    Browse->setColumnWidth(0, 90);
    Browse->setColumnWidth(1, 470);
    Browse->setColumnWidth(3, 130);
    // The total of the initial budget, summed exactly.
    Importe total;
    // Added up as Importe values from a query of its own, over the whole table, so the total does
    // not depend on the rows or texts of the grid.
    db::Query q(RutaDatos, g ? QStringLiteral("SELECT PREVISION FROM PRESUPUESTOG")
                             : QStringLiteral("SELECT PREVISION FROM PRESUPUESTOI"));
    for (q.open(); !q.eof(); q.next())
        total += q.asImporte(0);
    TotalPpto->setText(total.formato());
    if (modelo_->rowCount() == 0)
        return;
    // The search text has no point between its parts, like the sort expression given to Abre: "1"
    // and "220.01" make "1220.01". A negative result falls back to the first row.
    const int fila = subconcepto.isEmpty() && grupo.isEmpty() ? 0 : modelo_->FilaNombre(grupo + subconcepto);
    const QModelIndex i = modelo_->index(qMax(fila, 0), 0);
    Browse->setCurrentIndex(i);
    Browse->scrollTo(i, QAbstractItemView::PositionAtCenter);
}

QString TMuestraPresupuesto::GrupoActual() const
{
    return gastos() ? modelo_->ValorAncla(0).left(1) : QString();
}

// Everything after the first point, later points included: "1.220.01" gives "220.01" and ".399.00"
// gives "399.00". This needs the model's own value, not the text on view, where an income code has
// lost its leading point.
QString TMuestraPresupuesto::SubconceptoActual() const
{
    return modelo_->ValorAncla(0).section(u'.', 1);
}

// Tells the user as well as testing. The editing methods call it first, so in a closed year the
// message appears even when the list is empty.
bool TMuestraPresupuesto::cerrado()
{
    if (!EjercicioCerrado)
        return false;
    MuestraMensaje(QStringLiteral("El ejercicio está cerrado."), TipoInformacion, BotonAceptar);
    return true;
}

// With an empty list the window is still accepted, but both results are blank. Partida goes out in
// the same form that FormShow takes apart, so it can be passed back in to start on the same row.
void TMuestraPresupuesto::BtnAceptarClick()
{
    if (modelo_->rowCount() > 0 && !HayFilaElegida(modelo_))
        return;
    Partida.clear();
    Nombre.clear();
    if (modelo_->rowCount() > 0) {
        Partida = modelo_->ValorAncla(0);
        Nombre = modelo_->ValorAncla(1).left(50);
    }
    accept();
}

// BtnAceptarClick copies its results before accepting, so closing the model here does not affect
// them. A cancel leaves Partida as it was on entry.
void TMuestraPresupuesto::done(int r)
{
    modelo_->Cierra();
    QDialog::done(r);
}

void TMuestraPresupuesto::BtnAniadirClick()
{
    if (cerrado())
        return;
    // The current row is remembered as the place to return to, and is replaced only when the card
    // comes back with a subconcept.
    QString grupo = GrupoActual(), sub = SubconceptoActual();
    // The two cards are of different classes; the cast to their common base gives both branches of
    // the condition one type.
    TFichaSubcon* f = gastos() ? static_cast<TFichaSubcon*>(FichaSubconG.get()) : FichaSubconI.get();
    f->Modo = QStringLiteral("A");
    f->setWindowTitle(gastos() ? QStringLiteral("Añadir Subconcepto al Presupuesto de Gastos")
                               : QStringLiteral("Añadir Subconcepto al Presupuesto de Ingresos"));
    MuestraModal(f);
    if (!f->Subconcepto.isEmpty()) {
        grupo = f->Grupo;
        sub = f->Subconcepto;
    }
    recarga(grupo, sub);
}

void TMuestraPresupuesto::BtnModificarClick()
{
    if (cerrado() || modelo_->rowCount() == 0 || !HayFilaElegida(modelo_))
        return;
    const QString grupo = GrupoActual(), sub = SubconceptoActual();
    TFichaSubcon* f = gastos() ? static_cast<TFichaSubcon*>(FichaSubconG.get()) : FichaSubconI.get();
    f->Modo = QStringLiteral("M");
    f->setWindowTitle(gastos() ? QStringLiteral("Modificar Subconcepto al Presupuesto de Gastos")
                               : QStringLiteral("Modificar Subconcepto al Presupuesto de Ingresos"));
    // The card receives the key and the bare amount of the row. Afterwards the list goes back to
    // this same key, not to whatever the card's fields then hold.
    f->Grupo = grupo;
    f->Subconcepto = sub;
    f->Prevision = modelo_->ValorAncla(2);
    MuestraModal(f);
    recarga(grupo, sub);
}

void TMuestraPresupuesto::BtnBorrarClick()
{
    if (cerrado() || modelo_->rowCount() == 0 || !HayFilaElegida(modelo_))
        return;
    const QString grupo = GrupoActual(), sub = SubconceptoActual();
    // Builds the key without points used to look for entries: area "1" with "220.01" gives
    // "G122001", and income "399.00" gives "I 39900". The blank holds the place of the missing
    // area, so both have seven characters.
    const QString clave = (gastos() ? QStringLiteral("G") + grupo : QStringLiteral("I ")) + sub.left(3) + sub.mid(4, 2);
    // Checked before the question is asked, so the user is never invited to confirm a deletion
    // that would be refused.
    if (PartidaTieneApuntes(clave) || PartidaTieneAfectados(clave)) {
        MuestraMensaje(QStringLiteral("El Subconcepto tiene apuntes"), TipoInformacion, BotonAceptar);
        return;
    }
    const QString codigo = gastos() ? grupo + u'.' + sub : sub;
    if (MuestraMensaje(PreguntaBorrado(QStringLiteral("¿Desea eliminar el Subconcepto?"), codigo, modelo_->ValorAncla(1)),
                       TipoConfirmacion, BotonSi | BotonNo | BotonNoPorDefecto) != mrYes)
        return;
    db::Query q(RutaDatos, gastos() ? QStringLiteral("DELETE FROM PRESUPUESTOG WHERE GRUPO = ? AND SUBCONCEPTO = ?")
                                    : QStringLiteral("DELETE FROM PRESUPUESTOI WHERE SUBCONCEPTO = ?"));
    // The area is bound first because its placeholder comes first; the income statement has only
    // the subconcept.
    if (gastos())
        q.addBind(grupo);
    q.addBind(sub);
    q.exec();
    recarga(grupo, sub);
}

namespace {

// The title goes through UTF-8 while tipo is a plain ASCII letter. Both are set before showing, as
// the list is loaded during the show.
void abrePresupuesto(const char* tipo, const char* titulo)
{
    MuestraPresupuesto->Tipo = QString::fromLatin1(tipo);
    MuestraPresupuesto->setWindowTitle(QString::fromUtf8(titulo));
    MuestraModal(MuestraPresupuesto.get());
}

// The constant exists only to register both commands at program start. Because of the &&, the
// second is registered only if the first call returns true.
const bool comandos = RegistraComando(QStringLiteral("MnDatosIngresosClick"),
                                      [] { abrePresupuesto("I", "Presupuesto de Ingresos"); }) &&
                      RegistraComando(QStringLiteral("MnDatosGastosClick"),
                                      [] { abrePresupuesto("G", "Presupuesto de Gastos"); });

} // namespace

namespace {

// Partida is both the starting code and the result. A non-empty one puts the cursor on its row and
// makes a double click choose. On a cancel the caller's Partida and Nombre stay unchanged.
const bool eligePartida = RegistraServicio(ServicioEligePartida(), [](bool Gastos, QString& Partida, QString& Nombre) {
    MuestraPresupuesto->Tipo = Gastos ? QStringLiteral("G") : QStringLiteral("I");
    MuestraPresupuesto->setWindowTitle(Gastos ? QStringLiteral("Presupuesto de Gastos")
                                              : QStringLiteral("Presupuesto de Ingresos"));
    MuestraPresupuesto->Partida = Partida;
    if (MuestraModal(MuestraPresupuesto.get()) != QDialog::Accepted)
        return false;
    Partida = MuestraPresupuesto->Partida;
    Nombre = MuestraPresupuesto->Nombre;
    return true;
});

} // namespace
