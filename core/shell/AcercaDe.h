#pragma once
// Unit AcercaDe: the about box TAcerca ("Acerca de..."): product, version,
// credits and the maker's web and mail links.
#include <QDialog>

class QLabel;
class QPushButton;

class TAcerca : public QDialog {
    Q_OBJECT
public:
    explicit TAcerca(QWidget* parent = nullptr);

    QLabel* Imagen = nullptr;
    QLabel* Producto = nullptr;
    QLabel* Version = nullptr;      // the accounting model + ". 2.0.0.1"
    QLabel* Creditos = nullptr;
    QLabel* Fecha = nullptr;        // "Febrero 2011.(28/02/2011)"
    QLabel* Web = nullptr;
    QLabel* Correo = nullptr;
    QPushButton* BtnAceptar = nullptr;

    void FormActivate();
    // What a click on each link opens.
    QString UrlWeb() const;
    QString UrlCorreo() const;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
};
