// Hostile dossier documents: resources of every kind that must stay unread,
// structures past the bounds that must be refused before Qt parses them,
// characters the loader refuses that must never be written. A document that
// could crash or hang the editor is opened in a child process (this test
// program again) under a time and a memory limit, so a regression fails.
#include "common/AnioPrueba.h"
#include "reports/Editor.h"
#include "reports/HtmlDocumento.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace {

QString Fijo(const char* nombre)
{
    return QStringLiteral(TM_SOURCE_DIR) + "/tests/reports/documentos_hostiles/" + nombre;
}

QByteArray Lee(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Escribe(const QString& ruta, const QByteArray& datos)
{
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(datos), datos.size());
}

const QByteArray Cabecera = "<!-- TESMAR-DOCUMENTO 1 MARGENES-MM 25 25 25 25 -->\n";

// What the child pastes once the document is open: HTML and markdown naming files.
const QString HtmlPegado = QStringLiteral("<p>pegado <img src=\"hostil-pegada.png\"><span style=\"background:"
                                          "url(hostil-pegada-css.png)\">x</span></p>");

// Pastes `html` (and, for the hostile one, a markdown image too) at the end of the text.
void Pega(TEditor& editor, const QString& html)
{
    auto* datos = new QMimeData;
    datos->setHtml(html);
    if (html == HtmlPegado)
        datos->setData("text/markdown", "![x](hostil-markdown.png)");
    QApplication::clipboard()->setMimeData(datos);
    editor.Texto->moveCursor(QTextCursor::End);
    editor.Texto->paste();
}

// Every character object (an image) and every link of `doc`.
int Imagenes(const QTextDocument& doc)
{
    return int(doc.toPlainText().count(QChar::ObjectReplacementCharacter));
}
QStringList Enlaces(const QTextDocument& doc)
{
    QStringList r;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (!it.fragment().charFormat().anchorHref().isEmpty())
                r << it.fragment().charFormat().anchorHref();
    return r;
}

struct Hijo {
    bool termino = false;   // within its time
    QStringList lineas;     // what it printed after "HIJO "
    QString traza;          // the file calls strace saw, when run under it
};

// Opens `documento` as the year's "Portada.dat" in a child, with `carpeta` as
// its working folder (where the relative names of a document point).
Hijo AbreEnHijo(const QString& documento, const QString& carpeta, bool conStrace = false)
{
    QProcess p;
    p.setWorkingDirectory(carpeta);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TM_DOCUMENTO_HIJO", documento);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    QString programa = QCoreApplication::applicationFilePath();
    QStringList args{"--gtest_filter=HijoEditor.DISABLED_AbreDocumento", "--gtest_also_run_disabled_tests"};
    const QString traza = carpeta + "/../traza.txt";
    if (conStrace) {
        args = QStringList{"-f", "-qq", "-e", "trace=%file", "-o", traza, programa} + args;
        programa = QStandardPaths::findExecutable("strace");
    }
    p.start(programa, args);
    Hijo h;
    h.termino = p.waitForFinished(conStrace ? 240000 : 90000);
    if (!h.termino) {
        p.kill();
        p.waitForFinished();
    }
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (l.startsWith("HIJO "))
            h.lineas << l.mid(5);
    if (conStrace)
        h.traza = QString::fromUtf8(Lee(traza));
    return h;
}

} // namespace

// The child: no test of its own unless the parent names a document.
TEST(HijoEditor, DISABLED_AbreDocumento)
{
    const QString documento = qEnvironmentVariable("TM_DOCUMENTO_HIJO");
    if (documento.isEmpty())
        GTEST_SKIP();
#ifndef __SANITIZE_ADDRESS__   // its shadow memory is far beyond any such bound
    const rlim_t memoria = rlim_t(3) << 30;
    rlimit r{memoria, memoria};
    setrlimit(RLIMIT_AS, &r);
#endif
    alarm(200);
    AnioPrueba anio;
    const QString ruta = RutaDatos + "Portada.dat";
    QFile::remove(ruta);
    ASSERT_TRUE(QFile::copy(documento, ruta));
    const QByteArray antes = Lee(ruta);
    CamposTexto.Entidad = "VILLAPRUEBA";
    TEditor editor;
    editor.TipoDocumento = 0;
    if (!editor.Prepara()) {
        std::printf("HIJO RECHAZADO\n");
        for (const MensajeVisto& m : anio.ui.vistos)
            std::printf("HIJO %s\n", qPrintable(m.texto));
        std::printf("HIJO %s\n", Lee(ruta) == antes && RutaDocumento.isEmpty() ? "INTACTO" : "CAMBIADO");
        return;
    }
    editor.show();
    QApplication::processEvents();
    editor.repaint();
    // On paper as on screen, and what a paste brings.
    const int paginas = CuentaPaginas(*editor.Texto->document(), editor.Margenes);
    QString error;
    EscribePdf(*editor.Texto->document(), editor.Margenes, 1, paginas, anio.programa() + "documento.pdf", &error);
    Pega(editor, HtmlPegado);
    QApplication::processEvents();
    editor.repaint();
    std::printf("HIJO ABIERTO %d %d\n", Imagenes(*editor.Texto->document()), paginas);
    std::printf("HIJO %s\n", qPrintable(Enlaces(*editor.Texto->document()).join(' ')));
    editor.Guardar();
    QString html;
    MargenesMm m;
    std::printf("HIJO %s\n", LeeDocumento(ruta, &html, &m, &error) ? "RELEIDO" : qPrintable(error));
    TextoModificado = false;
}

TEST(DocumentoHostil, NingunRecursoQueNombraSeLeeNiSeGuarda)
{
    // What the cleaning leaves: not one of the names, in any of their forms.
    QString html, error;
    MargenesMm m;
    ASSERT_TRUE(LeeDocumento(Fijo("recursos.dat"), &html, &m, &error)) << error.toStdString();
    EXPECT_FALSE(html.contains("hostil", Qt::CaseInsensitive)) << html.toStdString();
    EXPECT_FALSE(html.contains("/dev/zero"));
    EXPECT_TRUE(html.contains("color: green")) << "the harmless declarations stay";
    DocumentoSeguro doc;
    doc.setHtml(html);
    EXPECT_EQ(Imagenes(doc), 0);
    EXPECT_EQ(Enlaces(doc), QStringList({"campo:1", "campo:5"}));

    // The file calls of a child that opens it, lays it out, prints it to PDF,
    // takes a paste and saves it: none names one of the files, and a read of
    // the named pipe or of /dev/zero would have hung it or run it out of memory.
    QTemporaryDir dir;
    const QString carpeta = dir.filePath("trabajo");
    ASSERT_TRUE(QDir().mkpath(carpeta));
    for (const char* f : {"hostil-imagen.png", "hostil-enlazada.css", "hostil-importada.css", "hostil-enlace.txt",
                          "hostil-absoluta.png", "hostil-url.png", "hostil-relativo.txt"})
        Escribe(carpeta + "/" + f, "p { color: red }");
    ASSERT_EQ(mkfifo(QFile::encodeName(carpeta + "/hostil-tuberia").constData(), 0600), 0);
    const bool strace = !QStandardPaths::findExecutable("strace").isEmpty();
    const Hijo h = AbreEnHijo(Fijo("recursos.dat"), carpeta, strace);
    ASSERT_TRUE(h.termino) << "the child did not end in its time";
    ASSERT_EQ(h.lineas.size(), 3) << h.lineas.join('\n').toStdString();
    EXPECT_TRUE(h.lineas[0].startsWith("ABIERTO 0 ")) << h.lineas[0].toStdString();
    EXPECT_EQ(h.lineas[1], "campo:1 campo:5");
    EXPECT_EQ(h.lineas[2], "RELEIDO");
    if (!strace) {
        ADD_FAILURE() << "strace is not installed (scripts/install-deps.sh): the file calls went unchecked";
        return;
    }
    ASSERT_TRUE(h.traza.contains("Portada.dat")) << "strace saw the child's file calls";
    QStringList tocados;
    for (const QString& l : h.traza.split('\n'))
        if (l.contains("hostil-") || l.contains("/dev/zero"))
            tocados << l;
    EXPECT_TRUE(tocados.isEmpty()) << tocados.join('\n').toStdString();
}

TEST(DocumentoHostil, EstructurasFueraDeLosLimitesSeRechazanSinTocarNada)
{
    auto repite = [](const QByteArray& trozo, int n) {
        QByteArray r;
        r.reserve(trozo.size() * n);
        for (int i = 0; i < n; ++i)
            r += trozo;
        return r;
    };
    struct Caso {
        const char* nombre;
        std::function<QByteArray()> documento;
        QString causa;
    } casos[] = {
        {"3.000 tablas anidadas",
         [&] { return repite("<table><tr><td>", 3000) + "x" + repite("</td></tr></table>", 3000); },
         "tiene tablas anidadas a más de 8 niveles"},
        {"100 celdas de colspan 9999", [] { return Lee(Fijo("colspan.dat")); },
         "tiene una celda que abarca 9.999 columnas (el máximo es 64)"},
        {"rowspan 9999", [] { return QByteArray("<table><tr><td rowspan=9999>x</td></tr></table>"); },
         "tiene una celda que abarca 9.999 filas (el máximo es 64)"},
        {"100.000 filas", [&] { return "<table>" + repite("<tr><td>x</td></tr>", 100000) + "</table>"; },
         "tiene más de 10.000 celdas en sus tablas"},
        {"celdas sin cerrar", [&] { return "<table>" + repite("<tr><td>x<td>y", 6000); },
         "tiene más de 10.000 celdas en sus tablas"},
        {"15 MB de texto", [&] { return "<p>" + repite("palabra ", 15 * 1024 * 1024 / 8 - 16) + "</p>"; },
         "tiene más de 1.000.000 caracteres de texto"},
        {"100.001 elementos", [&] { return "<p>" + repite("<b>x</b> ", 100001) + "</p>"; },
         "tiene más de 100.000 elementos"},
        {"101 niveles", [&] { return repite("<span>", 101) + "x"; },
         "tiene elementos anidados a más de 100 niveles"},
        // A run Qt cannot break, and one letter with every mark on it: laid out for tens of seconds.
        {"200 KB de {", [&] { return repite("{", 200 * 1024); },
         "tiene una palabra de más de 1.000 caracteres sin espacios"},
        {"una palabra partida por etiquetas", [&] { return "<p>" + repite("a<b>b</b>", 600) + "</p>"; },
         "tiene una palabra de más de 1.000 caracteres sin espacios"},
        {"100.000 acentos", [&] { return "a" + repite("\xcc\x81", 100000); },
         "tiene un carácter con más de 30 acentos o marcas"},
        {"uniones sin fin", [&] { return repite("\xf0\x9f\x91\xa8\xe2\x80\x8d", 40); },
         "tiene un carácter con más de 30 acentos o marcas"},
    };
    QTemporaryDir dir;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const QString ruta = dir.filePath("documento.dat");
        QByteArray datos = caso.documento();
        if (!datos.startsWith("<!--"))
            datos.prepend(Cabecera);
        Escribe(ruta, datos);
        // Refused by the check alone, the same in this process...
        QString html, error;
        MargenesMm m;
        EXPECT_FALSE(LeeDocumento(ruta, &html, &m, &error));
        EXPECT_EQ(error, QString("El documento %1 no se puede abrir: %2.").arg(ruta, caso.causa));
        // ... and by the editor in a child, which shows that one message and
        // leaves the file and the editor's state as they were.
        const Hijo h = AbreEnHijo(ruta, dir.path());
        ASSERT_TRUE(h.termino);
        ASSERT_EQ(h.lineas.size(), 3) << h.lineas.join('\n').toStdString();
        EXPECT_EQ(h.lineas[0], "RECHAZADO");
        EXPECT_TRUE(h.lineas[1].startsWith("El documento ") &&
                    h.lineas[1].endsWith("Portada.dat no se puede abrir: " + caso.causa + "."))
            << h.lineas[1].toStdString();
        EXPECT_EQ(h.lineas[2], "INTACTO");
    }
}

TEST(DocumentoHostil, DentroDeLosLimitesSeAbre)
{
    auto repite = [](const QString& trozo, int n) { return trozo.repeated(n); };
    const QString casos[] = {
        repite("<table><tr><td>", 8) + "x" + repite("</td></tr></table>", 8),
        "<table><tr>" + repite("<td colspan=\"64\" rowspan=\"64\">x</td>", 2) + "</tr></table>",
        "<table>" + repite("<tr><td>a</td><td>b</td></tr>", 5000) + "</table>",
        repite("<span>", 100) + "x",
        // Unclosed paragraphs and items, as hand-written HTML has them, nest nothing.
        repite("<p>párrafo", 500) + "<ul>" + repite("<li>punto", 500) + "</ul>",
        repite("<b><p>párrafo", 200),
        "<p>" + repite(QString(1000, u'{') + " ", 50) + "</p><table>" + repite("<tr><td>" + QString(1000, u'a'), 20),
        repite(u'a' + QString(30, QChar(0x301)) + u' ', 1000),
    };
    for (const QString& html : casos) {
        QString limpio, causa;
        EXPECT_TRUE(DepuraHtml(html, &limpio, &causa)) << causa.toStdString();
    }
    // A length Qt's layout would walk for ever is dropped; the rest stays.
    QString limpio, causa;
    ASSERT_TRUE(DepuraHtml("<p style=\"margin-top: 10000000px; color: #123456\">x</p>"
                           "<table cellpadding=\"99999\" width=\"100%\"><tr><td>y</td></tr></table>",
                           &limpio, &causa));
    EXPECT_EQ(limpio, "<p style=\"color: #123456\">x</p><table width=\"100%\"><tr><td>y</td></tr></table>");
}

// Qt makes a table for a row or a cell outside one, and puts a table that
// stands in another outside its cells inside the one before: 20 of these
// nested took 81 s to lay out, and what opened at 12 could not be saved. The
// cleaner writes those tables out side by side: it opens at once, is laid
// out, printed, and saved and read again.
TEST(DocumentoHostil, FilasYCeldasFueraDeUnaTablaNoSeAnidan)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath("documento.dat");
    Escribe(ruta, Cabecera + QByteArray("<tr><td>a</td><td>b</td></tr>X<td>c</td>").repeated(20));
    const Hijo h = AbreEnHijo(ruta, dir.path());
    ASSERT_TRUE(h.termino) << "the child did not end in its time";
    ASSERT_EQ(h.lineas.size(), 3) << h.lineas.join('\n').toStdString();
    EXPECT_TRUE(h.lineas[0].startsWith("ABIERTO 0 ")) << h.lineas[0].toStdString();
    EXPECT_EQ(h.lineas[2], "RELEIDO");
}

// What the cleaner accepts Qt lays out as the cleaner saw it: what opens can
// be saved, and the saved text is accepted again.
TEST(DocumentoHostil, LoQueSeAbreSePuedeGuardar)
{
    const QString casos[] = {
        QStringLiteral("<tr><td>a</td><td>b</td></tr>X<td>c</td>"),
        QStringLiteral("<table><tr><td><table>x<td>y"),
        QStringLiteral("<td>x<th>y<tr><td>z"),
        QStringLiteral("<table><tbody><tr><td><tbody><tr><td>x"),
        QStringLiteral("<dl><dd><table><tr><td><dt>x"),
        QStringLiteral("<b><table><tr><td><p>x</b><td>y"),
        QStringLiteral("<td></tr><p><td></p><td></tr><td><table><tr><td>"),   // found by the fuzzer
        QStringLiteral("<table><tr><td>x</td></tr><p><table><tr><td>y</td></tr></table></p>"),
    };
    QTemporaryDir dir;
    for (const QString& trozo : casos) {
        for (int n = 1; n <= 12; ++n) {
            SCOPED_TRACE(QString("%1 x %2").arg(n).arg(trozo).toStdString());
            QString limpio, causa;
            if (!DepuraHtml(trozo.repeated(n), &limpio, &causa))
                break;
            DocumentoSeguro doc;
            doc.setHtml(limpio);
            QString error;
            EXPECT_TRUE(GuardaDocumento(dir.filePath("d.dat"), doc, MargenesMm(), &error)) << error.toStdString();
        }
    }
}

TEST(DocumentoHostil, LoQueElEditorGuardaLoVuelveAAbrir)
{
    // A reference to U+0000 (and to a surrogate, or beyond Unicode) is read as
    // U+FFFD; a NUL that reaches the text otherwise is never written.
    QTemporaryDir dir;
    struct Caso {
        QByteArray html;
        QString texto;
    } casos[] = {
        {Lee(Fijo("nulo.dat")), QString("a") + QChar(0xFFFD) + "b"},
        {"<p>&#x0;&#xD800;&#1114112;&#x10FFFF;&#65;</p>",
         QString(3, QChar(0xFFFD)) + QString::fromUcs4(U"\U0010FFFF") + "A"},
        {"<p title=\"&#0;\" style=\"font-family:'a&#0;b'\">c</p>", "c"},
    };
    for (const Caso& caso : casos) {
        const QString ruta = dir.filePath("d.dat");
        Escribe(ruta, caso.html);
        QString html, error;
        MargenesMm m;
        ASSERT_TRUE(LeeDocumento(ruta, &html, &m, &error)) << error.toStdString();
        DocumentoSeguro doc;
        doc.setHtml(html);
        EXPECT_EQ(doc.toPlainText(), caso.texto);
        ASSERT_TRUE(GuardaDocumento(ruta, doc, m, &error)) << error.toStdString();
        EXPECT_FALSE(Lee(ruta).contains('\0'));
        ASSERT_TRUE(LeeDocumento(ruta, &html, &m, &error)) << error.toStdString();
    }
    DocumentoSeguro doc;
    QTextCursor(&doc).insertText(QString("a") + QChar(0) + QChar(0xDC00) + "b");
    const QString ruta = dir.filePath("tecleado.dat");
    QString error, html;
    MargenesMm m;
    ASSERT_TRUE(GuardaDocumento(ruta, doc, m, &error));
    ASSERT_TRUE(LeeDocumento(ruta, &html, &m, &error)) << error.toStdString();
    DocumentoSeguro otra;
    otra.setHtml(html);
    EXPECT_EQ(otra.toPlainText(), QString("a") + QChar(0xFFFD) + QChar(0xFFFD) + "b");

    // A document past the bounds is not written: the old file stays whole.
    Escribe(ruta, "<p>antes</p>");
    DocumentoSeguro grande;
    grande.setPlainText(QString("palabra ").repeated(LimitesDocumento::Caracteres / 8 + 1));
    EXPECT_FALSE(GuardaDocumento(ruta, grande, m, &error));
    EXPECT_EQ(error, QString("El documento %1 no se puede guardar: tiene más de 1.000.000 caracteres de texto.").arg(ruta));
    EXPECT_EQ(Lee(ruta), "<p>antes</p>");
}

TEST(DocumentoHostil, LoPegadoSeLimpiaComoUnDocumento)
{
    AnioPrueba anio;
    CamposTexto = TCamposTexto();
    TEditor editor;
    editor.TipoDocumento = 0;
    ASSERT_TRUE(editor.Prepara());
    editor.show();
    Pega(editor, HtmlPegado);
    EXPECT_TRUE(editor.Texto->toPlainText().endsWith("pegado x"));
    EXPECT_EQ(Imagenes(*editor.Texto->document()), 0);
    EXPECT_FALSE(editor.Texto->toHtml().contains("hostil"));
    // Past the bounds: refused, said, nothing pasted.
    const QString antes = editor.Texto->toPlainText();
    Pega(editor, QString("<table><tr><td>").repeated(20));
    EXPECT_EQ(editor.Texto->toPlainText(), antes);
    ASSERT_EQ(anio.ui.vistos.size(), 1);
    EXPECT_EQ(anio.ui.vistos[0].texto, "No se puede pegar el texto: tiene tablas anidadas a más de 8 niveles.");
    TextoModificado = false;
}

TEST(DocumentoHostil, LasPaginasNuncaSonNegativas)
{
    // Qt's fixed-point layout wraps round past some 33 million pixels: a block
    // that tall gave a negative page count, and "Exportar a PDF" offered it.
    DocumentoSeguro doc;
    QTextCursor c(&doc);
    QTextBlockFormat alto;
    alto.setTopMargin(4.0e7);
    c.setBlockFormat(alto);
    c.insertText("x");
    QImage lienzo(1, 1, QImage::Format_Mono);
    lienzo.setDotsPerMeterX(11811);
    lienzo.setDotsPerMeterY(11811);
    std::unique_ptr<QTextDocument> maqueta = MaquetaPaginas(doc, MargenesMm(), &lienzo);
    EXPECT_GE(PaginasDe(*maqueta), 1);
    EXPECT_GE(CuentaPaginas(doc, MargenesMm()), 1);
    QTemporaryDir dir;
    QString error;
    EscribePdf(doc, MargenesMm(), 1, 1, dir.filePath("p.pdf"), &error);
    EXPECT_FALSE(error.contains("-")) << error.toStdString();
}
