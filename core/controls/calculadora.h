#pragma once
// The desk calculator shown by F2 from every form: four operations with
// percentages, Spanish separators, clipboard copy and paste. Created once
// (Calculador); its numbers survive between showings. Shown over a modal
// form it becomes that form's tool window, so it takes input meanwhile.
#include "core/services/Precreado.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;

class TCalculador : public QDialog {
    Q_OBJECT
public:
    explicit TCalculador(QWidget* parent = nullptr);

    // F2: shows it without making it modal, over the modal form if any.
    void Muestra();

    QString Actual = QStringLiteral("0");    // number being typed or last result
    QString Anterior = QStringLiteral("0");  // first operand of the pending operation
    QChar Operacion = QLatin1Char('=');      // "+", "-", "*", "/" or "=" for none

    QLabel* PanelEuros;
    QPushButton *Uno, *Dos, *Tres, *Cuatro, *Cinco, *Seis, *Siete, *Ocho, *Nueve, *Cero;
    QPushButton *Coma, *MasMenos, *Suma, *Resta, *Multiplicacion, *Division;
    QPushButton *Retroceso, *Borrar, *Igual, *Porcentaje, *BtnCopiar, *BtnPegar;

    // The button handlers (also reached from the keys).
    void DigitoClick(int digito);
    void ComaClick();
    void OperadorClick(QChar op);   // "+", "-", "*", "/"
    void IgualClick();
    void PorcentajeClick();
    void RetrocesoClick();
    void MasMenosClick();
    void BorrarClick();
    void CopiarClick();
    void PegarClick();

    // The number texts of the calculator: "," decimal separator, optional
    // exponent; ErrorConversion for anything else. Extended precision, so a
    // typed 1,005 is shown as 1,01 and not as its binary neighbour 1,00.
    static long double ANumero(const QString& texto);
    // Shortest text of up to 15 significant digits ("5", "0,5", "1E20").
    static QString ATexto(long double valor);

public slots:
    void reject() override;   // Esc and the close box only hide it

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Show();      // PanelEuros := Actual formatted; raises for a non-number
    void Error();     // beep, reset, "ERROR "
    template <class F> void conError(F f);
    long double calcula(long double a, long double b) const;
    void vigila(QWidget* modal);

    QPointer<QWidget> vigilado_;
    bool colocada_ = false;   // placed at its first showing
};

extern Precreado<TCalculador> Calculador;
