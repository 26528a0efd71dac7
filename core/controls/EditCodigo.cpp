#include "core/controls/EditCodigo.h"

#include "core/services/Comandos.h"
#include "core/services/Formas.h"
#include "core/controls/Get.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "platform/db/Table.h"

#include "platform/widgets/NumericEdit.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <functional>

namespace {

QString Rellena(const QString& digitos, int ancho)
{
    const QString d = digitos.trimmed();
    return d.size() >= ancho ? d : QString(ancho - d.size(), QLatin1Char('0')) + d;
}

const char* TablaDe(TipoCodigo t)
{
    switch (t) {
    case TipoCodigo::Tercero: return "TERCEROS.DB";
    case TipoCodigo::Proyecto: return "PROYECTO.DB";
    case TipoCodigo::Deuda: return "DEUDA.DB";
    case TipoCodigo::Tesoreria: return "BANCOS.DB";
    case TipoCodigo::ConceptoNP: return "SUBCONNP.DB";
    }
    return "";
}

const char* LetraDe(TipoCodigo t)
{
    switch (t) {
    case TipoCodigo::Tercero: return "T";
    case TipoCodigo::Proyecto: return "P";
    case TipoCodigo::Deuda: return "D";
    case TipoCodigo::Tesoreria: return "B";
    case TipoCodigo::ConceptoNP: return "";
    }
    return "";
}

QLineEdit* Display(QWidget* parent)
{
    auto* d = new QLineEdit(parent);
    d->setEnabled(false);
    d->setMaxLength(105);
    d->setFocusPolicy(Qt::NoFocus);
    // Room for a name such as "CAJA RURAL DE VALDORIA, C/C" beside its code.
    d->setMinimumWidth(d->fontMetrics().averageCharWidth() * 30);
    return d;
}

// A long name wider than its display shows its start, not its end (setText
// leaves the cursor at the end even when the text is unchanged).
void PonNombre(QLineEdit* d, const QString& nombre)
{
    d->setText(nombre);
    d->setCursorPosition(0);
}

// A lookup still pending (`pendiente`) is run; true when it changed the name shown.
bool BuscaSiCambio(bool pendiente, const QLineEdit* nombre, const std::function<void()>& busca)
{
    if (!pendiente)
        return false;
    const QString antes = nombre->text();
    busca();
    return nombre->text() != antes;
}

QPushButton* BotonBusqueda(QWidget* parent)
{
    auto* b = new QPushButton(QStringLiteral("..."), parent);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedWidth(28);
    return b;
}

} // namespace

// ---------------------------------------------------------------------------

TEditCodigo::TEditCodigo(TipoCodigo tipo, QWidget* parent) : TNewEdit(parent), tipo_(tipo)
{
    setMaxLength(10);
    setAlignment(Qt::AlignRight);
    TabOnEnter = true;
    // Digits only, pasted text too: a code never holds anything else.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,10}")), this));
    Nombre = Display(parent);
    Boton = BotonBusqueda(parent);
    connect(Boton, &QPushButton::clicked, this, Protegido([this] { Elige(); }));
}

QString TEditCodigo::Clave(TipoCodigo tipo, const QString& texto)
{
    const QString t = texto.trimmed();
    switch (tipo) {
    case TipoCodigo::ConceptoNP:
        return t;
    case TipoCodigo::Tesoreria: {
        const QString c = texto.left(10);
        const QString a = c.left(3).trimmed(), b = c.mid(3).trimmed();
        return (a.isEmpty() ? QString() : Rellena(a, 3)) + (b.isEmpty() ? QString() : Rellena(b, 7));
    }
    default:
        return t.isEmpty() ? QString() : Rellena(t, 10);
    }
}

void TEditCodigo::Busca()
{
    const QString clave = Clave(tipo_, text());
    QString nombre, codigo;
    if (!clave.isEmpty()) {
        db::Table t(RutaDatos, QString::fromLatin1(TablaDe(tipo_)));
        if (t.findKey({clave})) {
            codigo = t.asString("CODIGO");
            nombre = t.asString("NOMBRE");
        }
    }
    if (!codigo.isEmpty()) {
        setText(codigo);
        PonNombre(Nombre, nombre);
    } else {
        Nombre->clear();
        if (tipo_ == TipoCodigo::ConceptoNP)
            clear();
    }
    buscado_ = text();
}

bool TEditCodigo::BuscaPendiente()
{
    return BuscaSiCambio(text() != buscado_, Nombre, [this] { Busca(); });
}

void TEditCodigo::Elige()
{
    const QString codigo = tipo_ == TipoCodigo::ConceptoNP
                               ? ServicioEligeCodigo()(QStringLiteral("N"), Cuentas)
                               : ServicioEligeCodigo()(QString::fromLatin1(LetraDe(tipo_)), {});
    // Whatever the picker's result: cancelled leaves the edit empty. The name
    // shows at once, not only when the edit is left.
    setText(codigo);
    Busca();
    setFocus(Qt::OtherFocusReason);
}

bool TEditCodigo::Resuelto() const { return !Nombre->text().trimmed().isEmpty(); }

void TEditCodigo::Limpia()
{
    clear();
    Nombre->clear();
    buscado_.clear();
}

void TEditCodigo::PonCodigo(const QString& codigo)
{
    setText(codigo.trimmed());
    Busca();
}

void TEditCodigo::Muestra(bool visible)
{
    setVisible(visible);
    Nombre->setVisible(visible);
    Boton->setVisible(visible);
}

void TEditCodigo::focusOutEvent(QFocusEvent* e)
{
    TNewEdit::focusOutEvent(e);
    if (EsSalidaReal(e->reason()))
        Protege([this] { Busca(); });
}

void TEditCodigo::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1 && e->modifiers() == Qt::NoModifier) {
        Protege([this] { Elige(); });
        e->accept();
        return;
    }
    TNewEdit::keyPressEvent(e);
}

// ---------------------------------------------------------------------------

void TEditMascara::focusOutEvent(QFocusEvent* e)
{
    TGetMasked::focusOutEvent(e);
    if (EsSalidaReal(e->reason()))
        emit salida();
}

void TEditMascara::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1 && e->modifiers() == Qt::NoModifier) {
        emit pideBusqueda();
        e->accept();
        return;
    }
    TGetMasked::keyPressEvent(e);
}

TEditPartida::TEditPartida(bool gastos, QWidget* parent) : QObject(parent), gastos_(gastos)
{
    if (gastos_) {
        nGetGrupo = new TEditMascara(parent);
        nGetGrupo->setEditMask(QStringLiteral("0;1; "));
        // Wide enough for its digit beside the frame and the caret.
        nGetGrupo->setFixedWidth(nGetGrupo->fontMetrics().horizontalAdvance(QStringLiteral("00")) + 16);
        connect(nGetGrupo, &TEditMascara::pideBusqueda, this, Protegido([this] { Elige(); }));
    }
    nGetPartida = new TEditMascara(parent);
    nGetPartida->setEditMask(QStringLiteral("000.00;0; "));
    nGetPartida->AutoFill = true;
    nGetPartida->CharTofill = QLatin1Char('0');
    nGetPartida->NumCharTofill = 5;
    nGetPartida->setFixedWidth(64);
    connect(nGetPartida, &TEditMascara::salida, this, Protegido([this] { Busca(); }));
    connect(nGetPartida, &TEditMascara::pideBusqueda, this, Protegido([this] { Elige(); }));
    EdSubconcepto = Display(parent);
    BtnBuscar = BotonBusqueda(parent);
    connect(BtnBuscar, &QPushButton::clicked, this, Protegido([this] { Elige(); }));
    buscada_ = Entrada();
}

QString TEditPartida::Entrada() const
{
    return (gastos_ ? nGetGrupo->Text() : QString()) + u'|' + nGetPartida->Text();
}

bool TEditPartida::BuscaPendiente()
{
    return BuscaSiCambio(Entrada() != buscada_, EdSubconcepto, [this] { Busca(); });
}

QString TEditPartida::Linea() const
{
    const QString sub = nGetPartida->EditText().trimmed();
    return gastos_ ? nGetGrupo->Text().trimmed() + u'.' + sub : sub;
}

void TEditPartida::Busca()
{
    // The digits typed, filled on the right with "0" up to five (1 -> 100.00),
    // as the edit itself does once the focus has left it.
    QString cinco = nGetPartida->Text().remove(QLatin1Char(' '));
    if (!cinco.isEmpty())
        cinco = cinco.leftJustified(5, QLatin1Char('0'), true);
    const QString sub = cinco.isEmpty() ? QString() : cinco.left(3) + u'.' + cinco.mid(3, 2);
    QString nombre;
    if (gastos_) {
        db::Table t(RutaDatos, QStringLiteral("PRESUPUESTOG.DB"), QStringLiteral("GRUPO;SUBCONCEPTO"));
        if (t.findKey({nGetGrupo->Text().trimmed(), sub}))
            nombre = t.asString("NOMBRE");
    } else {
        db::Table t(RutaDatos, QStringLiteral("PRESUPUESTOI.DB"), QStringLiteral("SUBCONCEPTO"));
        if (t.findKey({sub}))
            nombre = t.asString("NOMBRE");
    }
    if (!nombre.isEmpty())
        nGetPartida->SetText(sub);
    PonNombre(EdSubconcepto, nombre);
    buscada_ = Entrada();
    emit buscada();
}

void TEditPartida::Elige()
{
    QString p = Linea(), nombre;
    if (ServicioEligePartida()(gastos_, p, nombre)) {
        if (gastos_) {
            nGetGrupo->SetText(p.left(1));
            nGetPartida->SetText(p.mid(2, 6));
        } else {
            nGetPartida->SetText(p.right(6));
        }
        PonNombre(EdSubconcepto, nombre);
    }
    Busca();
    nGetPartida->setFocus(Qt::OtherFocusReason);
    nGetPartida->selectAll();
}

bool TEditPartida::Resuelto() const { return !EdSubconcepto->text().trimmed().isEmpty(); }

void TEditPartida::Limpia()
{
    if (nGetGrupo)
        nGetGrupo->SetText(QString());
    nGetPartida->SetText(QString());
    EdSubconcepto->clear();
    buscada_ = Entrada();
}

QString TEditPartida::Clave() const
{
    const QString cinco = nGetPartida->Text();
    return (gastos_ ? QStringLiteral("G") + nGetGrupo->Text() : QStringLiteral("I ")) + cinco;
}

void TEditPartida::PonClave(const QString& partida)
{
    if (gastos_)
        nGetGrupo->SetText(partida.mid(1, 1));
    nGetPartida->SetText(partida.mid(2, 5));
    Busca();
}

// ---------------------------------------------------------------------------

TComboIVA::TComboIVA(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setFixedWidth(64);
}

void TComboIVA::Rellena()
{
    clear();
    // IVA0 is always the empty rate.
    addItems({QString(), IVA1.trimmed(), IVA2.trimmed(), IVA3.trimmed()});
    setCurrentIndex(0);
    setEditText(QString());
}

void TComboIVA::AjustaA(bool positivo, int porDefecto)
{
    if (positivo) {
        if (Texto().isEmpty() && porDefecto < count()) {
            setCurrentIndex(porDefecto);
            setEditText(itemText(porDefecto));
        }
    } else {
        setCurrentIndex(0);
        setEditText(QString());
    }
}

namespace {
bool TipoCero(const QString& t)
{
    return t == QLatin1String("0") || t == QLatin1String("00");
}
} // namespace

void TComboIVA::PonTexto(const QString& t)
{
    setEditText(TipoCero(t.trimmed()) ? QString() : t);
}

void TComboIVA::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    if (EsSalidaReal(e->reason()) && TipoCero(Texto()))
        setEditText(QString());
}

// ---------------------------------------------------------------------------

void ColocaPartida(QGridLayout* g, int fila, TEditPartida* p, const QString& etiqueta)
{
    g->addWidget(new QLabel(etiqueta.isEmpty() ? QStringLiteral("Subconcepto:") : etiqueta), fila, 0);
    auto* l = new QHBoxLayout;
    if (p->nGetGrupo)
        l->addWidget(p->nGetGrupo);
    l->addWidget(p->nGetPartida);
    g->addLayout(l, fila, 1);
    g->addWidget(p->EdSubconcepto, fila, 2);
    g->addWidget(p->BtnBuscar, fila, 3);
}

void ColocaCodigo(QGridLayout* g, int fila, const QString& etiqueta, TEditCodigo* c)
{
    g->addWidget(new QLabel(etiqueta), fila, 0);
    g->addWidget(c, fila, 1);
    g->addWidget(c->Nombre, fila, 2);
    g->addWidget(c->Boton, fila, 3);
}

QGroupBox* GrupoTesorerias(QWidget* parent, QVBoxLayout* cuerpo, TEditCodigo*& tercero, TEditCodigo*& tesoreria)
{
    auto* g = new QGroupBox(parent);
    auto* gt = new QGridLayout(g);
    tercero = new TEditCodigo(TipoCodigo::Tercero, g);
    ColocaCodigo(gt, 0, QStringLiteral("Tercero:"), tercero);
    tesoreria = new TEditCodigo(TipoCodigo::Tesoreria, g);
    ColocaCodigo(gt, 1, QStringLiteral("Tesorería:"), tesoreria);
    cuerpo->addWidget(g);
    return g;
}

void ColocaFechaImporte(QGridLayout* g, int fila, QWidget* parent, TGetDate*& fecha, NumericEdit*& importe)
{
    g->addWidget(new QLabel(QStringLiteral("Fecha:"), parent), fila, 0);
    fecha = new TGetDate(parent);
    g->addWidget(fecha, fila, 1);
    g->addWidget(new QLabel(QStringLiteral("Importe:"), parent), fila + 1, 0);
    importe = NuevoImporte(parent);
    g->addWidget(importe, fila + 1, 1);
}

void ColocaIva(QGridLayout* g, int fila, QWidget* parent, NumericEdit*& iva, TComboIVA*& tipo, bool porcentaje)
{
    iva = NuevoImporte(parent);
    tipo = new TComboIVA(parent);
    g->addWidget(new QLabel(QStringLiteral("I.V.A.:"), parent), fila, 0);
    g->addWidget(iva, fila, 1);
    g->addWidget(tipo, fila, 2);
    if (porcentaje)
        g->addWidget(new QLabel(QStringLiteral("%"), parent), fila, 3);
}

QGroupBox* GrupoFechaImporte(QWidget* parent, QVBoxLayout* cuerpo, const QString& titulo, TGetDate*& fecha,
                             NumericEdit*& importe)
{
    auto* g = new QGroupBox(titulo, parent);
    ColocaFechaImporte(new QGridLayout(g), 0, g, fecha, importe);
    cuerpo->addWidget(g);
    return g;
}

NumericEdit* NuevoImporte(QWidget* parent)
{
    auto* n = new NumericEdit(parent);
    n->setDecimals(2);
    n->setMaxChars(12);
    n->setAlignment(Qt::AlignRight);
    // Room for the widest amount of twelve characters, so none shows cut.
    n->setMinimumWidth(n->fontMetrics().horizontalAdvance(QStringLiteral("999.999.999,99")) + 12);
    return n;
}

GrupoDescuentos CreaGrupoDescuentos(QWidget* parent, bool retenciones, bool enRojo)
{
    GrupoDescuentos d;
    d.grupo = new QGroupBox(parent);
    auto* gd = new QGridLayout(d.grupo);
    ColocaIva(gd, 0, d.grupo, d.iva, d.tipo);
    if (!retenciones)
        return d;
    d.segSocial = NuevoImporte(d.grupo);
    d.irpf = NuevoImporte(d.grupo);
    d.lblSegSocial = new QLabel(QStringLiteral("SEG. SOCIAL:"), d.grupo);
    d.lblIrpf = new QLabel(QStringLiteral("I.R.P.F.:"), d.grupo);
    // Withholdings are deducted: shown in red.
    if (enRojo)
        for (NumericEdit* n : {d.segSocial, d.irpf}) {
            QPalette p = n->palette();
            p.setColor(QPalette::Text, Qt::red);
            n->setPalette(p);
        }
    gd->addWidget(d.lblSegSocial, 1, 0);
    gd->addWidget(d.segSocial, 1, 1);
    gd->addWidget(d.lblIrpf, 2, 0);
    gd->addWidget(d.irpf, 2, 1);
    return d;
}
