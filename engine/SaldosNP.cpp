#include "engine/SaldosNP.h"

#include "engine/Globales.h"
#include "engine/RecorridoDiario.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QHash>

namespace {

struct Movimientos {
    Importe r, c, ab;
};

} // namespace

// The three columns of every account, accumulated in memory.
class SumaSaldosNP::Cuentas {
public:
    QHash<QString, Movimientos> m;
    void suma(const QString& codigo, Importe r, Importe c, Importe ab)
    {
        auto it = m.find(codigo);
        if (it == m.end())
            return;   // an account the table does not hold adds nothing
        it->r += r;
        it->c += c;
        it->ab += ab;
    }
    void R(const QString& k, Importe v) { suma(k, v, {}, {}); }
    void C(const QString& k, Importe v) { suma(k, {}, v, {}); }
    void Ab(const QString& k, Importe v) { suma(k, {}, {}, v); }
};

namespace {

enum class Regla {
    GRO, GPO, GRP_GAM, GAO, GRE, DOGPO, GAD, IRD, ICD, IRC_IAM, IBD_IDR, IDP, IDV, DOIRD, DOIDE, IAD,
    INGRE, GASTO, MODIF, INIVA, PAIVA, GPAAF, GPARF, GPAMS, IPAIF, IPAMS, INDEU, PADEU, LQIVA,
};

const QHash<QString, Regla>& reglas()
{
    static const QHash<QString, Regla> r{
        {"PCTEGRO", Regla::GRO}, {"PCTEGPO", Regla::GPO}, {"PCTEGRP", Regla::GRP_GAM},
        {"PCTEGAM", Regla::GRP_GAM}, {"PCTEGAO", Regla::GAO}, {"PCTEGRE", Regla::GRE},
        {"PCDOGPO", Regla::DOGPO}, {"PCTEGAD", Regla::GAD}, {"PCTEIRD", Regla::IRD},
        {"PCTEICD", Regla::ICD}, {"PCTEIRC", Regla::IRC_IAM}, {"PCTEIAM", Regla::IRC_IAM},
        {"PCTEIBD", Regla::IBD_IDR}, {"PCTEIDR", Regla::IBD_IDR}, {"PCTEIDP", Regla::IDP},
        {"PCTEIDV", Regla::IDV}, {"PCDOIRD", Regla::DOIRD}, {"PCDOIDE", Regla::DOIDE},
        {"PCTEIAD", Regla::IAD}, {"NPINGRE", Regla::INGRE}, {"NPGASTO", Regla::GASTO},
        {"NPMODIF", Regla::MODIF}, {"NPINIVA", Regla::INIVA}, {"NPPAIVA", Regla::PAIVA},
        {"NPGPAAF", Regla::GPAAF}, {"NPGPARF", Regla::GPARF}, {"NPGPAMS", Regla::GPAMS},
        {"NPIPAIF", Regla::IPAIF}, {"NPIPAMS", Regla::IPAMS}, {"NPINDEU", Regla::INDEU},
        {"NPPADEU", Regla::PADEU}, {"NPLQIVA", Regla::LQIVA},
    };
    return r;
}

// The posting table: the additions of one journal row. The amounts are the
// row's IMPORTEA, IMPORTEB, IMPORTEIVA, IMPORTESS and IMPORTEIRPF, each read
// where its rule uses it; the concept is the account in PARTIDA2.
void aplica(SumaSaldosNP::Cuentas& k, const ApunteDiario& f)
{
    // Codes are compared on their first seven characters.
    const auto it = reglas().constFind(f.Operacion().left(7));
    if (it == reglas().constEnd())
        return;
    auto cp = [&] { return QuitaEspacios(f.Partida2()).left(7); };
    const QString c4100 = QStringLiteral("4100"), c4400 = QStringLiteral("4400"),
                  c4700 = QStringLiteral("4700"), c4720 = QStringLiteral("4720"),
                  c4750 = QStringLiteral("4750"), c4751 = QStringLiteral("4751"),
                  c4760 = QStringLiteral("4760"), c4770 = QStringLiteral("4770"),
                  c5540 = QStringLiteral("5540"), c5550 = QStringLiteral("5550");
    switch (*it) {
    case Regla::GRO: k.Ab(c4100, f.IVA()); k.C(c4720, f.IVA()); break;
    case Regla::GPO: k.Ab(c4750, f.IRPF()); k.Ab(c4760, f.SS()); k.C(c4100, f.IVA()); break;
    case Regla::GRP_GAM: k.Ab(c4750, f.IRPF()); k.Ab(c4760, f.SS()); k.C(c4720, f.IVA()); break;
    case Regla::GAO: k.C(c4100, f.IVA()); k.Ab(c4720, f.IVA()); break;
    case Regla::GRE: k.C(c4750, f.IRPF()); k.C(c4760, f.SS()); k.Ab(c4720, f.IVA()); break;
    case Regla::DOGPO: k.Ab(c4750, f.IRPF()); k.Ab(c4760, f.SS()); k.C(cp(), f.IVA()); break;
    case Regla::GAD: k.C(c4720, f.IVA()); k.Ab(c5550, f.IVA() + f.A()); break;
    case Regla::IRD: k.C(c4400, f.IVA()); k.Ab(c4770, f.IVA()); break;
    case Regla::ICD: k.Ab(c4400, f.IVA()); break;
    case Regla::IRC_IAM: k.Ab(c4770, f.IVA()); break;
    case Regla::IBD_IDR: k.Ab(c4400, f.IVA()); k.C(c4770, f.IVA()); break;
    case Regla::IDP: k.C(c4400, f.IVA()); break;
    case Regla::IDV: k.C(c4770, f.IVA()); break;
    case Regla::DOIRD: k.Ab(cp(), f.IVA()); break;
    case Regla::DOIDE: k.C(cp(), f.IVA()); break;
    case Regla::IAD: k.Ab(c4770, f.IVA()); k.C(c5540, f.IVA() + f.A()); break;
    case Regla::INGRE: k.Ab(c4770, f.IVA()); k.Ab(cp(), f.A() - f.IVA()); break;
    case Regla::GASTO: k.C(c4720, f.IVA()); k.C(cp(), f.A() - f.IVA()); break;
    case Regla::MODIF: k.R(cp(), f.A()); break;
    case Regla::INIVA: k.Ab(c4700, f.A()); break;
    case Regla::PAIVA: k.C(c4751, f.A()); break;
    case Regla::GPAAF: k.C(c5550, f.A()); break;
    case Regla::GPARF: k.Ab(c5550, f.A()); break;
    case Regla::GPAMS: k.R(c5550, f.A()); break;
    case Regla::IPAIF: k.Ab(c5540, f.A()); break;
    case Regla::IPAMS: k.R(c5540, f.A()); break;
    case Regla::INDEU: k.Ab(cp(), f.A()); break;
    case Regla::PADEU: k.C(cp(), f.A()); break;
    case Regla::LQIVA: {
        k.Ab(c4720, f.A());
        k.C(c4770, f.B());
        const Importe d = f.A() - f.B();
        if (d > Importe())
            k.C(c4700, d);
        else
            k.Ab(c4751, -d);
        break;
    }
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

SumaSaldosNP::SumaSaldosNP() : k_(std::make_unique<Cuentas>())
{
    db::Query q(RutaDatos, QStringLiteral("SELECT CODIGO FROM SUBCONNP ORDER BY CODIGO"));
    for (q.open(); !q.eof(); q.next())
        k_->m.insert(q.asString(0), Movimientos{});
}

SumaSaldosNP::~SumaSaldosNP() = default;

void SumaSaldosNP::Suma(const ApunteDiario& Apunte) { aplica(*k_, Apunte); }

void SumaSaldosNP::Escribe() const
{
    db::Query u(RutaDatos, QStringLiteral(
                               "UPDATE SUBCONNP SET RECTIFICACIONES = ?, CARGOS = ?, ABONOS = ?, "
                               "DEBE = CASE WHEN TRIM(DEBE) = '' THEN '0' ELSE DEBE END, "
                               "HABER = CASE WHEN TRIM(HABER) = '' THEN '0' ELSE HABER END "
                               "WHERE CODIGO = ?"));
    for (auto it = k_->m.cbegin(); it != k_->m.cend(); ++it) {
        const QString& codigo = it.key();
        const Movimientos& mv = it.value();
        u.clearBindings();
        u.addBind(mv.r.aTexto());
        u.addBind(mv.c.aTexto());
        u.addBind(mv.ab.aTexto());
        u.addBind(codigo);
        u.exec();
    }
}

void RecalculaSaldosNP()
{
    db::Transaction t(RutaDatos);
    SumaSaldosNP s;
    RecorreDiario(RutaDatos, {}, [&](const ApunteDiario& a) { s.Suma(a); });
    s.Escribe();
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

TotalesNoPresupuestarios LeeTotalesNP()
{
    TotalesNoPresupuestarios t;
    db::Query q(RutaDatos, QStringLiteral("SELECT ABONOS, CARGOS FROM SUBCONNP"));
    for (q.open(); !q.eof(); q.next()) {
        t.abonos += q.asImporte(0);
        t.cargos += q.asImporte(1);
    }
    return t;
}

TotalesNoPresupuestarios TotalesNP()
{
    RecalculaSaldosNP();
    return LeeTotalesNP();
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
