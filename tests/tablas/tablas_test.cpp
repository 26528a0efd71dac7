// The start-up check of the year tables, its upgrades of older layouts, the
// documents of the budget dossier and the renumbering of the journal.
#include "common/AnioPrueba.h"
#include "common/UiGuionada.h"
#include "engine/Esquema.h"
#include "engine/LibrosMayores.h"
#include "engine/TblUtils.h"
#include "engine/TotalesDiario.h"
#include "platform/db/DbError.h"
#include "reports/Editor.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <sqlite3.h>

#include "platform/db/Session.h"

namespace {

// Name and content digest of every file of a folder.
QMap<QString, QByteArray> Huella(const QString& carpeta)
{
    QMap<QString, QByteArray> h;
    QDirIterator it(carpeta, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        QFile f(it.filePath());
        f.open(QIODevice::ReadOnly);
        h.insert(it.fileName(), QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
    }
    return h;
}

// Index names stored in a table file, read with the engine itself.
QStringList Indices(const QString& fichero)
{
    QStringList l;
    sqlite3* c = nullptr;
    if (sqlite3_open_v2(fichero.toUtf8().constData(), &c, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(c, "SELECT name FROM sqlite_master WHERE type = 'index'", -1, &s, nullptr);
        while (s && sqlite3_step(s) == SQLITE_ROW)
            l << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
    }
    sqlite3_close(c);
    return l;
}

// A year table as an older build made it: the registry's layout less some columns.
void TablaAntigua(const QString& tabla, const QStringList& sin)
{
    db::TableSchema s = EsquemaTabla(tabla);
    s.fields.erase(std::remove_if(s.fields.begin(), s.fields.end(),
                                  [&](const db::FieldDef& f) { return sin.contains(f.name); }),
                   s.fields.end());
    // A layout of an older build: without the indexes on those columns, and
    // without the journal's totals, which the check adds.
    s.indexes.erase(std::remove_if(s.indexes.begin(), s.indexes.end(),
                                   [&](const db::IndexDef& i) {
                                       return std::any_of(i.fields.begin(), i.fields.end(),
                                                          [&](const QString& f) { return sin.contains(f); });
                                   }),
                    s.indexes.end());
    s.companions.clear();
    db::createTable(RutaDatos, s);
}

} // namespace

TEST(CompruebaTablas, CarpetaVaciaRecibeTablasYDocumentos)
{
    AnoPrueba ano(false);
    UiGuionada ui;
    EXPECT_TRUE(CompruebaTablas());
    // Its progress: the start-up splash, 36 steps, closed at the end.
    ASSERT_EQ(ui.progresos.size(), 1);
    const auto& progreso = ui.progresos.first();
    EXPECT_EQ(progreso.forma, FormaProgreso::Carga);
    EXPECT_EQ(progreso.titulo, "Febrero 2011.(28/02/2011)");
    EXPECT_EQ(progreso.pasos, QList<int>{36});
    ASSERT_FALSE(progreso.avance.isEmpty());
    EXPECT_EQ(progreso.avance.last(), 36);
    EXPECT_TRUE(std::is_sorted(progreso.avance.begin(), progreso.avance.end()));
    EXPECT_TRUE(progreso.cerrado);

    for (const QString& t : TablasEjercicio()) {
        SCOPED_TRACE(t.toStdString());
        EXPECT_TRUE(db::tableExists(RutaDatos, t));
        for (const db::IndexDef& i : EsquemaTabla(t).indexes)
            EXPECT_TRUE(Indices(db::resolveTableFile(RutaDatos, t)).contains(i.name)) << i.name.toStdString();
    }
    for (const QString& d : DocumentosBase())
        EXPECT_TRUE(QFile::exists(RutaDatos + d)) << d.toStdString();
    EXPECT_TRUE(ui.vistos.isEmpty());

    // A second check changes nothing.
    db::closeAll();
    const auto antes = Huella(RutaDatos);
    EXPECT_TRUE(CompruebaTablas());
    db::closeAll();
    EXPECT_EQ(Huella(RutaDatos), antes);
}

// A folder of a year in use that lost tables gets them from BASES and is
// told which start empty; a new year (nothing, or only the budget copied
// from the year before) is not.
TEST(CompruebaTablas, AvisaDeLasTablasCreadasVacias)
{
    AnoPrueba ano;
    UiGuionada ui;
    AnoPrueba::fila("TERCEROS", {{"CODIGO", "0000000001"}, {"NOMBRE", "Uno"}});
    db::closeAll();
    QFile::remove(RutaDatos + "ASIENTOS.DB");
    CompruebaTablas();
    EXPECT_EQ(ui.textosVistos(), QStringList{"En la carpeta del ejercicio 2013 faltaba la tabla ASIENTOS.DB: "
                                             "se ha creado vacía a partir de BASES."});
    EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), 0);

    ui.vistos.clear();
    db::closeAll();
    QFile::remove(RutaDatos + "ASIENTOS.DB");
    QFile::remove(RutaDatos + "DEUDA.DB");
    CompruebaTablas();
    EXPECT_EQ(ui.textosVistos(), QStringList{"En la carpeta del ejercicio 2013 faltaban las tablas ASIENTOS.DB "
                                             "y DEUDA.DB: se han creado vacías a partir de BASES."});

    // A new year with the budget of the year before: nothing to tell.
    ui.vistos.clear();
    db::closeAll();
    for (const QString& t : TablasEjercicio())
        if (!t.startsWith("PRESUPUESTO"))
            QFile::remove(RutaDatos + t);
    CompruebaTablas();
    EXPECT_TRUE(ui.vistos.isEmpty());
    EXPECT_TRUE(db::tableExists(RutaDatos, "ASIENTOS.DB"));
}

// A journal file holding no table (0 bytes, or a database with nothing in
// it) is taken as missing and made again from its template; an empty
// template is an error and leaves no file behind.
TEST(CompruebaTablas, FicheroSinTablaSeCreaDeNuevo)
{
    AnoPrueba ano;
    UiGuionada ui;
    AnoPrueba::fila("TERCEROS", {{"CODIGO", "0000000001"}, {"NOMBRE", "Uno"}});
    const QString asientos = RutaDatos + "ASIENTOS.DB";
    for (const bool cero : {true, false}) {
        SCOPED_TRACE(cero);
        ui.vistos.clear();
        db::closeAll();
        QFile::remove(asientos);
        if (cero) {
            testutil::writeFile(asientos, QByteArray());
        } else {
            sqlite3* c = nullptr;
            ASSERT_EQ(sqlite3_open(asientos.toUtf8().constData(), &c), SQLITE_OK);
            sqlite3_exec(c, "PRAGMA user_version = 7", nullptr, nullptr, nullptr);
            sqlite3_close(c);
            ASSERT_GT(QFileInfo(asientos).size(), 0);
        }
        EXPECT_TRUE(CompruebaTablas());
        EXPECT_EQ(ui.textosVistos(), QStringList{"En la carpeta del ejercicio 2013 faltaba la tabla ASIENTOS.DB: "
                                                 "se ha creado vacía a partir de BASES."});
        EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), 0);
        EXPECT_TRUE(Indices(asientos).contains("_FECHAA"));
    }

    db::closeAll();
    QFile::remove(asientos);
    QFile::remove(RutaBases + "ASIENTOS.DB");
    testutil::writeFile(RutaBases + "ASIENTOS.DB", QByteArray());
    QString mensaje;
    try {
        CompruebaTablas();
    } catch (const Error& e) {
        mensaje = e.mensaje();
    }
    EXPECT_EQ(mensaje, QStringLiteral("No se puede crear la tabla ASIENTOS.DB: su plantilla en %1 no contiene ninguna tabla.")
                           .arg(RutaBases));
    EXPECT_FALSE(QFileInfo::exists(asientos));
}

// A ledger's fresh work file that a power cut left damaged beside its table
// keeps neither the start-up check nor the index rebuild from running: it
// goes, the work table stays.
TEST(CompruebaTablas, UnRellenoCortadoNoDetieneLaComprobacion)
{
    AnoPrueba ano;
    UiGuionada ui;
    CreaTablaMCTOSCO();
    db::closeAll();
    const QString cortado = RutaDatos + "MCTOSCO_N.DB";
    const auto deja = [&] {
        // A real table file whose pages after the header were never written.
        QFile f(RutaDatos + "PREDEF.DB");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        testutil::writeFile(cortado, f.read(100) + QByteArray(3 * 4096, '\xA5'));
        testutil::writeFile(cortado + "-journal", QByteArray(512, '\0'));
    };
    deja();
    EXPECT_NO_THROW(CompruebaTablas());
    EXPECT_FALSE(QFileInfo::exists(cortado));
    EXPECT_FALSE(QFileInfo::exists(cortado + "-journal"));
    EXPECT_TRUE(QFileInfo::exists(RutaDatos + "MCTOSCO.DB"));
    db::closeAll();
    deja();
    ReconstruyeIndices(RutaDatos);
    EXPECT_FALSE(QFileInfo::exists(cortado));
    EXPECT_TRUE(QFileInfo::exists(RutaDatos + "MCTOSCO.DB"));
}

// A template that cannot be copied stops the check at once, naming the
// file and the cause; nothing is left half-made.
TEST(CompruebaTablas, CopiaFallidaDiceFicheroYCausa)
{
    AnoPrueba ano(false);
    UiGuionada ui;
    testutil::setMode(ano.carpeta(QString()), 0755);
    testutil::setMode(RutaDatos, 0555);
    QString mensaje;
    {
        testutil::WithoutPrivileges usuario;
        try {
            CompruebaTablas();
        } catch (const Error& e) {
            mensaje = e.mensaje();
        }
        db::closeAll();
    }
    testutil::setMode(RutaDatos, 0755);
    const QStringList lineas = mensaje.split('\n');
    EXPECT_EQ(lineas.size(), TablasEjercicio().size());
    EXPECT_EQ(lineas.value(0), QStringLiteral("No se puede copiar el fichero %1PRESUPUESTOI.DB en "
                                              "%2PRESUPUESTOI.DB: no hay permiso de escritura")
                                   .arg(RutaBases, RutaDatos));
    EXPECT_TRUE(QDir(RutaDatos).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A rollback journal of another file (here of a copy of the template that
// held one third party), left beside the template or beside the missing
// year file: a table made from the template never takes it as its own.
TEST(CompruebaTablas, UnDiarioSueltoNoSeJuegaSobreLaTablaNueva)
{
    AnoPrueba ano;
    UiGuionada ui;
    const QString otra = ano.carpeta("otra") + "/";
    ASSERT_TRUE(QDir().mkpath(otra));
    ASSERT_TRUE(QFile::copy(RutaBases + "TERCEROS.DB", otra + "TERCEROS.DB"));
    // The journal of a transaction cut short that was deleting that row.
    sqlite3* c = nullptr;
    ASSERT_EQ(sqlite3_open((otra + "TERCEROS.DB").toUtf8().constData(), &c), SQLITE_OK);
    db::detail::registerCollation(c);
    ASSERT_EQ(sqlite3_exec(c, "INSERT INTO TERCEROS (CODIGO, NOMBRE) VALUES ('0000000009', 'FANTASMA');"
                              "PRAGMA synchronous = OFF; BEGIN; DELETE FROM TERCEROS;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const QString diario = otra + "TERCEROS.DB-journal";
    ASSERT_TRUE(QFile::exists(diario));
    for (const QString& junto : {RutaBases, RutaDatos}) {
        SCOPED_TRACE(junto.toStdString());
        db::closeAll();
        QFile::remove(RutaDatos + "TERCEROS.DB");
        QFile::remove(junto + "TERCEROS.DB-journal");
        ASSERT_TRUE(QFile::copy(diario, junto + "TERCEROS.DB-journal"));
        EXPECT_TRUE(CompruebaTablas());
        EXPECT_EQ(AnoPrueba::cuenta("TERCEROS"), 0);
        EXPECT_FALSE(QFile::exists(RutaDatos + "TERCEROS.DB-journal"));
        QFile::remove(junto + "TERCEROS.DB-journal");
    }
    sqlite3_exec(c, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(c);
}

// Indexes on code columns need no ES_CI: an older year has them rebuilt by
// the check, and the stock sqlite3 tool then reads those tables unaided.
TEST(CompruebaTablas, IndicesDeCodigosSinColacion)
{
    AnoPrueba ano;
    UiGuionada ui;
    for (const char* t : {"PRESUPUESTOG.DB", "PRESUPUESTOI.DB"}) {
        db::TableSchema antigua = EsquemaTabla(t);
        for (db::IndexDef& i : antigua.indexes)
            i.caseInsensitive = true;
        db::declareIndexes(RutaDatos, antigua);
    }
    AnoPrueba::gasto("1", "221.00");
    db::closeAll();
    CompruebaTablas();
    db::closeAll();
    for (const char* f : {"PRESUPUESTOG", "PRESUPUESTOI"}) {
        SCOPED_TRACE(f);
        sqlite3* c = nullptr;
        ASSERT_EQ(sqlite3_open_v2((RutaDatos + f + ".DB").toUtf8().constData(), &c, SQLITE_OPEN_READWRITE,
                                  nullptr),
                  SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(c, "SELECT count(*) FROM sqlite_master m, pragma_index_xinfo(m.name) x "
                                        "WHERE m.type = 'index' AND x.coll = 'ES_CI'", -1, &s, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(s, 0), 0);
        sqlite3_finalize(s);
        // An insert from outside, with no collation registered.
        const QByteArray insert = QByteArray("INSERT INTO ") + f +
            " (GRUPO, CAPITULO, ARTICULO, CONCEPTO, SUBCONCEPTO) VALUES ('', '9', '99', '999', '999.99')";
        EXPECT_EQ(sqlite3_exec(c, insert.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(c);
    }
    EXPECT_EQ(AnoPrueba::cuenta("PRESUPUESTOG"), 2);
}

TEST(CompruebaTablas, AsientosSinAfectado)
{
    AnoPrueba ano(false);
    UiGuionada ui;
    TablaAntigua("ASIENTOS.DB", {"AFECTADO"});
    AnoPrueba::fila("ASIENTOS", {{"REGISTRO", 1}, {"OPERACION", "PCTEGRO"}});
    AnoPrueba::fila("ASIENTOS", {{"REGISTRO", 2}, {"OPERACION", "PCTEGPO"}});
    CompruebaTablas();
    EXPECT_TRUE(ExisteCampo(RutaDatos, "ASIENTOS.DB", "afectado"));
    EXPECT_EQ(AnoPrueba::valor("SELECT COUNT(*) FROM ASIENTOS WHERE AFECTADO = ''"), "2");
    // The journal's totals are there and hold its two rows.
    EXPECT_TRUE(TotalesDiario::EstructuraCorrecta(RutaDatos));
    EXPECT_EQ(AnoPrueba::valor("SELECT MODIFICADO FROM ASIENTOS.TOTALESPARTIDA WHERE LADO = ''"), "2");
    // No upgrade error; only the notice of the other tables, made empty.
    ASSERT_EQ(ui.vistos.size(), 1);
    EXPECT_TRUE(ui.vistos[0].texto.startsWith("En la carpeta del ejercicio 2013 faltaban las tablas PRESUPUESTOI.DB, "));
    AnoPrueba::sql("UPDATE ASIENTOS SET AFECTADO = 'P1' WHERE REGISTRO = 1");
    CompruebaTablas();
    EXPECT_EQ(AnoPrueba::asiento(1, "AFECTADO"), "P1");
}

TEST(CompruebaTablas, LineasAfectadosSinUnaColumna)
{
    AnoPrueba ano(false);
    UiGuionada ui;
    TablaAntigua("LAFECTADOS.DB", {"PMENOSCUATRO"});
    AnoPrueba::fila("LAFECTADOS", {{"CODIGO", "0000000001"}, {"PARTIDA", "G122100"}});
    CompruebaTablas();
    EXPECT_TRUE(ExisteCampo(RutaDatos, "Lafectados.DB", "PMENOSCUATRO"));
    EXPECT_EQ(AnoPrueba::cuenta("LAFECTADOS"), 0);
    // Once upgraded, its rows stay.
    AnoPrueba::fila("LAFECTADOS", {{"CODIGO", "0000000001"}, {"PARTIDA", "G122100"}});
    CompruebaTablas();
    EXPECT_EQ(AnoPrueba::cuenta("LAFECTADOS"), 1);
}

TEST(CompruebaTablas, DeudaSinInteresesIniciales)
{
    AnoPrueba ano(false);
    UiGuionada ui;
    TablaAntigua("DEUDA.DB", {"INTERESINICIO"});
    AnoPrueba::fila("DEUDA", {{"CODIGO", "0000000001"}, {"NOMBRE", "Prestamo"}, {"CAPITALTOTAL", " "},
                              {"INTERESTOTAL", "10"}, {"SALDOINICIO", ""}, {"ALTAS", "0"},
                              {"CANCELACIONES", "0"}, {"INTERESES", "150,25"}});
    CompruebaTablas();
    auto campo = [](const char* c) { return AnoPrueba::valor(QStringLiteral("SELECT %1 FROM DEUDA").arg(c)); };
    EXPECT_EQ(campo("CAPITALTOTAL"), "0");
    EXPECT_EQ(campo("SALDOINICIO"), "0");
    EXPECT_EQ(campo("INTERESTOTAL"), "10");
    EXPECT_EQ(campo("INTERESINICIO"), "150,25");
    // Later checks leave the start-of-year interest as the card stored it.
    AnoPrueba::sql("UPDATE DEUDA SET INTERESINICIO = '70', INTERESES = '200', CAPITALTOTAL = ''");
    CompruebaTablas();
    EXPECT_EQ(campo("INTERESINICIO"), "70");
    EXPECT_EQ(campo("CAPITALTOTAL"), "0");
}

TEST(CompruebaTablas, FaltaUnaPlantillaDeDocumento)
{
    AnoPrueba ano(false);
    UiGuionada ui;
    ASSERT_TRUE(QFile::remove(RutaBases + "Portada.dat"));
    EXPECT_TRUE(CompruebaTablas());
    EXPECT_FALSE(CopiaDocumentosBase());
    ASSERT_FALSE(ui.vistos.isEmpty());
    EXPECT_EQ(ui.vistos[0].texto, RutaBases + "Portada.dat");
    EXPECT_TRUE(QDir(RutaDatos).entryList({"*.dat"}, QDir::Files).isEmpty());
}

// The documents are files the editor reads, with their merge fields as runs
// linked to "campo:<id>" of the known ids.
TEST(CompruebaTablas, DocumentosConCamposDeCombinacion)
{
    QSet<int> validos{1, 2, 3, 4, 5, 6, 7, 8, 32, 33, 34, 35, 36, 38, 39, 40, 41, 48};
    for (int i = 17; i <= 25; ++i)
        validos << i;
    for (int i = 96; i <= 102; ++i)
        validos << i;
    for (const QString& d : DocumentosBase()) {
        SCOPED_TRACE(d.toStdString());
        QString html, error;
        MargenesMm margenes;
        ASSERT_TRUE(LeeDocumento(QStringLiteral(TM_SOURCE_DIR) + "/data/bases/documentos/" + d, &html, &margenes,
                                 &error))
            << error.toStdString();
        QTextDocument doc;
        doc.setHtml(html);
        QSet<int> ids;
        for (const CampoDocumento& c : CamposDe(doc))
            ids << c.id;
        EXPECT_TRUE(ids.contains(1) && ids.contains(5));
        EXPECT_TRUE(validos.contains(ids)) << d.toStdString();
        EXPECT_EQ(margenes, MargenesMm());
        if (d.startsWith("Estabilidad")) {
            for (int i = 96; i <= 102; ++i)
                EXPECT_TRUE(ids.contains(i)) << i;
        }
    }
}

TEST(CompruebaTablas, AniadeCampoPorTipo)
{
    AnoPrueba ano;
    UiGuionada ui;
    AniadeCampo(RutaDatos, "VALORES.DB", db::FieldType::Integer, "NUEVO", 0);
    AniadeCampo(RutaDatos, "VALORES.DB", db::FieldType::Date, "FECHA", 0);
    AniadeCampo(RutaDatos, "VALORES.DB", db::FieldType::Text, "NOMBRE", 5);   // exists: nothing
    EXPECT_TRUE(ExisteCampo(RutaDatos, "VALORES", "nuevo"));
    EXPECT_TRUE(ExisteCampo(RutaDatos, "VALORES", "FECHA"));
    EXPECT_FALSE(ExisteCampo(RutaDatos, "VALORES", "OTRO"));
    EXPECT_THROW(AniadeCampo(RutaDatos, "VALORES.DB", db::FieldType::Ole, "OLE", 0), db::DbError);
}

namespace {

// Runs `sql` on one table file outside the engine, with the engine's
// collation, or with `orden` standing in for it; the first column of the
// last row.
QString Directo(const QString& fichero, const char* sql, int (*orden)(void*, int, const void*, int, const void*) = nullptr)
{
    sqlite3* c = nullptr;
    QString r;
    if (sqlite3_open_v2(fichero.toUtf8().constData(), &c, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        if (orden)
            sqlite3_create_collation_v2(c, "ES_CI", SQLITE_UTF8, nullptr, orden, nullptr);
        else
            db::detail::registerCollation(c);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(c, sql, -1, &s, nullptr);
        while (s && sqlite3_step(s) == SQLITE_ROW)
            r = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
    }
    sqlite3_close(c);
    return r;
}

// The reverse of byte order: an index built with it is out of order for the
// engine's collation, as after a change of the collation.
int AlReves(void*, int na, const void* a, int nb, const void* b)
{
    const int n = std::min(na, nb);
    const int c = std::memcmp(a, b, size_t(n));
    return c ? -c : nb - na;
}

} // namespace

// Indexes built under another order are rebuilt from the rows.
TEST(Mantenimiento, ReconstruyeIndices)
{
    AnoPrueba ano;
    UiGuionada ui;
    db::closeAll();
    const QString terceros = RutaDatos + QStringLiteral("TERCEROS.DB");
    Directo(terceros, "INSERT INTO TERCEROS (CODIGO, NOMBRE) VALUES ('0000000001', 'Ñandú'), "
                      "('0000000002', 'abeto'), ('0000000003', 'Zorro'), ('0000000004', 'burro')", AlReves);
    ASSERT_NE(Directo(terceros, "PRAGMA integrity_check"), "ok");
    ReconstruyeIndices(RutaDatos);
    db::closeAll();
    EXPECT_EQ(Directo(terceros, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(AnoPrueba::cuenta("TERCEROS"), 4);
}

// The repair shows a bar of one step per table, the table it is on, and
// keeps the windows painted inside one long rebuild too; it offers no
// "Cancelar" (it writes).
TEST(Mantenimiento, ReparacionDeIndicesConProgreso)
{
    AnoPrueba ano;
    UiGuionada ui;
    {
        db::Transaction t(RutaDatos);
        db::Query q(RutaDatos, QStringLiteral("INSERT INTO ASIENTOS (REGISTRO, OPERACION, DESCRIPCION, FECHAA) "
                                              "VALUES (?, 'PCTEGRO', ?, ?)"));
        for (int r = 1; r <= 20000; ++r) {
            q.clearBindings();
            q.addBind(r);
            q.addBind(QStringLiteral("ASIENTO %1").arg(r * 7919 % 20000));
            q.addBind(QDate(2013, 1, 1).addDays(r % 365));
            q.exec();
        }
        t.commit();
    }
    const int tablas = int(db::tableFiles(RutaDatos).size());
    ASSERT_GT(tablas, 10);
    ui.eventosProcesados = 0;
    ReconstruyeIndices(RutaDatos);
    ASSERT_EQ(ui.progresos.size(), 1);
    const auto& p = ui.progresos[0];
    EXPECT_EQ(p.titulo, QString("Reindexando"));
    EXPECT_EQ(p.pasos, QList<int>{tablas});
    QList<int> pasos;
    for (int i = 1; i <= tablas; ++i)
        pasos << i;
    EXPECT_EQ(p.avance, pasos);
    EXPECT_TRUE(p.textos.contains(QStringLiteral("Reconstruyendo Índices...|ASIENTOS (%1 de %2)")
                                      .arg(db::tableFiles(RutaDatos).indexOf("ASIENTOS") + 1)
                                      .arg(tablas)));
    EXPECT_FALSE(p.cancelable);
    EXPECT_TRUE(p.cerrado);
    // Once per table, and more inside the journal's rebuild.
    EXPECT_GT(ui.eventosProcesados, tablas);
}

namespace {

void Asiento(int registro, const QDate& fecha, const QString& op, const QString& cerrado)
{
    AnoPrueba::fila("ASIENTOS", {{"REGISTRO", registro}, {"FECHAA", fecha}, {"OPERACION", op},
                                 {"CERRADO", cerrado}, {"DESCRIPCION", QString::number(registro)}});
}

} // namespace

// 5 (1 March), 2 (1 March) and 9 (2 January) become 3, 2 and 1; the opening
// entry 9 and the payment that cites it keep their link.
TEST(Mantenimiento, RenumeraAsientos)
{
    AnoPrueba ano;
    UiGuionada ui;
    Asiento(5, QDate(2013, 3, 1), "PCDOGPO", "9");
    Asiento(2, QDate(2013, 3, 1), "PCTEGRO", "77");
    Asiento(9, QDate(2013, 1, 2), "PCDOGAP", "9");
    RenumeraAsientos();
    // A bar of the rows moved, up and down again; no "Cancelar" (it writes).
    ASSERT_EQ(ui.progresos.size(), 1);
    EXPECT_EQ(ui.progresos[0].titulo, QString("Renumerando"));
    // 9 and 5 move (2 stays): up, then down.
    EXPECT_EQ(ui.progresos[0].pasos.last(), 4);
    EXPECT_EQ(ui.progresos[0].avance, (QList<int>{2, 4}));
    EXPECT_EQ(ui.progresos[0].textos.first(), QString("Renumerando Asientos...|"));
    EXPECT_EQ(ui.progresos[0].textos.last(), QString("Renumerando Asientos...|Numerando 2 de 2"));
    EXPECT_FALSE(ui.progresos[0].cancelable);
    EXPECT_TRUE(ui.progresos[0].cerrado);
    EXPECT_EQ(AnoPrueba::asiento(1, "DESCRIPCION"), "9");
    EXPECT_EQ(AnoPrueba::asiento(2, "DESCRIPCION"), "2");
    EXPECT_EQ(AnoPrueba::asiento(3, "DESCRIPCION"), "5");
    EXPECT_EQ(AnoPrueba::asiento(1, "CERRADO"), "1");
    EXPECT_EQ(AnoPrueba::asiento(3, "CERRADO"), "1");
    EXPECT_EQ(AnoPrueba::asiento(2, "CERRADO"), "");   // cited no entry: emptied
    EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), 3);
    EXPECT_FALSE(db::tableExists(RutaDatos, "ASIENTOSREN.DB"));
    // It says it is done, once the bar has gone, with the link it emptied.
    ASSERT_EQ(ui.vistos.size(), 1);
    EXPECT_EQ(ui.vistos[0].titulo, QString("Renumerar Asientos"));
    EXPECT_EQ(ui.vistos[0].texto, QString("Renumeración terminada: 3 asientos, numerados del 1 al 3.\n\n"
                                          "Un asiento citaba en CERRADO un asiento que no existe: "
                                          "se ha vaciado ese enlace."));
}

// A link to a number no entry has would cite whichever entry takes that
// number: it is emptied instead, and the renumbering says how many it found,
// also when no entry moves.
TEST(Mantenimiento, RenumeracionVaciaLosEnlacesHuerfanos)
{
    AnoPrueba ano;
    UiGuionada ui;
    Asiento(10, QDate(2013, 1, 10), "PCDOGAP", "10");
    Asiento(20, QDate(2013, 2, 1), "PCDOGPO", "10");
    Asiento(30, QDate(2013, 3, 1), "PCDOGPO", "2");    // no entry 2 until now
    Asiento(40, QDate(2013, 4, 1), "PCDOGPO", " 3");   // nor 3
    Asiento(50, QDate(2013, 5, 1), "PCTEGRO", "");
    EXPECT_EQ(RenumeraAsientos(), 2);
    EXPECT_EQ(AnoPrueba::asiento(1, "CERRADO"), "1");
    EXPECT_EQ(AnoPrueba::asiento(2, "CERRADO"), "1");
    EXPECT_EQ(AnoPrueba::asiento(3, "CERRADO"), "");
    EXPECT_EQ(AnoPrueba::asiento(4, "CERRADO"), "");
    EXPECT_EQ(ui.textosVistos(), QStringList{"Renumeración terminada: 5 asientos, numerados del 1 al 5.\n\n"
                                             "2 asientos citaban en CERRADO asientos que no existen: "
                                             "se han vaciado esos enlaces."});
    ui.vistos.clear();
    AnoPrueba::sql("UPDATE ASIENTOS SET CERRADO = '9' WHERE REGISTRO = 5");
    EXPECT_EQ(RenumeraAsientos(), 1);
    EXPECT_EQ(AnoPrueba::asiento(5, "CERRADO"), "");
    EXPECT_EQ(ui.textosVistos(), QStringList{"Renumeración terminada: 5 asientos, numerados del 1 al 5.\n\n"
                                             "Un asiento citaba en CERRADO un asiento que no existe: "
                                             "se ha vaciado ese enlace."});
    ui.vistos.clear();
    EXPECT_EQ(RenumeraAsientos(), 0);
    EXPECT_EQ(ui.textosVistos(), QStringList{"Renumeración terminada: 5 asientos, numerados del 1 al 5."});
    // One entry, and none: said in their own words.
    AnoPrueba::sql("DELETE FROM ASIENTOS WHERE REGISTRO > 1");
    ui.vistos.clear();
    RenumeraAsientos();
    EXPECT_EQ(ui.textosVistos(), QStringList{"Renumeración terminada: 1 asiento, con el número 1."});
    AnoPrueba::sql("DELETE FROM ASIENTOS");
    ui.vistos.clear();
    RenumeraAsientos();
    EXPECT_EQ(ui.textosVistos(), QStringList{"Renumeración terminada: no hay asientos que numerar."});
}

// A failure in the middle leaves the journal as it was; entries without a
// date come first.
TEST(Mantenimiento, RenumeracionFallidaNoCambiaNada)
{
    AnoPrueba ano;
    UiGuionada ui;
    Asiento(10, QDate(2013, 5, 1), "PCDOIAP", "10");
    Asiento(20, QDate(2013, 2, 1), "PCDOIRD", "10");
    Asiento(30, QDate(), "PCTEIRD", "");
    Asiento(40, QDate(2013, 1, 1), "PCTEGRO", "");
    db::closeAll();
    const auto antes = Huella(RutaDatos);
    PruebaRenumeracion = [](int fila) {
        if (fila == 2)
            throw db::IoError("fallo provocado");
    };
    EXPECT_THROW(RenumeraAsientos(), db::IoError);
    EXPECT_TRUE(ui.vistos.isEmpty());   // a failure is never told as done
    PruebaRenumeracion = nullptr;
    db::closeAll();
    EXPECT_EQ(Huella(RutaDatos), antes);
    EXPECT_EQ(AnoPrueba::asiento(10, "CERRADO"), "10");

    RenumeraAsientos();
    EXPECT_EQ(AnoPrueba::asiento(1, "DESCRIPCION"), "30");
    EXPECT_EQ(AnoPrueba::asiento(2, "DESCRIPCION"), "40");
    EXPECT_EQ(AnoPrueba::asiento(3, "DESCRIPCION"), "20");
    EXPECT_EQ(AnoPrueba::asiento(4, "DESCRIPCION"), "10");
    EXPECT_EQ(AnoPrueba::asiento(4, "CERRADO"), "4");
    EXPECT_EQ(AnoPrueba::asiento(3, "CERRADO"), "4");
}

namespace {

// Rows of a table file read with the engine itself, each value quoted with
// its type ("'2013-03-01'", "12", "NULL"), in the order of `orden`.
QStringList Filas(const QString& fichero, const QString& tabla, const QString& orden)
{
    QStringList filas;
    sqlite3* c = nullptr;
    if (sqlite3_open_v2(fichero.toUtf8().constData(), &c, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        db::detail::registerCollation(c);
        QStringList columnas;
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(c, ("PRAGMA table_info(\"" + tabla + "\")").toUtf8().constData(), -1, &s, nullptr);
        while (s && sqlite3_step(s) == SQLITE_ROW)
            columnas << "quote(\"" + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1))) + "\")";
        sqlite3_finalize(s);
        const QString sql = "SELECT " + columnas.join(" || '|' || ") + " FROM \"" + tabla + "\" ORDER BY " + orden;
        sqlite3_prepare_v2(c, sql.toUtf8().constData(), -1, &s, nullptr);
        while (s && sqlite3_step(s) == SQLITE_ROW)
            filas << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
    }
    sqlite3_close(c);
    return filas;
}

} // namespace

// A journal as years leave it: numbers with gaps and out of date order (one
// negative), many entries on one day, some without a date, descriptions as
// long as the field, and closed-budget links of every shape. After the
// renumbering every stored value is the one expected, computed here from the
// rows before: the rows in (date, number) order numbered from 1, a link that
// reads as a number following its entry or emptied when none has it, any
// other link as it was; the totals beside the journal unchanged.
TEST(Mantenimiento, RenumeracionFilaAFila)
{
    AnoPrueba ano;
    UiGuionada ui;
    const int n = 3000;
    std::vector<int> numeros;
    for (int i = 1; i <= 2 * n; ++i)
        numeros.push_back(i);
    unsigned long long x = 88172645463325252ull;
    const auto azar = [&x] { x ^= x << 13; x ^= x >> 7; x ^= x << 17; return x; };
    for (size_t i = numeros.size() - 1; i > 0; --i)
        std::swap(numeros[i], numeros[azar() % (i + 1)]);
    numeros.resize(size_t(n));
    numeros[17] = -7;
    int ancho = 0;
    for (const auto& f : db::tableFields(RutaDatos, "ASIENTOS"))
        if (f.name.compare("DESCRIPCION", Qt::CaseInsensitive) == 0)
            ancho = f.width;
    ASSERT_GT(ancho, 0);
    const QString largo = QString(QChar(0x00D1)).repeated(ancho);
    {
        db::Transaction t(RutaDatos);
        db::Query q(RutaDatos, QStringLiteral("INSERT INTO ASIENTOS (REGISTRO, OPERACION, FECHAA, DESCRIPCION, "
                                              "IMPORTEA, PARTIDA, CERRADO) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        const char* ops[] = {"PCTEGRO", "PCTEGPO", "PCDOGAP", "PCDOGPO", "NPGASTO"};
        for (int i = 0; i < n; ++i) {
            const long long citado = numeros[azar() % size_t(n)];
            const QString cerrados[] = {"", QString::number(citado), " " + QString::number(citado),
                                        "+" + QString::number(citado), "00" + QString::number(citado),
                                        QString::number(citado) + " ", "ABC", "99999", "-7", "0", "1,5"};
            q.clearBindings();
            q.addBind(numeros[size_t(i)]);
            q.addBind(QString::fromLatin1(ops[i % 5]));
            q.addBind(i % 37 == 0 ? db::Value(db::null) : db::Value(QDate(2013, 1, 1).addDays(int(azar() % 40))));
            q.addBind(i % 11 == 0 ? largo : QStringLiteral("ASIENTO %1").arg(numeros[size_t(i)]));
            q.addBind(QStringLiteral("%1,%2").arg(azar() % 100000).arg(azar() % 100, 2, 10, QChar('0')));
            q.addBind(QStringLiteral("G922100"));
            q.addBind(cerrados[azar() % 11]);
            q.exec();
        }
        t.commit();
    }
    db::closeAll();
    const QString fichero = RutaDatos + "ASIENTOS.DB";
    const QStringList antes = Filas(fichero, "ASIENTOS", "REGISTRO");
    const QStringList totales = Filas(fichero, "TOTALESPARTIDA", "1, 2");
    QStringList columnas;
    for (const auto& f : db::tableFields(RutaDatos, "ASIENTOS"))
        columnas << f.name.toUpper();
    const int cRegistro = int(columnas.indexOf("REGISTRO")), cCerrado = int(columnas.indexOf("CERRADO"));
    ASSERT_EQ(cRegistro, 0);
    ASSERT_GE(cCerrado, 0);
    ASSERT_EQ(antes.size(), n);

    // The new number of each old one, in (date, number) order.
    QHash<long long, long long> nuevo;
    QList<long long> orden;
    {
        db::Query q(RutaDatos, QStringLiteral("SELECT REGISTRO FROM ASIENTOS ORDER BY FECHAA, REGISTRO"));
        for (q.open(); !q.eof(); q.next())
            orden << q.asInteger(0);
    }
    for (qsizetype i = 0; i < orden.size(); ++i)
        nuevo.insert(orden[i], i + 1);
    QHash<long long, QStringList> porNumero;
    for (const QString& f : antes) {
        const QStringList v = f.split('|');
        porNumero.insert(v[cRegistro].toLongLong(), v);
    }
    QStringList esperadas;
    int huerfanos = 0;
    for (qsizetype i = 0; i < orden.size(); ++i) {
        QStringList v = porNumero.value(orden[i]);
        v[cRegistro] = QString::number(i + 1);
        QString cerrado = v[cCerrado];
        if (cerrado.startsWith('\'') && cerrado.size() > 2) {
            bool ok = false;
            const long long citado = cerrado.mid(1, cerrado.size() - 2).trimmed().toLongLong(&ok);
            if (ok) {
                huerfanos += nuevo.contains(citado) ? 0 : 1;
                cerrado = nuevo.contains(citado) ? "'" + QString::number(nuevo.value(citado)) + "'" : "''";
            }
        }
        v[cCerrado] = cerrado;
        esperadas << v.join('|');
    }
    ASSERT_GT(huerfanos, 10);

    EXPECT_EQ(RenumeraAsientos(), huerfanos);
    db::closeAll();
    const QStringList despues = Filas(fichero, "ASIENTOS", "REGISTRO");
    ASSERT_EQ(despues.size(), esperadas.size());
    for (qsizetype i = 0; i < despues.size(); ++i)
        ASSERT_EQ(despues[i], esperadas[i]) << "fila " << i + 1;
    EXPECT_EQ(Filas(fichero, "TOTALESPARTIDA", "1, 2"), totales);
    EXPECT_EQ(Directo(fichero, "PRAGMA integrity_check"), "ok");
}
