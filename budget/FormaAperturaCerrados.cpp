/*
 * Edits the opening entry of an amount carried over from an earlier year, for expenses or for
 * income according to a flag set at construction. Leaving the line fields looks the name up in the
 * classification, and the search button fills line and name from a chain of pickers; both record
 * the key so that a name typed by hand is not overwritten. Saving joins the fields into one line
 * key, dates the entry at the end of its year of origin and stores the name with it.
 */
#include "budget/FormaAperturaCerrados.h"

#include "core/controls/EditCodigo.h"
#include "core/controls/Rechazo.h"
#include "core/services/Formas.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "masterdata/ShwClasificacion.h"
#include "platform/values/Importe.h"
#include "platform/widgets/NumericEdit.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

TFormaAperturaCerrados::TFormaAperturaCerrados(bool gastos, QWidget* parent)
    : TFormaAsiento(parent), gastos_(gastos)
{
    auto* grupo = new QGroupBox(this);
    auto* g = new QGridLayout(grupo);
    g->addWidget(new QLabel(QStringLiteral("Subconcepto:"), grupo), 0, 0);
    auto* linea = new QHBoxLayout;
    if (gastos_) {
        nGetGrupo = new TEditMascara(grupo);
        nGetGrupo->setEditMask(QStringLiteral("0;1; "));
        nGetGrupo->setFixedWidth(24);
        linea->addWidget(nGetGrupo);
        connect(nGetGrupo, &TEditMascara::salida, this, [this] { Protege([this] { nGetPartidaExit(); }); });
        connect(nGetGrupo, &TEditMascara::pideBusqueda, this, Protegido([this] { BtnBuscarClick(); }));
        nGetGrupo->installEventFilter(this);
    }
    nGetPartida = new TEditMascara(grupo);
    // The 0 in the second part of the mask keeps the point out of Text, which gives "62100", while
    // EditText gives "621.00". The lookups and Partida depend on this difference.
    nGetPartida->setEditMask(QStringLiteral("000.00;0; "));
    nGetPartida->AutoFill = true;
    nGetPartida->CharTofill = QLatin1Char('0');
    nGetPartida->NumCharTofill = 5;
    nGetPartida->setFixedWidth(64);
    nGetPartida->installEventFilter(this);
    linea->addWidget(nGetPartida);
    connect(nGetPartida, &TEditMascara::salida, this, [this] { Protege([this] { nGetPartidaExit(); }); });
    connect(nGetPartida, &TEditMascara::pideBusqueda, this, Protegido([this] { BtnBuscarClick(); }));
    // Typed by the user when the classification has no such subconcept.
    EdSubconcepto = new QLineEdit(grupo);
    EdSubconcepto->setMaxLength(105);
    // This signal comes from the user's typing and not from setText, so the handler does not call
    // itself. setText moves the cursor to the end, hence the position is saved and put back.
    connect(EdSubconcepto, &QLineEdit::textEdited, this, [this](const QString& t) {
        const QString u = t.toUpper();
        if (u != t) {
            const int c = EdSubconcepto->cursorPosition();
            EdSubconcepto->setText(u);
            EdSubconcepto->setCursorPosition(c);
        }
    });
    linea->addWidget(EdSubconcepto, 1);
    BtnBuscar = new QPushButton(QStringLiteral("..."), grupo);
    BtnBuscar->setAutoDefault(false);
    // Clicking the button must not take the focus from the line field, or its exit lookup would
    // run before the search opens.
    BtnBuscar->setFocusPolicy(Qt::NoFocus);
    BtnBuscar->setFixedWidth(28);
    connect(BtnBuscar, &QPushButton::clicked, this, Protegido([this] { BtnBuscarClick(); }));
    linea->addWidget(BtnBuscar);
    g->addLayout(linea, 0, 1, 1, 3);

    g->addWidget(new QLabel(QStringLiteral("Ejercicio:"), grupo), 1, 0);
    nEjercicio = new QLineEdit(grupo);
    nEjercicio->setMaxLength(4);
    nEjercicio->setFixedWidth(48);
    // The validator lets a partial year through while it is being typed; PuedoGrabar demands the
    // four digits.
    nEjercicio->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), nEjercicio));
    g->addWidget(nEjercicio, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Importe:"), grupo), 1, 2);
    nReconocido = NuevoImporte(grupo);
    g->addWidget(nReconocido, 1, 3);
    Cuerpo()->addWidget(grupo);

    auto* otros = new QGroupBox(this);
    auto* go = new QGridLayout(otros);
    nGetProyecto = new TEditCodigo(TipoCodigo::Proyecto, otros);
    ColocaCodigo(go, 0, QStringLiteral("Proyecto:"), nGetProyecto);
    nGetTercero = new TEditCodigo(TipoCodigo::Tercero, otros);
    ColocaCodigo(go, 1, QStringLiteral("Tercero:"), nGetTercero);
    Cuerpo()->addWidget(otros);
    resize(560, 260);
}

QString TFormaAperturaCerrados::clavePuesta() const
{
    // The bar keeps group and digits apart: "2|62100" for an expense, "|39900" for income. It also
    // makes the key differ from an empty alEntrar_, even with blank fields.
    return (gastos_ ? nGetGrupo->Text() : QString()) + u'|' + nGetPartida->Text();
}

bool TFormaAperturaCerrados::eventFilter(QObject* o, QEvent* e)
{
    // Notes the key on entering a field, so that nGetPartidaExit can tell whether the user changed
    // it.
    if (e->type() == QEvent::FocusIn && (o == nGetPartida || (gastos_ && o == nGetGrupo)))
        alEntrar_ = clavePuesta();
    return TFormaAsiento::eventFilter(o, e);
}

void TFormaAperturaCerrados::nGetPartidaExit()
{
    // A name the user typed for this same line stays.
    if (clavePuesta() == alEntrar_ && !EdSubconcepto->text().trimmed().isEmpty())
        return;
    alEntrar_ = clavePuesta();
    const QString area = gastos_ ? nGetGrupo->Text().trimmed() : QString();
    // For "62100" the chapter is "6", the article "62", the concept "621" and the subconcept
    // "621.00". The classification tables are searched by all these levels, preceded by the group
    // for expenses.
    const QString plano = nGetPartida->Text().remove(QLatin1Char(' '));
    const QString cap = plano.left(1), art = plano.left(2), con = plano.left(3);
    const QString sub = nGetPartida->EditText().remove(QLatin1Char(' '));
    const QString nombreConcepto =
        gastos_ ? BuscaCampo(RutaBases, QStringLiteral("CONCEPTOG.DB"), {}, {area, cap, art, con}, QStringLiteral("NOMBRE"))
                : BuscaCampo(RutaBases, QStringLiteral("CONCEPTOI.DB"), {}, {cap, art, con}, QStringLiteral("NOMBRE"));
    // An unknown concept leaves the name empty, and PuedoGrabar refuses an entry without a name.
    if (nombreConcepto.trimmed().isEmpty()) {
        EdSubconcepto->clear();
        return;
    }
    const QString nombre =
        gastos_ ? BuscaCampo(RutaBases, QStringLiteral("SUBCONG.DB"), {}, {area, cap, art, con, sub}, QStringLiteral("NOMBRE"))
                : BuscaCampo(RutaBases, QStringLiteral("SUBCONI.DB"), {}, {cap, art, con, sub}, QStringLiteral("NOMBRE"));
    if (!nombre.trimmed().isEmpty())
        EdSubconcepto->setText(nombre.trimmed());
}

// The pickers are shared objects that pass the choice along. Expenses start at the groups and
// income at the chapters, but the result is read from MuestraSubconceptos in both cases.
void TFormaAperturaCerrados::BtnBuscarClick()
{
    const QString plano = nGetPartida->Text().remove(QLatin1Char(' '));
    TMuestraClasificacion* primero;
    if (gastos_) {
        MuestraGrupos->Tipo = QStringLiteral("G");
        MuestraGrupos->Grupo = nGetGrupo->Text().trimmed();
        primero = MuestraGrupos.get();
    } else {
        MuestraCapitulos->Tipo = QStringLiteral("I");
        MuestraCapitulos->Grupo.clear();
        MuestraCapitulos->Capitulo = plano.left(1);
        primero = MuestraCapitulos.get();
    }
    primero->Concepto = plano.left(3);
    primero->Sufijo = plano.mid(3, 2);
    // Without this, a choice left from an earlier search would pass for a new one when the user
    // cancels.
    MuestraSubconceptos->Subconcepto.clear();
    MuestraModal(primero);
    const bool elegido = gastos_ ? !MuestraGrupos->Grupo.isEmpty() : !MuestraCapitulos->Capitulo.isEmpty();
    if (!elegido || MuestraSubconceptos->Subconcepto.trimmed().isEmpty())
        return;
    if (gastos_)
        nGetGrupo->SetText(MuestraSubconceptos->Grupo);
    nGetPartida->SetText(MuestraSubconceptos->Subconcepto);
    EdSubconcepto->setText(MuestraSubconceptos->Nombre.trimmed());
    // The name just chosen belongs to this key, so leaving the field unchanged will not look it up
    // again.
    alEntrar_ = clavePuesta();
    nGetPartida->setFocus(Qt::OtherFocusReason);
}

QString TFormaAperturaCerrados::Partida() const
{
    // Income has a blank where expenses have the group, so the digits start at position 2 in both:
    // "G262100" and "I 39900". RellenaDatos cuts the key at these same positions.
    return (gastos_ ? QStringLiteral("G") + nGetGrupo->Text().trimmed() : QStringLiteral("I ")) + nGetPartida->Text();
}

QString TFormaAperturaCerrados::Operacion() const
{
    if (gastos_)
        return QStringLiteral("PCDOGAP");
    // Income has two operations, chosen by the subtype; expenses have one whatever the subtype.
    return Subtipo.trimmed() == QLatin1String("D") ? QStringLiteral("PCDOIDA") : QStringLiteral("PCDOIAP");
}

void TFormaAperturaCerrados::IniciaControles()
{
    edDescripcion->setText(QStringLiteral("ASIENTO DE APERTURA"));
    if (gastos_)
        nGetGrupo->SetText(QString());
    nGetPartida->SetText(QString());
    EdSubconcepto->clear();
    nEjercicio->clear();
    nGetProyecto->Limpia();
    nGetTercero->Limpia();
    nReconocido->setValue(Importe());
    // An empty value matches no key, so nothing remembered from the previous entry can hold back a
    // lookup.
    alEntrar_.clear();
}

void TFormaAperturaCerrados::RellenaDatos(const RegistroApunte& a)
{
    const QString p = a.PARTIDA.texto();
    if (gastos_)
        nGetGrupo->SetText(p.mid(1, 1));
    nGetPartida->SetText(p.mid(2, 5));
    // The name comes from the entry and not from the classification, because the user may have
    // typed it for a subconcept that is not there.
    EdSubconcepto->setText(a.NOMBREPARTIDA.texto());
    nGetProyecto->PonCodigo(a.PROYECTO);
    nEjercicio->setText(a.EJERCICIO.texto().trimmed());
    nReconocido->setValueText(a.IMPORTEA);
    nGetTercero->PonCodigo(a.TERCERO);
}

bool TFormaAperturaCerrados::PuedoGrabar()
{
    if (edDescripcion->text().trimmed().isEmpty())
        return Falla(edDescripcion);
    // The focus goes to the line field, since the name normally follows from it.
    if (EdSubconcepto->text().trimmed().isEmpty())
        return Falla(nGetPartida);
    if (nGetProyecto->Escrito() && !nGetProyecto->Resuelto())
        return Falla(nGetProyecto);
    // A year of origin of four digits, earlier than the open one.
    const QString anio = nEjercicio->text().trimmed();
    // With 2024 open, 2023 passes and 2024 is refused. The length is tested as well because a
    // short year such as "23" would also be lower.
    if (anio.size() != 4 || anio.toInt() >= Ejercicio.trimmed().toInt())
        return Falla(nEjercicio, QStringLiteral("%1: el ejercicio de origen ha de ser un año de cuatro cifras anterior "
                                                "a %2.")
                                     .arg(EtiquetaDe(nEjercicio), Ejercicio.trimmed()));
    // Expenses accept a negative amount but not zero; income must be above zero.
    if (!ImporteConSigno(nReconocido, gastos_ ? SignoImporte::NoCero : SignoImporte::Positivo))
        return false;
    if (!nGetTercero->Resuelto())
        return Falla(nGetTercero);
    return true;
}

void TFormaAperturaCerrados::LlenaApunte(RegistroApunte& a)
{
    const QString anio = nEjercicio->text().trimmed();
    a.PARTIDA = Partida();
    a.OPERACION = Operacion();
    // The entry takes the last day of its year of origin, so 2019 gives 31/12/2019.
    a.FECHAA = QStringLiteral("31/12/") + anio;
    a.IMPORTEA = nReconocido->value().aTexto();
    a.TERCERO = nGetTercero->text().trimmed();
    a.PROYECTO = nGetProyecto->text().trimmed();
    a.EJERCICIO = anio;
    a.NOMBREPARTIDA = EdSubconcepto->text().trimmed();
}

// The new line and name are read from the entry record, not from the controls. Outside mode "M"
// nothing is done.
void TFormaAperturaCerrados::TrasPasarALibros(int registro)
{
    // The operations citing a changed opening follow its new line.
    if (Modo == QLatin1String("M"))
        AsignaPartidaCerrados(QString::number(registro), Apunte.PARTIDA, Apunte.NOMBREPARTIDA);
}
