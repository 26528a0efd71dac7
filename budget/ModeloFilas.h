#pragma once
// A read-only grid model over a few rows read at once (the lines of one
// project, the entries of its lines): shown columns plus a hidden key per row.
#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

class TModeloFilas : public QAbstractTableModel {
    Q_OBJECT
public:
    TModeloFilas(const QStringList& titulos, QList<int> derecha, QObject* parent = nullptr);
    void Pon(QList<QStringList> filas, QStringList claves);
    QString Clave(int fila) const { return fila >= 0 && fila < claves_.size() ? claves_[fila] : QString(); }
    QString Valor(int fila, int columna) const { return filas_.value(fila).value(columna); }
    // The row of a key, -1 when absent.
    int Fila(const QString& clave) const { return claves_.indexOf(clave); }

    int rowCount(const QModelIndex& = {}) const override { return filas_.size(); }
    int columnCount(const QModelIndex& = {}) const override { return titulos_.size(); }
    QVariant data(const QModelIndex& i, int role) const override;
    QVariant headerData(int s, Qt::Orientation o, int role) const override;

private:
    QStringList titulos_;
    QList<int> derecha_;
    QList<QStringList> filas_;
    QStringList claves_;
};
