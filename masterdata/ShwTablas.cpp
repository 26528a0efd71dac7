/*
 * Runs one dialog over nine master tables: the letter in Tipo picks the table and caption, and a
 * registry of cards by letter supplies the editing. Tipo has to be set before the window is shown,
 * since FormShow derives the caption, buttons and query from it. Adding, changing and deleting
 * follow one cycle: take the chosen row's code, act on it, reload the model and find a row again
 * by key or name. Menu commands and the code-picking service share the single MuestraTablas
 * window, so its state is reset on opening and closing.
 */
#include "masterdata/ShwTablas.h"

#include "core/services/Pregunta.h"
#include "masterdata/ShwSubNP.h"

#include "core/services/Comandos.h"
#include "core/services/Formas.h"
#include "engine/Globales.h"
#include "engine/RealizadoAfectado.h"
#include "core/services/Mensajes.h"
#include "core/forms/ModeloTabla.h"
#include "engine/Ui.h"
#include "engine/aLibros.h"
#include "engine/SaldosNP.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/values/Errores.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

Precreado<TMuestraTablas> MuestraTablas;

namespace {

struct Letra {
    const char* tabla;
    const char* titulo;
};

const QMap<QString, Letra>& letras()
{
    static const QMap<QString, Letra> m{
        {"A", {"AFECTADOS", "Gastos con Financiación Afectada"}},
        {"B", {"BANCOS", "Relación de Bancos y Cajas"}},
        {"C", {"CONCILIACION", "Apuntes para Conciliación Bancaria"}},
        {"D", {"DEUDA", "Situación de la Deuda"}},
        {"F", {"COMPROMISOS", "Compromisos de Gasto Futuros"}},
        {"P", {"PROYECTO", "Proyectos de Ingresos/Gastos"}},
        {"S", {"SUBCONNP", "Relación de Conceptos No Presupuestarios"}},
        {"T", {"TERCEROS", "Relación de Terceros"}},
        {"V", {"VALORES", "Valores Recibidos en Depósito"}},
    };
    return m;
}

struct FichaLetra {
    AbreFichaTablas abre;
    bool soloModificar = false;
};

// The map lives inside the function so that a registration made from another file's static
// initialiser finds it already built, whatever the order of initialisation.
QMap<QString, FichaLetra>& fichas()
{
    static QMap<QString, FichaLetra> m;
    return m;
}

void informa(const QString& texto)
{
    MuestraMensaje(texto, TipoInformacion, BotonAceptar);
}

} // namespace

// Registering a letter again replaces its earlier card. The constant true lets a call initialise a
// namespace-scope constant, the way the menu commands below are registered.
bool RegistraFichaTablas(const QString& tipo, AbreFichaTablas abre, bool soloModificar)
{
    fichas()[tipo] = {std::move(abre), soloModificar};
    return true;
}

bool FichaTablasRegistrada(const QString& tipo)
{
    return fichas().contains(tipo);
}

// Looks at DEBE alone; a code with no row in BANCOS counts as having no opening balance.
bool TesoreriaTieneSaldoInicial(const QString& Codigo)
{
    db::Query q(RutaDatos, QStringLiteral("SELECT DEBE FROM BANCOS WHERE CODIGO = ?"));
    q.addBind(Codigo);
    q.open();
    return !q.eof() && q.asImporte(0) != Importe();
}

void TRejillaTablas::keyPressEvent(QKeyEvent* e)
{
    // A key the search takes must not go on to QTableView, whose own keyboard search would move
    // the cursor a second time. The first test matters because calling an empty std::function
    // throws.
    if (teclaBusqueda && teclaBusqueda(e))
        return;
    QTableView::keyPressEvent(e);
}

TMuestraTablas::TMuestraTablas(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MuestraTablas"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* raiz = new QVBoxLayout(this);
    modelo_ = new TModeloTabla(this);
    Browse = new TRejillaTablas(this);
    Browse->setObjectName(QStringLiteral("Browse"));
    PreparaRejilla(Browse, modelo_);
    Browse->setColumnWidth(0, 100);
    Browse->teclaBusqueda = [this](QKeyEvent* e) { return tecla(e); };
    raiz->addWidget(Browse, 1);
    Pista = new QLabel(this);
    raiz->addWidget(Pista);
    raiz->addLayout(FilaBotones(this,
                                {{&BtnAceptar, QStringLiteral("Aceptar")}, {&BtnAniadir, QStringLiteral("Añadir")},
                                 {&BtnModificar, QStringLiteral("Modificar")}, {&BtnBorrar, QStringLiteral("Borrar")}},
                                {{&BtnCancelar, QStringLiteral("Cancelar")}}));
    // An empty list may be accepted, and done then leaves Codigo empty; a list with rows needs a
    // chosen one.
    connect(BtnAceptar, &QPushButton::clicked, this, [this] {
        if (modelo_->rowCount() == 0 || HayFilaElegida(modelo_))
            accept();
    });
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnAniadir, &QPushButton::clicked, this, Protegido([this] { BtnAniadirClick(); }));
    connect(BtnModificar, &QPushButton::clicked, this, Protegido([this] { BtnModificarClick(); }));
    connect(BtnBorrar, &QPushButton::clicked, this, Protegido([this] { BtnBorrarClick(); }));
    // A double click obeys the state of the Modificar button, so it does nothing for a letter
    // without a card.
    connect(Browse, &QTableView::doubleClicked, this, Protegido([this] {
                if (BtnModificar->isEnabled())
                    BtnModificarClick();
            }));
    resize(720, 480);
}

TMuestraTablas::~TMuestraTablas() = default;

QString TMuestraTablas::TituloTipo(const QString& tipo)
{
    auto it = letras().constFind(tipo);
    return it == letras().constEnd() ? QString() : QString::fromUtf8(it->titulo);
}

QString TMuestraTablas::TablaTipo(const QString& tipo)
{
    auto it = letras().constFind(tipo);
    return it == letras().constEnd() ? QString() : QString::fromLatin1(it->tabla);
}

void TMuestraTablas::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window; reloading then would drop the search and the current row.
    if (!e->spontaneous())
        Protege([this] { FormShow(); });
}

// The old search and rows go first, so an unknown letter raises its error over a closed list and
// not over the previous table.
void TMuestraTablas::FormShow()
{
    limpiaBusqueda();
    modelo_->Cierra();
    const QString tabla = TablaTipo(Tipo);
    if (tabla.isEmpty())
        throw Error(QStringLiteral("Tipo de tabla desconocido: ") + Tipo);
    setWindowTitle(TituloTipo(Tipo));
    const auto ficha = fichas().constFind(Tipo);
    const bool conFicha = ficha != fichas().constEnd();
    // A card registered with soloModificar gives Añadir off and Modificar on. Letter "S" keeps
    // Añadir off however its card was registered, and also loses Borrar.
    BtnAniadir->setEnabled(conFicha && !ficha->soloModificar && Tipo != QLatin1String("S"));
    BtnModificar->setEnabled(conFicha);
    BtnBorrar->setEnabled(Tipo != QLatin1String("S"));
    // The recalculation has to come before Abre, so that the list opens on the table as it stands
    // afterwards.
    if (Tipo == QLatin1String("S")) {
        auto espera = Ui().espera(QStringLiteral("Espere por favor."), QStringLiteral("Cargando datos..."));
        RecalculaSaldosNP();
    }
    modelo_->Abre(RutaDatos, tabla, {QStringLiteral("CODIGO"), QStringLiteral("NOMBRE")},
                  {QStringLiteral("Código"), QStringLiteral("Descripción")}, QStringLiteral("NOMBRE"));
    Browse->setColumnWidth(0, 100);
    situa(0);
    Browse->setFocus();
}

// Codigo and Nombre are emptied first, so cancelling returns nothing from an earlier opening. The
// chosen row must be copied before Cierra, because both values are read through the model.
void TMuestraTablas::done(int r)
{
    Codigo.clear();
    Nombre.clear();
    if (r == QDialog::Accepted && modelo_->rowCount() > 0) {
        Codigo = CodigoActual().left(10);
        Nombre = NombreActual().left(105);
    }
    modelo_->Cierra();
    BtnAniadir->setEnabled(true);
    BtnBorrar->setEnabled(true);
    QDialog::done(r);
}

// The row chosen, also while the window does not hold it.
QString TMuestraTablas::CodigoActual() const
{
    return modelo_->ValorAncla(0);
}

QString TMuestraTablas::NombreActual() const
{
    return modelo_->ValorAncla(1);
}

// The row is forced into range: with 5 rows, 9 becomes 4 and -1 becomes 0. An empty list leaves
// early, since its upper bound would be -1, below the lower one.
void TMuestraTablas::situa(int fila)
{
    if (modelo_->rowCount() == 0)
        return;
    fila = qBound(0, fila, modelo_->rowCount() - 1);
    const QModelIndex i = modelo_->index(fila, 0);
    Browse->setCurrentIndex(i);
    Browse->scrollTo(i, QAbstractItemView::PositionAtCenter);
}

// The text and the places that show it are cleared together; otherwise the next letter typed would
// extend a search that is no longer on screen.
void TMuestraTablas::limpiaBusqueda()
{
    Busqueda.clear();
    Pista->clear();
    Browse->setStatusTip(QString());
    Browse->setToolTip(QString());
}

bool AmpliaBusqueda(const QKeyEvent* e, QString& busqueda)
{
    // The typed character decides, never the key code: function keys, the
    // keypad and digits leave the search alone.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier))
        return false;
    const QString t = e->text();
    // Backspace on an empty search changes nothing but still counts as a search key, so the caller
    // searches again with the empty text.
    if (e->key() == Qt::Key_Backspace) {
        busqueda.chop(1);
    } else if (t.size() == 1 && (t[0].isLetter() || t[0] == u' ' || t[0] == u'.')) {
        busqueda += t.toUpper();
    } else {
        return false;
    }
    return true;
}

bool AmpliaBusqueda(const QKeyEvent* e, QString& busqueda, QLabel* pista, QWidget* rejilla)
{
    if (!AmpliaBusqueda(e, busqueda))
        return false;
    const QString texto = QStringLiteral("Buscando: ") + busqueda;
    pista->setText(texto);
    rejilla->setStatusTip(texto);
    rejilla->setToolTip(texto);
    return true;
}

bool TMuestraTablas::tecla(QKeyEvent* e)
{
    if (!AmpliaBusqueda(e, Busqueda, Pista, Browse))
        return false;
    busca();
    return true;
}

void TMuestraTablas::busca()
{
    // The search runs on the whole accumulated text, so after "G" and "A" it looks for "GA", and a
    // backspace goes back to the row for "G".
    situa(modelo_->FilaNombre(Busqueda));
}

// The row chosen before must be read ahead of Recarga. An empty code from the card, or one no
// longer in the list, falls back to that row; when neither is found the cursor is not moved here.
void TMuestraTablas::vuelveA(const QString& codigo)
{
    limpiaBusqueda();
    const QString antes = CodigoActual();
    modelo_->Recarga();
    // The card's code, else the row chosen before; never a row by its number.
    int fila = codigo.isEmpty() ? -1 : modelo_->FilaClave(codigo);
    if (fila < 0 && !antes.isEmpty())
        fila = modelo_->FilaClave(antes);
    if (fila >= 0)
        situa(fila);
    Browse->setFocus();
}

// Tells the user itself, so the callers just return when it is true.
bool TMuestraTablas::cerrado()
{
    if (!EjercicioCerrado)
        return false;
    informa(QStringLiteral("El ejercicio está cerrado."));
    return true;
}

void TMuestraTablas::BtnAniadirClick()
{
    if (cerrado())
        return;
    auto f = fichas().constFind(Tipo);
    // The rules behind the button's state are checked again because this method is public and can
    // be called without the button.
    if (f == fichas().constEnd() || f->soloModificar)
        return;
    const QString codigo = f->abre(QStringLiteral("A"), CodigoActual());
    vuelveA(codigo);
}

void TMuestraTablas::BtnModificarClick()
{
    if (cerrado() || modelo_->rowCount() == 0 || !HayFilaElegida(modelo_))
        return;
    auto f = fichas().constFind(Tipo);
    if (f == fichas().constEnd())
        return;
    const QString codigo = CodigoActual();
    // The card's return value is not used: the list goes back to the code that was current when
    // the card opened.
    f->abre(QStringLiteral("M"), codigo);
    vuelveA(codigo);
}

// The refusals come first and the question last, so the user is not asked about a row that cannot
// go. Letters "A", "C", "F" and "V" have no rule here and go straight to the question; "S" is
// refused without a message.
bool TMuestraTablas::borrable(const QString& codigo, const QString& nombre)
{
    auto rechaza = [](const char* texto) {
        informa(QString::fromUtf8(texto));
        return false;
    };
    if (Tipo == QLatin1String("B")) {
        // The test is on the prefix, so longer codes that begin with 570 or 589 are refused as
        // well.
        if (codigo.startsWith(QLatin1String("570")) || codigo.startsWith(QLatin1String("589")))
            return rechaza("Esta tesorería no puede ser borrada");
        if (TesoreriaTieneApuntes(codigo) || TesoreriaTieneSaldoInicial(codigo))
            return rechaza("Esta tesorería tiene Movimientos");
    } else if (Tipo == QLatin1String("D")) {
        if (DeudaTieneApuntes(codigo))
            return rechaza("Esta Deuda tiene Movimientos");
    } else if (Tipo == QLatin1String("P")) {
        if (ProyectoTieneApuntes(codigo))
            return rechaza("Este Proyecto tiene Movimientos");
    } else if (Tipo == QLatin1String("T")) {
        if (codigo.endsWith(u'1'))
            return rechaza("Este Tercero no puede ser borrado");
        if (TerceroTieneApuntes(codigo))
            return rechaza("Este tercero tiene Movimientos");
    } else if (Tipo == QLatin1String("S")) {
        return false;
    }
    // Any answer other than mrOk counts as a refusal.
    return MuestraMensaje(PreguntaBorrado(QStringLiteral("¿Confirma el Borrado?"), codigo, nombre), TipoConfirmacion,
                          BotonAceptar | BotonCancelar | BotonNoPorDefecto) == mrOk;
}

// Letter "A" is handed whole to BorraAfectado before a transaction is opened here. For the other
// letters one row is deleted by CODIGO, and commit is not reached if the statement throws.
void TMuestraTablas::borra(const QString& codigo)
{
    auto ejecuta = [](const QString& sql, const QString& valor) {
        db::Query q(RutaDatos, sql);
        q.addBind(valor);
        q.exec();
    };
    // A project goes with its lines and its marks on the journal.
    if (Tipo == QLatin1String("A"))
        return BorraAfectado(codigo);
    db::Transaction t(RutaDatos);
    // A table name cannot be a bound parameter, so it is put into the text; it comes from the
    // fixed list of letters, while the code is bound as a value.
    ejecuta(QStringLiteral("DELETE FROM %1 WHERE CODIGO = ?").arg(TablaTipo(Tipo)), codigo);
    t.commit();
}

void TMuestraTablas::BtnBorrarClick()
{
    if (cerrado() || modelo_->rowCount() == 0 || !HayFilaElegida(modelo_))
        return;
    // The name is kept now because it is needed after the reload to place the cursor, when the row
    // itself is gone.
    const QString codigo = CodigoActual(), nombre = NombreActual();
    const bool borrado = borrable(codigo, nombre);
    if (borrado)
        borra(codigo);
    limpiaBusqueda();
    modelo_->Recarga();
    // The list stands on the row after the one deleted (the last when it
    // was the last); a refusal leaves the chosen row as it was.
    if (borrado)
        situa(modelo_->FilaNombre(nombre));
}

// ---------------------------------------------------------------------------
// Menu commands that open the list for maintenance.

namespace {

// Tipo is set before the window opens because FormShow reads it during the show event.
void abreLista(const char* tipo)
{
    MuestraTablas->Tipo = QString::fromLatin1(tipo);
    MuestraModal(MuestraTablas.get());
}

// The lambda runs at once, as the constant is initialised, so the commands are registered at
// program start. Two of them open the same letter "A".
const bool comandos = [] {
    const struct { const char* manejador; const char* tipo; } c[] = {
        {"TercerosClick", "T"}, {"BancosClick", "B"}, {"NoPresupuestariosClick", "S"},
        {"ProyectosClick", "P"}, {"MnEstadoDeudaClick", "D"}, {"mnGastosAfectadosClick", "A"},
        {"AreadeRecursosAfectados2Click", "A"}, {"mnValoresRecibidosenDepsito1Click", "V"},
        {"mnCompromisosdeGastoFuturosClick", "F"}, {"ConciliacinBancaria1Click", "C"},
    };
    // The inner lambda keeps a copy of the pointer, not a reference to x: the array c ends with
    // this function, but the string literals last for the whole program.
    for (const auto& x : c)
        RegistraComando(QString::fromLatin1(x.manejador), [t = x.tipo] { abreLista(t); });
    return true;
}();

} // namespace

namespace {

// The pickers of the code edits: a master table by its letter, or the
// non-budgetary accounts.
const bool eligeCodigo = RegistraServicio(ServicioEligeCodigo(), [](const QString& Tipo, const QStringList& Cuentas) {
    // "N" is not a letter of the master tables: it goes to the other window, where the empty Modo
    // selects the picker instead of the opening balances.
    if (Tipo == QLatin1String("N")) {
        MuestraSubNP->Modo.clear();
        MuestraSubNP->Cuentas = Cuentas;
        // Emptied first because the window is shared: a code left by an earlier opening must not
        // come back as the answer to this one.
        MuestraSubNP->Codigo.clear();
        MuestraModal(MuestraSubNP.get());
        return MuestraSubNP->Codigo;
    }
    MuestraTablas->Tipo = Tipo;
    MuestraTablas->Codigo.clear();
    MuestraModal(MuestraTablas.get());
    return MuestraTablas->Codigo;
});

} // namespace
