// The BASES folder the build lays out: every table with its declared layout
// and indexes, the fixed rows of the templates, and the classification.
#include "common/TestUtil.h"
#include "engine/Esquema.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTextStream>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// The final slash matters, since file names are appended directly to this path.
QString Bases() { return testutil::builtProgramFolder() + "BASES/"; }

// Rows of a statement on BASES, each row as its column texts.
QList<QStringList> Filas(const QString& sql)
{
    db::Query q(Bases(), sql);
    QList<QStringList> filas;
    for (q.open(); !q.eof(); q.next()) {
        QStringList f;
        for (int i = 0; i < q.fieldCount(); ++i)
            f << q.asString(i);
        filas << f;
    }
    return filas;
}

// Order and repeated rows are lost in the set, so a test that cares about how many rows there are
// also counts them.
QSet<QString> Columna(const QString& sql)
{
    QSet<QString> s;
    for (const QStringList& f : Filas(sql))
        s.insert(f.join('|'));
    return s;
}

// The indexes of a table file as SQLite holds them: name -> (unique, columns).
// Its PRIMARY KEY constraint counts as a unique index named "PRIMARY KEY".
struct IndiceSqlite {
    bool unico = false;
    QStringList columnas;
};

// Reads the file through SQLite itself rather than the database layer, so the test sees what is
// really stored. It opens read-only and cannot alter the folder under test.
QMap<QString, IndiceSqlite> Indices(const QString& fichero, const QString& tabla)
{
    QMap<QString, IndiceSqlite> r;
    sqlite3* con = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(fichero).constData(), &con, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite may hand out a connection even when opening fails, and it has to be closed as
        // well.
        sqlite3_close(con);
        ADD_FAILURE() << "no se abre " << fichero.toStdString();
        return r;
    }
    // Calls fila once per row. A statement that does not compile leaves st null: the loop is
    // skipped, finalizing null does nothing, and the caller just gets no rows.
    auto consulta = [&](const QString& sql, auto&& fila) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(con, sql.toUtf8().constData(), -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            fila(st);
        sqlite3_finalize(st);
    };
    auto texto = [](sqlite3_stmt* st, int i) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
    };
    QList<QPair<QString, bool>> nombres;
    // In index_list, column 1 is the index name and column 2 its unique flag.
    consulta(QStringLiteral("PRAGMA index_list(\"%1\")").arg(tabla), [&](sqlite3_stmt* st) {
        nombres << qMakePair(texto(st, 1), sqlite3_column_int(st, 2) != 0);
    });
    // The table's own PRIMARY KEY (an integer key is the rowid and has no index).
    QMap<int, QString> pk;
    // Column 5 of table_info is the position within the key, counted from 1, and 0 for a field
    // outside it. The map sorts by that position, so the fields come out in key order even if the
    // table declares them in another.
    consulta(QStringLiteral("PRAGMA table_info(\"%1\")").arg(tabla), [&](sqlite3_stmt* st) {
        if (sqlite3_column_int(st, 5) > 0)
            pk.insert(sqlite3_column_int(st, 5), texto(st, 1).toUpper());
    });
    if (!pk.isEmpty())
        r.insert(QStringLiteral("PRIMARY KEY"), IndiceSqlite{true, pk.values()});
    for (const auto& [nombre, unico] : nombres) {
        IndiceSqlite ix;
        ix.unico = unico;
        consulta(QStringLiteral("PRAGMA index_info(\"%1\")").arg(nombre),
                 [&](sqlite3_stmt* st) { ix.columnas << texto(st, 2).toUpper(); });
        r.insert(nombre, ix);
    }
    sqlite3_close(con);
    return r;
}

// The argument is pasted after FROM, so callers can add an alias and a WHERE clause to the table.
// Where 0 is expected, the clause describes the rows that break the rule.
int Cuenta(const QString& tabla) { return Filas("SELECT COUNT(*) FROM " + tabla).value(0).value(0).toInt(); }

} // namespace

TEST(Bases, EveryTableHasItsDeclaredColumnsAndIndexes)
{
    // Covers the tables of the year and the fixed ones in a single pass; the two sizes below fail
    // when a table is added or dropped without updating this test.
    QStringList todas = TablasEjercicio() + TablasBases();
    ASSERT_EQ(TablasEjercicio().size(), 15);
    ASSERT_EQ(TablasClasificacion().size(), 9);
    for (const QString& nombre : todas) {
        SCOPED_TRACE(nombre.toStdString());
        const db::TableSchema& esquema = EsquemaTabla(nombre);
        const QString fichero = db::resolveTableFile(Bases(), nombre);
        ASSERT_FALSE(fichero.isEmpty());
        EXPECT_EQ(QFileInfo(fichero).fileName(), esquema.fileName);   // the spelling is kept

        const QList<db::FieldDef> campos = db::tableFields(Bases(), nombre);
        // Stops here if the counts differ, because the loop below indexes both lists with the same
        // i.
        ASSERT_EQ(campos.size(), esquema.fields.size());
        for (int i = 0; i < campos.size(); ++i) {
            // Only the name read from the file is put in capitals, so the schema has to declare
            // its own in capitals already.
            EXPECT_EQ(campos[i].name.toUpper(), esquema.fields[i].name);
            EXPECT_EQ(campos[i].type, esquema.fields[i].type) << esquema.fields[i].name.toStdString();
            // The width is compared for text fields alone.
            if (esquema.fields[i].type == db::FieldType::Text)
                EXPECT_EQ(campos[i].width, esquema.fields[i].width) << esquema.fields[i].name.toStdString();
        }

        const auto indices = Indices(fichero, esquema.effectiveTableName());
        // The key may be held by the table's own PRIMARY KEY or by any unique index, but its
        // columns must be the same and in the same order.
        if (!esquema.primaryKey.isEmpty()) {
            bool clave = false;
            for (const IndiceSqlite& ix : indices)
                clave = clave || (ix.unico && ix.columnas == esquema.primaryKey);
            EXPECT_TRUE(clave) << "sin clave única " << esquema.primaryKey.join(',').toStdString();
        }
        for (const db::IndexDef& ix : esquema.indexes) {
            // The layer may add the key fields after the index's own, for a total order.
            ASSERT_TRUE(indices.contains(ix.name)) << ix.name.toStdString();
            EXPECT_EQ(indices[ix.name].columnas.mid(0, ix.fields.size()), ix.fields) << ix.name.toStdString();
        }
    }
}

TEST(Bases, SchemaLookupIgnoresCaseAndExtension)
{
    // Compares pointers: both spellings must lead to the same schema object, not merely to equal
    // ones.
    EXPECT_EQ(BuscaEsquema("Lafectados.DB"), BuscaEsquema("LAFECTADOS"));
    ASSERT_NE(BuscaEsquema("multi.DB"), nullptr);
    EXPECT_EQ(BuscaEsquema("multi.DB")->fileName, "Multi.db");
    // For an unknown table BuscaEsquema returns null, whereas EsquemaTabla throws.
    EXPECT_EQ(BuscaEsquema("NOEXISTE"), nullptr);
    EXPECT_THROW(EsquemaTabla("NOEXISTE.DB"), db::NoSuchTableError);
    // The order of the list is checked at both ends, not just its contents.
    EXPECT_EQ(TablasEjercicio().first(), "PRESUPUESTOI.DB");
    EXPECT_EQ(TablasEjercicio().last(), "VALORES.DB");
    EXPECT_FALSE(TablasBases().contains("ASIENTOS.DB"));
    // Columns the upgrades of the start-up check would otherwise add.
    EXPECT_NE(EsquemaTabla("ASIENTOS").field("AFECTADO"), nullptr);
    EXPECT_NE(EsquemaTabla("DEUDA").field("INTERESINICIO"), nullptr);
    EXPECT_NE(EsquemaTabla("LAFECTADOS").field("PMENOSCUATRO"), nullptr);
    // The opposite case: this field must not be in the declared layout of PREDEF.
    EXPECT_EQ(EsquemaTabla("PREDEF").field("TEXTOLIBRE"), nullptr);
}

TEST(Bases, TemplatesHoldOnlyTheFixedRows)
{
    // Comparing whole rows as a set rules out any further bank and any opening amount other than
    // zero.
    EXPECT_EQ(Columna("SELECT CODIGO, NOMBRE, DEBE, HABER, CARGOS, ABONOS FROM BANCOS"),
              (QSet<QString>{"5700000000|CAJA|0|0|0|0", "5890000000|FORMALIZACIÓN|0|0|0|0"}));

    // Code of each non-budget account and the TIPO it must carry.
    const QMap<QString, QString> cuentas{
        {"4100", "H"}, {"4190", "H"}, {"4400", "D"}, {"4490", "D"}, {"4700", "D"}, {"4720", "D"},
        {"4750", "H"}, {"4751", "H"}, {"4760", "H"}, {"4770", "H"}, {"5220", "H"}, {"5540", "H"},
        {"5550", "D"}, {"5600", "H"}, {"5620", "D"}, {"5650", "D"}, {"5780", "D"}};
    const QList<QStringList> np =
        Filas("SELECT CODIGO, TIPO, NOMBRE, DEBE, HABER, RECTIFICACIONES, CARGOS, ABONOS FROM SUBCONNP");
    EXPECT_EQ(np.size(), cuentas.size());
    for (const QStringList& f : np) {
        SCOPED_TRACE(f.join('|').toStdString());
        // A code not in the map yields an empty string here, which does not match a row of type D
        // or H, so an unexpected account fails.
        EXPECT_EQ(cuentas.value(f[0]), f[1]);
        EXPECT_FALSE(f[2].isEmpty());
        // The five amount columns, DEBE to ABONOS, all start at zero.
        EXPECT_EQ(f.mid(3), QStringList(5, "0"));
    }

    // Apart from the two tables checked above, every table of the year must start empty.
    for (const QString& t : TablasEjercicio())
        if (t != "BANCOS.DB" && t != "SUBCONNP.DB")
            EXPECT_EQ(Cuenta(db::tableBaseName(t)), 0) << t.toStdString();
    // The XBRL templates carry their rows (tests/xbrl checks them).
    EXPECT_EQ(Cuenta("MULTI"), 0);
}

TEST(Bases, ExpenseClassificationRepeatsUnderEveryArea)
{
    EXPECT_EQ(Columna("SELECT GRUPO FROM GRUPOG"), (QSet<QString>{"0", "1", "2", "3", "4", "9"}));
    const QSet<QString> areas = Columna("SELECT GRUPO FROM GRUPOG");
    // The same chapters, articles, concepts and subconcepts in every area.
    for (const char* sql : {"SELECT CAPITULO, NOMBRE FROM CAPITULOG WHERE GRUPO = ?",
                            "SELECT ARTICULO, NOMBRE FROM ARTICULOG WHERE GRUPO = ?",
                            "SELECT CONCEPTO, NOMBRE, EDITABLE FROM CONCEPTOG WHERE GRUPO = ?",
                            "SELECT SUBCONCEPTO, NOMBRE FROM SUBCONG WHERE GRUPO = ?"}) {
        // The first area visited sets the pattern for the rest. The set has no fixed order, but
        // any area will do, since all of them have to be equal.
        QSet<QString> primero;
        for (const QString& area : areas) {
            db::Query q(Bases(), QString::fromLatin1(sql));
            q.addBind(area);
            QSet<QString> filas;
            for (q.open(); !q.eof(); q.next()) {
                QStringList f;
                for (int i = 0; i < q.fieldCount(); ++i)
                    f << q.asString(i);
                filas.insert(f.join('|'));
            }
            // Without this check, areas that were all empty would compare equal and pass.
            EXPECT_FALSE(filas.isEmpty()) << sql << " " << area.toStdString();
            if (primero.isEmpty())
                primero = filas;
            EXPECT_EQ(filas, primero) << sql << " " << area.toStdString();
        }
    }
    // Nine chapters under each of the six areas make 54 rows. The count also catches duplicates,
    // which the sets above would hide.
    EXPECT_EQ(Cuenta("CAPITULOG"), 9 * areas.size());
    // The walk of the pickers down to a first line: 1 -> 9 -> 92 -> 920 -> 920.00.
    EXPECT_EQ(Cuenta("SUBCONG WHERE GRUPO = '1' AND CAPITULO = '9' AND ARTICULO = '92' "
                     "AND CONCEPTO = '920' AND SUBCONCEPTO = '920.00'"), 1);
}

// A concept whose lines cannot be named by the user takes its line names from
// the subconcept table: each one needs a subconcept in every area.
TEST(Bases, EveryConceptHasASubconceptInEveryArea)
{
    // Lists the concepts without any subconcept in their own area; those are accepted only if they
    // are editable, since the user can then name the line.
    const auto sinSubconcepto = Filas(
        "SELECT C.GRUPO, C.CONCEPTO, C.EDITABLE FROM CONCEPTOG C WHERE NOT EXISTS "
        "(SELECT 1 FROM SUBCONG S WHERE S.GRUPO = C.GRUPO AND S.CONCEPTO = C.CONCEPTO)");
    for (const QStringList& f : sinSubconcepto)
        EXPECT_EQ(f[2].toUpper(), "TRUE") << "G " << f.join(' ').toStdString();
    for (const QStringList& f : Filas("SELECT C.CONCEPTO, C.EDITABLE FROM CONCEPTOI C WHERE NOT EXISTS "
                                      "(SELECT 1 FROM SUBCONI S WHERE S.CONCEPTO = C.CONCEPTO)"))
        EXPECT_EQ(f[1].toUpper(), "TRUE") << "I " << f.join(' ').toStdString();
    // Every editable flag reads TRUE or FALSE.
    EXPECT_EQ(Columna("SELECT UPPER(EDITABLE) FROM CONCEPTOG") + Columna("SELECT UPPER(EDITABLE) FROM CONCEPTOI"),
              (QSet<QString>{"TRUE", "FALSE"}));
}

TEST(Bases, CodesNestAndTheIncomeSideIsComplete)
{
    // Each level begins with the code of the level above, and the level above exists.
    EXPECT_EQ(Cuenta("SUBCONG S WHERE SUBSTR(S.SUBCONCEPTO, 1, 3) <> S.CONCEPTO OR SUBSTR(S.SUBCONCEPTO, 4, 1) <> '.' "
                     "OR SUBSTR(S.CONCEPTO, 1, 2) <> S.ARTICULO OR SUBSTR(S.ARTICULO, 1, 1) <> S.CAPITULO "
                     "OR NOT EXISTS (SELECT 1 FROM CONCEPTOG C WHERE C.GRUPO = S.GRUPO AND C.CONCEPTO = S.CONCEPTO)"),
              0);
    // The subconcept query above only reaches concepts that have subconcepts; this one checks the
    // article of every concept.
    EXPECT_EQ(Cuenta("CONCEPTOG C WHERE NOT EXISTS (SELECT 1 FROM ARTICULOG A WHERE A.GRUPO = C.GRUPO "
                     "AND A.ARTICULO = C.ARTICULO)"),
              0);
    EXPECT_EQ(Cuenta("SUBCONI S WHERE SUBSTR(S.SUBCONCEPTO, 1, 3) <> S.CONCEPTO OR S.GRUPO <> '' "
                     "OR NOT EXISTS (SELECT 1 FROM CONCEPTOI C WHERE C.CONCEPTO = S.CONCEPTO)"),
              0);
    EXPECT_EQ(Cuenta("CONCEPTOI C WHERE NOT EXISTS (SELECT 1 FROM ARTICULOI A WHERE A.ARTICULO = C.ARTICULO)"), 0);
    EXPECT_EQ(Columna("SELECT CAPITULO FROM CAPITULOI"),
              (QSet<QString>{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    EXPECT_EQ(Cuenta("SUBCONI WHERE SUBCONCEPTO = '870.00'"), 1);
    EXPECT_EQ(Cuenta("CAPITULOG WHERE NOMBRE = '' OR NOMBRE <> UPPER(NOMBRE)"), 0);
}

TEST(Bases, EquivalencesLeadToExistingLines)
{
    // Every old functional group has an area, named as in GRUPOG.
    EXPECT_EQ(Columna("SELECT DISTINCT GRUPO FROM EQUI_FUNCIONAL"),
              (QSet<QString>{"0", "1", "2", "3", "4", "5", "6", "7", "9"}));
    EXPECT_EQ(Cuenta("EQUI_FUNCIONAL E WHERE NOT EXISTS (SELECT 1 FROM GRUPOG G WHERE G.GRUPO = E.AREA "
                     "AND G.NOMBRE = E.NOMAREA)"),
              0);
    // Looking in area 1 is enough, because the classification is the same under every area, as
    // ExpenseClassificationRepeatsUnderEveryArea checks.
    EXPECT_EQ(Cuenta("EQUI_ECONOMICA E WHERE E.TIPO = 'G' AND NOT EXISTS (SELECT 1 FROM SUBCONG S WHERE "
                     "S.GRUPO = '1' AND S.SUBCONCEPTO = E.SUBCON2010 AND S.NOMBRE = E.NOMBRE2010)"),
              0);
    EXPECT_EQ(Cuenta("EQUI_ECONOMICA E WHERE E.TIPO = 'I' AND NOT EXISTS (SELECT 1 FROM SUBCONI S WHERE "
                     "S.SUBCONCEPTO = E.SUBCON2010 AND S.NOMBRE = E.NOMBRE2010)"),
              0);
    EXPECT_EQ(Cuenta("EQUI_ECONOMICA WHERE TIPO NOT IN ('G', 'I') OR LENGTH(CON89) <> 3"), 0);
    // An old concept whose code changed still finds its new line.
    EXPECT_EQ(Columna("SELECT SUBCON2010 FROM EQUI_ECONOMICA WHERE TIPO = 'G' AND CON89 = '342'"),
              QSet<QString>{"352.00"});
}

// A fault in the sources stops the generation and leaves the previous BASES
// in place, whole.
TEST(Bases, FailedGenerationKeepsThePreviousFolder)
{
    // Works on a copy of the sources, so that they can be spoiled without touching the real ones.
    testutil::TempFolder tmp;
    const QString fuentes = tmp.path() + "fuentes/";
    // QFile::copy does not create folders, so they have to be there before the files are copied.
    QDir().mkpath(fuentes + "filas");
    QDir().mkpath(fuentes + "xbrl");
    for (const QString& f : {"areas.csv", "gastos.csv", "ingresos.csv", "equi_funcional.csv",
                             "equi_economica.csv", "filas/BANCOS.csv", "filas/SUBCONNP.csv",
                             "xbrl/cuentas.csv", "xbrl/penloc2.txt", "xbrl/lenloc2.txt"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(TM_SOURCE_DIR "/data/bases/") + f, fuentes + f)) << f.toStdString();
    // The output has a parent folder to itself, apart from the sources, so the last check can tell
    // whether anything was left beside it.
    const QString destino = tmp.path() + "programa/BASES";
    const QString genbases = QStringLiteral(TM_BINARY_DIR "/data/genbases");

    // Runs the generator and returns its exit code, storing its error text if the caller passes a
    // string. Waiting for the end comes first, so the output is complete when read.
    auto ejecuta = [&](QString* salida) {
        QProcess p;
        p.start(genbases, {fuentes, destino});
        EXPECT_TRUE(p.waitForFinished(60000));
        if (salida)
            *salida = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    };
    // A good run first: it creates the folder that the failed runs must leave alone.
    ASSERT_EQ(ejecuta(nullptr), 0);
    const QStringList antes = QDir(destino).entryList(QDir::Files);
    // The document templates are not among the copied sources, so the folder should hold one file
    // per table.
    ASSERT_EQ(antes.size(), TablasEjercicio().size() + TablasBases().size());

    // A concept whose article does not exist, then a name longer than its column.
    const QList<QPair<QByteArray, QString>> fallos{
        {"999;Sin artículo;\n", "no tiene nivel superior 99"},
        {"189;" + QByteArray(106, 'X') + ";\n", "CONCEPTOI.NOMBRE"}};
    for (const auto& [linea, mensaje] : fallos) {
        // Starts again from the intact source each time, so the second case does not carry the
        // fault of the first.
        testutil::writeFile(fuentes + "ingresos.csv",
                            testutil::readFile(QStringLiteral(TM_SOURCE_DIR "/data/bases/ingresos.csv")) + linea);
        QString error;
        EXPECT_NE(ejecuta(&error), 0);
        EXPECT_TRUE(error.contains(mensaje)) << error.toStdString();
        // The comparison is of file names, not of contents.
        EXPECT_EQ(QDir(destino).entryList(QDir::Files), antes);
        // Hidden entries count too: a half-built folder left next to BASES would make this fail.
        EXPECT_EQ(QDir(tmp.path() + "programa").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"BASES"});
    }
}

TEST(Bases, DocumentTemplatesAreCopied)
{
    const QDir fuentes(QStringLiteral(TM_SOURCE_DIR "/data/bases/documentos"));
    // The templates are optional: without their folder the test is skipped, but a folder that
    // exists and is empty fails.
    if (!fuentes.exists())
        GTEST_SKIP() << "no hay plantillas de documentos en data/bases/documentos";
    const QStringList documentos = fuentes.entryList(QDir::Files);
    EXPECT_FALSE(documentos.isEmpty());
    // Goes from the sources to the output and compares contents, so further files in BASES do not
    // matter.
    for (const QString& d : documentos)
        EXPECT_EQ(testutil::readFile(Bases() + d), testutil::readFile(fuentes.filePath(d))) << d.toStdString();
}
