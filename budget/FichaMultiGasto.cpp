/*
 * Edits one entry whose amount is spread over up to eight budget lines, as an expense or as income
 * according to a flag set at construction. The lines are held in two file-wide tables, one per
 * kind, and each grid row shows the slot with the same index. The buttons open a small dialog for
 * one line, then change grid, slot and recognised total together, and the net amount is worked out
 * again from that total. Loading builds the rows from the entry's numbered fields 2 to 9, and
 * saving compacts the slots and writes them back to the same fields.
 */
#include "budget/FichaMultiGasto.h"

#include "core/services/Pregunta.h"
#include "budget/FormaPresupuesto.h"
#include "core/controls/EditCodigo.h"
#include "core/services/Formas.h"
#include "core/controls/Get.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "core/forms/RegistroFormas.h"
#include "platform/db/Table.h"
#include "platform/values/Importe.h"
#include "platform/widgets/NumericEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>

// These tables live outside the forms, so their content outlasts an entry and two forms of one
// kind would share it. IniciaControles empties the table in use.
TablaLineas LineasGasto;
TablaLineas LineasIngreso;
Precreado<TMultiGasto> MultiGasto;
Precreado<TMultiIngreso> MultiIngreso;

namespace {

// The constant exists for its initialiser, which registers the form at program start. PCTEGAM is
// also what LlenaApunte writes to OPERACION, so the two places must change together; the same
// holds for PCTEIAM below.
const bool registradaGasto = RegistraFormaAsiento({
    5, QStringLiteral("MultiGasto"), {"PCTEGAM"},
    [](PeticionFamilia& p) { AbreFormaAsiento(MultiGasto.get(), p); },
});
const bool registradaIngreso = RegistraFormaAsiento({
    2, QStringLiteral("MultiIngreso"), {"PCTEIAM"},
    [](PeticionFamilia& p) { AbreFormaAsiento(MultiIngreso.get(), p); },
});

// For display only: the slot keeps the unformatted text, and the sums are made from that.
QString Mostrado(const QString& importe)
{
    return Importe::desdeTexto(importe).formato(2, true);
}

} // namespace

int BuscaLinea(const TablaLineas& t, const QString& codigo)
{
    // The result counts from 1, so a code in t[2] gives 3; callers compare it with the row plus
    // one and show it in messages. Free slots are passed over, so an empty code gives -1.
    for (int i = 0; i < 8; ++i)
        if (!t[i].Codigo.isEmpty() && t[i].Codigo == codigo)
            return i + 1;
    return -1;
}

void CompactaLineas(TablaLineas& t)
{
    // Copying into a new table gives the slots left over their default empty code and "0". Codes
    // A, empty, B become A, B and six free slots, with the order kept.
    TablaLineas c;
    int n = 0;
    for (const LineaMulti& l : t)
        if (!l.Codigo.isEmpty())
            c[n++] = l;
    t = c;
}

// ---------------------------------------------------------------------------

TPartidaMulti::TPartidaMulti(bool gastos, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Partida"));
    auto* g = new QGridLayout(this);
    Linea = new TEditPartida(gastos, this);
    ColocaPartida(g, 0, Linea);
    g->addWidget(new QLabel(QStringLiteral("Importe:"), this), 1, 0);
    nReconocido = NuevoImporte(this);
    g->addWidget(nReconocido, 1, 1);
    BtnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    BtnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    // Without this, Enter in a field of the dialog could press one of the buttons.
    for (QPushButton* b : {BtnAceptar, BtnCancelar})
        b->setAutoDefault(false);
    g->addWidget(BtnAceptar, 2, 2);
    g->addWidget(BtnCancelar, 2, 3);
    connect(BtnAceptar, &QPushButton::clicked, this, Protegido([this] { BtnAceptarClick(); }));
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TPartidaMulti::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous event comes from the window system, for instance when a minimised window is
    // restored. Filling the fields again then would discard what the user has typed.
    if (e->spontaneous())
        return;
    // A line set by the caller means modifying; an empty one means adding, and the fields start
    // blank.
    if (!Partida.isEmpty()) {
        Linea->PonClave(Partida);
        nReconocido->setValueText(Importe.isEmpty() ? QStringLiteral("0") : Importe);
    } else {
        Linea->Limpia();
        nReconocido->setValue({});
    }
    Linea->Busca();
    // The group field can be null, and then the line field is the first to take the focus.
    QWidget* primero = Linea->nGetGrupo ? static_cast<QWidget*>(Linea->nGetGrupo) : Linea->nGetPartida;
    primero->setFocus(Qt::OtherFocusReason);
}

void TPartidaMulti::BtnAceptarClick()
{
    // The lookup is repeated so that the test below answers for the text now in the fields. A
    // refusal leaves the dialog open with the focus on the field to correct.
    Linea->Busca();
    if (!Linea->Resuelto()) {
        (Linea->nGetGrupo ? static_cast<QWidget*>(Linea->nGetGrupo) : Linea->nGetPartida)->setFocus();
        return;
    }
    // A zero amount is refused here because RellenaDatos skips zero amounts, so such a line would
    // vanish when the entry is opened again.
    if (nReconocido->value().esCero()) {
        nReconocido->setFocus();
        return;
    }
    Partida = Linea->Clave();
    accept();
}

// Accepting and rejecting both end here, Escape and closing the window included. When modifying,
// Partida is already filled on the way in, so it has to be cleared for the caller to see that
// nothing was chosen.
void TPartidaMulti::done(int r)
{
    if (r != QDialog::Accepted)
        Partida.clear();
    QDialog::done(r);
}

// ---------------------------------------------------------------------------

TFormaMulti::TFormaMulti(bool gastos, QWidget* parent) : TFormaAsiento(parent), gastos_(gastos)
{
    setWindowTitle(gastos_ ? QStringLiteral("Anexo Multiaplicación de Gastos")
                           : QStringLiteral("Anexo Multiaplicación de Ingresos"));
    auto* cab = new QGroupBox(this);
    auto* gc = new QGridLayout(cab);
    nGetProyecto = new TEditCodigo(TipoCodigo::Proyecto, cab);
    ColocaCodigo(gc, 0, QStringLiteral("Proyecto:"), nGetProyecto);
    Cuerpo()->addWidget(cab);

    auto* fases = new QHBoxLayout;
    auto* rec = new QGroupBox(QStringLiteral("Reconocimiento"), this);
    auto* gr = new QGridLayout(rec);
    ColocaFechaImporte(gr, 0, rec, FechaReconoc, nReconocido);
    // The total is the sum of the lines and changes through the buttons, so the user cannot type
    // in it. The net box below is disabled too, because its contents are derived.
    nReconocido->setEnabled(false);
    auto* liq = new QGroupBox(gastos_ ? QStringLiteral("Pago") : QStringLiteral("Ingreso"), this);
    auto* gl = new QGridLayout(liq);
    ColocaFechaImporte(gl, 0, liq, FechaLiquido, nLiquido);
    liq->setEnabled(false);
    const GrupoDescuentos d = CreaGrupoDescuentos(this, gastos_, false);
    QGroupBox* des = d.grupo;
    nIva = d.iva;
    CbIVA = d.tipo;
    nSegSocial = d.segSocial;
    nIrpf = d.irpf;
    fases->addWidget(rec);
    fases->addWidget(liq);
    fases->addWidget(des);
    Cuerpo()->addLayout(fases);

    GrupoTesorerias(this, Cuerpo(), nGetTercero, nGetTesoreria);

    auto* sub = new QGroupBox(this);
    auto* gs = new QHBoxLayout(sub);
    Browse = new QTableWidget(0, 2, sub);
    Browse->setHorizontalHeaderLabels({QStringLiteral("Subconcepto"), QStringLiteral("Importe")});
    Browse->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    Browse->setColumnWidth(0, 363);
    Browse->setColumnWidth(1, 87);
    Browse->setSelectionBehavior(QAbstractItemView::SelectRows);
    Browse->setSelectionMode(QAbstractItemView::SingleSelection);
    Browse->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Browse->verticalHeader()->hide();
    gs->addWidget(Browse, 1);
    auto* bl = new QVBoxLayout;
    BtnAniadir = new QPushButton(QStringLiteral("Añadi&r"), sub);
    BtnModificar = new QPushButton(QStringLiteral("&Modificar"), sub);
    BtnBorrar = new QPushButton(QStringLiteral("&Borrar"), sub);
    for (QPushButton* b : {BtnAniadir, BtnModificar, BtnBorrar}) {
        b->setAutoDefault(false);
        bl->addWidget(b);
    }
    bl->addStretch(1);
    gs->addLayout(bl);
    Cuerpo()->addWidget(sub);
    connect(BtnAniadir, &QPushButton::clicked, this, Protegido([this] { BtnAniadirClick(); }));
    connect(BtnModificar, &QPushButton::clicked, this, Protegido([this] { BtnModificarClick(); }));
    connect(Browse, &QTableWidget::cellDoubleClicked, this, Protegido([this] { BtnModificarClick(); }));
    connect(BtnBorrar, &QPushButton::clicked, this, Protegido([this] { BtnBorrarClick(); }));

    connect(nReconocido, &NumericEdit::valueChanged, this, [this] { CalculaLiquido(); });
    // The second date sits in the disabled box, so it takes its value from the first when the user
    // leaves that field; an empty date is copied as empty.
    AlSalir(FechaReconoc, [this] { FechaLiquido->SetText(FechaReconoc->EsVacia() ? QString() : FechaReconoc->Text()); });
    AlSalir(nIva, [this] {
        CalculaLiquido();
        CbIVA->AjustaA(nIva->value() > ::Importe(), gastos_ ? 3 : 2);
    });
    // These two deductions exist for expenses alone; for income the pointers may be null and must
    // not be connected.
    if (gastos_) {
        AlSalir(nSegSocial, [this] { CalculaLiquido(); });
        AlSalir(nIrpf, [this] { CalculaLiquido(); });
    }
    resize(560, 444);
}

// A const method can hand out a writable table because the tables are not members of the form.
TablaLineas& TFormaMulti::Lineas() const { return gastos_ ? LineasGasto : LineasIngreso; }

// For an expense of 1000 with IVA 210, social security 60 and IRPF 150 the net is 1000 + 210 - 210
// = 1000. For income of 1000 with IVA 210 it is 1210, as nothing is deducted.
void TFormaMulti::CalculaLiquido()
{
    ::Importe n = nReconocido->value() + nIva->value();
    if (gastos_)
        n -= nSegSocial->value() + nIrpf->value();
    nLiquido->setValue(n);
}

QString TFormaMulti::TextoLinea(const QString& codigo) const
{
    // The code is a letter, a group character and five digits. "G262100" gives sub "621.00" and
    // group "2", so an expense row reads "2.621.00" followed by the name; income leaves the group
    // out.
    const QString sub = codigo.mid(2, 3) + u'.' + codigo.mid(5, 2);
    if (gastos_) {
        db::Table t(RutaDatos, QStringLiteral("PRESUPUESTOG.DB"), QStringLiteral("GRUPO;SUBCONCEPTO"));
        return t.findKey({codigo.mid(1, 1), sub})
                   ? codigo.mid(1, 1) + u'.' + sub + QStringLiteral("  ") + t.asString("NOMBRE")
                   : QString();
    }
    db::Table t(RutaDatos, QStringLiteral("PRESUPUESTOI.DB"), QStringLiteral("SUBCONCEPTO"));
    return t.findKey({sub}) ? sub + QStringLiteral("  ") + t.asString("NOMBRE") : QString();
}

// The row must already exist and be below 8, since the slot index is not checked. The grid owns
// the new items and deletes those they replace. The total is not touched here; callers adjust it.
void TFormaMulti::PonFila(int fila, const QString& codigo, const QString& importe)
{
    auto* a = new QTableWidgetItem(TextoLinea(codigo));
    auto* b = new QTableWidgetItem(Mostrado(importe));
    b->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Browse->setItem(fila, 0, a);
    Browse->setItem(fila, 1, b);
    Browse->setCurrentCell(fila, 0);
    Lineas()[fila] = {codigo, importe};
}

void TFormaMulti::BtnAniadirClick()
{
    // Eight is the size of the slot table, so a ninth row would write past its end.
    if (Browse->rowCount() >= 8)
        return;
    TPartidaMulti d(gastos_, this);
    d.setWindowTitle(QStringLiteral("Añadir Partida"));
    MuestraModal(&d);
    if (!d.Partida.isEmpty()) {
        // A budget line may appear once per entry; a repeated one is refused and neither grid nor
        // total changes.
        if (BuscaLinea(Lineas(), d.Partida) != -1) {
            MuestraMensaje(QStringLiteral("Ya existe la partida en el apunte"), TipoError, BotonAceptar);
        } else {
            const int fila = Browse->rowCount();
            Browse->insertRow(fila);
            const ::Importe v = d.nReconocido->value();
            PonFila(fila, d.Partida, v.aTexto());
            nReconocido->setValue(nReconocido->value() + v);
        }
    }
    CalculaLiquido();
}

void TFormaMulti::BtnModificarClick()
{
    const int fila = Browse->currentRow();
    if (Browse->rowCount() == 0 || fila < 0)
        return;
    TPartidaMulti d(gastos_, this);
    d.setWindowTitle(QStringLiteral("Modificar Partida"));
    d.Partida = Lineas()[fila].Codigo;
    d.Importe = Lineas()[fila].Importe;
    // The old amount is kept because PonFila overwrites the slot before the total is corrected.
    const ::Importe anterior = ::Importe::desdeTexto(d.Importe);
    MuestraModal(&d);
    if (!d.Partida.isEmpty()) {
        const int s = BuscaLinea(Lineas(), d.Partida);
        // Finding the line in its own slot means only the amount may have changed, and -1 means a
        // line not yet used. With row 1 being edited, 2 and -1 pass, while 5 is a duplicate held
        // by another row.
        if (s == fila + 1 || s == -1) {
            const ::Importe v = d.nReconocido->value();
            PonFila(fila, d.Partida, v.aTexto());
            // With a total of 300, changing a line from 100 to 40 gives 300 - 100 + 40 = 240.
            nReconocido->setValue(nReconocido->value() - anterior + v);
        } else {
            MuestraMensaje(QStringLiteral("Ya existe la partida en el apunte. Línea: %1. Ya está en la línea: %2")
                               .arg(fila + 1).arg(s),
                           TipoError, BotonAceptar);
        }
    }
    CalculaLiquido();
}

void TFormaMulti::BtnBorrarClick()
{
    const int fila = Browse->currentRow();
    if (Browse->rowCount() > 0 && fila >= 0
        && MuestraMensaje(QStringLiteral("¿Confirma el Borrado? "), TipoConfirmacion, BotonAceptar | BotonCancelar | BotonNoPorDefecto) == mrOk) {
        // The amount must be subtracted before the slot is reset, because the reset puts "0" in
        // it. Removing the row moves later rows up, and compacting does the same to the slots, so
        // row and slot indexes agree again.
        nReconocido->setValue(nReconocido->value() - ::Importe::desdeTexto(Lineas()[fila].Importe));
        Lineas()[fila] = LineaMulti();
        Browse->removeRow(fila);
        CompactaLineas(Lineas());
    }
    CalculaLiquido();
}

void TFormaMulti::IniciaControles()
{
    Lineas() = TablaLineas();
    nGetProyecto->Limpia();
    nGetTercero->Limpia();
    nGetTesoreria->Limpia();
    FechaReconoc->SetText(QString());
    FechaLiquido->SetText(QString());
    // The null test is for income, which has no social security or IRPF field.
    for (NumericEdit* n : {nReconocido, nLiquido, nIva, nSegSocial, nIrpf})
        if (n)
            n->setValue({});
    CbIVA->Rellena();
    Browse->setRowCount(0);
}

void TFormaMulti::RellenaDatos(const RegistroApunte& a)
{
    nGetProyecto->PonCodigo(a.PROYECTO);
    PonFechaEdit(FechaReconoc, a.FECHAA);
    PonFechaEdit(FechaLiquido, a.FECHAB);
    // The discounts go in before CalculaLiquido, which reads them.
    PonDescuentos(a, nIva, CbIVA, nSegSocial, nIrpf);
    ::Importe total;
    for (int n = 2; n <= 9; ++n)
        total += ::Importe::desdeTexto(a.ImporteN(n));
    nReconocido->setValue(total);
    CalculaLiquido();
    nGetTercero->PonCodigo(a.TERCERO);
    nGetTesoreria->PonCodigo(a.TESORERIA);
    for (int n = 2; n <= 9; ++n) {
        if (::Importe::desdeTexto(a.ImporteN(n)).esCero())
            continue;
        // Rows are appended, so the grid and the slots must have been emptied by IniciaControles
        // beforehand.
        const int fila = Browse->rowCount();
        Browse->insertRow(fila);
        PonFila(fila, a.Partida(n), a.ImporteN(n));
    }
    CompactaLineas(Lineas());
}

bool TFormaMulti::PuedoGrabar()
{
    if (edDescripcion->text().trimmed().isEmpty())
        return Falla(edDescripcion);
    // The project is optional, but once something is written it must resolve to a known one.
    if (nGetProyecto->Escrito() && !nGetProyecto->Resuelto())
        return Falla(nGetProyecto);
    if (!FechaDelEjercicio(FechaReconoc))
        return false;
    const ::Importe cero;
    // The test is on the sum, not on each line.
    if (!(nReconocido->value() > cero)) {
        MuestraMensaje(QStringLiteral("El importe reconocido no puede ser igual o inferior a cero."),
                       TipoInformacion, BotonAceptar);
        return Falla(nullptr);
    }
    if (!FechaLibre(FechaReconoc))
        return false;
    // This can fail even with a positive total: an expense of 100 with 100 of IRPF and no IVA
    // leaves a net of zero.
    if (!(nLiquido->value() > cero)) {
        MuestraMensaje(QStringLiteral("El importe líquido no puede ser igual o inferior a cero."),
                       TipoInformacion, BotonAceptar);
        return Falla(nullptr);
    }
    if (!IvaCoherente(nIva, CbIVA))
        return false;
    if (!nGetTercero->Resuelto())
        return Falla(nGetTercero);
    if (!nGetTesoreria->Resuelto())
        return Falla(nGetTesoreria);
    return true;
}

void TFormaMulti::LlenaApunte(RegistroApunte& a)
{
    a.OPERACION = gastos_ ? "PCTEGAM" : "PCTEIAM";
    a.TIPOPAGO = Pagos;
    a.FECHAA = TextoFechaEdit(FechaReconoc);
    a.FECHAB = TextoFechaEdit(FechaLiquido);
    a.IMPORTEB = nLiquido->value().aTexto();
    LlenaDescuentos(a, nIva, CbIVA, nSegSocial, nIrpf);
    a.TERCERO = nGetTercero->text();
    a.TESORERIA = nGetTesoreria->text();
    a.PROYECTO = nGetProyecto->text();
    // The single line field stays empty because the lines go into fields 2 to 9.
    a.PARTIDA = QString();
    a.IMPORTEA = nReconocido->value().aTexto();
    CompactaLineas(Lineas());
    for (int n = 2; n <= 9; ++n) {
        // Slot 0 goes to PARTIDA2 and slot 7 to PARTIDA9. Free slots are written as well, as an
        // empty code and "0", which wipes lines deleted since the entry was loaded.
        a.Partida(n) = Lineas()[n - 2].Codigo;
        a.ImporteN(n) = Lineas()[n - 2].Importe;
    }
}

QStringList TFormaMulti::PartidasVinculacion() const
{
    // The codes come from the entry record, not from the slots, and unused fields add empty texts.
    // Income returns an empty list.
    QStringList l;
    if (gastos_)
        for (int n = 2; n <= 9; ++n)
            l << Apunte.Partida(n).texto();
    return l;
}
