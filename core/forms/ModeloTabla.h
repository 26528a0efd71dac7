#pragma once
// A read-only table model over a query of a year table in name order that
// holds a window of the rows, read by key (name, code) on the name index a
// page at a time: a list of 200,000 third parties shows its first page
// without reading the rest, and a search by name or code seeks its row and
// reads the window around it, whatever its place in the table. Rows are
// numbered within the window: it grows at its end as the grid scrolls
// (fetchMore) and at its start when the grid reaches its first rows
// (PreparaRejilla), and beyond `Ventana` rows the grid has it let go of
// those furthest from the shown ones (Acota), so that a walk through the
// whole table holds a bounded window; a small table is held whole.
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
    // Re-reads the rows of the window and those after it as far as it went.
    void Recarga();

    // The row of the first name at or after `texto` (type-ahead), the last
    // row when none; -1 when empty. The window moves to it when it lies outside.
    int FilaNombre(const QString& texto);
    // The row of key `clave`; -1 when absent. The window moves to it when it lies outside.
    int FilaClave(const QString& clave);
    // A column of a row as stored.
    QString Valor(int fila, int columna) const;

    // Rows before the window's first, and reading a page of them (the rows
    // read, numbered from 0, push the others down).
    bool HayAntes() const { return antes_; }
    int LeeAntes();
    // The window moved to the first or to the last rows of the table.
    void AlPrincipio();
    void AlFinal();

    int rowCount(const QModelIndex& = {}) const override;
    int columnCount(const QModelIndex& = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& i, int role) const override;
    QVariant headerData(int s, Qt::Orientation o, int role) const override;

    static constexpr int Pagina = 128;
    // The most rows the window holds.
    static constexpr int Ventana = 4096;

    // The row the user chose (the grid's selected row), kept whole by key:
    // when the window lets go of it the list still acts on it, and when the
    // window reads it again FilaAncla finds it (-1 while outside the window).
    // Reading the window anew keeps it; Abre and Cierra forget it.
    void Ancla(int fila);
    void SueltaAncla();
    bool HayAncla() const { return hayAncla_; }
    int FilaAncla() const;
    // A column of the chosen row, inside the window or not; "" when none is chosen.
    QString ValorAncla(int columna) const;
    // Past `Ventana` rows, lets go of those furthest from the shown rows
    // `arriba`..`abajo`; the number let go before them.
    int Acota(int arriba, int abajo);
    // While the model changes its rows (the grid's selection moved by Qt then is not the user's).
    bool Cambiando() const { return cambiando_ > 0; }

    // How a column is shown (empty: as stored) and which columns align right.
    std::function<QString(int columna, const QString& valor)> Formato;
    std::vector<int> ColumnasDerecha;

private:
    using Fila = QStringList;   // the columns, then the order value
    // Rows after (`hacia` > 0) or before (< 0) the key (orden, clave), or
    // from one end of the table when `desde` is null; `incluida` takes the
    // key's own row. At most `n` rows, in list order; `mas` tells whether others follow.
    std::vector<Fila> lee(const Fila* desde, int hacia, bool incluida, int n, bool& mas) const;
    // The window around the row of key (orden, clave): a few rows before it and a page from it.
    int situaEn(const Fila& f);
    void ReleeVentana(const std::function<void()>& lectura);
    int buscaEnVentana(const QString& clave) const;
    // The row of key `clave` in the table, wherever it lies; false when absent.
    bool leeClave(const QString& clave, Fila& f) const;
    QString desde() const;   // "FROM T [WHERE ...]"

    QString carpeta_, tabla_, orden_, condicion_;
    QStringList columnas_, titulos_, valores_;
    std::vector<Fila> filas_;
    bool antes_ = false, despues_ = false;
    Fila ancla_;
    bool hayAncla_ = false;
    int cambiando_ = 0;
    void suelta(int primera, int n);
    void refrescaAncla();
};

class QHBoxLayout;
class QPushButton;
class QTableView;
class QWidget;

// The grid of a list: read-only, whole-row selection, one row at a time,
// rows of 20 pixels, no row header, over `modelo`. Over a TModeloTabla it
// reads the rows before the window as its first rows come into view, stays
// on what it showed when the window lets go of rows before them, keeps the
// row the user selected as the model's anchor (shown selected whenever the
// window holds it, no other row shown in its place), and Ctrl+Home /
// Ctrl+End go to the first / last row of the table.
void PreparaRejilla(QTableView* rejilla, QAbstractItemModel* modelo);
// A row of new buttons (autoDefault off: Enter belongs to the key filter):
// those of `izquierda`, a stretch, those of `derecha`. Each pointer gets its button.
// The row a list acts on is the one chosen: true when there is one; on a
// list with rows but none chosen it says so ("No hay ninguna fila
// seleccionada.") and is false; on an empty list false without a word.
bool HayFilaElegida(const TModeloTabla* modelo);
// A question before a deletion followed by what it deletes: "texto\ncódigo nombre".
QString PreguntaBorrado(const QString& texto, const QString& codigo, const QString& nombre);
QHBoxLayout* FilaBotones(QWidget* padre, const QList<QPair<QPushButton**, QString>>& izquierda,
                         const QList<QPair<QPushButton**, QString>>& derecha);
