/*
 * Lists the ASIENTOS entries of a set of operation codes with their total, either to choose one or
 * to add, change and delete them. One shared dialog serves both uses: the caller sets the title,
 * Operaciones and Apertura before each modal run. Showing the dialog loads the list, and the
 * editing handlers reload it after their work. A choice leaves through Registro, where -1 means
 * none. The end of the unit registers the chooser as a service and the editing mode as three
 * commands.
 */
#include "budget/ShwCerrados.h"

#include "core/services/Pregunta.h"
#include "budget/FichaGastosCeApert.h"
#include "budget/FichaIngresoCeApert.h"
#include "core/services/Comandos.h"
#include "core/services/Formas.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "core/forms/ModeloConsulta.h"
#include "core/forms/ModeloTabla.h"
#include "engine/aLibros.h"
#include "engine/Operaciones.h"
#include "platform/db/Query.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

Precreado<TMuestraCerrados> MuestraCerrados;

namespace {

const QString kCerrado = QStringLiteral("El ejercicio está cerrado.");

// Guard for the three editing handlers. It tells the user itself when the year is closed, so a
// caller only has to return on false.
bool ejercicioAbierto()
{
    if (!EjercicioCerrado)
        return true;
    MuestraMensaje(kCerrado, TipoInformacion, BotonAceptar);
    return false;
}

} // namespace

TMuestraCerrados::TMuestraCerrados(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Muestra Presupuestos Cerrados"));
    auto* raiz = new QVBoxLayout(this);
    modelo_ = ModeloListaAsientos(this);
    DBGrid1 = RejillaConTotal(this, raiz, modelo_, LTotal);
    raiz->addLayout(FilaBotones(this,
                                {{&BtnAniadir, QStringLiteral("Añadi&r")},
                                 {&BtnModificar, QStringLiteral("Mo&dificar")},
                                 {&BtnBorrar, QStringLiteral("&Borrar")}},
                                {{&BtnAceptar, QStringLiteral("&Aceptar")}, {&BtnCancelar, QStringLiteral("&Cancelar")}}));
    connect(BtnAniadir, &QPushButton::clicked, this, Protegido([this] { BtnAniadirClick(); }));
    connect(BtnModificar, &QPushButton::clicked, this, Protegido([this] { BtnModificarClick(); }));
    connect(BtnBorrar, &QPushButton::clicked, this, Protegido([this] { BtnBorrarClick(); }));
    connect(BtnAceptar, &QPushButton::clicked, this, Protegido([this] { BtnAceptarClick(); }));
    connect(BtnCancelar, &QPushButton::clicked, this, &TMuestraCerrados::reject);
    // A double click changes the entry, in both modes.
    connect(DBGrid1, &QTableView::doubleClicked, this, Protegido([this] { BtnModificarClick(); }));
    resize(592, 373);
}

void TMuestraCerrados::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    // The same instance switches between modes, so visibility is set again on each real show and
    // not once in the constructor.
    for (QPushButton* b : {BtnAniadir, BtnModificar, BtnBorrar})
        b->setVisible(Apertura == 1);
    Protege([this] { AbreConsulta(); });
    QTimer::singleShot(0, DBGrid1, [this] { DBGrid1->setFocus(Qt::OtherFocusReason); });
}

// Rebuilds the list, the total and the selection from the database. A negative registro selects
// the last row.
void TMuestraCerrados::AbreConsulta(long long registro)
{
    QString sql = QStringLiteral("SELECT REGISTRO, EJERCICIO, PARTIDA, OPERACION, FECHAA, DESCRIPCION, IMPORTEA, "
                                 "CERRADO FROM ASIENTOS");
    const QStringList codigos = CodigosOperaciones(Operaciones);
    // With no codes the WHERE clause is left out and the query returns the whole of ASIENTOS. Two
    // codes give "IN (?,?)", and the loop further down binds one value for each mark in the same
    // order.
    if (!codigos.isEmpty()) {
        QStringList marcas;
        for (int i = 0; i < codigos.size(); ++i)
            marcas << QStringLiteral("?");
        sql += QStringLiteral(" WHERE OPERACION IN (") + marcas.join(u',') + u')';
    }
    sql += QStringLiteral(" ORDER BY EJERCICIO, PARTIDA, REGISTRO");
    db::Query q(RutaDatos, sql);
    for (const QString& c : codigos)
        q.addBind(c);
    q.nameRowsBy("REGISTRO", QStringLiteral("asiento número %1"));
    modelo_->Carga(q, {"REGISTRO", "EJERCICIO", "PARTIDA", "OPERACION", "FECHAA", "DESCRIPCION", "IMPORTEA", "CERRADO"});
    const Importe total = modelo_->Suma(QStringLiteral("IMPORTEA"));
    total_ = total;
    LTotal->setText(QStringLiteral("Total : ") + total.formato());
    // Summing the rows walks to the last one, where the grid stays unless
    // an entry is asked for.
    const int fila = registro >= 0 ? modelo_->FilaDe(QStringLiteral("REGISTRO"), QString::number(registro)) : -1;
    // An entry that is not in the list, for example because its operation is filtered out, also
    // falls back to the last row. An empty list gives row -1.
    SituaFila(DBGrid1, fila >= 0 ? fila : modelo_->rowCount() - 1);
}

int TMuestraCerrados::FilaActual() const { return FilaElegida(DBGrid1); }

// Opens one form after another for the known codes found in Operaciones, then reloads. r keeps the
// Registro of the last form opened, so with several codes an earlier entry is not the one
// selected. The commands below pass a single code, which opens one form.
void TMuestraCerrados::BtnAniadirClick()
{
    if (!ejercicioAbierto())
        return;
    const QStringList codigos = CodigosOperaciones(Operaciones);
    int r = -1;
    auto abre = [&r](TFormaAperturaCerrados* f, const QString& titulo, const QString& subtipo) {
        f->setWindowTitle(titulo);
        f->Modo = QStringLiteral("A");
        f->Subtipo = subtipo;
        // Cleared before each run, so that a value left in the reused form by an earlier entry is
        // not taken for a new one.
        f->Registro = -1;
        MuestraModal(f);
        r = f->Registro;
    };
    if (codigos.contains(QLatin1String("PCDOIAP")))
        abre(APIngresoCerrados.get(), QStringLiteral("Añadir Asiento de Apertura Ingresos de Presupuestos Cerrados"), {});
    if (codigos.contains(QLatin1String("PCDOIDA")))
        abre(APIngresoCerrados.get(),
             QStringLiteral("Añadir Asiento de Apertura de Devoluciones de Ingresos de Presupuestos Cerrados"),
             QStringLiteral("D"));
    if (codigos.contains(QLatin1String("PCDOGAP")))
        abre(ApGastoCerrados.get(), QStringLiteral("Añadir Asiento de Apertura Gastos de Presupuestos Cerrados"), {});
    AbreConsulta(r);
}

// The operation code of the selected row decides which form opens. A row with another code opens
// none, but the list is still reloaded and stays on that entry.
void TMuestraCerrados::BtnModificarClick()
{
    if (!ejercicioAbierto())
        return;
    const int fila = FilaActual();
    if (fila < 0)
        return;
    const int r = modelo_->Valor(fila, QStringLiteral("REGISTRO")).toInt();
    const QString op = modelo_->Valor(fila, QStringLiteral("OPERACION")).trimmed();
    TFormaAperturaCerrados* f = nullptr;
    QString subtipo;
    // Both codes share one form, and Subtipo tells them apart: "D" for PCDOIDA, empty for PCDOIAP.
    // It is assigned on each run because the form keeps its previous value.
    if (op == QLatin1String("PCDOIAP") || op == QLatin1String("PCDOIDA")) {
        f = APIngresoCerrados.get();
        subtipo = op == QLatin1String("PCDOIDA") ? QStringLiteral("D") : QString();
    } else if (op == QLatin1String("PCDOGAP")) {
        f = ApGastoCerrados.get();
    }
    if (f) {
        f->Modo = QStringLiteral("M");
        f->Subtipo = subtipo;
        f->Registro = r;
        MuestraModal(f);
    }
    AbreConsulta(r);
}

// Deletes the selected entry only if no other row cites it in CERRADO and the user confirms.
void TMuestraCerrados::BtnBorrarClick()
{
    if (!ejercicioAbierto())
        return;
    const int fila = FilaActual();
    if (fila < 0)
        return;
    const QString registro = modelo_->Valor(fila, QStringLiteral("REGISTRO")).trimmed();
    // An opening cites itself; any other row citing it is an operation on it.
    db::Query citas(RutaDatos, QStringLiteral("SELECT 1 FROM ASIENTOS WHERE TRIM(CERRADO) = ? AND REGISTRO <> ? LIMIT 1"));
    // The number is bound twice: as trimmed text to match CERRADO, and as an integer to leave out
    // the entry's own row.
    citas.addBind(registro);
    citas.addBind(registro.toLongLong());
    citas.open();
    if (!citas.eof()) {
        MuestraMensaje(QStringLiteral("El Asiento tiene movimientos asociados"), TipoPeligro, BotonAceptar);
        return;
    }
    citas.close();
    if (MuestraMensaje(QStringLiteral("¿Borrar el Asiento?"), TipoConfirmacion, BotonAceptar | BotonCancelar | BotonNoPorDefecto) != mrOk)
        return;
    BorraApunte(registro.toInt());
    AbreConsulta();
}

void TMuestraCerrados::BtnAceptarClick()
{
    const int fila = FilaActual();
    // Accepting with no row selected still closes as accepted, but with -1, which callers read as
    // no choice.
    Registro = fila < 0 ? -1 : modelo_->Valor(fila, QStringLiteral("REGISTRO")).toInt();
    accept();
}

void TMuestraCerrados::reject()
{
    Registro = -1;
    QDialog::reject();
}

// Runs the dialog as a chooser, without the editing buttons. Returns the chosen entry number, or
// -1 both on cancel and when the list offered nothing to select.
long long EligeCerrado(const QString& Titulo, const QString& Operaciones)
{
    MuestraCerrados->setWindowTitle(Titulo);
    MuestraCerrados->Operaciones = Operaciones;
    MuestraCerrados->Apertura = 0;
    MuestraCerrados->Registro = -1;
    if (MuestraModal(MuestraCerrados.get()) != QDialog::Accepted)
        return -1;
    return MuestraCerrados->Registro;
}

Servicio<long long(const QString&, const QString&)>& ServicioEligeCerrado()
{
    // A local static is built on first call, so the service exists even when the registration
    // below asks for it during static initialisation.
    static Servicio<long long(const QString&, const QString&)> s;
    return s;
}

namespace {

void gestiona(const QString& titulo, const QString& codigo)
{
    MuestraCerrados->setWindowTitle(titulo);
    // Operaciones takes the code wrapped in double quotes: PCDOGAP is stored as "PCDOGAP" with the
    // quotes included.
    MuestraCerrados->Operaciones = u'"' + codigo + u'"';
    MuestraCerrados->Apertura = 1;
    MuestraModal(MuestraCerrados.get());
}

// Initialising this constant is what runs the registrations, before any command can be called. The
// lambdas touch the shared dialog only when invoked, so it need not exist yet at this point.
const bool registrado = [] {
    RegistraServicio(ServicioEligeCerrado(), [](const QString& t, const QString& o) { return EligeCerrado(t, o); });
    RegistraComando("PresupuestosCerradosdeGastos1Click", [] {
        gestiona(QStringLiteral("Asiento de Apertura de Presupuestos Cerrados de Gastos"), QStringLiteral("PCDOGAP"));
    });
    RegistraComando("PresupuestosCerradosdeIngresos1Click", [] {
        gestiona(QStringLiteral("Asiento de Apertura de Presupuestos Cerrados de Ingresos"), QStringLiteral("PCDOIAP"));
    });
    RegistraComando("DevolucionesdeIngresos1Click", [] {
        gestiona(QStringLiteral("Asiento de Apertura de Devoluciones de Presupuestos Cerrados de Ingresos"),
                 QStringLiteral("PCDOIDA"));
    });
    return true;
}();

} // namespace
