/*
 * Lists the third parties whose yearly total, on the income or on the expense side, reaches a
 * minimum amount. A menu command asks for the minimum, parses it, opens the preview and hands over
 * to one drawing routine that serves both sides. That routine first gathers the totals in memory,
 * with one query for the names and one pass over the journal, and filters by the minimum while it
 * prints. Each side is a table from operation to effect, which both selects the journal rows and
 * decides how their amounts count.
 */
#include "books/prnTercerosImporte.h"

#include "books/prnLibrosTerceros.h"
#include "core/services/Comandos.h"
#include "engine/Globales.h"
#include "core/print/ShwPreview.h"
#include "engine/Ui.h"
#include "engine/Operaciones.h"
#include "platform/db/Query.h"
#include "core/print/prnComunes.h"

#include <QHash>
#include <QStringList>

namespace {

using namespace Listado;

// How an operation moves a third party's total.
// SumaA: IMPORTEA alone (a non-budgetary entry keeps its VAT inside it).
enum class Efecto { Suma, Resta, SumaAB, RestaAB, SumaA };

// The keys of efectos build the SQL filter and its values drive the sums, so a new operation needs
// one entry here and no change to the queries.
struct LadoImporte {
    const char* dialogo;    // caption of the number dialog
    const char* titulo;     // heading of the page, before the minimum
    const char* linea;      // caption of the preview and line under the heading
    QHash<QString, Efecto> efectos;
};

// Built on the first call and kept for the rest of the run, so the reference stays valid. With
// IMPORTEA 100 and IMPORTEIVA 21, a PCTEIRC adds 121, a PCTEIDR takes 121 away and an NPINGRE adds
// 100.
const LadoImporte& Ingresos()
{
    static const LadoImporte lado{
        "Ingresos de más de..", "TERCEROS CON INGRESOS SUPERIORES A ", "Ingresos de más de ",
        {{"PCTEIRD", Efecto::Suma}, {"PCTEIRC", Efecto::Suma}, {"PCTEIAM", Efecto::Suma},
         {"PCTEIDA", Efecto::Suma}, {"NPINGRE", Efecto::SumaA}, {"NPIPAIF", Efecto::Suma},
         {"NPINDEU", Efecto::Suma}, {"PCTEIDR", Efecto::Resta}, {"PCTEIDV", Efecto::Resta},
         {"PCTEIBD", Efecto::Resta}}};
    return lado;
}

// PCTEGPD and PCTEGRD count IMPORTEA plus IMPORTEB and leave IMPORTEIVA out: with 100 and 30 the
// first adds 130 and the second takes 130 away.
const LadoImporte& Gastos()
{
    static const LadoImporte lado{
        "Gastos de más de..", "TERCEROS CON GASTOS SUPERIORES A ", "Gastos de más de ",
        {{"PCTEGRO", Efecto::Suma}, {"PCTEGRP", Efecto::Suma}, {"PCTEGAM", Efecto::Suma},
         {"NPGASTO", Efecto::SumaA}, {"NPGPAAF", Efecto::Suma}, {"NPPADEU", Efecto::Suma},
         {"PCTEGRE", Efecto::Resta}, {"PCTEGAO", Efecto::Resta}, {"NPGPARF", Efecto::Resta},
         {"PCTEGPD", Efecto::SumaAB}, {"PCTEGRD", Efecto::RestaAB}}};
    return lado;
}

// The condition starts with the bare column name, so a caller can put a table alias such as "A."
// right before it. QHash gives its keys in no fixed order; sorting them keeps the query text the
// same from run to run.
QString ListaOperaciones(const LadoImporte& lado)
{
    QStringList codigos = lado.efectos.keys();
    codigos.sort();
    for (QString& c : codigos)
        c = QLatin1Char('\'') + c + QLatin1Char('\'');
    return QStringLiteral("OPERACION IN (") + codigos.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The known third parties that have one of the side's operations, in name
// order, each with its total of the whole year.
TRtercero TotalesTerceros(const LadoImporte& lado)
{
    TRtercero lista;
    // Index of each code in the list. An index stays right while the list grows, which a pointer
    // to an element might not.
    QHash<QString, qsizetype> posicion;
    const QString operaciones = ListaOperaciones(lado);
    {
        // The inner JOIN leaves out codes that TERCEROS does not have. Third parties with equal
        // names follow the order of their codes.
        db::Query q(RutaDatos, QStringLiteral("SELECT DISTINCT A.TERCERO, T.NOMBRE FROM ASIENTOS A "
                                              "JOIN TERCEROS T ON A.TERCERO = T.CODIGO WHERE A.") +
                                   operaciones + QStringLiteral(" ORDER BY T.NOMBRE COLLATE ES_CI, A.TERCERO"));
        for (q.open(); !q.eof(); q.next()) {
            RegistroTercero r;
            r.Tercero = q.asString(0);
            r.Nombre = q.asString(1);
            // The size before the push is the index the new record will take, so this has to come
            // first.
            posicion.insert(q.asString(0), lista.size());
            lista.push_back(std::move(r));
        }
    }
    // One pass over the journal in place of one query per third party.
    db::Query q(RutaDatos, QStringLiteral("SELECT TERCERO, OPERACION, IMPORTEA, IMPORTEB, IMPORTEIVA, REGISTRO "
                                          "FROM ASIENTOS WHERE ") + operaciones);
    q.nameRowsBy("REGISTRO", QStringLiteral("asiento número %1"));
    int n = 0;
    for (q.open(); !q.eof(); q.next()) {
        if (++n % 256 == 0)
            Ui().procesaEventos();
        // Rows of a code the first query did not return, for one missing from TERCEROS, count for
        // nobody.
        const auto hallada = posicion.constFind(q.asString(0));
        if (hallada == posicion.cend())
            continue;
        // Holding a reference is valid here because the list no longer grows.
        Importe& total = lista[*hallada].Importe;
        const Importe a = q.asImporte(2);
        // value() gives Suma, the first of the enum, for a code it does not find; the WHERE built
        // from the same keys keeps those rows out.
        switch (lado.efectos.value(q.asString(1))) {
        case Efecto::Suma: total += a + q.asImporte(4); break;
        case Efecto::Resta: total -= a + q.asImporte(4); break;
        case Efecto::SumaAB: total += a + q.asImporte(3); break;
        case Efecto::RestaAB: total -= a + q.asImporte(3); break;
        case Efecto::SumaA: total += a; break;
        }
    }
    return lista;
}

// Rows go from y 66 to 266 every 4 mm, 51 when each name takes one line. The page number is
// counted in the head, which also adds the lines the public frame does not draw.
void Imprime(const LadoImporte& lado, const Importe& Minimo)
{
    const TRtercero lista = TotalesTerceros(lado);
    const QString minimo = FormatoImporte(Minimo);
    int pagina = 0;
    TFilasListado filas(66, 4, 266, [&] {
        CabeceraTercerosImporte(QString::fromUtf8(lado.titulo) + minimo + QStringLiteral(" Euros."));
        Texto(15, 50, QString::fromUtf8(lado.linea) + minimo + QStringLiteral(" Euros."), 8);
        Texto(195, 50, FechaImpresion(), 8, Normal, Derecha);
        Texto(195, 277, QStringLiteral("Página: ") + QString::number(++pagina), 8, Normal, Derecha);
    });
    filas.Comienza();
    for (const RegistroTercero& r : lista) {
        const QString nombre = BuscaNombreTercero(r.Tercero);
        filas.SaltaSiNoCabe(AltoAjustado(36, 120, nombre, 8), false);
        // A total equal to the minimum is listed: with 3000 typed, 3000.00 stays and 2999.99 goes.
        // A minimum of 0 still drops those whose subtractions exceed their additions.
        if (r.Importe < Minimo)
            continue;
        const int y = filas.Siguiente();
        Texto(25, y, BuscaDocumentoTercero(r.Tercero), 8, Normal, Centrado);
        // A long name wraps, so the height it really took is reported for the next row to start
        // below it.
        filas.Ocupa(TextoAjustadoCrece(36, y, 120, nombre, 8) - y);
        Cifra(194, y, r.Importe, 8);
    }
}

// Cancelling or typing an amount that does not parse ends here, before the preview is opened.
void EjecutaImporte(const LadoImporte& lado, void (*imprime)(const Importe&))
{
    PeticionNumero p;
    p.titulo = QString::fromUtf8(lado.dialogo);
    p.etiqueta = QStringLiteral("Cantidad mínima: ");
    p.decimales = 2;
    p.longitud = 0;
    if (!Ui().pideNumero(p))
        return;
    Importe minimo;
    // The dots are taken as thousands separators and dropped: "1.500,25" goes to the parser as
    // "1500,25".
    if (!Importe::analiza(QString(p.valor).remove(QLatin1Char('.')).trimmed(), &minimo)) {
        Ui().aviso(QStringLiteral("La cantidad mínima no es un importe válido."));
        return;
    }
    TEjecucionListado listado(Calculando);
    listado.Comienza(QString::fromUtf8(lado.linea) + FormatoImporte(minimo), false);
    imprime(minimo);
    listado.Termina();
}

} // namespace

// Draws the grid and headings alone; the minimum, the print date and the page number are added by
// the caller.
void CabeceraTercerosImporte(const QString& Titulo)
{
    CabeceraEntidad(FormaCabecera::Vertical);
    Texto(105, 38, Titulo, 10, NegritaSubrayada, Centrado);
    Caja(15, 55, 195, 275);
    Linea(15, 65, 195, 65);
    Linea(35, 55, 35, 267);
    Linea(170, 55, 170, 275);
    Texto(25, 58, QStringLiteral("NIF/CIF"), 10, Normal, Centrado);
    Texto(77, 58, QStringLiteral("Tercero"), 10, Normal, Centrado);
    Texto(182, 58, QStringLiteral("Importe"), 10, Normal, Centrado);
}

void ImprimeTercerosIngresos(const Importe& Minimo) { Imprime(Ingresos(), Minimo); }
void ImprimeTercerosGastos(const Importe& Minimo) { Imprime(Gastos(), Minimo); }

// The side given here sets dialog and caption, and the function sets the rows, so the two must
// match.
void ListadoIngresosMayores() { EjecutaImporte(Ingresos(), ImprimeTercerosIngresos); }
void ListadoGastosMayores() { EjecutaImporte(Gastos(), ImprimeTercerosGastos); }

namespace {

// Runs during static initialisation, which is what makes both commands known to the menu.
const bool comandos = [] {
    RegistraComando(QStringLiteral("Ingresosdemsde1Click"), [] { ListadoIngresosMayores(); });
    RegistraComando(QStringLiteral("Gastosdemsde1Click"), [] { ListadoGastosMayores(); });
    return true;
}();

} // namespace
