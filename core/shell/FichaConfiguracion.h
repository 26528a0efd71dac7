#pragma once
// Unit FichaConfiguracion: the settings form TPreferencias ("Configuración").
// It shows the entity, edits the settings of the year in use ("DATOS.INI")
// and the two machine settings of "CONFIG.INI"; every showing reads both
// files again, so "Cancelar" loses the edits. The readers and writers are in
// Configuracion.h.
#include "engine/Configuracion.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class LineEdit;
class NumericEdit;
class TGetDate;

class TPreferencias : public QDialog {
    Q_OBJECT
public:
    explicit TPreferencias(QWidget* parent = nullptr);

    // The backup folder, "/"-terminated unless blank.
    QString PathCopias() const { return datos_.PathCopias; }

    QTabWidget* Hoja = nullptr;
    QWidget* Hoja1 = nullptr;   // "&Entidad"
    QWidget* Hoja2 = nullptr;   // "&Claveros"
    QWidget* Hoja3 = nullptr;   // "Sistema"
    QWidget* Hoja4 = nullptr;   // "Presupuesto"
    QWidget* Hoja5 = nullptr;   // "Contabilidad"
    QLineEdit *edEntidad = nullptr, *edProvincia = nullptr, *edComunidad = nullptr, *edCif = nullptr;
    QPushButton* BtnSelEntidad = nullptr;
    LineEdit *edPresidente = nullptr, *edSecretario = nullptr, *edTesorero = nullptr;
    QLineEdit* edPathCopias = nullptr;
    QPushButton* BtnDirectorio = nullptr;
    QLineEdit *WebOrgExt = nullptr, *WebOVEELL = nullptr;
    QCheckBox* ckAutoUpdate = nullptr;
    QComboBox *CBVinculacion = nullptr, *CBTipoPago = nullptr;
    NumericEdit *edDudosoCobro = nullptr, *edHabitantes = nullptr;
    NumericEdit *edIVAsr = nullptr, *edIVAr = nullptr, *edIVAg = nullptr;
    TGetDate* DateBloqueo = nullptr;
    QPushButton* BtnAceptar = nullptr;
    QPushButton* BtnCancelar = nullptr;

    // The handlers.
    void FormActivate();
    void Hoja2Show();
    void BtnDirectorioClick();
    void BtnAceptarClick();
    void BtnSelEntidadClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    // Whether every field that could not show its stored value has been set;
    // otherwise says which one, shows it and returns false.
    bool camposCorregidos();
    // Brings a field's tab forward and puts the focus on it.
    void muestraCampo(QWidget* campo);

    TPreferenciasDatos datos_;
    QList<QWidget*> sinLeer_;   // fields whose stored value could not be shown
};
