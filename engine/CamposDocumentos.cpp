/*
 * Builds the budget texts of the shared CamposTexto from one sum per chapter of each budget. Both
 * loaders follow the same path: CalculaEstimacionesCapitulos reads the two tables, PonIdentidad
 * copies the globals, Suma adds a range of chapters and formato() makes the texts. Each loader
 * writes its own set of amounts, so a document that needs both sets needs both calls.
 */
#include "engine/CamposDocumentos.h"

#include "platform/db/Query.h"

namespace {

// The chapter digit of a CAPITULO text: 1..9, else 0.
int Capitulo(const QString& texto)
{
    // Only a lone digit counts once blanks are trimmed: " 3 " gives 3, while "12", "0" and an
    // empty text give 0.
    const QString t = texto.trimmed();
    if (t.size() != 1 || t[0] < QLatin1Char('1') || t[0] > QLatin1Char('9'))
        return 0;
    return t[0].unicode() - '0';
}

std::array<Importe, 10> SumaCapitulos(const QString& tabla)
{
    std::array<Importe, 10> suma{};
    db::Query q(RutaDatos, QStringLiteral("SELECT CAPITULO, PREVISION FROM %1 ORDER BY SUBCONCEPTO").arg(tabla));
    q.nameRowsBy("SUBCONCEPTO", QStringLiteral("línea %1"));
    for (q.open(); !q.eof(); q.next()) {
        const int c = Capitulo(q.asString(0));
        // Read before the chapter is tested, so a bad amount raises its error even on a line that
        // adds to no chapter.
        const Importe prevision = q.asImporte(1);
        if (c > 0)
            suma[size_t(c)] += prevision;
    }
    return suma;
}

void PonIdentidad(TCamposTexto& c)
{
    c.Alcalde = Alcalde;
    c.Secretario = Secretario;
    c.Tesorero = Tesorero;
    c.Entidad = Entidad;
    c.Provincia = Provincia;
    c.Comunidad = Comunidad;
    c.Cif = CifEntidad;
    c.Ejercicio = Ejercicio;
}

Importe Suma(const std::array<Importe, 10>& a, int desde, int hasta)
{
    Importe s;
    for (int i = desde; i <= hasta; ++i)
        s += a[size_t(i)];
    return s;
}

} // namespace

EstimacionesCapitulos CalculaEstimacionesCapitulos()
{
    EstimacionesCapitulos e;
    e.Gastos = SumaCapitulos(QStringLiteral("PRESUPUESTOG"));
    e.Ingresos = SumaCapitulos(QStringLiteral("PRESUPUESTOI"));
    return e;
}

void PonEstabilidad(TCamposTexto& c, const Importe& diferencia)
{
    c.Estabilidad.clear();
    c.Cumple.clear();
    if (diferencia > Importe()) {
        c.Estabilidad = QStringLiteral("S");
        c.Cumple = QStringLiteral("SÍ");
    } else if (diferencia.esCero()) {
        c.Estabilidad = QStringLiteral("E");
        c.Cumple = QStringLiteral("SÍ");
    } else {
        c.Estabilidad = QStringLiteral("D");
        c.Cumple = QStringLiteral("NO");
    }
}

void CargaCamposTexto()
{
    // Computed whole before anything is written: a bad estimate leaves the
    // merge values as they were.
    const EstimacionesCapitulos e = CalculaEstimacionesCapitulos();
    TCamposTexto& c = CamposTexto;
    PonIdentidad(c);
    for (int i = 1; i <= 9; ++i)
        c.Ingresos[size_t(i - 1)] = e.Ingresos[size_t(i)].formato();
    c.TotalIngresos = Suma(e.Ingresos, 1, 9).formato();
    // Expense texts have no slot for chapter 5, so positions shift after the fourth: Gastos[3]
    // holds chapter 4 and Gastos[4] holds chapter 6. The total below still includes chapter 5.
    static constexpr int capitulosGastos[8] = {1, 2, 3, 4, 6, 7, 8, 9};
    for (int i = 0; i < 8; ++i)
        c.Gastos[size_t(i)] = e.Gastos[size_t(capitulosGastos[i])].formato();
    c.TotalGastos = Suma(e.Gastos, 1, 9).formato();
    c.AjustaAnchos();
}

void CargaEstabilidadPpto()
{
    const EstimacionesCapitulos e = CalculaEstimacionesCapitulos();
    TCamposTexto& c = CamposTexto;
    PonIdentidad(c);
    // Chapters 8 and 9 stay out of both sides. With income 500 and expense 520 the difference is
    // -20, which PonEstabilidad answers with "D" and "NO".
    const Importe ingresos = Suma(e.Ingresos, 1, 7);
    const Importe gastos = Suma(e.Gastos, 1, 7);
    const Importe diferencia = ingresos - gastos;
    c.IngresosNoFinancieros = ingresos.formato();
    c.GastosNoFinancieros = gastos.formato();
    c.Diferencia = diferencia.formato();
    PonEstabilidad(c, diferencia);
    c.AjustaAnchos();
}
