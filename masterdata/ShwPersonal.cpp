/*
 * Lists the staff posts of one kind and lets the user add, change or delete them. One shared
 * window serves the three kinds: each menu command sets Tipo and the title and then shows it, and
 * showing it opens the table filtered by that Tipo. Every change is followed by another call to
 * abre, which reads the list again and places the cursor.
 */
#include "masterdata/ShwPersonal.h"

#include "core/services/Pregunta.h"
#include "core/services/Comandos.h"
#include "masterdata/FichaPersonal.h"
#include "core/services/Formas.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "core/forms/ModeloTabla.h"
#include "platform/db/Query.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

Precreado<TMuestraPersonal> MuestraPersonal;

TMuestraPersonal::TMuestraPersonal(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MuestraPersonal"));
    setWindowTitle(QStringLiteral("Plantilla de Personal"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* raiz = new QVBoxLayout(this);
    modelo_ = new TModeloTabla(this);
    Browse = new QTableView(this);
    PreparaRejilla(Browse, modelo_);
    raiz->addWidget(Browse, 1);
    raiz->addLayout(FilaBotones(this,
                                {{&BtnAniadir, QStringLiteral("Añadir")}, {&BtnModificar, QStringLiteral("Modificar")},
                                 {&BtnBorrar, QStringLiteral("Borrar")}},
                                {{&BtnCancelar, QStringLiteral("Cancelar")}}));
    connect(BtnAniadir, &QPushButton::clicked, this, Protegido([this] { BtnAniadirClick(); }));
    connect(BtnModificar, &QPushButton::clicked, this, Protegido([this] { BtnModificarClick(); }));
    connect(BtnBorrar, &QPushButton::clicked, this, Protegido([this] { BtnBorrarClick(); }));
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(Browse, &QTableView::doubleClicked, this, Protegido([this] { BtnModificarClick(); }));
    resize(560, 440);
}

// Tipo must be set before the window is shown, because the list is opened here. A spontaneous
// show, such as a restore after minimising, keeps the current list and row.
void TMuestraPersonal::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        Protege([this] { abre({}); Browse->setFocus(); });
}

void TMuestraPersonal::done(int r)
{
    modelo_->Cierra();
    QDialog::done(r);
}

// An empty codigo means the first row; so does a code whose lookup gives a negative row, for
// example one no longer in the list.
void TMuestraPersonal::abre(const QString& codigo)
{
    modelo_->Abre(RutaDatos, QStringLiteral("PERSONAL"), {QStringLiteral("CODIGO"), QStringLiteral("NOMBRE")},
                  {QStringLiteral("Código"), QStringLiteral("Denominación")}, QStringLiteral("NOMBRE"),
                  QStringLiteral("TIPO = ?"), {Tipo});
    // The code stays in the model, where CodigoActual reads it, though the user sees only the
    // name. The cursor is therefore set on column 1, the visible one.
    Browse->setColumnHidden(0, true);
    if (modelo_->rowCount() == 0)
        return;
    const int f = codigo.isEmpty() ? 0 : modelo_->FilaClave(codigo);
    Browse->setCurrentIndex(modelo_->index(qMax(f, 0), 1));
}

QString TMuestraPersonal::CodigoActual() const { return modelo_->ValorAncla(0); }
QString TMuestraPersonal::NombreActual() const { return modelo_->ValorAncla(1); }

// The new code is fixed before the card opens and is used again afterwards to find the added post.
void TMuestraPersonal::BtnAniadirClick()
{
    TFichaPersonal* f = FichaPersonalDeTipo(Tipo);
    if (!f)
        return;
    f->Modo = QStringLiteral("A");
    f->Clave = SiguienteCodigo(QStringLiteral("PERSONAL.DB"));
    MuestraModal(f);
    abre(f->Clave);
}

void TMuestraPersonal::BtnModificarClick()
{
    TFichaPersonal* f = FichaPersonalDeTipo(Tipo);
    // A kind without a card, an empty list or no chosen row all end the action before the card is
    // touched.
    if (!f || modelo_->rowCount() == 0 || !HayFilaElegida(modelo_))
        return;
    f->Modo = QStringLiteral("M");
    f->Clave = CodigoActual();
    MuestraModal(f);
    abre(f->Clave);
}

void TMuestraPersonal::BtnBorrarClick()
{
    if (modelo_->rowCount() == 0 || !HayFilaElegida(modelo_))
        return;
    // The code is kept from before the question, so the row confirmed is the row deleted. The
    // statement filters by CODIGO alone, not by TIPO, and so depends on a code standing for a
    // single post across the kinds.
    const QString codigo = CodigoActual();
    if (MuestraMensaje(PreguntaBorrado(QStringLiteral("¿Confirmación de Borrado?"), codigo, NombreActual()),
                       TipoConfirmacion, BotonAceptar | BotonCancelar | BotonNoPorDefecto) != mrOk)
        return;
    db::Query q(RutaDatos, QStringLiteral("DELETE FROM PERSONAL WHERE CODIGO = ?"));
    q.addBind(codigo);
    q.exec();
    abre({});
}

namespace {

// Runs once at program start, just to register the commands. The inner lambda copies x because the
// array c is gone by the time a command is used; the pointers in it lead to string literals, which
// last for the whole run.
const bool comandos = [] {
    const struct { const char* manejador; const char* tipo; const char* titulo; } c[] = {
        {"PersonalFuncionario1Click", "F", "Personal Funcionario"},
        {"PersonalLaboralFijo1Click", "L", "Personal Laboral Fijo"},
        {"PersonalLaboralEventual1Click", "E", "Personal Laboral Eventual"},
    };
    for (const auto& x : c)
        RegistraComando(QString::fromLatin1(x.manejador), [x] {
            MuestraPersonal->Tipo = QString::fromLatin1(x.tipo);
            MuestraPersonal->setWindowTitle(QString::fromLatin1(x.titulo));
            MuestraModal(MuestraPersonal.get());
        });
    return true;
}();

} // namespace
