#pragma once
// The edits every entry form shares: the code edit that looks its code up
// when it is left (third party, project, loan, treasury, non-budgetary
// account), the budget-line edit (expense area + subconcept, or income
// subconcept), and the VAT-rate combo. Each knows its table, its key form,
// its picker (F1 or its button) and its name display.
#include "core/controls/GetMasked.h"
#include "core/controls/NewEdit.h"

#include <QComboBox>
#include <QObject>
#include <QStringList>

class QGridLayout;
class QLabel;
class QGroupBox;
class TGetDate;
class QVBoxLayout;
class QLineEdit;
class QPushButton;
class NumericEdit;
class TComboIVA;

enum class TipoCodigo { Tercero, Proyecto, Deuda, Tesoreria, ConceptoNP };

class TEditCodigo : public TNewEdit {
    Q_OBJECT
public:
    // Creates its name display and search button as siblings under `parent`.
    TEditCodigo(TipoCodigo tipo, QWidget* parent);
    TipoCodigo Tipo() const { return tipo_; }
    QLineEdit* Nombre = nullptr;     // disabled display of the name
    QPushButton* Boton = nullptr;    // the search button
    QStringList Cuentas;             // non-budgetary picker: the accounts offered

    // The lookup: found, the edit takes the stored code and the display the
    // name; not found, the display empties (the account edit too).
    void Busca();
    // The picker of its kind; its code goes into the edit, the focus here.
    void Elige();
    // Name display not empty: the code resolved.
    bool Resuelto() const;
    bool Escrito() const { return !text().trimmed().isEmpty(); }
    // Edit and display emptied.
    void Limpia();
    // Sets the code and looks it up.
    void PonCodigo(const QString& codigo);
    // Shows or hides the edit with its display and button.
    void Muestra(bool visible);
    // The accept keys leave no field: runs the lookup of a code typed since
    // the last one; true when it changed the name shown.
    bool BuscaPendiente();

    // The key looked up for a typed text: digits padded with "0" on the left
    // to ten ("%.10d"); treasury: characters 1-3 to three and 4-10 to seven;
    // the account as typed. Digits only ever reach here, so nothing overflows.
    static QString Clave(TipoCodigo tipo, const QString& texto);

protected:
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    TipoCodigo tipo_;
    QString buscado_;   // the text at the last lookup or clearing
};

// A masked line edit that tells when it is really left (after its own fill).
class TEditMascara : public TGetMasked {
    Q_OBJECT
public:
    explicit TEditMascara(QWidget* parent = nullptr) : TGetMasked(parent) {}
signals:
    void salida();
    void pideBusqueda();
protected:
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

// The budget line of an entry: expense (area digit "0;1; " + "000.00;0; ")
// on PRESUPUESTOG.DB, or income ("000.00;0; ") on PRESUPUESTOI.DB.
class TEditPartida : public QObject {
    Q_OBJECT
public:
    TEditPartida(bool gastos, QWidget* parent);
    bool Gastos() const { return gastos_; }
    TEditMascara* nGetGrupo = nullptr;    // expense only
    TEditMascara* nGetPartida = nullptr;
    QLineEdit* EdSubconcepto = nullptr;
    QPushButton* BtnBuscar = nullptr;

    void Busca();
    void Elige();
    bool Resuelto() const;
    void Limpia();
    // The key "G" + area + five digits, or "I " + five digits.
    QString Clave() const;
    // Loads a key (PARTIDA of a row) and looks it up.
    void PonClave(const QString& partida);
    // The line as the picker takes it: "A.CCC.SS" or "CCC.SS".
    QString Linea() const;
    // The accept keys leave no field, so the lookup of a line typed since the
    // last one has not run: runs it now; true when it changed the name shown.
    bool BuscaPendiente();

signals:
    // After every lookup, whatever started it.
    void buscada();

private:
    // What a lookup reads from the edits.
    QString Entrada() const;
    bool gastos_;
    QString buscada_;   // Entrada() at the last lookup or clearing
};

// The VAT-rate combo: IVA0 (empty), IVA1, IVA2, IVA3 of the year's settings;
// "0" or "00" typed and left empties it.
class TComboIVA : public QComboBox {
    Q_OBJECT
public:
    explicit TComboIVA(QWidget* parent = nullptr);
    void Rellena();
    QString Texto() const { return currentText().trimmed(); }
    // A stored rate "0" (what an entry without VAT keeps) is no rate, as
    // when "0" is typed and the combo left.
    void PonTexto(const QString& t);
    // The amount's rule on leaving the VAT edit: above zero with no rate
    // takes item `porDefecto`; zero or less empties the rate.
    void AjustaA(bool positivo, int porDefecto);
protected:
    void focusOutEvent(QFocusEvent* e) override;
};

// Row `fila` of a form's grid: the label ("Subconcepto:" unless given), the
// line edits, the name and the search button.
void ColocaPartida(QGridLayout* g, int fila, TEditPartida* p, const QString& etiqueta = QString());
// Row `fila`: the label, the code edit, its name and its button.
void ColocaCodigo(QGridLayout* g, int fila, const QString& etiqueta, TEditCodigo* c);
// The group of the third party ("Tercero:", row 0) and the treasury
// ("Tesorería:", row 1) added to `cuerpo`; its grid is the group's layout.
QGroupBox* GrupoTesorerias(QWidget* parent, QVBoxLayout* cuerpo, TEditCodigo*& tercero, TEditCodigo*& tesoreria);
// Rows `fila` and `fila` + 1 of a grid under `parent`: "Fecha:" with a new
// date edit, "Importe:" with a new amount edit.
void ColocaFechaImporte(QGridLayout* g, int fila, QWidget* parent, TGetDate*& fecha, NumericEdit*& importe);
// Row `fila` of a grid under `parent`: "I.V.A.:", a new amount edit, a new
// rate combo and, with `porcentaje`, "%".
void ColocaIva(QGridLayout* g, int fila, QWidget* parent, NumericEdit*& iva, TComboIVA*& tipo, bool porcentaje = true);
// The group of one date ("Fecha:") over one amount ("Importe:") added to `cuerpo`.
QGroupBox* GrupoFechaImporte(QWidget* parent, QVBoxLayout* cuerpo, const QString& titulo, TGetDate*& fecha,
                             NumericEdit*& importe);
// An amount edit of the entry forms: two decimals, twelve characters.
NumericEdit* NuevoImporte(QWidget* parent);
// The deductions group: VAT amount, its rate and "%" on row 0; with
// `retenciones`, social security (row 1) and income tax (row 2), in red
// unless `enRojo` is false.
struct GrupoDescuentos {
    QGroupBox* grupo = nullptr;
    NumericEdit* iva = nullptr;
    TComboIVA* tipo = nullptr;
    NumericEdit *segSocial = nullptr, *irpf = nullptr;
    QLabel *lblSegSocial = nullptr, *lblIrpf = nullptr;
};
GrupoDescuentos CreaGrupoDescuentos(QWidget* parent, bool retenciones, bool enRojo = true);
