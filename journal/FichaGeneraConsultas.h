#pragma once
// Unit FichaGeneraConsultas: the query generator behind the journal
// browser's "Consultar". Each field filled becomes one condition on
// ASIENTOS.DB with its value bound; the browser joins them with its own
// code list and date.
#include "core/services/Precreado.h"
#include "journal/ShwAsientos.h"

#include <QDialog>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class LineEdit;
class NumericEdit;
class TGetDate;
class TGetMasked;

class TGeneraConsultas : public QDialog {
    Q_OBJECT
public:
    explicit TGeneraConsultas(QWidget* parent = nullptr);

    LineEdit* edDescripcion = nullptr;
    QComboBox* CBTipoMov = nullptr;
    QLineEdit* nGetGrupo = nullptr;
    TGetMasked* nGetPartida = nullptr;
    QLineEdit* nGetNP = nullptr;
    QLineEdit* EdNombrePartida = nullptr;
    QPushButton* BtnPartida = nullptr;
    TGetDate* Fecha = nullptr;
    NumericEdit* importe = nullptr;
    QLineEdit *nGetTercero = nullptr, *edTercero = nullptr;
    QPushButton* BtnTerceros = nullptr;
    QLineEdit *nGetTesoreria = nullptr, *EdTesoreria = nullptr;
    QPushButton* BtnTesorerias = nullptr;
    QPushButton *BtnAceptar = nullptr, *BtnCancelar = nullptr;

    // The conditions built when the dialog closed, in field order.
    std::vector<CondicionConsulta> ParteSql;
    // The date as typed ("  /  /    " when blank).
    QString TextoFecha();

    void IniciaControles();
    void CBTipoMovChange();
    void nGetPartidaExit();
    void nGetNPExit();
    void nGetTerceroExit();
    void nGetTesoreriaExit();
    void BtnPartidaClick();
    void BtnTercerosClick();
    void BtnTesoreriasClick();
    // Builds ParteSql from the fields (what closing does).
    void CreaCondiciones();

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
};

extern Precreado<TGeneraConsultas> GeneraConsultas;
