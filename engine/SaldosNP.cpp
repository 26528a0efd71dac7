#include "engine/SaldosNP.h"

#include "engine/Globales.h"
#include "engine/Ui.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <map>

namespace {

struct Movimientos {
    Importe r, c, ab;
};

// The three columns of every account, accumulated in memory.
class Cuentas {
public:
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
    Importe A, B, IVA, SS, IRPF;
    QString concepto;
};

// The posting table: the additions of one journal row.
void aplica(Cuentas& k, const QString& op, const Fila& f)
{
    const QString& cp = f.concepto;
    auto is = [&](std::initializer_list<const char*> codigos) {
        for (const char* c : codigos)
            if (op == QLatin1String(c))
                return true;
        return false;
    };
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
        k.Ab("4720", f.A);
        k.C("4770", f.B);
        Importe d = f.A - f.B;
        if (d > Importe())
            k.C("4700", d);
        else
            k.Ab("4751", -d);
    }
}

Importe saldoDeudor(const db::Query& q)
{
    return q.asImporte(1) + q.asImporte(3) + q.asImporte(4) - q.asImporte(5);
}
Importe saldoAcreedor(const db::Query& q)
{
    return q.asImporte(2) + q.asImporte(3) + q.asImporte(5) - q.asImporte(4);
}

} // namespace

void RecalculaSaldosNP()
{
    db::Transaction t(RutaDatos);
    Cuentas k;
    {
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
            Fila f{q.asImporte(1), q.asImporte(2), q.asImporte(3), q.asImporte(4), q.asImporte(5),
                   QuitaEspacios(q.asString(6)).left(7)};
            aplica(k, q.asString(0).left(7), f);
            if (++n % 256 == 0)
                Ui().procesaEventos();
        }
    }
    db::Query u(RutaDatos, QStringLiteral(
                               "UPDATE SUBCONNP SET RECTIFICACIONES = ?, CARGOS = ?, ABONOS = ?, "
                               "DEBE = CASE WHEN TRIM(DEBE) = '' THEN '0' ELSE DEBE END, "
                               "HABER = CASE WHEN TRIM(HABER) = '' THEN '0' ELSE HABER END "
                               "WHERE CODIGO = ?"));
    for (const auto& [codigo, mv] : k.m) {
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
    if (q.eof())
        return;
    Importe r = q.asImporte(0) + Rectificaciones, c = q.asImporte(1) + Cargos,
            ab = q.asImporte(2) + Abonos;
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
    RecalculaSaldosNP();
    TotalesNoPresupuestarios t;
    db::Query q(RutaDatos, QStringLiteral("SELECT ABONOS, CARGOS FROM SUBCONNP"));
    for (q.open(); !q.eof(); q.next()) {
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
    for (const char* c : {"4720", "4770", "4700", "4751"})
        q.addBind(QString::fromLatin1(c));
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
