#pragma once
// Unit ShwProgress: the small progress window of the long runs (the run of
// documents, the exports). It has no behaviour of its own: the run sets its
// caption, texts and bar through the progress service (core/Ui.h).
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class TProgreso : public QDialog {
    Q_OBJECT
public:
    explicit TProgreso(QWidget* parent = nullptr);

    QLabel* Texto1 = nullptr;    // upper line, centred
    QProgressBar* Barra = nullptr;
    QLabel* Texto2 = nullptr;    // lower line, centred
    QPushButton* Cancelar = nullptr;   // hidden unless the run may stop
    bool Cancelado = false;            // "Cancelar" was pressed

    // Paints the window now (the caller is busy and runs no event loop).
    void Pinta();
    // "Cancelar" pressed, when the run offers it.
    void PideCancelar();

    // Escape and closing the window ask to cancel; the window itself stays
    // until the run ends.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;
};
