/*
 * Serves rows of ready-made text to Qt views: Pon swaps in the whole content at once, and data and
 * headerData answer the view from it.
 */
#include "budget/ModeloFilas.h"

TModeloFilas::TModeloFilas(const QStringList& titulos, QList<int> derecha, QObject* parent)
    : QAbstractTableModel(parent), titulos_(titulos), derecha_(std::move(derecha))
{
}

void TModeloFilas::Pon(QList<QStringList> filas, QStringList claves)
{
    // The reset brackets the swap of both lists, so views drop their old indexes; row n of filas
    // must match claves[n].
    beginResetModel();
    filas_ = std::move(filas);
    claves_ = std::move(claves);
    endResetModel();
}

QVariant TModeloFilas::data(const QModelIndex& i, int role) const
{
    if (!i.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return Valor(i.row(), i.column());
    if (role == Qt::TextAlignmentRole && derecha_.contains(i.column()))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TModeloFilas::headerData(int s, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole)
        return titulos_.value(s);
    return {};
}
