/*
 * Adds up budget lines and closed-budget rows by level, chapter and article. One path reloads the
 * two shared line vectors and writes a sum in cents to the rows of PENLOC2.DB through
 * ImporteNivel. The other gathers in the shared Liquidacion: SumaPresupuestosLiquidacion adds
 * figures 0 to 2 of each group, SumaCerradosLiquidacion adds figure 3 from the Cerrados arrays,
 * and CalculaResultadoPresupuestario must come after the budget sums it reads. The two
 * TotalesNivel functions query afresh and return their own sums, leaving Liquidacion untouched.
 */
#include "engine/CifrasXBRL.h"

#include "engine/Globales.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "platform/values/Errores.h"
#include "engine/Cerrados.h"

std::vector<LineaPresupuestoXBRL> PresupuestoIngresosXBRL;
std::vector<LineaPresupuestoXBRL> PresupuestoGastosXBRL;
CifrasLiquidacion Liquidacion;

int64_t ImporteCentimos(Importe Valor)
{
    // Ten-thousandths to cents: the two digits dropped decide, 50 exactly
    // being a tie that goes to the even cent.
    const int64_t bruto = Valor.bruto();
    // Division truncates towards zero, so the correction below must step away from zero, with the
    // sign of bruto.
    int64_t centimos = bruto / 100;
    const int64_t resto = bruto % 100;   // same sign as bruto
    const int64_t absResto = resto < 0 ? -resto : resto;
    const int64_t paso = bruto < 0 ? -1 : 1;
    // Worked ties: 12350 gives 123 and rest 50, and 123 is odd, so it becomes 124; 12450 stays at
    // 124. Below zero, -12350 becomes -124 in the same way, since an odd negative also has a
    // non-zero remainder.
    if (absResto > 50 || (absResto == 50 && (centimos % 2 != 0)))
        centimos += paso;
    return centimos;
}

namespace {

// Codes are cut to a fixed length per level because ImporteNivel later compares them whole. Each
// line is rounded to cents here, so totals are sums of rounded amounts. Grupo stays empty for
// income lines.
void CargaLineas(const QString& tabla, bool gastos, std::vector<LineaPresupuestoXBRL>& destino)
{
    db::Query q(RutaDatos, QStringLiteral("SELECT * FROM %1").arg(tabla));
    q.nameRowsBy("SUBCONCEPTO", QStringLiteral("la línea %1 de ") + tabla);
    std::vector<LineaPresupuestoXBRL> lineas;
    for (q.open(); !q.eof(); q.next()) {
        LineaPresupuestoXBRL l;
        if (gastos)
            l.Grupo = q.asString("GRUPO").left(1);
        l.Capitulo = q.asString("CAPITULO").left(1);
        l.Articulo = q.asString("ARTICULO").left(2);
        l.Concepto = q.asString("CONCEPTO").left(3);
        l.Subconcepto = q.asString("SUBCONCEPTO").left(6);
        l.Importe = ImporteCentimos(q.asImporte("PREVISION"));
        lineas.push_back(std::move(l));
    }
    // Replaced only after the whole table has been read, so an amount that fails to convert leaves
    // the previous lines in place.
    destino = std::move(lineas);
}

} // namespace

void CargaPresupuestosXBRL()
{
    CargaLineas(QStringLiteral("PRESUPUESTOI"), false, PresupuestoIngresosXBRL);
    CargaLineas(QStringLiteral("PRESUPUESTOG"), true, PresupuestoGastosXBRL);
}

// Works on the vectors as last loaded, so CargaPresupuestosXBRL has to run first. TING and TGAS
// ignore the other arguments, and TAREA filters expense by Area alone. The remaining levels
// compare one code with Partida, and an unknown Nivel gives 0.
int64_t ImporteNivel(const QString& Tipo, const QString& Area, const QString& Partida, const QString& Nivel)
{
    int64_t total = 0;
    if (Nivel == QLatin1String("TING")) {
        for (const LineaPresupuestoXBRL& l : PresupuestoIngresosXBRL)
            total += l.Importe;
        return total;
    }
    if (Nivel == QLatin1String("TGAS") || Nivel == QLatin1String("TAREA")) {
        const bool area = Nivel == QLatin1String("TAREA");
        for (const LineaPresupuestoXBRL& l : PresupuestoGastosXBRL)
            if (!area || l.Grupo == Area)
                total += l.Importe;
        return total;
    }
    // The level chooses the member to compare, which lets one loop serve four levels. The match is
    // on the whole code: a line with Articulo "22" and Concepto "227" is found by TART with "22"
    // or TCON with "227", but not by TCON with "22".
    QString LineaPresupuestoXBRL::*campo = nullptr;
    if (Nivel == QLatin1String("TCAP"))
        campo = &LineaPresupuestoXBRL::Capitulo;
    else if (Nivel == QLatin1String("TART"))
        campo = &LineaPresupuestoXBRL::Articulo;
    else if (Nivel == QLatin1String("TCON"))
        campo = &LineaPresupuestoXBRL::Concepto;
    else if (Nivel == QLatin1String("TSUB"))
        campo = &LineaPresupuestoXBRL::Subconcepto;
    else
        return 0;
    // Tipo matters only from here on: DEFECOING searches income and ignores Area, while any other
    // value searches expense, where an empty Area means all areas.
    if (Tipo == QLatin1String("DEFECOING")) {
        for (const LineaPresupuestoXBRL& l : PresupuestoIngresosXBRL)
            if (l.*campo == Partida)
                total += l.Importe;
    } else {
        for (const LineaPresupuestoXBRL& l : PresupuestoGastosXBRL)
            if (l.*campo == Partida && (Area.isEmpty() || l.Grupo == Area))
                total += l.Importe;
    }
    return total;
}

void CalculaPlantillaPenloc()
{
    CargaPresupuestosXBRL();
    // Covers every row written below, so the template is updated as a whole: an exception in the
    // loop skips the commit.
    db::Transaction tx(RutaBases, QStringList{QStringLiteral("PENLOC2.DB")});
    db::Table t(RutaBases, QStringLiteral("PENLOC2.DB"));
    for (t.first(); !t.eof(); t.next()) {
        const QString tipo = t.asString("TIPO");
        // These row types carry no amount of their own, so their PREVINICIAL is left as it is.
        if (tipo == QLatin1String("INICIO") || tipo == QLatin1String("UNIDAD") || tipo == QLatin1String("FINAL"))
            continue;
        const long long importe = ImporteNivel(tipo, t.asString("AREA"), t.asString("PARTIDA"), t.asString("NIVEL"));
        // Unchanged rows are not rewritten. The null test matters when the sum is 0: an empty cell
        // must still receive an explicit 0.
        if (t.asInteger("PREVINICIAL") == importe && !t.isNull("PREVINICIAL"))
            continue;
        t.edit();
        t.setInteger("PREVINICIAL", importe);
        t.post();
    }
    t.close();
    tx.commit();
}

// ---------------------------------------------------------------------------

namespace {

// A code column read as a number within [0, limite); anything else is named.
int Indice(const db::Query& q, const char* columna, int limite, const QString& tabla)
{
    const QString texto = q.asString(columna).trimmed();
    bool ok = false;
    const int n = texto.toInt(&ok);
    // Checked before the value is used as an array index. With a limit of 10, "7" and "07" both
    // give 7, while "10", "-1" and an empty text throw. "007" throws too, for its length, although
    // it parses as 7.
    if (!ok || n < 0 || n >= limite || texto.size() > 2)
        throw ErrorConversion(QStringLiteral("%1.%2: \"%3\" no es un código válido (línea %4)")
                                  .arg(tabla, QString::fromLatin1(columna), texto, q.asString("SUBCONCEPTO")));
    return n;
}

void Suma(CuatroCifras& a, const CuatroCifras& b)
{
    for (int i = 0; i < 4; ++i)
        a[i] += b[i];
}

// Slot 0 is the estimate plus its changes, slot 1 the recognised amount less RECODEV, and slot 2
// the executed amount less refunds, which expense keeps in DEVUELTO and income in RECODEV. Slot 3
// stays zero here because it belongs to closed budgets, which these tables do not hold.
CuatroCifras CifrasLinea(const db::Query& q, bool gastos)
{
    // Net figures of one line, as the liquidation prints them.
    CuatroCifras c{};
    c[0] = q.asImporte("PREVISION") + q.asImporte("MODIFICADO");
    c[1] = q.asImporte("RECONOCIDO") - q.asImporte("RECODEV");
    c[2] = q.asImporte("EJECUTADO") - q.asImporte(gastos ? "DEVUELTO" : "RECODEV");
    return c;
}

} // namespace

// Adds to what Liquidacion already holds and clears nothing, so running it twice over the same
// figures doubles them. A bad code or amount throws midway, with the earlier lines already added.
void SumaPresupuestosLiquidacion()
{
    {
        const QString tabla = QStringLiteral("PRESUPUESTOG");
        db::Query q(RutaDatos, QStringLiteral("SELECT * FROM PRESUPUESTOG ORDER BY GRUPO, CAPITULO, ARTICULO, "
                                              "CONCEPTO, SUBCONCEPTO"));
        q.nameRowsBy("SUBCONCEPTO", QStringLiteral("la línea %1 de PRESUPUESTOG"));
        for (q.open(); !q.eof(); q.next()) {
            const int area = Indice(q, "GRUPO", 10, tabla), cap = Indice(q, "CAPITULO", 10, tabla),
                      art = Indice(q, "ARTICULO", 100, tabla);
            const CuatroCifras c = CifrasLinea(q, true);
            Suma(Liquidacion.GastosCapitulo[cap], c);
            Suma(Liquidacion.GastosArticulo[art], c);
            // Only the net recognised amount is kept by area and chapter, not the other figures.
            Liquidacion.ObligacionesAreaCapitulo[area][cap] += c[1];
        }
    }
    const QString tabla = QStringLiteral("PRESUPUESTOI");
    db::Query q(RutaDatos, QStringLiteral("SELECT * FROM PRESUPUESTOI ORDER BY CAPITULO, ARTICULO, CONCEPTO, SUBCONCEPTO"));
    q.nameRowsBy("SUBCONCEPTO", QStringLiteral("la línea %1 de PRESUPUESTOI"));
    for (q.open(); !q.eof(); q.next()) {
        const int cap = Indice(q, "CAPITULO", 10, tabla), art = Indice(q, "ARTICULO", 100, tabla);
        const CuatroCifras c = CifrasLinea(q, false);
        Suma(Liquidacion.IngresosCapitulo[cap], c);
        Suma(Liquidacion.IngresosArticulo[art], c);
        // This line still counts in its chapter and article above; its slot 0 is also kept apart
        // because CalculaResultadoPresupuestario takes it as figure 19.
        if (q.asString("SUBCONCEPTO") == QLatin1String("870.00"))
            Liquidacion.RemanenteAplicado += c[0];
    }
}

namespace {

// Chapter and article of a closed-budget key (characters 3 and 3-4), or
// false when they are not digits.
bool CapituloArticulo(const QString& clave, int& cap, int& art)
{
    // A key such as "0922706" gives chapter 2 and article 22. Testing the length first keeps the
    // indexing in range and also turns away the empty Partida of a by-year fill.
    if (clave.size() < 4 || !clave[2].isDigit() || !clave[3].isDigit())
        return false;
    cap = clave[2].digitValue();
    art = cap * 10 + clave[3].digitValue();
    return true;
}

} // namespace

// Needs the per-line fills of both Cerrados arrays. After a by-year fill, such as the one
// TotalesCerrados leaves, no row has a key and nothing is added. Like the budget sums, it
// accumulates, so a repeated call counts the payments and collections again.
void SumaCerradosLiquidacion()
{
    int cap = 0, art = 0;
    for (const RegistroCerrado& r : CerradosGastos)
        if (CapituloArticulo(r.Partida, cap, art)) {
            Liquidacion.GastosCapitulo[cap][3] += r.Realizado;
            Liquidacion.GastosArticulo[art][3] += r.Realizado;
        }
    for (const RegistroCerrado& r : CerradosIngresos)
        if (CapituloArticulo(r.Partida, cap, art)) {
            Liquidacion.IngresosCapitulo[cap][3] += r.Realizado;
            Liquidacion.IngresosArticulo[art][3] += r.Realizado;
        }
}

namespace {

// Figures desde..desde+4 over the accounts: opening (DEBE or HABER) plus
// rectifications, the movements of the account's own side, their total, the
// other side, and what is left.
void FigurasNP(int desde, const QStringList& cuentas, bool deudoras)
{
    db::Table t(RutaDatos, QStringLiteral("SUBCONNP.DB"));
    Importe inicial, propio, otro;
    for (const QString& c : cuentas) {
        // An account absent from the table counts as zero, so the lists may name accounts that an
        // entity does not use.
        if (!t.findKey({c}))
            continue;
        inicial += t.asImporte(deudoras ? "DEBE" : "HABER") + t.asImporte("RECTIFICACIONES");
        propio += t.asImporte(deudoras ? "CARGOS" : "ABONOS");
        otro += t.asImporte(deudoras ? "ABONOS" : "CARGOS");
    }
    // The five slots are assigned, not added to, so a repeated call gives the same result. For an
    // opening of 100, own movements of 40 and 30 on the other side, they hold 100, 40, 140, 30 and
    // 110.
    auto& f = Liquidacion.NoPresupuestarias;
    f[desde] = inicial;
    f[desde + 1] = propio;
    f[desde + 2] = inicial + propio;
    f[desde + 3] = otro;
    f[desde + 4] = inicial + propio - otro;
}

} // namespace

void SaldoDeudoresNP()
{
    // Each call fills five consecutive slots, so the starting points 1, 6, 11 and 16 across both
    // functions must stay five apart or one group would overwrite another.
    FigurasNP(1, {"5620", "5650", "4700", "4720", "4400", "4490"}, true);
    FigurasNP(6, {"5550"}, true);
}

void SaldoAcreedoresNP()
{
    FigurasNP(11, {"5600", "4760", "4750", "4751", "4770", "4100", "4190"}, false);
    FigurasNP(16, {"5540"}, false);
}

// Uses slot 1, the net recognised figure, of each chapter. Later results build on earlier ones, so
// the order of assignment matters: 1 to 15 come in threes of income, expense and difference,
// except 7 to 9, which join the two groups before them.
void CalculaResultadoPresupuestario(Importe DesviacionesNegativas, Importe DesviacionesPositivas)
{
    const auto& I = Liquidacion.IngresosCapitulo;
    const auto& G = Liquidacion.GastosCapitulo;
    auto derechos = [&](std::initializer_list<int> caps) {
        Importe s;
        for (int c : caps)
            s += I[c][1];
        return s;
    };
    auto obligaciones = [&](std::initializer_list<int> caps) {
        Importe s;
        for (int c : caps)
            s += G[c][1];
        return s;
    };
    auto& r = Liquidacion.Resultado;
    r[1] = derechos({1, 2, 3, 4, 5});
    r[2] = obligaciones({1, 2, 3, 4});
    r[3] = r[1] - r[2];
    r[4] = derechos({6, 7});
    r[5] = obligaciones({6, 7});
    r[6] = r[4] - r[5];
    r[7] = r[1] + r[4];
    r[8] = r[2] + r[5];
    r[9] = r[7] - r[8];
    r[10] = derechos({8});
    r[11] = obligaciones({8});
    r[12] = r[10] - r[11];
    r[13] = derechos({9});
    r[14] = obligaciones({9});
    r[15] = r[13] - r[14];
    // Figures 7 and 8 already contain 1 and 4, and 2 and 5, so the grand totals start from the
    // separate groups to avoid counting them twice.
    r[16] = r[1] + r[4] + r[10] + r[13];
    r[17] = r[2] + r[5] + r[11] + r[14];
    r[18] = r[16] - r[17];
    r[19] = Liquidacion.RemanenteAplicado;
    r[20] = DesviacionesNegativas;
    r[21] = DesviacionesPositivas;
    // With a result of 100, 20 of applied remainder, 5 of negative deviations and 15 of positive
    // ones, the adjusted result is 110.
    r[22] = r[18] + r[19] + r[20] - r[21];
}

// Slots 0 to 2 come from the open budget and slot 3 from CerradosIngresos, which must hold the
// per-line fill for its keys to match. A level other than TCON or TSUB returns zeros without a
// query.
CuatroCifras TotalesNivelIngresos(const QString& Nivel, const QString& Codigo)
{
    CuatroCifras c{};
    const QString codigo = Codigo.trimmed();
    const bool concepto = Nivel == QLatin1String("TCON");
    if (!concepto && Nivel != QLatin1String("TSUB"))
        return c;
    db::Query q(RutaDatos, concepto ? QStringLiteral("SELECT * FROM PRESUPUESTOI WHERE CONCEPTO = ?")
                                    : QStringLiteral("SELECT * FROM PRESUPUESTOI WHERE SUBCONCEPTO = ?"));
    q.addBind(codigo);
    q.nameRowsBy("SUBCONCEPTO", QStringLiteral("la línea %1 de PRESUPUESTOI"));
    for (q.open(); !q.eof(); q.next())
        Suma(c, CifrasLinea(q, false));
    for (const RegistroCerrado& r : CerradosIngresos) {
        const QString clave = r.Partida;
        // Closed keys have no dot but budget codes do, so one is put in before comparing:
        // characters 3 to 5 and 6 to 7 of "0087000" give "870.00".
        const QString suyo = concepto ? clave.mid(2, 3) : clave.mid(2, 3) + QLatin1Char('.') + clave.mid(5, 2);
        if (suyo == codigo)
            c[3] += r.Realizado;
    }
    return c;
}

CuatroCifras TotalesNivelGastos(const QString& Area, const QString& Nivel, const QString& Codigo)
{
    CuatroCifras c{};
    const QString area = Area.trimmed(), codigo = Codigo.trimmed();
    // The column name comes from this fixed set and goes into the SQL text, whereas the code and
    // area are bound as values.
    const char* columna = Nivel == QLatin1String("TART")   ? "ARTICULO"
                          : Nivel == QLatin1String("TCON") ? "CONCEPTO"
                          : Nivel == QLatin1String("TSUB") ? "SUBCONCEPTO"
                                                           : nullptr;
    if (!columna)
        return c;
    QString sql = QStringLiteral("SELECT * FROM PRESUPUESTOG WHERE %1 = ?").arg(QLatin1String(columna));
    if (!area.isEmpty())
        sql += QStringLiteral(" AND GRUPO = ?");
    db::Query q(RutaDatos, sql);
    // Binding follows the order of the question marks: the code first, then the area when its
    // condition was added.
    q.addBind(codigo);
    if (!area.isEmpty())
        q.addBind(area);
    q.nameRowsBy("SUBCONCEPTO", QStringLiteral("la línea %1 de PRESUPUESTOG"));
    for (q.open(); !q.eof(); q.next())
        Suma(c, CifrasLinea(q, true));
    for (const RegistroCerrado& r : CerradosGastos) {
        const QString clave = r.Partida;
        // The second character of the key is the area: "0922706" belongs to area 9. An empty area
        // accepts every row, matching the query above.
        if (!area.isEmpty() && clave.mid(1, 1) != area)
            continue;
        const QString suyo = Nivel == QLatin1String("TART")   ? clave.mid(2, 2)
                             : Nivel == QLatin1String("TCON") ? clave.mid(2, 3)
                                                              : clave.mid(2, 3) + QLatin1Char('.') + clave.mid(5, 2);
        if (suyo == codigo)
            c[3] += r.Realizado;
    }
    return c;
}
