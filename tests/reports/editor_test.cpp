// The dossier editor: the document format, the merge fields, the window's
// commands, its PDF; the merge values of the budget documents.
#include "common/AnioPrueba.h"
#include "common/Golden.h"
#include "common/UiGuionada.h"
#include "print/PrintTestUtil.h"
#include "core/services/Comandos.h"
#include "core/services/Formas.h"
#include "engine/TblUtils.h"
#include "engine/CamposDocumentos.h"
#include "reports/Editor.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <gtest/gtest.h>

namespace {

// Every id of the table, each with a value of its own.
TCamposTexto CamposConocidos(const QString& marca)
{
    // The prefix makes two sets tell apart, so a leftover of an earlier fill can be searched for.
    // Ejercicio, Estabilidad and Cumple carry none: they are equal in both sets and prove nothing
    // about a refill.
    TCamposTexto c;
    c.Entidad = marca + "ENTIDAD";
    c.Cif = marca + "CIF";
    c.Provincia = marca + "PROVINCIA";
    c.Comunidad = marca + "COMUNIDAD";
    c.Ejercicio = "2024";
    c.Secretario = marca + "SECRETARIO";
    c.Alcalde = marca + "ALCALDE";
    c.Tesorero = marca + "TESORERO";
    for (int i = 0; i < 9; ++i)
        c.Ingresos[size_t(i)] = marca + QString("I%1").arg(i + 1);
    c.TotalIngresos = marca + "TI";
    // Here the number in the value is the array index itself, G0 to G7, while the income values
    // above count from one: index 0 holds I1 and index 8 holds I9.
    for (int i = 0; i < 8; ++i)
        c.Gastos[size_t(i)] = marca + QString("G%1").arg(i);
    c.TotalGastos = marca + "TG";
    c.IngresosNoFinancieros = marca + "INF";
    c.GastosNoFinancieros = marca + "GNF";
    c.Diferencia = marca + "DIF";
    c.Estabilidad = "S";
    c.Cumple = "SÍ";
    return c;
}

// Returns what stands between the two ends of a field, by selecting it with a cursor of its own.
// Positions go stale as soon as the document is edited, so the field must come from a CamposDe
// call made after the last change.
QString Texto(const QTextDocument& d, const CampoDocumento& c)
{
    // QTextCursor takes a non-const document even to read. The cast is sound while this cursor
    // just selects and nothing is inserted through it.
    QTextCursor k(const_cast<QTextDocument*>(&d));
    k.setPosition(c.inicio);
    k.setPosition(c.fin, QTextCursor::KeepAnchor);
    return k.selectedText();
}

// The document as text: its blocks, each field run shown as {id|text}.
QString Volcado(const QTextDocument& d)
{
    // The list is walked in step with the text, so the dump relies on CamposDe giving the fields
    // in document order. A field out of order would stop the index there, and it and the ones
    // after it would be shown as plain text.
    const QList<CampoDocumento> campos = CamposDe(d);
    QString r;
    qsizetype i = 0;
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next()) {
        QString linea;
        int p = b.position();
        // The length of a QTextBlock counts its closing paragraph separator. Taking one off keeps
        // that separator out of the line, and an empty block gives an empty line.
        const int fin = b.position() + b.length() - 1;
        while (p < fin) {
            if (i < campos.size() && campos[i].inicio == p) {
                linea += QString("{%1|%2}").arg(campos[i].id).arg(Texto(d, campos[i]));
                // Jumps over the whole run, already written by Texto. With a field from 3 to 10,
                // the braces are added at 3 and the plain copy goes on at 10.
                p = campos[i].fin;
                ++i;
            } else {
                linea += d.characterAt(p);
                ++p;
            }
        }
        // Characters that look like a blank or like nothing in a text file are made visible or
        // plain, so the stored dump can be read and compared: an image, held as U+FFFC, shows as
        // []. The replacement also reaches the text inside the braces.
        r += linea.replace(QChar::Nbsp, ' ').replace(QChar::LineSeparator, " // ").replace(QChar(0xfffc), "[]") + "\n";
    }
    return r;
}

// Loads a file by the steps the tests need before filling: read and check, import, take off the
// link look. A refusal is recorded as a failure with its cause and returns false, so callers wrap
// it in ASSERT_TRUE to stop there. The margins are handed over on success alone.
bool Carga(const QString& ruta, QTextDocument& d, MargenesMm* m = nullptr)
{
    QString html, error;
    MargenesMm margenes;
    if (!LeeDocumento(ruta, &html, &margenes, &error)) {
        ADD_FAILURE() << error.toStdString();
        return false;
    }
    d.setHtml(html);
    QuitaAspectoEnlace(d);
    if (m)
        *m = margenes;
    return true;
}

// Points at the templates in the source tree, not at the copies in a test year's folder, so these
// tests read them without a year being set up.
QString Plantilla(const char* fichero)
{
    return QStringLiteral(TM_SOURCE_DIR) + "/data/bases/documentos/" + QString::fromUtf8(fichero);
}

// An ASSERT inside a helper leaves the helper, not the test that called it. A failed write is
// therefore reported here, and the caller still runs on.
void Escribe(const QString& ruta, const QByteArray& datos)
{
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(datos);
}

// A file that cannot be opened reads as empty, the same as an empty one. Tests that compare before
// and after should also hold some check that the file had content.
QByteArray Lee(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns the standard output alone. A program that is not installed or fails gives an empty or
// short text, which shows up in the caller's checks on the content, since the exit code is not
// looked at.
QString Ejecuta(const QString& programa, const QStringList& args)
{
    QProcess p;
    p.start(programa, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Takes the number after the six characters of "Pages:". Without such a line, as when the PDF does
// not exist, it gives -1, which matches no expected count.
int PaginasPdf(const QString& ruta)
{
    const QString info = Ejecuta("pdfinfo", {ruta});
    for (const QString& l : info.split('\n'))
        if (l.startsWith("Pages:"))
            return l.mid(6).trimmed().toInt();
    return -1;
}

} // namespace

// ---- Format and fields -------------------------------------------------------------

TEST(DocumentoEditor, CadaPlantillaRellenaSusCamposYCoincideConSuVolcado)
{
    // With an empty prefix each value is the plain name of its field, which is what the stored
    // dumps hold. Changing CamposConocidos means changing those dumps too.
    const TCamposTexto c = CamposConocidos("");
    for (const DocumentoDossier& d : DocumentosDossier) {
        SCOPED_TRACE(d.fichero);
        QTextDocument doc;
        ASSERT_TRUE(Carga(Plantilla(d.fichero), doc));
        RellenaCampos(doc, c);
        const QList<CampoDocumento> campos = CamposDe(doc);
        ASSERT_FALSE(campos.isEmpty());
        for (const CampoDocumento& f : campos)
            EXPECT_EQ(Texto(doc, f), TextoCampo(f.id, c)) << f.id;
        // The import's link look is gone from every field.
        for (const CampoDocumento& f : campos) {
            // A cursor's charFormat is that of the character before it. One past the start
            // therefore reads the field's first character; at the start itself it would read
            // whatever precedes the field.
            QTextCursor k(&doc);
            k.setPosition(f.inicio + 1);
            EXPECT_FALSE(k.charFormat().fontUnderline()) << f.id;
        }
        // Cutting four characters takes off the extension: Portada.dat is compared with
        // editor/Portada.txt.
        EXPECT_TRUE(golden::Coincide(QString("editor/%1.txt").arg(QString(d.fichero).chopped(4)), Volcado(doc)));
    }
}

TEST(DocumentoEditor, MarcasDeEstabilidadYCamposDesconocidosORepetidos)
{
    // The first four fields touch one another, so they must be kept apart by their id and not by
    // text between them. Id 77 has no merge value and must keep its own words, and id 5 appears
    // twice and must be filled in both places.
    const QByteArray html = "<p><a href=\"campo:99\">?</a><a href=\"campo:100\">?</a><a href=\"campo:101\">?</a>"
                            "<a href=\"campo:102\">?</a> <a href=\"campo:77\">propio</a> "
                            "<a href=\"campo:5\">a</a>-<a href=\"campo:5\">b</a></p>";
    // The flag puts an X in one of 99, 100 and 101, for S, E and D in that order, and a blank in
    // the other two; 102 takes the answer. With E the four read blank, X, blank, SÍ. With no flag
    // all four are blanks.
    struct Caso {
        const char* bandera;
        const char* respuesta;
        QStringList esperado;   // 99, 100, 101, 102, 77, 5, 5
    } casos[] = {
        {"S", "SÍ", {"X", " ", " ", "SÍ", "propio", "2024", "2024"}},
        {"E", "SÍ", {" ", "X", " ", "SÍ", "propio", "2024", "2024"}},
        {"D", "NO", {" ", " ", "X", "NO", "propio", "2024", "2024"}},
        {"", "", {" ", " ", " ", " ", "propio", "2024", "2024"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.bandera);
        TCamposTexto c;
        c.Ejercicio = "2024";
        c.Estabilidad = caso.bandera;
        c.Cumple = caso.respuesta;
        QTextDocument doc;
        doc.setHtml(QString::fromUtf8(html));
        RellenaCampos(doc, c);
        QStringList textos;
        for (const CampoDocumento& f : CamposDe(doc))
            textos << Texto(doc, f);
        EXPECT_EQ(textos, caso.esperado);
        // A second fill over the first keeps every field whole.
        RellenaCampos(doc, c);
        // A field is a format carried by its characters, so a fill that left no character, or let
        // a neighbour's format spread, would change this count. Seven anchors went in and seven
        // must remain after two fills.
        EXPECT_EQ(CamposDe(doc).size(), 7);
    }
}

// Takes each template through two rounds of save, reopen and refill. The document filled with the
// old values is saved first, so a refill that added to a field instead of replacing it would leave
// an old prefix behind.
TEST(DocumentoEditor, RellenarGuardarReabrirYRellenarNoDejaNadaDelTextoAnterior)
{
    QTemporaryDir dir;
    const TCamposTexto a = CamposConocidos("VIEJO-"), b = CamposConocidos("NUEVO-");
    TCamposTexto vacios = b;
    vacios.Tesorero.clear();   // an empty value keeps its field alive as " "
    for (const DocumentoDossier& d : DocumentosDossier) {
        SCOPED_TRACE(d.fichero);
        QTextDocument doc;
        ASSERT_TRUE(Carga(Plantilla(d.fichero), doc));
        const int campos = int(CamposDe(doc).size());
        RellenaCampos(doc, a);
        const QString ruta = dir.filePath(d.fichero);
        QString error;
        // The order matters: the first round blanks the treasurer, the second gives it a value
        // again. That works only if the blanked field survived being saved and read back as a
        // single space.
        for (const TCamposTexto* siguiente : std::array<const TCamposTexto*, 2>{&vacios, &b}) {
            ASSERT_TRUE(GuardaDocumento(ruta, doc, MargenesMm(), &error)) << error.toStdString();
            QTextDocument otra;
            ASSERT_TRUE(Carga(ruta, otra));
            EXPECT_EQ(CamposDe(otra).size(), campos);
            RellenaCampos(otra, *siguiente);
            for (const CampoDocumento& f : CamposDe(otra))
                EXPECT_EQ(Texto(otra, f), TextoCampo(f.id, *siguiente)) << f.id;
            // The refilled text becomes the source of the next round, so errors would add up.
            // Importing HTML brings the link look back, hence the call that follows.
            doc.setHtml(otra.toHtml());
            QuitaAspectoEnlace(doc);
        }
        EXPECT_FALSE(doc.toPlainText().contains("VIEJO-"));
    }
}

TEST(DocumentoEditor, FicheroDeMarcaAntiguaSeRellenaYMargenesVanYVuelven)
{
    QTemporaryDir dir;
    // The older marking, no first line: HTML with the default margins.
    const QString antigua = dir.filePath("antigua.dat");
    // Covers the spellings a reader of the older marking has to accept: name instead of href,
    // capitals, single quotes, an HTML entity. The anchor called otro is no field, and its text
    // must stay as it is.
    Escribe(antigua, "<html><body><p>De <a name=\"campo:1\">[Entidad]</a>, a&ntilde;o "
                     "<A NAME='campo:5'>[A]</A> y <a name=\"otro\">x</a></p></body></html>");
    QTextDocument doc;
    MargenesMm m;
    ASSERT_TRUE(Carga(antigua, doc, &m));
    EXPECT_EQ(m, MargenesMm());
    TCamposTexto c;
    c.Entidad = "VILLAPRUEBA";
    c.Ejercicio = "2024";
    RellenaCampos(doc, c);
    EXPECT_EQ(doc.toPlainText(), "De VILLAPRUEBA, año 2024 y x");

    // The order is left, top, right, bottom, as in the file's first line. The values mix whole
    // numbers and decimals, to show that they are written with a point and without padding zeros.
    const MargenesMm propios{12.5, 30, 0.1, 40.25};
    QString error;
    const QString ruta = dir.filePath("m.dat");
    ASSERT_TRUE(GuardaDocumento(ruta, doc, propios, &error));
    EXPECT_TRUE(Lee(ruta).startsWith("<!-- TESMAR-DOCUMENTO 1 MARGENES-MM 12.5 30 0.1 40.25 -->\n"));
    QTextDocument otra;
    ASSERT_TRUE(Carga(ruta, otra, &m));
    // Compares for equality with no tolerance: the text form of the margins must give back the
    // same numbers, or each save would shift the page a little.
    EXPECT_EQ(m, propios);
    EXPECT_EQ(otra.toPlainText(), doc.toPlainText());
}

// Each file breaks one rule: a byte sequence that is not UTF-8, a raw NUL, a margin that is no
// number, and side margins that use up the paper, since 150 + 60 is the 210 mm width of A4. The
// NUL case gives its length, 10, because a plain literal would end at the NUL.
TEST(DocumentoEditor, FicherosQueNoSonDocumentosSeRechazan)
{
    QTemporaryDir dir;
    struct Caso {
        const char* nombre;
        QByteArray datos;
    } casos[] = {
        {"latin1", "<p>a\xf1o</p>"},
        {"nulos", QByteArray("<p>a\0b</p>", 10)},
        {"margenes", "<!-- TESMAR-DOCUMENTO 1 MARGENES-MM 25 x 25 25 -->\n<p>a</p>"},
        {"sin area", "<!-- TESMAR-DOCUMENTO 1 MARGENES-MM 150 25 60 25 -->\n<p>a</p>"},
    };
    for (const Caso& caso : casos) {
        const QString ruta = dir.filePath(caso.nombre);
        Escribe(ruta, caso.datos);
        QString html, error;
        MargenesMm m;
        EXPECT_FALSE(LeeDocumento(ruta, &html, &m, &error)) << caso.nombre;
        EXPECT_TRUE(error.contains(ruta)) << error.toStdString();
    }
    // A missing file is refused by the same route, with a message that names it, instead of being
    // opened as an empty document.
    QString html, error;
    MargenesMm m;
    EXPECT_FALSE(LeeDocumento(dir.filePath("no.dat"), &html, &m, &error));
    EXPECT_TRUE(error.contains("no.dat"));
}

TEST(DocumentoEditor, MargenesDelDialogo)
{
    // Both comma and point are taken as decimal sign. 0,1 passes and 0,05 does not. Opposite
    // margins must leave some room on A4: 105 + 105 fills the 210 mm width and 150 + 147 the 297
    // mm height, and the blame goes to the first of the pair, index 0 or 1.
    struct Caso {
        QStringList textos;
        int mal;   // -1: accepted
    } casos[] = {
        {{"25", "25", "25", "25"}, -1},
        {{"0,1", "12.5", "104,9", "0,1"}, -1},
        {{"abc", "25", "25", "25"}, 0},
        {{"25", "0", "25", "25"}, 1},
        {{"25", "25", "0,05", "25"}, 2},
        {{"25", "25", "25", ""}, 3},
        {{"105", "25", "105", "25"}, 0},
        {{"25", "150", "25", "147"}, 1},
    };
    for (const Caso& caso : casos) {
        MargenesMm m;
        int mal = -1;
        QString mensaje;
        const bool bien = ValidaMargenes(caso.textos, &m, &mal, &mensaje);
        // The index of the wrong field has a meaning on refusal alone, so an accepted set is
        // compared as -1 whatever was left in the variable.
        EXPECT_EQ(bien ? -1 : mal, caso.mal) << caso.textos.join(' ').toStdString();
        EXPECT_EQ(bien, mensaje.isEmpty());
    }
}

// ---- The window ------------------------------------------------------------------------

namespace {

// A year with the documents in its folder and the editor open on one.
struct EditorAbierto {
    // The year must be declared before the editor: members are built in this order and destroyed
    // in reverse, so the folder and the scripted interface are there for as long as the editor
    // lives.
    AnioPrueba anio;
    TEditor editor;
    explicit EditorAbierto(int tipo = 10)
    {
        // The values have to be in place before Prepara, which fills the fields from this global
        // as it opens the document.
        CamposTexto = CamposConocidos("");
        editor.TipoDocumento = tipo;
        // A constructor cannot hold an ASSERT, which returns from its function. A failed opening
        // is recorded here and the test goes on.
        EXPECT_TRUE(editor.Prepara());
        editor.show();
    }
    QString ruta() const { return RutaDatos + DocumentosDossier[size_t(editor.TipoDocumento)].fichero; }
    void escribe(const QString& texto)
    {
        // Moves a copy of the widget's cursor, then edits through it. The insertion reaches the
        // document as typing would, so it raises TextoModificado.
        QTextCursor c = editor.Texto->textCursor();
        c.movePosition(QTextCursor::End);
        c.insertText(texto);
    }
};

} // namespace

TEST(VentanaEditor, AbreRellenaSinModificarYTituloDelDocumento)
{
    EditorAbierto e(10);
    EXPECT_EQ(e.editor.windowTitle(), "Presupuesto 2024 - Informe sobre Estabilidad. Liquidación");
    // Filling the fields on opening changes the document, but it must not count as the user's
    // change, or closing an untouched document would ask whether to save.
    EXPECT_FALSE(TextoModificado);
    EXPECT_EQ(RutaDocumento, e.ruta());
    EXPECT_TRUE(e.editor.Texto->toPlainText().contains("INF"));
    // If the fill stayed in the undo history, the first undo would bring the unfilled fields back.
    EXPECT_FALSE(e.editor.Texto->document()->isUndoAvailable());
    EXPECT_TRUE(e.editor.TextoEstado().startsWith("Página 1 de 1"));
    // The first keys go into the text, not into the format bar before it.
    e.editor.activateWindow();
    // Keyboard focus is given to a widget of the active window, so the check on the next line
    // means nothing until activation has gone through.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e.editor));
    EXPECT_EQ(QApplication::focusWidget(), e.editor.Texto);
    e.escribe("x");
    EXPECT_TRUE(TextoModificado);
}

TEST(VentanaEditor, DocumentoQueFaltaSeNombraYNoAbre)
{
    AnioPrueba anio;
    ASSERT_TRUE(QFile::remove(RutaDatos + "Portada.dat"));
    TEditor editor;
    editor.TipoDocumento = 0;
    EXPECT_FALSE(editor.Prepara());
    ASSERT_EQ(anio.ui.vistos.size(), 1);
    EXPECT_TRUE(anio.ui.vistos[0].texto.contains(RutaDatos + "Portada.dat"));
    // An opening that fails must not leave a path behind, since that global tells which document
    // is open.
    EXPECT_TRUE(RutaDocumento.isEmpty());
}

// Runs the ways of leaving against the answers. Yes saves and closes, No closes with the file as
// it was, and Cancel keeps the window, the text and the pending change.
TEST(VentanaEditor, SalirYCerrarPreguntanSiGuardarNoOVolverAlTexto)
{
    enum Via { Salir, CajaCerrar, Escape };
    struct Caso {
        Via via;
        int respuesta;
        bool guardado, cerrado;
    } casos[] = {
        {Salir, mrYes, true, true},       {Salir, mrNo, false, true},       {Salir, mrCancel, false, false},
        {CajaCerrar, mrYes, true, true},  {CajaCerrar, mrCancel, false, false},
        {Escape, mrNo, false, true},      {Escape, mrCancel, false, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(QString("via %1, respuesta %2").arg(int(caso.via)).arg(caso.respuesta).toStdString());
        EditorAbierto e;
        const QByteArray antes = Lee(e.ruta());
        e.escribe("AÑADIDO");
        // The answer is queued before the action because the question is asked and answered inside
        // that call.
        e.anio.ui.respuestas.push_back(caso.respuesta);
        if (caso.via == Salir)
            e.editor.Salir();
        else if (caso.via == CajaCerrar)
            e.editor.close();
        else
            QTest::keyClick(&e.editor, Qt::Key_Escape);
        // Exactly one question: a way out that passes through another, such as a command that ends
        // in closing the window, must not ask a second time.
        ASSERT_EQ(e.anio.ui.vistos.size(), 1);
        EXPECT_EQ(e.anio.ui.vistos[0].texto, "Texto Modificado. ¿Guardar los Cambios?");
        EXPECT_EQ(e.anio.ui.vistos[0].botones, BotonSi | BotonNo | BotonCancelar);
        EXPECT_EQ(e.editor.isVisible(), !caso.cerrado);
        EXPECT_EQ(Lee(e.ruta()).contains("AÑADIDO"), caso.guardado);
        if (!caso.guardado)
            EXPECT_EQ(Lee(e.ruta()), antes);
        if (!caso.cerrado) {
            // Back to the text as it was: nothing lost, still to be saved.
            EXPECT_TRUE(e.editor.Texto->toPlainText().endsWith("AÑADIDO"));
            EXPECT_TRUE(TextoModificado);
            // The change is still pending after a Cancel, so leaving asks again and needs a second
            // answer in the queue.
            e.anio.ui.respuestas.push_back(mrNo);
            e.editor.Salir();
            EXPECT_FALSE(e.editor.isVisible());
        }
    }
    // Nothing changed: no question.
    EditorAbierto e;
    e.editor.close();
    EXPECT_TRUE(e.anio.ui.vistos.isEmpty());
}

// A save that fails must stop the exit: the user said Yes, so closing anyway would lose the text.
// The window stays, the change stays pending, and a second message names the file and the reason.
TEST(VentanaEditor, GuardarSobreUnFicheroDeSoloLecturaDejaVentanaYFichero)
{
    EditorAbierto e;
    const QByteArray antes = Lee(e.ruta());
    QFile::setPermissions(e.ruta(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    e.escribe("CAMBIO");
    e.anio.ui.respuestas.push_back(mrYes);
    e.editor.Salir();
    EXPECT_TRUE(e.editor.isVisible());
    EXPECT_TRUE(TextoModificado);
    ASSERT_EQ(e.anio.ui.vistos.size(), 2);
    EXPECT_TRUE(e.anio.ui.vistos[1].texto.contains(e.ruta()));
    EXPECT_TRUE(e.anio.ui.vistos[1].texto.contains("sólo lectura"));
    EXPECT_EQ(Lee(e.ruta()), antes);
    // Gives the write permission back before the editor is left with No, so the file ends the test
    // as an ordinary one.
    QFile::setPermissions(e.ruta(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    e.anio.ui.respuestas.push_back(mrNo);
    e.editor.Salir();
}

// The name carries the expectation: a case that ends in " no" must leave TextoModificado false. A
// new case has to follow that ending, or it will be checked the wrong way round.
TEST(VentanaEditor, CortarPegarBorrarYPaginaMarcanElCambio)
{
    struct Caso {
        const char* nombre;
        void (*accion)(TEditor&);
    } casos[] = {
        {"cortar", [](TEditor& t) { t.Texto->selectAll(); t.Cortar(); }},
        {"pegar", [](TEditor& t) { QApplication::clipboard()->setText("pegado"); t.Pegar(); }},
        {"borrar", [](TEditor& t) { t.Texto->selectAll(); t.Borrar(); }},
        {"pagina", [](TEditor& t) { t.PonMargenes({10, 10, 10, 10}); }},
        {"copiar no", [](TEditor& t) { t.Texto->selectAll(); t.Copiar(); }},
        {"cortar sin seleccion no", [](TEditor& t) { t.Cortar(); }},
    };
    for (const Caso& caso : casos) {
        // A new editor for each case, because TextoModificado is a global: without a fresh opening
        // the first change would make the later cases pass or fail on its account.
        EditorAbierto e;
        caso.accion(e.editor);
        EXPECT_EQ(TextoModificado, !QString(caso.nombre).endsWith(" no")) << caso.nombre;
    }
}

TEST(VentanaEditor, BuscarYReemplazar)
{
    EditorAbierto e;
    QTextEdit* t = e.editor.Texto;
    EXPECT_TRUE(e.editor.Busca("estabilidad", {}));
    EXPECT_EQ(t->textCursor().selectedText().toLower(), "estabilidad");
    const int primera = t->textCursor().position();
    // The search goes on from the selection left by the first one, so the same word must be found
    // at another position. Starting again from the top would find the same one for ever.
    EXPECT_TRUE(e.editor.Busca("estabilidad", {}));
    EXPECT_NE(t->textCursor().position(), primera);
    EXPECT_FALSE(e.editor.Busca("inexistente", {}));
    EXPECT_EQ(e.anio.ui.textosVistos().last(), "No se encuentra «inexistente»");

    const int n = int(t->toPlainText().count("Entidad", Qt::CaseInsensitive));
    // With a single occurrence, replacing all would look the same as replacing one, so the
    // template has to hold at least two for the test to say anything.
    ASSERT_GT(n, 1);
    EXPECT_EQ(e.editor.ReemplazaTodo("entidad", "municipio", {}), n);
    EXPECT_EQ(t->toPlainText().count("entidad", Qt::CaseInsensitive), 0);
    EXPECT_TRUE(TextoModificado);
    t->moveCursor(QTextCursor::Start);
    EXPECT_TRUE(e.editor.Busca("municipio", {}));
    // Acts on the match that Busca has just selected. One replacement is expected although several
    // "municipio" are in the text by now.
    e.editor.Reemplaza("municipio", "ayuntamiento", {});
    EXPECT_EQ(t->toPlainText().count("ayuntamiento"), 1);
    // The replacements were written in small letters, so a case-sensitive search for the
    // capitalised word finds nothing and the count returned is zero.
    EXPECT_EQ(e.editor.ReemplazaTodo("Municipio", "x", QTextDocument::FindCaseSensitively), 0);
}

// The paragraph dialog: it shows the block's values in mm, a cancel or a
// refused measure changes nothing, an accepted one sets the block under the
// cursor only, and the values come back from the saved file.
TEST(VentanaEditor, ParrafoAlineaSangraYEspacia)
{
    EditorAbierto e;
    QTextEdit* t = e.editor.Texto;
    t->moveCursor(QTextCursor::Start);
    const QTextBlockFormat antes = t->document()->firstBlock().blockFormat();
    const QTextBlockFormat segundo = t->document()->firstBlock().next().blockFormat();
    // These object names, the script's texts, the shown values and the expected numbers below
    // share one order, so a measure added or moved has to be changed in all of them.
    static const char* medidas[5] = {"SangriaIzquierda", "SangriaDerecha", "SangriaPrimera", "EspacioAnterior",
                                     "EspacioPosterior"};
    struct Guion {
        int alineacion = -1, interlineado = -1;   // -1: as shown
        QStringList textos;                       // "" leaves a measure as shown
        bool acepta = false;
    } guion;
    QStringList vistos;   // the measures shown, alignment and line spacing last
    bool sigueAbierto = false;
    QString foco;   // the name only: the dialog is gone when it is read
    // Stands in for the modal loop: the dialog is filled in and answered here, and Parrafo goes on
    // with the result returned. The previous handler must be put back at the end, as this one
    // refers to variables of the test.
    const ManejadorModal previo = EstableceManejadorModal([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Párrafo");
        // Shown by hand, because no modal loop does it. Otherwise isVisible, used below to tell
        // whether OK closed the dialog, would be false in every case.
        d->show();
        auto* alineacion = d->findChild<QComboBox*>("Alineacion");
        auto* interlineado = d->findChild<QComboBox*>("Interlineado");
        vistos.clear();
        for (int i = 0; i < 5; ++i) {
            auto* m = d->findChild<QLineEdit*>(medidas[i]);
            vistos << m->text();
            if (i < guion.textos.size() && !guion.textos[i].isEmpty())
                m->setText(guion.textos[i]);
        }
        vistos << alineacion->currentText() << interlineado->currentText();
        if (guion.alineacion >= 0)
            alineacion->setCurrentIndex(guion.alineacion);
        if (guion.interlineado >= 0)
            interlineado->setCurrentIndex(guion.interlineado);
        if (guion.acepta)
            d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        sigueAbierto = d->isVisible();
        foco = d->focusWidget() ? d->focusWidget()->objectName() : QString();
        // A dialog that refused its values is still open and has no result yet. Rejecting it gives
        // Parrafo an answer and lets the test go on.
        if (sigueAbierto)
            d->reject();
        return d->result();
    });
    auto bloque = [&] { return t->document()->firstBlock().blockFormat(); };
    // Block formats are in pixels at 96 to the inch, so 96 px are 25.4 mm.
    auto mm = [](double px) { return px * 25.4 / 96; };

    // Cancelled: nothing changes.
    guion = {1, 2, {"10", "5", "7,5", "2", "3"}, false};
    e.editor.Parrafo();
    EXPECT_EQ(bloque(), antes);
    EXPECT_FALSE(TextoModificado);

    // A measure that is not one: told, the dialog stays, the focus on it.
    guion = {1, -1, {"10", "", "", "dos", ""}, true};
    // The alignment and the left indent of this script are valid, yet they must not be applied
    // either: one wrong measure refuses the whole set.
    e.editor.Parrafo();
    EXPECT_TRUE(sigueAbierto);
    EXPECT_EQ(foco, "EspacioAnterior");
    EXPECT_EQ(e.anio.ui.textosVistos().last(), "Escriba una medida en milímetros.");
    EXPECT_EQ(bloque(), antes);
    EXPECT_FALSE(TextoModificado);

    // Accepted: the cursor's block only.
    guion = {1, 2, {"10", "5", "7,5", "2", "3"}, true};
    e.editor.Parrafo();
    EXPECT_FALSE(sigueAbierto);
    EXPECT_TRUE(TextoModificado);
    const QTextBlockFormat f = bloque();
    EXPECT_EQ(f.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // Whole pixels of the screen: within half a pixel of what was typed.
    const double pedido[5] = {10, 5, 7.5, 2, 3};
    const double puesto[5] = {f.leftMargin(), f.rightMargin(), f.textIndent(), f.topMargin(), f.bottomMargin()};
    // Half a pixel is 0.5 × 25.4 / 96, about 0.132 mm, so 0.14 lets the rounding through and
    // nothing larger.
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(mm(puesto[i]), pedido[i], 0.14) << medidas[i];
    // The first-line indent is kept unrounded, some 28.35 px for 7.5 mm, which is why it comes
    // back below as 7,5.
    EXPECT_EQ(f.textIndent(), 7.5 * 96 / 25.4);
    EXPECT_EQ(f.lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
    EXPECT_EQ(f.lineHeight(), 200);
    EXPECT_EQ(t->document()->firstBlock().next().blockFormat(), segundo);

    // Shown again as set; saved and opened again, the same.
    guion = {};
    e.editor.Parrafo();
    const QStringList puestos = vistos;
    // The spacings come back as whole pixels: 2 mm is 7.56 px, kept as 8 and shown as 2,12; 3 mm
    // is 11.34 px, kept as 11 and shown as 2,91.
    EXPECT_EQ(puestos.mid(2), QStringList({"7,5", "2,12", "2,91", "Centrado", "Doble"}));
    ASSERT_TRUE(e.editor.Guardar());
    ASSERT_TRUE(e.editor.Prepara());
    // The paragraph dialog reads the block under the cursor, so it is put back on the first one
    // after the document is loaded again.
    t->moveCursor(QTextCursor::Start);
    e.editor.Parrafo();
    EXPECT_EQ(vistos, puestos);
    EstableceManejadorModal(previo);
}

TEST(VentanaEditor, PdfDeUnRangoDePaginas)
{
    EditorAbierto e(10);
    QTextCursor c = e.editor.Texto->textCursor();
    c.movePosition(QTextCursor::End);
    // Filler with a field of its own in every paragraph, filled as the rest.
    QTextCharFormat campo;
    campo.setAnchor(true);
    campo.setAnchorHref("campo:97");
    // Adds paragraphs until the layout reaches four pages. The bound of 200 ends the loop if the
    // count should stop growing, and the ASSERT below then reports it.
    for (int i = 0; i < 200 && CuentaPaginas(*e.editor.Texto->document(), e.editor.Margenes) < 4; ++i) {
        // The plain format is passed each time because inserted text otherwise takes the format
        // before the cursor. Without it the filler would join the preceding field and be
        // overwritten by the fill.
        c.insertText(QString("Párrafo de relleno número %1 con ").arg(i), QTextCharFormat());
        c.insertText("?", campo);
        c.insertText(".\n", QTextCharFormat());
    }
    // Gives the new question marks their value. The pages are counted again afterwards, since the
    // longer text can move lines.
    e.editor.MuestraCampos();
    const int paginas = CuentaPaginas(*e.editor.Texto->document(), e.editor.Margenes);
    ASSERT_EQ(paginas, 4);
    // The last page holds the filler; pages 2-3 a text of the end of the filler.
    QTemporaryDir dir;
    const QString pdf = dir.filePath("informe.pdf");
    // The two answers are taken in order, first page and last page; the file name is asked for
    // separately. The last page offered must be the page count, 4.
    e.anio.ui.numeros = {QString("2"), QString("3")};
    e.anio.ui.ficheros = {pdf};
    e.editor.ExportarPdf();
    ASSERT_EQ(e.anio.ui.numerosPedidos.size(), 2);
    EXPECT_EQ(e.anio.ui.numerosPedidos[0].titulo, "Página Comienzo");
    EXPECT_EQ(e.anio.ui.numerosPedidos[1].etiqueta, "Hasta Pág.: ");
    EXPECT_EQ(e.anio.ui.numerosPedidos[1].valor, "4");
    EXPECT_EQ(e.anio.ui.ficherosPedidos[0].nombre,
              "Presupuesto 2024 - Informe sobre Estabilidad. Liquidación.pdf");
    EXPECT_EQ(PaginasPdf(pdf), 2);
    // The PDF carries the document's title, not the file's name nor none.
    EXPECT_TRUE(Ejecuta("pdfinfo", {pdf}).contains(
        QRegularExpression("^Title: +Presupuesto 2024 - Informe sobre Estabilidad\\. Liquidación$",
                           QRegularExpression::MultilineOption)))
        << Ejecuta("pdfinfo", {pdf}).toStdString();
    EXPECT_EQ(e.anio.ui.documentosAbiertos, QStringList{pdf});
    const QString paginas23 = Ejecuta("pdftotext", {pdf, "-"});
    EXPECT_TRUE(paginas23.contains("Párrafo de relleno"));
    EXPECT_TRUE(paginas23.contains(" con GNF."));
    // Pages 2 to 3 must give two pages of filler and no title from page 1, which shows that the
    // range picks the pages and does not just limit how many are written.
    EXPECT_FALSE(paginas23.contains("INFORME DE INTERVENCIÓN"));   // page 1 is not in

    // The whole document holds the merge values.
    const QString todo = dir.filePath("todo.pdf");
    e.anio.ui.numeros = {QString("1"), QString("4")};
    e.anio.ui.ficheros = {todo};
    e.editor.ExportarPdf();
    const QString texto = Ejecuta("pdftotext", {todo, "-"});
    EXPECT_EQ(PaginasPdf(todo), 4);
    for (const char* v : {"INF", "GNF", "DIF", "SÍ", "ENTIDAD"})
        EXPECT_TRUE(texto.contains(v)) << v;
    // Its blanks read as blanks, not as tabs.
    const QStringList codigos = printtest::pdfGlyphCodes(todo);
    EXPECT_TRUE(codigos.contains("<0020>"));
    EXPECT_FALSE(codigos.contains("<0009>"));

    // Refused: first after last, a page beyond the end; nothing written or asked.
    const QString mal = dir.filePath("mal.pdf");
    // The document has four pages, so 3 to 2 is reversed and 1 to 5 runs past the end. Both are
    // refused before a file name is asked for.
    for (auto par : {std::pair{"3", "2"}, std::pair{"1", "5"}}) {
        e.anio.ui.numeros = {QString(par.first), QString(par.second)};
        e.anio.ui.ficheros = {mal};
        e.anio.ui.vistos.clear();
        e.editor.ExportarPdf();
        EXPECT_EQ(e.anio.ui.vistos.size(), 1);
        EXPECT_FALSE(QFile::exists(mal));
        // The refused export did not use up the queued name, so it is taken out here and cannot
        // answer a later request.
        e.anio.ui.ficheros.clear();
    }
    // A target that cannot be written is reported; nothing opened.
    e.anio.ui.numeros = {QString("1"), QString("1")};
    e.anio.ui.ficheros = {dir.filePath("no/existe.pdf")};
    // The earlier exports left their names in this list. It is emptied so that the check below
    // speaks of this export alone.
    e.anio.ui.documentosAbiertos.clear();
    e.anio.ui.vistos.clear();
    e.editor.ExportarPdf();
    ASSERT_EQ(e.anio.ui.vistos.size(), 1);
    EXPECT_TRUE(e.anio.ui.vistos[0].texto.contains("existe.pdf"));
    EXPECT_TRUE(e.anio.ui.documentosAbiertos.isEmpty());
}

TEST(VentanaEditor, ImprimirRespetaLasCopias)
{
    EditorAbierto e(0);
    QTemporaryDir dir;
    QPrinter p(QPrinter::HighResolution);
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(dir.filePath("copias.pdf"));
    p.setCopyCount(3);
    // One page in three copies must come out as three pages in the PDF.
    ASSERT_TRUE(e.editor.ImprimeEn(p, 1, 1));
    EXPECT_EQ(PaginasPdf(dir.filePath("copias.pdf")), 3);
}

TEST(VentanaEditor, ConfigurarImpresoraEligeLaImpresoraYSusPropiedades)
{
    EditorAbierto e(0);
    QString clase, titulo, aceptar;
    // Starts as true, the opposite of what is expected, so the check fails if the handler never
    // meets a QPrintDialog.
    bool rango = true;
    // A dialog run outside the seam is closed, so the test fails instead of waiting.
    QTimer guardia;
    // Covers a dialog that runs its own modal loop. The timer fires again every 100 ms and rejects
    // it; its title and button text are then never recorded, and the comparisons below fail.
    QObject::connect(&guardia, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            clase = d->metaObject()->className();
            d->reject();
        }
    });
    guardia.start(100);
    const ManejadorModal previo = EstableceManejadorModal([&](QDialog* d) {
        clase = d->metaObject()->className();
        titulo = d->windowTitle();
        if (auto* p = qobject_cast<QPrintDialog*>(d))
            rango = p->testOption(QAbstractPrintDialog::PrintPageRange);
        if (auto* b = d->findChild<QDialogButtonBox*>())
            aceptar = b->button(QDialogButtonBox::Ok)->text();
        // Answers as a cancelled dialog. Choosing a printer is not an edit, so the document must
        // stay unmodified as well.
        return int(QDialog::Rejected);
    });
    e.editor.ConfigurarImpresora();
    EstableceManejadorModal(previo);
    EXPECT_EQ(clase, "QPrintDialog");
    EXPECT_EQ(titulo, "Configurar Impresora");
    EXPECT_EQ(aceptar, "Aceptar");
    EXPECT_FALSE(rango);
    EXPECT_FALSE(TextoModificado);
}

// ---- Merge values of the budget ------------------------------------------------------

TEST(CamposPresupuesto, CapitulosDeIngresosYGastosConElCincoSoloEnElTotal)
{
    AnioPrueba anio;
    Alcalde = "D. JUAN ALCALDE";
    // Gives each income chapter one entry: chapter 1 is 111.00 with 100,5 and chapter 9 is 919.00
    // with 900,5. The sum is 100 × 45 + 9 × 0,5 = 4.504,50.
    for (int c = 1; c <= 9; ++c)
        anio.ingreso(QString("%1%2.00").arg(c).arg(10 + c), {}, QString("%1,5").arg(c * 100));
    anio.gasto("9", "500.00", "Fondo de contingencia", "1234,56");
    // Marks a value that CargaCamposTexto does not own. It must still be there afterwards, because
    // the stability figures are loaded by a step of their own.
    CamposTexto.Diferencia = "SIGUE";
    CargaCamposTexto();
    const TCamposTexto& t = CamposTexto;
    EXPECT_EQ(t.Ingresos[0], "100,50");
    EXPECT_EQ(t.Ingresos[8], "900,50");
    EXPECT_EQ(t.TotalIngresos, "4.504,50");
    // The only expense is in chapter 5, which has no entry among the eight values. They all stay
    // at 0,00 while the total still shows the 1.234,56.
    EXPECT_EQ(QStringList(t.Gastos.begin(), t.Gastos.end()), QStringList(8, "0,00"));
    EXPECT_EQ(t.TotalGastos, "1.234,56");
    EXPECT_EQ(t.Alcalde, "D. JUAN ALCALDE");
    EXPECT_EQ(t.Ejercicio, "2024");
    EXPECT_EQ(t.Diferencia, "SIGUE");
}

TEST(CamposPresupuesto, EstabilidadDelPresupuestoInicial)
{
    // The sign of income less expense decides: zero gives E, above zero S, below zero D, and only
    // D answers NO. The second case misses balance by a single cent, 1.000,00 - 1.000,01 = -0,01,
    // so amounts must not be rounded on the way.
    struct Caso {
        const char* gasto;
        QStringList esperado;
    } casos[] = {
        {"1000", {"1.000,00", "1.000,00", "0,00", "E", "SÍ"}},
        {"1000,01", {"1.000,00", "1.000,01", "-0,01", "D", "NO"}},
        {"10", {"1.000,00", "10,00", "990,00", "S", "SÍ"}},
    };
    for (const Caso& caso : casos) {
        AnioPrueba anio;
        anio.ingreso("112.00", {}, "1000");
        anio.ingreso("913.00", {}, "5000");        // financial: out
        anio.gasto("1", "221.00", {}, caso.gasto);
        anio.gasto("9", "830.00", {}, "700");     // financial: out
        // The counterpart of the test above: loading the stability figures must leave the chapter
        // values alone, so both loads can follow one another.
        CamposTexto.Ingresos[0] = "QUEDA";
        CargaEstabilidadPpto();
        const TCamposTexto& c = CamposTexto;
        EXPECT_EQ(QStringList({c.IngresosNoFinancieros, c.GastosNoFinancieros, c.Diferencia, c.Estabilidad, c.Cumple}),
                  caso.esperado);
        EXPECT_EQ(c.Ingresos[0], "QUEDA");
    }
}

TEST(CamposPresupuesto, UnaPrevisionQueNoEsImporteParaLaOrdenSinEditor)
{
    AnioPrueba anio;
    anio.ingreso("112.00", {}, "doce");
    auto& servicio = ServicioEditaDocumento();
    const auto antes = servicio;
    int abierto = -1;
    servicio = [&](int tipo, const QString&) { abierto = tipo; };
    EXPECT_THROW(CargaCamposTexto(), std::exception);
    // The same load through the menu command: the exception does not reach the caller but becomes
    // a message that quotes the wrong amount, and the document is not opened on half-loaded
    // values.
    EjecutaComando("MnPortadaClick");
    EXPECT_EQ(abierto, -1);
    ASSERT_FALSE(anio.ui.vistos.isEmpty());
    EXPECT_TRUE(anio.ui.vistos.last().texto.contains("doce"));
    servicio = antes;
}

TEST(CamposPresupuesto, LasOrdenesAbrenSuDocumentoConSuTitulo)
{
    AnioPrueba anio;
    anio.ingreso("112.00", {}, "250");
    auto& servicio = ServicioEditaDocumento();
    const auto antes = servicio;
    QList<QPair<int, QString>> abiertos;
    QStringList totales;
    servicio = [&](int tipo, const QString& titulo) {
        abiertos.append({tipo, titulo});
        // Notes the values at the moment the editor would open, which proves that the command
        // loads them first and not afterwards.
        totales << CamposTexto.TotalIngresos + "/" + CamposTexto.Estabilidad;
    };
    const char* ordenes[] = {"MnPortadaClick", "MnInformeEconomicoClick", "MnRemisinyAnunciosClick",
                             "MnInformeEstabilidadPptoClick"};
    // The merge values are global and may hold what an earlier test left. Cleared, an empty
    // stability flag in the first three results means that those commands did not set it.
    CamposTexto.Limpia();
    for (const char* o : ordenes)
        EXPECT_TRUE(EjecutaComando(o)) << o;
    servicio = antes;
    EXPECT_EQ(abiertos, (QList<QPair<int, QString>>{{0, "Portada del Presupuesto"},
                                                    {5, "Informe económico"},
                                                    {8, "Edicto, Remisión y Anuncios"},
                                                    {9, "Informe de Estabilidad Presupuestaria"}}));
    // Income of 250 with no expense is a surplus, hence the S. It appears for the stability report
    // alone, and the total loaded before is still there beside it.
    EXPECT_EQ(totales, QStringList({"250,00/", "250,00/", "250,00/", "250,00/S"}));
}

// ---- From the entries to the documents ---------------------------------------------

TEST(DocumentosDeUnAnio, EstabilidadDeLaLiquidacionDesdeLosApuntesHastaElPdf)
{
    AnioPrueba anio;
    const QString i1 = anio.ingreso("112.00", "Rústica", "2000");
    const QString i3 = anio.ingreso("311.00", "Tasas", "800,5");
    const QString i9 = anio.ingreso("913.00", "Préstamos", "5000");
    const QString g1 = anio.gasto("9", "120.00", "Retribuciones", "1500");
    const QString g2 = anio.gasto("1", "221.00", "Energía", "1300,5");
    const QString g9 = anio.gasto("0", "911.00", "Amortización", "4000");
    for (const AnioPrueba::Apunte& a : std::initializer_list<AnioPrueba::Apunte>{
             {"PCTEIRD", i1, "1000"}, {"PCTEIRD", i3, "500,25"}, {"PCTEIDV", i1, "60"},
             {"PCTEIRD", i9, "5000"}, {"PCTEGRO", g1, "300"}, {"PCTEGRO", g2, "250,10"},
             {"PCTEGRO", g9, "900"}})
        ASSERT_GT(AnioPrueba::asienta(a), 0) << a.operacion.toStdString();

    // The economic report carries the chapter summaries' totals.
    auto& servicio = ServicioEditaDocumento();
    const auto editor = servicio;
    // This test needs the service really installed by the program, as its commands must build a
    // true editor. An empty one would make the rest meaningless.
    ASSERT_TRUE(editor);
    QList<QPair<int, QString>> vistos;   // document and its fields 32, 48, 96, 97, 98
    QString pdf;
    QTemporaryDir dir;
    // Takes the place of the user: it receives the editor already prepared, notes the fields, and
    // for document 10 adds a line, saves and exports. Any other dialog is turned away, so none can
    // leave the test waiting.
    const ManejadorModal previo = EstableceManejadorModal([&](QDialog* d) {
        auto* e = qobject_cast<TEditor*>(d);
        if (!e)
            return int(QDialog::Rejected);
        QStringList campos;
        for (const CampoDocumento& f : CamposDe(*e->Texto->document()))
            if (QList<int>{32, 48, 96, 97, 98}.contains(f.id))
                campos << QString("%1=%2").arg(f.id).arg(Texto(*e->Texto->document(), f));
        // A document may name the same field several times. Equal values fold into one, so a field
        // that was filled differently in two places would show up as an extra entry.
        campos.removeDuplicates();
        vistos.append({e->TipoDocumento, campos.join(' ')});
        if (e->TipoDocumento == 10) {
            QTextCursor c(e->Texto->document());
            c.movePosition(QTextCursor::End);
            c.insertText("Visto y conforme.");
            EXPECT_TRUE(e->Guardar());
            pdf = dir.filePath("estabilidad.pdf");
            anio.ui.numeros = {QString("1"), QString("1")};
            anio.ui.ficheros = {pdf};
            e->ExportarPdf();
        }
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(EjecutaComando("MnInformeEconomicoClick"));
    EXPECT_TRUE(EjecutaComando("MnInformeEstabilidadLiqClick"));
    EXPECT_TRUE(EjecutaComando("MnInformeEstabilidadLiqClick"));   // reopened: saved text, fields refilled
    EstableceManejadorModal(previo);

    // Hand-added: income 1000 + 500,25 - 60 paid back; expense 300 + 250,10.
    ASSERT_EQ(vistos.size(), 3);
    // Forecasts, all chapters included: income 2000 + 800,50 + 5000 = 7.800,50 and expense 1500 +
    // 1300,50 + 4000 = 6.800,50.
    EXPECT_EQ(vistos[0], (QPair<int, QString>{5, "32=7.800,50 48=6.800,50"}));
    // Entries, with chapter 9 left out on both sides, so neither the 5000 of the loan nor the 900
    // of the repayment counts. The difference is 1.440,25 - 550,10 = 890,15.
    EXPECT_EQ(vistos[1], (QPair<int, QString>{10, "96=1.440,25 97=550,10 98=890,15"}));
    EXPECT_EQ(vistos[2], vistos[1]);
    EXPECT_TRUE(Lee(RutaDatos + "EstabilidadLiquidacion.dat").contains("Visto y conforme."));
    const QString texto = Ejecuta("pdftotext", {pdf, "-"});
    for (const char* v : {"1.440,25", "550,10", "890,15", "Visto y conforme."})
        EXPECT_TRUE(texto.contains(v)) << v;

    // The liquidation's own figures agree: with the refund paid, net rights
    // by RECODEV equal those by DEVUELTO.
    Importe ingresos, gastos;
    // Adds up the budget tables directly, apart from the code that fills the fields, so both ways
    // must reach the same figures.
    for (auto [tabla, ingreso] : {std::pair{"PRESUPUESTOI", true}, std::pair{"PRESUPUESTOG", false}}) {
        db::Query q(RutaDatos, QString("SELECT CAPITULO, RECONOCIDO, RECODEV, DEVUELTO FROM %1").arg(tabla));
        for (q.open(); !q.eof(); q.next()) {
            // Chapters 8 and 9 are the financial ones and stay out, as they do in the report.
            if (q.asString(0).toInt() > 7)
                continue;
            if (ingreso) {
                EXPECT_EQ(q.asImporte(2), q.asImporte(3));
                // Net income by row: 1000 - 60 for the first and 500,25 for the second, 1.440,25
                // together. The refund is subtracted once, by RECODEV; DEVUELTO is just compared
                // with it.
                ingresos += q.asImporte(1) - q.asImporte(2);
            } else {
                gastos += q.asImporte(1);
            }
        }
    }
    EXPECT_EQ(ingresos.formato(), "1.440,25");
    EXPECT_EQ(gastos.formato(), "550,10");
}
