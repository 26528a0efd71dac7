#pragma once
// A read-only table model over a query of a year table in name order that
// fetches rows a page at a time: a list of 20,000 third parties shows its
// first page without reading the rest, and a search by name or code answers
// with a count on the name index instead of a walk.
#include <QAbstractTableModel>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

class TModeloTabla : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TModeloTabla(QObject* parent = nullptr);

    // The table (a fixed name of the program, never user text), its columns
    // (the first is the key) with their titles, and the name column that
    // orders the rows (Spanish order, ties by key). Optional condition with
    // its bound values narrows the rows.
    void Abre(const QString& carpeta, const QString& tabla, const QStringList& columnas,
              const QStringList& titulos, const QString& columnaOrden,
              const QString& condicion = {}, const QStringList& valores = {});
    void Cierra();
    // Re-reads the count and drops the cached pages.
    void Recarga();

    // The row of the first name at or after `texto` (type-ahead); -1 when empty.
    int FilaNombre(const QString& texto) const;
    // The row of key `clave`; -1 when absent.
    int FilaClave(const QString& clave) const;
    // A column of a row as stored.
    QString Valor(int fila, int columna) const;

    int rowCount(const QModelIndex& = {}) const override;
    int columnCount(const QModelIndex& = {}) const override;
    QVariant data(const QModelIndex& i, int role) const override;
    QVariant headerData(int s, Qt::Orientation o, int role) const override;

    static constexpr int Pagina = 128;

    // How a column is shown (empty: as stored) and which columns align right.
    std::function<QString(int columna, const QString& valor)> Formato;
    std::vector<int> ColumnasDerecha;

private:
    const std::vector<QStringList>& pagina(int n) const;
    QString desde() const;   // "FROM T [WHERE ...]"
    int cuenta(const QString& extra, const QStringList& valores) const;

    QString carpeta_, tabla_, orden_, condicion_;
    QStringList columnas_, titulos_, valores_;
    int filas_ = 0;
    mutable std::map<int, std::vector<QStringList>> paginas_;
};

class QHBoxLayout;
class QPushButton;
class QTableView;
class QWidget;

// The grid of a list: read-only, whole-row selection, one row at a time,
// rows of 20 pixels, no row header, over `modelo`.
void PreparaRejilla(QTableView* rejilla, QAbstractItemModel* modelo);
// A row of new buttons (autoDefault off: Enter belongs to the key filter):
// those of `izquierda`, a stretch, those of `derecha`. Each pointer gets its button.
QHBoxLayout* FilaBotones(QWidget* padre, const QList<QPair<QPushButton**, QString>>& izquierda,
                         const QList<QPair<QPushButton**, QString>>& derecha);
