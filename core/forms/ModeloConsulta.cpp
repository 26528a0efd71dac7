/*
 * Keeps a short list of rows in memory as stored text and serves it to a grid, with helpers that
 * build and position such grids. Carga reads a query and hands its rows to Pon, the one place that
 * replaces them. Stored columns are found by name and shown ones by position in vistas_, so a row
 * can carry a key the grid does not show. Formato changes only the displayed text; searches and
 * sums work on the stored text.
 */
#include "core/forms/ModeloConsulta.h"

#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "core/forms/ModeloTabla.h"
#include "platform/db/Query.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

TModeloConsulta::TModeloConsulta(QList<QPair<QString, QString>> vistas, QObject* parent)
    : QAbstractTableModel(parent), vistas_(std::move(vistas))
{
}

void TModeloConsulta::Carga(db::Query& q, const QStringList& columnas)
{
    // Rows gather in a local list and reach the model only when reading is complete, so an error
    // raised midway leaves the previous rows in place.
    std::vector<QStringList> filas;
    for (q.open(); !q.eof(); q.next()) {
        QStringList f;
        f.reserve(columnas.size());
        for (const QString& c : columnas)
            f << (q.isNull(c) ? QString() : q.asString(c));
        filas.push_back(std::move(f));
    }
    q.close();
    Pon(columnas, std::move(filas));
}

// Each row needs as many values as `columnas`: Valor checks the row number and the column name,
// not the length of the row.
void TModeloConsulta::Pon(const QStringList& columnas, std::vector<QStringList> filas)
{
    beginResetModel();
    columnas_ = columnas;
    filas_ = std::move(filas);
    endResetModel();
}

QString TModeloConsulta::Valor(int fila, const QString& columna) const
{
    const int c = columnas_.indexOf(columna);
    if (fila < 0 || fila >= int(filas_.size()) || c < 0)
        return {};
    return filas_[fila][c];
}

int TModeloConsulta::FilaDe(const QString& columna, const QString& valor) const
{
    const int c = columnas_.indexOf(columna);
    if (c < 0)
        return -1;
    // Both sides are trimmed, so "12 " matches "12"; with duplicates the first row wins.
    for (int i = 0; i < int(filas_.size()); ++i)
        if (filas_[i][c].trimmed() == valor.trimmed())
            return i;
    return -1;
}

// A valid parent is a cell, and the cells of a flat table have no children, hence 0.
int TModeloConsulta::rowCount(const QModelIndex& p) const { return p.isValid() ? 0 : int(filas_.size()); }

int TModeloConsulta::columnCount(const QModelIndex& p) const { return p.isValid() ? 0 : int(vistas_.size()); }

QString TModeloConsulta::Texto(int fila, int columna) const
{
    if (columna < 0 || columna >= vistas_.size())
        return {};
    // `columna` counts shown columns; vistas_ turns it into the stored name that Valor and Formato
    // expect.
    const QString& c = vistas_[columna].first;
    const QString v = Valor(fila, c);
    return Formato ? Formato(c, v) : v;
}

QVariant TModeloConsulta::data(const QModelIndex& i, int role) const
{
    if (!i.isValid() || i.column() >= vistas_.size())
        return {};
    if (role == Qt::TextAlignmentRole)
        return int((Derecha.contains(vistas_[i.column()].first) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    return Texto(i.row(), i.column());
}

QVariant TModeloConsulta::headerData(int s, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && s >= 0 && s < vistas_.size())
        return vistas_[s].second;
    // Row headers fall through to Qt's default, which numbers them from 1.
    return QAbstractTableModel::headerData(s, o, role);
}

Importe TModeloConsulta::Suma(const QString& columna) const
{
    Importe total;
    for (int i = 0; i < int(filas_.size()); ++i)
        total += Importe::desdeTexto(Valor(i, columna));
    return total;
}

TModeloConsulta* ModeloListaAsientos(QObject* parent)
{
    auto* m = new TModeloConsulta({{"EJERCICIO", "Ejercicio"},
                                {"PARTIDA", "Partida"},
                                {"DESCRIPCION", "Descripción"},
                                {"IMPORTEA", "Importe"}},
                               parent);
    m->Derecha = {QStringLiteral("IMPORTEA")};
    m->Formato = [](const QString& c, const QString& v) {
        if (c == QLatin1String("PARTIDA"))
            return FormatoPartida(v);
        if (c == QLatin1String("IMPORTEA"))
            return Importe::desdeTexto(v).formato();
        return v;
    };
    return m;
}

int FilaElegida(const QTableView* rejilla)
{
    if (rejilla->model()->rowCount() == 0)
        return -1;
    // With no current cell row() is -1, and max turns that into the first row.
    return std::max(0, rejilla->currentIndex().row());
}

void SituaFila(QTableView* rejilla, int fila)
{
    const int n = rejilla->model()->rowCount();
    // With 5 rows, asking for row 5 stands on row 4, and -1 on row 0. The test for n above 0 also
    // keeps the upper bound from being -1.
    if (n > 0)
        rejilla->setCurrentIndex(rejilla->model()->index(qBound(0, fila, n - 1), 0));
}

QTableView* CuerpoEleccion(QDialog* d, TModeloConsulta* modelo, QPushButton*& aceptar, QPushButton*& cancelar,
                           std::function<void()> acepta)
{
    auto* raiz = new QVBoxLayout(d);
    auto* rejilla = new QTableView(d);
    PreparaRejilla(rejilla, modelo);
    raiz->addWidget(rejilla, 1);
    // FilaBotones receives the addresses of the caller's pointers, so the connections below must
    // come after it.
    raiz->addLayout(FilaBotones(d, {}, {{&aceptar, QStringLiteral("&Aceptar")}, {&cancelar, QStringLiteral("&Cancelar")}}));
    // Accepting does not close the dialog here; `acepta` has to do that itself.
    QObject::connect(aceptar, &QPushButton::clicked, d, Protegido(acepta));
    QObject::connect(rejilla, &QTableView::doubleClicked, d, Protegido(acepta));
    QObject::connect(cancelar, &QPushButton::clicked, d, &QDialog::reject);
    return rejilla;
}

QTableView* RejillaConTotal(QDialog* d, QVBoxLayout* raiz, TModeloConsulta* modelo, QLabel*& total)
{
    auto* rejilla = new QTableView(d);
    PreparaRejilla(rejilla, modelo);
    rejilla->horizontalHeader()->setStretchLastSection(false);
    // Section 2 is the description in ModeloListaAsientos; another model needs its wide column in
    // third place. The last section's stretch is turned off so that it does not share the spare
    // width.
    rejilla->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    raiz->addWidget(rejilla, 1);
    auto* pie = new QHBoxLayout;
    pie->addStretch(1);
    // Handed back without text; the caller fills in the total.
    total = new QLabel(d);
    pie->addWidget(total);
    raiz->addLayout(pie);
    return rejilla;
}
