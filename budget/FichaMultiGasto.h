#pragma once
// One current-budget expense or income recognised and paid at once and
// spread over up to eight budget lines: the line list, its eight slots (they
// become PARTIDA2..PARTIDA9 / IMPORTE2..IMPORTE9), and the line dialog.
#include "core/forms/FormaAsiento.h"

#include <array>

class QTableWidget;
class TEditCodigo;
class TEditPartida;
class TComboIVA;
class TGetDate;
class NumericEdit;
class Importe;

struct LineaMulti {
    QString Codigo;    // ClavePartida; empty: a free slot
    QString Importe = QStringLiteral("0");   // shortest decimal text
};
using TablaLineas = std::array<LineaMulti, 8>;

extern TablaLineas LineasGasto;
extern TablaLineas LineasIngreso;

// Slot number 1..8 holding `codigo`, or -1.
int BuscaLinea(const TablaLineas& t, const QString& codigo);
// Used slots first, in their order; free ones emptied with "0".
void CompactaLineas(TablaLineas& t);

// The line dialog: one budget line and its amount.
class TPartidaMulti : public QDialog {
    Q_OBJECT
public:
    explicit TPartidaMulti(bool gastos, QWidget* parent = nullptr);
    QString Partida;   // in: the line shown (empty: new); out: the chosen line, empty when cancelled
    QString Importe;   // in: the amount shown
    TEditPartida* Linea = nullptr;
    NumericEdit* nReconocido = nullptr;
    QPushButton* BtnAceptar = nullptr;
    QPushButton* BtnCancelar = nullptr;
    void BtnAceptarClick();
    void done(int r) override;
protected:
    void showEvent(QShowEvent* e) override;
};

class TFormaMulti : public TFormaAsiento {
    Q_OBJECT
public:
    TEditCodigo* nGetProyecto = nullptr;
    TGetDate* FechaReconoc = nullptr;
    NumericEdit* nReconocido = nullptr;
    TGetDate* FechaLiquido = nullptr;
    NumericEdit* nLiquido = nullptr;
    NumericEdit* nIva = nullptr;
    TComboIVA* CbIVA = nullptr;
    NumericEdit* nSegSocial = nullptr;   // expense only
    NumericEdit* nIrpf = nullptr;        // expense only
    TEditCodigo* nGetTercero = nullptr;
    TEditCodigo* nGetTesoreria = nullptr;
    QTableWidget* Browse = nullptr;
    QPushButton *BtnAniadir = nullptr, *BtnModificar = nullptr, *BtnBorrar = nullptr;

    void BtnAniadirClick();
    void BtnModificarClick();
    void BtnBorrarClick();
    void CalculaLiquido();
    TablaLineas& Lineas() const;
    // The row text of a line: "A.CCC.SS  NAME" or "CCC.SS  NAME"; "" when
    // the line is not in the budget.
    QString TextoLinea(const QString& codigo) const;

protected:
    explicit TFormaMulti(bool gastos, QWidget* parent = nullptr);
    void IniciaControles() override;
    void RellenaDatos(const RegistroApunte& a) override;
    bool PuedoGrabar() override;
    void LlenaApunte(RegistroApunte& a) override;
    QStringList PartidasVinculacion() const override;
    QList<TGetDate*> FechasActivacion() const override { return {FechaReconoc, FechaLiquido}; }

private:
    void PonFila(int fila, const QString& codigo, const QString& importe);
    bool gastos_;
};

class TMultiGasto : public TFormaMulti {
    Q_OBJECT
public:
    explicit TMultiGasto(QWidget* parent = nullptr) : TFormaMulti(true, parent) {}
};
class TMultiIngreso : public TFormaMulti {
    Q_OBJECT
public:
    explicit TMultiIngreso(QWidget* parent = nullptr) : TFormaMulti(false, parent) {}
};

#include "core/services/Precreado.h"
extern Precreado<TMultiGasto> MultiGasto;
extern Precreado<TMultiIngreso> MultiIngreso;
