/*
 * Checks an XBRL instance and returns its failures as "line N: ..." texts; an empty list means
 * none were found. ComprobarXBRL reads the document once, collecting contexts, units and facts,
 * then resolves the references between them, and only if all that held does it check the
 * arithmetic. The sums follow the parent links of an ArbolXBRL, which ArbolDeCuentas builds from
 * cuentas.csv, while the rows that are differences are spelled out in the code. Amounts are
 * compared as whole cents, with no tolerance.
 */
#include "ComprobadorXBRL.h"

#include "common/TestUtil.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cstdlib>
#include <map>

namespace {

// A child element of the root, kept until the whole document is read. A null valor marks one that
// is not an amount: its contextRef is checked but it takes no part in the sums.
struct Hecho {
    QString elemento;   // local name
    QString contexto;
    QString valor;
    int linea = 0;
};

QString Local(const QString& qname)
{
    const int i = qname.indexOf(':');
    return i < 0 ? qname : qname.mid(i + 1);
}

// Amounts to ten-thousandths of cents... the values are "-?d+.dd": cents.
bool Centimos(const QString& v, long long& c)
{
    static const QRegularExpression forma(QStringLiteral("^(-?)(\\d+)\\.(\\d\\d)$"));
    const auto m = forma.match(v);
    if (!m.hasMatch())
        return false;
    // The sign is applied last, because a whole part of "-0" would lose it: "-0.05" gives 0 * 100
    // + 5 = 5, then -5.
    c = m.captured(2).toLongLong() * 100 + m.captured(3).toLongLong();
    if (!m.captured(1).isEmpty())
        c = -c;
    return true;
}

// Inverse of Centimos, for the messages. The sign is written apart because -5 / 100 is 0 in
// integer division; the cents are padded to two digits, so -5 gives "-0.05".
QString Texto(long long c)
{
    return QStringLiteral("%1%2.%3").arg(c < 0 ? "-" : "").arg(std::llabs(c) / 100).arg(std::llabs(c) % 100, 2, 10, QChar('0'));
}

} // namespace

QStringList ComprobarXBRL(const QByteArray& instancia, const ArbolXBRL& arbol)
{
    QStringList fallos;
    auto falla = [&](qint64 linea, const QString& que) { fallos << QStringLiteral("line %1: %2").arg(linea).arg(que); };

    QXmlStreamReader r(instancia);
    // Prefixes accumulate over the whole document and are not dropped when the element that
    // declared them ends.
    QSet<QString> prefijos;
    QHash<QString, QString> miembroDe;   // context id -> member local ("" none)
    QSet<QString> unidades;
    QList<Hecho> hechos;
    QList<QPair<qint64, QString>> refsUnidad;
    // Id of the context opened last; an explicitMember found afterwards is assigned to it.
    QString contexto;
    // Depth of the current element, with the root at 1. It has to stay exact, since facts are
    // recognised by being at depth 2.
    int profundidad = 0;
    auto usaPrefijo = [&](const QString& qname, qint64 linea) {
        const int i = qname.indexOf(':');
        // Zero or less covers both a name with no colon and one that starts with it, so an
        // unprefixed name is reported too.
        if (i <= 0 || !prefijos.contains(qname.left(i)))
            falla(linea, QStringLiteral("prefix of \"%1\" not declared").arg(qname));
    };
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            ++profundidad;
            // Declarations are taken in before any name is checked, because an element may use a
            // prefix that it declares itself.
            for (const QXmlStreamNamespaceDeclaration& d : r.namespaceDeclarations())
                prefijos.insert(d.prefix().toString());
            const QString nombre = r.qualifiedName().toString();
            const qint64 linea = r.lineNumber();
            if (nombre == QLatin1String("xbrli:context")) {
                contexto = r.attributes().value("id").toString();
                if (miembroDe.contains(contexto))
                    falla(linea, QStringLiteral("context id \"%1\" repeated").arg(contexto));
                // A context starts with no member and keeps a null one unless an explicitMember
                // follows. If several follow, the last one stays.
                miembroDe.insert(contexto, QString());
            } else if (nombre == QLatin1String("xbrldi:explicitMember")) {
                usaPrefijo(r.attributes().value("dimension").toString(), linea);
                const QString miembro = r.readElementText().trimmed();
                // readElementText has consumed the end tag, so the end branch of the loop will not
                // see it. Without this the depth would drift and later facts would be missed.
                --profundidad;
                usaPrefijo(miembro, linea);
                miembroDe[contexto] = miembro;
            } else if (nombre == QLatin1String("xbrli:unit")) {
                unidades.insert(r.attributes().value("id").toString());
            } else if (profundidad == 2 && nombre != QLatin1String("link:schemaRef")) {
                // Contexts and units were taken by the branches above, so what is left at this
                // depth is a fact. The attributes are copied before readElementText moves the
                // reader on.
                const QXmlStreamAttributes a = r.attributes();
                Hecho h{r.name().toString(), a.value("contextRef").toString(), QString(), int(linea)};
                // Either attribute is enough to treat the fact as an amount, so one that lacks the
                // other is reported instead of passing as plain text.
                const bool importe = a.hasAttribute("unitRef") || a.hasAttribute("decimals");
                if (importe) {
                    refsUnidad << qMakePair(linea, a.value("unitRef").toString());
                    if (a.value("decimals") != QLatin1String("2"))
                        falla(linea, QStringLiteral("%1 without decimals=\"2\"").arg(nombre));
                }
                h.valor = r.readElementText();
                --profundidad;
                long long c = 0;
                if (importe && !Centimos(h.valor, c))
                    falla(linea, QStringLiteral("amount \"%1\" of %2 is not -?digits.two digits").arg(h.valor, nombre));
                if (importe)
                    hechos << h;
                else
                    hechos << Hecho{h.elemento, h.contexto, QString(), h.linea};   // checked for its context only
            }
        } else if (r.isEndElement()) {
            --profundidad;
        }
    }
    if (r.hasError()) {
        falla(r.lineNumber(), QStringLiteral("not well-formed: ") + r.errorString());
        return fallos;
    }
    // References are resolved only now because a context or unit may come after the facts that
    // name it.
    for (const Hecho& h : hechos)
        if (!miembroDe.contains(h.contexto))
            falla(h.linea, QStringLiteral("contextRef \"%1\" of %2 names no context").arg(h.contexto, h.elemento));
    for (const auto& [linea, u] : refsUnidad)
        if (!unidades.contains(u))
            falla(linea, QStringLiteral("unitRef \"%1\" names no unit").arg(u));
    // The sums rely on each fact having a known context and a readable amount, so they are not
    // tried on a document that failed above.
    if (!fallos.isEmpty())
        return fallos;

    // The amounts by (element, member).
    std::map<std::pair<QString, QString>, std::pair<long long, int>> valor;
    // Only the member tells contexts apart here. Two amounts with the same element and member
    // share a key, and the later one replaces the earlier.
    for (const Hecho& h : hechos) {
        long long c = 0;
        if (!h.valor.isNull() && Centimos(h.valor, c))
            valor[{h.elemento, miembroDe.value(h.contexto)}] = {c, h.linea};
    }
    // The rows that are differences go by the members' local names.
    std::map<std::pair<QString, QString>, std::pair<long long, int>> porLocal;
    // The element is already a local name, so only the member loses its prefix. The sums below
    // still use valor, since the tree holds prefixed names.
    for (const auto& [clave, v] : valor)
        porLocal[{clave.first, Local(clave.second)}] = v;
    // Parent = sum of children, per element.
    std::map<std::pair<QString, QString>, long long> sumas;
    for (const auto& [clave, v] : valor) {
        // Empty for a member the tree does not know or that has no parent; such an amount adds to
        // no parent sum.
        const QString padre = arbol.padre.value(clave.second);
        if (!padre.isEmpty()) {
            sumas[{clave.first, padre}] += v.first;
        }
        // Programme areas have no entry in padre. They all add up directly into the single member
        // arbol.programas.
        if (arbol.areas.contains(clave.second)) {
            sumas[{clave.first, arbol.programas}] += v.first;
        }
    }
    for (const auto& [clave, suma] : sumas) {
        if (arbol.sinSuma.contains(clave.second))
            continue;
        // A parent the instance does not report is skipped. Each level is compared with the
        // reported amounts just below it, so a wrong amount shows up next to where it is.
        const auto it = valor.find(clave);
        if (it == valor.end())
            continue;
        if (it->second.first != suma)
            falla(it->second.second, QStringLiteral("%1 of %2 is %3, its children add up to %4")
                                         .arg(clave.first, clave.second, Texto(it->second.first), Texto(suma)));
    }
    // Rows that are differences of others: element and member of each term.
    struct Termino {
        int signo;
        const char* elemento;
        const char* miembro;
    };
    // Compares a reported row with the signed sum of its reported terms. If the row or one of its
    // terms is absent nothing is checked; an absent term is not taken as zero.
    auto diferencia = [&](const char* elemento, const char* miembro, std::initializer_list<Termino> terminos) {
        const auto it = porLocal.find({QString::fromLatin1(elemento), QString::fromLatin1(miembro)});
        if (it == porLocal.end())
            return;
        long long s = 0;
        for (const Termino& t : terminos) {
            const auto j = porLocal.find({QString::fromLatin1(t.elemento), QString::fromLatin1(t.miembro)});
            if (j == porLocal.end())
                return;
            s += t.signo * j->second.first;
        }
        if (s != it->second.first)
            falla(it->second.second, QStringLiteral("%1 of %2 is %3, its terms give %4")
                                         .arg(elemento, miembro, Texto(it->second.first), Texto(s)));
    };
    // For each of these members C3 must be C1 minus C2: 1000.00 and 800.50 are 100000 - 80050 =
    // 19950 cents, so C3 has to read 199.50.
    for (const char* m : {"AOperacionesCorrientes", "BOtrasOperacionesNoFinancieras", "TotalOperacionesNoFinancierasAB",
                          "ActivosFinancieros", "PasivosFinancieros", "AResultadoPresupuestarioDelEjercicioC1-C2"})
        diferencia("ResultadoPresupuestarioC3", m,
                   {{1, "DerechosReconocidosNetosC1", m}, {-1, "ObligacionesReconocidasNetasC2", m}});
    const char* C3 = "ResultadoPresupuestarioC3";
    diferencia(C3, "BResultadoPresupuestarioAjustadoA45-6",
               {{1, C3, "AResultadoPresupuestarioDelEjercicioC1-C2"},
                {1, C3, "CreditosGastadosFinanciadosConRemanenteDeTesoreriaParaGastosGenerales"},
                {1, C3, "DesviacionesDeFinanciacionNegativasDelEjercicio"},
                {-1, C3, "DesviacionesDeFinanciacionPositivasDelEjercicio"}});
    // All the rows from here on share this element and differ only in the member.
    const char* RT = "ImporteEjercicioActual";
    diferencia(RT, "TotalDerechosPendientesDeCobro",
               {{1, RT, "DerechosPendientesDeCobro_DelPresupuestoCorriente"},
                {1, RT, "DerechosPendientesDeCobro_DePresupuestosCerrados"},
                {1, RT, "DerechosPendientesDeCobro_DeOtrasOperacionesNoPresupuestarias"},
                {-1, RT, "DerechosPendientesDeCobro_CobrosRealizadosPendientesDeAplicacionDefinitiva"}});
    diferencia(RT, "TotalObligacionesPendientesDePago",
               {{1, RT, "ObligacionesPendientesDePago_DelPresupuestoCorriente"},
                {1, RT, "ObligacionesPendientesDePago_DelPresupuestoCerrados"},
                {1, RT, "ObligacionesPendientesDePago_DeOperacionesNoPresupuestarias"},
                {-1, RT, "ObligacionesPendientesDePago_PagosRealizadosPendientesDeAplicacionDefinitiva"}});
    // The two totals enter as reported, not as recomputed above, so an error in one of them is not
    // repeated here if this row agrees with it.
    diferencia(RT, "RemanenteDeTesoreria",
               {{1, RT, "FondosLiquidos"}, {1, RT, "TotalDerechosPendientesDeCobro"}, {-1, RT, "TotalObligacionesPendientesDePago"}});
    diferencia(RT, "RemanenteDeTesoreriaParaGastosGenerales",
               {{1, RT, "RemanenteDeTesoreria"}, {-1, RT, "SaldosDeDudosoCobro"}, {-1, RT, "ExcesoDeFinanciacionAfectada"}});
    return fallos;
}

// Builds the tree in two passes, names first and links afterwards, so a code may come before its
// parent in the file. lenloc chooses both the namespace prefixes and the column of names.
ArbolXBRL ArbolDeCuentas(bool lenloc)
{
    ArbolXBRL a;
    const QString texto = QString::fromUtf8(testutil::readFile(QStringLiteral(TM_SOURCE_DIR "/data/bases/xbrl/cuentas.csv")));
    QHash<QString, QString> nombre;   // side + code -> name
    QList<QPair<QString, QString>> codigos;
    for (const QString& linea : texto.split('\n')) {
        if (linea.startsWith('#') || linea.trimmed().isEmpty() || linea.startsWith(QLatin1String("lado;")))
            continue;
        const QStringList c = linea.trimmed().split(';');
        // The fourth field overrides the third for lenloc when it is filled in. A row left without
        // a name is skipped, so it never enters the tree.
        const QString n = lenloc && !c[3].isEmpty() ? c[3] : c[2];
        if (n.isEmpty())
            continue;
        nombre.insert(c[0] + c[1], n);
        codigos << qMakePair(c[0], c[1]);
    }
    const QString t = lenloc ? QStringLiteral("lenloc2-") : QStringLiteral("penloc2-");
    const QString ingr = t + "econ-ingr-cuentas:", gast = t + "econ-gast-cuentas:", prog = t + "prog-cuentas:";
    a.programas = prog + "Programas";
    for (const auto& [lado, codigo] : codigos) {
        const QString espacio = lado == QLatin1String("I") ? ingr : lado == QLatin1String("G") ? gast : prog;
        const QString n = espacio + nombre.value(lado + codigo);
        // Programme codes are only gathered as areas; the rule below that finds a parent from the
        // code's length is for income and expense.
        if (lado == QLatin1String("P")) {
            a.areas.insert(n);
            continue;
        }
        // One character hangs from the side's total, six characters go straight to the first
        // three, and other lengths drop the last one: "123456" goes to "123", and "123" to "12".
        const QString padre = codigo.size() == 1   ? QString()
                              : codigo.size() == 6 ? codigo.left(3)
                                                   : codigo.left(codigo.size() - 1);
        // A parent code with no name leaves just the prefix here. No reported member matches that,
        // so the sum gathered under it is never compared.
        a.padre.insert(n, espacio + (padre.isEmpty() ? (lado == QLatin1String("I") ? QStringLiteral("EconomicaIngresos")
                                                                                  : QStringLiteral("EconomicaGastos"))
                                                     : nombre.value(lado + padre)));
    }
    // The expense total is exempt from the sum check, while the income total is still compared
    // with its children.
    a.sinSuma.insert(gast + "EconomicaGastos");
    return a;
}
