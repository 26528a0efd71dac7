#pragma once
// Unit ShwAsientos: the journal browser. Lists the entries of a set of
// operation codes (or the whole journal, "Diario General"), opens the entry
// form of each row's family to add or change it, deletes, completes the
// annex data of an entry and prints its documents, and narrows the list
// through the query generator.
//
// The rows are read lazily: opening reads the entry numbers in list order
// only; the columns of a row are fetched a page at a time when shown.
//
// The entry forms join the dispatch from their own files
// (RegistraFormaAsiento, core/RegistroFormas.h); the document routines and
// the closed-budget picker are the services declared below, set by their
// units. A configuration none of whose forms is registered is disabled.
#include "core/Comandos.h"
#include "core/Precreado.h"
#include "platform/db/Value.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

class QPushButton;
class QTableView;

// One condition of a consultation: an SQL fragment of the program with its
// bound values (what the user typed never becomes SQL text).
struct CondicionConsulta {
    QString fragmento;
    std::vector<db::Value> valores;
};

// The rows of ASIENTOS.DB under a condition, in date and entry order.
class TModeloAsientos : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TModeloAsientos(QObject* parent = nullptr);

    enum Columna { Fecha, Descripcion, ImporteCol, NumColumnas };

    // Reads the entry numbers of the rows matching every condition.
    void Abre(const QString& carpeta, const std::vector<CondicionConsulta>& condiciones);
    // The same conditions again (after a dialog that may have written).
    void Reabre();
    void Cierra();
    bool Abierto() const { return abierto_; }

    int FilaRegistro(long long registro) const;   // -1 when absent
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

    static constexpr int Pagina = 128;
    static const QStringList& Columnas();

private:
    const std::vector<QStringList>& pagina(int n) const;
    QString carpeta_;
    std::vector<CondicionConsulta> condiciones_;
    std::vector<long long> registros_;
    bool abierto_ = false;
    mutable std::map<int, std::vector<QStringList>> paginas_;
};

// The amount the browser shows for a row, from its stored columns.
QString ImporteAsiento(const QString& operacion, const std::map<QString, QString>& columnas);

// The kind letter an entry of `Codigo` is reopened with ("" when none).
QString SubtipoOperacion(const QString& Codigo);
// The 54 pairs (code, letter).
const std::vector<std::pair<QString, QString>>& TablaSubtipos();

// A list of codes as the menus give it ("PCTEGRO","PCTEGPO") into its codes.
QStringList CodigosOperaciones(const QString& Operaciones);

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

private:
    void FormShow();
    // The size of the first showing, for the screen the list opens on.
    void AjustaAPantalla();
    bool ajustada_ = false;
    void reabreEn(long long registro);
    void imprimeDocumentos(int fila);
    std::vector<CondicionConsulta> condicionCodigos() const;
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

// The closed-budget picker: caption and code list; the REGISTRO of the
// chosen opening entry, or -1.
Servicio<long long(const QString& Titulo, const QString& Operaciones)>& ServicioEligeCerrado();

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
