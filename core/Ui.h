#pragma once
// The one seam through which the logic talks to the user: message boxes,
// plain notices, the wait window and the small dialogs that ask a value.
// The application installs the Qt implementation; tests install a scripted one.
#include <QString>
#include <QStringList>
#include <memory>

// Button sets of the program's message box, combinable with |.
enum Boton : unsigned {
    BotonSi = 1u << 0,        // "Si"       -> 6
    BotonNo = 1u << 1,        // "No"       -> 7
    BotonAceptar = 1u << 2,   // "Aceptar"  -> 1
    BotonCancelar = 1u << 3,  // "Cancelar" -> 2
    BotonTerminar = 1u << 4,  // "Terminar" -> 3
};
using Botones = unsigned;

// Results of the message box, as the original platform's dialog results.
enum ResultadoMensaje : int {
    mrOk = 1, mrCancel = 2, mrAbort = 3, mrYes = 6, mrNo = 7,
};

// Kinds of the program's message box.
enum TipoMensaje : int {
    TipoPeligro = 0, TipoError = 1, TipoInformacion = 2, TipoConfirmacion = 3,
};

// The wait window of a long task: closed when the object goes away.
class Espera {
public:
    virtual ~Espera() = default;
    virtual void ponTexto(const QString& texto) = 0;
};

class Servicios {
public:
    virtual ~Servicios() = default;
    // The program's own message box; returns a ResultadoMensaje.
    virtual int mensaje(const QString& texto, int tipo, Botones botones) = 0;
    // The platform's plain notice (one "Aceptar"), optionally with a title and
    // the error icon (the "Error" boxes of the table check).
    virtual void aviso(const QString& texto, const QString& titulo = QString(), bool error = false) = 0;
    // The standard error box for an exception that reached a command.
    virtual void error(const QString& texto) = 0;
    // The non-modal wait window.
    virtual std::unique_ptr<Espera> espera(const QString& titulo, const QString& texto) = 0;
    // Asks a text (upper case); false when cancelled. `valor` holds the
    // proposed text on entry and the answer on return.
    virtual bool pideTexto(const QString& titulo, const QString& etiqueta, QString& valor) = 0;
    // Folder browser; "" when cancelled.
    virtual QString seleccionaCarpeta(const QString& titulo) = 0;
    // Keeps the windows painted during a long task without taking user input;
    // throttled by the implementation.
    virtual void procesaEventos() = 0;
};

// The services in use. There is always one: the application installs the
// Qt services at start; until then (and in tools without a GUI) a use fails
// loudly instead of answering on the user's behalf.
Servicios& Ui();
// Installs `s` (not owned) and returns the previous services.
Servicios* EstableceUi(Servicios* s);
