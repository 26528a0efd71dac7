#pragma once
// Unit WizardPrn: the print-all wizard. The form only shows the step its
// caller set and tells which button was pressed; the four print-all
// commands (books, budget, liquidation, general account) drive it over
// their tables of steps, each step running its menu command as a click on
// that item does (TPrincipal::Ejecuta).
#include "core/services/Precreado.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TFrmWizardPrn : public QDialog {
    Q_OBJECT
public:
    explicit TFrmWizardPrn(QWidget* parent = nullptr);

    int PasoInicial = 1;
    int PasoFinal = 1;
    int Paso = 1;     // -1: the wizard is over
    int Accion = 0;   // -1 back, 0 print, 1 next

    QGroupBox* GroupBox1;
    QLabel* Image1;
    QLabel* Label1;
    QPlainTextEdit* Memo1;
    QPushButton* BtnAtras;
    QPushButton* BtnPrn;
    QPushButton* BtnSig;
    QPushButton* BtnCancel;

    void BtnAtrasClick();
    void BtnPrnClick();
    void BtnSigClick();
    void BtnCancelClick();

    // Esc and the title-bar close box count as "Cancelar".
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
};

extern Precreado<TFrmWizardPrn> FrmWizardPrn;

// One step: the title shown and the menu handler it runs.
struct PasoAsistente {
    const char* titulo;
    const char* manejador;
};

struct AsistenteImpresion {
    const char* manejador;   // the command that drives it
    const char* prefijo;     // of the caption: prefix + step + " de " + last + "."
    std::vector<PasoAsistente> pasos;
};

// The four wizards: books, budget, liquidation, general account.
const std::vector<AsistenteImpresion>& AsistentesImpresion();
const AsistenteImpresion* BuscaAsistente(const QString& manejador);

// Whether every step's command is available now.
bool AsistenteDisponible(const AsistenteImpresion& a);

// The driving loop. A step's command that fails ends the run (its error is
// shown by the command's error guard); one whose own dialog is cancelled
// counts as done.
void EjecutaAsistente(const AsistenteImpresion& a);

// How a step runs its command: the main window's Ejecuta when there is one,
// else the command in the error guard. Tests may put another; returns the
// previous.
using EjecutorPaso = std::function<bool(const QString& manejador)>;
EjecutorPaso EstableceEjecutorPaso(EjecutorPaso e);
