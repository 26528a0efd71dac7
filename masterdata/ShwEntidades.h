#pragma once
// Unit ShwEntidades: the list of local entities of "Multi.db" (BASES), with
// a nearest-name search, and the adding, changing and deleting of rows
// through the card FichaEntidad. Closed with "Seleccionar", it hands back
// the chosen entity in its four result fields.
#include <QDialog>
#include <QString>
#include <vector>

class QPushButton;
class QTableWidget;
class LineEdit;

class TMuestraEntidades : public QDialog {
    Q_OBJECT
public:
    explicit TMuestraEntidades(QWidget* parent = nullptr);

    // The chosen entity after an accepted list; empty otherwise.
    QString Nombre, Nif, Provincia, Comunidad;

    LineEdit* Busca = nullptr;
    QTableWidget* Rejilla = nullptr;
    QPushButton *BtnSeleccionar = nullptr, *BtnCancelar = nullptr, *BtnAnadir = nullptr,
                *BtnModificar = nullptr, *BtnBorrar = nullptr;

    void FormActivate();
    void BuscaChange();
    void BtnAnadirClick();
    void BtnModificarClick();
    void BtnBorrarClick();
    // The row under the cursor (-1 when the list is empty).
    int Actual() const;
    QString NombreActual() const;

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    struct Fila {
        QString nombre, nif, provincia, comunidad;
    };
    // Reads the rows again, in key order, and puts the cursor on `nombre`
    // (or the nearest row after it).
    void recarga(const QString& nombre);
    void situa(const QString& texto);
    std::vector<Fila> filas_;
};
