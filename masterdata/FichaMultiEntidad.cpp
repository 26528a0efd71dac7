#include "masterdata/FichaMultiEntidad.h"

#include "engine/Esquema.h"
#include "engine/Globales.h"
#include "core/Mensajes.h"
#include "platform/db/Table.h"
#include "platform/values/Errores.h"
#include "platform/widgets/LineEdit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

Precreado<TFichaEntidad> FichaEntidad;

namespace {
const QString kMulti = QStringLiteral("Multi.db");
}

TFichaEntidad::TFichaEntidad(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FichaEntidad"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* raiz = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    auto edicion = [this](LineEdit*& e, const QString& columna) {
        e = new LineEdit(this);
        e->setUpperCase(true);
        AjustaAColumna(e, kMulti, columna);   // nothing is cut silently on saving
    };
    edicion(VarNombre, QStringLiteral("NOMBRE"));
    edicion(VarNif, QStringLiteral("NIF"));
    edicion(VarProvincia, QStringLiteral("PROVINCIA"));
    edicion(VarComunidad, QStringLiteral("COMUNIDAD"));
    f->addRow(QStringLiteral("Entidad:"), VarNombre);
    f->addRow(QStringLiteral("N.I.F:"), VarNif);
    f->addRow(QStringLiteral("Provincia:"), VarProvincia);
    f->addRow(QStringLiteral("Comunidad:"), VarComunidad);
    raiz->addLayout(f);
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    BtnAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    BtnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnAceptar->setAutoDefault(false);
    BtnCancelar->setAutoDefault(false);
    BtnAceptar->setDefault(true);
    b->addWidget(BtnAceptar);
    b->addWidget(BtnCancelar);
    raiz->addLayout(b);
    connect(BtnAceptar, &QPushButton::clicked, this, Protegido([this] { BtnAceptarClick(); }));
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(420);
}

TFichaEntidad::~TFichaEntidad() = default;

void TFichaEntidad::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Protege([this] { FormActivate(); });
}

void TFichaEntidad::FormActivate()
{
    for (LineEdit* e : {VarNombre, VarNif, VarProvincia, VarComunidad})
        e->clear();
    tabla_ = std::make_unique<db::Table>(RutaBases, kMulti);
    if (Modo == QLatin1String("M") && tabla_->findKey({Nombre})) {
        VarNombre->setText(tabla_->asString(QStringLiteral("NOMBRE")));
        VarNif->setText(tabla_->asString(QStringLiteral("NIF")));
        VarProvincia->setText(tabla_->asString(QStringLiteral("PROVINCIA")));
        VarComunidad->setText(tabla_->asString(QStringLiteral("COMUNIDAD")));
    }
    VarNombre->setFocus();
}

void TFichaEntidad::BtnAceptarClick()
{
    const struct {
        LineEdit* edicion;
        const char* texto;
    } obligatorios[] = {
        {VarNombre, "El Campo Nombre no puede estar vacio"},
        {VarNif, "El Campo Nif no puede estar vacio"},
        {VarProvincia, "El Campo Provincia no puede estar vacio"},
        {VarComunidad, "El Campo Comunidad no puede estar vacio"},
    };
    for (const auto& o : obligatorios)
        if (o.edicion->text().trimmed().isEmpty()) {
            Ui().aviso(QString::fromUtf8(o.texto));
            o.edicion->setFocus();
            return;
        }
    if (!tabla_)
        tabla_ = std::make_unique<db::Table>(RutaBases, kMulti);
    const QString nombre = VarNombre->text().trimmed();
    const bool alta = Modo != QLatin1String("M");
    // A new name that is already in the list is refused, also when a card
    // in modify mode would rename its entity onto another one.
    const bool otroConEseNombre = (alta || nombre != Nombre) && tabla_->findKey({nombre});
    if (otroConEseNombre) {
        Ui().aviso(QStringLiteral("¡a Entidad Está Duplicada!"));
        VarNombre->setFocus();
        return;
    }
    if (alta) {
        tabla_->append();
    } else {
        if (!tabla_->findKey({Nombre}))
            throw Error(QStringLiteral("La entidad ") + Nombre + QStringLiteral(" ya no existe en la lista."));
        tabla_->edit();
    }
    tabla_->setString(QStringLiteral("NOMBRE"), nombre);
    tabla_->setString(QStringLiteral("NIF"), VarNif->text().trimmed());
    tabla_->setString(QStringLiteral("PROVINCIA"), VarProvincia->text().trimmed());
    tabla_->setString(QStringLiteral("COMUNIDAD"), VarComunidad->text().trimmed());
    tabla_->post();
    Nombre = nombre;
    accept();
}

void TFichaEntidad::done(int r)
{
    if (tabla_ && tabla_->isOpen() && tabla_->state() != db::Table::Browse)
        tabla_->cancel();
    tabla_.reset();
    QDialog::done(r);
}
