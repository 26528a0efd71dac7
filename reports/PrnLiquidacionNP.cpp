/*
 * Prints the balances of non-budgetary accounts as two landscape pages, one for debtor and one for
 * creditor accounts. The balances are recalculated first, then each page gets its frame and row
 * labels, and after that its figures are read from SUBCONNP and written over it. Labels and
 * figures are drawn by separate functions that share the two row tables, so both take a row's
 * height from the same place. One flag chooses which side of the accounts counts as the page's
 * own.
 */
#include "reports/PrnLiquidacionNP.h"

#include "core/services/Comandos.h"
#include "engine/Globales.h"
#include "platform/db/Query.h"
#include "core/print/prnComunes.h"

#include <QHash>

// ---------------------------------------------------------------------------
// The non-budgetary report

namespace {

using namespace Listado;

// The five stored amounts of one account. Both sides are kept, and ImprimeFilasNP decides which of
// them a page uses.
struct SaldoNP {
    Importe debe, haber, rectificaciones, cargos, abonos;
};

// The accounts the report prints, by code.
QHash<QString, SaldoNP> LeeSaldosNP()
{
    // Reads the whole table into a hash, so each row of the report finds its accounts by code
    // without a query of its own.
    QHash<QString, SaldoNP> m;
    db::Query q(RutaDatos, QStringLiteral(
                               "SELECT CODIGO, DEBE, HABER, RECTIFICACIONES, CARGOS, ABONOS FROM SUBCONNP"));
    for (q.open(); !q.eof(); q.next())
        m.insert(q.asString(0), {q.asImporte(1), q.asImporte(2), q.asImporte(3), q.asImporte(4), q.asImporte(5)});
    return m;
}

// One printed line: its height in millimetres, its label and up to two account codes. Codes not
// given in the initialiser are null pointers, which the summing loop skips.
struct FilaNP {
    int y;
    const char* etiqueta;
    const char* cuentas[2];   // summed; none prints zeros
};

// Rows are 10 mm apart and must stay above the rule at y 153, where the totals row begins. Labels
// and figures both loop over this table, so a line added here appears in both.
const FilaNP kDeudoras[] = {
    {70, "Anticipos de Caja Fija.", {"5620"}},
    {80, "Fianzas y Depósitos Constituidos.", {"5650"}},
    {90, "Organismos de Previsión Social Deudores.", {}},
    {100, "Hacienda Pública Deudora.", {"4700"}},
    {110, "Impuestos soportados pendientes de liquidar.", {"4720"}},
    {120, "Deudores por Impuestos repercutidos.", {"4400"}},
    {130, "Otros Deudores.", {"4490"}},
    {140, "Pagos pendientes de Aplicación.", {"5550"}},
};
const FilaNP kAcreedoras[] = {
    {75, "Fianzas y Depósitos Recibidos.", {"5600"}},
    {85, "Organismos de Previsión Social Acreedores.", {"4760"}},
    {95, "Hacienda Pública Acreedora.", {"4750", "4751"}},
    {105, "Impuestos repercutidos pendientes de liquidar.", {"4770"}},
    {115, "Acreedores por Impuestos soportados.", {"4100"}},
    {125, "Otros Acreedores.", {"4190"}},
    {135, "Cobros pendientes de Aplicación.", {"5540"}},
};

// The array's size is deduced from the argument, which lets one body serve both tables although
// they differ in length.
template <size_t N>
void ImprimeFilasNP(const FilaNP (&filas)[N], bool deudora)
{
    const QHash<QString, SaldoNP> saldos = LeeSaldosNP();
    // Columns: opening, corrections, movements of the side, total, movements
    // of the other side, balance.
    Importe t0, t1, t2, t4;
    for (const FilaNP& f : filas) {
        Importe inicial, rect, mismo, otro;
        for (const char* c : f.cuentas) {
            if (!c)
                continue;
            // An account missing from the hash yields a default SaldoNP, so it adds nothing to the
            // row.
            const SaldoNP s = saldos.value(QString::fromLatin1(c));
            // On the debtor page the opening balance is the debit and the page's own movements are
            // the charges; on the creditor page they are the credit and the payments. The
            // corrections are added the same way on both.
            inicial += deudora ? s.debe : s.haber;
            rect += s.rectificaciones;
            mismo += deudora ? s.cargos : s.abonos;
            otro += deudora ? s.abonos : s.cargos;
        }
        // With an opening of 100, corrections of 10, own movements of 50 and opposite ones of 40,
        // the total is 160 and the closing balance 120.
        const Importe total = inicial + rect + mismo;
        const Importe cifras[] = {inicial, rect, mismo, total, otro, total - otro};
        // The figures end at x 144, 169, 194, 219, 244 and 269, each 1 mm short of the rule or box
        // edge at its right. The last argument, 23 mm further left, is the limit on the other
        // side.
        int x = 144;
        for (const Importe& v : cifras) {
            Cifra(x, f.y, v, 10, Normal, x - 23);   // inside the rules 25 mm apart
            x += 25;
        }
        t0 += inicial;
        t1 += rect;
        t2 += mismo;
        t4 += otro;
    }
    // Total and balance are worked out again from the column sums, so only four sums need to be
    // carried through the rows.
    const Importe t3 = t0 + t1 + t2;
    const Importe totales[] = {t0, t1, t2, t3, t4, t3 - t4};
    int x = 144;
    for (const Importe& v : totales) {
        Cifra(x, 155, v, 10, Normal, x - 23);
        x += 25;
    }
}

} // namespace

// Draws only the fixed parts and the row labels; the amounts come from ImprimeFilasNP, which
// relies on these rules for its columns.
void InformeNoPresupuestarios(bool Deudora)
{
    CabeceraEntidad(FormaCabecera::Apaisada);
    Texto(20, 32, QStringLiteral("5. INFORMACIÓN SOBRE OPERACIONES NO PRESUPUESTARIAS"), 14, NegritaSubrayada);
    Texto(20, 38, Deudora ? QStringLiteral("5.1 OPERACIONES NO PRESUPUESTARIAS DE NATURALEZA DEUDORA.")
                          : QStringLiteral("5.2 OPERACIONES NO PRESUPUESTARIAS DE NATURALEZA ACREEDORA."),
          12, Negrita);
    Caja(20, 50, 270, 160);
    Linea(20, 64, 270, 64);
    Linea(20, 153, 270, 153);
    for (int x : {120, 145, 170, 195, 220, 245})
        Linea(x, 50, x, 160);
    // At 8 points "RECTIFICACIONES" runs over its 25 mm column: 7, as in
    // the listings of closed budgets.
    auto cabeza = [](int x, const QString& a, const QString& b, int puntos = 8) {
        Texto(x, 54, a, puntos, Normal, Centrado);
        Texto(x, 58, b, puntos, Normal, Centrado);
    };
    Texto(70, 57, QStringLiteral("CONCEPTO"), 8, Normal, Centrado);
    cabeza(132, QStringLiteral("SALDO A 1"), QStringLiteral("DE ENERO"));
    cabeza(157, QStringLiteral("RECTIFICACIONES"), QStringLiteral("Y BAJAS"), 7);
    // The captions of this column and of the one after TOTAL swap with the flag, in step with the
    // way ImprimeFilasNP swaps charges and payments.
    cabeza(182, Deudora ? QStringLiteral("CARGOS DEL") : QStringLiteral("ABONOS DEL"), QStringLiteral("EJERCICIO"));
    Texto(207, 57, QStringLiteral("TOTAL"), 8, Normal, Centrado);
    cabeza(232, Deudora ? QStringLiteral("ABONOS DEL") : QStringLiteral("CARGOS DEL"), QStringLiteral("EJERCICIO"));
    cabeza(257, QStringLiteral("SALDO A 31"), QStringLiteral("DE DICIEMBRE"));
    if (Deudora)
        for (const FilaNP& f : kDeudoras)
            Texto(21, f.y, QString::fromUtf8(f.etiqueta), 10);
    else
        for (const FilaNP& f : kAcreedoras)
            Texto(21, f.y, QString::fromUtf8(f.etiqueta), 10);
    Texto(70, 155, QStringLiteral("TOTAL"), 10, Negrita, Centrado);
}

void ListadoDeudoresNP()
{
    ImprimeFilasNP(kDeudoras, true);
}

void ListadoAcreedoresNP()
{
    ImprimeFilasNP(kAcreedoras, false);
}

// The recalculation has to come before the first figures, because they are read from the table
// when each page is drawn. Each frame is drawn on the current page, so the creditor page needs its
// NuevaPagina before its frame and figures.
void ListadoNoPresupuestarios(bool Interactivo)
{
    TEjecucionListado listado(Calculando, Interactivo);
    RecalculaSaldosNP();
    listado.Comienza(QStringLiteral("Operaciones No Presupuestarias"), true);
    InformeNoPresupuestarios(true);
    ListadoDeudoresNP();
    listado.NuevaPagina();
    InformeNoPresupuestarios(false);
    ListadoAcreedoresNP();
    listado.Termina();
}

namespace {

const bool comandos = [] {
    RegistraComando(QStringLiteral("OperacionesNoPresupuestarias1Click"), [] { ListadoNoPresupuestarios(true); });
    return true;
}();

} // namespace
