/*
 * Draws the treasury listings: the book of each account, the formalisation account, the cash-count
 * certificate and the bank reconciliation. The first two go through one period walk, which pulls
 * rows from a callback and carries running sums from page to page; that walk is public, so other
 * listings can feed it their own rows. The certificate and the reconciliation print balances
 * already summed per account instead of single movements. Each menu entry settles its dates, opens
 * the preview, draws and closes, and the drawing routines count on that open document.
 */
#include "books/prnlibrobancos.h"

#include "core/services/Comandos.h"
#include "core/print/ShwPreview.h"
#include "engine/Globales.h"
#include "engine/Ui.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "platform/sys/Files.h"
#include "platform/values/Fecha.h"
#include "core/print/prnComunes.h"

#include <QStringList>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------
// Treasury books

namespace {

using namespace Listado;

// Both ends come from the text of the current year; one that is not a number gives year 0, which
// QDate holds as an invalid date.
QDate inicioEjercicio() { return QDate(Ejercicio.toInt(), 1, 1); }
QDate finEjercicio() { return QDate(Ejercicio.toInt(), 12, 31); }

const QString kDesdeFecha = QStringLiteral("Desde fecha:");
// Account lines a page of the cash-count certificate holds (y 60 to 188).
constexpr int LineasActa = 33;

// The town the certificate is signed in: the "Localidad" of the general
// account's data when it is filled in, else the entity's name without its
// "AYUNTAMIENTO DE" ("AYUNTAMIENTO DEL BARCO" -> "EL BARCO").
QString LugarActa()
{
    // The file is looked up in the data folder under the year, CTA_ plus year plus .DAT.
    const QString fichero = Files::resolve(RutaDatos, QStringLiteral("CTA_") + Ejercicio + QStringLiteral(".DAT"));
    // simplified() turns a value made of blanks into an empty one, so it falls through to the
    // entity's name.
    const QString localidad =
        IniFile(fichero).readString(QStringLiteral("EntLocal"), QStringLiteral("Localidad")).simplified();
    if (!localidad.isEmpty())
        return localidad;
    const QString entidad = Entidad.simplified();
    // The blank that ends each prefix keeps them apart: "AYUNTAMIENTO DEL BARCO" does not start
    // with "AYUNTAMIENTO DE ". Since runs of blanks were reduced to one, a name typed with double
    // spaces still matches.
    for (const auto& [prefijo, resto] : {std::pair{"AYUNTAMIENTO DEL ", "EL "}, std::pair{"AYUNTAMIENTO DE ", ""}}) {
        const QString p = QString::fromLatin1(prefijo);
        if (entidad.startsWith(p, Qt::CaseInsensitive) && entidad.size() > p.size())
            return QString::fromLatin1(resto) + entidad.mid(p.size());
    }
    return entidad;
}

// A keyholder's line: the stored name usually carries its own title
// ("D. ...", "Dª. ...", "Doña ..."); "D." goes in front only when it has none.
QString Clavero(const QString& nombre)
{
    // "Don " and "Doña " end in a blank so that a name such as "Donato" is not taken for a title;
    // it comes out as "-D. Donato". The comparison ignores case, so "DON " counts as well.
    static const char* const kTratamientos[] = {"D.", "Dª", "Dña", "Don ", "Doña ", "Sr.", "Sra.", "Srta."};
    const QString n = nombre.trimmed();
    for (const char* t : kTratamientos)
        if (n.startsWith(QString::fromUtf8(t), Qt::CaseInsensitive))
            return QStringLiteral("-") + n;
    return QStringLiteral("-D. ") + n;
}

// The date dialog of the books: both dates inside the year. False when
// cancelled.
bool PideFechasLibro(const QString& Etiqueta1, QDate& Desde, QDate& Hasta)
{
    // The two dates are written just when the dialog is accepted, so on a cancel the caller keeps
    // the values it had.
    QString desde, hasta;
    if (!PideFechasEjercicio(desde, hasta, Etiqueta1))
        return false;
    Desde = Fecha::desdeTexto(desde);
    Hasta = Fecha::desdeTexto(hasta);
    return true;
}

// debe is the DEBE column as text; the listings pass it on as the opening balance of the account.
struct Cuenta {
    QString codigo, nombre, debe;
};

// The accounts of BANCOS.DB in code order, the formalisation account left out.
std::vector<Cuenta> CuentasTesoreria()
{
    std::vector<Cuenta> v;
    db::Query q(RutaDatos, QStringLiteral("SELECT CODIGO, NOMBRE, DEBE FROM BANCOS ORDER BY CODIGO"));
    for (q.open(); !q.eof(); q.next())
        if (q.asString(0) != CuentaFormalizacion)
            v.push_back({q.asString(0), q.asString(1), q.asString(2)});
    return v;
}

// Unlike the list above, this finds the formalisation account too. An unknown code gives nullopt,
// which callers have to check before they use the data.
std::optional<Cuenta> BuscaCuenta(const QString& Codigo)
{
    db::Query q(RutaDatos, QStringLiteral("SELECT CODIGO, NOMBRE, DEBE FROM BANCOS WHERE CODIGO = ?"));
    q.addBind(Codigo);
    q.open();
    if (q.eof())
        return std::nullopt;
    return Cuenta{q.asString(0), q.asString(1), q.asString(2)};
}

} // namespace

// The rules of the three amount columns go down to 275, through the totals band under y 267, while
// the one after the date stops at 267. The first band, at y 66, is left for the previous balances.
void CabeceraLibroBancos(const QString& Titulo)
{
    CabeceraEntidad(FormaCabecera::Vertical);
    Texto(105, 38, Titulo, 10, NegritaSubrayada, Centrado);
    Caja(15, 55, 195, 275);
    Linea(15, 65, 195, 65);
    Linea(15, 267, 195, 267);
    Linea(35, 55, 35, 267);
    for (int x : {120, 145, 170})
        Linea(x, 55, x, 275);
    Texto(25, 58, QStringLiteral("Fecha"), 10, Normal, Centrado);
    Texto(77, 58, QStringLiteral("Denominación"), 10, Normal, Centrado);
    Texto(132, 58, QStringLiteral("Ingresos"), 10, Normal, Centrado);
    Texto(157, 58, QStringLiteral("Pagos"), 10, Normal, Centrado);
    Texto(182, 58, QStringLiteral("Saldo"), 10, Normal, Centrado);
    Texto(119, 269, QStringLiteral("TOTAL"), 10, Normal, Derecha);
}

// Adapts the movements of one account to the callback of the period walk. The movements object
// outlives the walk, because the callback captures it by reference.
void ImprimeMovimientosTesoreria(const QString& Codigo, const QString& Nombre, const QString& Apertura,
                                 const QDate& Desde, const QDate& Hasta, const QString& Titulo)
{
    // It is built with the first date, so its sums are ready to be passed on before any row is
    // asked for.
    MovimientosCuenta m(Codigo, Apertura, Desde);
    // The running totals start from the opening and the rows before Desde.
    ImprimePeriodoTesoreria(Titulo, Nombre, Desde, Hasta, m.cobros, m.pagos, 262, [&](FilaTesoreria& f) {
        QDate fecha;
        // False here ends the whole walk, not just this row.
        if (!m.Antes(Hasta, fecha))
            return false;
        // A row that moves no treasury is not printed: its text is not read.
        const CobroPago lado = m.Lado();
        // Side and text belong to the current row, so both are taken before moving on. A row
        // without a side is still handed over with true; the walk drops it, whereas false would
        // cut the listing short.
        f = {fecha, lado.tipo.isEmpty() ? QString() : m.Descripcion(), lado};
        m.Siguiente();
        return true;
    });
}

// cobros and pagos arrive by value and become the running sums, so the caller's figures do not
// change. Siguiente fills the row it is given and returns false when there are no more. Rows run
// from y 70 to UltimaFila every 4 mm; with 262 that makes 49 a page.
void ImprimePeriodoTesoreria(const QString& Titulo, const QString& Nombre, const QDate& Desde, const QDate& Hasta,
                             Importe cobros, Importe pagos, int UltimaFila,
                             const std::function<bool(FilaTesoreria&)>& Siguiente)
{
    int pagina = 1;

    // Reads the sums at the moment of the call, which lets foot and head share it.
    auto totales = [&](int y, int tamano) {
        Cifra(144, y, cobros, tamano, Normal, 121);
        Cifra(169, y, pagos, tamano, Normal, 146);
        Cifra(194, y, cobros - pagos, tamano, Normal, 171);
    };
    // The head of every page carries the totals of the page before.
    auto cabecera = [&] {
        CabeceraLibroBancos(Titulo);
        Texto(15, 45, Nombre, 8);
        Texto(15, 50, QStringLiteral("Desde ") + Fecha::aTexto(Desde) + QStringLiteral(" Hasta: ") +
                          Fecha::aTexto(Hasta), 8);
        Texto(195, 50, FechaImpresion(), 8, Normal, Derecha);
        Texto(195, 277, QStringLiteral("Página: ") + QString::number(pagina), 8, Normal, Derecha);
        Texto(119, 66, QStringLiteral("SALDOS ANTERIORES..."), 8, Normal, Derecha);
        totales(66, 8);
    };
    // On a page change the foot prints the sums and raises the page number, then the head prints
    // them again on the next page. No row is added in between, so both lines agree. Counting in
    // the foot is why the number starts at 1.
    TFilasListado filas(70, 4, UltimaFila, cabecera, [&] {
        totales(269, 10);
        ++pagina;
    });
    filas.Comienza();
    for (FilaTesoreria fila; Siguiente(fila);) {
        const CobroPago& c = fila.lado;
        // Dropped before the page change is considered, so a row without a side takes no line and
        // opens no page.
        if (c.tipo.isEmpty())
            continue;
        // Must come before the sums change, or the foot and the next head would already include
        // this row.
        filas.Salta();
        const int y = filas.Siguiente();
        Texto(25, y, Fecha::aTexto(fila.fecha), 8, Normal, Centrado);
        // The description stops short of the rule at x 120.
        TextoAjustado(36, y, 119, y + 3, fila.descripcion, 8);
        // "C" is a receipt and any other side counts as a payment. With 500 and 200 carried so
        // far, a receipt of 100 leaves 600 and 200, and the balance column shows 400.
        if (c.tipo == QLatin1String("C")) {
            cobros += c.importe;
            Cifra(144, y, c.importe, 8, Normal, 121);
        } else {
            pagos += c.importe;
            Cifra(169, y, c.importe, 8, Normal, 146);
        }
        Cifra(194, y, cobros - pagos, 8, Normal, 171);
        Ui().procesaEventos();
    }
    // Closes the last page directly. When no row was printed, these are the sums the walk started
    // with.
    totales(269, 10);
}

// Both dates apply to the whole run of accounts. An account without movements still gets a page
// with its balances.
void ListadoLibroBancos()
{
    QDate desde, hasta;
    if (!PideFechasLibro(kDesdeFecha, desde, hasta))
        return;
    TEjecucionListado listado(Calculando);
    listado.Comienza(QStringLiteral("Libro de Bancos"), false);
    const std::vector<Cuenta> cuentas = CuentasTesoreria();
    for (size_t i = 0; i < cuentas.size(); ++i) {
        // The document already has its first page, so a new one is asked for from the second
        // account on. The page number starts again at 1 with each account.
        if (i > 0)
            listado.NuevaPagina();
        const Cuenta& c = cuentas[i];
        ImprimeMovimientosTesoreria(c.codigo, c.nombre, c.debe, desde, hasta,
                                    QStringLiteral("LIBRO DE BANCOS"));
    }
    listado.Termina();
}

// Covers the whole year without asking for dates. The account is looked up by its code because the
// general list leaves it out; when BANCOS does not have it, nothing is drawn.
void ListadoFormalizacion()
{
    TEjecucionListado listado(Calculando);
    listado.Comienza(QStringLiteral("Formalización"), false);
    if (const auto c = BuscaCuenta(CuentaFormalizacion))
        ImprimeMovimientosTesoreria(CuentaFormalizacion, QStringLiteral("FORMALIZACIÓN"), c->debe,
                                    inicioEjercicio(), finEjercicio(), QStringLiteral("FORMALIZACIÓN"));
    listado.Termina();
}

namespace {

// A sentence of the certificate from (XPrimera, Y) to x 195, in 8 points:
// as it stands when it fits, else wrapped at whole words onto lines 5 mm
// apart that start at X. Returns the y of the line after it.
int Parrafo(int XPrimera, int X, int Y, const QString& Texto)
{
    constexpr int Fin = 195, Paso = 5;
    TVisor& v = Visor();
    // The first line can start further right than the others, so it is measured against its own
    // width: from 30 to 195 leaves 165 mm, from 25 leaves 170.
    if (v.AnchoTexto(Texto, Fuente, 8, Normal) <= Fin - XPrimera) {
        // The parameter Texto hides the drawing function of the same name, hence the qualified
        // call.
        Listado::Texto(XPrimera, Y, Texto, 8);
        return Y + Paso;
    }
    // Just the first line of this wrapping is used, because the rest has a different width and is
    // wrapped again.
    const QStringList primera = v.LineasAjustadas(Fin - XPrimera, Texto, Fuente, 8, Normal);
    Listado::Texto(XPrimera, Y, primera.front(), 8);
    // What was printed is cut off by its length, which counts on the wrapped line being the exact
    // start of the text; trimming removes the blank at the break.
    QString resto = Texto.mid(primera.front().size()).trimmed();
    int y = Y + Paso;
    for (const QString& linea : v.LineasAjustadas(Fin - X, resto, Fuente, 8, Normal)) {
        Listado::Texto(X, y, linea, 8);
        y += Paso;
    }
    return y;
}

// A sentence the certificate prints on two lines, the first indented: as
// it stands when its first line fits, else one paragraph.
int Frase(int Y, const QString& Primera, const QString& Segunda)
{
    // The inner call prints the first part and returns the y where the second begins. When the
    // first part is too wide the two are joined, so the wrapped text runs on without a short line
    // in the middle.
    if (Visor().AnchoTexto(Primera, Fuente, 8, Normal) <= 195 - 30)
        return Parrafo(25, 25, Parrafo(30, 25, Y, Primera), Segunda);
    return Parrafo(30, 25, Y, Primera + Segunda);
}

} // namespace

// Draws the frame on each page and the certificate just when asked. The text goes below the box,
// which ends at y 200, and nothing here opens a page for text that runs longer.
void CabeceraActaArqueo(bool ConCertificado)
{
    CabeceraEntidad(FormaCabecera::Vertical);
    Texto(105, 38, QStringLiteral("ACTA DE ARQUEO"), 10, NegritaSubrayada, Centrado);
    Caja(15, 50, 195, 200);
    Linea(15, 58, 195, 58);
    Linea(15, 192, 195, 192);
    for (int x : {95, 120, 145, 170})
        Linea(x, 50, x, 200);
    Texto(60, 52, QStringLiteral("DENOMINACIÓN"), 8, Normal, Centrado);
    Texto(107, 51, QStringLiteral("SALDO"), 8, Normal, Centrado);
    Texto(107, 54, QStringLiteral("INICIAL"), 8, Normal, Centrado);
    Texto(132, 52, QStringLiteral("COBROS"), 8, Normal, Centrado);
    Texto(157, 52, QStringLiteral("PAGOS"), 8, Normal, Centrado);
    Texto(182, 51, QStringLiteral("SALDO"), 8, Normal, Centrado);
    Texto(182, 54, QStringLiteral("FINAL"), 8, Normal, Centrado);
    if (!ConCertificado)
        return;
    Texto(94, 194, QStringLiteral("TOTAL:"), 8, Normal, Derecha);
    // The certificate's sentences where they stand for names of usual
    // length; a longer one wraps onto lines 5 mm apart, and what follows
    // moves down.
    int y = Frase(208, QStringLiteral("En ") + LugarActa() + QStringLiteral(", a ") + Fecha::larga(FechaContable) +
                           QStringLiteral(", constituidos en la Depositaría de esta "),
                  QStringLiteral("Corporación los claveros que firman: "));
    // Each paragraph starts at the y the one before returned, so the order of these calls is the
    // order on paper. With the opening sentence on its two lines and one line per keyholder, they
    // stand at 220, 225 and 230, and the next sentence starts at 238.
    y = Parrafo(35, 35, y + 2, Clavero(Alcalde) + QStringLiteral(", Presidente - Ordenador de pagos."));
    y = Parrafo(35, 35, y, Clavero(Secretario) + QStringLiteral(", Interventor de Fondos."));
    y = Parrafo(35, 35, y, Clavero(Tesorero) + QStringLiteral(", Tesorero."));
    y = Frase(y + 3, QStringLiteral("Se procedió a efectuar el arqueo de los fondos existentes en esta fecha, y "
                                    "comprobados previamente los Libros de Contabilidad"),
              QStringLiteral("de la Intervención con los de la Depositaría, aparecieron conformes."));
    y = Parrafo(30, 25, y + 2, QStringLiteral("Y para que conste, se extiende la presente acta que firman los expresados "
                                              "señores en la fecha indicada."));
    // The signatures have no fixed height: they follow the last sentence, at y 255 when all the
    // texts keep their usual lines and that one fits on a single line.
    Texto(30, y, QStringLiteral(" El Presidente"), 8);
    Texto(105, y, QStringLiteral(" El Tesorero"), 8, Normal, Centrado);
    Texto(180, y, QStringLiteral(" El Interventor"), 8, Normal, Derecha);
}

// SinPedirFechas skips the dialog and keeps the whole year set here as the default. A cancelled
// dialog leaves before the preview is opened.
void ListadoActaArqueo(bool SinPedirFechas, bool Interactivo)
{
    QDate desde = inicioEjercicio(), hasta = finEjercicio();
    if (!SinPedirFechas && !PideFechasLibro(QStringLiteral("Desde fecha:"), desde, hasta))
        return;
    TEjecucionListado listado(Calculando, Interactivo);
    listado.Comienza(QStringLiteral("Acta de Arqueo"), false);

    // The accounts are loaded before drawing because the page count depends on how many there are,
    // rounded up: 33 give (33 + 32) / 33 = 1, 34 give 2, and none still gives 1.
    const std::vector<Cuenta> cuentas = CuentasTesoreria();
    // Pages of 33 lines; the last one (the only one up to 33 accounts)
    // carries the totals and the certificate.
    const size_t paginas = std::max<size_t>(1, (cuentas.size() + LineasActa - 1) / LineasActa);
    const QString periodo = QStringLiteral("Desde el día ") + Fecha::aTexto(desde) +
                            QStringLiteral(" Hasta el día ") + Fecha::aTexto(hasta);
    size_t pagina = 0;
    auto cabecera = [&] {
        // Counted before the frame is drawn, so the comparison with the page total speaks of the
        // page about to be drawn.
        ++pagina;
        CabeceraActaArqueo(pagina == paginas);
        Texto(195, 46, periodo, 8, Normal, Derecha);
    };
    // The last row is at 60 + 4 * 32 = 188, above the rule at 192. No foot is passed, so a page
    // change prints no partial totals.
    TFilasListado filas(60, 4, 60 + 4 * (LineasActa - 1), cabecera);
    filas.Comienza();
    SaldosTesoreria total;
    Importe totalFinal;
    for (const Cuenta& c : cuentas) {
        // A name that does not fit its column wraps, so its height is measured first and the whole
        // row moves to the next page when there is no room.
        filas.SaltaSiNoCabe(AltoCelda(17, 94, c.nombre, 8, Normal, Ajuste::Completa), false);
        const int y = filas.Siguiente();
        const SaldosTesoreria s = SaldoTesoreria(c.codigo, c.nombre, c.debe, desde, hasta);
        // Drawing the name returns the height it used, which keeps the next account from being
        // printed over a wrapped name.
        filas.Ocupa(TextoCelda(17, 94, y, c.nombre, 8, Normal, Izquierda, Ajuste::Completa));
        Cifra(119, y, s.anterior, 8, Normal, 96);
        Cifra(144, y, s.cobros, 8, Normal, 121);
        Cifra(169, y, s.pagos, 8, Normal, 146);
        Cifra(194, y, s.final(), 8, Normal, 171);
        total.anterior += s.anterior;
        total.cobros += s.cobros;
        total.pagos += s.pagos;
        totalFinal += s.final();
    }
    // The totals go into the band under y 192 of the page in course once every account has been
    // added.
    Cifra(119, 194, total.anterior, 8, Normal, 96);
    Cifra(144, 194, total.cobros, 8, Normal, 121);
    Cifra(169, 194, total.pagos, 8, Normal, 146);
    Cifra(194, 194, totalFinal, 8, Normal, 171);
    listado.Termina();
}

// The labels stand every 5 mm from y 60 to 90, with a rule between each two. The amounts are drawn
// at the same heights by the listing itself, so a row moved here has to be moved there as well.
void CabeceraConciliacion()
{
    CabeceraEntidad(FormaCabecera::Vertical);
    Texto(105, 38, QStringLiteral("CONCILIACIÓN DE SALDOS BANCARIOS"), 12, NegritaSubrayada, Centrado);
    Texto(25, 50, QStringLiteral("CUENTA"), 12);
    const struct { int y; const char* texto; } etiquetas[] = {
        {65, "COBROS:"}, {70, "PAGOS:"}, {75, "SALDO FINAL según Arqueo:"},
        {80, "COBROS no contabilizados:"}, {85, "PAGOS no contabilizados:"}, {90, "SALDO FINAL según Banco:"},
    };
    Texto(25, 60, QStringLiteral("SALDO INICIAL a 1 de enero de ") + Ejercicio, 10);
    for (const auto& e : etiquetas)
        Texto(25, e.y, QString::fromUtf8(e.texto), 10);
    Caja(24, 59, 196, 94);
    for (int y : {64, 69, 74, 79, 84, 89})
        Linea(24, y, 196, y);
    Linea(100, 59, 100, 94);
    Texto(25, 100, QStringLiteral("DILIGENCIA:"), 10, NegritaSubrayada);
    TextoAjustado(25, 108, 195, 120,
                  QStringLiteral("Para hacer constar que las diferencias existentes entre el saldo que para la "
                                 "cuenta especificada certifica la entidad bancaria y el que se reseña en el "
                                 "Acta de Arqueo de la Corporación a día 31 de diciembre de ") +
                      Ejercicio + QStringLiteral(", son motivadas por los apuntes que a continuación se detallan:"),
                  8);
}

// Prints one statement per account that has entries in CONCILIACION, whatever their date; accounts
// without entries get none.
void ListadoConciliacion(bool Interactivo)
{
    // The codes are gathered first and that query is closed before the per-account queries start.
    QStringList bancos;
    {
        db::Query q(RutaDatos, QStringLiteral("SELECT DISTINCT BANCO FROM CONCILIACION ORDER BY BANCO"));
        for (q.open(); !q.eof(); q.next())
            bancos << q.asString(0);
    }
    // With nothing to reconcile it leaves before the preview is opened.
    if (bancos.isEmpty())
        return;
    TEjecucionListado listado(Calculando, Interactivo);
    listado.Comienza(QStringLiteral("Conciliación de Saldos Bancarios"), false);
    for (int i = 0; i < bancos.size(); ++i) {
        if (i > 0)
            listado.NuevaPagina();
        const QString& codigo = bancos[i];
        CabeceraConciliacion();
        // A code that BANCOS does not have keeps these initial figures and an empty name, and its
        // entries are printed all the same.
        SaldosTesoreria s;
        QString nombre;
        if (const auto c = BuscaCuenta(codigo)) {
            // The balances cover the whole year whatever the dates of the entries, to agree with
            // the printed text, which speaks of 1 January and 31 December.
            s = SaldoTesoreria(c->codigo, c->nombre, c->debe, inicioEjercicio(), finEjercicio());
            nombre = c->nombre;
        }
        struct Partida {
            QString operacion, nombre;
            QDate fecha;
            Importe importe;
        };
        std::vector<Partida> partidas;
        Importe cnc, pnc;
        {
            // Ordering by OPERACION first puts the "C" entries before the "P" ones, each group by
            // date.
            db::Query q(RutaDatos, QStringLiteral("SELECT OPERACION, FECHA, NOMBRE, IMPORTE FROM CONCILIACION "
                                                  "WHERE BANCO = ? ORDER BY OPERACION, FECHA"));
            q.addBind(codigo);
            for (q.open(); !q.eof(); q.next()) {
                // The fields do not follow the order of the SELECT: the name is column 2 and the
                // date column 1.
                Partida p{q.asString(0), q.asString(2), q.asDate(1), q.asImporte(3)};
                // An entry with any other operation is printed in the list but enters neither sum.
                if (p.operacion == QLatin1String("C"))
                    cnc += p.importe;
                else if (p.operacion == QLatin1String("P"))
                    pnc += p.importe;
                partidas.push_back(std::move(p));
            }
        }
        Texto(50, 50, codigo + QStringLiteral(" ") + nombre, 10, Negrita);
        Cifra(194, 60, s.anterior, 8);
        Cifra(194, 65, s.cobros, 8);
        Cifra(194, 70, s.pagos, 8);
        Cifra(194, 75, s.final(), 8);
        Cifra(194, 80, cnc, 8);
        Cifra(194, 85, pnc, 8);
        // From the books to the bank: a final balance of 1000, with 150 received and 50 paid that
        // the books lack, gives 1100.
        Cifra(194, 90, s.final() + cnc - pnc, 8);

        // The entries start right under the statement text, whose box ends at y 120. Up to 25 fit
        // on this page (120 to 240) and 41 on each following one (40 to 240).
        int y = 120;
        for (const Partida& p : partidas) {
            TextoAjustado(25, y, 175, y + 5, Fecha::aTexto(p.fecha) + QStringLiteral(" ") + p.nombre, 8, Negrita);
            Cifra(195, y, p.importe, 8, Negrita);
            // The page is changed after printing an entry and not before the next, so the closing
            // text below starts at y 240 at the lowest and its last line stays within 255.
            y += 5;
            // The items go on at the top of a page without frame.
            if (y >= 241) {
                listado.NuevaPagina();
                y = 40;
            }
        }
        TextoAjustado(25, y, 195, y + 10,
                      QStringLiteral(" Y para que así conste, firmo la presente en ") + Entidad +
                          QStringLiteral(", a ") + Fecha::larga(FechaContable), 8);
        y += 10;
        Texto(50, y, QStringLiteral(" Intervenido y toma de razón"), 8, Normal, Centrado);
        y += 5;
        Texto(50, y, QStringLiteral(" El Interventor"), 8, Normal, Centrado);
        Texto(140, y, QStringLiteral(" El Tesorero"), 8, Normal, Derecha);
    }
    listado.Termina();
}

// ---- Menu commands ----------------------------------------------------------

namespace {

// Registered while static objects are initialised. The two cash-count commands differ in the first
// argument: one takes the whole year at once, the other asks for the dates.
const bool comandos = [] {
    RegistraComando(QStringLiteral("LibrodeBancos1Click"), [] { ListadoLibroBancos(); });
    RegistraComando(QStringLiteral("Formalizacin1Click"), [] { ListadoFormalizacion(); });
    RegistraComando(QStringLiteral("ActadeArqueo1Click"), [] { ListadoActaArqueo(true, true); });
    RegistraComando(QStringLiteral("ActasdeArqueo1Click"), [] { ListadoActaArqueo(false, true); });
    RegistraComando(QStringLiteral("ConcilicacinBancaria1Click"), [] { ListadoConciliacion(true); });
    return true;
}();

} // namespace
