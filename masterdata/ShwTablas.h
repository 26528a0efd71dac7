#pragma once
// Unit ShwTablas: the one list of the master tables of the year, chosen by a
// selector letter. It is the maintenance screen of those tables and the
// picker the entry forms open: code and name in name order, type-ahead,
// the card of the table to add or change a row, deletion under the rules of
// each table. Rows are fetched a page at a time.
//
// The cards plug in per letter (RegistraFichaTablas); a letter without a
// registered card keeps "Añadir" and "Modificar" disabled.
#include "core/services/Precreado.h"
#include <QDialog>
#include <QString>
#include <QTableView>
#include <functional>

class QLabel;
class QPushButton;
class TModeloTabla;

// Opens the card of a letter: `modo` "A" or "M", `clave` the code of the
// current row. Returns the code the list stands on afterwards.
using AbreFichaTablas = std::function<QString(const QString& modo, const QString& clave)>;
// `soloModificar`: the card cannot add (letter "S").
bool RegistraFichaTablas(const QString& tipo, AbreFichaTablas abre, bool soloModificar = false);
bool FichaTablasRegistrada(const QString& tipo);

// A card with Modo and Clave opened modally; returns its Clave afterwards.
template <class Ficha>
AbreFichaTablas FichaConModoYClave(Precreado<Ficha>& ficha);

// The type-ahead of a list: a letter, space or point typed is added to
// `busqueda` upper-cased, backspace takes the last one off; true when the
// key was such a key (the caller then searches again).
bool AmpliaBusqueda(const QKeyEvent* e, QString& busqueda);
// The same, and the search shown as "Buscando: ..." on `pista` and as the
// hint of `rejilla`.
bool AmpliaBusqueda(const QKeyEvent* e, QString& busqueda, QLabel* pista, QWidget* rejilla);

// The grid: keys that search go to the list, the rest move the cursor.
class TRejillaTablas : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    std::function<bool(QKeyEvent*)> teclaBusqueda;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

class TMuestraTablas : public QDialog {
    Q_OBJECT
public:
    explicit TMuestraTablas(QWidget* parent = nullptr);
    ~TMuestraTablas() override;

    QString Tipo;       // "A", "B", "C", "D", "F", "P", "S", "T", "V"
    QString Codigo;     // the chosen row after OK; "" otherwise
    QString Nombre;
    QString Busqueda;   // the type-ahead text

    TRejillaTablas* Browse = nullptr;
    QLabel* Pista = nullptr;   // "Buscando: ..."
    QPushButton *BtnAceptar = nullptr, *BtnAniadir = nullptr, *BtnModificar = nullptr,
                *BtnBorrar = nullptr, *BtnCancelar = nullptr;

    void BtnAniadirClick();
    void BtnModificarClick();
    void BtnBorrarClick();
    // The code and name of the row chosen ("" when none is).
    QString CodigoActual() const;
    QString NombreActual() const;
    TModeloTabla* Modelo() const { return modelo_; }
    // The caption and table of a letter; "" for an unknown letter.
    static QString TituloTipo(const QString& tipo);
    static QString TablaTipo(const QString& tipo);

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();
    bool tecla(QKeyEvent* e);
    void busca();
    void situa(int fila);
    void vuelveA(const QString& codigo);
    void limpiaBusqueda();
    bool cerrado();
    bool borrable(const QString& codigo, const QString& nombre);
    void borra(const QString& codigo);
    TModeloTabla* modelo_ = nullptr;
};

extern Precreado<TMuestraTablas> MuestraTablas;

// ---------------------------------------------------------------------------

#include "core/services/Formas.h"

template <class Ficha>
AbreFichaTablas FichaConModoYClave(Precreado<Ficha>& ficha)
{
    return [&ficha](const QString& modo, const QString& clave) {
        ficha->Modo = modo;
        ficha->Clave = clave;
        MuestraModal(ficha.get());
        return ficha->Clave;
    };
}

// Whether a treasury account has a non-zero opening balance.
bool TesoreriaTieneSaldoInicial(const QString& Codigo);
