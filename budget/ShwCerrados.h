#pragma once
// Unit ShwCerrados: the opening entries of closed budgets ("PCDOGAP",
// "PCDOIAP", "PCDOIDA") with their total. Managing (Apertura 1: add,
// change, delete through the two opening forms) or picking the entry an
// operation cites (Apertura 0); the choice is left in Registro.
#include "core/services/Comandos.h"
#include "core/services/Precreado.h"
#include "platform/values/Importe.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;
class TModeloConsulta;

class TMuestraCerrados : public QDialog {
    Q_OBJECT
public:
    explicit TMuestraCerrados(QWidget* parent = nullptr);

    QString Operaciones;   // "\"PCDOGAP\"": the codes listed; "" every row
    int Apertura = 0;      // 1 managing, 0 picking
    int Registro = -1;     // the entry chosen, -1 none

    QTableView* DBGrid1 = nullptr;
    QLabel* LTotal = nullptr;
    QPushButton *BtnAniadir = nullptr, *BtnModificar = nullptr, *BtnBorrar = nullptr,
                *BtnAceptar = nullptr, *BtnCancelar = nullptr;
    TModeloConsulta* Consulta() const { return modelo_; }
    Importe Total() const { return total_; }

    // Reads the list again and stands on the entry `registro` (the last row
    // when it is not listed).
    void AbreConsulta(long long registro = -1);
    void BtnAniadirClick();
    void BtnModificarClick();
    void BtnBorrarClick();
    void BtnAceptarClick();
    int FilaActual() const;

    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    TModeloConsulta* modelo_ = nullptr;
    Importe total_;
};

extern Precreado<TMuestraCerrados> MuestraCerrados;

// The picker of an opening entry: caption, the code list; the REGISTRO
// chosen, or -1.
long long EligeCerrado(const QString& Titulo, const QString& Operaciones);

// The picker the entry browser (journal/) opens through, registered by this
// unit: a test puts its own in its place.
Servicio<long long(const QString& Titulo, const QString& Operaciones)>& ServicioEligeCerrado();
