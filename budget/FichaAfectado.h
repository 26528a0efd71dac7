#pragma once
// The card of an earmarked-financing project ("Gasto con financiación
// Afectada"): its name and years, the income lines that finance it and the
// expense lines it finances, and the way to its journal. Lines are written
// at once by each line command; the project row only by "Aceptar". A new
// project cancelled takes its lines with it.
#include "core/services/Precreado.h"

#include <QDialog>
#include <QPointer>

class QLineEdit;
class QPushButton;
class QTableView;
class TModeloConsulta;
class TLineaAfectado;

class TFAfectado : public QDialog {
    Q_OBJECT
public:
    explicit TFAfectado(QWidget* parent = nullptr);

    QString Modo;       // "A" new project, "M" change
    QString Afectado;   // the project code

    QLineEdit* Codigo = nullptr;
    QLineEdit* Nombre = nullptr;
    QLineEdit* anioinicio = nullptr;
    QLineEdit* aniofin = nullptr;
    QTableView* BrowseIng = nullptr;
    QTableView* BrowseGas = nullptr;
    TModeloConsulta* QryIngresos = nullptr;   // PARTIDA (shown formatted), NOMBRE
    TModeloConsulta* QryGastos = nullptr;
    QPushButton *BtnNuevoI = nullptr, *BtnModificarI = nullptr, *BtnBorrarI = nullptr, *BtnIngresos = nullptr;
    QPushButton *BtnNuevoG = nullptr, *BtnModificarG = nullptr, *BtnBorrarG = nullptr, *BtnPagos = nullptr;
    QPushButton *BtnAceptar = nullptr, *BtnCancelar = nullptr;

    // The header complete and its years in range; else the focus on the
    // first field to correct.
    bool ValidaCabecera();
    void Nuevo(bool ingresos);
    void Modificar(bool ingresos);
    void Borrar(bool ingresos);
    void Diario(bool ingresos);
    void BtnAceptarClick();
    void FormActivate();
    QWidget* FocoRechazo() const { return foco_; }

    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Reabre(bool ingresos, const QString& partida = {});
    // Shows a line dialog and returns whether it was accepted.
    bool MuestraLinea(TLineaAfectado* d);
    bool Falla(QWidget* w, const QString& motivo);
    bool activado_ = true;
    QPointer<QWidget> foco_;
};

extern Precreado<TFAfectado> FAfectado;
