// The budget as a spreadsheet, read back cell by cell from the .xlsx.
#include "common/AnioPrueba.h"
#include "common/Golden.h"
#include "common/UiGuionada.h"
#include "core/services/Comandos.h"
#include "platform/db/Query.h"
#include "platform/zip/ZipArchive.h"
#include "reports/ExportaPresupuesto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

// Runs the spreadsheet export with scripted answers and compares the workbook with the tables
// behind it. An AnioPrueba holds the year, and its ui supplies the file name from ficheros and
// records what was asked, shown and opened; with no name queued, the export counts as cancelled.
// Celdas flattens the .xlsx into a list of cells, which Valor searches and Volcado turns into text
// for the golden comparison. The later tests look at the file itself: its mode, its bytes after a
// failed export, and what is left beside it.
struct Celda {
    QString hoja, celda, tipo, valor;   // tipo "texto" or "numero"
};

// Reads the shared strings first, then the sheet names, then each sheet, since a text cell holds
// only an index into the first list. Cells without a value are left out.
QList<Celda> Celdas(const QString& ruta)
{
    QList<Celda> celdas;
    ZipArchive zip;
    // ADD_FAILURE because the ASSERT macros cannot be used in a function that returns a value; the
    // caller goes on with an empty list.
    if (!zip.open(ruta)) {
        ADD_FAILURE() << "no abre " << ruta.toStdString();
        return celdas;
    }
    // The position in this list is the index the cells use, which holds while each string has a
    // single t element.
    QStringList compartidos;
    {
        QXmlStreamReader x(zip.read("xl/sharedStrings.xml"));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"t")
                compartidos << x.readElementText();
    }
    QStringList hojas;
    {
        QXmlStreamReader x(zip.read("xl/workbook.xml"));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"sheet")
                hojas << x.attributes().value("name").toString();
    }
    for (int h = 0; h < hojas.size(); ++h) {
        // Takes the sheet parts to be numbered from 1 in the order in which the workbook names
        // them.
        QXmlStreamReader x(zip.read(QString("xl/worksheets/sheet%1.xml").arg(h + 1)));
        Celda c;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"c") {
                // Type s marks an index into the shared strings; whatever has another type, or
                // none, is taken as a number.
                c = {hojas[h], x.attributes().value("r").toString(),
                     x.attributes().value("t") == u"s" ? "texto" : "numero", {}};
            } else if (x.isStartElement() && x.name() == u"v") {
                c.valor = x.readElementText();
                if (c.tipo == "texto")
                    c.valor = compartidos.value(c.valor.toInt());
                celdas << c;
            }
        }
    }
    return celdas;
}

QString Volcado(const QList<Celda>& celdas)
{
    QString r;
    for (const Celda& c : celdas)
        r += QString("%1 %2 %3 %4\n").arg(c.hoja, c.celda, c.tipo, c.valor);
    return r;
}

// Returns a marker that no exported cell should hold, so a missing cell is not confused with an
// empty one. When nothing matches, tipo keeps its earlier value.
QString Valor(const QList<Celda>& celdas, const QString& hoja, const QString& celda, QString* tipo = nullptr)
{
    for (const Celda& c : celdas)
        if (c.hoja == hoja && c.celda == celda) {
            if (tipo)
                *tipo = c.tipo;
            return c.valor;
        }
    return "<ninguna>";
}

// Permission bits together with setuid, setgid and sticky, or -1 if the file cannot be examined,
// which equals no expected mode.
int Modo(const QString& ruta)
{
    struct stat st{};
    return ::stat(QFile::encodeName(ruta).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

TEST(ExportaPresupuesto, DosHojasConCabeceraTextosYNumeros)
{
    AnioPrueba anio;
    const QString g = anio.gasto("1", "221.00", "Energía eléctrica", "1234,5");
    anio.gasto("3", "131.00", "Laboral temporal", "10");
    const QString i = anio.ingreso("112.00", "Rústica", "1234,5");
    // Amounts go in with a decimal comma and must come out with a point, as the format stores
    // numbers.
    anio.asienta({"PCTEGRO", g, "100,25"});
    anio.asienta({"PCTEIRD", i, "300"});
    QTemporaryDir dir;
    const QString ruta = dir.filePath("Presupuesto2024.xlsx");
    anio.ui.ficheros = {ruta};
    ExportaPresupuestoExcel();
    ASSERT_EQ(anio.ui.ficherosPedidos.size(), 1);
    EXPECT_EQ(anio.ui.ficherosPedidos[0].nombre, "Presupuesto2024.xlsx");
    EXPECT_EQ(anio.ui.documentosAbiertos, QStringList{ruta});
    const QList<Celda> celdas = Celdas(ruta);
    EXPECT_TRUE(golden::Coincide("editor/presupuesto2024_xlsx.txt", Volcado(celdas)));
    QString tipo;
    EXPECT_EQ(Valor(celdas, "GASTOS", "G2", &tipo), "1234.5");
    EXPECT_EQ(tipo, "numero");
    EXPECT_EQ(Valor(celdas, "GASTOS", "I2"), "100.25");   // RECONOCIDO recomputed
    EXPECT_EQ(Valor(celdas, "INGRESOS", "F2", &tipo), "1234.5");   // a number a spreadsheet can sum
    EXPECT_EQ(tipo, "numero");
    EXPECT_EQ(Valor(celdas, "INGRESOS", "H2"), "300");
    // The income sheet has twelve columns, A to L, so nothing may stand in M.
    EXPECT_EQ(Valor(celdas, "INGRESOS", "M1"), "<ninguna>");   // GRUPO is not exported
    // Every number is the table's figure to the cent.
    for (auto [hoja, sql, primera] :
         {std::tuple{"GASTOS", "SELECT PREVISION, MODIFICADO, RECONOCIDO, EJECUTADO, COMPROMETIDO, RECODEV, "
                               "DEVUELTO FROM PRESUPUESTOG ORDER BY GRUPO, SUBCONCEPTO", 'G'},
          std::tuple{"INGRESOS", "SELECT PREVISION, MODIFICADO, RECONOCIDO, EJECUTADO, COMPROMETIDO, RECODEV, "
                                 "DEVUELTO FROM PRESUPUESTOI ORDER BY SUBCONCEPTO", 'F'}}) {
        // The order of the rows must be that of the sheet, because row and column are matched by
        // position alone.
        db::Query q(RutaDatos, sql);
        int fila = 2;
        for (q.open(); !q.eof(); q.next(), ++fila)
            for (int c = 0; c < q.fieldCount(); ++c) {
                // The seven amounts stand side by side from the first letter on: for GASTOS, c = 2
                // gives I, the column of RECONOCIDO.
                const QString celda = QString(QChar(primera + c)) + QString::number(fila);
                QString t;
                // Both sides are compared as amounts, so 1234.5 and a stored 1234,50 count as
                // equal.
                EXPECT_EQ(Importe::desdeTexto(Valor(celdas, hoja, celda, &t)), q.asImporte(c)) << celda.toStdString();
                EXPECT_EQ(t, "numero") << hoja << ' ' << celda.toStdString();
            }
        // Without this, a query that returned no rows would pass with nothing compared.
        EXPECT_GT(fila, 2);
    }
}

TEST(ExportaPresupuesto, TablaVaciaSoloCabeceraYDestinoDeSoloLectura)
{
    AnioPrueba anio;
    QTemporaryDir dir;
    const QString ruta = dir.filePath("p.xlsx");
    anio.ui.ficheros = {ruta};
    ExportaPresupuestoExcel();
    const QList<Celda> celdas = Celdas(ruta);
    // The thirteen headings of GASTOS and the twelve of INGRESOS, and no data cells.
    ASSERT_EQ(celdas.size(), 13 + 12);
    for (const Celda& c : celdas)
        EXPECT_TRUE(c.celda.endsWith("1") && c.celda.size() == 2) << c.celda.toStdString();
    EXPECT_EQ(Valor(celdas, "INGRESOS", "A1"), "CAPITULO");
    EXPECT_EQ(Valor(celdas, "GASTOS", "M1"), "DEVUELTO");

    // Read-only: reported with file and cause, the old workbook whole, nothing opened.
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray antes = f.readAll();
    f.close();
    QFile::setPermissions(ruta, QFileDevice::ReadOwner);
    // The new line makes the data differ from the saved workbook, so an overwrite would show in
    // the bytes.
    anio.gasto("1", "221.00", {}, "5");
    anio.ui.ficheros = {ruta};
    anio.ui.documentosAbiertos.clear();
    ExportaPresupuestoExcel();
    ASSERT_FALSE(anio.ui.vistos.isEmpty());
    EXPECT_TRUE(anio.ui.vistos.last().texto.startsWith("No se pudo crear la hoja de cálculo."));
    EXPECT_TRUE(anio.ui.vistos.last().texto.contains(ruta));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), antes);
    EXPECT_TRUE(anio.ui.documentosAbiertos.isEmpty());
    // Hidden files are listed too, since the export's temporary names begin with a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"p.xlsx"});
}

TEST(ExportaPresupuesto, CancelarNoEscribeNiRecalcula)
{
    AnioPrueba anio;
    const QString g = anio.gasto("1", "221.00", {}, "50");
    anio.anota({"PCTEGRO", g, "20"});   // stored, not recomputed
    // No file name was queued, so the dialog is answered as cancelled.
    ExportaPresupuestoExcel();
    EXPECT_EQ(anio.ui.ficherosPedidos.size(), 1);
    db::Query q(RutaDatos, "SELECT RECONOCIDO FROM PRESUPUESTOG");
    q.open();
    // A recalculation would have put the 20 here.
    EXPECT_EQ(q.asString(0), "0");
    EXPECT_TRUE(ComandoRegistrado("LiquidacindelPptoCorriente1Click"));
}

TEST(ExportaPresupuesto, ImporteQueNoEsNumeroParaSinFichero)
{
    AnioPrueba anio;
    anio.gasto("1", "221.00", {}, "mil");
    QTemporaryDir dir;
    anio.ui.ficheros = {dir.filePath("x.xlsx")};
    // The command still reports that it ran: the bad amount reaches the user as a message, not the
    // caller as an exception.
    EXPECT_TRUE(EjecutaComando("LiquidacindelPptoCorriente1Click"));
    EXPECT_FALSE(QFile::exists(dir.filePath("x.xlsx")));
    ASSERT_FALSE(anio.ui.vistos.isEmpty());
    EXPECT_TRUE(anio.ui.vistos.last().texto.contains("mil"));
}

// The workbook gets the mode every file we write gets (0666 less the umask;
// an existing one keeps its own), never the temporary file's 0600; and what
// a killed export left beside it (our own hidden temporary names, and only
// those) goes at the next export.
TEST(ExportaPresupuesto, ModoDeLosDemasFicherosYSinTemporalesViejos)
{
    AnioPrueba anio;
    QTemporaryDir dir;
    const QString ruta = dir.filePath("p.xlsx");
    // Only the first two have the form of a leftover of this workbook: a dot, its name, a dot and
    // six characters. The others each miss by one trait: a short ending, an extra suffix, another
    // workbook's name, no leading dot.
    for (const char* n : {".p.xlsx.Ab3xY9", ".p.xlsx.000000", ".p.xlsx.AB", ".p.xlsx.Ab3xY9.x", ".otro.xlsx.Ab3xY9", "p.xlsx.Ab3xY9"})
        testutil::writeFile(dir.filePath(n), "resto");
    // Fixes the mask so that the expected mode does not depend on who runs the test: 0666 less 022
    // is 0644. The mask belongs to the whole process, hence the return to the earlier one right
    // after the export.
    const mode_t previa = ::umask(022);
    anio.ui.ficheros = {ruta};
    ExportaPresupuestoExcel();
    ::umask(previa);
    EXPECT_EQ(Modo(ruta), 0644);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{".otro.xlsx.Ab3xY9", ".p.xlsx.AB", ".p.xlsx.Ab3xY9.x", "p.xlsx", "p.xlsx.Ab3xY9"}));

    // A mode that the mask would not produce, so keeping it can be told from setting it anew.
    ASSERT_EQ(::chmod(QFile::encodeName(ruta).constData(), 0640), 0);
    anio.ui.ficheros = {ruta};
    ExportaPresupuestoExcel();
    EXPECT_EQ(Modo(ruta), 0640);
    EXPECT_EQ(anio.ui.documentosAbiertos, (QStringList{ruta, ruta}));
}

// A disk without room: the message names the file and the cause as every
// export's does, the earlier workbook stays whole, nothing is left beside it.
TEST(ExportaPresupuesto, DiscoLlenoLoDiceYDejaElLibroAnterior)
{
    AnioPrueba anio;
    for (int i = 0; i < 60; ++i)
        anio.gasto(QString::number(i % 10), QString("%1.00").arg(100 + i), QString("Línea %1 ").arg(i) + QString(60, 'x'), "12,5");
    testutil::TempFolder disco;
    // Mounting needs privileges, so the test is skipped where they are lacking.
    if (::mount("tmpfs", QFile::encodeName(disco.path()).constData(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    // Declared after disco and so destroyed before it: the disk is unmounted before its folder is
    // removed, also when an ASSERT leaves the test early.
    struct Desmonta {
        QString p;
        ~Desmonta() { ::umount(QFile::encodeName(p).constData()); }
    } desmonta{disco.path()};
    const QString ruta = disco.file("p.xlsx");
    anio.ui.ficheros = {ruta};
    ExportaPresupuestoExcel();
    const QByteArray antes = testutil::readFile(ruta);
    ASSERT_FALSE(antes.isEmpty());
    {
        // Fill the disk to the last byte.
        QFile relleno(disco.file("relleno"));
        ASSERT_TRUE(relleno.open(QIODevice::WriteOnly));
        const QByteArray bloque(4096, 'r');
        // The flush sends each block on to the disk; without it QFile could accept bytes into its
        // buffer and the loop would not notice at once that the room had run out.
        while (relleno.write(bloque) == bloque.size() && relleno.flush()) {
        }
    }
    anio.ui.ficheros = {ruta};
    anio.ui.documentosAbiertos.clear();
    anio.ui.vistos.clear();
    ExportaPresupuestoExcel();
    ASSERT_EQ(anio.ui.vistos.size(), 1);
    EXPECT_EQ(anio.ui.vistos[0].texto,
              "No se pudo crear la hoja de cálculo.\n" + ruta + ": no queda espacio en el disco.");
    EXPECT_TRUE(anio.ui.documentosAbiertos.isEmpty());
    EXPECT_EQ(testutil::readFile(ruta), antes);
    EXPECT_EQ(QDir(disco.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList{"p.xlsx", "relleno"}));
}

// Characters XML 1.0 refuses in a line's name: every part of the workbook is
// still XML (the library escapes markup, not those), with blanks in their place.
TEST(ExportaPresupuesto, CaracteresQueXmlNoAdmiteNoRompenElLibro)
{
    AnioPrueba anio;
    // Three such characters in a row, which must come out as the three blanks checked at the end.
    anio.gasto("1", "221.00", QString("Energía") + QChar(0xFFFE) + QChar(0xFFFF) + QChar(0xFDD0) + "eléctrica", "5");
    QTemporaryDir dir;
    const QString ruta = dir.filePath("p.xlsx");
    anio.ui.ficheros = {ruta};
    ExportaPresupuestoExcel();
    ZipArchive zip;
    ASSERT_TRUE(zip.open(ruta));
    const QString xmllint = QStandardPaths::findExecutable("xmllint");
    for (const ZipArchive::Entry& e : zip.entries()) {
        const QString n = e.name;
        if (!n.endsWith(".xml") && !n.endsWith(".rels"))
            continue;
        const QByteArray xml = zip.read(n);
        QXmlStreamReader x(xml);
        // The reader stops at the first error as well as at the end, so hasError is asked only
        // after the loop.
        while (!x.atEnd())
            x.readNext();
        EXPECT_FALSE(x.hasError()) << n.toStdString() << ": " << x.errorString().toStdString();
        // A second opinion from another parser, where it is installed.
        if (!xmllint.isEmpty()) {
            QProcess p;
            p.start(xmllint, {"--noout", "-"});
            p.write(xml);
            // Tells xmllint that its input has ended; otherwise it would go on waiting for more
            // and waitForFinished would time out.
            p.closeWriteChannel();
            ASSERT_TRUE(p.waitForFinished());
            EXPECT_EQ(p.exitCode(), 0) << n.toStdString() << ": " << p.readAllStandardError().constData();
        }
    }
    EXPECT_EQ(Valor(Celdas(ruta), "GASTOS", "F2"), "Energía   eléctrica");
}
