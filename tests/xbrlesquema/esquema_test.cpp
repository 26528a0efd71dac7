// Both instances of a small year and of an empty one validate against the
// ministry's 2010 taxonomies and the XBRL 2.1 schemas (xmllint, offline,
// through an XML catalog onto shared/reference/xbrl), and copies broken in
// the ways a schema sees fail at the line broken. Skipped, with a message,
// without the reference copy or xmllint.
#include "xbrl/FixtureXBRL.h"

#include "engine/Globales.h"
#include "exports/Lenloc2.h"
#include "exports/Penloc2.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Prefers TM_REFERENCE_DIR, then climbs from the source folder until it finds the taxonomy. The
// result ends in a slash; an empty one makes the fixture skip.
QString Referencia()
{
    const QString env = qEnvironmentVariable("TM_REFERENCE_DIR");
    if (!env.isEmpty())
        return QDir(env).absolutePath() + "/xbrl/";
    for (QDir d(QStringLiteral(TM_SOURCE_DIR));;) {
        if (QFileInfo(d.filePath("shared/reference/xbrl/taxonomy")).isDir())
            return d.filePath("shared/reference/xbrl") + "/";
        if (!d.cdUp())
            return {};
    }
}

// The catalog's rewritePrefix and the driver's schemaLocation take URIs, so local paths are turned
// into file URLs.
QString Url(const QString& ruta)
{
    return QUrl::fromLocalFile(ruta).toString();
}

// A copy of `fuente` with line `linea` (1-based, counted on the text after
// the BOM) rewritten by `cambia`; returns the copy's path.
QString Copia(const QString& fuente, const QString& destino, int linea, const std::function<QString(QString)>& cambia)
{
    // The first three bytes, the UTF-8 BOM, are set aside and written back untouched, so the copy
    // differs from the source only in the chosen line.
    QByteArray b = testutil::readFile(fuente);
    const QByteArray bom = b.left(3);
    QStringList lineas = QString::fromUtf8(b.mid(3)).split("\r\n");
    // linea must lie between 1 and the number of lines, as it is used as an index unchecked.
    // cambia should return a single line: a break in it would shift the lines that follow.
    lineas[linea - 1] = cambia(lineas[linea - 1]);
    testutil::writeFile(destino, bom + lineas.join("\r\n").toUtf8());
    return destino;
}

// The first line (1-based) holding `texto`.
int Linea(const QString& fichero, const QString& texto)
{
    // Skips the BOM and splits on CRLF just as Copia does, so the number returned can be passed
    // straight to it.
    const QStringList l = QString::fromUtf8(testutil::readFile(fichero).mid(3)).split("\r\n");
    for (int i = 0; i < l.size(); ++i)
        if (l[i].contains(texto))
            return i + 1;
    // Zero is never a valid line, so callers can tell that the text was not found.
    return 0;
}

// The parameter chooses the instance: true for the liquidation (lenloc2), false for the budget
// (penloc2). Without the reference folder or xmllint in the PATH, SetUp skips the test.
class Esquema : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        referencia = Referencia();
        xmllint = QStandardPaths::findExecutable("xmllint");
        if (referencia.isEmpty())
            GTEST_SKIP() << "Sin copia de las taxonomías (shared/reference/xbrl o TM_REFERENCE_DIR): no se valida.";
        if (xmllint.isEmpty())
            GTEST_SKIP() << "Sin xmllint (libxml2-utils): no se valida.";
    }
    QString referencia, xmllint;
};

TEST_P(Esquema, InstancesValidateAndBrokenCopiesFailAtTheirLine)
{
    const bool liquidacion = GetParam();
    AnioPrueba anio;
    testutil::TempFolder tmp;
    const QString t = tmp.path();

    // The catalog and the driver schema of the kind.
    const QString sistema = Url(referencia + "resources/System/xbrlOrg/");
    // All three public prefixes lead to the same local folder. A schema asked for as <prefix
    // 2003/>xbrl-instance-2003-12-31.xsd is thus read from resources/System/xbrlOrg/ under its own
    // file name.
    testutil::writeFile(t + "catalogo.xml",
                        ("<?xml version=\"1.0\"?>\n<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\">\n"
                         "  <rewriteSystem systemIdStartString=\"http://www.xbrl.org/2003/\" rewritePrefix=\"" + sistema + "\"/>\n"
                         "  <rewriteSystem systemIdStartString=\"http://www.xbrl.org/2005/\" rewritePrefix=\"" + sistema + "\"/>\n"
                         "  <rewriteSystem systemIdStartString=\"http://www.xbrl.org/2006/\" rewritePrefix=\"" + sistema + "\"/>\n"
                         "</catalog>\n").toUtf8());
    const QString taxonomia = liquidacion ? "lenloc2.xsd" : "penloc2.xsd";
    const QString espacio = liquidacion ? "http://www.meh.es/taxonomias/lenloc2" : "http://www.meh.es/taxonomias/penloc2-ord";
    // xmllint is given one schema, but an instance mixes several namespaces. The driver declares
    // nothing itself and only imports the instance, dimension and taxonomy schemas.
    testutil::writeFile(t + "driver.xsd",
                        ("<?xml version=\"1.0\"?>\n<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                         "targetNamespace=\"urn:tesmar:driver\">\n"
                         "  <xsd:import namespace=\"http://www.xbrl.org/2003/instance\" "
                         "schemaLocation=\"http://www.xbrl.org/2003/xbrl-instance-2003-12-31.xsd\"/>\n"
                         "  <xsd:import namespace=\"http://xbrl.org/2006/xbrldi\" "
                         "schemaLocation=\"http://www.xbrl.org/2006/xbrldi-2006.xsd\"/>\n"
                         "  <xsd:import namespace=\"" + espacio + "\" schemaLocation=\"" + Url(referencia + "taxonomy/" + taxonomia) +
                         "\"/>\n</xsd:schema>\n").toUtf8());

    // Generates an instance and copies it under a name of its own, so the empty and the small year
    // can both be validated in the same run. For the liquidation a text is added to the test
    // interface before each generation.
    auto genera = [&](const QString& copia) {
        QString f;
        if (liquidacion) {
            anio.ui.textos.push_back({true, "470470012"});
            f = GeneraXBRLLiquidacion();
        } else {
            f = GeneraXBRLPresupuesto();
        }
        EXPECT_FALSE(f.isEmpty());
        QFile::copy(f, copia);
        return copia;
    };
    const QString vacio = genera(t + "vacio.xbrl");
    // The order matters: the empty instance has to be generated before this call puts data into
    // the same year.
    AnioPequeno(anio);
    const QString pequeno = genera(t + "pequeno.xbrl");

    // The broken copies: what, and the line where xmllint must say so.
    struct Rotura {
        QString nombre;
        // The first line of the small instance that contains this text is the one broken.
        QString busca;
        std::function<QString(QString)> cambia;
    };
    // This fact must appear in the small instance, with its value and unit on the same line,
    // because the changes work within a single line.
    const QString hecho = liquidacion ? "lenloc2-econ-gast-importes:CreditosDefinitivosDelEjercicioCorriente" : "penloc2-econ-gast-importes:PrevisionInicial";
    // Five faults: a decimal comma in a number, a fact without its unit, a repeated context id, an
    // abstract element used as a fact, and a member with an undeclared prefix. Each replacement
    // stays on one line, even the duplicate, which puts both contexts together, so that the
    // expected line number holds.
    const QList<Rotura> roturas{
        {"coma.xbrl", hecho, [](QString l) { return l.replace(QRegularExpression(">[-0-9.]+<"), ">1.234,50<"); }},
        {"sinunidad.xbrl", hecho, [](QString l) { return l.remove(QRegularExpression(" unitRef=\"[^\"]*\"")); }},
        {"duplicado.xbrl", "<xbrli:context id=", [](QString l) { return QStringLiteral("  <xbrli:context id=\"Repetido\"><xbrli:entity><xbrli:identifier scheme=\"x\">x</xbrli:identifier></xbrli:entity><xbrli:period><xbrli:instant>2024-01-01</xbrli:instant></xbrli:period></xbrli:context><xbrli:context id=\"Repetido\">"); }},
        {"abstracto.xbrl", hecho,
         [&](QString l) {
             // The dimension is an abstract item: written as a fact.
             const QString d = liquidacion ? "lenloc2-econ-gast:Cuentasdimension" : "penloc2-econ-gast:Cuentasdimension";
             // Every occurrence in the line is replaced, so a closing tag on it changes together
             // with the opening one and the XML stays well formed.
             return l.replace(hecho, d);
         }},
        {"prefijo.xbrl", "<xbrldi:explicitMember", [](QString l) { return l.replace(QRegularExpression(">[A-Za-z0-9-]+:"), ">sinprefijo:"); }},
    };
    QStringList ficheros{vacio, pequeno};
    QList<QPair<QString, int>> esperadas;
    for (const Rotura& r : roturas) {
        const int linea = Linea(pequeno, r.busca);
        // Has to stop the test: with 0, Copia would index the list at -1.
        ASSERT_GT(linea, 0) << r.busca.toStdString();
        ficheros << Copia(pequeno, t + r.nombre, linea, r.cambia);
        esperadas << qMakePair(t + r.nombre, linea);
    }

    QProcess p;
    // Starts from the inherited environment and changes only the catalog variable, so xmllint
    // keeps everything else it needs to run.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XML_CATALOG_FILES", t + "catalogo.xml");
    p.setProcessEnvironment(env);
    // --nonet forbids network access, so the public schema addresses can be resolved only through
    // the catalog. A single run takes the two good files and the five broken ones.
    p.start(xmllint, QStringList{"--noout", "--nonet", "--schema", t + "driver.xsd"} + ficheros);
    ASSERT_TRUE(p.waitForFinished(300000));
    const QString salida = QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput());
    // 3 is xmllint's code for a validation error, expected because of the broken copies. A schema
    // that fails to compile gives another code, so it cannot pass for the failures wanted here.
    EXPECT_EQ(p.exitCode(), 3) << salida.left(4000).toStdString();
    EXPECT_TRUE(salida.contains(vacio + " validates")) << salida.left(4000).toStdString();
    EXPECT_TRUE(salida.contains(pequeno + " validates")) << salida.left(4000).toStdString();
    for (const auto& [f, linea] : esperadas) {
        EXPECT_TRUE(salida.contains(f + " fails to validate")) << f.toStdString();
        // Requiring file and line together shows that the error was found where the copy was
        // broken, not merely that the copy was rejected.
        EXPECT_TRUE(salida.contains(QStringLiteral("%1:%2:").arg(f).arg(linea)))
            << f.toStdString() << " line " << linea << "\n" << salida.left(4000).toStdString();
    }
}

// The names given here replace the numeric suffixes, so a failure or a filter shows which instance
// is meant.
INSTANTIATE_TEST_SUITE_P(XBRL, Esquema, ::testing::Values(false, true),
                         [](const auto& i) { return i.param ? "Liquidacion" : "Presupuesto"; });

} // namespace
