/*
 * Rebuilds the corrections, charges and credits of the non-budgetary accounts from the journal,
 * and draws from them the totals, the VAT balances and a two-page report. RecalculaSaldosNP is the
 * base: it passes the rows of ASIENTOS through aplica into a map in memory and writes the result
 * to SUBCONNP. TotalesNP, SaldosCuentasIVA and ListadoNoPresupuestarios call it before they read
 * that table. AjustaSaldoNP adds differences to a single account instead, and the next rebuild
 * replaces its result with what the journal gives.
 */
#include "journal/PrnLiquidacionNP.h"

#include "core/Comandos.h"
#include "engine/Globales.h"
#include "engine/Ui.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "reports/prnComunes.h"

#include <QHash>
#include <map>

namespace {

// Corrections, charges and credits, in the order in which they are bound to the update of
// SUBCONNP.
struct Movimientos {
    Importe r, c, ab;
};

// The three columns of every account, accumulated in memory.
class Cuentas {
public:
    // RecalculaSaldosNP puts in one zero entry per account before any posting; suma never adds a
    // key.
    std::map<QString, Movimientos> m;
    void suma(const QString& codigo, Importe r, Importe c, Importe ab)
    {
        auto it = m.find(codigo);
        if (it == m.end())
            return;   // an account the table does not hold adds nothing
        it->second.r += r;
        it->second.c += c;
        it->second.ab += ab;
    }
    void R(const QString& k, Importe v) { suma(k, v, {}, {}); }
    void C(const QString& k, Importe v) { suma(k, {}, v, {}); }
    void Ab(const QString& k, Importe v) { suma(k, {}, {}, v); }
};

struct Fila {
    // The order matters: RecalculaSaldosNP fills this struct by position from the columns of its
    // SELECT.
    Importe A, B, IVA, SS, IRPF;
    QString concepto;
};

// The posting table: the additions of one journal row.
void aplica(Cuentas& k, const QString& op, const Fila& f)
{
    // The account stored with the entry, for the operations whose account is not fixed by their
    // code.
    const QString& cp = f.concepto;
    auto is = [&](std::initializer_list<const char*> codigos) {
        for (const char* c : codigos)
            if (op == QLatin1String(c))
                return true;
        return false;
    };
    // One branch at most applies, and a code found in none posts nothing. As an example of how
    // entries pair up, "PCTEGRO" with 21 of VAT credits "4100" and charges "4720" with 21, and a
    // later "PCTEGPO" with the same VAT charges "4100" with 21, which evens it out.
    if (is({"PCTEGRO"})) { k.Ab("4100", f.IVA); k.C("4720", f.IVA); }
    else if (is({"PCTEGPO"})) { k.Ab("4750", f.IRPF); k.Ab("4760", f.SS); k.C("4100", f.IVA); }
    else if (is({"PCTEGRP", "PCTEGAM"})) { k.Ab("4750", f.IRPF); k.Ab("4760", f.SS); k.C("4720", f.IVA); }
    else if (is({"PCTEGAO"})) { k.C("4100", f.IVA); k.Ab("4720", f.IVA); }
    else if (is({"PCTEGRE"})) { k.C("4750", f.IRPF); k.C("4760", f.SS); k.Ab("4720", f.IVA); }
    else if (is({"PCDOGPO"})) { k.Ab("4750", f.IRPF); k.Ab("4760", f.SS); k.C(cp, f.IVA); }
    else if (is({"PCTEGAD"})) { k.C("4720", f.IVA); k.Ab("5550", f.IVA + f.A); }
    else if (is({"PCTEIRD"})) { k.C("4400", f.IVA); k.Ab("4770", f.IVA); }
    else if (is({"PCTEICD"})) { k.Ab("4400", f.IVA); }
    else if (is({"PCTEIRC", "PCTEIAM"})) { k.Ab("4770", f.IVA); }
    else if (is({"PCTEIBD", "PCTEIDR"})) { k.Ab("4400", f.IVA); k.C("4770", f.IVA); }
    else if (is({"PCTEIDP"})) { k.C("4400", f.IVA); }
    else if (is({"PCTEIDV"})) { k.C("4770", f.IVA); }
    else if (is({"PCDOIRD"})) { k.Ab(cp, f.IVA); }
    else if (is({"PCDOIDE"})) { k.C(cp, f.IVA); }
    else if (is({"PCTEIAD"})) { k.Ab("4770", f.IVA); k.C("5540", f.IVA + f.A); }
    else if (is({"NPINGRE"})) { k.Ab("4770", f.IVA); k.Ab(cp, f.A - f.IVA); }
    else if (is({"NPGASTO"})) { k.C("4720", f.IVA); k.C(cp, f.A - f.IVA); }
    else if (is({"NPMODIF"})) { k.R(cp, f.A); }
    else if (is({"NPINIVA"})) { k.Ab("4700", f.A); }
    else if (is({"NPPAIVA"})) { k.C("4751", f.A); }
    else if (is({"NPGPAAF"})) { k.C("5550", f.A); }
    else if (is({"NPGPARF"})) { k.Ab("5550", f.A); }
    else if (is({"NPGPAMS"})) { k.R("5550", f.A); }
    else if (is({"NPIPAIF"})) { k.Ab("5540", f.A); }
    else if (is({"NPIPAMS"})) { k.R("5540", f.A); }
    else if (is({"NPINDEU"})) { k.Ab(cp, f.A); }
    else if (is({"NPPADEU"})) { k.C(cp, f.A); }
    else if (is({"NPLQIVA"})) {
        // The settlement empties both VAT accounts and carries the difference to one other. With A
        // 300 and B 500, "4720" is credited 300, "4770" is charged 500 and "4751" is credited 200.
        // With the amounts swapped, "4700" is charged 200. Equal amounts take the else branch and
        // add zero.
        k.Ab("4720", f.A);
        k.C("4770", f.B);
        Importe d = f.A - f.B;
        if (d > Importe())
            k.C("4700", d);
        else
            k.Ab("4751", -d);
    }
}

// Reads by position, so the query needs DEBE, HABER, RECTIFICACIONES, CARGOS and ABONOS in columns
// 1 to 5. Opening debit 100, corrections 10, charges 50 and credits 30 give 130.
Importe saldoDeudor(const db::Query& q)
{
    return q.asImporte(1) + q.asImporte(3) + q.asImporte(4) - q.asImporte(5);
}
// Same column order as saldoDeudor, with the sides exchanged. Corrections are added here too, so a
// positive one raises the balance whichever side the account is on.
Importe saldoAcreedor(const db::Query& q)
{
    return q.asImporte(2) + q.asImporte(3) + q.asImporte(5) - q.asImporte(4);
}

} // namespace

void RecalculaSaldosNP()
{
    // One transaction covers the whole rebuild, so the new figures of all accounts are committed
    // together.
    db::Transaction t(RutaDatos);
    Cuentas k;
    {
        // Accounts without movements are loaded as well, so one whose last entry was deleted is
        // written back with zeros instead of keeping old figures.
        db::Query q(RutaDatos, QStringLiteral("SELECT CODIGO FROM SUBCONNP ORDER BY CODIGO"));
        for (q.open(); !q.eof(); q.next())
            k.m.emplace(q.asString(0), Movimientos{});
    }
    {
        db::Query q(RutaDatos, QStringLiteral(
                                   "SELECT OPERACION, IMPORTEA, IMPORTEB, IMPORTEIVA, IMPORTESS, "
                                   "IMPORTEIRPF, PARTIDA2 FROM ASIENTOS ORDER BY REGISTRO"));
        int n = 0;
        for (q.open(); !q.eof(); q.next()) {
            // PARTIDA2 loses its spaces and is cut to seven characters before it serves as a key
            // of the map.
            Fila f{q.asImporte(1), q.asImporte(2), q.asImporte(3), q.asImporte(4), q.asImporte(5),
                   QuitaEspacios(q.asString(6)).left(7)};
            aplica(k, q.asString(0).left(7), f);
            // Every 256 rows the interface gets a turn at its pending events, so a long journal
            // does not freeze the window.
            if (++n % 256 == 0)
                Ui().procesaEventos();
        }
    }
    // The opening balances in DEBE and HABER do not come from the journal: they are left as they
    // are, except that a blank one becomes '0'.
    db::Query u(RutaDatos, QStringLiteral(
                               "UPDATE SUBCONNP SET RECTIFICACIONES = ?, CARGOS = ?, ABONOS = ?, "
                               "DEBE = CASE WHEN TRIM(DEBE) = '' THEN '0' ELSE DEBE END, "
                               "HABER = CASE WHEN TRIM(HABER) = '' THEN '0' ELSE HABER END "
                               "WHERE CODIGO = ?"));
    for (const auto& [codigo, mv] : k.m) {
        // The statement is reused for each account, so the values of the previous one are cleared
        // before the next four are bound in the order of the question marks.
        u.clearBindings();
        u.addBind(mv.r.aTexto());
        u.addBind(mv.c.aTexto());
        u.addBind(mv.ab.aTexto());
        u.addBind(codigo);
        u.exec();
    }
    t.commit();
}

void AjustaSaldoNP(const QString& Codigo, Importe Rectificaciones, Importe Cargos, Importe Abonos)
{
    db::Transaction t(RutaDatos);
    db::Query q(RutaDatos, QStringLiteral(
                               "SELECT RECTIFICACIONES, CARGOS, ABONOS FROM SUBCONNP WHERE CODIGO = ?"));
    q.addBind(Codigo);
    q.open();
    // An unknown account changes nothing and leaves without a commit.
    if (q.eof())
        return;
    // The arguments are differences, not new values, and may be negative: with CARGOS at 80,
    // passing -30 leaves 50.
    Importe r = q.asImporte(0) + Rectificaciones, c = q.asImporte(1) + Cargos,
            ab = q.asImporte(2) + Abonos;
    // The reading query is closed before the row it came from is updated.
    q.close();
    db::Query u(RutaDatos, QStringLiteral("UPDATE SUBCONNP SET RECTIFICACIONES = ?, CARGOS = ?, "
                                          "ABONOS = ? WHERE CODIGO = ?"));
    u.addBind(r.aTexto());
    u.addBind(c.aTexto());
    u.addBind(ab.aTexto());
    u.addBind(Codigo);
    u.exec();
    t.commit();
}

TotalesNoPresupuestarios TotalesNP()
{
    // Even asking for totals writes to SUBCONNP, because the rebuild comes first.
    RecalculaSaldosNP();
    TotalesNoPresupuestarios t;
    db::Query q(RutaDatos, QStringLiteral("SELECT ABONOS, CARGOS FROM SUBCONNP"));
    for (q.open(); !q.eof(); q.next()) {
        // Debtor and creditor accounts are summed alike, with no distinction by side.
        t.abonos += q.asImporte(0);
        t.cargos += q.asImporte(1);
    }
    return t;
}

SaldosIVA SaldosCuentasIVA()
{
    RecalculaSaldosNP();
    SaldosIVA s;
    db::Query q(RutaDatos, QStringLiteral(
                               "SELECT CODIGO, DEBE, HABER, RECTIFICACIONES, CARGOS, ABONOS FROM "
                               "SUBCONNP WHERE CODIGO IN (?, ?, ?, ?)"));
    // The binding order does not matter, since the loop below tells the rows apart by code. An
    // account absent from the table leaves its field at the initial value.
    for (const char* c : {"4720", "4770", "4700", "4751"})
        q.addBind(QString::fromLatin1(c));
    // The two settlement balances are returned as magnitudes: a balance of -40 on "4700" comes out
    // as 40. Those of "4720" and "4770" keep their sign.
    auto positivo = [](Importe v) { return v < Importe() ? -v : v; };
    for (q.open(); !q.eof(); q.next()) {
        const QString c = q.asString(0);
        if (c == QLatin1String("4720")) s.soportado = saldoDeudor(q);
        else if (c == QLatin1String("4770")) s.repercutido = saldoAcreedor(q);
        else if (c == QLatin1String("4700")) s.deudora = positivo(saldoDeudor(q));
        else if (c == QLatin1String("4751")) s.acreedora = positivo(saldoAcreedor(q));
    }
    return s;
}

// ---------------------------------------------------------------------------
// The non-budgetary report

namespace {

using namespace Listado;

// Filled by position in LeeSaldosNP, so the fields must keep the order of its SELECT after CODIGO.
struct SaldoNP {
    Importe debe, haber, rectificaciones, cargos, abonos;
};

// The accounts the report prints, by code.
QHash<QString, SaldoNP> LeeSaldosNP()
{
    QHash<QString, SaldoNP> m;
    db::Query q(RutaDatos, QStringLiteral(
                               "SELECT CODIGO, DEBE, HABER, RECTIFICACIONES, CARGOS, ABONOS FROM SUBCONNP"));
    for (q.open(); !q.eof(); q.next())
        m.insert(q.asString(0), {q.asImporte(1), q.asImporte(2), q.asImporte(3), q.asImporte(4), q.asImporte(5)});
    return m;
}

struct FilaNP {
    // Height of the row on the page. The labels and the figures are printed by different functions
    // that both read it, which keeps them on the same line.
    int y;
    const char* etiqueta;
    const char* cuentas[2];   // summed; none prints zeros
};

// Rows have to stay between the rules that InformeNoPresupuestarios draws at 64 and 153.
const FilaNP kDeudoras[] = {
    {70, "Anticipos de Caja Fija.", {"5620"}},
    {80, "Fianzas y Depositos Constituidos.", {"5650"}},
    {90, "Organismos de Previsión Social Deudores.", {}},
    {100, "Hacienda Pública Deudora.", {"4700"}},
    {110, "Impuestos soportados pendientes de liquidar.", {"4720"}},
    {120, "Deudores por Impuestos repercutidos.", {"4400"}},
    {130, "Otros Deudores.", {"4490"}},
    {140, "Pagos pendientes de Aplicación.", {"5550"}},
};
// The creditor row of the tax office adds two accounts: 30 on "4750" and 200 on "4751" print as
// 230.
const FilaNP kAcreedoras[] = {
    {75, "Fianzas y Depositos Recibidos.", {"5600"}},
    {85, "Organismos de Previsión Social Acreedores.", {"4760"}},
    {95, "Hacienda Pública Acreedora.", {"4750", "4751"}},
    {105, "Impuestos repercutidos pendientes de liquidar.", {"4770"}},
    {115, "Acreedores por Impuestos soportados.", {"4100"}},
    {125, "Otros Acreedores.", {"4190"}},
    {135, "Cobros pendientes de Aplicación.", {"5540"}},
};

// Prints six figures for each row and then the totals. A debtor row opens with DEBE and counts
// charges as its own movements; a creditor row opens with HABER and counts credits. The movements
// of the other side are subtracted at the end.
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
            // Slots not given in the tables are null pointers and are skipped.
            if (!c)
                continue;
            // An account that SUBCONNP does not hold yields a default entry, so its row still
            // prints.
            const SaldoNP s = saldos.value(QString::fromLatin1(c));
            inicial += deudora ? s.debe : s.haber;
            rect += s.rectificaciones;
            mismo += deudora ? s.cargos : s.abonos;
            otro += deudora ? s.abonos : s.cargos;
        }
        // With opening 100, corrections 10, own movements 50 and 30 on the other side, the total
        // is 160 and the balance 130, the same result as saldoDeudor or saldoAcreedor.
        const Importe total = inicial + rect + mismo;
        const Importe cifras[] = {inicial, rect, mismo, total, otro, total - otro};
        // The figures go at 144, 169 and so on to 269, one unit left of each column's closing line
        // at 145 to 270.
        int x = 144;
        for (const Importe& v : cifras) {
            Cifra(x, f.y, v, 10);
            x += 25;
        }
        t0 += inicial;
        t1 += rect;
        t2 += mismo;
        t4 += otro;
    }
    // The total is derived from the three sums, so the bottom line follows the same arithmetic as
    // the rows.
    const Importe t3 = t0 + t1 + t2;
    const Importe totales[] = {t0, t1, t2, t3, t4, t3 - t4};
    int x = 144;
    for (const Importe& v : totales) {
        // Height 155 is also where InformeNoPresupuestarios writes the "TOTAL" label.
        Cifra(x, 155, v, 10);
        x += 25;
    }
}

} // namespace

void InformeNoPresupuestarios(bool Deudora)
{
    // Draws the frame, headings and labels of one page but no amounts; ListadoDeudoresNP or
    // ListadoAcreedoresNP has to follow on the same page with the matching side.
    CabeceraEntidad(FormaCabecera::Apaisada);
    Texto(20, 32, QStringLiteral("5. INFORMACION SOBRE OPERACIONES NO PRESUPUESTARIAS"), 14, NegritaSubrayada);
    Texto(20, 38, Deudora ? QStringLiteral("5.1 OPERACIONES NO PRESUPUESTARIAS DE NATURALEZA DEUDORA.")
                          : QStringLiteral("5.2 OPERACIONES NO PRESUPUESTARIAS DE NATURALEZA ACREEDORA."),
          12, Negrita);
    Caja(20, 50, 270, 160);
    Linea(20, 64, 270, 64);
    Linea(20, 153, 270, 153);
    for (int x : {120, 145, 170, 195, 220, 245})
        Linea(x, 50, x, 160);
    auto cabeza = [](int x, const QString& a, const QString& b) {
        Texto(x, 54, a, 8, Normal, Centrado);
        Texto(x, 58, b, 8, Normal, Centrado);
    };
    Texto(70, 57, QStringLiteral("CONCEPTO"), 8, Normal, Centrado);
    cabeza(132, QStringLiteral("SALDO A 1"), QStringLiteral("DE ENERO"));
    cabeza(157, QStringLiteral("RECTIFICACIONES"), QStringLiteral("Y BAJAS"));
    // The headings of the movement columns swap with the side, matching the swap of charges and
    // credits in ImprimeFilasNP.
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
    // Only reads the stored balances, so the caller has to rebuild them beforehand.
    ImprimeFilasNP(kDeudoras, true);
}

void ListadoAcreedoresNP()
{
    ImprimeFilasNP(kAcreedoras, false);
}

void ListadoNoPresupuestarios(bool Interactivo)
{
    TEjecucionListado listado(Calculando, Interactivo);
    // One rebuild serves both pages, and it has to come before them because the printing functions
    // take their figures from SUBCONNP.
    RecalculaSaldosNP();
    listado.Comienza(QStringLiteral("Operaciones No Presupuestarias"), true);
    InformeNoPresupuestarios(true);
    ListadoDeudoresNP();
    // Each side has the same frame at the same coordinates, so the creditor part needs a page of
    // its own.
    listado.NuevaPagina();
    InformeNoPresupuestarios(false);
    ListadoAcreedoresNP();
    listado.Termina();
}

namespace {

// The lambda runs once when this constant is initialized, which makes the report reachable by its
// command name; started that way, it runs as interactive.
const bool comandos = [] {
    RegistraComando(QStringLiteral("OperacionesNoPresupuestarias1Click"), [] { ListadoNoPresupuestarios(true); });
    return true;
}();

} // namespace
