/*
 * Shows the entities of Multi.db in a grid and offers the choice to the rest of the program as a
 * registered service. The rows are read whole into filas_, and the grid is filled from it in the
 * same order, so a grid row number is also an index into filas_. Each add, change or delete goes
 * to the table and is followed by a full reload that places the cursor again. The result fields
 * are emptied on showing and filled in done, only for an accepted list.
 */
#include "masterdata/ShwEntidades.h"

#include "core/services/Pregunta.h"
#include "masterdata/FichaMultiEntidad.h"
#include "core/services/Comandos.h"
#include "core/services/Formas.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "platform/db/Table.h"
#include "platform/widgets/LineEdit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QString kMulti = QStringLiteral("Multi.db");
}

TMuestraEntidades::TMuestraEntidades(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MuestraEntidades"));
    setWindowTitle(QStringLiteral("Selecciona Entidad"));
    auto* raiz = new QVBoxLayout(this);
    Busca = new LineEdit(this);
    Busca->setUpperCase(true);
    raiz->addWidget(Busca);
    Rejilla = new QTableWidget(0, 2, this);
    Rejilla->setHorizontalHeaderLabels({QStringLiteral("Ayuntamiento o Mancomunidad"), QStringLiteral("N.I.F.")});
    Rejilla->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    Rejilla->setSelectionBehavior(QAbstractItemView::SelectRows);
    Rejilla->setSelectionMode(QAbstractItemView::SingleSelection);
    Rejilla->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Rejilla->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Rejilla->verticalHeader()->setDefaultSectionSize(20);
    raiz->addWidget(Rejilla, 1);
    auto* b = new QHBoxLayout;
    BtnSeleccionar = new QPushButton(QStringLiteral("Seleccionar"), this);
    BtnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnAnadir = new QPushButton(QStringLiteral("Añadir"), this);
    BtnModificar = new QPushButton(QStringLiteral("Modificar"), this);
    BtnBorrar = new QPushButton(QStringLiteral("Borrar"), this);
    // Buttons in a dialog are auto-default unless told otherwise, and a focused one would take the
    // Enter key; switching this off leaves Enter to "Seleccionar".
    for (QPushButton* p : {BtnSeleccionar, BtnCancelar, BtnAnadir, BtnModificar, BtnBorrar}) {
        p->setAutoDefault(false);
        b->addWidget(p);
    }
    BtnSeleccionar->setDefault(true);
    raiz->addLayout(b);
    connect(BtnSeleccionar, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnAnadir, &QPushButton::clicked, this, Protegido([this] { BtnAnadirClick(); }));
    connect(BtnModificar, &QPushButton::clicked, this, Protegido([this] { BtnModificarClick(); }));
    connect(BtnBorrar, &QPushButton::clicked, this, Protegido([this] { BtnBorrarClick(); }));
    connect(Busca, &QLineEdit::textChanged, this, Protegido([this] { BuscaChange(); }));
    connect(Rejilla, &QTableWidget::cellDoubleClicked, this, [this] {
        if (Actual() >= 0)
            accept();
    });
    resize(520, 420);
}

void TMuestraEntidades::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Protege([this] { FormActivate(); });
}

// Empties the result of an earlier showing, so that a cancelled list cannot hand back an old
// choice, and then applies whatever text the search box still holds.
void TMuestraEntidades::FormActivate()
{
    Nombre.clear();
    Nif.clear();
    Provincia.clear();
    Comunidad.clear();
    recarga(QString());
    situa(Busca->text());
    Busca->setFocus();
}

// Callers must pass a string of their own, as NombreActual returns: filas_ is emptied before
// nombre is used, and a reference into it would be left dangling.
void TMuestraEntidades::recarga(const QString& nombre)
{
    filas_.clear();
    db::Table t(RutaBases, kMulti);
    for (t.first(); !t.eof(); t.next())
        filas_.push_back({t.asString(QStringLiteral("NOMBRE")), t.asString(QStringLiteral("NIF")),
                          t.asString(QStringLiteral("PROVINCIA")), t.asString(QStringLiteral("COMUNIDAD"))});
    Rejilla->setRowCount(int(filas_.size()));
    for (int i = 0; i < int(filas_.size()); ++i) {
        Rejilla->setItem(i, 0, new QTableWidgetItem(filas_[size_t(i)].nombre));
        Rejilla->setItem(i, 1, new QTableWidgetItem(filas_[size_t(i)].nif));
    }
    situa(nombre);
}

// Stopping at the first match relies on filas_ being in byte order. With ALBA, BURGO and CERRO,
// "BU" lands on BURGO, "C" on CERRO and "Z", past them all, on the last row. Bytes also tell upper
// from lower case, which is why the search box turns its text to capitals.
void TMuestraEntidades::situa(const QString& texto)
{
    // The first row whose name is at or after the text, in key order (the
    // table's own, byte order); the last row when none is.
    int fila = -1;
    for (int i = 0; i < int(filas_.size()); ++i)
        if (filas_[size_t(i)].nombre.toUtf8() >= texto.toUtf8()) {
            fila = i;
            break;
        }
    if (fila < 0)
        fila = int(filas_.size()) - 1;
    if (fila >= 0) {
        Rejilla->setCurrentCell(fila, 0);
        Rejilla->scrollToItem(Rejilla->item(fila, 0));
    }
    Rejilla->viewport()->update();
}

void TMuestraEntidades::BuscaChange() { situa(Busca->text()); }

// The row is checked against filas_ as well as for -1, so a result of zero or more can index
// filas_ directly.
int TMuestraEntidades::Actual() const
{
    const int r = Rejilla->currentRow();
    return r >= 0 && r < int(filas_.size()) ? r : -1;
}

QString TMuestraEntidades::NombreActual() const
{
    const int r = Actual();
    return r >= 0 ? filas_[size_t(r)].nombre : QString();
}

// An accepted card gives the name to go to; after a cancelled one the cursor returns to the row it
// was on.
void TMuestraEntidades::BtnAnadirClick()
{
    TFichaEntidad* ficha = FichaEntidad.get();
    ficha->setWindowTitle(QStringLiteral("Crear Entidad"));
    ficha->Modo = QStringLiteral("A");
    const bool ok = MuestraModal(ficha) == QDialog::Accepted;
    recarga(ok ? ficha->Nombre : NombreActual());
}

void TMuestraEntidades::BtnModificarClick()
{
    if (Actual() < 0)
        return;
    TFichaEntidad* ficha = FichaEntidad.get();
    ficha->setWindowTitle(QStringLiteral("Modificar Entidad"));
    ficha->Modo = QStringLiteral("M");
    ficha->Nombre = NombreActual();
    const bool ok = MuestraModal(ficha) == QDialog::Accepted;
    // The name is taken from the card because the edit may have changed it, and the old one would
    // then lead to a neighbouring row.
    recarga(ok ? ficha->Nombre : NombreActual());
}

void TMuestraEntidades::BtnBorrarClick()
{
    if (Actual() < 0)
        return;
    if (MuestraMensaje(QStringLiteral("¿Desea Borrar la Entidad?"), TipoConfirmacion, BotonAceptar | BotonCancelar | BotonNoPorDefecto)
        != mrOk)
        return;
    // Name and position are noted before the reload replaces filas_ and moves the cursor.
    const QString nombre = NombreActual();
    const int fila = Actual();
    db::Table t(RutaBases, kMulti);
    if (t.findKey({nombre}))
        t.remove();
    // With five rows, deleting row 2 leaves the cursor on row 2, now held by the old row 3;
    // deleting row 4, the last, is limited to row 3.
    recarga(QString());
    // The cursor goes to the row that followed the deleted one.
    if (!filas_.empty())
        Rejilla->setCurrentCell(qMin(fila, int(filas_.size()) - 1), 0);
}

// The copies are trimmed only here; filas_ keeps the names as stored, since BtnBorrarClick uses
// them as the key for findKey.
void TMuestraEntidades::done(int r)
{
    if (r == QDialog::Accepted) {
        const int f = Actual();
        if (f >= 0) {
            Nombre = filas_[size_t(f)].nombre.trimmed();
            Nif = filas_[size_t(f)].nif.trimmed();
            Provincia = filas_[size_t(f)].provincia.trimmed();
            Comunidad = filas_[size_t(f)].comunidad.trimmed();
        }
    }
    QDialog::done(r);
}

namespace {

// An accepted but empty list counts as no choice, and e is then left untouched. The braces fill e
// by position, with the NIF last, unlike the order in Fila.
const bool eligeEntidad = RegistraServicio(ServicioEligeEntidad(), [](EntidadElegida& e) {
    TMuestraEntidades lista(VentanaPrincipal());
    if (MuestraModal(&lista) != QDialog::Accepted || lista.Nombre.isEmpty())
        return false;
    e = {lista.Nombre, lista.Provincia, lista.Comunidad, lista.Nif};
    return true;
});

} // namespace
