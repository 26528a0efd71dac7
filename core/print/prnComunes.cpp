/*
 * Draws the text, figures, rules and boxes of a report on the preview component, and carries the
 * report's document from wait window to modal preview. The text helpers first settle a size or a
 * wrapping by measuring, then paint through Visor(); the height functions take the same decisions
 * without painting, so that a row can be measured before it is placed. TEjecucionListado brackets
 * the document: Comienza, then the pages, then Termina, with restaura as the shared clean-up.
 * TFilasListado keeps the row position and turns pages on the same component, so it works inside a
 * document already begun.
 */
#include "core/print/prnComunes.h"

#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "core/print/ShwPreview.h"
#include "engine/Ui.h"

#include <algorithm>
#include <cmath>

namespace Listado {

TVisor& Visor()
{
    return *VistaPreliminar->Visor;
}

void Texto(int X, int Y, const QString& Texto, int Tamano, int Estilo, int Alineacion)
{
    Visor().PintaTexto(X, Y, Texto, Fuente, Tamano, Estilo, 0, Alineacion);
}

// Goes down one size at a time. A Tamano already at or under TamanoMinimo comes back unchanged and
// unmeasured, so callers that must not overflow measure again at the size returned.
int TamanoQueCabe(const QString& Texto, double Ancho, int Tamano, int Estilo)
{
    int t = Tamano;
    while (t > TamanoMinimo && Visor().AnchoTexto(Texto, Fuente, t, Estilo) > Ancho)
        --t;
    return t;
}

namespace {

const QString Puntos = QStringLiteral("…");

// The longest start of the text, cut after a whole word and ended with
// "…", that fits in Ancho; the first word alone, cut by characters, when
// not even it fits.
// With Sigue, the text goes on after it: it ends with "…" in any case.
QString RecortaAPalabra(const QString& Texto, double Ancho, int Tamano, int Estilo, bool Sigue = false)
{
    TVisor& v = Visor();
    // With Sigue a last line that fits is not enough: lines after it were dropped, and the reader
    // must see that.
    if (!Sigue && v.AnchoTexto(Texto, Fuente, Tamano, Estilo) <= Ancho)
        return Texto;
    QString t = Texto.trimmed();
    if (Sigue && v.AnchoTexto(t + Puntos, Fuente, Tamano, Estilo) <= Ancho)
        return t + Puntos;
    // Tries each space from the end: "hacer una casa" gives "hacer una…" (i = 9), then "hacer…" (i
    // = 5). The test i > 0 also keeps i - 1 from going negative, which lastIndexOf would count
    // from the end of the text.
    for (qsizetype i = t.lastIndexOf(u' '); i > 0; i = t.lastIndexOf(u' ', i - 1)) {
        const QString prueba = t.left(i).trimmed() + Puntos;
        if (v.AnchoTexto(prueba, Fuente, Tamano, Estilo) <= Ancho)
            return prueba;
    }
    // Reached when no cut at a space fits, or when the text is a single word.
    for (qsizetype n = t.size() - 1; n > 0; --n) {
        const QString prueba = t.left(n) + Puntos;
        if (v.AnchoTexto(prueba, Fuente, Tamano, Estilo) <= Ancho)
            return prueba;
    }
    return Puntos;
}

// Rounds up to whole millimetres, forgiving a hundredth so that floating-point noise does not cost
// a full one: 12.005 gives 12, 12.02 gives 13.
int Techo(double mm) { return int(std::ceil(mm - 0.01)); }

} // namespace

void TextoAjustado(int X1, int Y1, int X2, int Y2, const QString& Texto, int Tamano, int Estilo)
{
    if (Texto.isEmpty())
        return;
    TVisor& v = Visor();
    const double ancho = X2 - X1, alto = Y2 - Y1;
    // The lines a box holds: at least one (a box lower than a line holds
    // its first line whole).
    const auto caben = [&](int t) {
        // The small margin keeps an exact fit from being lost to rounding: 20 mm with lines of 4
        // mm gives 20.005 / 4, so 5 lines and not 4.
        return std::max<qsizetype>(1, qsizetype((alto + 0.005) / v.AltoLinea(Fuente, t, Estilo)));
    };
    int t = Tamano;
    QStringList lineas = v.LineasAjustadas(ancho, Texto, Fuente, t, Estilo);
    while (t > TamanoMinimo && lineas.size() > caben(t)) {
        --t;
        // Wrapped again at each size, since smaller letters change where the lines break as well
        // as their height.
        lineas = v.LineasAjustadas(ancho, Texto, Fuente, t, Estilo);
    }
    if (lineas.size() <= caben(t)) {
        v.PintaTextoAjustado(X1, Y1, X2, Y2, Texto, Fuente, t, Estilo, 0);
        return;
    }
    // What is left out shows as "…" after the last whole word that fits.
    lineas = lineas.mid(0, caben(t));
    // caben is at least 1 and there are more lines than that here, so back() has a line to work
    // on.
    lineas.back() = RecortaAPalabra(lineas.back(), ancho, t, Estilo, true);
    // Joined with forced breaks so that the lines are painted as they were measured and cut.
    v.PintaTextoAjustado(X1, Y1, X2, Y2, lineas.join(QChar::LineSeparator), Fuente, t, Estilo, 0);
}

int AltoAjustado(int X1, int X2, const QString& Texto, int Tamano, int Estilo)
{
    if (Texto.isEmpty())
        return 0;
    TVisor& v = Visor();
    const QStringList lineas = v.LineasAjustadas(X2 - X1, Texto, Fuente, Tamano, Estilo);
    // The total is rounded once, not line by line: three lines of 4.3 mm take 13 mm, not 15.
    return Techo(lineas.size() * v.AltoLinea(Fuente, Tamano, Estilo));
}

int TextoAjustadoCrece(int X1, int Y1, int X2, const QString& Texto, int Tamano, int Estilo)
{
    if (Texto.isEmpty())
        return Y1;
    const int fin = Y1 + AltoAjustado(X1, X2, Texto, Tamano, Estilo);
    Visor().PintaTextoAjustado(X1, Y1, X2, fin, Texto, Fuente, Tamano, Estilo, 0);
    return fin;
}

// Mirrors the choices of TextoCelda. Change both together, or the height reserved for a row will
// differ from what is drawn.
int AltoCelda(int X1, int X2, const QString& Texto, int Tamano, int Estilo, Ajuste Modo)
{
    TVisor& v = Visor();
    const int t = TamanoQueCabe(Texto, X2 - X1, Tamano, Estilo);
    if (Modo == Ajuste::Completa && v.AnchoTexto(Texto, Fuente, t, Estilo) > X2 - X1)
        return AltoAjustado(X1, X2, Texto, t, Estilo);
    return Techo(v.AltoLinea(Fuente, t, Estilo));
}

int TextoCelda(int X1, int X2, int Y, const QString& Texto, int Tamano, int Estilo, int Alineacion,
               Ajuste Modo)
{
    TVisor& v = Visor();
    const double ancho = X2 - X1;
    const int t = TamanoQueCabe(Texto, ancho, Tamano, Estilo);
    const int alto = Techo(v.AltoLinea(Fuente, t, Estilo));
    QString texto = Texto;
    if (v.AnchoTexto(texto, Fuente, t, Estilo) > ancho) {
        // TextoAjustadoCrece gives back a y, so Y is taken off to return a height. Alineacion
        // plays no part once the text wraps.
        if (Modo == Ajuste::Completa)
            return TextoAjustadoCrece(X1, Y, X2, Texto, t, Estilo) - Y;
        texto = RecortaAPalabra(Texto, ancho, t, Estilo);
    }
    const int x = Alineacion == Derecha ? X2 : Alineacion == Centrado ? (X1 + X2) / 2 : X1;
    if (Alineacion == Centrado && (X1 + X2) % 2 != 0) {
        // Centred on a half millimetre: drawn from its left end instead.
        const double w = v.AnchoTexto(texto, Fuente, t, Estilo);
        // With X1 = 10, X2 = 35 and a text 11 mm wide, it starts at 10 + floor(14 / 2) = 17 and is
        // centred on 22.5; the integer centre would be 22.
        v.PintaTexto(X1 + int(std::floor((ancho - w) / 2)), Y, texto, Fuente, t, Estilo, 0, Izquierda);
        return alto;
    }
    v.PintaTexto(x, Y, texto, Fuente, t, Estilo, 0, Alineacion);
    return alto;
}

void Linea(int X1, int Y1, int X2, int Y2, int GrosorLinea)
{
    Visor().PintaLinea(X1, Y1, X2, Y2, GrosorLinea, 0);
}

void Caja(int X1, int Y1, int X2, int Y2, int GrosorCaja)
{
    Visor().PintaCaja(X1, Y1, X2, Y2, GrosorCaja, 1, 1);
}

void CifraTexto(int X, int Y, const QString& Cifra, int Tamano, int Estilo, int Desde)
{
    // A column may start at 0, so a negative Desde means that none was given. With X = 200 and
    // Desde = 170 the width is 30 mm.
    const double ancho = Desde >= 0 ? double(X - Desde)
                                    : Visor().AnchoTexto(QStringLiteral("-99.999.999,99"), Fuente, Tamano, Estilo);
    Texto(X, Y, Cifra, TamanoQueCabe(Cifra, ancho, Tamano, Estilo), Estilo, Derecha);
}

void Cifra(int X, int Y, const Importe& Valor, int Tamano, int Estilo, int Desde)
{
    CifraTexto(X, Y, FormatoImporte(Valor), Tamano, Estilo, Desde);
}

QString FormatoImporte(const Importe& Valor)
{
    return Valor.formato();
}

QString FechaImpresion()
{
    return QStringLiteral("Fecha de Impresión: ") + FechaContable.toString(QStringLiteral("dd/MM/yyyy"));
}

bool PideFechasEjercicio(QString& Desde, QString& Hasta, const QString& Etiqueta1)
{
    PeticionFechas p;
    p.titulo = QStringLiteral("Seleccione Fechas");
    p.etiqueta1 = Etiqueta1;
    p.etiqueta2 = QStringLiteral("Hasta fecha:");
    p.fecha1 = QStringLiteral("01/01/") + Ejercicio;
    p.fecha2 = QStringLiteral("31/12/") + Ejercicio;
    p.validaEjercicio = true;
    p.ejercicio = Ejercicio;
    // On cancel the caller's Desde and Hasta are left untouched; p carries the proposal in and the
    // chosen dates out.
    if (!Ui().pideFechas(p))
        return false;
    Desde = p.fecha1;
    Hasta = p.fecha2;
    return true;
}

void TTrozoFijo::Dibuja(const std::function<void()>& Dibujo)
{
    PageCanvas& c = Visor().canvas();
    // Once a stretch is kept, Dibujo is no longer called: later changes in what it reads do not
    // show, and its side effects do not happen again.
    if (trozo_) {
        c.replay(*trozo_);
        return;
    }
    const bool conPagina = c.page() != nullptr;
    const qsizetype desde = c.itemCount();
    Dibujo();
    // Kept only when there was a page both before and after the drawing; otherwise the next call
    // draws afresh.
    if (conPagina && c.page())
        trozo_ = c.since(desde);
}

} // namespace Listado

namespace {

struct MedidasCabecera {
    int x1, y1, x2, y2;
    // y of the three text rows, from top to bottom.
    int lineas[3];
    int xEtiqueta;     // "Entidad Local:", "Provincia:", "Comunidad Autónoma:"
    int xValor;        // name, province, region
    int xFinDerecha;   // where "N.I.F.:" and "Ejercicio:" end
};

MedidasCabecera Medidas(FormaCabecera forma)
{
    switch (forma) {
    case FormaCabecera::Apaisada: return {58, 10, 238, 27, {12, 17, 22}, 60, 97, 208};
    case FormaCabecera::Vertical: return {17, 14, 196, 34, {16, 22, 28}, 20, 57, 170};
    case FormaCabecera::ApaisadaAncha: return {17, 10, 281, 30, {12, 18, 24}, 20, 57, 255};
    }
    // Reached only by a value without a case; every measure is then zero, so a new form needs its
    // own row above.
    return {};
}

} // namespace

void CabeceraEntidad(FormaCabecera Forma, int GrosorCaja, int FondoCaja)
{
    using namespace Listado;
    const MedidasCabecera m = Medidas(Forma);
    // FondoCaja moves only the bottom of the box; the text rows stay where the form puts them.
    Caja(m.x1, m.y1, m.x2, FondoCaja > 0 ? FondoCaja : m.y2, GrosorCaja);

    const int l1 = m.lineas[0], l2 = m.lineas[1], l3 = m.lineas[2];
    const int xDer = m.xFinDerecha + 2;
    Texto(m.xEtiqueta, l1, QStringLiteral("Entidad Local:"), 10);
    Texto(m.xEtiqueta, l2, QStringLiteral("Provincia:"), 10);
    Texto(m.xFinDerecha, l2, QStringLiteral("N.I.F.:"), 10, Normal, Derecha);
    Texto(m.xEtiqueta, l3, QStringLiteral("Comunidad Autónoma:"), 10);
    Texto(m.xFinDerecha, l3, QStringLiteral("Ejercicio:"), 10, Normal, Derecha);

    // Each value inside the box, clear of the label at its right: set
    // smaller when it runs long (a 12-character tax id ends past the box).
    const int antesDeEtiqueta = m.xFinDerecha - 22;
    TextoCelda(m.xValor, m.x2, l1, Entidad, 10, Negrita);
    TextoCelda(m.xValor, antesDeEtiqueta, l2, Provincia, 10, Negrita);
    TextoCelda(xDer, m.x2, l2, CifEntidad, 10, Negrita);
    TextoCelda(m.xValor, antesDeEtiqueta, l3, Comunidad, 10, Negrita);
    TextoCelda(xDer, m.x2, l3, Ejercicio, 10, Negrita);
}

TEjecucionListado::TEjecucionListado(const QString& TextoEspera, bool Interactivo)
    : interactivo_(Interactivo)
{
    if (interactivo_ && !TextoEspera.isEmpty())
        espera_ = MuestraEspera(Listado::TituloEspera, TextoEspera);
}

// Also covers a report that throws half-way. After a normal Termina it repeats the clean-up, with
// apaisado_ already false.
TEjecucionListado::~TEjecucionListado()
{
    restaura();
}

void TEjecucionListado::Comienza(const QString& Titulo, bool Apaisado)
{
    TVistaPreliminar& v = *VistaPreliminar;
    v.setWindowTitle(Titulo);
    apaisado_ = Apaisado;
    if (Apaisado)
        v.Visor->setOrientation(QPageLayout::Landscape);
    // Set before beginDoc, so that restaura also cleans up if starting the document throws.
    comenzado_ = true;
    v.Visor->beginDoc();
    // Shown with its first page while the rest is drawn; tests that look at
    // the pages through muestraModal get the whole document first.
    if (interactivo_ && !v.muestraModal)
        v.ConstruyeALaVista([this] { espera_.reset(); });
}

// Turns the page only: the row position of a TFilasListado does not go back to the top, which its
// own NuevaPagina does.
void TEjecucionListado::NuevaPagina()
{
    VistaPreliminar->Visor->newPage();
}

void TEjecucionListado::Termina()
{
    TVistaPreliminar& v = *VistaPreliminar;
    if (comenzado_ && v.Visor->isBuilding())
        v.Visor->endDoc();
    // Freed before exec, which blocks until the preview is closed; otherwise the wait window would
    // stay up beside it.
    espera_.reset();
    if (interactivo_ && comenzado_)
        v.exec();
    // Comes after exec, so the orientation is not changed while the user is still looking at the
    // pages.
    restaura();
}

void TEjecucionListado::restaura()
{
    espera_.reset();
    if (!VistaPreliminar.existe())
        return;
    if (comenzado_)
        VistaPreliminar->TerminaALaVista();
    TVisor* visor = VistaPreliminar->Visor;
    // A failure part-way leaves no document half-open.
    if (comenzado_ && visor->isBuilding())
        visor->endDoc();
    if (apaisado_)
        visor->setOrientation(QPageLayout::Portrait);
    // Makes a second call leave the orientation alone.
    apaisado_ = false;
}

TFilasListado::TFilasListado(int Primera, int Paso, int Ultima, std::function<void()> Cabecera,
                             std::function<void()> Pie)
    : primera_(Primera), paso_(Paso), ultima_(Ultima), cabecera_(std::move(Cabecera)), pie_(std::move(Pie))
{
}

void TFilasListado::Comienza()
{
    // Both offsets are cleared before the frame is drawn, so cabecera_ may itself call Desplaza or
    // Crece for the new page.
    desplazamiento_ = 0;
    crecido_ = 0;
    if (cabecera_)
        cabecera_();
    // Reset after cabecera_, so any rows it counted with Siguiente are not charged to the page.
    n_ = 0;
}

// Call it before drawing a row. With Primera 50, Paso 5 and Ultima 250, row 40 stands at 250 and
// still fits; row 41, at 255, turns the page.
bool TFilasListado::Salta(bool ConPie)
{
    if (!Llena())
        return false;
    NuevaPagina(ConPie);
    return true;
}

bool TFilasListado::SaltaSiNoCabe(int Alto, bool ConPie)
{
    // The last row may fill its whole step, so the limit is ultima_ + paso_. With 250 and 5 it is
    // 255: from Y = 245 a row of 10 mm stays and one of 12 mm moves. The row is not tested again
    // on the new page.
    if (!Llena() && Y() + std::max(Alto, paso_) <= ultima_ + paso_)
        return false;
    NuevaPagina(ConPie);
    return true;
}

void TFilasListado::NuevaPagina(bool ConPie)
{
    // The foot must come before newPage, or it would be drawn on the following page.
    if (ConPie)
        Pie();
    Listado::Visor().newPage();
    Comienza();
}
