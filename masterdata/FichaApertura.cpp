/*
 * Lets the user pick an account from a list and type its opening balance. TListaApertura fills its
 * model from the table in abre each time it is shown, and BtnAceptarClick either accepts the
 * dialog as a picker or takes the current row to the shared FApertura. An accepted amount is
 * written straight to the table by an UPDATE, after which the list is read again. Derived lists
 * supply the SQL for the balance and the name of the column to update; done hands back the chosen
 * code and name and closes the model.
 */
#include "masterdata/FichaApertura.h"

#include "core/services/Formas.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "core/forms/ModeloTabla.h"
#include "platform/db/Query.h"
#include "platform/widgets/NumericEdit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QScrollBar>
#include <QVBoxLayout>

Precreado<TFApertura> FApertura;

TFApertura::TFApertura(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FApertura"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* raiz = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    EdNombre = new QLineEdit(this);
    makeReadOnly(EdNombre);
    EdNombre->setMaxLength(105);
    nImporte = new NumericEdit(this);
    nImporte->setMaximumWidth(160);
    f->addRow(QStringLiteral("Cuenta:"), EdNombre);
    f->addRow(QStringLiteral("Importe:"), nImporte);
    raiz->addLayout(f);
    // FilaBotones fills the button pointers through their addresses, so the connections have to
    // come after it.
    raiz->addLayout(FilaBotones(this, {}, {{&BtnAceptar, QStringLiteral("&Aceptar")},
                                           {&BtnCancelar, QStringLiteral("&Cancelar")}}));
    connect(BtnAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(460);
}

void TFApertura::showEvent(QShowEvent* e)
{
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Acting on them would select the amount again while the user is typing.
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    // In a closed year the balance is only shown.
    nImporte->setEnabled(!EjercicioCerrado);
    if (!EjercicioCerrado) {
        nImporte->setFocus(Qt::OtherFocusReason);
        nImporte->selectAll();
    }
}

TListaApertura::TListaApertura(const QString& tabla, const QString& cabecera, const QString& tituloApertura,
                               QWidget* parent)
    : QDialog(parent), tabla_(tabla), tituloApertura_(tituloApertura)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* raiz = new QVBoxLayout(this);
    modelo_ = new TModeloTabla(this);
    // Column 2 is the balance in the column list that abre passes; alignment and formatting both
    // rely on that position.
    modelo_->ColumnasDerecha = {2};
    modelo_->Formato = [this](int c, const QString& v) {
        return c == 2 ? Importe::desdeTexto(v).formato() : v;
    };
    Browse = new QTableView(this);
    Browse->setObjectName(QStringLiteral("Browse"));
    PreparaRejilla(Browse, modelo_);
    raiz->addWidget(Browse, 1);
    raiz->addLayout(FilaBotones(this, {}, {{&BtnAceptar, QStringLiteral("Importes")},
                                           {&BtnCancelar, QStringLiteral("Cancelar")}}));
    connect(BtnAceptar, &QPushButton::clicked, this, Protegido([this] { BtnAceptarClick(); }));
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(Browse, &QTableView::doubleClicked, this, Protegido([this] { BtnAceptarClick(); }));
    Q_UNUSED(cabecera);
    // Kept as a dynamic property because abre needs it later as the title of the name column.
    setProperty("cabecera", cabecera);
    resize(560, 440);
}

QString TListaApertura::NombreActual() const
{
    return modelo_->ValorAncla(1);
}

// Modo and Cuentas must be set before the dialog is shown: the button caption and the rows are
// worked out from them here, on each showing that is not spontaneous.
void TListaApertura::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        Protege([this] {
            BtnAceptar->setText(Modo == QLatin1String("AP") || SiempreApertura() ? QStringLiteral("Importes")
                                                                                 : QStringLiteral("Aceptar"));
            abre({});
            Browse->setFocus();
        });
}

void TListaApertura::abre(const QString& nombre)
{
    // One placeholder is made for each code, so three codes give "CODIGO IN (?,?,?)". With no
    // codes the condition is left empty, since "IN ()" would not be a usable filter.
    QStringList marcas;
    for (int i = 0; i < Cuentas.size(); ++i)
        marcas << QStringLiteral("?");
    // The codes are bound one parameter each, never pasted into the statement.
    modelo_->Abre(RutaDatos, tabla_,
                  {QStringLiteral("CODIGO"), QStringLiteral("NOMBRE"), ExpresionSaldo(), ExpresionTipo()},
                  {QStringLiteral("Código"), property("cabecera").toString(), QStringLiteral("Saldo Inicial"), QString()},
                  QStringLiteral("NOMBRE"),
                  Cuentas.isEmpty() ? QString() : QStringLiteral("CODIGO IN (%1)").arg(marcas.join(u',')), Cuentas);
    Browse->setColumnHidden(3, true);
    Browse->setColumnWidth(0, 90);
    // The longest name shows whole ("Deudas a corto plazo por operaciones de
    // tesorería"), and the window is made wide enough for it.
    int ancho = 300;
    for (int i = 0; i < modelo_->rowCount(); ++i)
        ancho = qMax(ancho, Browse->fontMetrics().horizontalAdvance(modelo_->Valor(i, 1)) + 16);
    Browse->setColumnWidth(1, ancho);
    Browse->horizontalHeader()->setStretchLastSection(true);
    // 90 is the code column and 120 the room kept for the balance. A longest name of 400 pixels
    // thus asks for 610 plus scroll bar, frame and margins; the window only grows, so a size the
    // user has enlarged is kept.
    const int necesario = 90 + ancho + 120 + Browse->verticalScrollBar()->sizeHint().width() + 2 * Browse->frameWidth()
        + layout()->contentsMargins().left() + layout()->contentsMargins().right();
    if (width() < necesario)
        resize(necesario, height());
    if (modelo_->rowCount() == 0)
        return;
    // Sought on the name index: a long list holds only a window of its rows.
    int fila = 0;
    if (!nombre.isEmpty()) {
        // The row found may carry another name, so it is taken only if the whole name matches,
        // ignoring case; otherwise the first row becomes current.
        const int i = modelo_->FilaNombre(nombre);
        if (i >= 0 && modelo_->Valor(i, 1).compare(nombre, Qt::CaseInsensitive) == 0)
            fila = i;
    }
    Browse->setCurrentIndex(modelo_->index(fila, 0));
}

void TListaApertura::BtnAceptarClick()
{
    // Picker use: nothing is edited. An empty list can still be accepted, and done then leaves
    // Codigo and Nombre empty.
    if (Modo != QLatin1String("AP") && !SiempreApertura()) {
        if (modelo_->rowCount() == 0 || HayFilaElegida(modelo_))
            accept();
        return;
    }
    if (!HayFilaElegida(modelo_))
        return;
    const QString columna = ColumnaApertura();
    if (columna.isEmpty())
        return;
    // Code and name are taken before the amount dialog opens, so the update goes to the row it was
    // opened for.
    const QString codigo = modelo_->ValorAncla(0);
    const QString nombre = modelo_->ValorAncla(1);
    FApertura->setWindowTitle(tituloApertura_);
    FApertura->EdNombre->setText(nombre);
    FApertura->nImporte->setValue(Importe::desdeTexto(modelo_->ValorAncla(2).trimmed()));
    if (MuestraModal(FApertura.get()) == QDialog::Accepted) {
        // Table and column names cannot be bound as parameters, so they are put into the text; the
        // amount and the code are bound, in the order of their placeholders.
        db::Query q(RutaDatos, QStringLiteral("UPDATE %1 SET %2 = ? WHERE CODIGO = ?").arg(tabla_, columna));
        q.addBind(FApertura->nImporte->value().aTexto());
        q.addBind(codigo);
        q.exec();
    }
    // Runs after a cancel too: the list is read again and returns to the account just shown.
    abre(FApertura->EdNombre->text());
}

void TListaApertura::done(int r)
{
    // Cleared first, so a cancelled dialog cannot leave the choice of an earlier use behind.
    Codigo.clear();
    Nombre.clear();
    if (r == QDialog::Accepted && modelo_->rowCount() > 0) {
        Codigo = modelo_->ValorAncla(0);
        Nombre = NombreActual();
    }
    // The chosen row has to be read before this point, while the model is still open.
    modelo_->Cierra();
    QDialog::done(r);
}
