/*
 * Runs the form for current-year budget entries, expense or income, where one entry can hold two
 * phases: recognition, and payment or collection. The two check boxes say which phases are
 * present; their handlers keep at least one ticked, clear the phase that is dropped and show or
 * hide the treasury and withholdings. Subtipo changes captions and can reduce the form to one
 * phase. Operacion derives the journal code from Subtipo and the boxes, and RellenaDatos goes back
 * from the code to the boxes. IniciaControles must run before RellenaDatos, which relies on both
 * boxes being ticked.
 */
#include "budget/FormaPresupuesto.h"

#include "core/controls/EditCodigo.h"
#include "core/controls/Get.h"
#include "engine/Globales.h"
#include "platform/values/Fecha.h"
#include "platform/values/Importe.h"
#include "platform/widgets/NumericEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The withholding boxes may be null, as on the income side. An empty VAT type leaves the combo as
// it stands.
void PonDescuentos(const RegistroApunte& a, NumericEdit* iva, TComboIVA* tipo, NumericEdit* ss, NumericEdit* irpf)
{
    iva->setValueText(a.IMPORTEIVA);
    if (!a.TIPOIVA.isEmpty())
        tipo->PonTexto(a.TIPOIVA);
    if (irpf)
        irpf->setValueText(a.IMPORTEIRPF);
    if (ss)
        ss->setValueText(a.IMPORTESS);
}

// The reverse of PonDescuentos. With null withholding boxes, those fields of the record are left
// untouched.
void LlenaDescuentos(RegistroApunte& a, const NumericEdit* iva, const TComboIVA* tipo, const NumericEdit* ss,
                     const NumericEdit* irpf)
{
    a.IMPORTEIVA = iva->value().aTexto();
    a.TIPOIVA = tipo->Texto();
    if (ss)
        a.IMPORTESS = ss->value().aTexto();
    if (irpf)
        a.IMPORTEIRPF = irpf->value().aTexto();
}

TFormaPresupuesto::TFormaPresupuesto(bool gastos, QWidget* parent)
    : TFormaAsiento(parent), gastos_(gastos)
{
    setWindowTitle(gastos_ ? QStringLiteral("Apunte de Gasto") : QStringLiteral("Apunte de Ingreso"));

    auto* clas = new QGroupBox(this);
    auto* gc = new QGridLayout(clas);
    Linea = new TEditPartida(gastos_, clas);
    ColocaPartida(gc, 0, Linea);
    nGetProyecto = new TEditCodigo(TipoCodigo::Proyecto, clas);
    ColocaCodigo(gc, 1, QStringLiteral("Proyecto:"), nGetProyecto);
    Cuerpo()->addWidget(clas);

    auto* fases = new QHBoxLayout;
    GrpReconocimiento = new QGroupBox(this);
    CBReconoc = new QCheckBox(this);
    CBIngreso = new QCheckBox(this);
    for (QCheckBox* c : {CBReconoc, CBIngreso})
        c->setFocusPolicy(Qt::ClickFocus);   // skipped by Tab
    auto* gr = new QGridLayout(GrpReconocimiento);
    // This helper and the one for the second phase are given the member pointers that the leave
    // handlers below use, so they must run before those handlers are connected.
    ColocaFechaImporte(gr, 0, GrpReconocimiento, FechaReconoc, nReconocido);
    GrpLiquido = new QGroupBox(this);
    auto* gl = new QGridLayout(GrpLiquido);
    ColocaFechaImporte(gl, 0, GrpLiquido, FechaLiquido, nLiquido);
    // The edits keep their own width; a kind of one phase alone ("Compromiso
    // de Gasto") gives its group the whole row, the room goes beside them.
    for (QGridLayout* g : {gr, gl})
        g->setColumnStretch(2, 1);
    {
        const GrupoDescuentos d = CreaGrupoDescuentos(this, gastos_);
        GrpDescuentos = d.grupo;
        nIva = d.iva;
        CbIVA = d.tipo;
        nSegSocial = d.segSocial;
        nIrpf = d.irpf;
        lblSegSocial = d.lblSegSocial;
        lblIrpf = d.lblIrpf;
    }
    auto* col1 = new QVBoxLayout;
    col1->addWidget(CBReconoc);
    col1->addWidget(GrpReconocimiento);
    auto* col2 = new QVBoxLayout;
    col2->addWidget(CBIngreso);
    col2->addWidget(GrpLiquido);
    fases->addLayout(col1);
    fases->addLayout(col2);
    fases->addWidget(GrpDescuentos);
    Cuerpo()->addLayout(fases);

    GrpTesorerias = GrupoTesorerias(this, Cuerpo(), nGetTercero, nGetTesoreria);
    auto* gt = static_cast<QGridLayout*>(GrpTesorerias->layout());
    // Labels are taken by grid cell: third party in row 0, treasury in row 1. A change of order in
    // GrupoTesorerias would hide the wrong caption.
    lblTercero = qobject_cast<QLabel*>(gt->itemAtPosition(0, 0)->widget());
    lblTesoreria = qobject_cast<QLabel*>(gt->itemAtPosition(1, 0)->widget());

    // Boxes set in code run their handlers too.
    connect(CBReconoc, &QCheckBox::toggled, this, [this] { CBReconocClick(); });
    connect(CBIngreso, &QCheckBox::toggled, this, [this] { CBIngresoClick(); });

    // While both phases are present they must share one date, so the second follows the first,
    // also when the first is blanked. Predefined modes skip the copy.
    AlSalir(FechaReconoc, [this] {
        if (CBIngreso->isChecked() && !ModoPredefinido())
            FechaLiquido->SetText(FechaReconoc->EsVacia() ? QString() : FechaReconoc->Text());
    });
    // On the expense side each of the four amounts enters the net, so leaving any of them
    // recalculates it.
    if (gastos_) {
        AlSalir(nReconocido, [this] { CalculaLiquido(); });
        AlSalir(nSegSocial, [this] { CalculaLiquido(); });
        AlSalir(nIrpf, [this] { CalculaLiquido(); });
        AlSalir(nIva, [this] {
            CalculaLiquido();
            CbIVA->AjustaA(nIva->value() > Importe(), 3);
        });
    } else {
        // An income's net amount follows the recognised one whatever the boxes.
        AlSalir(nReconocido, [this] { nLiquido->setValue(nReconocido->value() + nIva->value()); });
        AlSalir(nIva, [this] {
            CalculaLiquido();
            CbIVA->AjustaA(nIva->value() > Importe(), 2);
        });
    }
    resize(560, 302);
}

// Asks whether the widget would show once the form does, so the answer is also right while the
// form itself is still hidden, for instance during IniciaControles.
bool TFormaPresupuesto::Visible(QWidget* w) const { return w->isVisibleTo(const_cast<TFormaPresupuesto*>(this)); }

// Expense: 1000 plus VAT of 210, less 60 and 150 withheld, gives 1000. Income has no withholdings:
// 100 plus 21 gives 121.
Importe TFormaPresupuesto::NetoCalculado() const
{
    Importe n = nReconocido->value() + nIva->value();
    if (gastos_)
        n -= nSegSocial->value() + nIrpf->value();
    return n;
}

// Only with both phases ticked is the net amount derived. A payment recorded alone keeps the
// amount typed, which may be a partial one.
void TFormaPresupuesto::CalculaLiquido()
{
    if (CBReconoc->isChecked() && CBIngreso->isChecked())
        nLiquido->setValue(NetoCalculado());
}

void TFormaPresupuesto::MuestraTesoreria(bool visible)
{
    lblTesoreria->setVisible(visible);
    nGetTesoreria->Muestra(visible);
}

void TFormaPresupuesto::MuestraRetenciones(bool visible)
{
    // Income forms have no withholding widgets to show or hide.
    if (!gastos_)
        return;
    for (QWidget* w : std::initializer_list<QWidget*>{lblSegSocial, nSegSocial, lblIrpf, nIrpf})
        w->setVisible(visible);
}

// Changes only the text colour; enabling the group is left to the caller. Switching a phase off
// also empties its date and amount, so that a dropped phase is not saved with old data.
void TFormaPresupuesto::Atenua(TGetDate* f, NumericEdit* n, bool activo)
{
    for (QWidget* w : std::initializer_list<QWidget*>{f, n}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Text, activo ? palette().color(QPalette::WindowText)
                                          : palette().color(QPalette::Disabled, QPalette::WindowText));
        w->setPalette(p);
    }
    if (!activo) {
        f->SetText(QString());
        n->setValue(Importe());
    }
}

void TFormaPresupuesto::CBReconocClick()
{
    if (CBReconoc->isChecked()) {
        GrpReconocimiento->setEnabled(true);
        Atenua(FechaReconoc, nReconocido, true);
        // The phase that comes back takes the date of the one already there, since PuedoGrabar
        // wants both equal.
        if (CBIngreso->isChecked() && !FechaLiquido->EsVacia())
            FechaReconoc->SetText(FechaLiquido->Text());
        if (Visible(GrpReconocimiento))
            FechaReconoc->setFocus(Qt::OtherFocusReason);
        return;
    }
    Atenua(FechaReconoc, nReconocido, false);
    GrpReconocimiento->setEnabled(false);
    // An entry without phases has no operation code, so dropping the last one ticks the other. If
    // the payment was ticked already, its handler is called by hand, because no toggle would fire
    // it.
    if (!CBIngreso->isChecked())
        CBIngreso->setChecked(true);   // its handler runs
    else
        CBIngresoClick();
}

void TFormaPresupuesto::CBIngresoClick()
{
    if (CBIngreso->isChecked()) {
        GrpLiquido->setEnabled(true);
        MuestraTesoreria(true);
        MuestraRetenciones(true);
        Atenua(FechaLiquido, nLiquido, true);
        if (CBReconoc->isChecked() && !FechaReconoc->EsVacia())
            FechaLiquido->SetText(FechaReconoc->Text());
        if (Visible(GrpLiquido))
            FechaLiquido->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Dropping the payment empties it and also removes what belongs to it: the treasury and, for
    // expenses, the withholdings, which are set to zero so that they do not linger unseen in the
    // net amount.
    Atenua(FechaLiquido, nLiquido, false);
    GrpLiquido->setEnabled(false);
    MuestraTesoreria(false);
    MuestraRetenciones(false);
    if (gastos_) {
        nSegSocial->setValue(Importe());
        nIrpf->setValue(Importe());
    }
    // Mirror of the rule in CBReconocClick. The handler this starts finds CBIngreso clear, so the
    // two do not keep calling each other.
    if (!CBReconoc->isChecked())
        CBReconoc->setChecked(true);
}

void TFormaPresupuesto::IniciaControles()
{
    Linea->Limpia();
    nGetProyecto->Limpia();
    nGetTercero->Limpia();
    nGetTesoreria->Limpia();
    {
        // Signals are held back because the handlers would copy dates and move the focus while the
        // form is half reset. What they would have done is set by hand below.
        const QSignalBlocker b1(CBReconoc), b2(CBIngreso);
        CBReconoc->setChecked(true);
        CBIngreso->setChecked(true);
    }
    CBReconoc->setEnabled(true);
    CBIngreso->setEnabled(true);
    CBReconoc->setText(QStringLiteral("Reconocimiento"));
    CBIngreso->setText(gastos_ ? QStringLiteral("Pago") : QStringLiteral("Ingreso"));
    // Undoes whatever an earlier kind hid or disabled, before the current kind hides its own.
    for (QWidget* w : std::initializer_list<QWidget*>{GrpReconocimiento, GrpLiquido, GrpDescuentos, GrpTesorerias,
                                                      CBIngreso, lblTercero}) {
        w->setVisible(true);
        w->setEnabled(true);
    }
    nGetTercero->Muestra(true);
    MuestraTesoreria(true);
    MuestraRetenciones(true);
    Atenua(FechaReconoc, nReconocido, true);
    Atenua(FechaLiquido, nLiquido, true);
    FechaReconoc->SetText(QString());
    FechaLiquido->SetText(QString());
    for (NumericEdit* n : {nReconocido, nLiquido, nIva, nSegSocial, nIrpf})
        if (n)
            n->setValue(Importe());
    CbIVA->Rellena();

    const QString k = Subtipo.trimmed();
    // Reduces the form to its first phase. CBIngreso is hidden but stays ticked, so code that asks
    // for the second phase must also look at its visibility. CBReconoc is disabled so that the
    // user cannot untick the only phase left.
    auto unaFase = [this](const QString& caption) {
        CBReconoc->setEnabled(false);
        CBReconoc->setText(caption);
        for (QWidget* w : std::initializer_list<QWidget*>{GrpLiquido, CBIngreso, GrpDescuentos})
            w->setVisible(false);
        MuestraTesoreria(false);
    };
    if (gastos_) {
        if (k == QLatin1String("G")) {
            setWindowTitle(QStringLiteral("Apuntes de Gasto"));
        } else if (k == QLatin1String("A") || k == QLatin1String("C") || k == QLatin1String("D")) {
            setWindowTitle(QStringLiteral("Anulación de Obligaciones"));
            unaFase(QStringLiteral("Anulación"));
            if (k != QLatin1String("A")) {
                // PuedoGrabar looks at this name label to decide whether an expense needs a third
                // party, so hiding it lifts that demand for "C" and "D".
                nGetTercero->Nombre->setVisible(false);
                GrpTesorerias->setVisible(false);
                if (k == QLatin1String("C")) {
                    setWindowTitle(QStringLiteral("Compromiso de Gasto"));
                    CBReconoc->setText(QStringLiteral("Compromiso"));
                } else {
                    setWindowTitle(QStringLiteral("Anulación de Compromiso de Gasto"));
                }
            }
        } else if (k == QLatin1String("R")) {
            setWindowTitle(QStringLiteral("Reintegro de Gasto"));
            CBIngreso->setText(QStringLiteral("Reintegro"));
            CBReconoc->setText(QStringLiteral("Anulación"));
            // A refund of expense always records both phases, so neither box can be changed.
            CBReconoc->setEnabled(false);
            CBIngreso->setEnabled(false);
        }
    } else {
        if (k == QLatin1String("I")) {
            setWindowTitle(QStringLiteral("Apuntes de Ingreso"));
        } else if (k == QLatin1String("B")) {
            setWindowTitle(QStringLiteral("Baja de Derechos"));
            unaFase(QStringLiteral("Anulación"));
        } else if (k == QLatin1String("D")) {
            setWindowTitle(QStringLiteral("Devolución de Derechos Recaudados"));
            // These captions are not mere decoration: AmbasFases builds its message from them.
            CBIngreso->setText(QStringLiteral("Pago"));
            CBReconoc->setText(QStringLiteral("Devolución"));
        } else if (k == QLatin1String("A")) {
            setWindowTitle(QStringLiteral("Anulación de Devolución Pendiente"));
            unaFase(QStringLiteral("Anulación"));
        }
    }
}

// Each box is unticked before its remaining phase is loaded, because the handlers clear fields and
// may move the focus. They run only if the box was ticked, which IniciaControles ensures.
void TFormaPresupuesto::RellenaDatos(const RegistroApunte& a)
{
    Linea->PonClave(a.PARTIDA);
    nGetProyecto->PonCodigo(a.PROYECTO);
    const QString op = a.OPERACION.trimmed();
    auto primera = [&] {
        PonFechaEdit(FechaReconoc, a.FECHAA);
        nReconocido->setValueText(a.IMPORTEA);
    };
    auto segunda = [&] {
        PonFechaEdit(FechaLiquido, a.FECHAB);
        nLiquido->setValueText(a.IMPORTEB);
    };
    if (gastos_) {
        // A payment alone: unticking CBReconoc empties the first pair, and only the second is
        // loaded.
        if (op == QLatin1String("PCTEGPO")) {
            CBReconoc->setChecked(false);
            segunda();
        } else if (op == QLatin1String("PCTEGRO")) {
            CBIngreso->setChecked(false);
            primera();
        } else {
            primera();
            segunda();
        }
    } else {
        primera();
        segunda();
        if (op == QLatin1String("PCTEICD") || op == QLatin1String("PCTEIDP")) {
            CBReconoc->setChecked(false);
            segunda();
        } else if (op == QLatin1String("PCTEIRD") || op == QLatin1String("PCTEIDR")) {
            CBIngreso->setChecked(false);
            primera();
        }
    }
    // After the boxes, because unticking CBIngreso sets the withholdings to zero and would erase
    // what had been loaded.
    PonDescuentos(a, nIva, CbIVA, nSegSocial, nIrpf);
    nGetTercero->PonCodigo(a.TERCERO);
    nGetTesoreria->PonCodigo(a.TESORERIA);
}

namespace {

// Turns a caption into a word for the middle of a sentence: the mnemonic mark goes and "&Pago"
// becomes "pago".
QString fase(const QAbstractButton* b) { return b->text().remove(u'&').toLower(); }

} // namespace

QString TFormaPresupuesto::AmbasFases(const QString& detalle) const
{
    const QString primera = fase(CBReconoc), segunda = fase(CBIngreso);
    // Spanish "y" becomes "e" before an i sound: "reconocimiento e ingreso", but "reconocimiento y
    // pago".
    const QString y = segunda.startsWith(u'i') ? QStringLiteral("e") : QStringLiteral("y");
    // All the texts go into one arg call, which replaces them in a single pass; a percent sign
    // inside `detalle` is therefore not taken for a placeholder.
    return QStringLiteral("Con %1 %2 %3 a la vez, el %3 es el líquido y en la misma fecha: %4. Un %3 parcial o en "
                          "otra fecha se graba como un apunte aparte, con solo «%5» marcado.")
        .arg(primera, y, segunda, detalle, CBIngreso->text().remove(u'&'));
}

// The order is description, budget line, project, each phase, the agreement between phases, VAT,
// third party and treasury. The first failure ends it.
bool TFormaPresupuesto::PuedoGrabar()
{
    if (edDescripcion->text().trimmed().isEmpty())
        return Falla(edDescripcion);
    if (!Linea->Resuelto())
        return Falla(Linea->nGetPartida);
    if (nGetProyecto->Escrito() && !nGetProyecto->Resuelto())
        return Falla(nGetProyecto);
    // Expense: the first phase only non-zero, the payment above zero;
    // income the reverse.
    if (CBReconoc->isChecked()) {
        // An unticked phase is skipped altogether, since its date and amount were emptied.
        if (!FechaDelEjercicio(FechaReconoc))
            return false;
        if (!ImporteConSigno(nReconocido, gastos_ ? SignoImporte::NoCero : SignoImporte::Positivo))
            return false;
        if (!FechaLibre(FechaReconoc))
            return false;
    }
    // The visibility test is needed because one-phase kinds hide this box without unticking it.
    if (CBIngreso->isChecked() && Visible(CBIngreso)) {
        if (!FechaDelEjercicio(FechaLiquido))
            return false;
        if (!ImporteConSigno(nLiquido, gastos_ ? SignoImporte::Positivo : SignoImporte::NoCero))
            return false;
        if (!FechaLibre(FechaLiquido))
            return false;
    }
    // One-phase kinds get here too, as CBReconoc is visible and both boxes are ticked. Their
    // hidden net amount agrees because leaving an amount box recalculates it.
    if (CBReconoc->isChecked() && CBIngreso->isChecked() && Visible(CBReconoc)) {
        // Exact amounts: 0,10 + 0,20 is 0,30. Both values are well written:
        // the message says the rule, and how a partial payment is recorded.
        if (nLiquido->value() != NetoCalculado())
            return Falla(nReconocido, AmbasFases(QStringLiteral("el líquido es %1 (el importe más el I.V.A., menos las "
                                                                "retenciones), que se pone como %2 al salir de los "
                                                                "importes")
                                                     .arg(NetoCalculado().formato(), fase(CBIngreso))));
        if (TextoFechaEdit(FechaReconoc) != TextoFechaEdit(FechaLiquido))
            return Falla(FechaLiquido, AmbasFases(QStringLiteral("la fecha del %1 ha de ser %2")
                                                      .arg(fase(CBIngreso), FechaReconoc->Text())));
    }
    if (!IvaCoherente(nIva, CbIVA))
        return false;
    // Income asks for a third party in each case; expense only while the name is shown, so not for
    // "C" and "D".
    const bool terceroPedido = gastos_ ? Visible(nGetTercero->Nombre) : true;
    if (terceroPedido && !nGetTercero->Resuelto())
        return Falla(nGetTercero);
    // Without a payment phase the treasury is hidden, and none is asked for.
    if (Visible(nGetTesoreria->Nombre) && !nGetTesoreria->Resuelto())
        return Falla(nGetTesoreria);
    return true;
}

QString TFormaPresupuesto::Operacion() const
{
    const QString k = Subtipo.trimmed();
    const bool r = CBReconoc->isChecked(), p = CBIngreso->isChecked();
    // Chooses by the boxes: both ticked gives the first code, recognition alone the second, and
    // otherwise the third. For a plain expense with only the payment ticked the result is
    // "PCTEGPO".
    auto fases = [&](const char* ambas, const char* primera, const char* segunda) {
        return QString::fromLatin1(r && p ? ambas : r ? primera : segunda);
    };
    if (gastos_) {
        // These kinds have one fixed code and must return before the boxes are read: CBIngreso is
        // still ticked in "A", "C" and "D", and would pass for a second phase.
        if (k == QLatin1String("A")) return QStringLiteral("PCTEGAO");
        if (k == QLatin1String("R")) return QStringLiteral("PCTEGRE");
        if (k == QLatin1String("C")) return QStringLiteral("PCTEGCO");
        if (k == QLatin1String("D")) return QStringLiteral("PCTEGAC");
        return fases("PCTEGRP", "PCTEGRO", "PCTEGPO");
    }
    if (k == QLatin1String("B")) return QStringLiteral("PCTEIBD");
    if (k == QLatin1String("A")) return QStringLiteral("PCTEIDA");
    if (k == QLatin1String("D")) return fases("PCTEIDV", "PCTEIDR", "PCTEIDP");
    return fases("PCTEIRC", "PCTEIRD", "PCTEICD");
}

void TFormaPresupuesto::LlenaApunte(RegistroApunte& a)
{
    a.PARTIDA = Linea->Clave();
    a.OPERACION = Operacion();
    // The operations in which money goes out: expense payments and the payment of refunds. The
    // other codes get an empty payment type.
    static const QStringList conPago{"PCTEGRP", "PCTEGPO", "PCTEIDV", "PCTEIDP"};
    a.TIPOPAGO = conPago.contains(a.OPERACION.texto()) ? Pagos : QString();
    // Both pairs are written whatever the boxes say; a phase the user unticked goes in as a blank
    // date and a zero amount.
    a.FECHAA = TextoFechaEdit(FechaReconoc);
    a.FECHAB = TextoFechaEdit(FechaLiquido);
    a.IMPORTEA = nReconocido->value().aTexto();
    a.IMPORTEB = nLiquido->value().aTexto();
    LlenaDescuentos(a, nIva, CbIVA, nSegSocial, nIrpf);
    a.TERCERO = nGetTercero->text();
    a.TESORERIA = nGetTesoreria->text();
    a.PROYECTO = nGetProyecto->text();
}

QStringList TFormaPresupuesto::PartidasVinculacion() const
{
    // Reads the key from the record and not from the line on screen, so the record must have been
    // filled first. Income has no lines to report.
    return gastos_ ? QStringList{Apunte.PARTIDA.texto()} : QStringList{};
}

QList<TGetDate*> TFormaPresupuesto::FechasActivacion() const { return {FechaReconoc, FechaLiquido}; }
