/*
 * Collects search criteria for journal entries and turns them into SQL conditions whose values
 * travel separately as bound parameters. A programmatic show wipes the fields and ParteSql, so
 * each search starts blank. Leaving a code field normalises the code and looks up its name; the
 * pickers fill code and name together. Closing the dialog rebuilds ParteSql from what the fields
 * then hold. The third-party and treasury conditions depend on the name boxes, so those lookups
 * have to run before the close. The date gets no condition here: the caller reads it through
 * TextoFecha.
 */
#include "journal/FichaGeneraConsultas.h"

#include "masterdata/ShwSubNP.h"
#include "core/services/Formas.h"
#include "core/controls/Get.h"
#include "core/controls/GetMasked.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "masterdata/ShwPresupuesto.h"
#include "masterdata/ShwTablas.h"
#include "engine/Operaciones.h"
#include "platform/db/Query.h"
#include "platform/widgets/LineEdit.h"
#include "platform/widgets/NumericEdit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QVBoxLayout>

Precreado<TGeneraConsultas> GeneraConsultas;

namespace {

// Digits only, but the pattern also accepts an empty text. That matters because QLineEdit holds
// back editingFinished on Enter while its validator rejects the content, and the exit handlers
// must also run for a blanked field to clear its name.
QLineEdit* codigo(QWidget* padre, int largo)
{
    auto* e = new QLineEdit(padre);
    e->setMaxLength(largo);
    e->setAlignment(Qt::AlignRight);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

QLineEdit* nombre(QWidget* padre)
{
    auto* e = new QLineEdit(padre);
    makeReadOnly(e);
    return e;
}

QPushButton* busca(QWidget* padre)
{
    auto* b = new QPushButton(QStringLiteral("..."), padre);
    // QDialog makes its push buttons auto-default, so without this Enter in a text field would
    // press one of them.
    b->setAutoDefault(false);
    b->setFixedWidth(28);
    return b;
}

// The first NOMBRE of a row found by its key; "" when none.
QString nombreDe(const QString& sql, const std::vector<db::Value>& valores)
{
    db::Query q(RutaDatos, sql);
    // Bound by position: the list has to follow the order of the ? marks, as with GRUPO first and
    // SUBCONCEPTO second in the expense lookup.
    for (const auto& v : valores)
        q.addBind(v);
    q.open();
    return q.eof() ? QString() : q.asString(0);
}

} // namespace

TGeneraConsultas::TGeneraConsultas(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GeneraConsultas"));
    setWindowTitle(QStringLiteral("Generador de consultas"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* raiz = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    edDescripcion = new LineEdit(this);
    edDescripcion->setUpperCase(true);
    edDescripcion->setMaxLength(105);
    f->addRow(QStringLiteral("Descripción:"), edDescripcion);
    CBTipoMov = new QComboBox(this);
    // The order is fixed: the index, 0 to 3, is what CBTipoMovChange, the lookups, the picker and
    // CreaCondiciones branch on. A new type in the middle would shift them all.
    CBTipoMov->addItems({QStringLiteral("TODOS"), QStringLiteral("GASTOS PRESUPUESTARIOS"),
                         QStringLiteral("INGRESOS PRESUPUESTARIOS"), QStringLiteral("NO PRESUPUESTARIOS")});
    f->addRow(QStringLiteral("Tipo:"), CBTipoMov);
    auto* fila = new QHBoxLayout;
    nGetGrupo = codigo(this, 1);
    nGetGrupo->setFixedWidth(24);
    nGetPartida = new TGetMasked(this);
    nGetPartida->setEditMask(QStringLiteral("000.00;0; "));
    nGetPartida->AutoFill = true;
    nGetPartida->CharTofill = QLatin1Char('0');
    nGetPartida->NumCharTofill = 5;
    nGetPartida->setFixedWidth(70);
    nGetNP = codigo(this, 4);
    nGetNP->setFixedWidth(60);
    EdNombrePartida = nombre(this);
    BtnPartida = busca(this);
    fila->addWidget(nGetGrupo);
    fila->addWidget(nGetPartida);
    fila->addWidget(nGetNP);
    fila->addWidget(EdNombrePartida, 1);
    fila->addWidget(BtnPartida);
    f->addRow(QStringLiteral("Partida:"), fila);
    Fecha = new TGetDate(this);
    Fecha->setFixedWidth(90);
    f->addRow(QStringLiteral("Fecha:"), Fecha);
    importe = new NumericEdit(this);
    importe->setDecimals(2);
    importe->setFixedWidth(120);
    f->addRow(QStringLiteral("Importe:"), importe);
    // Builds one row of code, name and button. The pointers come in by reference so that the class
    // members themselves are set, and the connections further down need them filled.
    auto fila3 = [&](QLineEdit*& cod, QLineEdit*& nom, QPushButton*& btn, const QString& etiqueta) {
        auto* h = new QHBoxLayout;
        cod = codigo(this, 10);
        cod->setFixedWidth(100);
        nom = nombre(this);
        btn = busca(this);
        h->addWidget(cod);
        h->addWidget(nom, 1);
        h->addWidget(btn);
        f->addRow(etiqueta, h);
    };
    fila3(nGetTercero, edTercero, BtnTerceros, QStringLiteral("Tercero:"));
    fila3(nGetTesoreria, EdTesoreria, BtnTesorerias, QStringLiteral("Tesorería:"));
    raiz->addLayout(f);
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    BtnAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    BtnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    for (QPushButton* p : {BtnAceptar, BtnCancelar}) {
        p->setAutoDefault(false);
        b->addWidget(p);
    }
    raiz->addLayout(b);
    connect(BtnAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(CBTipoMov, &QComboBox::currentIndexChanged, this, Protegido([this] { CBTipoMovChange(); }));
    connect(BtnPartida, &QPushButton::clicked, this, Protegido([this] { BtnPartidaClick(); }));
    connect(BtnTerceros, &QPushButton::clicked, this, Protegido([this] { BtnTercerosClick(); }));
    connect(BtnTesorerias, &QPushButton::clicked, this, Protegido([this] { BtnTesoreriasClick(); }));
    connect(nGetPartida, &QLineEdit::editingFinished, this, Protegido([this] { nGetPartidaExit(); }));
    // Group and budget line share one handler because an expense is looked up by both together;
    // changing either can change the name.
    connect(nGetGrupo, &QLineEdit::editingFinished, this, Protegido([this] { nGetPartidaExit(); }));
    connect(nGetNP, &QLineEdit::editingFinished, this, Protegido([this] { nGetNPExit(); }));
    connect(nGetTercero, &QLineEdit::editingFinished, this, Protegido([this] { nGetTerceroExit(); }));
    connect(nGetTesoreria, &QLineEdit::editingFinished, this, Protegido([this] { nGetTesoreriaExit(); }));
    // The dialog watches these code fields itself so that F1 in one of them opens the matching
    // picker, as its "..." button does.
    for (QWidget* w : {static_cast<QWidget*>(nGetGrupo), static_cast<QWidget*>(nGetPartida),
                       static_cast<QWidget*>(nGetNP), static_cast<QWidget*>(nGetTercero),
                       static_cast<QWidget*>(nGetTesoreria)})
        w->installEventFilter(this);
    setFixedSize(560, 256);
}

bool TGeneraConsultas::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1) {
        if (o == nGetTercero)
            Protege([this] { BtnTercerosClick(); });
        else if (o == nGetTesoreria)
            Protege([this] { BtnTesoreriasClick(); });
        else
            Protege([this] { BtnPartidaClick(); });
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void TGeneraConsultas::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous events come from the window system, for example on restoring a minimised window;
    // resetting then would lose what the user had typed. On a normal show the reset runs, so
    // values set by a caller beforehand do not survive.
    if (!e->spontaneous())
        IniciaControles();
}

void TGeneraConsultas::IniciaControles()
{
    edDescripcion->setText(QString());
    // setCurrentIndex signals only when the index really changes. Blocking the signal and calling
    // CBTipoMovChange by hand makes it run exactly once, whether or not the list already stood at
    // 0.
    CBTipoMov->blockSignals(true);
    CBTipoMov->setCurrentIndex(0);
    CBTipoMov->blockSignals(false);
    CBTipoMovChange();
    Fecha->SetText(QString());
    importe->setValue(Importe());
    nGetGrupo->clear();
    nGetPartida->SetText(QString());
    nGetNP->clear();
    nGetTercero->clear();
    nGetTesoreria->clear();
    EdNombrePartida->clear();
    edTercero->clear();
    EdTesoreria->clear();
    ParteSql.clear();
    edDescripcion->setFocus();
    edDescripcion->selectAll();
}

void TGeneraConsultas::CBTipoMovChange()
{
    const int t = CBTipoMov->currentIndex();
    nGetNP->setVisible(t == 3);
    nGetGrupo->setVisible(t == 0 || t == 1);
    nGetPartida->setVisible(t != 3);
    nGetGrupo->setEnabled(t == 1);
    nGetPartida->setEnabled(t == 1 || t == 2);
    BtnPartida->setEnabled(t != 0);
    if (t == 1)
        nGetGrupo->setFocus();
    else if (t == 2)
        nGetPartida->setFocus();
    else if (t == 3)
        nGetNP->setFocus();
}

QString TGeneraConsultas::TextoFecha() { return Fecha->Text(); }

void TGeneraConsultas::nGetPartidaExit()
{
    QString c = nGetPartida->Text().trimmed();
    if (c == QLatin1String("00000")) {
        nGetPartida->SetText(QString());
        c.clear();
    }
    // The text is handled as five digits without the dot, while the tables key on the dotted form:
    // "13100" becomes "131.00". An empty field gives just ".", and when no row has that key the
    // name goes blank.
    const QString clave = c.left(3) + QLatin1Char('.') + c.mid(3, 2);
    if (CBTipoMov->currentIndex() == 1)
        EdNombrePartida->setText(nombreDe(
            QStringLiteral("SELECT NOMBRE FROM PRESUPUESTOG WHERE GRUPO = ? AND SUBCONCEPTO = ?"),
            {nGetGrupo->text().trimmed(), clave}));
    else
        EdNombrePartida->setText(
            nombreDe(QStringLiteral("SELECT NOMBRE FROM PRESUPUESTOI WHERE SUBCONCEPTO = ?"), {clave}));
}

// The account is searched as typed, without zero padding, and "0000" is treated as blank. The name
// found here later decides which condition CreaCondiciones builds.
void TGeneraConsultas::nGetNPExit()
{
    if (nGetNP->text() == QLatin1String("0000"))
        nGetNP->clear();
    EdNombrePartida->setText(nombreDe(QStringLiteral("SELECT NOMBRE FROM SUBCONNP WHERE CODIGO = ?"),
                                      {nGetNP->text().trimmed()}));
}

void TGeneraConsultas::nGetTerceroExit()
{
    const QString t = nGetTercero->text().trimmed();
    // Pads to the full ten digits, so "123" becomes "0000000123". Ten digits can exceed a 32-bit
    // int, hence toLongLong. A blank field stays blank instead of turning into ten zeros.
    if (!t.isEmpty())
        nGetTercero->setText(QStringLiteral("%1").arg(t.toLongLong(), 10, 10, QLatin1Char('0')));
    edTercero->setText(nGetTercero->text().isEmpty() ? QString() : BuscaNombreTercero(nGetTercero->text()));
}

void TGeneraConsultas::nGetTesoreriaExit()
{
    const QString t = nGetTesoreria->text();
    // The code is two parts joined, three digits and seven, each padded by itself. "5711" splits
    // into "571" and "1" and becomes "5710000001"; "57" has no second part and becomes "057".
    QString a = t.left(3).trimmed(), b = t.mid(3, 7).trimmed();
    if (!a.isEmpty())
        a = QStringLiteral("%1").arg(a.toInt(), 3, 10, QLatin1Char('0'));
    if (!b.isEmpty())
        b = QStringLiteral("%1").arg(b.toLongLong(), 7, 10, QLatin1Char('0'));
    nGetTesoreria->setText(a + b);
    EdTesoreria->setText(nGetTesoreria->text().isEmpty() ? QString() : BuscaNombreTesoreria(nGetTesoreria->text()));
}

void TGeneraConsultas::BtnTercerosClick()
{
    // One picker serves third parties ("T") and treasury accounts ("B"), so Tipo must be set
    // before each showing.
    MuestraTablas->Tipo = QStringLiteral("T");
    MuestraModal(MuestraTablas.get());
    nGetTercero->setText(MuestraTablas->Codigo);
    edTercero->setText(MuestraTablas->Nombre);
    nGetTercero->setFocus();
}

void TGeneraConsultas::BtnTesoreriasClick()
{
    MuestraTablas->Tipo = QStringLiteral("B");
    MuestraModal(MuestraTablas.get());
    nGetTesoreria->setText(MuestraTablas->Codigo);
    EdTesoreria->setText(MuestraTablas->Nombre);
    nGetTesoreria->setFocus();
}

void TGeneraConsultas::BtnPartidaClick()
{
    const QString c = nGetPartida->Text().trimmed();
    const QString concepto = c.left(3) + QLatin1Char('.') + c.mid(3, 2);
    switch (CBTipoMov->currentIndex()) {
    case 1:
        MuestraPresupuesto->Tipo = QStringLiteral("G");
        MuestraPresupuesto->setWindowTitle(QStringLiteral("Presupuesto de Gastos"));
        // Opens the picker on the current line, written as group, dot, concept: group "1" with
        // "13100" gives "1.131.00".
        MuestraPresupuesto->Partida = nGetGrupo->text().trimmed() + QLatin1Char('.') + concepto;
        if (MuestraModal(MuestraPresupuesto.get()) == QDialog::Accepted) {
            const QString p = MuestraPresupuesto->Partida;
            // Takes the same form apart: from "1.131.00", left(1) is the group "1" and mid(2, 6)
            // is "131.00".
            nGetGrupo->setText(p.left(1));
            nGetPartida->SetText(p.mid(2, 6));
            EdNombrePartida->setText(MuestraPresupuesto->Nombre);
            // Setting text from code does not emit editingFinished, so the lookup is called by
            // hand; the name shown ends up being the one stored for this key.
            nGetPartidaExit();
            nGetPartida->setFocus();
            nGetPartida->selectAll();
        }
        break;
    case 2:
        MuestraPresupuesto->Tipo = QStringLiteral("I");
        MuestraPresupuesto->setWindowTitle(QStringLiteral("Presupuesto de Ingresos"));
        MuestraPresupuesto->Partida = concepto;
        if (MuestraModal(MuestraPresupuesto.get()) == QDialog::Accepted) {
            nGetPartida->SetText(MuestraPresupuesto->Partida.mid(1, 6));
            EdNombrePartida->setText(MuestraPresupuesto->Nombre);
        }
        break;
    case 3:
        // The picker object outlives each call, so settings left by an earlier opener are cleared
        // before it shows.
        MuestraSubNP->Modo.clear();
        MuestraSubNP->Cuentas.clear();
        MuestraModal(MuestraSubNP.get());
        nGetNP->setText(MuestraSubNP->Codigo);
        EdNombrePartida->setText(MuestraSubNP->Nombre);
        nGetNP->setFocus();
        break;
    default:
        break;
    }
}

void TGeneraConsultas::CreaCondiciones()
{
    // Starts from an empty list, so calling this again replaces the conditions instead of doubling
    // them.
    ParteSql.clear();
    const QString desc = edDescripcion->text().trimmed();
    if (!desc.isEmpty())
        // Case and accents folded as the lists' type-ahead compares names:
        // "electrico" finds "ELÉCTRICO", "alumbrado" a description in mixed case.
        ParteSql.push_back({QStringLiteral("PLIEGA_ES_CI(DESCRIPCION) LIKE PLIEGA_ES_CI(?)"),
                            {QLatin1Char('%') + desc + QLatin1Char('%')}});
    const QString concepto = nGetPartida->Text().remove(QLatin1Char('.')).trimmed();
    switch (CBTipoMov->currentIndex()) {
    case 1:
        // A prefix search on the undotted key: group "1" with "13100" looks for "G113100%", the
        // group alone for "G1%", and both blank for every "G" line.
        ParteSql.push_back({QStringLiteral("PARTIDA LIKE ?"),
                            {QLatin1Char('G') + nGetGrupo->text().trimmed() + concepto + QLatin1Char('%')}});
        break;
    case 2:
        // Income has no group; a space fills that position, so "11300" is searched as "I 11300%".
        ParteSql.push_back({QStringLiteral("PARTIDA LIKE ?"), {QStringLiteral("I ") + concepto + QLatin1Char('%')}});
        break;
    case 3:
        // A name in the box means the account was found, so that exact account is required.
        // Without one the search covers every operation whose code starts with NP.
        if (!EdNombrePartida->text().isEmpty())
            ParteSql.push_back({QStringLiteral("PARTIDA2 = ?"), {nGetNP->text().trimmed()}});
        else
            ParteSql.push_back({QStringLiteral("OPERACION LIKE 'NP%'"), {}});
        break;
    default:
        break;
    }
    const Importe i = importe->value();
    // Zero means no amount was asked for. Otherwise the value is bound in the aTexto form that the
    // entry forms use to store amounts, once for each of the two columns.
    if (i != Importe()) {
        const QString t = i.aTexto();
        ParteSql.push_back({QStringLiteral("(IMPORTEA = ? OR IMPORTEB = ?)"), {t, t}});
    }
    // Tested on the name, not the code: a code that matched nobody adds no condition. The treasury
    // account below follows the same rule.
    if (!edTercero->text().isEmpty())
        ParteSql.push_back({QStringLiteral("TERCERO = ?"), {nGetTercero->text().trimmed()}});
    if (!EdTesoreria->text().isEmpty())
        ParteSql.push_back({QStringLiteral("TESORERIA = ?"), {nGetTesoreria->text().trimmed()}});
}

// accept() and reject() both end in done(), so this one override covers the two buttons, Esc and
// the title bar. The conditions are built before the base call, because that call ends the modal
// loop and hands control back to the caller.
void TGeneraConsultas::done(int r)
{
    // Built on every close, whatever the button.
    Protege([this] { CreaCondiciones(); });
    QDialog::done(r);
}
