#pragma once
// Unit FichaMaestra: the one base of the master-data cards. A card adds ("A")
// or changes ("M") one row of a table of the year keyed by CODIGO (or by the
// key the card names). The base owns Modo and Clave, clears the controls on
// every showing, chooses the new code in "A", loads the row in "M", runs the
// card's checks on Aceptar (a failed check keeps the card open with what was
// typed and the focus on the field to correct), and writes the row: rewritten
// when its key exists, appended otherwise; Cancelar writes nothing. A change
// ("M") of a row removed meanwhile is refused with TextoNoExiste and writes
// nothing: appending it would bring a deleted record back.
//
// A card only declares its controls (each bound to a column) and, where it
// needs them, its own checks and extra loading or writing. The table is the
// year's (RutaDatos) unless the card names another folder; a card whose rows
// carry no code (the shared list of entities) hides the code and keys its
// rows by its own fields, which "M" may change: the row loaded is the one
// rewritten, and a new key already held by another row is refused as in "A".
#include "platform/db/Value.h"
#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class LineEdit;
class NumericEdit;
class TGetDate;
namespace db { class Table; }

class TFichaMaestra : public QDialog {
    Q_OBJECT
public:
    QString Modo;    // "A" add, "M" modify
    QString Clave;   // "M": the code to load; after Aceptar: the code written

    QLineEdit* Codigo = nullptr;   // read-only
    QPushButton *BtnAceptar = nullptr, *BtnCancelar = nullptr;

    // Validates and saves; the card closes only when the row was written.
    void BtnAceptarClick();
    // The widget a failed check left the focus on (tests read it).
    QWidget* CampoRechazado() const { return rechazado_; }

protected:
    // `carpeta`: the folder of the table, read at each use; nullptr is the
    // year's (RutaDatos), so a change of year moves the card with it.
    TFichaMaestra(const QString& tabla, const QString& titulo, QWidget* parent = nullptr,
                  const QString* carpeta = nullptr);

    // The first free code of a new row.
    virtual QString NuevoCodigo() = 0;
    // After the controls are cleared and (in "M") loaded; `hallado` when the row exists.
    virtual void Inicia(bool hallado) { (void)hallado; }
    // The card's checks; on failure returns the widget to correct (a message,
    // where the card gives one, is shown by the card).
    virtual QWidget* PuedoGrabar() { return nullptr; }
    // Extra columns written with the row.
    virtual void Graba(db::Table&) {}
    // Extra loading from the row found.
    virtual void Carga(const db::Table&) {}
    // The key values and index of the row ("" = the primary key CODIGO).
    virtual std::vector<db::Value> ClaveFila() const;
    virtual QString IndiceClave() const { return {}; }
    // In "A", and in "M" when the key was changed: a key that already exists
    // is refused with this text (empty: the row is rewritten, as for the
    // cards whose code is chosen by the card), shown by AvisaDuplicado.
    virtual QString TextoDuplicado() const { return {}; }
    virtual void AvisaDuplicado(const QString& texto);
    virtual QWidget* CampoClave() const { return nullptr; }
    // In "M": the message when the row being changed no longer exists.
    virtual QString TextoNoExiste() const { return QStringLiteral("El registro ya no existe."); }

    // Bound controls, added to the form in order. Texts take their maximum
    // length from the table's schema and turn to upper case.
    LineEdit* texto(const QString& columna, const QString& etiqueta);
    TGetDate* fecha(const QString& columna, const QString& etiqueta);
    NumericEdit* importe(const QString& columna, const QString& etiqueta, bool soloLectura = false);
    // A combo whose item index is stored as text ("" = none chosen).
    QComboBox* combo(const QString& columna, const QString& etiqueta, const QStringList& items);
    // A box stored as `marca` in the column when ticked.
    QCheckBox* casilla(const QString& columna, const QString& texto, const QString& marca);
    // A control bound by hand.
    void enlaza(std::function<void()> limpia, std::function<void(const db::Table&)> carga,
                std::function<void(db::Table&)> graba);
    // A row of the form with a widget or a layout that is not bound.
    void fila(const QString& etiqueta, QWidget* w);
    QFormLayout* formulario() const { return form_; }
    const QString& tabla() const { return tabla_; }
    const QString& carpeta() const { return *carpeta_; }
    // Rows without a code: the code row is hidden, and Clave is the first
    // value of ClaveFila.
    void sinCodigo();
    int anchoColumna(const QString& columna) const;
    // Selects the text of an edit and gives it the focus.
    static void enfoca(QWidget* w);

    void showEvent(QShowEvent* e) override;

private:
    void muestra();
    struct Enlace {
        std::function<void()> limpia;
        std::function<void(const db::Table&)> carga;
        std::function<void(db::Table&)> graba;
    };
    QString tabla_;
    const QString* carpeta_;
    QFormLayout* form_ = nullptr;
    std::vector<Enlace> enlaces_;
    QWidget* rechazado_ = nullptr;
    bool cargada_ = false;   // "M": the row was found when shown
    std::vector<db::Value> claveCargada_;   // its key then
    bool conCodigo_ = true;
    bool ordenado_ = false;  // the buttons moved to the end of the tab order
};
