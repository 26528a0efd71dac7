/*
 * Rebuilds the rectification, charge and credit columns of the non-budgetary accounts from the
 * journal, then reads totals and VAT balances off the table. The constructor of SumaSaldosNP loads
 * the account codes with zero amounts, each journal row is turned into a Regla by its operation
 * code, aplica adds its amounts in memory, and Escribe stores the sums. RecalculaSaldosNP runs
 * that chain in one transaction, and TotalesNP and SaldosCuentasIVA call it before they read.
 * AjustaSaldoNP instead adds to the stored columns directly, so the next rebuild replaces its
 * change with what the journal yields.
 */
#include "engine/SaldosNP.h"

#include "engine/Globales.h"
#include "engine/RecorridoDiario.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <algorithm>

namespace {

struct Movimientos {
    QString codigo;   // as SUBCONNP holds it
    // Written by Escribe to RECTIFICACIONES, CARGOS and ABONOS, in that order.
    Importe r, c, ab;
};

} // namespace

// The three columns of every account, accumulated in memory.
class SumaSaldosNP::Cuentas {
public:
    // Keyed by the UTF-8 form of the code. The constructor fills it before fijas takes pointers to
    // its entries, and nothing is inserted afterwards.
    PorClaveUtf8<Movimientos> m;
    // The accounts the rules name by number, found once (null when the
    // table has not got one).
    Movimientos *c4100 = nullptr, *c4400 = nullptr, *c4700 = nullptr, *c4720 = nullptr, *c4750 = nullptr,
                *c4751 = nullptr, *c4760 = nullptr, *c4770 = nullptr, *c5540 = nullptr, *c5550 = nullptr;

    Movimientos* busca(std::string_view codigo)
    {
        const auto it = m.find(codigo);
        return it == m.end() ? nullptr : &it->second;
    }
    // Must run after the map is filled: earlier, the pointers would stay null and suma would
    // silently drop the postings to these accounts.
    void fijas()
    {
        c4100 = busca("4100"); c4400 = busca("4400"); c4700 = busca("4700"); c4720 = busca("4720");
        c4750 = busca("4750"); c4751 = busca("4751"); c4760 = busca("4760"); c4770 = busca("4770");
        c5540 = busca("5540"); c5550 = busca("5550");
    }
    static void suma(Movimientos* k, Importe r, Importe c, Importe ab)
    {
        if (!k)
            return;   // an account the table does not hold adds nothing
        k->r += r;
        k->c += c;
        k->ab += ab;
    }
    // R, C and Ab each move one column and pass zero for the other two. They accept the null that
    // busca gives for an unknown code.
    static void R(Movimientos* k, Importe v) { suma(k, v, {}, {}); }
    static void C(Movimientos* k, Importe v) { suma(k, {}, v, {}); }
    static void Ab(Movimientos* k, Importe v) { suma(k, {}, {}, v); }
};

namespace {

// Ninguna has to stay first: its value 0 is the class that Suma skips and that callers of Clase
// take as "no rule".
enum class Regla : quint8 {
    Ninguna, GRO, GPO, GRP_GAM, GAO, GRE, DOGPO, GAD, IRD, ICD, IRC_IAM, IBD_IDR, IDP, IDV, DOIRD, DOIDE, IAD,
    INGRE, GASTO, MODIF, INIVA, PAIVA, GPAAF, GPARF, GPAMS, IPAIF, IPAMS, INDEU, PADEU, LQIVA,
};

// Codes are compared on their first seven characters.
Regla ReglaDe(quint64 codigo7)
{
    switch (codigo7) {
    case ClaveOperacion("PCTEGRO"): return Regla::GRO;
    case ClaveOperacion("PCTEGPO"): return Regla::GPO;
    case ClaveOperacion("PCTEGRP"): case ClaveOperacion("PCTEGAM"): return Regla::GRP_GAM;
    case ClaveOperacion("PCTEGAO"): return Regla::GAO;
    case ClaveOperacion("PCTEGRE"): return Regla::GRE;
    case ClaveOperacion("PCDOGPO"): return Regla::DOGPO;
    case ClaveOperacion("PCTEGAD"): return Regla::GAD;
    case ClaveOperacion("PCTEIRD"): return Regla::IRD;
    case ClaveOperacion("PCTEICD"): return Regla::ICD;
    case ClaveOperacion("PCTEIRC"): case ClaveOperacion("PCTEIAM"): return Regla::IRC_IAM;
    case ClaveOperacion("PCTEIBD"): case ClaveOperacion("PCTEIDR"): return Regla::IBD_IDR;
    case ClaveOperacion("PCTEIDP"): return Regla::IDP;
    case ClaveOperacion("PCTEIDV"): return Regla::IDV;
    case ClaveOperacion("PCDOIRD"): return Regla::DOIRD;
    case ClaveOperacion("PCDOIDE"): return Regla::DOIDE;
    case ClaveOperacion("PCTEIAD"): return Regla::IAD;
    case ClaveOperacion("NPINGRE"): return Regla::INGRE;
    case ClaveOperacion("NPGASTO"): return Regla::GASTO;
    case ClaveOperacion("NPMODIF"): return Regla::MODIF;
    case ClaveOperacion("NPINIVA"): return Regla::INIVA;
    case ClaveOperacion("NPPAIVA"): return Regla::PAIVA;
    case ClaveOperacion("NPGPAAF"): return Regla::GPAAF;
    case ClaveOperacion("NPGPARF"): return Regla::GPARF;
    case ClaveOperacion("NPGPAMS"): return Regla::GPAMS;
    case ClaveOperacion("NPIPAIF"): return Regla::IPAIF;
    case ClaveOperacion("NPIPAMS"): return Regla::IPAMS;
    case ClaveOperacion("NPINDEU"): return Regla::INDEU;
    case ClaveOperacion("NPPADEU"): return Regla::PADEU;
    case ClaveOperacion("NPLQIVA"): return Regla::LQIVA;
    default: return Regla::Ninguna;
    }
}

// The account a row names in PARTIDA2: its first seven characters, blanks
// around it dropped.
Movimientos* Concepto(SumaSaldosNP::Cuentas& k, const ApunteDiario& f)
{
    // The view shrinks over the row's own bytes, so the usual case copies no text. Blanks go
    // before the cut to seven: "  41000001" becomes "4100000", not "41000".
    QByteArrayView v = f.Partida2Utf8();
    while (!v.isEmpty() && v.front() == ' ')
        v = v.sliced(1);
    while (!v.isEmpty() && v.back() == ' ')
        v.chop(1);
    // In pure ASCII a byte is a character, so cutting at seven bytes is exact; otherwise the text
    // is decoded and cut by characters.
    if (std::all_of(v.begin(), v.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return k.busca(VistaUtf8(v.first(std::min<qsizetype>(v.size(), 7))));
    // Seven characters of another script are not seven bytes.
    return k.busca(QuitaEspacios(f.Partida2()).left(7).toStdString());
}

// The posting table: the additions of one journal row. The amounts are the
// row's IMPORTEA, IMPORTEB, IMPORTEIVA, IMPORTESS and IMPORTEIRPF, each read
// where its rule uses it; the concept is the account in PARTIDA2.
void aplica(SumaSaldosNP::Cuentas& k, const ApunteDiario& f, Regla regla)
{
    using K = SumaSaldosNP::Cuentas;
    // Looked up on call, so rules that post to fixed accounts alone never search for the concept.
    auto cp = [&] { return Concepto(k, f); };
    switch (regla) {
    case Regla::Ninguna: break;
    case Regla::GRO: K::Ab(k.c4100, f.IVA()); K::C(k.c4720, f.IVA()); break;
    case Regla::GPO: K::Ab(k.c4750, f.IRPF()); K::Ab(k.c4760, f.SS()); K::C(k.c4100, f.IVA()); break;
    case Regla::GRP_GAM: K::Ab(k.c4750, f.IRPF()); K::Ab(k.c4760, f.SS()); K::C(k.c4720, f.IVA()); break;
    case Regla::GAO: K::C(k.c4100, f.IVA()); K::Ab(k.c4720, f.IVA()); break;
    case Regla::GRE: K::C(k.c4750, f.IRPF()); K::C(k.c4760, f.SS()); K::Ab(k.c4720, f.IVA()); break;
    case Regla::DOGPO: K::Ab(k.c4750, f.IRPF()); K::Ab(k.c4760, f.SS()); K::C(cp(), f.IVA()); break;
    // The credit to 5550 is the sum of both amounts, while 4720 is charged with the IVA alone. IAD
    // mirrors this with 4770 and 5540.
    case Regla::GAD: K::C(k.c4720, f.IVA()); K::Ab(k.c5550, f.IVA() + f.A()); break;
    case Regla::IRD: K::C(k.c4400, f.IVA()); K::Ab(k.c4770, f.IVA()); break;
    case Regla::ICD: K::Ab(k.c4400, f.IVA()); break;
    case Regla::IRC_IAM: K::Ab(k.c4770, f.IVA()); break;
    case Regla::IBD_IDR: K::Ab(k.c4400, f.IVA()); K::C(k.c4770, f.IVA()); break;
    case Regla::IDP: K::C(k.c4400, f.IVA()); break;
    case Regla::IDV: K::C(k.c4770, f.IVA()); break;
    case Regla::DOIRD: K::Ab(cp(), f.IVA()); break;
    case Regla::DOIDE: K::C(cp(), f.IVA()); break;
    case Regla::IAD: K::Ab(k.c4770, f.IVA()); K::C(k.c5540, f.IVA() + f.A()); break;
    // IMPORTEA includes the IVA here and is split: with A = 121 and IVA = 21, 4770 is credited 21
    // and the concept 100. GASTO splits it the same way as charges.
    case Regla::INGRE: K::Ab(k.c4770, f.IVA()); K::Ab(cp(), f.A() - f.IVA()); break;
    case Regla::GASTO: K::C(k.c4720, f.IVA()); K::C(cp(), f.A() - f.IVA()); break;
    case Regla::MODIF: K::R(cp(), f.A()); break;
    case Regla::INIVA: K::Ab(k.c4700, f.A()); break;
    case Regla::PAIVA: K::C(k.c4751, f.A()); break;
    case Regla::GPAAF: K::C(k.c5550, f.A()); break;
    case Regla::GPARF: K::Ab(k.c5550, f.A()); break;
    case Regla::GPAMS: K::R(k.c5550, f.A()); break;
    case Regla::IPAIF: K::Ab(k.c5540, f.A()); break;
    case Regla::IPAMS: K::R(k.c5540, f.A()); break;
    case Regla::INDEU: K::Ab(cp(), f.A()); break;
    case Regla::PADEU: K::C(cp(), f.A()); break;
    case Regla::LQIVA: {
        K::Ab(k.c4720, f.A());
        K::C(k.c4770, f.B());
        // The difference keeps charges and credits equal. With A = 500 and B = 300, 4720 is
        // credited 500, 4770 charged 300 and 4700 charged 200. With A = 300 and B = 500, d is
        // -200, so 4751 is credited 200, the sign turned. Equal amounts add zero to 4751.
        const Importe d = f.A() - f.B();
        if (d > Importe())
            K::C(k.c4700, d);
        else
            K::Ab(k.c4751, -d);
        break;
    }
    }
}

// Columns go by position in the SELECT of SaldosCuentasIVA: 1 DEBE, 2 HABER, 3 RECTIFICACIONES, 4
// CARGOS, 5 ABONOS; reordering that query breaks both balances. DEBE 100, rectifications 10,
// charges 50 and credits 30 give 130.
Importe saldoDeudor(const db::Query& q)
{
    return q.asImporte(1) + q.asImporte(3) + q.asImporte(4) - q.asImporte(5);
}
// The mirror of saldoDeudor: it starts from HABER, and credits raise it while charges lower it.
// Rectifications add in both.
Importe saldoAcreedor(const db::Query& q)
{
    return q.asImporte(2) + q.asImporte(3) + q.asImporte(5) - q.asImporte(4);
}

} // namespace

// Accounts without movements are loaded too, so Escribe resets their old figures to zero.
SumaSaldosNP::SumaSaldosNP() : k_(std::make_unique<Cuentas>())
{
    db::Query q(RutaDatos, QStringLiteral("SELECT CODIGO FROM SUBCONNP ORDER BY CODIGO"));
    for (q.open(); !q.eof(); q.next()) {
        const QString codigo = q.asString(0);
        k_->m.emplace(codigo.toStdString(), Movimientos{codigo, {}, {}, {}});
    }
    k_->fijas();
}

// Defined here because unique_ptr needs the complete Cuentas to destroy it, and the header only
// declares that class.
SumaSaldosNP::~SumaSaldosNP() = default;

quint8 SumaSaldosNP::Clase(quint64 Codigo7) { return quint8(ReglaDe(Codigo7)); }

void SumaSaldosNP::Suma(const ApunteDiario& Apunte)
{
    if (const quint8 c = Clase(Apunte.Codigo7()))
        Suma(Apunte, c);
}

// Clase must be a value the static Clase returned, since it is cast to Regla unchecked.
void SumaSaldosNP::Suma(const ApunteDiario& Apunte, quint8 Clase) { aplica(*k_, Apunte, Regla(Clase)); }

// Opens no transaction of its own, so a caller without one could leave the table half rewritten on
// an error. Opening amounts in DEBE and HABER are kept, apart from blanks turned to '0'.
void SumaSaldosNP::Escribe() const
{
    db::Query u(RutaDatos, QStringLiteral(
                               "UPDATE SUBCONNP SET RECTIFICACIONES = ?, CARGOS = ?, ABONOS = ?, "
                               "DEBE = CASE WHEN TRIM(DEBE) = '' THEN '0' ELSE DEBE END, "
                               "HABER = CASE WHEN TRIM(HABER) = '' THEN '0' ELSE HABER END "
                               "WHERE CODIGO = ?"));
    for (const auto& [clave, mv] : k_->m) {
        // The statement is reused for each account; the old values go first because addBind
        // appends, in the order of the placeholders.
        u.clearBindings();
        u.addBind(mv.r.aTexto());
        u.addBind(mv.c.aTexto());
        u.addBind(mv.ab.aTexto());
        u.addBind(mv.codigo);
        u.exec();
    }
}

void RecalculaSaldosNP()
{
    // Opened before the accounts are loaded, so that the codes, the journal rows and the updates
    // belong to the same transaction.
    db::Transaction t(RutaDatos);
    SumaSaldosNP s;
    RecorreDiario(RutaDatos, {}, [&](const ApunteDiario& a) { s.Suma(a); });
    s.Escribe();
    t.commit();
}

// Reads, adds in Importe and writes back as text, all inside one transaction so that the sums rest
// on the values being replaced.
void AjustaSaldoNP(const QString& Codigo, Importe Rectificaciones, Importe Cargos, Importe Abonos)
{
    db::Transaction t(RutaDatos);
    db::Query q(RutaDatos, QStringLiteral(
                               "SELECT RECTIFICACIONES, CARGOS, ABONOS FROM SUBCONNP WHERE CODIGO = ?"));
    q.addBind(Codigo);
    q.open();
    // Leaves without a commit; nothing has been written by then.
    if (q.eof())
        return;
    Importe r = q.asImporte(0) + Rectificaciones, c = q.asImporte(1) + Cargos,
            ab = q.asImporte(2) + Abonos;
    // The sums are already held in r, c and ab, so the read can end before the same table is
    // updated.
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

// Adds up in Importe rather than with an SQL SUM, as the columns are written as text. An empty
// table gives zero totals.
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

// Although it returns figures, this call rewrites SUBCONNP; LeeTotalesNP is the one that leaves
// the table alone.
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
    // Drops the sign: a balance of -80 on 4700 or 4751 is returned as 80, so callers can't tell it
    // from 80.
    auto positivo = [](Importe v) { return v < Importe() ? -v : v; };
    for (q.open(); !q.eof(); q.next()) {
        // The query sets no row order, so each row is matched by its code; an account with no row
        // leaves its field at zero.
        const QString c = q.asString(0);
        if (c == QLatin1String("4720")) s.soportado = saldoDeudor(q);
        else if (c == QLatin1String("4770")) s.repercutido = saldoAcreedor(q);
        else if (c == QLatin1String("4700")) s.deudora = positivo(saldoDeudor(q));
        else if (c == QLatin1String("4751")) s.acreedora = positivo(saldoAcreedor(q));
    }
    return s;
}
