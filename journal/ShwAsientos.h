#pragma once
// Unit ShwAsientos: the journal browser. Lists the entries of a set of
// operation codes (or the whole journal, "Diario General"), opens the entry
// form of each row's family to add or change it, deletes, completes the
// annex data of an entry and prints its documents, and narrows the list
// through the query generator.
//
// The rows are read lazily: a page of entry numbers at a time, by key in
// list order; the columns of a row are fetched a page at a time when shown.
//
// The entry forms join the dispatch from their own files
// (RegistraFormaAsiento, core/forms/RegistroFormas.h); the document routines and
// the closed-budget picker are the services declared below, set by their
// units. A configuration none of whose forms is registered is disabled.
#include "core/services/Comandos.h"
#include "core/services/Precreado.h"
#include "platform/db/Value.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QPushButton;
class QTableView;

// One condition of a consultation: an SQL fragment of the program with its
// bound values (what the user typed never becomes SQL text).
struct CondicionConsulta {
    QString fragmento;
    std::vector<db::Value> valores;
};

// The rows of ASIENTOS.DB under a condition, in date and entry order. Rows
// are fetched a page at a time by key (date, entry number) on the date
// index, or on the code and date index for a list of codes, each code read
// in order and merged, forwards or backwards: the first page and the last
// cost the same in any journal. The model holds a window of the list, rows
// numbered within it: it grows at its end as the grid scrolls (fetchMore)
// and at its start as the grid reaches its first rows (LeeAntes); Ctrl+End
// puts it on the last page and Ctrl+Home back on the first. Every entry is
// reachable from any window, in order, once each.
class TModeloAsientos : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TModeloAsientos(QObject* parent = nullptr);

    enum Columna { Fecha, Descripcion, ImporteCol, NumColumnas };

    // The rows matching every condition and, when `codigos` is not empty,
    // whose OPERACION is one of them; reads the first page. Under conditions
    // the journal is searched first, with a progress that can be cancelled:
    // false when it was, and the list is then as it was.
    bool Abre(const QString& carpeta, const std::vector<CondicionConsulta>& condiciones,
              const QStringList& codigos = {});
    // The same conditions again (after a dialog that may have written), with
    // at least as many rows fetched as before.
    void Reabre();
    void Cierra();
    bool Abierto() const { return abierto_; }

    int FilaRegistro(long long registro) const;   // -1 when absent or not fetched yet
    // The row of `registro`, fetching the rows up to it when it is further
    // on, or moving the window to it when it lies before; -1 when absent.
    int Alcanza(long long registro);
    // Fetches every row of the list.
    void LeeTodo();
    // Whether every row has been fetched (rowCount is then the list's count).
    bool Completo() const { return fin_ && !antes_; }
    // Rows before the window's first, and reading a page of them (numbered
    // from 0, they push the others down); the number read.
    bool HayAntes() const { return antes_; }
    int LeeAntes();
    // The window put on the list's first page, or on its last page read backwards.
    void AlPrincipio();
    void AlFinal();
    long long Registro(int fila) const;
    // A stored column of a row ("" when the row has none).
    QString Campo(int fila, const QString& columna) const;

    // The shown columns of a row.
    QString FechaFila(int fila) const;
    QString ImporteFila(int fila) const;

    int rowCount(const QModelIndex& = {}) const override;
    int columnCount(const QModelIndex& = {}) const override;
    QVariant data(const QModelIndex& i, int role) const override;
    QVariant headerData(int s, Qt::Orientation o, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    static constexpr int Pagina = 128;
    static const QStringList& Columnas();

    // The list order's key of a row: the date (null first) and the number.
    struct Clave {
        bool nula = true;
        QString fecha;   // ISO text as stored
        long long registro = 0;
    };

private:
    // Entry numbers read in list order, and the keys of the first and the last.
    struct Lote {
        std::vector<long long> registros;
        Clave primera, ultima;
        bool empty() const { return registros.empty(); }
        size_t size() const { return registros.size(); }
    };
    const std::vector<QStringList>& pagina(int n) const;
    // The keys after `desde` (`hacia` > 0; from the start when null) up to
    // `hasta` (inclusive, no bound when null), or before it (`hacia` < 0;
    // from the end when null), `incluida` taking its own row; at most
    // `limite` (< 0: no limit), in list order. `agotado`: no rows beyond.
    Lote lee(const Clave* desde, int hacia, bool incluida, const Clave* hasta, int limite, bool& agotado) const;
    Clave claveDe(long long registro, bool& existe) const;
    void anade(Lote lote);
    void antepone(Lote lote);
    void Recarga(const std::function<void()>& lectura);
    // Conditions no index serves would make a walk of the date index read
    // every row to find a few: instead one scan of the journal keeps the key
    // of every match, sorted in list order, and the list is read from them.
    struct Coincidencias {
        QStringList fechas;                              // distinct dates, in order
        std::vector<std::pair<int, long long>> claves;   // (place in fechas, -1 none; number)
        Clave clave(size_t i) const;
    };
    // Null when cancelled.
    static std::shared_ptr<const Coincidencias> Busca(const QString& carpeta,
                                                      const std::vector<CondicionConsulta>& condiciones,
                                                      const QStringList& codigos, bool cancelable);
    Lote leeCoincidencias(const Clave* desde, int hacia, bool incluida, const Clave* hasta, int limite,
                          bool& agotado) const;
    std::shared_ptr<const Coincidencias> coincidencias_;
    // The window again as the first page of the list.
    void RecargaDesdeElPrincipio();
    QString carpeta_;
    std::vector<CondicionConsulta> condiciones_;
    QStringList codigos_;
    std::vector<long long> registros_;
    Clave primera_, ultima_;
    bool fin_ = true;     // no rows after the window
    bool antes_ = false;  // rows before it
    bool abierto_ = false;
    mutable std::map<int, std::vector<QStringList>> paginas_;
};

// The amount the browser shows for a row, from its stored columns.
QString ImporteAsiento(const QString& operacion, const std::map<QString, QString>& columnas);

// The kind letter an entry of `Codigo` is reopened with ("" when none).
QString SubtipoOperacion(const QString& Codigo);
// The 54 pairs (code, letter).
const std::vector<std::pair<QString, QString>>& TablaSubtipos();

class TMuestraAsientos : public QDialog {
    Q_OBJECT
public:
    explicit TMuestraAsientos(QWidget* parent = nullptr);

    QString Operaciones;   // "\"PCTEGRO\",\"PCTEGPO\"" ; "" = the whole journal
    QString Subtipo;       // kind letter of new entries

    QTableView* Browse = nullptr;
    QPushButton *BtnAniadir = nullptr, *BtnModificar = nullptr, *BtnBorrar = nullptr,
                *BtnDocumento = nullptr, *BtnConsulta = nullptr, *BtnCancelar = nullptr;

    TModeloAsientos* Consulta() const { return modelo_; }

    void CreaConsulta();
    void BtnAniadirClick();
    void BtnModificarClick();
    void BtnBorrarClick();
    void BtnDocumentoClick();
    void BtnConsultaClick();

    // The current row (-1 when the list is empty).
    int FilaActual() const;
    void SituaEn(long long registro);

protected:
    void showEvent(QShowEvent* e) override;
    // The grid shows whole rows, whatever the window's height.
    void resizeEvent(QResizeEvent* e) override;
    // Ctrl+End and Ctrl+Home go to the list's last and first rows.
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void FormShow();
    // The size of the first showing, for the screen the list opens on.
    void AjustaAPantalla();
    bool ajustada_ = false;
    int sobrante_ = 0;   // pixels under the buttons that no whole row would fill
    int margenInferior_ = 0;
    void reabreEn(long long registro);
    void imprimeDocumentos(int fila);
    TModeloAsientos* modelo_ = nullptr;
};

extern Precreado<TMuestraAsientos> MuestraAsientos;

// Opens the browser in a configuration of the menus and shows it modally.
void AbreMuestraAsientos(const QString& Operaciones, const QString& Titulo, const QString* Subtipo);
// The menu configurations: handler, codes, caption, letter (nullptr for the
// general journal, which leaves the letter as it was).
struct ConfiguracionAsientos {
    const char* manejador;
    const char* operaciones;
    const char* titulo;
    const char* subtipo;
};
const std::vector<ConfiguracionAsientos>& ConfiguracionesAsientos();
// Whether a configuration can be opened: every code list needs a form.
bool ConfiguracionDisponible(const QString& Operaciones);

// ---------------------------------------------------------------------------
// Services set by the units that provide them.


// The document routines of an entry.
Servicio<void(int Registro, bool CartaDePago)>& ServicioImprimeIngresoCorriente();
Servicio<void(int Registro, bool CartaDePago)>& ServicioImprimeIngresoCerrados();
Servicio<void(int Registro, bool CartaDePago)>& ServicioImprimeIngresoNP();
Servicio<void(int Registro)>& ServicioImprimePagoCorriente();
Servicio<void(int Registro)>& ServicioImprimePagoCerrados();
Servicio<void(int Registro)>& ServicioImprimePagoNP();
Servicio<void(int Registro)>& ServicioImprimeModificacionCredito();
Servicio<void(int Registro)>& ServicioImprimeLiquidacionIVA();
Servicio<void(int Registro)>& ServicioImprimeMovimientoInterno();
Servicio<void(int Registro, const QString& CCC, const QString& Tesoreria, const QString& TipoPago)>&
ServicioImprimeOrdenTransferencia();
