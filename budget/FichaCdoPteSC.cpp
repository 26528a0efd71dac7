/*
 * Converts one opening entry from the old budget structure to a line of the current one. The
 * caller sets Tipo and Registro before showing the dialog; the show event then loads the entry
 * into the upper group. The search button or F1 runs the pickers, whose results fill the lower
 * group, and Aceptar builds the new key and hands it to ConvierteCerrado. The old key kept in
 * partida89_ links the loading step to the pickers.
 */
#include "budget/FichaCdoPteSC.h"

#include "core/controls/EditCodigo.h"
#include "core/services/Formas.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "budget/ShwAreasPtes.h"
#include "budget/ShwPartidasPtes.h"
#include "engine/TblUtils.h"
#include "engine/aLibros.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/widgets/NumericEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// `foco`: set only through its picker, which F1 opens from it, so Tab stops there.
QLineEdit* SoloLectura(QWidget* parent, int ancho = 0, bool foco = false)
{
    auto* e = new QLineEdit(parent);
    if (foco)
        e->setReadOnly(true);
    else
        makeReadOnly(e);
    if (ancho)
        e->setFixedWidth(ancho);
    return e;
}

// Puts the dot after the third digit: "22699" becomes "226.99".
QString ConMascara(const QString& cinco) { return cinco.left(3) + u'.' + cinco.mid(3, 2); }

} // namespace

TCdoPteSC::TCdoPteSC(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Conversión de Partidas a Nueva Estructura Presupuestaria."));
    auto* raiz = new QVBoxLayout(this);
    auto* antes = new QGroupBox(QStringLiteral(" Estructura anterior "), this);
    auto* ga = new QGridLayout(antes);
    lblGrupo89 = new QLabel(QStringLiteral("Grupo:"), antes);
    Grupo89 = SoloLectura(antes, 24);
    ga->addWidget(lblGrupo89, 0, 0);
    ga->addWidget(Grupo89, 0, 1);
    ga->addWidget(new QLabel(QStringLiteral("Partida:"), antes), 1, 0);
    Partida89 = SoloLectura(antes, 64);
    ga->addWidget(Partida89, 1, 1);
    EdSubcon89 = SoloLectura(antes);
    ga->addWidget(EdSubcon89, 1, 2);
    ga->addWidget(new QLabel(QStringLiteral("Ejercicio:"), antes), 2, 0);
    nEjercicio = SoloLectura(antes, 48);
    ga->addWidget(nEjercicio, 2, 1);
    ga->addWidget(new QLabel(QStringLiteral("Tercero:"), antes), 3, 0);
    edTercero = SoloLectura(antes);
    ga->addWidget(edTercero, 3, 1, 1, 2);
    ga->addWidget(new QLabel(QStringLiteral("Importe:"), antes), 4, 0);
    nImporte = NuevoImporte(antes);
    makeReadOnly(nImporte);
    ga->addWidget(nImporte, 4, 1);
    raiz->addWidget(antes);

    auto* nueva = new QGroupBox(QStringLiteral(" Nueva estructura "), this);
    auto* gn = new QGridLayout(nueva);
    lblArea = new QLabel(QStringLiteral("Área:"), nueva);
    // Set only through the pickers, which F1 opens from here.
    GetArea = SoloLectura(nueva, 24, true);
    gn->addWidget(lblArea, 0, 0);
    gn->addWidget(GetArea, 0, 1);
    gn->addWidget(new QLabel(QStringLiteral("Partida:"), nueva), 1, 0);
    GetPartida = SoloLectura(nueva, 64, true);
    gn->addWidget(GetPartida, 1, 1);
    EdNomPartida = SoloLectura(nueva);
    gn->addWidget(EdNomPartida, 1, 2);
    BtnBuscar = new QPushButton(QStringLiteral("..."), nueva);
    BtnBuscar->setAutoDefault(false);
    BtnBuscar->setFixedWidth(28);
    gn->addWidget(BtnBuscar, 1, 3);
    raiz->addWidget(nueva);
    // Both edits send their keys through eventFilter, which is what makes F1 work from them.
    for (QLineEdit* e : {GetArea, GetPartida})
        e->installEventFilter(this);

    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    BtnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    BtnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    for (QPushButton* b : {BtnAceptar, BtnCancelar}) {
        b->setAutoDefault(false);
        botones->addWidget(b);
    }
    raiz->addLayout(botones);
    connect(BtnBuscar, &QPushButton::clicked, this, Protegido([this] { BtnBuscarClick(); }));
    connect(BtnAceptar, &QPushButton::clicked, this, Protegido([this] { BtnAceptarClick(); }));
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 330);
}

bool TCdoPteSC::eventFilter(QObject* o, QEvent* e)
{
    // F1 is consumed here, so the edit does not handle it as well; either field starts the whole
    // picker sequence, not just its own part.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1) {
        Protege([this] { BtnBuscarClick(); });
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void TCdoPteSC::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The zero timer puts the load off until control returns to the event loop, after the show has
    // been handled. Spontaneous shows are skipped because a reload would wipe the line already
    // picked.
    if (!e->spontaneous())
        QTimer::singleShot(0, this, Protegido([this] { FormActivate(); }));
}

void TCdoPteSC::FormActivate()
{
    // Everything is emptied before the query, the kept key included, so a missing entry leaves a
    // blank dialog and not the data of an earlier one.
    for (QLineEdit* e : {Grupo89, Partida89, EdSubcon89, nEjercicio, edTercero, GetArea, GetPartida, EdNomPartida})
        e->clear();
    nImporte->setValue(Importe());
    partida89_.clear();
    const bool gastos = Tipo.trimmed() == QLatin1String("G");
    // Only expense keys carry a group or area; for income these controls are hidden and the focus
    // starts at the line.
    for (QWidget* w : std::initializer_list<QWidget*>{lblGrupo89, Grupo89, lblArea, GetArea})
        w->setVisible(gastos);
    (gastos ? GetArea : GetPartida)->setFocus(Qt::OtherFocusReason);
    db::Query q(RutaDatos, QStringLiteral("SELECT EJERCICIO, PARTIDA, NOMBREPARTIDA, IMPORTEA, TERCERO FROM ASIENTOS "
                                          "WHERE REGISTRO = ?"));
    q.addBind(Registro);
    q.open();
    if (q.eof())
        return;
    // The key holds the type at position 0, the group at 1 and five digits from 2: "G122699" shows
    // group "1" and line "226.99".
    partida89_ = q.asString("PARTIDA");
    Grupo89->setText(partida89_.mid(1, 1));
    Partida89->setText(ConMascara(partida89_.mid(2, 5)));
    EdSubcon89->setText(q.asString("NOMBREPARTIDA"));
    nEjercicio->setText(q.asString("EJERCICIO"));
    nImporte->setValue(q.asImporte("IMPORTEA"));
    // The third party is copied out before the query closes, since the name lookup comes
    // afterwards.
    const QString tercero = q.asString("TERCERO").trimmed();
    q.close();
    if (!tercero.isEmpty())
        edTercero->setText(BuscaCampo(RutaDatos, QStringLiteral("TERCEROS.DB"), {}, {tercero}, QStringLiteral("NOMBRE")));
}

void TCdoPteSC::BtnBuscarClick()
{
    // The first three digits of the old line tell the line picker what to look for: "G122699"
    // gives "226".
    const QString concepto = partida89_.mid(2, 3);
    QString area;
    if (Tipo.trimmed() == QLatin1String("G")) {
        TShowAreasPtes areas(this);
        areas.Area = partida89_.mid(1, 1);
        // Cancelling either picker leaves the lower group as it was, because its fields are
        // written only after the last one is accepted.
        if (MuestraModal(&areas) != QDialog::Accepted || areas.Area.isEmpty())
            return;
        area = areas.Area;
    }
    TShowPartidasPtes partidas(this);
    partidas.Tipo = Tipo.trimmed();
    partidas.Area = area;
    partidas.Concepto89 = concepto;
    if (MuestraModal(&partidas) != QDialog::Accepted || partidas.Subconcepto.isEmpty())
        return;
    if (!area.isEmpty())
        GetArea->setText(area);
    GetPartida->setText(partidas.Subconcepto);
    EdNomPartida->setText(partidas.Nombre);
}

void TCdoPteSC::BtnAceptarClick()
{
    const QString cinco = GetPartida->text().remove(u'.').trimmed();
    const bool gastos = Tipo.trimmed() == QLatin1String("G");
    // An incomplete choice is refused without a message and the dialog stays open. The area counts
    // only for expenses, as it is hidden for income.
    if (EdNomPartida->text().trimmed().isEmpty() || cinco.size() != 5 || cinco == QLatin1String("00000") ||
        (gastos && GetArea->text().trimmed().isEmpty()))
        return;
    // Income has a blank where expenses have the area, so the five digits start at position 2 in
    // both: area "1" with "22699" gives "G122699", while "39900" gives "I 39900".
    const QString partida = (gastos ? QStringLiteral("G") + GetArea->text().trimmed() : QStringLiteral("I ")) + cinco;
    ConvierteCerrado(Registro, partida, EdNomPartida->text());
    accept();
}
