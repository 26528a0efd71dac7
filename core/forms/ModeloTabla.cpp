#include "core/forms/ModeloTabla.h"

#include "core/services/Mensajes.h"
#include "platform/db/Query.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <memory>

namespace {

// A table this small is held whole when it opens.
constexpr int kEntera = 512;

// Ctrl+Home and Ctrl+End move the window to the table's ends and the grid
// to its first or last row.
class TeclasVentana : public QObject {
public:
    TeclasVentana(QObject* padre, TModeloTabla* m) : QObject(padre), m_(m) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            auto* v = qobject_cast<QTableView*>(o);
            const bool inicio = k->key() == Qt::Key_Home, fin = k->key() == Qt::Key_End;
            if (v && (k->modifiers() & Qt::ControlModifier) && (inicio || fin)) {
                if (inicio)
                    m_->AlPrincipio();
                else
                    m_->AlFinal();
                if (m_->rowCount() > 0) {
                    const QModelIndex i = m_->index(inicio ? 0 : m_->rowCount() - 1, std::max(0, v->currentIndex().column()));
                    v->setCurrentIndex(i);
                    v->scrollTo(i);
                }
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    TModeloTabla* m_;
};

// Marks the model as changing its rows for as long as it lives.
struct Cambio {
    explicit Cambio(int& n) : n_(n) { ++n_; }
    ~Cambio() { --n_; }
    int& n_;
};

} // namespace

TModeloTabla::TModeloTabla(QObject* parent) : QAbstractTableModel(parent) {}

void TModeloTabla::Abre(const QString& carpeta, const QString& tabla, const QStringList& columnas,
                        const QStringList& titulos, const QString& columnaOrden,
                        const QString& condicion, const QStringList& valores)
{
    Cambio c(cambiando_);
    beginResetModel();
    carpeta_ = carpeta;
    tabla_ = tabla;
    columnas_ = columnas;
    titulos_ = titulos;
    orden_ = columnaOrden;
    condicion_ = condicion;
    valores_ = valores;
    filas_.clear();
    antes_ = despues_ = false;
    hayAncla_ = false;
    ancla_.clear();
    try {
        filas_ = lee(nullptr, 1, false, kEntera, despues_);
    } catch (...) {
        tabla_.clear();
        endResetModel();
        throw;
    }
    endResetModel();
}

void TModeloTabla::Cierra()
{
    Cambio c(cambiando_);
    beginResetModel();
    tabla_.clear();
    filas_.clear();
    hayAncla_ = false;
    ancla_.clear();
    antes_ = despues_ = false;
    endResetModel();
}

void TModeloTabla::Recarga()
{
    if (tabla_.isEmpty())
        return;
    const bool desdeElPrincipio = !antes_ || filas_.empty();
    const Fila primera = filas_.empty() ? Fila() : filas_.front();
    const int n = std::min(std::max(int(filas_.size()), kEntera), int(Ventana));
    ReleeVentana([&] {
        if (desdeElPrincipio) {
            antes_ = false;
            filas_ = lee(nullptr, 1, false, n, despues_);
        } else {
            filas_ = lee(&primera, 1, true, n, despues_);
            bool mas = false;
            antes_ = !lee(&primera, -1, false, 1, mas).empty();
        }
    });
}

// The window read anew, the chosen row kept; a failed read leaves it
// empty, the reset ended.
void TModeloTabla::ReleeVentana(const std::function<void()>& lectura)
{
    Cambio c(cambiando_);
    beginResetModel();
    try {
        lectura();
        // A chosen row outside the window is read again: gone, none is chosen.
        if (hayAncla_ && FilaAncla() < 0) {
            Fila f;
            if (leeClave(ancla_.first(), f))
                ancla_ = std::move(f);
            else
                SueltaAncla();
        }
    } catch (...) {
        filas_.clear();
        antes_ = despues_ = false;
        endResetModel();
        throw;
    }
    refrescaAncla();
    endResetModel();
}

QString TModeloTabla::desde() const
{
    QString s = QStringLiteral(" FROM ") + tabla_;
    if (!condicion_.isEmpty())
        s += QStringLiteral(" WHERE (") + condicion_ + QLatin1Char(')');
    return s;
}

std::vector<TModeloTabla::Fila> TModeloTabla::lee(const Fila* desdeFila, int hacia, bool incluida, int n,
                                                   bool& mas) const
{
    std::vector<Fila> filas;
    mas = false;
    if (tabla_.isEmpty() || n <= 0)
        return filas;
    // The order is (name in Spanish order, key): the name index holds both,
    // so a seek and a walk of `n` entries read a page anywhere in the table.
    const QString orden = QStringLiteral("(%1) COLLATE ES_CI").arg(orden_);
    const QString clave = QStringLiteral("(%1)").arg(columnas_.first());
    QString sql = QStringLiteral("SELECT %1, %2%3").arg(columnas_.join(QStringLiteral(", ")), orden_, desde());
    if (desdeFila) {
        // The bound on the name alone is what the planner seeks the index
        // with; the pair settles the ties.
        const char* op = hacia > 0 ? (incluida ? ">=" : ">") : (incluida ? "<=" : "<");
        sql += (condicion_.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND "))
            + QStringLiteral("%1 %4 ? AND (%1, %2) %3 (?, ?)")
                  .arg(orden, clave, QLatin1String(op), QLatin1String(hacia > 0 ? ">=" : "<="));
    }
    const QString sentido = hacia > 0 ? QString() : QStringLiteral(" DESC");
    sql += QStringLiteral(" ORDER BY %1%3, %2%3 LIMIT ?").arg(orden, clave, sentido);
    db::Query q(carpeta_, sql);
    for (const QString& v : valores_)
        q.addBind(v);
    if (desdeFila) {
        q.addBind(desdeFila->last());
        q.addBind(desdeFila->last());
        q.addBind(desdeFila->first());
    }
    q.addBind(n + 1);
    const int columnas = int(columnas_.size()) + 1;
    for (q.open(); !q.eof(); q.next()) {
        if (int(filas.size()) == n) {
            mas = true;
            break;
        }
        Fila f;
        f.reserve(columnas);
        for (int c = 0; c < columnas; ++c)
            f << q.asString(c);
        filas.push_back(std::move(f));
    }
    if (hacia < 0)
        std::reverse(filas.begin(), filas.end());
    return filas;
}

bool TModeloTabla::canFetchMore(const QModelIndex& p) const { return !p.isValid() && despues_ && !filas_.empty(); }

void TModeloTabla::fetchMore(const QModelIndex& p)
{
    if (!canFetchMore(p))
        return;
    bool mas = false;
    std::vector<Fila> nuevas = lee(&filas_.back(), 1, false, Pagina, mas);
    despues_ = mas;
    if (nuevas.empty())
        return;
    const int n = int(filas_.size());
    Cambio c(cambiando_);
    beginInsertRows({}, n, n + int(nuevas.size()) - 1);
    for (Fila& f : nuevas)
        filas_.push_back(std::move(f));
    refrescaAncla();
    endInsertRows();
}

int TModeloTabla::Acota(int arriba, int abajo)
{
    // The rows furthest from the shown ones go, read again by key if wanted.
    const int n = int(filas_.size()), sobran = n - Ventana, margen = Pagina / 4;
    if (sobran <= 0)
        return 0;
    if (arriba - sobran >= margen) {
        suelta(0, sobran);
        antes_ = true;
        return sobran;
    }
    if (n - sobran - abajo > margen) {
        suelta(n - sobran, sobran);
        despues_ = true;
    }
    return 0;
}

void TModeloTabla::suelta(int primera, int n)
{
    Cambio c(cambiando_);
    beginRemoveRows({}, primera, primera + n - 1);
    filas_.erase(filas_.begin() + primera, filas_.begin() + primera + n);
    endRemoveRows();
}

int TModeloTabla::LeeAntes()
{
    if (!antes_ || filas_.empty())
        return 0;
    bool mas = false;
    std::vector<Fila> nuevas = lee(&filas_.front(), -1, false, Pagina, mas);
    antes_ = mas;
    if (nuevas.empty())
        return 0;
    Cambio c(cambiando_);
    beginInsertRows({}, 0, int(nuevas.size()) - 1);
    filas_.insert(filas_.begin(), std::make_move_iterator(nuevas.begin()), std::make_move_iterator(nuevas.end()));
    refrescaAncla();
    endInsertRows();
    return int(nuevas.size());
}

void TModeloTabla::AlPrincipio()
{
    if (!antes_)
        return;
    ReleeVentana([this] {
        antes_ = false;
        filas_ = lee(nullptr, 1, false, Pagina, despues_);
    });
}

void TModeloTabla::AlFinal()
{
    if (!despues_)
        return;
    ReleeVentana([this] {
        despues_ = false;
        filas_ = lee(nullptr, -1, false, Pagina, antes_);
    });
}

void TModeloTabla::Ancla(int fila)
{
    hayAncla_ = fila >= 0 && fila < int(filas_.size());
    ancla_ = hayAncla_ ? filas_[size_t(fila)] : Fila();
}

void TModeloTabla::SueltaAncla()
{
    hayAncla_ = false;
    ancla_.clear();
}

int TModeloTabla::FilaAncla() const { return hayAncla_ ? buscaEnVentana(ancla_.first()) : -1; }

QString TModeloTabla::ValorAncla(int columna) const
{
    if (!hayAncla_ || columna < 0 || columna >= columnas_.size())
        return {};
    return ancla_[columna];
}

// The chosen row as the window read it last.
void TModeloTabla::refrescaAncla()
{
    const int f = FilaAncla();
    if (f >= 0)
        ancla_ = filas_[size_t(f)];
}

int TModeloTabla::buscaEnVentana(const QString& clave) const
{
    for (size_t i = 0; i < filas_.size(); ++i)
        if (filas_[i].first() == clave)
            return int(i);
    return -1;
}

int TModeloTabla::situaEn(const Fila& f)
{
    ReleeVentana([&] {
        filas_ = lee(&f, -1, false, Pagina / 4, antes_);
        std::vector<Fila> siguientes = lee(&f, 1, true, Pagina, despues_);
        for (Fila& s : siguientes)
            filas_.push_back(std::move(s));
    });
    return buscaEnVentana(f.first());
}

int TModeloTabla::FilaNombre(const QString& texto)
{
    if (tabla_.isEmpty() || filas_.empty())
        return -1;
    // The first name at or after the text: one seek on the name index.
    QString sql = QStringLiteral("SELECT %1, %2%3").arg(columnas_.join(QStringLiteral(", ")), orden_, desde());
    sql += (condicion_.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND "))
        + QStringLiteral("(%1) COLLATE ES_CI >= ? ORDER BY (%1) COLLATE ES_CI, (%2) LIMIT 1").arg(orden_, columnas_.first());
    db::Query q(carpeta_, sql);
    for (const QString& v : valores_)
        q.addBind(v);
    q.addBind(texto);
    q.open();
    if (q.eof()) {
        // Past the last name: the last row.
        AlFinal();
        return int(filas_.size()) - 1;
    }
    Fila f;
    for (int c = 0; c <= columnas_.size(); ++c)
        f << q.asString(c);
    q.close();
    const int enVentana = buscaEnVentana(f.first());
    return enVentana >= 0 ? enVentana : situaEn(f);
}

bool TModeloTabla::leeClave(const QString& clave, Fila& f) const
{
    QString sql = QStringLiteral("SELECT %1, %2%3").arg(columnas_.join(QStringLiteral(", ")), orden_, desde());
    sql += (condicion_.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND "))
        + QStringLiteral("(%1) = ?").arg(columnas_.first());
    db::Query q(carpeta_, sql);
    for (const QString& v : valores_)
        q.addBind(v);
    q.addBind(clave);
    q.open();
    if (q.eof())
        return false;
    f.clear();
    for (int c = 0; c <= columnas_.size(); ++c)
        f << q.asString(c);
    return true;
}

int TModeloTabla::FilaClave(const QString& clave)
{
    if (tabla_.isEmpty())
        return -1;
    const int enVentana = buscaEnVentana(clave);
    if (enVentana >= 0)
        return enVentana;
    Fila f;
    return leeClave(clave, f) ? situaEn(f) : -1;
}

QString TModeloTabla::Valor(int fila, int columna) const
{
    if (fila < 0 || fila >= int(filas_.size()) || columna < 0 || columna >= columnas_.size())
        return {};
    return filas_[size_t(fila)][columna];
}

int TModeloTabla::rowCount(const QModelIndex& p) const { return p.isValid() ? 0 : int(filas_.size()); }
int TModeloTabla::columnCount(const QModelIndex& p) const { return p.isValid() ? 0 : int(columnas_.size()); }

QVariant TModeloTabla::data(const QModelIndex& i, int role) const
{
    if (!i.isValid())
        return {};
    if (role == Qt::TextAlignmentRole) {
        for (int c : ColumnasDerecha)
            if (c == i.column())
                return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    const QString v = Valor(i.row(), i.column());
    return Formato ? Formato(i.column(), v) : v;
}

QVariant TModeloTabla::headerData(int s, Qt::Orientation o, int role) const
{
    if (role == Qt::DisplayRole && o == Qt::Horizontal && s >= 0 && s < titulos_.size())
        return titulos_[s];
    return QAbstractTableModel::headerData(s, o, role);
}

namespace {

// How far the scroll bar moves for one row: a step when the grid scrolls by
// rows, the rows' own height when it scrolls by pixels.
int PasoDeFila(const QTableView* rejilla)
{
    return rejilla->verticalScrollMode() == QAbstractItemView::ScrollPerItem
               ? 1
               : rejilla->verticalHeader()->defaultSectionSize();
}

} // namespace

void PreparaRejilla(QTableView* rejilla, QAbstractItemModel* modelo)
{
    rejilla->setModel(modelo);
    rejilla->setSelectionBehavior(QAbstractItemView::SelectRows);
    rejilla->setSelectionMode(QAbstractItemView::SingleSelection);
    rejilla->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rejilla->verticalHeader()->hide();
    rejilla->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    rejilla->verticalHeader()->setDefaultSectionSize(20);
    rejilla->horizontalHeader()->setStretchLastSection(true);
    auto* m = qobject_cast<TModeloTabla*>(modelo);
    if (!m)
        return;
    // The rows before the window are read when its first rows come into
    // view or become current; the grid stays on what it showed.
    auto previas = [rejilla, m] {
        QScrollBar* barra = rejilla->verticalScrollBar();
        const int fila = rejilla->rowAt(0);
        const int actual = rejilla->currentIndex().row();
        if (!m->HayAntes() || ((fila < 0 || fila >= TModeloTabla::Pagina / 4) && (actual < 0 || actual >= TModeloTabla::Pagina / 4)))
            return;
        const int valor = barra->value();
        const int n = m->LeeAntes();
        const int paso = PasoDeFila(rejilla);
        barra->setValue(valor + n * paso);
    };
    QObject::connect(rejilla->verticalScrollBar(), &QScrollBar::valueChanged, rejilla, previas, Qt::QueuedConnection);
    QObject::connect(rejilla->selectionModel(), &QItemSelectionModel::currentRowChanged, rejilla, previas,
                     Qt::QueuedConnection);
    // Beyond its bound the window lets go of the rows furthest from the
    // shown ones, once the grid has settled; rows let go before them move
    // the grid up by as many, so that it shows the same rows.
    auto acota = [rejilla, m] {
        if (m->rowCount() <= TModeloTabla::Ventana)
            return;
        QScrollBar* barra = rejilla->verticalScrollBar();
        const int valor = barra->value();
        const int arriba = std::max(0, rejilla->rowAt(0));
        int abajo = rejilla->rowAt(rejilla->viewport()->height() - 1);
        if (abajo < 0)
            abajo = m->rowCount() - 1;
        const int n = m->Acota(arriba, abajo);
        const int paso = PasoDeFila(rejilla);
        if (n > 0)
            barra->setValue(std::max(0, valor - n * paso));
    };
    QObject::connect(rejilla->verticalScrollBar(), &QScrollBar::valueChanged, rejilla, acota, Qt::QueuedConnection);
    QObject::connect(m, &QAbstractItemModel::rowsInserted, rejilla, acota, Qt::QueuedConnection);
    // The row the user selects is the model's anchor; emptying the
    // selection (Ctrl+click) leaves none chosen. What Qt does to the
    // selection while the model changes its rows is not the user's.
    auto fijando = std::make_shared<bool>(false);
    QObject::connect(rejilla->selectionModel(), &QItemSelectionModel::selectionChanged, rejilla,
                     [rejilla, m, fijando] {
                         if (m->Cambiando() || *fijando)
                             return;
                         const QItemSelection s = rejilla->selectionModel()->selection();
                         if (s.isEmpty())
                             m->SueltaAncla();
                         else
                             m->Ancla(s.first().top());
                     });
    // After every change of the window's rows the grid shows the anchor
    // selected and current where the window holds it, and no row selected
    // or current where it does not: Qt moves the current row off rows let
    // go, and that row is not the one chosen. The grid does not scroll for it.
    auto sincroniza = [rejilla, m, fijando] {
        if (!m->HayAncla())
            return;
        QItemSelectionModel* s = rejilla->selectionModel();
        const int f = m->FilaAncla();
        const QModelIndex actual = rejilla->currentIndex();
        if (f >= 0 ? actual.row() == f && s->isRowSelected(f, {}) : !actual.isValid() && !s->hasSelection())
            return;
        int columna = actual.isValid() ? actual.column() : 0;
        while (columna + 1 < m->columnCount() && rejilla->isColumnHidden(columna))
            ++columna;
        *fijando = true;
        const bool desplaza = rejilla->hasAutoScroll();
        rejilla->setAutoScroll(false);
        if (f >= 0) {
            s->setCurrentIndex(m->index(f, columna), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        } else {
            s->clearSelection();
            s->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
        }
        rejilla->setAutoScroll(desplaza);
        *fijando = false;
    };
    QObject::connect(m, &QAbstractItemModel::rowsInserted, rejilla, sincroniza);
    QObject::connect(m, &QAbstractItemModel::rowsRemoved, rejilla, sincroniza);
    QObject::connect(m, &QAbstractItemModel::modelReset, rejilla, sincroniza);
    rejilla->installEventFilter(new TeclasVentana(rejilla, m));
}

bool HayFilaElegida(const TModeloTabla* modelo)
{
    if (modelo->HayAncla())
        return true;
    if (modelo->rowCount() > 0)
        MuestraMensaje(QStringLiteral("No hay ninguna fila seleccionada."), TipoInformacion, BotonAceptar);
    return false;
}

QString PreguntaBorrado(const QString& texto, const QString& codigo, const QString& nombre)
{
    return texto + QLatin1Char('\n') + QStringList{codigo.trimmed(), nombre.trimmed()}.join(QLatin1Char(' ')).trimmed();
}

QHBoxLayout* FilaBotones(QWidget* padre, const QList<QPair<QPushButton**, QString>>& izquierda,
                         const QList<QPair<QPushButton**, QString>>& derecha)
{
    auto* fila = new QHBoxLayout;
    auto pon = [&](const QList<QPair<QPushButton**, QString>>& botones) {
        for (const auto& [destino, texto] : botones) {
            *destino = new QPushButton(texto, padre);
            (*destino)->setAutoDefault(false);
            fila->addWidget(*destino);
        }
    };
    pon(izquierda);
    fila->addStretch(1);
    pon(derecha);
    return fila;
}
