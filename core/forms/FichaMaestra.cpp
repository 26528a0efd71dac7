/*
 * Shows one record of a table as a form and writes it back. The field makers, such as texto or
 * combo, create a widget and register through enlaza how to clear, load and save it. On showing,
 * muestra clears the fields and, unless Modo is "A", loads the record found by Clave;
 * BtnAceptarClick checks, locates the record again and saves. Fields must therefore be created,
 * and Modo and Clave set, before the card is shown.
 */
#include "core/forms/FichaMaestra.h"

#include "core/services/Formas.h"
#include "core/controls/Rechazo.h"
#include "engine/Esquema.h"
#include "core/controls/Get.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "core/forms/ModeloTabla.h"
#include "engine/Ui.h"
#include "platform/db/Table.h"
#include "platform/widgets/LineEdit.h"
#include "platform/widgets/NumericEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// The kind is compared too, so a number and a text that look alike count as different keys.
bool MismaClave(const std::vector<db::Value>& a, const std::vector<db::Value>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].kind() != b[i].kind() || a[i].text() != b[i].text() || a[i].integer() != b[i].integer())
            return false;
    return true;
}

} // namespace

// Keeps the pointer carpeta, not a copy of its text, so that string must outlive the card. The
// button members can be used only after FilaBotones has filled them in.
TFichaMaestra::TFichaMaestra(const QString& tabla, const QString& titulo, QWidget* parent, const QString* carpeta)
    : QDialog(parent), tabla_(tabla), carpeta_(carpeta ? carpeta : &RutaDatos)
{
    setWindowTitle(titulo);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* raiz = new QVBoxLayout(this);
    form_ = new QFormLayout;
    raiz->addLayout(form_);
    Codigo = new QLineEdit(this);
    Codigo->setObjectName(QStringLiteral("Codigo"));
    makeReadOnly(Codigo);
    Codigo->setMaximumWidth(120);
    form_->addRow(QStringLiteral("Código:"), Codigo);
    raiz->addLayout(FilaBotones(this, {}, {{&BtnAceptar, QStringLiteral("&Aceptar")},
                                           {&BtnCancelar, QStringLiteral("&Cancelar")}}));
    BtnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    BtnAceptar->setDefault(true);   // Ctrl+Enter
    connect(BtnAceptar, &QPushButton::clicked, this, Protegido([this] { BtnAceptarClick(); }));
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(520);
}

int TFichaMaestra::anchoColumna(const QString& columna) const
{
    const db::FieldDef* f = EsquemaTabla(tabla_).field(columna);
    return f ? f->width : 0;
}

void TFichaMaestra::enfoca(QWidget* w)
{
    if (!w)
        return;
    w->setFocus(Qt::OtherFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->selectAll();
}

// Codigo still exists but is no longer loaded from the record, so the key has to come from other
// fields through ClaveFila.
void TFichaMaestra::sinCodigo()
{
    conCodigo_ = false;
    form_->setRowVisible(Codigo, false);
}

void TFichaMaestra::AvisaDuplicado(const QString& texto)
{
    MuestraMensaje(texto, TipoInformacion, BotonAceptar);
}

void TFichaMaestra::fila(const QString& etiqueta, QWidget* w)
{
    form_->addRow(etiqueta, w);
}

void TFichaMaestra::enlaza(std::function<void()> limpia, std::function<void(const db::Table&)> carga,
                           std::function<void(db::Table&)> graba)
{
    enlaces_.push_back({std::move(limpia), std::move(carga), std::move(graba)});
}

LineEdit* TFichaMaestra::texto(const QString& columna, const QString& etiqueta)
{
    auto* e = new LineEdit(this);
    e->setObjectName(columna);
    e->setUpperCase(true);
    if (int w = anchoColumna(columna))
        e->setMaxLength(w);
    form_->addRow(etiqueta, e);
    enlaza([e] { e->clear(); }, [e, columna](const db::Table& t) { e->setText(t.asString(columna)); },
           [e, columna](db::Table& t) { t.setString(columna, e->text()); });
    return e;
}

TGetDate* TFichaMaestra::fecha(const QString& columna, const QString& etiqueta)
{
    auto* e = new TGetDate(this);
    e->setObjectName(columna);
    e->setMaximumWidth(110);
    form_->addRow(etiqueta, e);
    enlaza([e] { e->SetText(QString()); },
           [e, columna](const db::Table& t) { e->setFecha(t.asDate(columna)); },
           [e, columna](db::Table& t) {
               // A blank date clears its column.
               t.setDate(columna, e->EsVacia() ? QDate() : e->Fecha());
           });
    return e;
}

NumericEdit* TFichaMaestra::importe(const QString& columna, const QString& etiqueta, bool soloLectura)
{
    auto* e = new NumericEdit(this);
    e->setObjectName(columna);
    e->setMaximumWidth(160);
    if (soloLectura)
        makeReadOnly(e);
    form_->addRow(etiqueta, e);
    enlaza([e] { e->setValue(Importe()); },
           [e, columna](const db::Table& t) { e->setValue(t.asImporte(columna)); },
           [e, columna, soloLectura](db::Table& t) {
               // A read-only amount is loaded but not written back, so accepting the card leaves
               // its column alone.
               if (!soloLectura)
                   t.setString(columna, e->value().aTexto());
           });
    return e;
}

// The column holds the position in items as text: "2" selects the third one, and a text that is no
// valid position selects none. Reordering items would change the meaning of stored records.
QComboBox* TFichaMaestra::combo(const QString& columna, const QString& etiqueta, const QStringList& items)
{
    auto* c = new QComboBox(this);
    c->setObjectName(columna);
    c->addItems(items);
    form_->addRow(etiqueta, c);
    enlaza([c] { c->setCurrentIndex(-1); },
           [c, columna](const db::Table& t) {
               bool ok = false;
               int i = t.asString(columna).trimmed().toInt(&ok);
               c->setCurrentIndex(ok && i >= 0 && i < c->count() ? i : -1);
           },
           [c, columna](db::Table& t) {
               t.setString(columna, c->currentIndex() < 0 ? QString() : QString::number(c->currentIndex()));
           });
    return c;
}

QCheckBox* TFichaMaestra::casilla(const QString& columna, const QString& texto, const QString& marca)
{
    auto* c = new QCheckBox(texto, this);
    c->setObjectName(columna);
    form_->addRow(QString(), c);
    enlaza([c] { c->setChecked(false); },
           [c, columna, marca](const db::Table& t) { c->setChecked(t.asString(columna).trimmed() == marca); },
           [c, columna, marca](db::Table& t) { t.setString(columna, c->isChecked() ? marca : QString()); });
    return c;
}

std::vector<db::Value> TFichaMaestra::ClaveFila() const
{
    return {Codigo->text()};
}

void TFichaMaestra::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, for example when a minimized card is
    // restored; reloading then would discard what the user has typed.
    if (e->spontaneous())
        return;
    if (!ordenado_) {
        // The card's fields are made after the buttons: Enter reaches them first.
        BotonesAlFinal(this, {BtnAceptar, BtnCancelar});
        ordenado_ = true;
    }
    Protege([this] { muestra(); });
}

void TFichaMaestra::muestra()
{
    // Everything is cleared before the search, so that a card shown again does not keep the
    // previous record's data when the new one is not found.
    rechazado_ = nullptr;
    Codigo->clear();
    for (auto& l : enlaces_)
        if (l.limpia)
            l.limpia();
    bool hallado = false;
    cargada_ = false;
    claveCargada_.clear();
    if (Modo == QLatin1String("A")) {
        Codigo->setText(NuevoCodigo());
    } else {
        db::Table t(carpeta(), tabla_);
        if (t.findKey({Clave})) {
            hallado = cargada_ = true;
            if (conCodigo_)
                Codigo->setText(t.asString("CODIGO"));
            for (auto& l : enlaces_)
                if (l.carga)
                    l.carga(t);
            Carga(t);
            // Taken after the fields are filled, because ClaveFila reads them. BtnAceptarClick
            // needs this key to find the record even if the user changes it on the card.
            claveCargada_ = ClaveFila();
        }
    }
    Inicia(hallado);
}

void TFichaMaestra::BtnAceptarClick()
{
    const int antes = MensajesMostrados();
    rechazado_ = PuedoGrabar();
    if (rechazado_) {
        AvisaRechazo(rechazado_, {}, antes);
        return;
    }
    db::Table t(carpeta(), tabla_, IndiceClave());
    const bool alta = Modo == QLatin1String("A");
    const auto clave = ClaveFila();
    auto noExiste = [this] {
        // Removed by another window or program since the card was shown,
        // or not there when it was: appending would bring a deleted record back.
        MuestraMensaje(TextoNoExiste(), TipoError, BotonAceptar);
        rechazado_ = BtnCancelar;
        enfoca(rechazado_);
    };
    if (!alta && !cargada_) {
        noExiste();
        return;
    }
    // An unchanged key would find the record itself and look like a duplicate. If a card loaded
    // with key 7 now says 9, a record 9 is looked for; an empty TextoDuplicado turns the check
    // off.
    const bool claveNueva = alta || !MismaClave(clave, claveCargada_);
    if (claveNueva && !TextoDuplicado().isEmpty() && t.findKey(clave)) {
        AvisaDuplicado(TextoDuplicado());
        rechazado_ = CampoClave();
        enfoca(rechazado_);
        return;
    }
    if (alta) {
        // With the duplicate check off, an addition whose key exists edits that record instead of
        // appending a second one.
        if (t.findKey(clave))
            t.edit();
        else
            t.append();
    } else {
        // Searches by the loaded key, not the one on the card: after a change from 7 to 9 the
        // record is still stored under 7.
        if (!t.findKey(claveCargada_)) {
            noExiste();
            return;
        }
        t.edit();
    }
    if (conCodigo_ && t.hasField("CODIGO") && IndiceClave().isEmpty())
        t.setString("CODIGO", Codigo->text());
    for (auto& l : enlaces_)
        if (l.graba)
            l.graba(t);
    // Runs after the field functions, so it can replace what they wrote, and before post, which
    // completes the edit.
    Graba(t);
    t.post();
    // Reached only when post has not thrown; otherwise the card stays open and Clave keeps its
    // value. Without a code, Clave takes the first part of the key.
    Clave = conCodigo_ || clave.empty() ? Codigo->text() : clave.front().text();
    accept();
}
