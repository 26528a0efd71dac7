/*
 * Builds the form that records, in the open year, a movement against a balance a closed budget
 * left pending, for expenses or income. Subtipo picks a row of one of two constant tables, and
 * that row decides the operation code, the caption, the groups shown and the amounts accepted. The
 * opening cited is held in Cerrado; CuantoQueda turns it into the pending balance on screen and
 * into the budget key that LlenaApunte later writes. In mode "A" Cerrado must be set before
 * IniciaControles runs, because the opening is looked up there. PuedoGrabar then compares the new
 * amount with the balance shown.
 */
#include "budget/FormaCerrados.h"

#include "budget/FormaPresupuesto.h"
#include "budget/ShwCerrados.h"
#include "core/controls/EditCodigo.h"
#include "core/controls/Get.h"
#include "core/services/Comandos.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "core/services/Pregunta.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/widgets/NumericEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

struct TFormaCerrados::Clase {
    const char* subtipo;
    const char* operacion;
    // Read with fromUtf8 because the captions hold accented letters; the two codes above are plain
    // ASCII and are read as Latin-1.
    const char* titulo;
    bool tesoreria;   // treasury, VAT account and deductions shown
    bool negativo;    // an amount below 0 accepted
    bool devolucion;  // cites a pending refund ("PCDOIDA")
};

namespace {

// The first row is also the fallback of clase(), so its position matters. The letters are matched
// within one table: "R" is a different operation here and in kIngresos.
const TFormaCerrados::Clase kGastos[] = {
    {"G", "PCDOGPO", "Pago de Obligaciones Pendientes de Presupuestos Cerrados", true, false, false},
    {"R", "PCDOGRS", "Rectificación de Saldos de Obligaciones Pendientes de Presupuestos Cerrados", false, true, false},
    {"B", "PCDOGBO", "Baja de Obligaciones Pendientes de Presupuestos Cerrados", false, false, false},
};
// As above, the first row is the fallback. The last flag decides which kind of opening
// BtnBuscarClick lists, so a refund row without it would offer openings of rights instead.
const TFormaCerrados::Clase kIngresos[] = {
    {"I", "PCDOIRD", "Recaudación de Derechos de Presupuestos Cerrados", true, true, false},
    {"R", "PCDOIRS", "Rectificación de Saldos de Derechos Pendientes de Presupuestos Cerrados", false, true, false},
    {"B", "PCDOIBD", "Baja de derechos Pendientes de Presupuestos Cerrados", false, false, false},
    {"D", "PCDOIDE", "Devolución de Derechos Pendientes de Presupuestos Cerrados", true, true, true},
    {"S", "PCDOIDS", "Rectificación de Saldos de Devoluciones de Presupuestos Cerrados", false, true, true},
    {"A", "PCDOIDB", "Baja de Devolución de derechos de Presupuestos Cerrados", false, false, true},
};

// How each operation moves the balance of the opening it cites; refund
// operations move none.
int Signo(const QString& op)
{
    // A rectification is added with its own sign, so one of -200 lowers a balance of 1000 to 800.
    if (op == QLatin1String("PCDOGRS") || op == QLatin1String("PCDOIRS"))
        return 1;
    // These are subtracted, also when the amount is negative: a collection of -50 raises the
    // balance by 50.
    if (op == QLatin1String("PCDOGPO") || op == QLatin1String("PCDOGBO") || op == QLatin1String("PCDOIRD") ||
        op == QLatin1String("PCDOIBD"))
        return -1;
    // With 0, CuantoQueda skips the row and PuedoGrabar does not ask about an excess.
    return 0;
}

// A read-only box for data of the opening. A width of 0 leaves the size to the layout; the parent
// owns the widget.
QLineEdit* Muestra(QWidget* parent, int ancho = 0)
{
    auto* e = new QLineEdit(parent);
    makeReadOnly(e);
    if (ancho)
        e->setFixedWidth(ancho);
    return e;
}

} // namespace

TFormaCerrados::TFormaCerrados(bool gastos, QWidget* parent) : TFormaAsiento(parent), gastos_(gastos)
{
    GrpPendiente = new QGroupBox(gastos_ ? QStringLiteral(" Pendiente de Pago ") : QStringLiteral(" Pendiente de Ingreso "), this);
    auto* gp = new QGridLayout(GrpPendiente);
    gp->addWidget(new QLabel(QStringLiteral("Subconcepto:"), GrpPendiente), 0, 0);
    auto* linea = new QHBoxLayout;
    if (gastos_) {
        // Stays null in the income form, so code shared by both sides must test it before use.
        nGetGrupo = Muestra(GrpPendiente, 24);
        linea->addWidget(nGetGrupo);
    }
    nGetPartida = Muestra(GrpPendiente, 64);
    linea->addWidget(nGetPartida);
    EdSubconcepto = Muestra(GrpPendiente);
    linea->addWidget(EdSubconcepto, 1);
    BtnBuscar = new QPushButton(QStringLiteral("..."), GrpPendiente);
    // In a dialog, an auto-default button can be the one that Enter presses; this one must open
    // its list on a click only.
    BtnBuscar->setAutoDefault(false);
    BtnBuscar->setFocusPolicy(Qt::NoFocus);
    BtnBuscar->setFixedWidth(28);
    connect(BtnBuscar, &QPushButton::clicked, this, Protegido([this] { BtnBuscarClick(); }));
    linea->addWidget(BtnBuscar);
    gp->addLayout(linea, 0, 1, 1, 3);
    gp->addWidget(new QLabel(QStringLiteral("Ejercicio:"), GrpPendiente), 1, 0);
    nEjercicio = Muestra(GrpPendiente, 48);
    gp->addWidget(nEjercicio, 1, 1);
    gp->addWidget(new QLabel(QStringLiteral("Importe:"), GrpPendiente), 1, 2);
    nReconocido = NuevoImporte(GrpPendiente);
    makeReadOnly(nReconocido);
    gp->addWidget(nReconocido, 1, 3);
    nGetProyecto = new TEditCodigo(TipoCodigo::Proyecto, GrpPendiente);
    ColocaCodigo(gp, 2, QStringLiteral("Proyecto:"), nGetProyecto);
    Cuerpo()->addWidget(GrpPendiente);

    GrpPago = GrupoFechaImporte(this, Cuerpo(), gastos_ ? QStringLiteral(" Pago ") : QStringLiteral(" Ingreso "),
                                FechaLiquido, nLiquido);
    {
        // The two withholding boxes can be null for income, which is why IniciaControles tests
        // each amount box and the other methods touch them under gastos_.
        const GrupoDescuentos d = CreaGrupoDescuentos(this, gastos_);
        GrpDescuentos = d.grupo;
        nIva = d.iva;
        CbIVA = d.tipo;
        nSegSocial = d.segSocial;
        nIrpf = d.irpf;
    }
    Cuerpo()->addWidget(GrpDescuentos);

    QGroupBox* otros = GrupoTesorerias(this, Cuerpo(), nGetTercero, nGetTesoreria);
    auto* go = static_cast<QGridLayout*>(otros->layout());
    // The label is found by its cell, so this depends on GrupoTesorerias placing the treasury in
    // row 1. The VAT account then takes row 2, and its label is fetched in the same way.
    lblTesoreria = qobject_cast<QLabel*>(go->itemAtPosition(1, 0)->widget());
    nConceptoNP = new TEditCodigo(TipoCodigo::ConceptoNP, otros);
    nConceptoNP->Cuentas = gastos_ ? QStringList{"4100", "4720"} : QStringList{"4400", "4770"};
    ColocaCodigo(go, 2, QStringLiteral("Cuenta I.V.A.:"), nConceptoNP);
    lblCuentaIva = qobject_cast<QLabel*>(go->itemAtPosition(2, 0)->widget());

    // The VAT account makes sense only with VAT: leaving the box at 21 enables it, leaving it at 0
    // empties and disables it, so that no stale account is saved with an entry without VAT.
    AlSalir(nIva, [this] {
        const bool positivo = nIva->value() > Importe();
        CbIVA->AjustaA(positivo, gastos_ ? 3 : 2);
        if (!positivo)
            nConceptoNP->Limpia();
        activaCuentaIva(positivo);
    });
    resize(560, 444);
}

// Finds the table row for the current Subtipo, ignoring blanks around it. An unknown or empty
// letter gives the first row, so callers can use the result without a check; it refers to a
// constant table and stays valid.
const TFormaCerrados::Clase& TFormaCerrados::clase() const
{
    const QString k = Subtipo.trimmed();
    if (gastos_) {
        for (const Clase& c : kGastos)
            if (k == QLatin1String(c.subtipo))
                return c;
        return kGastos[0];
    }
    for (const Clase& c : kIngresos)
        if (k == QLatin1String(c.subtipo))
            return c;
    return kIngresos[0];
}

QString TFormaCerrados::Operacion() const { return QString::fromLatin1(clase().operacion); }

bool TFormaCerrados::conTesoreria() const { return clase().tesoreria; }

void TFormaCerrados::activaCuentaIva(bool activa)
{
    nConceptoNP->setEnabled(activa);
    nConceptoNP->Boton->setEnabled(activa);
}

// In modes "AP" and "PM" the number belongs to a template. If template 12 were passed on as it is,
// journal entry 12 would be left out of the balance by mere coincidence; -1 leaves none out, as
// long as journal numbers are not negative.
int TFormaCerrados::filaDelDiario(int registro) const
{
    return Modo == QLatin1String("AP") || Modo == QLatin1String("PM") ? -1 : registro;
}

// Starts from the amount of the opening and applies each entry that cites it, with the direction
// given by Signo. For an opening of 1000, a rectification of -200 and a payment of 300 leave 1000
// - 200 - 300 = 500. The result is not stored; it is worked out again at each call.
Importe TFormaCerrados::CuantoQueda(int apertura, int excluido)
{
    db::Table t(RutaDatos, QStringLiteral("ASIENTOS.DB"));
    if (!t.findKey({apertura}))
        return Importe();
    const QString partida = t.asString("PARTIDA");
    // Kept whole because LlenaApunte writes this key, not the pieces shown in the boxes.
    partidaCitada_ = partida;
    if (gastos_)
        nGetGrupo->setText(partida.mid(1, 1));
    // Characters 2 to 4 and 5 to 6 of the key: "G122699" shows area "1" and line "226.99", and "I
    // 39900" shows "399.00".
    nGetPartida->setText(partida.mid(2, 3) + u'.' + partida.mid(5, 2));
    EdSubconcepto->setText(t.asString("NOMBREPARTIDA"));
    nEjercicio->setText(t.asString("EJERCICIO").trimmed());
    // The third party is the opening's: a re-pick brings its own.
    const QString tercero = t.asString("TERCERO").trimmed();
    if (nGetTercero->text().trimmed() != tercero)
        nGetTercero->PonCodigo(tercero);
    // Locked, since the movement must keep the third party of the opening it cites.
    nGetTercero->setEnabled(false);
    nGetTercero->Boton->setEnabled(false);

    Importe queda = t.asImporte("IMPORTEA");
    // CERRADO is compared as trimmed text, hence the number bound as a string below, while
    // REGISTRO is compared as a number.
    db::Query q(RutaDatos, QStringLiteral("SELECT REGISTRO, OPERACION, IMPORTEA FROM ASIENTOS "
                                          "WHERE TRIM(CERRADO) = ? AND REGISTRO <> ?"));
    q.addBind(QString::number(apertura));
    q.addBind(excluido);
    q.nameRowsBy("REGISTRO", QStringLiteral("asiento número %1"));
    for (q.open(); !q.eof(); q.next()) {
        const int s = Signo(q.asString("OPERACION").trimmed());
        if (s > 0)
            queda += q.asImporte("IMPORTEA");
        else if (s < 0)
            queda -= q.asImporte("IMPORTEA");
    }
    nReconocido->setValue(queda);
    return queda;
}

void TFormaCerrados::BtnBuscarClick()
{
    QString titulo, lista;
    if (gastos_) {
        titulo = QStringLiteral("Asiento de Apertura de Presupuestos Cerrados de Gastos");
        lista = QStringLiteral("\"PCDOGAP\"");
    } else if (clase().devolucion) {
        titulo = QStringLiteral("Asiento de Apertura de Devoluciones de Presupuestos Cerrados de Ingresos");
        lista = QStringLiteral("\"PCDOIDA\"");
    } else {
        titulo = QStringLiteral("Asiento de Apertura de Presupuestos Cerrados de Ingresos");
        lista = QStringLiteral("\"PCDOIAP\"");
    }
    // A negative result means nothing was picked; the opening cited before and its data then stay
    // as they were.
    const long long r = EligeCerrado(titulo, lista);
    if (r < 0)
        return;
    Cerrado = int(r);
    CuantoQueda(Cerrado, filaDelDiario(Registro));
}

void TFormaCerrados::IniciaControles()
{
    // A template begun anew cites no opening until one is picked.
    if (Modo == QLatin1String("PA"))
        Cerrado = 0;
    CbIVA->Rellena();
    partidaCitada_.clear();
    for (QLineEdit* e : {nGetGrupo, nGetPartida, EdSubconcepto, nEjercicio})
        if (e)
            e->clear();
    // Withholding boxes may be null here, in the income form.
    for (NumericEdit* n : {nReconocido, nLiquido, nIva, nSegSocial, nIrpf})
        if (n)
            n->setValue(Importe());
    FechaLiquido->SetText(QString());
    for (TEditCodigo* c : {nGetProyecto, nGetTercero, nGetTesoreria, nConceptoNP})
        c->Limpia();
    // Undoes the lock that CuantoQueda or RellenaDatos left from an earlier entry. It has to come
    // before the lookup at the end, which locks the box again.
    nGetTercero->setEnabled(true);
    nGetTercero->Boton->setEnabled(true);
    activaCuentaIva(false);
    const Clase& k = clase();
    setWindowTitle(QString::fromUtf8(k.titulo));
    GrpDescuentos->setVisible(k.tesoreria);
    lblTesoreria->setVisible(k.tesoreria);
    nGetTesoreria->Muestra(k.tesoreria);
    lblCuentaIva->setVisible(k.tesoreria);
    nConceptoNP->Muestra(k.tesoreria);
    // Last, because it fills boxes that were emptied above. A new entry is not in the journal yet,
    // so there is no row to leave out.
    if (Modo == QLatin1String("A"))
        CuantoQueda(Cerrado, -1);
}

void TFormaCerrados::RellenaDatos(const RegistroApunte& a)
{
    // A row without a citation keeps the Cerrado already set.
    const QString cerrado = a.CERRADO.texto().trimmed();
    if (!cerrado.isEmpty())
        Cerrado = cerrado.toInt();
    // Set before the lookup so that the row's own key survives when the opening is not found; when
    // it is found, CuantoQueda replaces it with the opening's.
    partidaCitada_ = a.PARTIDA.texto();
    // The row itself does not count against its own opening; a template's
    // number names no row of the journal.
    CuantoQueda(Cerrado, filaDelDiario(a.REGISTRO));
    nGetProyecto->PonCodigo(a.PROYECTO);
    PonFechaEdit(FechaLiquido, a.FECHAA);
    nLiquido->setValueText(a.IMPORTEA);
    nIva->setValueText(a.IMPORTEIVA);
    // No rate is stored as the amount "0": the combo's own rule reads it as none.
    const QString tipo = a.TIPOIVA.texto().trimmed();
    if (!tipo.isEmpty() && tipo != QLatin1String("0") && tipo != QLatin1String("00"))
        CbIVA->PonTexto(tipo);
    // The account is put back for all expense operations, but for income only for those with
    // treasury, and in both cases only when the VAT is not zero.
    const bool conIva = conTesoreria() || gastos_;
    if (conIva && !nIva->value().esCero()) {
        activaCuentaIva(true);
        nConceptoNP->PonCodigo(a.PARTIDA2);
    }
    if (gastos_) {
        nIrpf->setValueText(a.IMPORTEIRPF);
        nSegSocial->setValueText(a.IMPORTESS);
    }
    // The row's own third party wins over the one CuantoQueda has just put.
    nGetTercero->PonCodigo(a.TERCERO);
    if (conTesoreria())
        nGetTesoreria->PonCodigo(a.TESORERIA);
    // Repeated here because CuantoQueda returns before its own lock when the opening is missing.
    nGetTercero->setEnabled(false);
    nGetTercero->Boton->setEnabled(false);
}

// Checks stop at the first failure, which is passed to Falla with the control concerned. The
// question about the excess comes last, so the user is asked only about an entry that is otherwise
// valid.
bool TFormaCerrados::PuedoGrabar()
{
    if (edDescripcion->text().trimmed().isEmpty())
        return Falla(edDescripcion);
    // No opening cited yet.
    if (EdSubconcepto->text().trimmed().isEmpty())
        return Falla(gastos_ ? nullptr : nGetPartida);
    // The project is optional: blank passes, but a written code must resolve.
    if (nGetProyecto->Escrito() && !nGetProyecto->Resuelto())
        return Falla(nGetProyecto);
    if (!FechaLibreDelEjercicio(FechaLiquido))
        return false;
    // Zero is refused in both cases; only rows marked as negative accept an amount below it.
    if (!ImporteConSigno(nLiquido, clase().negativo ? SignoImporte::NoCero : SignoImporte::Positivo))
        return false;
    if (!IvaCoherente(nIva, CbIVA))
        return false;
    if (!nIva->value().esCero() && !nConceptoNP->Resuelto())
        return Falla(nConceptoNP);
    if (!nGetTercero->Resuelto())
        return Falla(nGetTercero);
    if (conTesoreria() && !nGetTesoreria->Resuelto())
        return Falla(nGetTesoreria);
    // More than is pending stays possible (the balance is only shown), but
    // is never written without the user saying so.
    const Importe l = nLiquido->value();
    const Importe pendiente = nReconocido->value();
    // With 500 pending, 500 passes without a question and 600 asks, with No as the default. When
    // an entry is modified, its own amount is not in the balance: a payment of 300 on an opening
    // of 1000 is compared with 1000, not 700.
    if (Signo(Operacion()) < 0 && l > pendiente
        && MuestraMensaje(QStringLiteral("El importe (%1) supera el pendiente (%2). ¿Desea continuar?")
                              .arg(l.formato(), pendiente.formato()),
                          TipoConfirmacion, BotonSi | BotonNo | BotonNoPorDefecto) != mrYes)
        return Falla(nLiquido);
    return true;
}

void TFormaCerrados::LlenaApunte(RegistroApunte& a)
{
    a.PARTIDA = partidaCitada_;
    a.OPERACION = Operacion();
    const QString k = QString::fromLatin1(clase().subtipo);
    // Marks as payments only "G" on the expense side and "D" on the income side; the rest get an
    // empty value, which also overwrites what the record held.
    a.TIPOPAGO = (k == QLatin1String(gastos_ ? "G" : "D")) ? Pagos : QString();
    a.FECHAA = TextoFechaEdit(FechaLiquido);
    a.IMPORTEA = nLiquido->value().aTexto();
    a.IMPORTEIVA = nIva->value().aTexto();
    a.TIPOIVA = CbIVA->Texto();
    if (gastos_) {
        a.IMPORTESS = nSegSocial->value().aTexto();
        a.IMPORTEIRPF = nIrpf->value().aTexto();
    }
    a.TERCERO = nGetTercero->text().trimmed();
    a.TESORERIA = nGetTesoreria->text().trimmed();
    a.PROYECTO = nGetProyecto->text().trimmed();
    a.EJERCICIO = nEjercicio->text().trimmed();
    a.CERRADO = QString::number(Cerrado);
    a.PARTIDA2 = nConceptoNP->text().trimmed();
}

QList<TGetDate*> TFormaCerrados::FechasActivacion() const { return {FechaLiquido}; }

void AbreFormaCerrados(TFormaCerrados* forma, PeticionFamilia& p)
{
    // Done before the form is opened, because IniciaControles reads Cerrado in mode "A". A
    // negative number leaves the form's value alone.
    if (p.modo == QLatin1String("A") && p.cerrado >= 0)
        forma->Cerrado = int(p.cerrado);
    AbreFormaAsiento(forma, p);
}
