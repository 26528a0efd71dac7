// Our templates and code table against the ministry's 2010 taxonomies, when
// a copy of them is at hand (shared/reference/xbrl beside the repository, or
// TM_REFERENCE_DIR): every element, dimension and member the templates name
// is declared, no abstract one is written as a fact, the code tree is the
// definition linkbases' domain-member tree, and the code table equals the
// ministry's maps (resources/ENLOCMaps) both ways but the listed few.
#include "ComprobadorXBRL.h"
#include "common/TestUtil.h"
#include "platform/db/Query.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// Gives the reference folder with a trailing slash, or an empty string when there is none.
// TM_REFERENCE_DIR, if set, wins over the search and names the folder that contains xbrl/;
// otherwise the search climbs from the source folder.
QString Referencia()
{
    const QString env = qEnvironmentVariable("TM_REFERENCE_DIR");
    if (!env.isEmpty())
        return QDir(env).absolutePath() + "/xbrl/";
    for (QDir d(QStringLiteral(TM_SOURCE_DIR));;) {
        // The taxonomy subfolder is what counts as a find, so a bare shared/reference/xbrl does
        // not stop the climb.
        if (QFileInfo(d.filePath("shared/reference/xbrl/taxonomy")).isDir())
            return d.filePath("shared/reference/xbrl") + "/";
        // cdUp fails at the root of the file system, which ends the loop with the empty result
        // that makes the fixture skip.
        if (!d.cdUp())
            return {};
    }
}

struct Taxonomias {
    // "{namespace}name" -> abstract
    QHash<QString, bool> elementos;
    // "file.xsd#id" -> name
    QHash<QString, QString> porId;
    // child -> its parents along domain-member arcs (a member may stand in
    // several trees: the economic one and the crossed one)
    QMultiHash<QString, QString> padre;
};

// Works in two passes. The schemas come first because they fill porId, which the second pass needs
// to turn the locators of the definition linkbases into element names.
Taxonomias LeeTaxonomias(const QString& carpeta)
{
    Taxonomias t;
    QHash<QString, QString> espacioDe;   // file -> namespace
    for (const QString& f : QDir(carpeta).entryList({"*.xsd"}, QDir::Files)) {
        QXmlStreamReader r(testutil::readFile(carpeta + f));
        QString espacio;
        while (!r.atEnd()) {
            r.readNext();
            if (!r.isStartElement())
                continue;
            // The schema element encloses the declarations, so its target namespace is known by
            // the time the first named element is read.
            if (r.name() == QLatin1String("schema"))
                espacio = r.attributes().value("targetNamespace").toString();
            else if (r.name() == QLatin1String("element") && r.attributes().hasAttribute("name")) {
                const QString n = r.attributes().value("name").toString();
                // A missing abstract attribute compares as an empty string, so the element is
                // stored as not abstract, which is the XML Schema default.
                t.elementos.insert("{" + espacio + "}" + n, r.attributes().value("abstract") == QLatin1String("true"));
                // The key has the shape of a locator's href, file name, '#' and id, so the
                // linkbase pass can look it up unchanged.
                t.porId.insert(f + "#" + r.attributes().value("id").toString(), "{" + espacio + "}" + n);
            }
        }
        espacioDe.insert(f, espacio);
    }
    for (const QString& f : QDir(carpeta).entryList({"*-definition.xml"}, QDir::Files)) {
        QXmlStreamReader r(testutil::readFile(carpeta + f));
        // Locator labels only mean something within their own linkbase, so this map starts empty
        // for each file.
        QHash<QString, QString> loc;
        // Arcs are kept aside as label pairs and resolved once the file has been read, so an arc
        // may come before the locators it refers to.
        QList<QPair<QString, QString>> arcos;
        while (!r.atEnd()) {
            r.readNext();
            if (!r.isStartElement())
                continue;
            const QXmlStreamAttributes a = r.attributes();
            // A locator whose href matches no element read from the schemas gets an empty name,
            // and the loop over the arcs then drops it.
            if (r.name() == QLatin1String("loc"))
                loc.insert(a.value("http://www.w3.org/1999/xlink", "label").toString(),
                           t.porId.value(a.value("http://www.w3.org/1999/xlink", "href").toString()));
            else if (r.name() == QLatin1String("definitionArc") &&
                     a.value("http://www.w3.org/1999/xlink", "arcrole").endsWith(QLatin1String("/domain-member")))
                arcos << qMakePair(a.value("http://www.w3.org/1999/xlink", "from").toString(),
                                   a.value("http://www.w3.org/1999/xlink", "to").toString());
        }
        // An arc runs from parent to child, but the map is keyed by child: from=A, to=B is stored
        // as B -> A. Arcs with an unresolved end are left out.
        for (const auto& [de, a] : arcos)
            if (!loc.value(a).isEmpty() && !loc.value(de).isEmpty())
                t.padre.insert(loc.value(a), loc.value(de));
    }
    return t;
}

// The prefixes the INICIO lines of a template declare.
QHash<QString, QString> Prefijos(const QString& tabla)
{
    QHash<QString, QString> p;
    // The colon is part of the pattern, so a default namespace declaration (plain xmlns=) is not
    // collected.
    static const QRegularExpression decl(QStringLiteral("xmlns:([A-Za-z0-9_.-]+)=\"([^\"]*)\""));
    db::Query q(QStringLiteral(TM_PROGRAM_DIR "/BASES/"), QStringLiteral("SELECT CONTEXT_ID FROM %1 WHERE TIPO = 'INICIO'").arg(tabla));
    // Several INICIO rows may each hold several declarations; all go into one map, where a prefix
    // declared again takes the later value.
    for (q.open(); !q.eof(); q.next())
        for (auto m = decl.globalMatch(q.asString(0)); m.hasNext();) {
            const auto x = m.next();
            p.insert(x.captured(1), x.captured(2));
        }
    return p;
}

// Fetches the reference folder before each test. GTEST_SKIP in SetUp keeps the test body from
// running, so the bodies can use carpeta without checking it.
class Referencia_ : public ::testing::Test {
protected:
    void SetUp() override
    {
        carpeta = Referencia();
        if (carpeta.isEmpty())
            GTEST_SKIP() << "Sin copia de las taxonomías (shared/reference/xbrl o TM_REFERENCE_DIR): no se comparan.";
    }
    // Ends in a slash, as the tests append subfolder names to it directly.
    QString carpeta;
};

// Every name the templates write, with whether it stands as a fact.
struct Nombre {
    // Written as prefix:local; the prefix is resolved through the INICIO declarations of the same
    // template.
    QString qname;
    // True for a name that is written as a fact, which must not be abstract. Dimensions and
    // members carry false, as being abstract is no error for them.
    bool hecho;
    QString donde;
};

// Turns each template row into the names it will write, according to its TIPO, and adds the fact
// names that are listed here by hand. Rows of a TIPO not handled below contribute nothing, so a
// new kind of row needs a branch here to be checked.
QList<Nombre> NombresDe(const QString& tabla)
{
    QList<Nombre> l;
    db::Query q(QStringLiteral(TM_PROGRAM_DIR "/BASES/"),
                QStringLiteral("SELECT TIPO, CONTEXT_ID, DIMENSION, EXPLICITMEMBER FROM %1 ORDER BY rowid").arg(tabla));
    // Rows of these types store just the local name in EXPLICITMEMBER, so the prefix is added
    // here: an NP row holding X is checked as lenloc2-onp-importes:X.
    const QHash<QString, QString> familias{{"PROGRAMAS", "lenloc2-econ-gast-cuentas:"},
                                           {"CAPGASTOS", "lenloc2-econ-gast-cuentas:"},
                                           {"TRANSFEREN", "lenloc2-econ-gast-cuentas:"},
                                           {"ACTAARQUEO", "lenloc2-exist:"},
                                           {"NP", "lenloc2-onp-importes:"},
                                           {"RT", "lenloc2-remt:"},
                                           {"RESULTPTO", "lenloc2-resultp:"}};
    for (q.open(); !q.eof(); q.next()) {
        const QString tipo = q.asString(0), donde = tabla + " " + tipo + " " + q.asString(1);
        if (tipo.startsWith("DEF") || tipo == "EXISTENCIA" || tipo == "DEUDYPAGNP" || tipo == "ACREINGRNP" ||
            tipo == "REMTESORER" || tipo.startsWith("RTDO")) {
            // This type matches the DEF prefix tested above, but its rows are not treated as a
            // dimension and member pair.
            if (tipo == "DEFDATOBASICO")
                continue;
            l << Nombre{q.asString(2), false, donde} << Nombre{q.asString(3), false, donde};
        } else if (tipo == "RELACION") {
            // In RELACION rows the name starts at the second character of DIMENSION; the first is
            // cut off before the lookup.
            l << Nombre{q.asString(2).mid(1), true, donde};
        } else if (familias.contains(tipo)) {
            l << Nombre{familias.value(tipo) + q.asString(3), true, donde};
        }
    }
    if (tabla == "PENLOC2") {
        l << Nombre{"penloc2-econ-ingr-importes:PrevisionInicial", true, "hechos"}
          << Nombre{"penloc2-econ-gast-importes:PrevisionInicial", true, "hechos"};
    } else {
        // These facts, like the PENLOC2 pair above, are not taken from template rows. A changed
        // name has to be changed in this list too, or the test goes on checking the old one.
        for (const char* e : {"PrevisionDefinivaDelEjercicioCorriente", "DerechosReconocidosDelEjercicioCorriente",
                              "RecaudacionLiquidaDelEjercicioCorriente", "RecaudacionLiquidaDeEjerciciosCerrados"})
            l << Nombre{QStringLiteral("lenloc2-econ-ingr-importes:") + e, true, "hechos"};
        for (const char* e : {"CreditosDefinitivosDelEjercicioCorriente", "ObligacionesReconocidasDelEjercicioCorriente",
                              "PagosRealizadosDelEjercicioCorriente", "PagosLiquidosDeEjerciciosCerrados"})
            l << Nombre{QStringLiteral("lenloc2-econ-gast-importes:") + e, true, "hechos"};
        for (const char* e : {"nombre_empresa", "cdcorp", "cdprov", "tiporg1", "tiporg2", "tiporg3"})
            l << Nombre{QStringLiteral("lenloc2:") + e, true, "datos básicos"};
    }
    return l;
}

TEST_F(Referencia_, EveryNameIsDeclaredAndNoFactIsAbstract)
{
    const Taxonomias t = LeeTaxonomias(carpeta + "taxonomy/");
    // A wrong or partial copy of the taxonomies should stop the test here, rather than flood it
    // with undeclared names.
    ASSERT_GT(t.elementos.size(), 1500);
    for (const char* tabla : {"PENLOC2", "LENLOC2"}) {
        const QHash<QString, QString> prefijos = Prefijos(tabla);
        QStringList fallos;
        int vistos = 0;
        for (const Nombre& n : NombresDe(tabla)) {
            ++vistos;
            // Everything after the first colon is the local part. A name without a colon has an
            // empty local part and is reported below, either for its prefix or as not declared.
            const QString prefijo = n.qname.section(':', 0, 0), local = n.qname.section(':', 1);
            if (!prefijos.contains(prefijo)) {
                fallos << n.donde + ": prefijo sin declarar " + n.qname;
                continue;
            }
            // The lookup goes by namespace, not by prefix, so the template is free to choose its
            // prefixes as long as they are bound to the right namespace.
            const QString clave = "{" + prefijos.value(prefijo) + "}" + local;
            if (!t.elementos.contains(clave))
                fallos << n.donde + ": no declarado " + n.qname;
            else if (n.hecho && t.elementos.value(clave))
                fallos << n.donde + ": abstracto como hecho " + n.qname;
        }
        // Guards against a nearly empty template, which would produce no failures and so seem
        // correct.
        EXPECT_GT(vistos, 1000) << tabla;
        EXPECT_TRUE(fallos.isEmpty()) << tabla << "\n" << fallos.mid(0, 20).join('\n').toStdString();
    }
}

// Our tree of codes is the taxonomies' domain-member tree.
TEST_F(Referencia_, CodeTreeIsTheDefinitionTree)
{
    // Goes through our parent links and looks for each one in the taxonomies. The comparison runs
    // in that direction only: an arc of theirs that we lack is not reported.
    const Taxonomias t = LeeTaxonomias(carpeta + "taxonomy/");
    for (bool lenloc : {false, true}) {
        const ArbolXBRL a = ArbolDeCuentas(lenloc);
        const QString raiz = lenloc ? "http://www.meh.es/taxonomias/lenloc2-econ-" : "http://www.meh.es/taxonomias/penloc2-econ-";
        QStringList fallos;
        for (auto it = a.padre.cbegin(); it != a.padre.cend(); ++it) {
            // The side is read from the prefix of the child, and it selects the namespace used for
            // both ends of the link.
            const bool gasto = it.key().contains("-econ-gast-cuentas:");
            const QString espacio = "{" + raiz + (gasto ? "gast" : "ingr") + "-cuentas}";
            const QString hijo = it.key().section(':', 1), padre = it.value().section(':', 1);
            // A child can have several parents, so all are fetched and ours only has to be among
            // them.
            const QList<QString> suyos = t.padre.values(espacio + hijo);
            // penloc2 hangs the articles of income chapter 3 straight from
            // the root (lenloc2 has them under their chapter): the one place
            // where our tree, the classification's, keeps its own shape.
            const bool capitulo3 = !lenloc && padre == QLatin1String("TasasPreciosPublicosYOtrosIngresos") &&
                                   suyos == QList<QString>{espacio + "EconomicaIngresos"};
            // The exception asks for the exact situation: the penloc2 tree, that chapter as our
            // parent, and the root as their sole parent. Any other difference is still a failure.
            if (!suyos.contains(espacio + padre) && !capitulo3)
                fallos << it.key() + ": nuestro " + padre + ", suyos " + QStringList(suyos).join(' ');
        }
        EXPECT_GT(a.padre.size(), 690);
        EXPECT_TRUE(fallos.isEmpty()) << (lenloc ? "lenloc2" : "penloc2") << "\n" << fallos.mid(0, 20).join('\n').toStdString();
    }
}

// The code table against the ministry's maps: PING, PGAST, PPROG (penloc2)
// and ING, GAST, PROG (lenloc2), id "<map>_<code>".
TEST_F(Referencia_, CodeTableEqualsTheMaps)
{
    QHash<QString, QString> nuestro;   // "ING_112.00" -> name
    const QString texto = QString::fromUtf8(testutil::readFile(QStringLiteral(TM_SOURCE_DIR "/data/bases/xbrl/cuentas.csv")));
    for (const QString& linea : texto.split('\n')) {
        if (linea.startsWith('#') || linea.trimmed().isEmpty() || linea.startsWith("lado;"))
            continue;
        const QStringList c = linea.trimmed().split(';');
        // A code with an empty name has no element to compare, so it stays out of both maps.
        // Should the ministry have it, the first comparison below reports it.
        if (c[2].isEmpty())
            continue;
        // The fourth field holds the lenloc2 name only when it differs; empty means that both
        // taxonomies share the third. It must exist even when empty, so a row such as
        // "G;27;GastosImprevistos;" needs its final ';'.
        const QString len = c[3].isEmpty() ? c[2] : c[3];
        const QHash<QString, QPair<QString, QString>> mapas{{"I", {"PING", "ING"}}, {"G", {"PGAST", "GAST"}}, {"P", {"PPROG", "PROG"}}};
        // One row gives two entries: "I;112.00;X;" becomes PING_112.00 and ING_112.00, both with
        // the name X.
        nuestro.insert(mapas.value(c[0]).first + "_" + c[1], c[2]);
        nuestro.insert(mapas.value(c[0]).second + "_" + c[1], len);
    }
    QHash<QString, QString> suyo;
    // Captures the whole id and the local part of the qname. The prefix is dropped because the
    // table stores names without one.
    static const QRegularExpression miembro(QStringLiteral("<member id=\"((?:PING|PGAST|PPROG|ING|GAST|PROG)_[^\"]+)\" qname=\"[^:\"]*:([^\"]+)\""));
    for (const char* f : {"penloc2010-PING.xml", "penloc2010-PGAST.xml", "penloc2010-PPROG.xml", "lenloc2010-ING.xml",
                          "lenloc2010-GAST.xml", "lenloc2010-PROG.xml"}) {
        const QString m = QString::fromUtf8(testutil::readFile(carpeta + "resources/ENLOCMaps/" + f));
        for (auto it = miembro.globalMatch(m); it.hasNext();) {
            const auto x = it.next();
            const QString id = x.captured(1);
            // Programmes below the areas are not codes of ours.
            if (id.contains("PROG_") && id.section('_', 1).size() != 1)
                continue;
            suyo.insert(id, x.captured(2));
        }
    }
    // The listed few: the roots (ours are fixed rows of the templates) and
    // article 27, which our classification no longer has.
    const QSet<QString> aparte{"PING_0", "ING_0", "PGAST_0", "GAST_0", "PGAST_27", "GAST_27", "PPROG_T", "PROG_T"};
    QStringList fallos;
    // A code that we lack yields an empty name, which differs from theirs, so this loop finds both
    // missing codes and different names.
    for (auto it = suyo.cbegin(); it != suyo.cend(); ++it)
        if (!aparte.contains(it.key()) && nuestro.value(it.key()) != it.value())
            fallos << it.key() + ": suyo " + it.value() + ", nuestro " + nuestro.value(it.key());
    // The way back only needs to check that the key exists, since the names were compared above.
    // The exceptions are not applied here: a key of ours must be in their maps.
    for (auto it = nuestro.cbegin(); it != nuestro.cend(); ++it)
        if (!suyo.contains(it.key()))
            fallos << it.key() + ": sólo nuestro";
    EXPECT_TRUE(fallos.isEmpty()) << fallos.mid(0, 30).join('\n').toStdString();
    // Shows that the pattern really matched the map files; a change in their format would
    // otherwise leave little to compare.
    EXPECT_GT(suyo.size(), 1400);
}

} // namespace
