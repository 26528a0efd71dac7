#pragma once
// What every printout shares: the drawing conventions, the entity header
// that opens each page, and the run of a report on the preview window (wait
// window, document, modal preview, portrait again on every path).
//
// A report is drawn in whole millimetres from the page's top-left corner on
// VistaPreliminar->Visor; the short helpers below draw black Arial text and
// solid rules through its PintaTexto / PintaLinea / PintaCaja methods.
#include "platform/print/PageCanvas.h"
#include "platform/values/Importe.h"
#include <QString>
#include <functional>
#include <memory>
#include <optional>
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
// How a text that does not fit its cell is set (one rule per kind of cell):
//  - a one-line cell of a listing (TextoCelda, Recorta): the text in its size
//    when it fits; else set smaller, down to TamanoMinimo; else cut at a
//    whole word and ended with "…";
//  - a one-line cell of a signed document (TextoCelda, Completa): smaller
//    down to TamanoMinimo; else wrapped at that size into a row that grows;
//    never cut;
//  - a wrapped box of fixed height (TextoAjustado): wrapped in its size;
//    if the lines do not fit the box, smaller down to TamanoMinimo; else
//    the whole lines that fit, the last one cut at a word with "…";
//  - a wrapped paragraph or row that grows (TextoAjustadoCrece): wrapped in
//    its size, every line drawn; it gives back where it ends, and what
//    follows goes under it;
//  - a figure (Cifra): never outside its column: set smaller, down to
//    TamanoMinimo, to the column's width.
constexpr int TamanoMinimo = 6;

enum class Ajuste { Recorta, Completa };

// Word-wrapped black Arial text inside the rectangle (see above).
void TextoAjustado(int X1, int Y1, int X2, int Y2, const QString& Texto, int Tamano,
                   int Estilo = Normal);
// Word-wrapped from (X1, Y1) to the width X2 - X1, every line drawn;
// returns the y in whole millimetres where the text ends (Y1 when empty).
int TextoAjustadoCrece(int X1, int Y1, int X2, const QString& Texto, int Tamano, int Estilo = Normal);
// One line of text in the cell from X1 to X2 whose top is at Y, aligned in
// it by Alineacion (left at X1, right at X2, centred between). Returns the
// height it takes in whole millimetres: its line, or the lines it wraps into
// with Ajuste::Completa.
int TextoCelda(int X1, int X2, int Y, const QString& Texto, int Tamano, int Estilo = Normal,
               int Alineacion = Izquierda, Ajuste Modo = Ajuste::Recorta);
// The height in whole millimetres that TextoAjustadoCrece and TextoCelda
// take for the text, without drawing it: a row measures itself before
// TFilasListado::SaltaSiNoCabe places it.
int AltoAjustado(int X1, int X2, const QString& Texto, int Tamano, int Estilo = Normal);
int AltoCelda(int X1, int X2, const QString& Texto, int Tamano, int Estilo = Normal,
              Ajuste Modo = Ajuste::Recorta);
// A solid black rule.
void Linea(int X1, int Y1, int X2, int Y2, int GrosorLinea = Grosor);
// A box without fill and with its shadow.
void Caja(int X1, int Y1, int X2, int Y2, int GrosorCaja = Grosor);
// An amount right-aligned so that it ends at X, inside its column from
// Desde to X: set smaller (down to TamanoMinimo) when it does not fit.
// Without Desde, the column is as wide as "-99.999.999,99" in the size
// given, the largest amount a field holds.
void Cifra(int X, int Y, const Importe& Valor, int Tamano, int Estilo = Normal, int Desde = -1);
// A text right-aligned at X, set smaller as Cifra is; for figures already
// written as text.
void CifraTexto(int X, int Y, const QString& Texto, int Tamano, int Estilo = Normal, int Desde = -1);
// The largest size, from Tamano down to TamanoMinimo, at which the text
// fits in Ancho millimetres (TamanoMinimo when none does).
int TamanoQueCabe(const QString& Texto, double Ancho, int Tamano, int Estilo = Normal);

// An amount in the mask "#,###,##0.00".
QString FormatoImporte(const Importe& Valor);
// "Fecha de Impresión: " + FechaContable as "dd/mm/yyyy".
QString FechaImpresion();
// The period dialog of the listings ("Seleccione Fechas"), both dates inside
// the year and in order, proposed as the whole year. False when cancelled;
// otherwise Desde and Hasta hold the dates as typed ("dd/mm/yyyy").
bool PideFechasEjercicio(QString& Desde, QString& Hasta,
                         const QString& Etiqueta1 = QStringLiteral("Desde fecha:"));

// A stretch of a page that every page of a printout draws alike (a frame
// and its fixed headings, from the globals of the run): drawn the first time
// it is asked for, then its items added again as they stand, the canvas left
// as drawing it would leave it. It must start where the canvas stands alike
// on every page (a page's start, or after other such stretches and texts).
class TTrozoFijo {
public:
    void Dibuja(const std::function<void()>& Dibujo);

private:
    std::optional<PageCanvas::Stretch> trozo_;   // once drawn
};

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
    int Y() const { return primera_ + desplazamiento_ + crecido_ + paso_ * n_; }
    // The row just drawn took Mm more than its step (a text wrapped into
    // more lines): the rows after it on this page move down.
    void Crece(int Mm) { if (Mm > 0) crecido_ += Mm; }
    // The row drawn from Y took Alto mm: the rows after it move down by
    // what passes its step.
    void Ocupa(int Alto) { Crece(Alto - paso_); }
    // Moves the rows of the current page down by Mm (a block drawn above
    // them); the next page starts at Primera again.
    void Desplaza(int Mm) { desplazamiento_ = Mm; }
    // y of the current row, then the next one becomes current.
    int Siguiente() { const int y = Y(); ++n_; return y; }
    bool Llena() const { return Y() > ultima_; }
    // When the page is full: its foot (ConPie), a new page and its frame;
    // true when the page changed.
    bool Salta(bool ConPie = true);
    // The same when the row that comes, Alto mm high from Y, would run past
    // the place of the page's last row (a text that wraps): it goes whole
    // to the next page.
    bool SaltaSiNoCabe(int Alto, bool ConPie = true);
    // The same whether or not the page is full.
    void NuevaPagina(bool ConPie = true);
    void Pie() const { if (pie_) pie_(); }

private:
    int primera_, paso_, ultima_;
    int n_ = 0;
    int desplazamiento_ = 0;
    int crecido_ = 0;
    std::function<void()> cabecera_, pie_;
};

// The one walk of every printout that prints rows under headings with group
// breaks: the rows come one at a time, sorted by their codes (area, chapter,
// article...), and are drawn as they come; nothing keeps them. Codigo(fila,
// nivel) gives a row's code at each level, 0 the outermost. Suma is a set of
// figures with suma(fila) and limpia(), one set per level and one for the
// whole walk.
//
// For each row, in this order (any callback may be empty):
//  - Entra(fila): the row has come, before anything else;
//  - when some level changes: Ruptura(nivel, fila) with the outermost level
//    that changes, then Cierra(k, &fila) for that level and every inner one,
//    innermost first (Actual and Subtotal still give the groups that end),
//    their sets emptied, then Abre(k, fila) outermost first; the first row
//    opens every level;
//  - with pages (TFilasListado), a row that takes a place (Imprime, all when
//    empty) changes page when the page is full, Arrastre then drawing what a
//    page carries at its top; Linea(fila, y) draws it (y is 0 without pages);
//  - the row is added to every set.
// Termina closes every group with Cierra(k, nullptr), innermost first, its
// sets full, then calls Final; with no rows at all it calls Vacio instead of
// the closes.
struct SinSumas {
    template <class Fila> void suma(const Fila&) {}
    void limpia() {}
};

template <class Fila, class Suma = SinSumas>
class TRecorridoListado {
public:
    using Codigos = std::function<QString(const Fila&, int nivel)>;
    TRecorridoListado(int Niveles, Codigos Codigo, TFilasListado* Paginas = nullptr)
        : codigo_(std::move(Codigo)), paginas_(Paginas), actual_(size_t(Niveles)), sumas_(size_t(Niveles)) {}

    std::function<void(const Fila&)> Entra;
    std::function<void(int nivel, const Fila& siguiente)> Ruptura;
    std::function<void(int nivel, const Fila* siguiente)> Cierra;
    std::function<void(int nivel, const Fila& primera)> Abre;
    std::function<bool(const Fila&)> Imprime;
    std::function<void()> Arrastre;
    std::function<void(const Fila&, int y)> Linea;
    std::function<void()> Final;
    std::function<void()> Vacio;

    const QString& Actual(int nivel) const { return actual_[size_t(nivel)]; }
    const Suma& Subtotal(int nivel) const { return sumas_[size_t(nivel)]; }
    const Suma& Total() const { return total_; }
    long long Filas() const { return filas_; }

    void operator()(const Fila& f)
    {
        if (Entra)
            Entra(f);
        const int niveles = int(actual_.size());
        int cambia = filas_ == 0 ? 0 : -1;
        for (int k = 0; k < niveles && cambia < 0; ++k)
            if (codigo_(f, k) != actual_[size_t(k)])
                cambia = k;
        if (cambia >= 0 && niveles > 0) {
            if (filas_ > 0) {
                if (Ruptura)
                    Ruptura(cambia, f);
                for (int k = niveles - 1; k >= cambia; --k)
                    if (Cierra)
                        Cierra(k, &f);
            }
            for (int k = cambia; k < niveles; ++k) {
                actual_[size_t(k)] = codigo_(f, k);
                sumas_[size_t(k)].limpia();
            }
            if (Abre)
                for (int k = cambia; k < niveles; ++k)
                    Abre(k, f);
        }
        ++filas_;
        if (!Imprime || Imprime(f)) {
            if (paginas_ && paginas_->Salta() && Arrastre)
                Arrastre();
            if (Linea)
                Linea(f, paginas_ ? paginas_->Siguiente() : 0);
        }
        for (Suma& s : sumas_)
            s.suma(f);
        total_.suma(f);
    }

    void Termina()
    {
        if (filas_ == 0) {
            if (Vacio)
                Vacio();
        } else if (Cierra) {
            for (int k = int(actual_.size()) - 1; k >= 0; --k)
                Cierra(k, nullptr);
        }
        if (Final)
            Final();
    }

private:
    Codigos codigo_;
    TFilasListado* paginas_;
    std::vector<QString> actual_;
    std::vector<Suma> sumas_;
    Suma total_{};
    long long filas_ = 0;
};

// The same walk over a whole vector of rows: Linea(fila) for each, Ruptura
// where some level changes (the last row closes nothing), then Final with
// every set still full.
template <class Fila, class Suma>
class TRupturasListado {
public:
    using Codigos = typename TRecorridoListado<Fila, Suma>::Codigos;
    TRupturasListado(int Niveles, Codigos Codigo) : recorrido_(Niveles, std::move(Codigo)) {}

    const QString& Actual(int nivel) const { return recorrido_.Actual(nivel); }
    const Suma& Subtotal(int nivel) const { return recorrido_.Subtotal(nivel); }
    const Suma& Total() const { return recorrido_.Total(); }

    void Recorre(const std::vector<Fila>& filas, const std::function<void(const Fila&)>& Linea,
                 const std::function<void(int nivel, const Fila& siguiente)>& Ruptura,
                 const std::function<void()>& Final)
    {
        recorrido_.Linea = [&](const Fila& f, int) { Linea(f); };
        recorrido_.Ruptura = Ruptura;
        recorrido_.Final = Final;
        for (const Fila& f : filas)
            recorrido_(f);
        recorrido_.Termina();
    }

private:
    TRecorridoListado<Fila, Suma> recorrido_;
};
