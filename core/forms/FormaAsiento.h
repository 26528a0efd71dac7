#pragma once
// The base of every entry form: the contract with its callers (Modo,
// Subtipo, Registro, NombrePredefinido), one showing (clear and lay out,
// load, activation once per showing), the checks' shared pieces and the one
// accept sequence: question for the mode -> LimpiaApunte -> the form's own
// filling -> PasaALibros or GrabaPredefinido -> CompruebaVinculacion -> close.
// A form provides its controls, IniciaControles, RellenaDatos, PuedoGrabar
// and LlenaApunte; nothing else is written again per form.
//
// Modes: "A" new entry, "M" change an entry, "AP" post a predefined entry,
// "PA" new predefined entry, "PM" change a predefined entry.
#include "engine/aLibros.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <functional>

class QVBoxLayout;
class QPushButton;
class TGetDate;
class TNewEdit;
class NumericEdit;
class TComboIVA;
struct PeticionFamilia;

class TFormaAsiento : public QDialog {
    Q_OBJECT
public:
    explicit TFormaAsiento(QWidget* parent = nullptr);

    QString Subtipo;
    QString Modo;
    QString NombrePredefinido;
    int Registro = -1;

    RegistroApunte Apunte;   // cleared and filled on every accept

    TNewEdit* edDescripcion = nullptr;
    QPushButton* BtnAceptar = nullptr;
    QPushButton* BtnCancelar = nullptr;

    bool ModoPredefinido() const;   // "PA", "PM"
    bool ModoCarga() const;         // "M", "PM", "AP"
    bool ModoNuevo() const;         // "A", "PA", "AP"

    void BtnAceptarClick();
    // Where the last refused check put the focus (nullptr when none).
    QWidget* FocoRechazo() const { return foco_; }
    // Runs the activation now if this showing has not had it yet.
    void FormActivate();

protected:
    // Clears every control and lays the form out by Subtipo.
    virtual void IniciaControles() = 0;
    // Puts a loaded row into the controls.
    virtual void RellenaDatos(const RegistroApunte& a) = 0;
    // The form's checks, in "A", "M" and "AP" only; a refusal calls Falla.
    virtual bool PuedoGrabar() = 0;
    // Fills the form's fields of the record (REGISTRO, DESCRIPCION and
    // EJERCICIO are the base's).
    virtual void LlenaApunte(RegistroApunte& a) = 0;
    // The expense lines the binding check runs on after a posting.
    virtual QStringList PartidasVinculacion() const { return {}; }
    // Runs after a posting that wrote entry `registro` (not after a template).
    virtual void TrasPasarALibros(int registro) { (void)registro; }
    // Every date edit, set to the accounting date on activation in "A", "PA", "AP".
    virtual QList<TGetDate*> FechasActivacion() const = 0;

    // The area forms add their groups to (between description and buttons).
    QVBoxLayout* Cuerpo() const { return cuerpo_; }
    // For the forms whose description is fixed by their code: no edit shown.
    void OcultaDescripcion();
    // Where the focus goes on showing and on activation.
    virtual QWidget* ControlInicial() const;

    // Check helpers: each returns false after putting the focus on `w`. A
    // refusal that showed no message of its own is told when the accept
    // ends: `motivo`, or a text naming the field and its value.
    bool Falla(QWidget* w, const QString& motivo = {});
    // Blank, or a year other than Ejercicio: refused on the date.
    bool FechaDelEjercicio(TGetDate* f);
    // FechaBloqueo set and on or after the date: the message, refused on the date.
    bool FechaLibre(TGetDate* f);
    // The order of the forms that test the lock date before the year: blank,
    // then the lock date (with its message), then the year.
    bool FechaLibreDelEjercicio(TGetDate* f);
    // VAT amount 0 with a rate, or an amount with no rate: refused on the combo.
    bool IvaCoherente(NumericEdit* iva, TComboIVA* cb);
    // An amount of the wrong sign is refused on `w` saying what it must be:
    // its value is well written, so "not valid" would not tell the user why.
    enum class SignoImporte { NoCero, Positivo, NoNegativo };
    bool ImporteConSigno(NumericEdit* w, SignoImporte s);

    // Runs `f` when `w` is really left (Tab, Backtab, mouse), before the
    // widget's own handling of the focus loss.
    void AlSalir(QWidget* w, std::function<void()> f);

    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // Runs the lookups still pending; the first edit whose name changed.
    QWidget* BuscaPendientes();
    QString MotivoPendiente(QWidget* w) const;
    void FormShow();
    void PonFocoInicial();
    QVBoxLayout* cuerpo_ = nullptr;
    QWidget* etiquetaDescripcion_ = nullptr;
    QPointer<QWidget> foco_;
    QString motivo_;
    bool activado_ = true;
    bool ordenado_ = false;
    QList<QPair<QWidget*, std::function<void()>>> salidas_;
};

// Reads the row REGISTRO = registro of ASIENTOS.DB or PREDEF.DB of RutaDatos
// into `a` (dates as "dd/mm/yyyy", the blank mask when empty); false when
// there is no such row.
bool LeeApunte(const QString& tabla, int registro, RegistroApunte& a);

// The opener a browser calls (core/forms/RegistroFormas.h): sets the caller's
// fields, shows the form modally and writes back the REGISTRO.
void AbreFormaAsiento(TFormaAsiento* forma, PeticionFamilia& p);

// "dd/mm/yyyy" of the accounting date.
QString TextoFechaContable();
