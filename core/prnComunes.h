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
#include <functional>
#include <memory>
#include <vector>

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
// The period dialog of the listings ("Seleccione Fechas"), both dates inside
// the year and in order, proposed as the whole year. False when cancelled;
// otherwise Desde and Hasta hold the dates as typed ("dd/mm/yyyy").
bool PideFechasEjercicio(QString& Desde, QString& Hasta,
                         const QString& Etiqueta1 = QStringLiteral("Desde fecha:"));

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
// the wait window and, when Interactivo, shows the preview modally. Interactive,
// the preview comes up as soon as the first page is complete and the rest is
// drawn under it; closing it then makes the next page throw DocumentAbandoned
// (Protege lets it pass silently). Whatever happens, the wait window is freed
// and the preview is portrait again when the object goes away. Not interactive, the pages are built on Visor and left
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

// The rows of a page and the change of page. Row n of a page stands at
// y = Primera + Paso * n; a row whose y would be below Ultima goes to the
// next page (a report of N rows a page has Ultima = Primera + Paso * (N - 1)).
// Cabecera draws the page frame, Pie the figures a page carries at its foot
// (the running totals); either may be empty.
class TFilasListado {
public:
    TFilasListado(int Primera, int Paso, int Ultima, std::function<void()> Cabecera,
                  std::function<void()> Pie = {});

    // The frame of the current page; row 0.
    void Comienza();
    // y of the current row.
    int Y() const { return primera_ + desplazamiento_ + paso_ * n_; }
    // Moves the rows of the current page down by Mm (a block drawn above
    // them); the next page starts at Primera again.
    void Desplaza(int Mm) { desplazamiento_ = Mm; }
    // y of the current row, then the next one becomes current.
    int Siguiente() { const int y = Y(); ++n_; return y; }
    bool Llena() const { return Y() > ultima_; }
    // When the page is full: its foot (ConPie), a new page and its frame;
    // true when the page changed.
    bool Salta(bool ConPie = true);
    // The same whether or not the page is full.
    void NuevaPagina(bool ConPie = true);
    void Pie() const { if (pie_) pie_(); }

private:
    int primera_, paso_, ultima_;
    int n_ = 0;
    int desplazamiento_ = 0;
    std::function<void()> cabecera_, pie_;
};

// The group breaks of rows sorted by their codes (area, chapter, article,
// concept...), with a subtotal set per level and one for the whole report.
// Codigo(fila, nivel) gives a row's code at each level, 0 the outermost.
// Suma is a set of figures with suma(fila) and limpia().
//
// Recorre calls, for each row, Linea(fila) and then adds the row to every
// set; then it compares the next row (the last row with itself: no change)
// and, when some level changes, calls Ruptura(nivel, siguiente) with the
// outermost level that changes: the groups of that level and every inner
// one end there. Inside Ruptura, Actual and Subtotal still give the groups
// that end; afterwards they are those of the next row and their sets are
// empty. After the last row it calls Final() (the sets are still full).
template <class Fila, class Suma>
class TRupturasListado {
public:
    using Codigos = std::function<QString(const Fila&, int nivel)>;
    TRupturasListado(int Niveles, Codigos Codigo)
        : codigo_(std::move(Codigo)), actual_(size_t(Niveles)), sumas_(size_t(Niveles)) {}

    const QString& Actual(int nivel) const { return actual_[size_t(nivel)]; }
    const Suma& Subtotal(int nivel) const { return sumas_[size_t(nivel)]; }
    const Suma& Total() const { return total_; }

    void Recorre(const std::vector<Fila>& filas, const std::function<void(const Fila&)>& Linea,
                 const std::function<void(int nivel, const Fila& siguiente)>& Ruptura,
                 const std::function<void()>& Final)
    {
        const int niveles = int(actual_.size());
        if (!filas.empty())
            for (int k = 0; k < niveles; ++k)
                actual_[size_t(k)] = codigo_(filas.front(), k);
        for (size_t i = 0; i < filas.size(); ++i) {
            const Fila& f = filas[i];
            Linea(f);
            for (Suma& s : sumas_)
                s.suma(f);
            total_.suma(f);
            const Fila& sig = i + 1 < filas.size() ? filas[i + 1] : f;
            int cambia = -1;
            for (int k = 0; k < niveles && cambia < 0; ++k)
                if (codigo_(sig, k) != actual_[size_t(k)])
                    cambia = k;
            if (cambia < 0)
                continue;
            Ruptura(cambia, sig);
            for (int k = cambia; k < niveles; ++k) {
                actual_[size_t(k)] = codigo_(sig, k);
                sumas_[size_t(k)].limpia();
            }
        }
        if (Final)
            Final();
    }

private:
    Codigos codigo_;
    std::vector<QString> actual_;
    std::vector<Suma> sumas_;
    Suma total_{};
};
