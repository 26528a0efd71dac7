/*
 * Walks the user down the classification one window per level, each a long-lived dialog that
 * differs only in its Nivel. Showing a window runs prepara, which lists the children of the codes
 * already held in its fields; accepting a row copies those codes to the next level's window and
 * opens it modally. The result travels back through each window's own code field: filled means
 * chosen, empty means cancelled. So a final choice closes the chain from the bottom up, while a
 * cancel only returns to the level above.
 */
#include "masterdata/ShwClasificacion.h"

#include "core/services/Formas.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "core/forms/ModeloTabla.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

Precreado<TMuestraGrupos> MuestraGrupos;
Precreado<TMuestraCapitulos> MuestraCapitulos;
Precreado<TMuestraArticulos> MuestraArticulos;
Precreado<TMuestraConceptos> MuestraConceptos;
Precreado<TMuestraSubconceptos> MuestraSubconceptos;

// Nivel values are consecutive, so Button1Click gets the next window with nivel_ + 1; it leaves
// before that at the subconcept level, which has no successor.
TMuestraClasificacion* MuestraNivel(TMuestraClasificacion::Nivel n)
{
    switch (n) {
    case TMuestraClasificacion::Area: return MuestraGrupos.get();
    case TMuestraClasificacion::Capitulo_: return MuestraCapitulos.get();
    case TMuestraClasificacion::Articulo_: return MuestraArticulos.get();
    case TMuestraClasificacion::Concepto_: return MuestraConceptos.get();
    case TMuestraClasificacion::Subconcepto_: return MuestraSubconceptos.get();
    }
    return nullptr;
}

namespace {

struct DatosNivel {
    const char* titulo;
    const char* columna;
    const char* cabecera;
    const char* tablaG;
    const char* tablaI;
};

// Indexed directly by Nivel, so the rows must keep the order of the enumerators. The area has no
// income table; prepara never reads that null because it treats the area level as expense whatever
// Tipo says.
const DatosNivel kNiveles[] = {
    {"Áreas de Gastos", "GRUPO", "Área", "GRUPOG", nullptr},
    {"Capítulos", "CAPITULO", "Capítulo", "CAPITULOG", "CAPITULOI"},
    {"Artículos", "ARTICULO", "Artículo", "ARTICULOG", "ARTICULOI"},
    {"Conceptos", "CONCEPTO", "Concepto", "CONCEPTOG", "CONCEPTOI"},
    {"Subconceptos", "SUBCONCEPTO", "SubConcepto", "SUBCONG", "SUBCONI"},
};

} // namespace

TMuestraClasificacion::TMuestraClasificacion(Nivel nivel, QWidget* parent) : QDialog(parent), nivel_(nivel)
{
    const DatosNivel& d = kNiveles[nivel];
    setObjectName(QStringLiteral("Muestra") + QString::fromLatin1(d.columna));
    setWindowTitle(QString::fromUtf8(d.titulo));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* raiz = new QVBoxLayout(this);
    modelo_ = new TModeloTabla(this);
    Browse = new QTableView(this);
    PreparaRejilla(Browse, modelo_);
    raiz->addWidget(Browse, 1);
    raiz->addLayout(FilaBotones(this, {}, {{&Button1, QStringLiteral("&Aceptar")},
                                           {&Button2, QStringLiteral("&Cancelar")}}));
    connect(Button1, &QPushButton::clicked, this, Protegido([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, Protegido([this] { Button2Click(); }));
    connect(Browse, &QTableView::doubleClicked, this, Protegido([this] { Button1Click(); }));
    resize(620, 420);
}

// The code field that belongs to this level, by reference so that callers can set or clear it as
// well as read it.
QString& TMuestraClasificacion::propio()
{
    switch (nivel_) {
    case Area: return Grupo;
    case Capitulo_: return Capitulo;
    case Articulo_: return Articulo;
    case Concepto_: return Concepto;
    case Subconcepto_: break;
    }
    return Subconcepto;
}

QString TMuestraClasificacion::CodigoActual() const
{
    return modelo_->ValorAncla(0);
}

void TMuestraClasificacion::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, for example on restoring a minimised
    // window; reloading then would throw away the row the user was on.
    if (!e->spontaneous())
        Protege([this] { prepara(); });
}

void TMuestraClasificacion::prepara()
{
    const bool gastos = Tipo != QLatin1String("I") || nivel_ == Area;
    if (!gastos)
        Grupo.clear();
    const DatosNivel& d = kNiveles[nivel_];
    // The children of the level above: a range on the key, without the
    // area for incomes.
    QStringList cond, valores;
    // Conditions and values are added in pairs, because each "?" is matched to valores by
    // position.
    auto igual = [&](const char* col, const QString& v) {
        cond << QStringLiteral("%1 = ?").arg(QLatin1String(col));
        valores << v;
    };
    auto entre = [&](const char* col, const QString& desde, const QString& hasta) {
        cond << QStringLiteral("%1 BETWEEN ? AND ?").arg(QLatin1String(col));
        valores << desde << hasta;
    };
    if (nivel_ >= Capitulo_ && gastos)
        igual("GRUPO", Grupo);
    if (nivel_ == Capitulo_ && gastos)
        entre("CAPITULO", QString(), QStringLiteral("9"));
    // From here each level adds its parents' codes and a range for its own. With chapter "2" the
    // articles run from "20" to "29", with article "22" the concepts from "220" to "229", and with
    // concept "220" the subconcepts from "220.00" to "220.99".
    if (nivel_ >= Articulo_)
        igual("CAPITULO", Capitulo);
    if (nivel_ == Articulo_)
        entre("ARTICULO", Capitulo + u'0', Capitulo + u'9');
    if (nivel_ >= Concepto_)
        igual("ARTICULO", Articulo);
    if (nivel_ == Concepto_)
        entre("CONCEPTO", Articulo + u'0', Articulo + u'9');
    if (nivel_ == Subconcepto_) {
        igual("CONCEPTO", Concepto);
        entre("SUBCONCEPTO", Concepto + QStringLiteral(".00"), Concepto + QStringLiteral(".99"));
    }
    const QString columna = QString::fromLatin1(d.columna);
    modelo_->Abre(RutaBases, QString::fromLatin1(gastos ? d.tablaG : d.tablaI), {columna, QStringLiteral("NOMBRE")},
                  {QString::fromUtf8(d.cabecera), QStringLiteral("Descripción")}, columna,
                  cond.join(QStringLiteral(" AND ")), valores);
    // The code handed in by the caller or the previous level is looked up to start on it; without
    // one, or with a negative result, the cursor goes to the first row.
    int fila = propio().isEmpty() ? -1 : modelo_->FilaClave(propio());
    if (modelo_->rowCount() > 0) {
        const QModelIndex i = modelo_->index(qMax(fila, 0), 0);
        Browse->setCurrentIndex(i);
        Browse->scrollTo(i);
    }
    Browse->setFocus();
}

void TMuestraClasificacion::Button1Click()
{
    if (modelo_->rowCount() > 0 && !HayFilaElegida(modelo_))
        return;
    propio() = modelo_->ValorAncla(0);
    Nombre = modelo_->ValorAncla(1);
    if (nivel_ == Area)
        Nombre = Nombre.left(55);
    if (nivel_ == Subconcepto_) {
        // The two digits after the point: "220.01" gives "01".
        Sufijo = Subconcepto.mid(4, 2);
        accept();
        return;
    }
    TMuestraClasificacion* sig = MuestraNivel(Nivel(nivel_ + 1));
    sig->Tipo = nivel_ == Area ? QStringLiteral("G") : Tipo;
    sig->Grupo = Grupo;
    sig->Concepto = Concepto;
    sig->Sufijo = Sufijo;
    if (nivel_ >= Capitulo_)
        sig->Capitulo = Capitulo;
    if (nivel_ >= Articulo_)
        sig->Articulo = Articulo;
    // Proposes the starting row of the next level from the concept the caller supplied: "220"
    // suggests chapter "2" and then article "22", and with Sufijo "01" the subconcept "220.01".
    switch (nivel_) {
    case Area: sig->Capitulo = Concepto.left(1); break;
    case Capitulo_: sig->Articulo = Concepto.left(2); break;
    case Articulo_: break;   // the concept level starts on Concepto itself
    case Concepto_: sig->Subconcepto = Concepto + u'.' + Sufijo; break;
    case Subconcepto_: break;
    }
    MuestraModal(sig);
    // The lower window empties its code on cancel, so this one then stays open for another choice.
    if (!sig->propio().isEmpty())
        accept();
}

void TMuestraClasificacion::Button2Click()
{
    propio().clear();
    Nombre.clear();
    if (nivel_ == Subconcepto_)
        Sufijo.clear();
    reject();
}

// Accept, cancel and the close box all end here, so no refused window leaves a code behind that
// the level above would take for a choice.
void TMuestraClasificacion::done(int r)
{
    // Closed by its close box: a cancel.
    if (r != QDialog::Accepted) {
        propio().clear();
        Nombre.clear();
        if (nivel_ == Subconcepto_)
            Sufijo.clear();
    }
    modelo_->Cierra();
    QDialog::done(r);
}
