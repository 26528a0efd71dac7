/*
 * Checks the XML line writer at two levels: the static escaping functions against tables of input
 * and expected output, and whole documents built call by call and compared byte for byte. Two of
 * the built documents are also saved to a temporary folder and, where xmllint is installed, parsed
 * by it as an independent judge. The last test makes saving fail twice, through a missing folder
 * and through a file size limit, to hold the rule that an earlier file survives.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <sys/resource.h>

#include "common/TestUtil.h"
#include "platform/values/Errores.h"
#include "platform/xml/XmlLines.h"

using testutil::TempFolder;
using testutil::readFile;
using testutil::writeFile;

TEST(XmlLines, EscapesTextAndAttributes)
{
    struct Caso { const char* entrada; const char* texto; const char* atributo; };
    // Text and attribute results differ only in the second row, where the double quote stays in
    // text but is escaped in an attribute. Blanks are not merged: in the fourth row CR and LF
    // leave one each, hence two between b and c.
    const Caso casos[] = {
        {"A & B", "A &amp; B", "A &amp; B"},
        {"<x> \"y\"", "&lt;x&gt; \"y\"", "&lt;x&gt; &quot;y&quot;"},
        {"&amp;", "&amp;amp;", "&amp;amp;"},          // no double guessing: escaped again
        {"a\tb\r\nc\x01", "a b  c ", "a b  c "},       // control characters never break a line
        {"Ñandú €", "Ñandú €", "Ñandú €"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(XmlLines::escapeText(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.texto)) << c.entrada;
        EXPECT_EQ(XmlLines::escapeAttribute(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.atributo))
            << c.entrada;
    }
}

// Every character XML 1.0 refuses (or a validator rejects) becomes a blank,
// as the control characters do, wherever it comes from: a value, an
// attribute, a raw line. Characters beyond the first plane stay whole.
TEST(XmlLines, WritesOnlyTheCharactersXmlAdmits)
{
    const QChar alta(0xD83D), baja(0xDE00);   // U+1F600 as a pair
    struct Caso { QString entrada, salida; };
    // A refused character leaves one blank however many QChars it takes: U+1FFFF is a pair and
    // leaves one, while two lone surrogates leave one each. 0xFDCF and 0xA0 lie just outside the
    // refused ranges and must survive, so they guard the edges.
    const Caso casos[] = {
        {QString("a") + QChar(0xFFFE) + "b" + QChar(0xFFFF), "a b "},
        {QString("x") + QChar(0xFDD0) + QChar(0xFDEF) + QChar(0xFDCF), QString("x  ") + QChar(0xFDCF)},
        {QString("s") + alta + "t" + baja, "s t "},                         // lone surrogates
        {QString("u") + alta + baja + "v", QString("u") + alta + baja + "v"},   // a pair is a character
        {QString("w") + QChar(0xD83F) + QChar(0xDFFF), "w "},                // U+1FFFF, a non-character
        {QString("c1") + QChar(0x85) + QChar(0x9F) + QChar(0xA0), QString("c1  ") + QChar(0xA0)},
        {QString("fin") + QChar(0xFFFD), QString("fin") + QChar(0xFFFD)},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(XmlLines::escapeText(c.entrada), c.salida) << c.entrada.toStdString();
        EXPECT_EQ(XmlLines::escapeAttribute(c.entrada), c.salida) << c.entrada.toStdString();
        EXPECT_EQ(XmlLines::allowedOnly(c.entrada), c.salida) << c.entrada.toStdString();
    }
    // Unlike the two escaping functions, allowedOnly leaves tab, CR and LF alone; here only the
    // last character turns into a blank.
    EXPECT_EQ(XmlLines::allowedOnly("a\tb\r\nc\x01"), "a\tb\r\nc ");   // kept: another writer's lines

    XmlLines x;
    x.declaration();
    x.open(QString(), "R", {{"n", QString("A") + QChar(0xFFFE)}});
    // The high surrogate is the last character of the value, so its missing partner has to be
    // noticed at the end of the string.
    x.value("\t", "V", {}, QString("B") + QChar(0xFFFF) + alta);
    // Raw lines keep their tags unescaped but still go through the character filter.
    x.raw(QString("\t<W>C") + QChar(0xFFFE) + baja + "</W>");
    x.close(QString(), "R");
    EXPECT_EQ(x.bytes(), QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<R n=\"A \">\r\n"
                                    "\t<V>B  </V>\r\n\t<W>C  </W>\r\n</R>\r\n"));
    TempFolder tmp;
    x.save(tmp.file("A.XML"));
    const QString xmllint = QStandardPaths::findExecutable("xmllint");
    // The byte comparison above has already run, so skipping loses only the outside check.
    if (xmllint.isEmpty())
        GTEST_SKIP() << "xmllint is not installed";
    QProcess p;
    p.start(xmllint, {"--noout", tmp.file("A.XML")});
    ASSERT_TRUE(p.waitForFinished());
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
}

TEST(XmlLines, BuildsEveryKindOfLineAndSavesBomAndCrLf)
{
    XmlLines x;
    x.declaration();
    x.open(QString(), "R", {{"xmlns", "http://h/p"}, {"a", "1\"2"}});
    x.comment(XmlLines::tabs(1), "SECCIÓN");
    // With false the text stands tight against the comment marks, without the blanks of the line
    // before.
    x.comment("     ", "TOTAL", false);
    x.value(XmlLines::tabs(2), "N", {{"tipo", "D"}, {"des", "Nombre"}}, "R&D <1>");
    // An empty value still gets an opening and a closing tag; only empty() writes the self-closing
    // form.
    x.value("\t\t\t  ", "V", {}, QString());
    x.empty(XmlLines::tabs(1), "E", {{"h", "x"}});
    x.close(QString(), "R");
    const QByteArray esperado =
        "\xEF\xBB\xBF"
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
        "<R xmlns=\"http://h/p\" a=\"1&quot;2\">\r\n"
        "\t<!-- SECCI\xC3\x93N -->\r\n"
        "     <!--TOTAL-->\r\n"
        "\t\t<N tipo=\"D\" des=\"Nombre\">R&amp;D &lt;1&gt;</N>\r\n"
        "\t\t\t  <V></V>\r\n"
        "\t<E h=\"x\"/>\r\n"
        "</R>\r\n";
    EXPECT_EQ(x.bytes(), esperado);
    TempFolder tmp;
    x.save(tmp.file("A.XML"));
    EXPECT_EQ(readFile(tmp.file("A.XML")), esperado);
    const QString xmllint = QStandardPaths::findExecutable("xmllint");
    if (!xmllint.isEmpty()) {
        QProcess p;
        p.start(xmllint, {"--noout", tmp.file("A.XML")});
        ASSERT_TRUE(p.waitForFinished());
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    }
}

TEST(XmlLines, CommentTextNeverEndsTheCommentEarly)
{
    XmlLines x;
    // XML allows neither two hyphens in a row inside a comment nor one touching the closing mark,
    // so a blank separates them, even when padding is off.
    x.comment(QString(), "a--b");
    x.comment(QString(), "c-", false);
    EXPECT_EQ(x.lines(), QStringList({"<!-- a- -b -->", "<!--c- -->"}));
}

TEST(XmlLines, FailedSaveLeavesTheEarlierFile)
{
    TempFolder tmp;
    XmlLines x;
    x.raw("<a/>");
    try {
        x.save(tmp.file("NOEXISTE/A.XML"));
        FAIL() << "se esperaba un error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.mensaje().startsWith("No se puede escribir el fichero ")) << e.mensaje().toStdString();
    }
    // A write cut short (the file size limit stands in for a full disk):
    // the file of the earlier run stays as it was.
    const QString viejo = writeFile(tmp.file("A.XML"), "antes");
    // 200 rows of at least 40 characters exceed 8000 bytes, well past the limit of 1024 set below.
    for (int i = 0; i < 200; ++i)
        x.value("\t", "Fila", {}, QString(40, 'x'));
    rlimit antes{};
    getrlimit(RLIMIT_FSIZE, &antes);
    // Writing past the limit raises SIGXFSZ, which by default ends the process; once ignored, the
    // write fails with an ordinary error that save can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit corto = antes;
    // Only the soft limit is lowered, so the old value can be put back without privileges.
    corto.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &corto);
    QString mensaje;
    try {
        x.save(viejo);
    } catch (const Error& e) {
        mensaje = e.mensaje();
    }
    // Lifted before the checks, so that nothing later in this process runs into it. If save did
    // not throw, mensaje is still empty and the next check fails.
    setrlimit(RLIMIT_FSIZE, &antes);
    EXPECT_TRUE(mensaje.startsWith("No se puede escribir el fichero " + viejo + ": ")) << mensaje.toStdString();
    EXPECT_EQ(readFile(viejo), QByteArray("antes"));
}
