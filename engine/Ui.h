#pragma once
// The one seam through which the logic talks to the user: message boxes,
// plain notices, the wait window and the small dialogs that ask a value.
// The application installs the Qt implementation; tests install a scripted one.
#include <QString>
#include <QStringList>
#include <memory>

// Button sets of the program's message box, combinable with |.
enum Boton : unsigned {
    BotonSi = 1u << 0,        // "Sí"       -> 6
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

// The number dialog: what the caller proposes and what the user answered.
struct PeticionNumero {
    QString titulo;        // caption of the dialog
    QString etiqueta;      // label before the edit
    int minimo = 0;        // 0: no minimum check
    int decimales = 0;
    int longitud = 4;      // characters the edit takes; 0 = no limit
    QString valor;         // proposed text; on acceptance the text typed
};

// The date-range dialog: dates as "dd/mm/yyyy" (or the blank mask), in and out.
struct PeticionFechas {
    QString titulo;
    QString etiqueta1, etiqueta2;
    QString fecha1, fecha2;
    bool validaEjercicio = false;   // both dates inside `ejercicio`, in order
    bool fecha1Inactiva = false;    // the first date is only shown (disabled)
    QString ejercicio;
};

// The wait window of a long task: closed when the object goes away.
class Espera {
public:
    virtual ~Espera() = default;
    virtual void ponTexto(const QString& texto) = 0;
};

// The progress of a long run (the table check, the run of documents, the
// exports, the opening of the next year): a caption, a number of steps and
// the step reached, with up to two lines of text. Closed when the object
// goes away. It only shows: the run keeps the windows painted itself
// (procesaEventos), so it works the same with no window. A run that writes
// nothing may offer a "Cancelar" button and ask between steps whether it
// was pressed; a run that writes offers none (it would leave work half done).
class Progreso {
public:
    virtual ~Progreso() = default;
    // Shows the "Cancelar" button.
    virtual void permiteCancelar() {}
    // Whether "Cancelar" has been pressed (it stays pressed). Asking also
    // takes the clicks meant for the progress window, and only those.
    virtual bool cancelado() { return false; }
    // Steps of the bar; 0 hides it.
    virtual void ponPasos(int pasos) = 0;
    // The step reached, 0..pasos.
    virtual void ponPaso(int paso) = 0;
    // The line above the bar and the one below it.
    virtual void ponTexto(const QString& arriba, const QString& abajo = QString()) = 0;
};

// Where a progress is shown: the splash of the start-up (its date line
// takes the caption), or the small progress window of the long runs.
enum class FormaProgreso { Carga, Ventana };

// The file question: save or open, caption, filter ("Documento PDF (*.pdf)",
// several separated by ";;"), proposed name and folder.
struct PeticionFichero {
    bool guardar = true;
    QString titulo;
    QString filtro;
    QString nombre;
    QString carpeta;
};

class Servicios {
public:
    virtual ~Servicios() = default;
    // The program's own message box; returns a ResultadoMensaje.
    virtual int mensaje(const QString& texto, int tipo, Botones botones) = 0;
    // The platform's plain notice (one "Aceptar"), optionally with a title and
    // the error icon (the "Error" boxes of the table check).
    virtual void aviso(const QString& texto, const QString& titulo = QString(), bool error = false) = 0;
    // The standard error box for an exception that reached a command;
    // `detalle` goes into the box's details.
    virtual void error(const QString& texto, const QString& detalle = {}) = 0;
    // The non-modal wait window.
    virtual std::unique_ptr<Espera> espera(const QString& titulo, const QString& texto) = 0;
    // Asks a text (upper case); false when cancelled. `valor` holds the
    // proposed text on entry and the answer on return (emptied on cancel).
    // `longitud` > 0 limits the characters the edit takes.
    virtual bool pideTexto(const QString& titulo, const QString& etiqueta, QString& valor, int longitud = 0) = 0;
    // Asks a number; true when accepted (p.valor then holds the text typed).
    virtual bool pideNumero(PeticionNumero& p);
    // Asks two dates; true when accepted (p.fecha1, p.fecha2 then hold them).
    virtual bool pideFechas(PeticionFechas& p);
    // Asks an area of expense (tipo "G") or a chapter ("C"): the digit chosen,
    // "A" for all, "" when cancelled.
    virtual QString pideClasificacion(const QString& tipo);
    // Folder browser; "" when cancelled.
    virtual QString seleccionaCarpeta(const QString& titulo) = 0;
    // A progress; without a window of its own it shows nothing.
    virtual std::unique_ptr<Progreso> progreso(FormaProgreso forma, const QString& titulo, int pasos);
    // The file to save or open; "" when cancelled. Services without a file
    // dialog refuse loudly.
    virtual QString pideFichero(const PeticionFichero& p);
    // Opens a written document with the program the desktop gives its kind;
    // false when none could be started.
    virtual bool abreDocumento(const QString& ruta);
    // Keeps the windows painted during a long task without taking user input;
    // throttled by the implementation.
    virtual void procesaEventos() = 0;
};

// The services in use. There is always one: the application installs the
// Qt services at start; until then (and in tools without a GUI) a use fails
// loudly instead of answering on the user's behalf.
Servicios& Ui();
// How many boxes (messages, notices, errors) have been shown through Ui() so
// far: a refused check tells whether its refusal has been explained already.
int MensajesMostrados();
// Installs `s` (not owned) and returns the previous services.
Servicios* EstableceUi(Servicios* s);
