/*
 * Runs one showing of an entry form and the accept that writes it. Showing clears the controls,
 * loads the stored row in the loading modes and sets Registro to -1 in the new ones; a zero-delay
 * timer then runs the activation, which fills in the accounting date. Accepting runs the pending
 * lookups, then the subclass's checks, then the question, and only after a yes refills Apunte and
 * writes it. Refusals pass through Falla, which leaves the field and the reason in foco_ and
 * motivo_ for the notice. Registro brings the row number in and takes the written one out.
 */
#include "core/forms/FormaAsiento.h"

#include "core/services/Comandos.h"
#include "core/controls/EditCodigo.h"
#include "core/services/Formas.h"
#include "core/controls/Get.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "core/controls/NewEdit.h"
#include "core/controls/Rechazo.h"
#include "platform/db/Query.h"
#include "platform/values/Fecha.h"
#include "platform/widgets/NumericEdit.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kPreguntaLibros = QStringLiteral("¿Guardar el Asiento en Libros Contables?");
const QString kPreguntaPredefinido = QStringLiteral("¿Guardar el Apunte como Predefinido ?");
} // namespace

QString TextoFechaContable() { return FechaContable.toString(QStringLiteral("dd/MM/yyyy")); }

bool LeeApunte(const QString& tabla, int registro, RegistroApunte& a)
{
    // The table name is put into the text because SQL binds values, not table names; the number is
    // bound.
    db::Query q(RutaDatos, QStringLiteral("SELECT * FROM %1 WHERE REGISTRO = ?").arg(tabla));
    q.addBind(registro);
    q.open();
    if (q.eof())
        return false;
    // Cleared only once a row is found, so a false return leaves the caller's record as it was.
    LimpiaApunte(a);
    a.REGISTRO = static_cast<int32_t>(q.asInteger("REGISTRO"));
    for (const QString& campo : CamposApunte()) {
        if (campo == QLatin1String("REGISTRO") || !q.hasField(campo))
            continue;
        QString v;
        if (campo == QLatin1String("FECHAA") || campo == QLatin1String("FECHAB")) {
            const QDate d = q.asDate(campo);
            v = d.isValid() ? Fecha::aTexto(d) : QStringLiteral("/  /");
        } else if (!q.isNull(campo)) {
            v = q.asString(campo);
        } else if (campo != QLatin1String("TIPOIVA")) {
            continue;   // a null column keeps its cleared value; a null rate is no rate
        }
        // For a null TIPOIVA `v` is still empty here, so the field is overwritten with empty text
        // instead of keeping the cleared value.
        PonCampoApunte(a, campo, v);
    }
    return true;
}

TFormaAsiento::TFormaAsiento(QWidget* parent) : QDialog(parent)
{
    auto* raiz = new QVBoxLayout(this);
    auto* desc = new QHBoxLayout;
    etiquetaDescripcion_ = new QLabel(QStringLiteral("Descripción:"), this);
    desc->addWidget(etiquetaDescripcion_);
    edDescripcion = new TNewEdit(this);
    edDescripcion->setMaxLength(105);
    edDescripcion->TabOnEnter = true;
    // Upper case as it is typed, the cursor kept.
    connect(edDescripcion, &QLineEdit::textEdited, this, [this](const QString& t) {
        // setText does not emit textEdited, so this slot does not call itself; it does move the
        // cursor to the end, hence the saved position.
        const QString u = t.toUpper();
        if (u != t) {
            const int c = edDescripcion->cursorPosition();
            edDescripcion->setText(u);
            edDescripcion->setCursorPosition(c);
        }
    });
    desc->addWidget(edDescripcion, 1);
    raiz->addLayout(desc);
    cuerpo_ = new QVBoxLayout;
    raiz->addLayout(cuerpo_, 1);
    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    BtnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    BtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    BtnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    for (QPushButton* b : {BtnAceptar, BtnCancelar}) {
        // Buttons in a QDialog are auto-default: without this, Cancelar would become the default
        // button on taking the focus.
        b->setAutoDefault(false);
        botones->addWidget(b);
    }
    // Ctrl+Enter in any field presses it.
    BtnAceptar->setDefault(true);
    raiz->addLayout(botones);
    connect(BtnAceptar, &QPushButton::clicked, this, Protegido([this] { BtnAceptarClick(); }));
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFormaAsiento::ModoPredefinido() const
{
    return Modo == QLatin1String("PA") || Modo == QLatin1String("PM");
}

bool TFormaAsiento::ModoCarga() const
{
    // "AP" is both a loading and a new mode: it reads a template but posts a fresh entry.
    return Modo == QLatin1String("M") || Modo == QLatin1String("PM") || Modo == QLatin1String("AP");
}

bool TFormaAsiento::ModoNuevo() const
{
    return Modo == QLatin1String("A") || Modo == QLatin1String("PA") || Modo == QLatin1String("AP");
}

void TFormaAsiento::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, such as a restore after minimising; going
    // on would clear what the user has typed.
    if (e->spontaneous())
        return;
    if (!ordenado_) {
        // The subclass's fields exist by now: the buttons go after them.
        BotonesAlFinal(this, {BtnAceptar, BtnCancelar});
        ordenado_ = true;
    }
    Protege([this] { FormShow(); });
    // Activation once per showing, after the form appears; a picker or a
    // message box over the form brings no second one.
    activado_ = false;
    // If FormActivate was already called directly, the timer finds activado_ set and does nothing.
    QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TFormaAsiento::FormShow()
{
    foco_ = nullptr;
    edDescripcion->clear();
    // A new template is never offered the name of the last one changed.
    if (Modo == QLatin1String("PA"))
        NombrePredefinido.clear();
    IniciaControles();
    if (ModoCarga()) {
        RegistroApunte a;
        const QString tabla = (Modo == QLatin1String("M")) ? QStringLiteral("ASIENTOS") : QStringLiteral("PREDEF");
        if (LeeApunte(tabla, Registro, a)) {
            edDescripcion->setText(a.DESCRIPCION);
            RellenaDatos(a);
        }
    }
    // Must follow the load, which needs the number. In "AP" with Registro 12, template 12 fills
    // the controls and Registro then becomes -1, so the posting does not carry the template's
    // number.
    if (ModoNuevo())
        Registro = -1;
    PonFocoInicial();
}

void TFormaAsiento::OcultaDescripcion()
{
    etiquetaDescripcion_->hide();
    edDescripcion->hide();
}

QWidget* TFormaAsiento::ControlInicial() const { return edDescripcion; }

void TFormaAsiento::PonFocoInicial()
{
    QWidget* w = ControlInicial();
    w->setFocus(Qt::OtherFocusReason);
    if (auto* l = qobject_cast<QLineEdit*>(w))
        l->selectAll();
}

void TFormaAsiento::FormActivate()
{
    if (activado_)
        return;
    activado_ = true;
    // Runs after the load, so in "AP" the accounting date replaces dates taken from the template;
    // "M" and "PM" keep the stored ones.
    if (ModoNuevo())
        for (TGetDate* f : FechasActivacion())
            f->SetText(TextoFechaContable());
    PonFocoInicial();
}

void TFormaAsiento::BtnAceptarClick()
{
    foco_ = nullptr;
    motivo_.clear();
    // A refusal whose check said nothing is told here, naming the field.
    const int antes = MensajesMostrados();
    if (QWidget* w = BuscaPendientes()) {
        Falla(w, MotivoPendiente(w));
        AvisaRechazo(foco_, motivo_, antes);
        return;
    }
    const bool predefinido = ModoPredefinido();
    // Templates skip the form's checks and so may be saved incomplete; the pending lookups above
    // still hold them back.
    if (!predefinido && !PuedoGrabar()) {
        AvisaRechazo(foco_, motivo_, antes);
        return;
    }
    if (MuestraMensaje(predefinido ? kPreguntaPredefinido : kPreguntaLibros, TipoConfirmacion,
                       BotonSi | BotonNo) != mrYes)
        return;
    RegistroApunte& a = Apunte;
    // Apunte outlives each accept, so it is cleared first: a field that LlenaApunte leaves alone
    // must not keep a value from an earlier try.
    LimpiaApunte(a);
    a.REGISTRO = Registro;
    a.DESCRIPCION = edDescripcion->text();
    a.EJERCICIO = Ejercicio;
    LlenaApunte(a);
    // A database error raises from here: the form stays open with its data.
    if (predefinido) {
        // Set after LlenaApunte, so the template's name replaces anything the form put in
        // TEXTOLIBRE.
        a.TEXTOLIBRE = NombrePredefinido;
        Registro = GrabaPredefinido(a);
    } else {
        const int r = PasaALibros(a);
        // Taken even when negative: the form still closes, and the caller reads the result from
        // Registro.
        Registro = r;
        // Nothing written (closed year): no binding warning about it.
        if (r >= 0) {
            TrasPasarALibros(r);
            for (const QString& p : PartidasVinculacion())
                CompruebaVinculacion(p);
        }
    }
    accept();
}

QWidget* TFormaAsiento::BuscaPendientes()
{
    // Alt+A leaves no field: a line or code typed since its lookup is looked
    // up now, and a name shown that changes stops this accept, so nothing is
    // written under a line or code the user has not seen named.
    QWidget* cambiado = nullptr;
    // findChildren also reaches into child dialogs, so the window is compared; fields hidden in
    // the present layout are left out too.
    auto propio = [this](QWidget* w) { return w->window() == this && w->isVisibleTo(this); };
    // BuscaPendiente stands before !cambiado so that every pending lookup runs even after one has
    // changed; the other order would skip the rest. The first change found is returned, lines
    // before codes.
    for (TEditPartida* p : findChildren<TEditPartida*>())
        if (propio(p->nGetPartida) && p->BuscaPendiente() && !cambiado)
            cambiado = p->nGetPartida;
    for (TEditCodigo* c : findChildren<TEditCodigo*>())
        if (propio(c) && c->BuscaPendiente() && !cambiado)
            cambiado = c;
    return cambiado;
}

QString TFormaAsiento::MotivoPendiente(QWidget* w) const
{
    // The name shown changed under the accept: the user sees it before anything is written.
    QString codigo, nombre;
    if (auto* c = qobject_cast<TEditCodigo*>(w); c && c->Resuelto()) {
        codigo = c->text();
        nombre = c->Nombre->text();
    } else {
        for (TEditPartida* p : findChildren<TEditPartida*>())
            if ((p->nGetPartida == w || p->nGetGrupo == w) && p->Resuelto()) {
                codigo = p->Linea();
                nombre = p->EdSubconcepto->text();
            }
    }
    if (nombre.isEmpty())
        return {};   // not found: TextoRechazo says so
    // The three-argument arg replaces all markers in one pass, so a "%1" inside a name stays as
    // text.
    return QStringLiteral("%1 %2: %3. Compruebe el dato y acepte de nuevo.")
        .arg(EtiquetaDe(w), codigo.trimmed(), nombre.trimmed());
}

// Always returns false, so a check can end in `return Falla(...)` or `condition || Falla(...)`.
// The last call decides the field and reason reported.
bool TFormaAsiento::Falla(QWidget* w, const QString& motivo)
{
    foco_ = w;
    motivo_ = motivo;
    if (w) {
        w->setFocus(Qt::OtherFocusReason);
        if (auto* l = qobject_cast<QLineEdit*>(w))
            l->selectAll();
    }
    return false;
}

bool TFormaAsiento::FechaDelEjercicio(TGetDate* f)
{
    if (f->EsVacia())
        return Falla(f);
    const QDate d = f->Fecha();   // raises the conversion error on a non-date
    // Compared as text: 31/12/2023 under "2024 " gives "2023" against "2024" and is refused.
    if (QString::number(d.year()) != Ejercicio.trimmed())
        return Falla(f, QStringLiteral("%1: la fecha %2 no es del ejercicio %3.")
                            .arg(EtiquetaDe(f), f->Text(), Ejercicio.trimmed()));
    return true;
}

bool TFormaAsiento::FechaLibre(TGetDate* f)
{
    QDate bloqueo;
    if (FechaBloqueo.trimmed().isEmpty() || Fecha::esVacia(FechaBloqueo) || !Fecha::analiza(FechaBloqueo, &bloqueo))
        return true;
    const QDate d = f->Fecha();
    // The lock day itself is locked: with a lock on 31/03/2024 that date is refused and 01/04/2024
    // passes.
    if (d.isValid() && bloqueo >= d) {
        MuestraMensaje(QStringLiteral("Movimientos bloqueados por fecha"), TipoInformacion, BotonAceptar);
        return Falla(f);
    }
    return true;
}

bool TFormaAsiento::FechaLibreDelEjercicio(TGetDate* f)
{
    // Blank is tested first because FechaLibre reads the date; the && below then stops at the
    // first refusal, so the year check cannot replace its reason.
    if (f->EsVacia())
        return Falla(f);
    return FechaLibre(f) && FechaDelEjercicio(f);
}

bool TFormaAsiento::ImporteConSigno(NumericEdit* w, SignoImporte s)
{
    const Importe v = w->value();
    const Importe cero;
    // Zero passes only NoNegativo, and -5 passes only NoCero. NoNegativo leaves the switch for the
    // shared return below.
    switch (s) {
    case SignoImporte::NoCero:
        return !v.esCero() || Falla(w, QStringLiteral("%1: el importe no puede ser cero.").arg(EtiquetaDe(w)));
    case SignoImporte::Positivo:
        return v > cero || Falla(w, QStringLiteral("%1: el importe ha de ser mayor que cero.").arg(EtiquetaDe(w)));
    case SignoImporte::NoNegativo:
        break;
    }
    return !(v < cero) || Falla(w, QStringLiteral("%1: el importe no puede ser negativo.").arg(EtiquetaDe(w)));
}

bool TFormaAsiento::IvaCoherente(NumericEdit* iva, TComboIVA* cb)
{
    const bool hayTipo = !cb->Texto().isEmpty();
    // Two booleans compared: amount 0 with a rate is true == true, refused; 21 without a rate is
    // false == false, refused; 0 without a rate differs and passes.
    if (iva->value().esCero() == hayTipo)
        return Falla(cb);
    return true;
}

void TFormaAsiento::AlSalir(QWidget* w, std::function<void()> f)
{
    // Qt keeps a filter object once per widget, so a widget may be given several actions; they run
    // in the order added.
    w->installEventFilter(this);
    salidas_.append({w, std::move(f)});
}

bool TFormaAsiento::eventFilter(QObject* o, QEvent* e)
{
    // The type is tested first, which makes the cast to QFocusEvent valid.
    if (e->type() == QEvent::FocusOut && EsSalidaReal(static_cast<QFocusEvent*>(e)->reason()))
        for (const auto& s : salidas_)
            if (s.first == o)
                Protege([&] { s.second(); });
    return QDialog::eventFilter(o, e);
}

void AbreFormaAsiento(TFormaAsiento* forma, PeticionFamilia& p)
{
    forma->Modo = p.modo;
    forma->Subtipo = p.subtipo;
    forma->Registro = static_cast<int>(p.registro);
    if (p.modo == QLatin1String("PM"))
        forma->NombrePredefinido = p.clave;
    MuestraModal(forma);
    // Written back after a cancel too: a cancelled "A" or "AP" gives the -1 set on showing, a
    // cancelled "M" the number it came with.
    p.registro = forma->Registro;
}
