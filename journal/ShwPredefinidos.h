#pragma once
// Unit ShwPredefinidos: the list of the predefined entries of the year
// (PREDEF.DB in name order) with type-ahead; a template is posted, changed,
// added or deleted through the entry form of its kind (journal/FichaTipoPredef).
// Created by its menu command, shown modally and freed.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class TModeloTabla;
class TRejillaTablas;
struct TipoPredefinido;

class TMuestraPredefinidos : public QDialog {
    Q_OBJECT
public:
    explicit TMuestraPredefinidos(QWidget* parent = nullptr);

    TRejillaTablas* Browse;
    QLabel* Pista;        // "Buscando: ..."
    QString Busqueda;
    QPushButton *BtnContabilizar, *BtnAniadir, *BtnModificar, *BtnBorrar, *BtnDiario, *BtnCancelar;

    void BtnContabilizarClick();
    void BtnAniadirClick();
    void BtnModificarClick();
    void BtnBorrarClick();
    void BtnDiarioClick();

    TModeloTabla* Modelo() const { return modelo_; }
    // The current template's REGISTRO (-1 with an empty list), name and code.
    long long RegistroActual() const;
    QString NombreActual() const;
    QString OperacionActual() const;

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool tecla(QKeyEvent* e);
    const TipoPredefinido* tipoActual() const;
    void refresca(bool conPista = false);
    TModeloTabla* modelo_;
};
