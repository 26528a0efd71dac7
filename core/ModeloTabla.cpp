#include "core/ModeloTabla.h"

#include "platform/db/Query.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

TModeloTabla::TModeloTabla(QObject* parent) : QAbstractTableModel(parent) {}

void TModeloTabla::Abre(const QString& carpeta, const QString& tabla, const QStringList& columnas,
                        const QStringList& titulos, const QString& columnaOrden,
                        const QString& condicion, const QStringList& valores)
{
    beginResetModel();
    carpeta_ = carpeta;
    tabla_ = tabla;
    columnas_ = columnas;
    titulos_ = titulos;
    orden_ = columnaOrden;
    condicion_ = condicion;
    valores_ = valores;
    paginas_.clear();
    filas_ = cuenta({}, {});
    endResetModel();
}

void TModeloTabla::Cierra()
{
    beginResetModel();
    tabla_.clear();
    paginas_.clear();
    filas_ = 0;
    endResetModel();
}

void TModeloTabla::Recarga()
{
    if (tabla_.isEmpty())
        return;
    beginResetModel();
    paginas_.clear();
    filas_ = cuenta({}, {});
    endResetModel();
}

QString TModeloTabla::desde() const
{
    QString s = QStringLiteral(" FROM ") + tabla_;
    if (!condicion_.isEmpty())
        s += QStringLiteral(" WHERE (") + condicion_ + QLatin1Char(')');
    return s;
}

int TModeloTabla::cuenta(const QString& extra, const QStringList& valores) const
{
    if (tabla_.isEmpty())
        return 0;
    QString sql = QStringLiteral("SELECT COUNT(*)") + desde();
    if (!extra.isEmpty())
        sql += (condicion_.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + extra;
    db::Query q(carpeta_, sql);
    for (const QString& v : valores_)
        q.addBind(v);
    for (const QString& v : valores)
        q.addBind(v);
    q.open();
    return q.eof() ? 0 : int(q.asInteger(0));
}

int TModeloTabla::FilaNombre(const QString& texto) const
{
    if (filas_ == 0)
        return -1;
    const int n = cuenta(QLatin1Char('(') + orden_ + QStringLiteral(") COLLATE ES_CI < ?"), {texto});
    return qMin(n, filas_ - 1);
}

int TModeloTabla::FilaClave(const QString& clave) const
{
    if (tabla_.isEmpty())
        return -1;
    const QString& k = columnas_.first();
    db::Query q(carpeta_, QStringLiteral("SELECT %1%2%3 %4 = ?")
                              .arg(orden_, desde(), condicion_.isEmpty() ? QStringLiteral(" WHERE") : QStringLiteral(" AND"), k));
    for (const QString& v : valores_)
        q.addBind(v);
    q.addBind(clave);
    q.open();
    if (q.eof())
        return -1;
    const QString nombre = q.asString(0);
    return cuenta(QStringLiteral("((%1) COLLATE ES_CI < ? OR ((%1) COLLATE ES_CI = ? AND %2 < ?))").arg(orden_, k),
                  {nombre, nombre, clave});
}

const std::vector<QStringList>& TModeloTabla::pagina(int n) const
{
    auto it = paginas_.find(n);
    if (it != paginas_.end())
        return it->second;
    // Few pages are kept: a long scroll does not end up holding the table.
    if (paginas_.size() > 64)
        paginas_.clear();
    std::vector<QStringList> filas;
    db::Query q(carpeta_, QStringLiteral("SELECT %1%2 ORDER BY (%3) COLLATE ES_CI, %4 LIMIT ? OFFSET ?")
                              .arg(columnas_.join(QStringLiteral(", ")), desde(), orden_, columnas_.first()));
    for (const QString& v : valores_)
        q.addBind(v);
    q.addBind(Pagina);
    q.addBind(n * Pagina);
    for (q.open(); !q.eof(); q.next()) {
        QStringList f;
        for (int c = 0; c < columnas_.size(); ++c)
            f << q.asString(c);
        filas.push_back(std::move(f));
    }
    return paginas_.emplace(n, std::move(filas)).first->second;
}

QString TModeloTabla::Valor(int fila, int columna) const
{
    if (fila < 0 || fila >= filas_ || columna < 0 || columna >= columnas_.size())
        return {};
    const auto& p = pagina(fila / Pagina);
    const size_t i = size_t(fila % Pagina);
    return i < p.size() ? p[i][columna] : QString();
}

int TModeloTabla::rowCount(const QModelIndex& p) const { return p.isValid() ? 0 : filas_; }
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
