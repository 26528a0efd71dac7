// The shipped templates BASES/PENLOC2.DB and LENLOC2.DB as data/genbases
// expands them from data/bases/xbrl: every code of the classification has
// its rows (but expense chapter 5, which has no member in the 2010
// taxonomies), the numbered rows are all there, and a bad source row is
// named by file and line.
#include "common/TestUtil.h"
#include "platform/db/Query.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Built databases are read from the program folder, while the expected codes come from the source
// tree, so the tests compare the generator's output with its input.
const QString Bases = QStringLiteral(TM_PROGRAM_DIR "/BASES/");
// Used in both directions: these codes may be missing from the expense rows, and the same test
// then requires that they are absent.
const QSet<QString> SinMiembro{"5", "50", "500", "501"};

// Takes the first ';' field of each line, in file order and with duplicates kept. The field is
// trimmed, so a trailing carriage return on a line with a single field does no harm.
QStringList Codigos(const QString& fichero)
{
    QStringList l;
    for (const QString& linea : QString::fromUtf8(testutil::readFile(QStringLiteral(TM_SOURCE_DIR "/data/bases/") + fichero))
                                    .split('\n')) {
        const QString c = linea.section(';', 0, 0).trimmed();
        // Besides blanks and '#' comments, this drops the heading row, whose first field is
        // "codigo" or "grupo" depending on the file.
        if (c.isEmpty() || c.startsWith('#') || c == "codigo" || c == "grupo")
            continue;
        l << c;
    }
    return l;
}

// Collects the distinct values of one column over the rows of one TIPO. Being a set, it hides
// repeated rows and their order; NumberedRows reads a list where those matter.
QSet<QString> Columna(const QString& tabla, const QString& columna, const QString& tipo)
{
    QSet<QString> s;
    // Table and column names cannot be bound as parameters, so they are pasted into the text; only
    // the TIPO value is bound.
    db::Query q(Bases, QStringLiteral("SELECT %1 FROM %2 WHERE TIPO = ?").arg(columna, tabla));
    q.addBind(tipo);
    for (q.open(); !q.eof(); q.next())
        s.insert(q.asString(0));
    return s;
}

TEST(PlantillasXBRL, EveryCodeHasItsRows)
{
    const QStringList ingresos = Codigos("ingresos.csv"), gastos = Codigos("gastos.csv"), areas = Codigos("areas.csv");
    // Without a minimum size, an empty or misread CSV would leave nothing to look for and the
    // loops below would pass.
    ASSERT_GT(ingresos.size(), 300);
    ASSERT_GT(gastos.size(), 300);
    // Each case ties a table and TIPO to the column that holds the code and to the list it must
    // cover. The flag gastos switches on the chapter 5 exception.
    const struct {
        const char *tabla, *tipo, *columna;
        const QStringList* codigos;
        bool gastos;
    } casos[] = {{"PENLOC2", "DEFECOING", "PARTIDA", &ingresos, false}, {"PENLOC2", "DEFECOGAS", "PARTIDA", &gastos, true},
                 {"PENLOC2", "DEFPROG", "AREA", &areas, false},       {"LENLOC2", "INGRESOS", "PARTIDA", &ingresos, false},
                 {"LENLOC2", "GASTOS", "PARTIDA", &gastos, true},     {"PENLOC2", "RELACION", "AREA", &areas, false},
                 {"LENLOC2", "PROGRAMAS", "AREA", &areas, false},     {"LENLOC2", "TRANSFEREN", "AREA", &areas, false}};
    for (const auto& c : casos) {
        const QSet<QString> filas = Columna(c.tabla, c.columna, c.tipo);
        QStringList faltan;
        // Missing codes are gathered first, so a failure names the whole list at once rather than
        // just the first.
        for (const QString& k : *c.codigos)
            if (!filas.contains(k) && !(c.gastos && SinMiembro.contains(k)))
                faltan << k;
        EXPECT_TRUE(faltan.isEmpty()) << c.tabla << " " << c.tipo << ": " << faltan.join(' ').toStdString();
        if (c.gastos)
            for (const QString& k : SinMiembro)
                EXPECT_FALSE(filas.contains(k)) << k.toStdString();
    }
    // The contexts of the liquidation name what its facts use.
    EXPECT_EQ(Columna("LENLOC2", "CONTEXT_ID", "DEFECOING") - Columna("LENLOC2", "CONTEXT_ID", "INGRESOS"),
              QSet<QString>{"EconomicaIngresos"});
    // The set difference leaves the contexts defined for expenses that no GASTOS row uses: just
    // the root one, as for income above.
    EXPECT_EQ(Columna("LENLOC2", "CONTEXT_ID", "DEFECOGAS") - Columna("LENLOC2", "CONTEXT_ID", "GASTOS"),
              QSet<QString>{"EconomicaGastos"});
    // Comparing with a one-element set also demands that all DEFDATOBASICO rows share that single
    // context.
    EXPECT_EQ(Columna("LENLOC2", "CONTEXT_ID", "DEFDATOBASICO"), QSet<QString>{"IdContextoDatosBasicos"});
    EXPECT_EQ(Columna("PENLOC2", "CONTEXT_ID", "RELACION"), Columna("PENLOC2", "CONTEXT_ID", "DEFPROG"));
}

TEST(PlantillasXBRL, NumberedRows)
{
    const struct {
        const char* tipo;
        int filas;
    } casos[] = {{"ACTAARQUEO", 4}, {"NP", 20}, {"RT", 18}, {"RESULTPTO", 22}};
    for (const auto& c : casos) {
        // rowid gives the stored order, so the list comparison below catches a row out of place as
        // well as one missing or repeated.
        db::Query q(Bases, "SELECT NIVEL FROM LENLOC2 WHERE TIPO = ? ORDER BY rowid");
        q.addBind(QString::fromLatin1(c.tipo));
        QStringList niveles, esperados;
        for (q.open(); !q.eof(); q.next())
            niveles << q.asString(0);
        // For ACTAARQUEO, with 4 rows, the expected list is "1", "2", "3", "4".
        for (int n = 1; n <= c.filas; ++n)
            esperados << QString::number(n);
        EXPECT_EQ(niveles, esperados) << c.tipo;
    }
    // Stored order: the fixed lines open and close each template.
    for (const char* t : {"PENLOC2", "LENLOC2"}) {
        db::Query q(Bases, QStringLiteral("SELECT TIPO, CONTEXT_ID FROM %1 ORDER BY rowid").arg(t));
        q.open();
        EXPECT_EQ(q.asString(0), "INICIO");
        EXPECT_TRUE(q.asString(1).startsWith("<xbrli:xbrl "));
        q.last();
        EXPECT_EQ(q.asString(0), "FINAL");
        EXPECT_EQ(q.asString(1), "</xbrli:xbrl>");
    }
}

// A bad row of a template source or of the code table stops the generation
// with its file and line.
TEST(PlantillasXBRL, BadSourceRowIsNamed)
{
    testutil::TempFolder tmp;
    const QString fuentes = tmp.path() + "fuentes/";
    // QFile::copy does not create folders, so both subfolders must exist before the files are
    // copied.
    QDir().mkpath(fuentes + "filas");
    QDir().mkpath(fuentes + "xbrl");
    const QStringList ficheros{"areas.csv",         "gastos.csv",        "ingresos.csv",     "equi_funcional.csv",
                               "equi_economica.csv", "filas/BANCOS.csv", "filas/SUBCONNP.csv", "xbrl/cuentas.csv",
                               "xbrl/penloc2.txt",  "xbrl/lenloc2.txt"};
    for (const QString& f : ficheros)
        ASSERT_TRUE(QFile::copy(QStringLiteral(TM_SOURCE_DIR "/data/bases/") + f, fuentes + f)) << f.toStdString();
    // Runs the real generator on the copied sources, writing to a folder inside the temporary one.
    // It returns the exit code and leaves the standard error text in salida, replacing that of the
    // previous run.
    auto ejecuta = [&](QString* salida) {
        QProcess p;
        p.start(QStringLiteral(TM_BINARY_DIR "/data/genbases"), {fuentes, tmp.path() + "BASES"});
        EXPECT_TRUE(p.waitForFinished(60000));
        *salida = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    };
    QString error;
    // The untouched copy has to generate without error first; otherwise a failure further down
    // could not be put down to the row that was spoiled.
    ASSERT_EQ(ejecuta(&error), 0) << error.toStdString();
    auto lineas = [&](const QString& f) {
        return QString::fromUtf8(testutil::readFile(QStringLiteral(TM_SOURCE_DIR "/data/bases/") + f)).count('\n');
    };
    // The four rows fail for different reasons: an unknown TIPO, a code without an element, a
    // placeholder that has no value in that kind of expansion, and a table code outside the
    // classification.
    const struct {
        const char* fichero;
        const char* linea;
        const char* mensaje;
    } casos[] = {
        {"xbrl/penloc2.txt", "DEFECOSAS|x\n", "tipo desconocido \"DEFECOSAS\""},
        {"xbrl/lenloc2.txt", "@CODIGOS:G:5|GASTOS|{nombre}\n", "el código 5 no tiene elemento"},
        {"xbrl/lenloc2.txt", "@AREAS|GASTOS|{nombre}\n", "{nombre} sin valor aquí"},
        {"xbrl/cuentas.csv", "G;27;GastosImprevistos;\n", "G 27 no está en la clasificación"},
    };
    for (const auto& c : casos) {
        const QString f = QString::fromLatin1(c.fichero);
        testutil::writeFile(fuentes + f, testutil::readFile(QStringLiteral(TM_SOURCE_DIR "/data/bases/") + f) + c.linea);
        EXPECT_NE(ejecuta(&error), 0);
        const QString donde = QStringLiteral("%1:%2: ").arg(fuentes + f).arg(lineas(f) + 1);
        EXPECT_TRUE(error.contains(donde + QString::fromUtf8(c.mensaje))) << error.toStdString();
        // QFile::copy refuses to overwrite, so the spoiled file is removed before the original is
        // put back. Restoring it keeps each case down to a single bad row.
        QFile::remove(fuentes + f);
        QFile::copy(QStringLiteral(TM_SOURCE_DIR "/data/bases/") + f, fuentes + f);
    }
    // A code of the classification missing from the table.
    testutil::writeFile(fuentes + "xbrl/cuentas.csv",
                        testutil::readFile(fuentes + "xbrl/cuentas.csv").replace("\nI;870.00;", "\nI;870.01;"));
    // Renaming 870.00 to 870.01 both takes a code away and adds an unknown one; the message
    // expected is the one about the unknown code. Had the replacement found nothing, the
    // generation would succeed and this line would fail.
    EXPECT_NE(ejecuta(&error), 0);
    EXPECT_TRUE(error.contains("I 870.01 no está en la clasificación")) << error.toStdString();
}

} // namespace
