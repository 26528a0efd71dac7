#pragma once
// What every printout shares: the drawing conventions, the entity header
// that opens each page, and the run of a report on the preview window (wait
// window, document, modal preview, portrait again on every path).
//
// A report is drawn in whole millimetres from the page's top-left corner on
// VistaPreliminar->Visor; the short helpers below draw black Arial text and
// solid rules through its PintaTexto / PintaLinea / PintaCaja methods.
#include "platform/values/Importe.h"
#include <QString>
#include <memory>

class Espera;
class TVisor;

namespace Listado {

inline const QString Fuente = QStringLiteral("Arial");

// Font styles as the drawing methods take them.
constexpr int Normal = 0;
constexpr int Negrita = 1;
constexpr int NegritaCursiva = 3;
constexpr int NegritaSubrayada = 5;

// Text alignment: starts at x, ends at x, centred on x.
constexpr int Izquierda = 0;
constexpr int Derecha = 1;
constexpr int Centrado = 2;

// Pen width of frames, boxes and rules (hundredths of a millimetre).
constexpr int Grosor = 5;

// Texts of the wait window.
inline const QString TituloEspera = QStringLiteral("Espere por favor");
inline const QString Calculando = QStringLiteral("Calculando datos para Listado.");
inline const QString Procesando = QStringLiteral("Procesando datos para Listado.");

// The preview component every report draws on.
TVisor& Visor();

// One line of black Arial text whose top is at Y.
void Texto(int X, int Y, const QString& Texto, int Tamano, int Estilo = Normal,
           int Alineacion = Izquierda);
// Word-wrapped black Arial text inside the rectangle.
void TextoAjustado(int X1, int Y1, int X2, int Y2, const QString& Texto, int Tamano,
                   int Estilo = Normal);
// A solid black rule.
void Linea(int X1, int Y1, int X2, int Y2, int GrosorLinea = Grosor);
// A box without fill and with its shadow.
void Caja(int X1, int Y1, int X2, int Y2, int GrosorCaja = Grosor);
// An amount right-aligned so that it ends at X.
void Cifra(int X, int Y, const Importe& Valor, int Tamano, int Estilo = Normal);

// An amount in the mask "#,###,##0.00".
QString FormatoImporte(const Importe& Valor);
// "Fecha de Impresión: " + FechaContable as "dd/mm/yyyy".
QString FechaImpresion();

} // namespace Listado

// The three forms of the entity header.
enum class FormaCabecera {
    Apaisada,       // landscape: box (58,10)-(238,27)
    Vertical,       // portrait: box (17,14)-(196,34)
    ApaisadaAncha,  // wide landscape: box (17,10)-(281,30)
};

// Draws the entity header on the current page: the box, the five labels and
// the five values (Entidad, Provincia, CifEntidad, Comunidad, Ejercicio),
// read from the globals at each call. A few portrait printouts draw the box
// down to another y (FondoCaja) or with another pen width.
void CabeceraEntidad(FormaCabecera Forma, int GrosorCaja = Listado::Grosor, int FondoCaja = 0);

// The run of one printout. Construct it after the report's own dialogs: it
// shows the wait window (when Interactivo and a text is given). Comienza sets
// the caption and orientation and begins the document; Termina ends it, frees
// the wait window and, when Interactivo, shows the preview modally. Whatever
// happens, the wait window is freed and the preview is portrait again when
// the object goes away. Not interactive, the pages are built on Visor and left
// there unshown (they can then be saved as PDF or printed by the caller).
class TEjecucionListado {
public:
    explicit TEjecucionListado(const QString& TextoEspera, bool Interactivo = true);
    ~TEjecucionListado();
    TEjecucionListado(const TEjecucionListado&) = delete;
    TEjecucionListado& operator=(const TEjecucionListado&) = delete;

    // Caption, orientation (landscape when Apaisado) and BeginDoc.
    void Comienza(const QString& Titulo, bool Apaisado);
    // NewPage.
    void NuevaPagina();
    // EndDoc; frees the wait window; shows the preview modally when
    // Interactivo and returns when it is closed; portrait again.
    void Termina();

    bool Interactivo() const { return interactivo_; }

private:
    void restaura();

    std::unique_ptr<Espera> espera_;
    bool interactivo_ = true;
    bool apaisado_ = false;
    bool comenzado_ = false;
};
