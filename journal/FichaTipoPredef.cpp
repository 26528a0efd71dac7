/*
 * Keeps the table that ties each kind of predefined entry to its form, opening letter and
 * operation codes, and shows the dialog where the user picks one. The row position is the link
 * between the two: the dialog makes one radio button per row, gives it the row index as id, and
 * reads the table again with the checked id. AbreTipoPredefinido turns a row into a request for
 * the registered form, and TipoDeOperacion goes the other way, from a stored code to its row.
 */
#include "journal/FichaTipoPredef.h"

#include "core/services/Comandos.h"
#include "core/services/Mensajes.h"
#include "core/forms/ModeloTabla.h"
#include "core/forms/RegistroFormas.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

Precreado<TPredefinidos> Predefinidos;

const QList<TipoPredefinido>& TiposPredefinidos()
{
    // The list is built on the first call and lives until the program ends, which is why
    // TipoDeOperacion can return the address of a row. Row order is also the order of the buttons.
    // Captions may repeat, as "Anexo Multiaplicación" does, so boton is what tells rows apart.
    static const QList<TipoPredefinido> t = {
        {"Gasto", "Apuntes de Gasto", "GastoPpto", "G", {"PCTEGRO", "PCTEGPO", "PCTEGRP"}, true},
        {"Multiaplgasto", "Anexo Multiaplicación", "MultiGasto", "G", {"PCTEGAM"}, false},
        {"Reintegro", "Reintegro de Gasto", "GastoPpto", "R", {"PCTEGRE"}, true},
        {"Anticipofondos", "Anticipo de fondos", "PteAplicar", "G", {"NPGPAAF"}, true},
        {"GastoAplicado", "Aplicación definitiva de Gasto", "AplicaGasto", " ", {"PCTEGAD"}, true},
        {"Reintegrofondos", "Reintegro de fondos", "PteAplicar", "R", {"NPGPARF"}, true},
        {"DeudaGasto", "Deuda. Gasto Presupuestario", "PagoDeuda", "P", {"PCTEGPD"}, true},
        {"DeudaReintegro", "Deuda. Reintegro de Gasto", "PagoDeuda", "R", {"PCTEGRD"}, true},
        {"Ingreso", "Apuntes de Ingreso", "IngresoPpto", "I", {"PCTEIRD", "PCTEICD", "PCTEIRC"}, true},
        {"MultiAplIngreso", "Anexo Multiaplicación", "MultiIngreso", "I", {"PCTEIAM"}, false},
        {"Devolucion", "Devolución de ingresos", "IngresoPpto", "D", {"PCTEIDR", "PCTEIDP", "PCTEIDV"}, true},
        {"PteAplicacion", "Ingreso Pendiente de aplicación", "PteAplicar", "I", {"NPIPAIF"}, true},
        {"IngresoAplicado", "Aplicación definitiva de ingresos", "AplicaIngreso", " ", {"PCTEIAD"}, true},
        {"interno", "Movimiento interno de tesorería", "MovTesoreria", " ", {"NPMVINT"}, true},
        {"Pago", "Pago de Obligaciones", "GastoCerrados", "G", {"PCDOGPO"}, true},
        {"Recaudacion", "Recaudación de Derechos", "IngresoCerrados", "I", {"PCDOIRD"}, true},
        {"DevolucionEfectiva", "Devolución efectiva de ingresos", "IngresoCerrados", "D", {"PCDOIDE"}, true},
        {"PagoNp", "Pago no presupuestario", "NoPresupuestario", "G", {"NPGASTO"}, true},
        {"IngresoNP", "Ingreso no presupuestario", "NoPresupuestario", "I", {"NPINGRE"}, true},
        {"DeudaPagoNp", "Deuda. Pago no presupuestario", "NPDeuda", "G", {"NPPADEU"}, true},
        {"DeudaIngresoNP", "Deuda. Ingreso no presupuestario", "NPDeuda", "I", {"NPINDEU"}, true},
    };
    return t;
}

const TipoPredefinido* TipoDeOperacion(const QString& operacion)
{
    const QString op = operacion.trimmed();
    // Codes are compared whole and the first row that holds one wins: "PCTEGPO" leads to the row
    // "Gasto", hence to the form "GastoPpto" with letter "G".
    for (const TipoPredefinido& t : TiposPredefinidos())
        if (t.codigos.contains(op))
            return &t;
    return nullptr;
}

bool TipoDisponible(const TipoPredefinido& t)
{
    return FormaRegistrada(t.familia) != nullptr;
}

bool AbreTipoPredefinido(const TipoPredefinido& t, const QString& modo, long long registro, const QString& nombre)
{
    const FormaAsientoRegistrada* f = FormaRegistrada(t.familia);
    // An unregistered form, or one registered with no opener, ends here before any request is
    // built.
    if (!f || !f->abre)
        return false;
    PeticionFamilia p;
    p.modo = modo;
    p.subtipo = t.subtipo;
    p.registro = registro;
    // In any other mode, and for the multi-application rows, clave stays empty even if the caller
    // gave a name.
    if (modo == QLatin1String("PM") && t.conNombre)
        p.clave = nombre;
    f->abre(p);
    return true;
}

namespace {
// The dialog's headings: the kinds from `desde` up to the next heading.
struct Cabecera {
    const char* titulo;
    // This has to equal the boton of a row exactly; with no match the heading is not drawn and its
    // kinds fall under the one before.
    const char* desde;
    bool derecha;
};
const Cabecera kCabeceras[] = {
    {"PRESUPUESTO CORRIENTE DE GASTOS", "Gasto", false},
    {"PRESUPUESTO CORRIENTE DE INGRESOS", "Ingreso", false},
    {"MOVIMIENTOS INTERNOS DE TESORERÍA", "interno", true},
    {"PRESUPUESTOS CERRADOS DE GASTOS", "Pago", true},
    {"PRESUPUESTOS CERRADOS DE INGRESOS", "Recaudacion", true},
    {"NO PRESUPUESTARIOS", "PagoNp", true},
};
} // namespace

TPredefinidos::TPredefinidos(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Predefinidos"));
    setWindowTitle(QStringLiteral("Tipos de Apuntes Predefinidos"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    auto* raiz = new QVBoxLayout(this);
    auto* grupoCaja = new QGroupBox(this);
    auto* columnas = new QHBoxLayout(grupoCaja);
    // Two columns, each read down to its end before the next: a box of its own.
    QVBoxLayout* col[2];
    // The loop variable is a reference to the pointer, so the assignment fills col itself.
    for (QVBoxLayout*& c : col) {
        auto* caja = new QWidget(grupoCaja);
        c = new QVBoxLayout(caja);
        c->setContentsMargins(0, 0, 0, 0);
        columnas->addWidget(caja);
    }
    Grupo = new QButtonGroup(this);
    QVBoxLayout* actual = col[0];
    for (const TipoPredefinido& t : TiposPredefinidos()) {
        for (const Cabecera& c : kCabeceras)
            if (t.boton == QLatin1String(c.desde)) {
                // The column stays in force until the next heading, so the rows from "Gasto" to
                // "IngresoAplicado" go left and those from "interno" onwards go right.
                actual = col[c.derecha ? 1 : 0];
                auto* l = new QLabel(QString::fromUtf8(c.titulo), grupoCaja);
                QFont f = l->font();
                f.setBold(true);
                l->setFont(f);
                actual->addWidget(l);
            }
        auto* b = new QRadioButton(t.titulo, grupoCaja);
        b->setObjectName(t.boton);
        // The size is read before the button is appended, so the first id is 0 and each id equals
        // the row index that BtnAceptarClick uses.
        Grupo->addButton(b, Botones.size());
        Botones << b;
        actual->addWidget(b);
    }
    // The stretch takes up the spare height, keeping the buttons of the shorter column together at
    // the top.
    col[0]->addStretch();
    col[1]->addStretch();
    raiz->addWidget(grupoCaja);
    raiz->addLayout(FilaBotones(this, {}, {{&BtnAceptar, QStringLiteral("Aceptar")},
                                           {&BtnCancel, QStringLiteral("Cancelar")}}));
    connect(BtnAceptar, &QPushButton::clicked, this, Protegido([this] { BtnAceptarClick(); }));
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QRadioButton* TPredefinidos::Boton(const QString& nombre) const
{
    for (QRadioButton* b : Botones)
        if (b->objectName() == nombre)
            return b;
    return nullptr;
}

void TPredefinidos::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for instance on restoring a minimized
    // window; acting on them would throw away the user's choice.
    if (e->spontaneous())
        return;
    // A kind whose form is not built in cannot be chosen.
    for (int i = 0; i < Botones.size(); ++i)
        Botones[i]->setEnabled(TipoDisponible(TiposPredefinidos()[i]));
    // The result is used without a null check, so the table must keep a row named "Gasto". The
    // button is checked even when disabled, which is why BtnAceptarClick tests isEnabled again.
    Boton(QStringLiteral("Gasto"))->setChecked(true);
    BtnAceptar->setFocus(Qt::OtherFocusReason);
}

void TPredefinidos::BtnAceptarClick()
{
    // The id is -1 when no button is checked. In that case, or with a disabled kind, the dialog
    // still closes as accepted but opens no form.
    const int i = Grupo->checkedId();
    if (i >= 0 && Botones[i]->isEnabled())
        AbreTipoPredefinido(TiposPredefinidos()[i], QStringLiteral("PA"), -1);
    accept();
}
