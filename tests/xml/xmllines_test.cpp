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

TEST(XmlLines, BuildsEveryKindOfLineAndSavesBomAndCrLf)
{
    XmlLines x;
    x.declaration();
    x.open(QString(), "R", {{"xmlns", "http://h/p"}, {"a", "1\"2"}});
    x.comment(XmlLines::tabs(1), "SECCIÓN");
    x.comment("     ", "TOTAL", false);
    x.value(XmlLines::tabs(2), "N", {{"tipo", "D"}, {"des", "Nombre"}}, "R&D <1>");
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
    for (int i = 0; i < 200; ++i)
        x.value("\t", "Fila", {}, QString(40, 'x'));
    rlimit antes{};
    getrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit corto = antes;
    corto.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &corto);
    QString mensaje;
    try {
        x.save(viejo);
    } catch (const Error& e) {
        mensaje = e.mensaje();
    }
    setrlimit(RLIMIT_FSIZE, &antes);
    EXPECT_TRUE(mensaje.startsWith("No se puede escribir el fichero " + viejo + ": ")) << mensaje.toStdString();
    EXPECT_EQ(readFile(viejo), QByteArray("antes"));
}
