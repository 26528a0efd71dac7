#pragma once
// A read-only model over a few rows held in memory: the short lists
// (opening entries, equivalences, a project's lines and entries) that need
// their total or their rows by number, not paging. Rows come from one query
// or are put as read elsewhere; stored columns need not all be shown (the
// key of a row usually is not).
#include <QAbstractTableModel>
#include <QList>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/values/Importe.h"

class QDialog;
class QLabel;
class QVBoxLayout;
class QPushButton;
class QTableView;

namespace db {
class Query;
}

class TModeloConsulta : public QAbstractTableModel {
    Q_OBJECT
public:
    // `vistas`: the shown columns, each (stored column, title).
    TModeloConsulta(QList<QPair<QString, QString>> vistas, QObject* parent = nullptr);

    // Runs `q` (bound, not opened) and keeps the stored text of `columnas`.
    void Carga(db::Query& q, const QStringList& columnas);
    // Rows read elsewhere, each holding the values of `columnas` in order.
    void Pon(const QStringList& columnas, std::vector<QStringList> filas);

    // A stored column of a row; "" out of range.
    QString Valor(int fila, const QString& columna) const;
    // What the grid shows in shown column `columna` of a row.
    QString Texto(int fila, int columna) const;
    // The exact sum of an amount column over every row.
    Importe Suma(const QString& columna) const;
    // The row whose `columna` holds `valor`; -1 when none.
    int FilaDe(const QString& columna, const QString& valor) const;

    // How a shown column is displayed (empty: as stored), and which align right.
    std::function<QString(const QString& columna, const QString& valor)> Formato;
    QSet<QString> Derecha;

    int rowCount(const QModelIndex& = {}) const override;
    int columnCount(const QModelIndex& = {}) const override;
    QVariant data(const QModelIndex& i, int role) const override;
    QVariant headerData(int s, Qt::Orientation o, int role) const override;

private:
    QList<QPair<QString, QString>> vistas_;
    QStringList columnas_;
    std::vector<QStringList> filas_;
};

// The grid of a list of journal entries as the closed-budget lists show it:
// "Ejercicio", "Partida" (display form), "Descripción", "Importe".
TModeloConsulta* ModeloListaAsientos(QObject* parent);
// A list's grid over `modelo` (the description column takes the width) with
// the label of its total beneath, added to `raiz`.
QTableView* RejillaConTotal(QDialog* d, QVBoxLayout* raiz, TModeloConsulta* modelo, QLabel*& total);
// The row a command acts on: the current one, the first when none is
// current; -1 on an empty grid.
int FilaElegida(const QTableView* rejilla);
// Stands the grid on row `fila`, kept within its rows; nothing on an empty grid.
void SituaFila(QTableView* rejilla, int fila);
// A picker's window body: the grid over `modelo` and the buttons "&Aceptar"
// and "&Cancelar"; Aceptar and a double click run `acepta`, Cancelar rejects.
QTableView* CuerpoEleccion(QDialog* d, TModeloConsulta* modelo, QPushButton*& aceptar, QPushButton*& cancelar,
                           std::function<void()> acepta);
