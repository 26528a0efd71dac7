// Backup and restore of a year, the import of version-1.xx archives and of
// archives whose tables are Paradox files, and a restore stopped halfway.
#include <gtest/gtest.h>

#include "common/ParadoxFixture.h"
#include "core/services/Pregunta.h"
#include "common/TestUtil.h"
#include "common/UiGuionada.h"
#include "core/shell/Arranque.h"
#include "core/services/Comandos.h"
#include "engine/Configuracion.h"
#include "backup/CopiaSeguridad.h"
#include "engine/Esquema.h"
#include "engine/Globales.h"
#include "core/services/Reloj.h"
#include "engine/TblUtils.h"
#include "core/shell/VentanaPrincipal.h"
#include "platform/db/Database.h"
#include "platform/db/Session.h"
#include "platform/db/Query.h"
#include "platform/sys/FileMask.h"
#include "platform/sys/Files.h"
#include "platform/values/Win1252.h"
#include "platform/zip/ZipArchive.h"

#include <QDateTime>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTime>
#include <QRandomGenerator>
#include <QThread>
#include <atomic>
#include <csignal>
#include <sqlite3.h>
#include <sys/mount.h>
#include <thread>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using db::Value;
using testutil::CampoPx;
using testutil::readFile;
using testutil::writeFile;

namespace {

// The name fills a 60-column field of the archive's comment. Its Ñ is one byte in Windows-1252 and
// two in UTF-8, so a wrong encoding would shift the columns behind it.
const QString kEntidad = QString::fromUtf8("AYUNTAMIENTO DE PEÑAFIEL");

using Carpeta = QMap<QString, QByteArray>;

// Gives each test its own copy of the program folder, a separate backup folder named in
// CONFIG.INI, and a scripted UI that records what is shown. The year is 2012 and today is 15 June
// 2012 unless a test changes them. RutaDatos, the entity and the hooks are globals of the process,
// so they are reset on both sides of a test.
class Copias : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared before the program path, entity and date are set, so nothing from an earlier
        // test is mixed into them.
        ReiniciaGlobales();
        programa = testutil::makeProgramFolder(tmp);
        PonRutaPrograma(programa);
        PonEntidad(kEntidad, QStringLiteral("P4700000A"), QStringLiteral("VALLADOLID"), QStringLiteral("CASTILLA Y LEÓN"));
        EstableceHoy(QDate(2012, 6, 15));
        // The dialog refuses to prepare without a PathCopias, so this has to be in place before a
        // test calls ejecuta().
        writeFile(programa + "CONFIG.INI", ("[Datos]\r\nPathCopias=" + copias.path() + "\r\n").toUtf8());
        preparaAnio(QStringLiteral("2012"));
    }
    void TearDown() override
    {
        // A test that fails an ASSERT returns at once and may leave its hook set; cleared here, it
        // cannot fire in the next test. The databases are closed while the temporary folders still
        // exist, since the members are destroyed after TearDown.
        PruebaRestauracion = nullptr;
        ServicioConvierteCerradosPendientes() = nullptr;
        db::closeAll();
        EstableceHoy(QDate());
        ReiniciaGlobales();
    }

    // Makes `anio` the current year: RutaDatos is read after PonEjercicio has run, and
    // CompruebaTablas then fills the new folder with the year's tables. The import test calls it a
    // second time to work in 2010.
    void preparaAnio(const QString& anio)
    {
        db::closeAll();
        PonEjercicio(anio);
        QDir().mkpath(RutaDatos);
        CompruebaTablas();
        writeFile(RutaDatos + "DATOS.INI", "[Datos]\r\nAlcalde=SR. ALCALDE\r\nIVA2=7\r\n");
    }

    // Posts one entry through the program's own query layer. The amount is text with a decimal
    // comma, such as "-0,01", and the description holds letters outside ASCII, so a round trip
    // also covers the encoding.
    static void apunte(int registro, const QString& operacion, const QString& importe, const QDate& fecha)
    {
        db::Query q(RutaDatos, "INSERT INTO ASIENTOS (REGISTRO, OPERACION, DESCRIPCION, FECHAA, IMPORTEA) "
                               "VALUES (?, ?, ?, ?, ?)");
        q.addBind(registro);
        q.addBind(operacion);
        q.addBind(QString::fromUtf8("Pago nº %1 a PEÑA").arg(registro));
        q.addBind(fecha);
        q.addBind(importe);
        q.exec();
    }
    // The first column of the first row as text. A query without rows gives a null string, which
    // compares equal to "", so that result cannot be told from an empty value.
    static QString valor(const QString& sql)
    {
        db::Query q(RutaDatos, sql);
        q.open();
        return q.eof() ? QString() : q.asString(0);
    }

    // Every file of the year folder that a backup carries: name and digest.
    static Carpeta contenido(const QString& carpeta = RutaDatos)
    {
        // Closed first, so that the digests are taken from files no connection of ours still
        // holds. Comparing two of these maps compares names and contents at once. Files outside
        // the three masks do not appear, which is why the tests look for NUEVO.TXT by name.
        db::closeAll();
        Carpeta c;
        for (const QString& n : Files::list(carpeta))
            for (const char* m : {"*.DB", "*.DAT", "*.INI"})
                if (matchesMask(QLatin1String(m), n) && QFileInfo(carpeta + n).isFile())
                    c[n] = QCryptographicHash::hash(readFile(carpeta + n), QCryptographicHash::Sha1).toHex();
        return c;
    }
    // The next start of the program on this installation.
    void arranca()
    {
        // The connections of the test are dropped so that the start finds the folder as a new
        // process would, and can rename or remove it.
        db::closeAll();
        OpcionesDeArranque().rutaPrograma = programa;
        {
            // Principal points to a local, so it is cleared before the window is destroyed. The
            // inner block ends the window's life before the start options are cleared.
            TPrincipal v;
            Principal = &v;
            v.Inicia();
            Principal = nullptr;
        }
        OpcionesDeArranque().rutaPrograma.clear();
    }
    // The working folders that should be gone once a task ends. makeProgramFolder creates _BACKUP_
    // itself, so an empty list also means that this folder has been removed since.
    static QStringList restos(const QString& programa)
    {
        QStringList l;
        for (const QString& n : Files::subfolders(programa))
            if (n.contains(".restore-") || n == "_BACKUP_")
                l << n;
        return l;
    }

    // Runs the dialog's task as "Comenzar" does; the result code, and in
    // `etiquetas` what its two lines read behind the closing message.
    int ejecuta(int modo, QStringList* etiquetas = nullptr)
    {
        // Modo 1 makes a backup and 2 restores one. The window is not shown: the button's handler
        // is called directly and the result read when it returns.
        TBackup f;
        f.Modo = modo;
        // 99 marks a dialog that could not be prepared, so a bad set-up does not pass for a result
        // of the task.
        if (!f.Prepara())
            return 99;
        f.BtnAceptarClick();
        // Copied while the dialog is alive; its labels go with it at the end of the function.
        if (etiquetas)
            *etiquetas = {f.Msg1->text(), f.Msg2->text()};
        return f.Resultado;
    }

    // An archive in the backup folder with the given comment and entries.
    QString archivo(const QString& nombre, const QString& comentario, const QList<QPair<QString, QByteArray>>& entradas)
    {
        // The bytes are stored under plain numbers (0, 1, ...) and the entry's name is given to
        // addFile alone. So an archive can hold "../x" or "/etc/x" without the test writing to
        // such a path.
        testutil::TempFolder fuente;
        ZipArchive z;
        // EXPECT and not ASSERT: the function returns a value, and ASSERT can only be used where a
        // bare return is allowed.
        EXPECT_TRUE(z.create(copias.path() + nombre));
        // Windows-1252 keeps one byte per character, which the fixed columns of the comment count
        // on.
        z.setComment(Win1252::codifica(comentario));
        int i = 0;
        for (const auto& [n, datos] : entradas) {
            const QString f = fuente.file(QString::number(i++));
            writeFile(f, datos);
            EXPECT_TRUE(z.addFile(f, n));
        }
        EXPECT_TRUE(z.commit()) << z.errorString().toStdString();
        return copias.path() + nombre;
    }

    // Two folders, so that archives lie outside the program folder whose subfolders are checked
    // for leftovers. `ui` is declared last and is therefore destroyed first, putting the earlier
    // service back.
    testutil::TempFolder tmp, copias;
    QString programa;
    UiGuionada ui;
};

} // namespace

// Backs up the year, then adds a row, deletes another, rewrites the settings and adds a file, and
// restores. The digests must come out as before the backup, and what was added since must be gone.
TEST_F(Copias, BackupAndRestoreRoundTripTheYearByteForByte)
{
    apunte(1, "PCTEG", "1234,56", QDate(2012, 1, 31));
    apunte(2, "NPI", "-0,01", QDate(2012, 12, 31));
    // The size is given because a NUL would end a plain C string: 6 + 2 + 7 bytes of markup, the
    // NUL, the \1 and the literal's own closing NUL make 18.
    writeFile(RutaDatos + "Portada.dat", QByteArray("<html>\xc3\xb1</html>\0\1", 18));
    writeFile(RutaDatos + "ASIENTOS.PX", "old index");      // never carried
    // Taken before MCTOSCO_N.DB is written, whose name matches "*.DB": the restored year must
    // equal this map, so the work file may not come back.
    const Carpeta antes = contenido();
    ASSERT_TRUE(antes.contains("ASIENTOS.DB"));
    ASSERT_TRUE(antes.contains("DATOS.INI"));
    // A ledger's work file left by a fill that was cut short: not the year's.
    writeFile(RutaDatos + "MCTOSCO_N.DB", "half a fill");

    const QTime desde = QTime::currentTime();
    EXPECT_EQ(ejecuta(1), CopiaCorrecta);
    EXPECT_EQ(ui.vistos.last().texto, "Creación de Copia finalizada correctamente.");
    EXPECT_EQ(ui.vistos.last().tipo, TipoInformacion);
    // Hidden files are listed too, so a partial archive left under another name would show.
    EXPECT_EQ(QDir(copias.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"2012.kx2bkp"});
    EXPECT_TRUE(restos(programa).isEmpty());   // the temporary folder goes with the dialog

    // The comment: entity, year, time and version in their columns, 8-bit.
    ZipArchive z;
    ASSERT_TRUE(z.open(copias.file("2012.kx2bkp")));
    const QByteArray bruto = z.comment();
    // The columns are 60 for the entity, 4 for the year, 11 for the date with its dash, 5 for the
    // time and 25 for the version: 105 in all. Being bytes, they would not add up if the Ñ took
    // two.
    ASSERT_EQ(bruto.size(), 105);
    const QString c = Win1252::decodifica(bruto);
    EXPECT_EQ(c.left(60), kEntidad.leftJustified(60));
    EXPECT_EQ(c.mid(60, 4), "2012");
    EXPECT_EQ(c.mid(64, 11), "15/06/2012-");
    const QTime hora = QTime::fromString(c.mid(75, 5), "hh:mm");
    ASSERT_TRUE(hora.isValid());
    // The comment holds hours and minutes, so up to 59 seconds are cut off; two minutes also leave
    // room for the backup's own run time.
    EXPECT_LE(qAbs(hora.secsTo(desde)), 120);
    EXPECT_EQ(c.mid(80), "Brisel 2010. Ver: 2.0.0.1");
    QStringList nombres;
    // The names are gathered to show what a backup leaves out: the old index and the unfinished
    // work file, though both lay in the year folder.
    for (const auto& e : z.entries())
        nombres << e.name;
    EXPECT_FALSE(nombres.contains("ASIENTOS.PX"));
    EXPECT_FALSE(nombres.contains("MCTOSCO_N.DB"));
    z.close();

    // Something changes after the backup...
    apunte(3, "PCTEI", "5", QDate(2012, 7, 1));
    db::Query(RutaDatos, "DELETE FROM ASIENTOS WHERE REGISTRO = 1").exec();
    writeFile(RutaDatos + "DATOS.INI", "[Datos]\r\nAlcalde=OTRO\r\n");
    writeFile(RutaDatos + "NUEVO.TXT", "after the backup");

    // ...and the restore brings back the earlier state exactly.
    QStringList etiquetas;
    // No answer is queued, so the scripted UI takes the default for a question without "Sí", mrOk,
    // and the restore goes on.
    EXPECT_EQ(ejecuta(2, &etiquetas), CopiaCorrecta);
    // Behind the closing message the window says it is done, not that
    // nothing has changed yet.
    EXPECT_EQ(etiquetas, (QStringList{"Restauración de Copia finalizada correctamente.", "Ejercicio 2012 restaurado."}));
    ASSERT_GE(ui.vistos.size(), 2);
    // The last message is the result and the one before it the question; hence the check that at
    // least two were shown.
    const MensajeVisto pregunta = ui.vistos[ui.vistos.size() - 2];
    EXPECT_TRUE(pregunta.texto.startsWith("Copia creada el 15/06/2012 a las ")) << pregunta.texto.toStdString();
    // The question tells what has been done so far: nothing changed yet.
    EXPECT_TRUE(pregunta.texto.endsWith("\r\npor Mersano Brisel 2010. Ver: 2.0.0.1\r\n"
                                        "La copia se ha leído y comprobado; aún no se ha cambiado nada.\r\n"
                                        "¿Desea continuar con la restauración?"))
        << pregunta.texto.toStdString();
    EXPECT_EQ(pregunta.tipo, TipoConfirmacion);
    EXPECT_EQ(pregunta.botones, BotonAceptar | BotonCancelar | BotonNoPorDefecto);   // Enter never overwrites
    EXPECT_EQ(ui.vistos.last().texto, "Restauración de Copia finalizada correctamente.");
    const Carpeta despues = contenido();
    // The names are compared first, then the digests one by one, so that a failure tells which
    // file differs.
    EXPECT_EQ(despues.keys(), antes.keys());
    for (auto it = antes.begin(); it != antes.end(); ++it)
        EXPECT_EQ(despues.value(it.key()), it.value()) << it.key().toStdString();
    // Checked by name, as contenido() does not look at .TXT files. That it is gone shows that the
    // folder was replaced and not just written over.
    EXPECT_FALSE(QFileInfo::exists(RutaDatos + "NUEVO.TXT"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ASIENTOS"), "2");
    EXPECT_EQ(valor("SELECT IMPORTEA FROM ASIENTOS WHERE REGISTRO = 1"), "1234,56");
    EXPECT_TRUE(restos(programa).isEmpty());
}

// Runs one restore per bad archive and expects its own code and message, with the year folder the
// same before and after.
TEST_F(Copias, RefusalsLeaveTheYearFolderUntouched)
{
    apunte(1, "PCTEG", "10", QDate(2012, 2, 1));
    ASSERT_EQ(ejecuta(1), CopiaCorrecta);
    const QByteArray bueno = readFile(copias.file("2012.kx2bkp"));
    // Taken while the entity is still kEntidad, for the first case changes it. Archives built by
    // hand with this comment pass the check of whose they are, so they are refused for their
    // entries.
    const QString comentario = ComentarioCopia();
    writeFile(RutaDatos + "NUEVO.TXT", "state to keep");
    // The year moves on after the backup; a restore that went through by mistake would lose this
    // file and the second entry.
    apunte(2, "PCTEG", "20", QDate(2012, 2, 2));

    struct Caso {
        const char* nombre;
        std::function<void()> prepara;
        std::deque<int> respuestas;
        int codigo;
        const char* mensaje;
    };
    const auto pon = [&](const QByteArray& datos) { writeFile(copias.file("2012.kx2bkp"), datos); };
    // The cases cover whose archive it is, the user's "no", a cut or absent file, and entries with
    // names no backup makes. `prepara` touches the backup folder and the entity, not the year.
    const QList<Caso> casos = {
        {"other entity", [&] { pon(bueno); PonEntidad("AYUNTAMIENTO DE OTRO", "", "", ""); }, {}, CopiaOtraEntidad,
         "Restauración de Copia. La copia pertenece a otra entidad."},
        {"other year",
         [&] {
             // Columns 60 to 63 hold the year, so this turns "2012" into "2011" and leaves the
             // other columns in their places.
             QString c = comentario;
             c.replace(60, 4, "2011");
             archivo("2012.kx2bkp", c, {{"ASIENTOS.DB", "x"}});
         },
         {}, CopiaOtroEjercicio, "Restauración de Copia. La copia no es del ejercicio esperado."},
        {"cancelled", [&] { pon(bueno); }, {mrCancel}, CopiaCancelada, "Restauración de Copia cancelada por el usuario."},
        {"truncated", [&] { pon(bueno.left(bueno.size() / 2)); }, {}, CopiaCorrupta,
         "Restauración de Copia. Corrupción en el fichero."},
        {"missing", [&] { QFile::remove(copias.file("2012.kx2bkp")); }, {}, CopiaSinAcceso,
         "Restauración de Copia. No se puede acceder al fichero de copia."},
        {"parent entry", [&] { archivo("2012.kx2bkp", comentario, {{"ASIENTOS.DB", "x"}, {"../x", "evil"}}); }, {},
         CopiaCorrupta, "Restauración de Copia. Corrupción en el fichero."},
        {"absolute entry", [&] { archivo("2012.kx2bkp", comentario, {{"/etc/x", "evil"}}); }, {}, CopiaCorrupta,
         "Restauración de Copia. Corrupción en el fichero."},
        {"kind never made", [&] { archivo("2012.kx2bkp", comentario, {{"DATOS.INI", "x"}, {"run.sh", "evil"}}); }, {},
         CopiaCorrupta, "Restauración de Copia. Corrupción en el fichero."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Undoes the first case, which left another entity set.
        PonEntidad(kEntidad, "", "", "");
        const Carpeta antes = contenido();
        c.prepara();
        // Assigned and not appended, so an answer that an earlier case did not use is not taken
        // for this one.
        ui.respuestas = c.respuestas;
        EXPECT_EQ(ejecuta(2), c.codigo);
        // The fixed message first; below it, what it cannot say.
        EXPECT_EQ(ui.vistos.last().texto.section("\r\n\r\n", 0, 0), QString::fromUtf8(c.mensaje));
        // The advice to try another copy belongs to refusals; a restore the user cancelled closes
        // without it.
        EXPECT_EQ(ui.vistos.last().texto.endsWith("El ejercicio 2012 no se ha modificado: puede restaurar otra copia."),
                  c.codigo != CopiaCancelada);
        if (c.codigo == CopiaSinAcceso)
            EXPECT_TRUE(ui.vistos.last().texto.contains("2012.kx2bkp")) << ui.vistos.last().texto.toStdString();
        EXPECT_EQ(contenido(), antes);
        EXPECT_TRUE(QFileInfo::exists(RutaDatos + "NUEVO.TXT"));
        // Where "../x" would land if it were followed out of a folder directly under the program
        // folder.
        EXPECT_FALSE(QFileInfo::exists(programa + "x"));
        EXPECT_FALSE(QFileInfo::exists(programa + "_BACKUP_/../x"));
        EXPECT_TRUE(restos(programa).isEmpty());
    }
}

// Makes the restore fail at three points: while extracting, at the table check of the new folder,
// and by an exception just after that folder is put in place. Each time the old year must be back,
// complete.
TEST_F(Copias, ARestoreFailingMidwayPutsTheOldYearBack)
{
    apunte(1, "PCTEG", "10", QDate(2012, 2, 1));
    // 2 << 20 is 2 MB, twice what the first case lets a file reach, so extracting this document is
    // what fails there.
    writeFile(RutaDatos + "MemoriaExplicativa.dat", QByteArray(2 << 20, 'g'));
    ASSERT_EQ(ejecuta(1), CopiaCorrecta);
    const QByteArray bueno = readFile(copias.file("2012.kx2bkp"));
    apunte(2, "PCTEG", "20", QDate(2012, 2, 2));
    writeFile(RutaDatos + "NUEVO.TXT", "state to keep");

    // A journal whose rows break its key: found by the table check, after
    // the new folder is in place.
    testutil::TempFolder otro;
    {
        // Without the key and the indexes the table takes two rows with REGISTRO 7, which the real
        // schema forbids.
        db::TableSchema s = EsquemaTabla("ASIENTOS.DB");
        s.primaryKey = {};
        s.indexes = {};
        db::createTable(otro.path(), s);
        db::Query q(otro.path(), "INSERT INTO ASIENTOS (REGISTRO, OPERACION) VALUES (7, 'A'), (7, 'B')");
        q.exec();
        // Closed before the file is read below, so that its bytes hold both rows.
        db::closeAll();
    }
    const QByteArray roto = readFile(otro.file("ASIENTOS.DB"));

    struct Caso {
        const char* nombre;
        // `deshaz` runs straight after the restore and before the checks, which themselves read
        // and open files and should not work under the limit or the hook.
        std::function<void()> prepara, deshaz;
    };
    rlimit previo{};
    getrlimit(RLIMIT_FSIZE, &previo);
    const QList<Caso> casos = {
        {"disk full while extracting",
         [&] {
             // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored,
             // it turns into a failed write, as on a full disk.
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit r = previo;
             // Just the soft limit is lowered; the hard one stays, so the process may raise it
             // again without privileges.
             r.rlim_cur = 1 << 20;   // no file beyond 1 MB can be written
             setrlimit(RLIMIT_FSIZE, &r);
         },
         [&] { setrlimit(RLIMIT_FSIZE, &previo); }},
        {"table check fails on the new folder",
         [&] {
             // The other tables are added in good order, so the archive is complete and the broken
             // journal is the one thing left to stop it.
             QList<QPair<QString, QByteArray>> entradas{{"ASIENTOS.DB", roto}, {"DATOS.INI", "[Datos]\r\n"}};
             db::closeAll();
             for (const QString& t : TablasEjercicio())
                 if (t != "ASIENTOS.DB")
                     entradas.append({t, readFile(RutaDatos + t)});
             archivo("2012.kx2bkp", ComentarioCopia(), entradas);
         },
         [] {}},
        {"stop before the check",
         [&] {
             // The hook is called with the name of each step. At "colocada" the new year folder
             // already stands in place, so the exception forces the restore to swap the folders
             // back.
             PruebaRestauracion = [](const QString& p) {
                 if (p == "colocada")
                     throw std::runtime_error("disk gone");
             };
         },
         [] { PruebaRestauracion = nullptr; }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Written anew for each case, because the second one puts its own archive there.
        writeFile(copias.file("2012.kx2bkp"), bueno);
        const Carpeta antes = contenido();
        c.prepara();
        const int r = ejecuta(2);
        c.deshaz();
        EXPECT_EQ(r, CopiaImposible);
        EXPECT_EQ(ui.vistos.last().texto.section("\r\n\r\n", 0, 0), "Restauración de Copia. Imposible realizar la tarea.");
        EXPECT_EQ(contenido(), antes);
        EXPECT_TRUE(QFileInfo::exists(RutaDatos + "NUEVO.TXT"));
        // The archive holds one entry and the year two, so a count of 2 tells the old year from
        // the restored one.
        EXPECT_EQ(valor("SELECT COUNT(*) FROM ASIENTOS"), "2");
        EXPECT_TRUE(restos(programa).isEmpty());
    }
}

// An archive that lacks a table every year has, or holds what no year's
// file is (by name or by size), is refused whole before anything is
// extracted into the year: the message names them, the year keeps its rows.
// Each restore runs in a child with its files bounded and a time limit.
TEST_F(Copias, AnArchiveWithoutTheYearsTablesOrWithForeignFilesIsRefusedWhole)
{
    // Six entries make the year recognisable: after each refusal the count must still be 6.
    for (int i = 1; i <= 6; ++i)
        apunte(i, "PCTEG", "10", QDate(2012, 2, i));
    writeFile(RutaDatos + "Portada.dat", "<html>portada</html>");
    db::closeAll();
    QList<QPair<QString, QByteArray>> anio;
    // The entries a complete archive would have, kept in memory so that the cases can leave some
    // out.
    for (const QString& n : QDir(RutaDatos).entryList(QDir::Files))
        if (n.endsWith(".DB") || n == "DATOS.INI" || n == "Portada.dat")
            anio.append({n, readFile(RutaDatos + n)});
    // The year's entries without the named ones; an empty list gives them all.
    const auto sin = [&](const QStringList& quita) {
        QList<QPair<QString, QByteArray>> l;
        for (const auto& e : anio)
            if (!quita.contains(e.first))
                l << e;
        return l;
    };
    QStringList todas;
    for (const QString& t : TablasEjercicio())
        todas << t;
    // The tables to leave out. Through sin() this keeps TERCEROS and BANCOS, along with the
    // settings and Portada.dat.
    QStringList menosDos = todas;
    menosDos.removeAll("TERCEROS.DB");
    menosDos.removeAll("BANCOS.DB");
    // A sparse file: 200 MB of zeros that cost neither disk nor time to write.
    testutil::TempFolder grande;
    const QString bomba = grande.file("BOMB.DAT");
    {
        QFile f(bomba);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(200LL << 20));
    }
    // `dice` holds fragments the message must contain, so the tests fix which tables or files are
    // named without repeating the full text.
    struct Caso {
        const char* nombre;
        std::function<void()> pon;
        QStringList dice;
    };
    const QString comentario = ComentarioCopia();
    const QList<Caso> casos = {
        {"only the settings", [&] { archivo("2012.kx2bkp", comentario, {{"DATOS.INI", readFile(RutaDatos + "DATOS.INI")}}); },
         {"faltan tablas", "ASIENTOS, ", "VALORES"}},
        {"the settings and two tables", [&] { archivo("2012.kx2bkp", comentario, sin(menosDos)); },
         {"faltan tablas", "ASIENTOS", "PRESUPUESTOG"}},
        {"every table but the journal", [&] { archivo("2012.kx2bkp", comentario, sin({"ASIENTOS.DB"})); },
         {"faltan tablas que todo ejercicio tiene: ASIENTOS."}},
        {"every table but the banks", [&] { archivo("2012.kx2bkp", comentario, sin({"BANCOS.DB"})); },
         {"faltan tablas que todo ejercicio tiene: BANCOS."}},
        {"a 200 MB file of no year",
         [&] {
             // Built here and not with archivo(), because that takes contents in memory; this way
             // the large file goes in straight from the disk.
             ZipArchive z;
             ASSERT_TRUE(z.create(copias.file("2012.kx2bkp")));
             z.setComment(Win1252::codifica(comentario));
             testutil::TempFolder f;
             for (const auto& [n, d] : anio) {
                 writeFile(f.file(n), d);
                 ASSERT_TRUE(z.addFile(f.file(n), n));
             }
             ASSERT_TRUE(z.addFile(bomba, "BOMB.DAT"));
             ASSERT_TRUE(z.commit()) << z.errorString().toStdString();
         },
         {"no son de un ejercicio", "BOMB.DAT"}},
        {"a document larger than any the editor opens",
         [&] {
             // 17 << 20 bytes is the "17,0 MB" of the message, counted in units of 2^20. The good
             // Portada.dat is taken out first, so its name is not in the archive twice.
             QList<QPair<QString, QByteArray>> l = sin({"Portada.dat"});
             l.append({"Portada.dat", QByteArray(17 << 20, ' ')});
             archivo("2012.kx2bkp", comentario, l);
         },
         {"lo exceden", "Portada.dat (17,0 MB)"}},
        {"a settings file of another name", [&] { archivo("2012.kx2bkp", comentario, sin({}) << qMakePair(QString("CONFIG.INI"), QByteArray("[Datos]\r\n"))); },
         {"no son de un ejercicio", "CONFIG.INI"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        c.pon();
        const Carpeta antes = contenido();
        // What the child records in `ui` stays in the child's memory, so its last message comes
        // back through a file here.
        testutil::TempFolder salida;
        // contenido() has just closed the databases, which matters: an SQLite connection must not
        // be carried across a fork. The limits set below bind the child alone.
        const pid_t hijo = fork();
        ASSERT_GE(hijo, 0);
        if (hijo == 0) {
            // If the restore hangs, SIGALRM ends the child after two minutes; WIFEXITED is then
            // false and the case fails.
            alarm(120);
            std::signal(SIGXFSZ, SIG_IGN);
            // 64 MB lies well above the year's own files and below the 200 MB entry, so a restore
            // that began to write that entry out would fail and not fill the disk.
            rlimit r{64 << 20, 64 << 20};   // nothing it writes may pass 64 MB
            setrlimit(RLIMIT_FSIZE, &r);
            const int codigo = ejecuta(2);
            writeFile(salida.file("mensaje"), ui.vistos.isEmpty() ? QByteArray() : ui.vistos.last().texto.toUtf8());
            // _exit skips the destructors, which would delete the temporary folders the parent
            // still uses. The expected code becomes 0; another one is moved up by 10, so 99 is
            // seen as 109 in the status.
            _exit(codigo == CopiaCorrupta ? 0 : 10 + codigo);
        }
        int estado = 0;
        ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
        EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << "status " << estado;
        const QString mensaje = QString::fromUtf8(readFile(salida.file("mensaje")));
        EXPECT_TRUE(mensaje.startsWith("Restauración de Copia. Corrupción en el fichero.")) << mensaje.toStdString();
        for (const QString& d : c.dice)
            EXPECT_TRUE(mensaje.contains(d)) << d.toStdString() << " not in: " << mensaje.toStdString();
        EXPECT_TRUE(mensaje.endsWith("El ejercicio 2012 no se ha modificado: puede restaurar otra copia."));
        EXPECT_EQ(contenido(), antes);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM ASIENTOS"), "6");
        EXPECT_FALSE(QFileInfo::exists(programa + "_BACKUP_/2012/BOMB.DAT"));
    }
    // The whole year restores as ever.
    archivo("2012.kx2bkp", comentario, anio);
    // The same entries and comment as in the cases, with nothing missing or added: shows that the
    // refusals came from the changes made to them.
    EXPECT_EQ(ejecuta(2), CopiaCorrecta) << ui.vistos.last().texto.toStdString();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ASIENTOS"), "6");
}

// A year archive of the Paradox-based version: its tables are Paradox files.
TEST_F(Copias, AParadoxYearArchiveRestoresIntoOurTables)
{
    testutil::TempFolder px;
    // A part of the journal's columns, in Paradox types. AFECTADO is among those left out, and the
    // restored table must have it all the same.
    const std::vector<CampoPx> asientos = {{"REGISTRO", pxfLong, 0},    {"PARTIDA", pxfAlpha, 7},
                                           {"OPERACION", pxfAlpha, 8},  {"DESCRIPCION", pxfAlpha, 105},
                                           {"FECHAA", pxfDate, 0},      {"IMPORTEA", pxfCurrency, 0},
                                           {"FECHAB", pxfDate, 0},      {"IMPORTEB", pxfNumber, 0},
                                           {"TIPOIVA", pxfAlpha, 12},   {"TERCERO", pxfAlpha, 10}};
    std::vector<std::vector<Value>> filas;
    // Row 7 is dated 8 January and holds 1000.07, which must come back as 100007 cents. The dates
    // stay within 2012, for i does not pass 300.
    for (int i = 1; i <= 300; ++i)
        filas.push_back({i, "G122100", "PCTEG", QString::fromUtf8("Factura nº %1 de PEÑALBA").arg(i),
                         QDate(2012, 1, 1).addDays(i % 366), 1000.0 + i / 100.0, db::null, 0.0, "7",
                         QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0'))});
    // The edge row: empty texts, a negative cent, a large amount with decimals, nulls, and the
    // last day of the year.
    filas.push_back({301, "", "NPI", "", QDate(2012, 12, 31), -0.01, QDate(2012, 12, 30), 99999999.99, db::null, db::null});
    ASSERT_TRUE(testutil::escribeParadox(px.file("ASIENTOS.DB"), asientos, filas));
    ASSERT_TRUE(testutil::escribeParadox(px.file("TERCEROS.DB"),
                                         {{"CODIGO", pxfAlpha, 10}, {"NOMBRE", pxfAlpha, 100}, {"INGRESOS", pxfCurrency, 0}},
                                         {{"0000000001", QString::fromUtf8("MUÑOZ GÓMEZ, JOSÉ"), 12.5}}));
    // A table the registry does not know keeps its own columns.
    ASSERT_TRUE(testutil::escribeParadox(px.file("LISTADO1.DB"), {{"TEXTO", pxfAlpha, 20}, {"CUANTO", pxfNumber, 0}},
                                         {{"uno", 1.25}}));
    // This archive lacks tables that every year has and is still to be accepted, unlike one made
    // of our own tables. The settings are encoded in Windows-1252, which the JOSÉ MUÑOZ check
    // relies on.
    archivo("2012.kx2bkp", ComentarioCopia(),
            {{"ASIENTOS.DB", readFile(px.file("ASIENTOS.DB"))},
             {"TERCEROS.DB", readFile(px.file("TERCEROS.DB"))},
             {"LISTADO1.DB", readFile(px.file("LISTADO1.DB"))},
             {"DATOS.INI", Win1252::codifica(QString::fromUtf8("[Datos]\r\nAlcalde=D. JOSÉ MUÑOZ\r\n"))}});

    ASSERT_EQ(ejecuta(2), CopiaCorrecta) << ui.textosVistos().join("|").toStdString();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ASIENTOS"), "301");
    db::Query q(RutaDatos, "SELECT REGISTRO, PARTIDA, OPERACION, DESCRIPCION, FECHAA, IMPORTEA, FECHAB, IMPORTEB, "
                           "TIPOIVA, TERCERO, AFECTADO FROM ASIENTOS ORDER BY REGISTRO");
    int i = 0;
    for (q.open(); !q.eof(); q.next()) {
        ++i;
        // Stops at the first wrong number: once a row is missing or doubled, the comparisons after
        // it would mean nothing.
        ASSERT_EQ(q.asInteger(0), i);
        if (i <= 300) {
            EXPECT_EQ(q.asString(3), QString::fromUtf8("Factura nº %1 de PEÑALBA").arg(i));
            EXPECT_EQ(q.asDate(4), QDate(2012, 1, 1).addDays(i % 366));
            // Compared as whole cents, so a double that was cut off instead of rounded on its way
            // in would show.
            EXPECT_EQ(q.asImporte(5), Importe::desdeCentimos(100000 + i));
            // A null date stays null, while the amount written as 0.0 reads "0": the two are kept
            // apart.
            EXPECT_TRUE(q.isNull(6));
            EXPECT_EQ(q.asString(7), "0");
            EXPECT_EQ(q.asString(8), "7");
            EXPECT_EQ(q.asString(9), QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0')));
        } else {
            EXPECT_EQ(q.asString(1), "");
            EXPECT_EQ(q.asString(5), "-0,01");
            EXPECT_EQ(q.asDate(6), QDate(2012, 12, 30));
            EXPECT_EQ(q.asString(7), "99999999,99");
            EXPECT_EQ(q.asString(8), "");
        }
        // AFECTADO was not in the Paradox table; it reads as empty.
        EXPECT_EQ(q.asString(10), "");
    }
    EXPECT_EQ(i, 301);
    EXPECT_EQ(valor("SELECT NOMBRE FROM TERCEROS"), QString::fromUtf8("MUÑOZ GÓMEZ, JOSÉ"));
    EXPECT_EQ(valor("SELECT INGRESOS FROM TERCEROS"), "12,5");
    // The joined text shows how the number is stored: 1.25 has become text with a decimal comma,
    // in a table outside the registry too.
    EXPECT_EQ(valor("SELECT TEXTO || '|' || CUANTO FROM LISTADO1"), "uno|1,25");
    // Tables the archive lacked come from their templates; the settings read as written.
    EXPECT_TRUE(db::tableExists(RutaDatos, "PRESUPUESTOG.DB"));
    TPreferenciasDatos p;
    // Alcalde is filled by this call from the restored DATOS.INI.
    LeeDatosEjercicio(p);
    EXPECT_EQ(Alcalde, QString::fromUtf8("D. JOSÉ MUÑOZ"));
    // The conversion may not leave its hidden files in the year folder.
    for (const QString& n : QDir(RutaDatos).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(n.startsWith(".paradox-")) << n.toStdString();
}

// A Paradox table of the archive that fails its check stops the restore
// with its name; the year stays as it was. Bytes of a good table edited.
TEST_F(Copias, ADamagedParadoxTableStopsTheRestoreNamingIt)
{
    // One entry in the year against fifty in the archive, so the final count tells which of the
    // two is in place.
    apunte(1, "PCTEG", "10", QDate(2012, 2, 1));
    writeFile(RutaDatos + "NUEVO.TXT", "state to keep");
    testutil::TempFolder px;
    const std::vector<CampoPx> campos = {{"REGISTRO", pxfLong, 0}, {"FECHAA", pxfDate, 0}, {"IMPORTEA", pxfCurrency, 0}};
    std::vector<std::vector<Value>> filas;
    for (int i = 1; i <= 50; ++i)
        filas.push_back({i, QDate(2012, 3, 1), 10.0 * i});
    ASSERT_TRUE(testutil::escribeParadox(px.file("ASIENTOS.DB"), campos, filas));
    ASSERT_TRUE(testutil::escribeParadox(px.file("TERCEROS.DB"), {{"CODIGO", pxfAlpha, 10}}, {{"0000000001"}}));
    const QByteArray bueno = readFile(px.file("ASIENTOS.DB"));
    // Both come from the header of the good file: the record size, whose low byte is enough for 4
    // + 4 + 8 = 16 bytes, and the header's own size, low byte first.
    const int registro = uchar(bueno[0]), cabecera = uchar(bueno[2]) | uchar(bueno[3]) << 8;
    // Each case edits a few bytes of an otherwise good table. The second claims 200 records where
    // 50 were written.
    struct Caso {
        const char* nombre;
        std::function<void(QByteArray&)> cambia;
    } casos[] = {
        // pxlib would copy the 10 bytes into a buffer of 8.
        {"currency field of 10 bytes",
         [&](QByteArray& b) {
             // The field list takes two bytes per field, type and length, so index 5 is the length
             // of the third field, IMPORTEA.
             b[0x78 + 5] = 10;
             // The record size grows by the same 2 bytes, from 16 to 18, so that it still agrees
             // with the sum of the fields and the length itself is what has to be caught.
             b[0] = char(registro + 2);
         }},
        {"more records than its blocks hold", [](QByteArray& b) { b[6] = char(200); }},
        {"date past the year 9999",
         [&](QByteArray& b) {
             // Day 5,000,000 lies beyond the year 13,000. The offset skips the header, the 6 bytes
             // that open a block and the 4 of REGISTRO, and so reaches FECHAA of the first record;
             // the loop writes the high byte first.
             const quint32 v = 5000000u ^ 0x80000000u;   // stored big-endian, sign bit flipped
             for (int i = 0; i < 4; ++i)
                 b[cabecera + 6 + 4 + i] = char((v >> (24 - 8 * i)) & 0xff);
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // A fresh copy, so the edits of one case do not add up with the next.
        QByteArray b = bueno;
        c.cambia(b);
        // TERCEROS is sound and comes first in the archive, so the message has to name the table
        // that failed and not merely the first one read.
        archivo("2012.kx2bkp", ComentarioCopia(),
                {{"TERCEROS.DB", readFile(px.file("TERCEROS.DB"))}, {"ASIENTOS.DB", b}, {"DATOS.INI", "[Datos]\r\n"}});
        const Carpeta antes = contenido();
        EXPECT_EQ(ejecuta(2), CopiaCorrupta);
        EXPECT_EQ(ui.vistos.last().texto.section("\r\n\r\n", 0, 0),
                  QString::fromUtf8("Restauración de Copia. La tabla ASIENTOS del archivo está dañada."));
        EXPECT_EQ(contenido(), antes);
        EXPECT_TRUE(QFileInfo::exists(RutaDatos + "NUEVO.TXT"));
        EXPECT_EQ(valor("SELECT COUNT(*) FROM ASIENTOS"), "1");
        EXPECT_TRUE(restos(programa).isEmpty());
    }
}

namespace {

// A version-1.xx archive of 2010: Paradox tables, the journal and the
// predefined entries in their columns by position.
QList<QPair<QString, QByteArray>> archivoVersionAnterior(const testutil::TempFolder& px)
{
    std::vector<CampoPx> cols;
    const db::TableSchema& s = EsquemaTabla("ASIENTOS.DB");
    // The twelve columns are named C0 to C11, so the import cannot find them by name and has to go
    // by position. Types and widths still come from our schema, in the same order.
    for (int i = 0; i < 12; ++i) {   // REGISTRO .. IMPORTEIRPF, under the old names
        const auto& f = s.fields[i];
        static const char* const nombres[] = {"C0", "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9", "C10", "C11"};
        char tipo = f.type == db::FieldType::Integer ? pxfLong : f.type == db::FieldType::Date ? pxfDate : pxfAlpha;
        // The schema does not mark amounts as a type this code looks for, so they are told by
        // their name and written as Paradox currency.
        if (f.name.startsWith("IMPORTE"))
            tipo = pxfCurrency;
        // Length 0 lets longitudPx() pick the size of the type; only texts bring a width of their
        // own.
        cols.push_back({nombres[i], tipo, tipo == pxfAlpha ? f.width : 0});
    }
    // Twelve values, one for each column. The entry's number, operation, IVA code and first amount
    // vary; the rest is fixed.
    auto fila = [](int r, const char* op, const char* iva, double importe) {
        return std::vector<Value>{r, "G122100", op, "Apertura", QDate(2010, 1, 1), importe, db::null, 0.0, iva, 0.0, 0.0, 0.0};
    };
    // The first two are opening entries whose operation has to change. The other three try the IVA
    // code: empty, one with a conversion, and one without.
    EXPECT_TRUE(testutil::escribeParadox(px.file("ASIENTOS.DB"), cols,
                                         {fila(5, "PCDOGAP", "2", 1500.75), fila(9, "PCDOIAP", "3", 200.0),
                                          fila(12, "PCTEG", "", 10.0), fila(13, "PCTEG", "1", 1.0),
                                          fila(14, "PCTEG", "9", 2.0)}));
    std::vector<CampoPx> pcols = cols;
    EXPECT_TRUE(testutil::escribeParadox(px.file("PREDEF.DB"), pcols, {fila(1, "PCTEG", "2", 33.0)}));
    EXPECT_TRUE(testutil::escribeParadox(px.file("BANCOS.DB"), {{"CODIGO", pxfAlpha, 10}, {"NOMBRE", pxfAlpha, 50}},
                                         {{"5700000000", "CAJA"}, {"5710000001", QString::fromUtf8("CAJA ESPAÑA")}}));
    // The index entry is there to be dropped: ASIENTOS.PX may not reach the year folder.
    return {{"ASIENTOS.DB", readFile(px.file("ASIENTOS.DB"))},
            {"ASIENTOS.PX", "primary index"},
            {"PREDEF.DB", readFile(px.file("PREDEF.DB"))},
            {"BANCOS.DB", readFile(px.file("BANCOS.DB"))},
            {"DATOS.INI", "[Datos]\r\nAlcalde=ANTERIOR\r\n"}};
}

} // namespace

// Imports the earlier kind of archive twice, first declined and then accepted, and checks what is
// converted, what is replaced and what the year keeps. A start afterwards must still know of the
// pending openings.
TEST_F(Copias, AVersionOneArchiveOf2010ImportsAndConvertsItsEntries)
{
    preparaAnio("2010");
    // The archive has no budget table, so this row must survive the import.
    db::Query(RutaDatos, "INSERT INTO PRESUPUESTOG (GRUPO, CAPITULO, ARTICULO, CONCEPTO, SUBCONCEPTO, NOMBRE, PREVISION) "
                         "VALUES ('1', '2', '21', '212', '212.00', 'EDIFICIOS', '500')").exec();
    // The archive does bring a journal, so entry 77 has to disappear.
    apunte(77, "PCTEG", "1", QDate(2010, 3, 3));
    writeFile(RutaDatos + "Presupuesto_2010.XBRL", "old export");
    testutil::TempFolder px;
    const auto entradas = archivoVersionAnterior(px);
    QString c = ComentarioCopia();
    // The older archive has the .bkp extension. The backup made on the next line puts a
    // 2010.kx2bkp next to it, so both kinds are there when the restore chooses.
    archivo("2010.bkp", c, entradas);
    ASSERT_EQ(ejecuta(1), CopiaCorrecta);   // a 2010.kx2bkp beside it

    // The earlier version's question comes first; "No" cancels.
    ui.vistos.clear();
    ui.respuestas = {mrNo};
    const Carpeta antes = contenido();
    EXPECT_EQ(ejecuta(2), CopiaCancelada);
    EXPECT_EQ(ui.vistos.first().texto, "¿ Desea restaurar una copia de seguridad de una versión anterior?");
    EXPECT_EQ(ui.vistos.first().botones, Botones(BotonSi | BotonNo));
    EXPECT_EQ(contenido(), antes);

    // Counts the calls of the service that converts closed openings; one import must ask for it
    // exactly once.
    int conversiones = 0;
    ServicioConvierteCerradosPendientes() = [&] { ++conversiones; };
    ui.vistos.clear();
    // With the queue empty the scripted UI takes the defaults, "Sí" to the first question, so the
    // import runs to its end.
    EXPECT_EQ(ejecuta(2), CopiaCorrecta) << ui.textosVistos().join("|").toStdString();
    ASSERT_GE(ui.vistos.size(), 3);
    // Message 0 is the question about an earlier version, so 1 is the one about the conversion.
    EXPECT_TRUE(ui.vistos[1].texto.endsWith(" por la Versión 1.xx de Ribelta \r\n"
                                            "¿Desea continuar con la conversión del Asiento de Apertura?"));
    EXPECT_EQ(conversiones, 1);
    EXPECT_TRUE(AperturasPendientes);

    db::Query q(RutaDatos, "SELECT REGISTRO, OPERACION, TIPOIVA, IMPORTEA, FECHAA FROM ASIENTOS ORDER BY REGISTRO");
    QStringList vistas;
    for (q.open(); !q.eof(); q.next())
        vistas << QStringLiteral("%1 %2 %3 %4 %5").arg(q.asString(0), q.asString(1), q.asString(2), q.asString(3),
                                                      q.asString(4));
    // PCDOGAP has become cdogsc and PCDOIAP cdoisc. The IVA codes 1, 2 and 3 have become the rates
    // 4, 7 and 16, while the empty one and 9, which have no conversion, stay as they were.
    EXPECT_EQ(vistas, (QStringList{"5 cdogsc 7 1500,75 01/01/2010", "9 cdoisc 16 200 01/01/2010",
                                   "12 PCTEG  10 01/01/2010", "13 PCTEG 4 1 01/01/2010", "14 PCTEG 9 2 01/01/2010"}));
    // The predefined entry was written with IVA code 2 and item G122100. Both come out empty, and
    // so does the second item; the amount and the operation are kept.
    EXPECT_EQ(valor("SELECT TIPOIVA || '|' || PARTIDA || '|' || PARTIDA2 || '|' || IMPORTEA || '|' || OPERACION FROM PREDEF"),
              "|||33|PCTEG");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM PREDEF"), "1");
    EXPECT_EQ(valor("SELECT NOMBRE FROM BANCOS WHERE CODIGO = '5710000001'"), QString::fromUtf8("CAJA ESPAÑA"));
    EXPECT_EQ(valor("SELECT PREVISION FROM PRESUPUESTOG"), "500");   // budget untouched
    // The settings arrive byte for byte, in place of those preparaAnio() wrote.
    EXPECT_EQ(readFile(RutaDatos + "DATOS.INI"), QByteArray("[Datos]\r\nAlcalde=ANTERIOR\r\n"));
    // An export of the year before the import would no longer match its entries, and it may not
    // stay.
    EXPECT_FALSE(QFileInfo::exists(RutaDatos + "Presupuesto_2010.XBRL"));
    EXPECT_FALSE(QFileInfo::exists(RutaDatos + "ASIENTOS.PX"));
    EXPECT_TRUE(restos(programa).isEmpty());

    // The next start finds the openings still to convert and offers it.
    writeFile(programa + "CONFIG.INI", ("[Datos]\r\nPathCopias=" + copias.path() + "\r\nEjercicio=2010\r\n").toUtf8());
    // The configured year and today's date are both 2010 for this start. The queued "No" declines
    // the conversion, so the openings must still be pending afterwards.
    EstableceHoy(QDate(2010, 5, 5));
    ui.vistos.clear();
    ui.respuestas = {mrNo};
    arranca();
    EXPECT_EQ(Ejercicio, "2010");
    EXPECT_TRUE(AperturasPendientes);
    EXPECT_TRUE(ui.textosVistos().join("|").contains("Existen Asientos de Apertura de Presupuestos Cerrados Pendientes"))
        << ui.textosVistos().join("|").toStdString();
}

// A restore moves the year aside and then puts the new one in its place. The test kills it after
// each of the two steps and checks what the next start makes of the folders.
TEST_F(Copias, AKillBetweenTheRenamesIsUndoneAtTheNextStart)
{
    apunte(1, "PCTEG", "10", QDate(2012, 2, 1));
    ASSERT_EQ(ejecuta(1), CopiaCorrecta);
    apunte(2, "PCTEG", "20", QDate(2012, 2, 2));
    writeFile(RutaDatos + "NUEVO.TXT", "state to keep");
    writeFile(programa + "CONFIG.INI", ("[Datos]\r\nPathCopias=" + copias.path() + "\r\nEjercicio=2012\r\n").toUtf8());

    // The order matters: the first kill ends with the old year back, two entries and NUEVO.TXT,
    // which the second round starts from. The second leaves the restored year with one entry.
    for (const char* paso : {"apartada", "colocada"}) {
        SCOPED_TRACE(paso);
        // Also closes our databases before the child works on the same folder.
        const Carpeta antes = contenido();
        QProcess hijo;
        // A process of its own, since the kill ends whoever runs the restore. It is told the
        // program folder, the year, the entity and the step to die at.
        hijo.start(TM_COPIAS_HIJO, {programa, "2012", kEntidad, paso});
        ASSERT_TRUE(hijo.waitForFinished(60000));
        // QProcess reports a death by signal as CrashExit. A child that ended normally would have
        // finished or refused the restore and proved nothing.
        ASSERT_EQ(hijo.exitStatus(), QProcess::CrashExit) << hijo.readAllStandardError().toStdString();
        // The kill landed where it was meant to.
        EXPECT_TRUE(QFileInfo(programa + "2012.restore-old").isDir());
        // After "apartada" the year's name is free; after "colocada" the new folder has it, with
        // the old one still beside it.
        EXPECT_EQ(QFileInfo(programa + "2012").isDir(), QString(paso) == "colocada");

        ui.vistos.clear();
        arranca();
        EXPECT_EQ(Ejercicio, "2012");
        if (QString(paso) == "apartada") {
            // Killed with the year set aside: the old one goes back.
            EXPECT_EQ(contenido(), antes);
            EXPECT_TRUE(QFileInfo::exists(RutaDatos + "NUEVO.TXT"));
            EXPECT_EQ(valor("SELECT COUNT(*) FROM ASIENTOS"), "2");
        } else {
            // Killed with the restored year whole in its place: it stands.
            EXPECT_FALSE(QFileInfo::exists(RutaDatos + "NUEVO.TXT"));
            EXPECT_EQ(valor("SELECT COUNT(*) FROM ASIENTOS"), "1");
        }
        for (const QString& n : Files::subfolders(programa))
            EXPECT_FALSE(n.contains(".restore-")) << n.toStdString();
    }
}

// An old year left set aside beside a whole year (a restore stopped as it
// removed it): the next start, or the next restore, removes it and keeps the
// year; beside a year that is not whole it is the one put back.
TEST_F(Copias, AnOldYearLeftAsideBesideAWholeYearIsRemoved)
{
    apunte(1, "PCTEG", "10", QDate(2012, 2, 1));
    ASSERT_EQ(ejecuta(1), CopiaCorrecta);
    apunte(2, "PCTEG", "20", QDate(2012, 2, 2));
    writeFile(programa + "CONFIG.INI", ("[Datos]\r\nPathCopias=" + copias.path() + "\r\nEjercicio=2012\r\n").toUtf8());
    // Sets up a removal cut short: a copy of the year under the set-aside name, already without
    // its journal. It is no longer whole, so it must not be taken for the year.
    const auto apartaCopia = [&] {
        db::closeAll();
        QDir().mkpath(programa + "2012.restore-old");
        for (const QString& f : QDir(RutaDatos).entryList(QDir::Files))
            QFile::copy(RutaDatos + f, programa + "2012.restore-old/" + f);
        QFile::remove(programa + "2012.restore-old/ASIENTOS.DB");
    };

    // At a start.
    apartaCopia();
    arranca();
    // Two entries, as before the start: the whole year stayed, for the set-aside folder has no
    // journal to give.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ASIENTOS"), "2");
    EXPECT_FALSE(QFileInfo::exists(programa + "2012.restore-old"));

    // At a restore, which then goes on.
    apartaCopia();
    ui.vistos.clear();
    // The restore first has to clear the leftover, whose name it needs for setting the present
    // year aside. The single entry afterwards is the archive's.
    EXPECT_EQ(ejecuta(2), CopiaCorrecta) << ui.textosVistos().join("|").toStdString();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ASIENTOS"), "1");
    EXPECT_FALSE(QFileInfo::exists(programa + "2012.restore-old"));

    // Beside a year that lacks its journal, the one set aside is the year.
    db::closeAll();
    // The roles are swapped: the copy set aside is complete and the year is the one that loses its
    // journal.
    QDir().mkpath(programa + "2012.restore-old");
    for (const QString& f : QDir(RutaDatos).entryList(QDir::Files))
        QFile::copy(RutaDatos + f, programa + "2012.restore-old/" + f);
    QFile::remove(RutaDatos + "ASIENTOS.DB");
    arranca();
    // This entry can only come from the folder set aside, as the year's own journal was removed.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ASIENTOS"), "1");
    EXPECT_FALSE(QFileInfo::exists(programa + "2012.restore-old"));
}

TEST_F(Copias, TheDialogNeedsABackupFolderAndNamesItsMode)
{
    struct Caso { const char* ruta; bool valida; };
    // A diskette root and an empty path are turned down. Nothing here creates /copias/, and
    // Prepara() is still expected to take it.
    for (const Caso& c : {Caso{"A:\\", false}, Caso{"", false}, Caso{"/copias/", true}}) {
        SCOPED_TRACE(c.ruta);
        writeFile(programa + "CONFIG.INI", QByteArray("[Datos]\r\nPathCopias=") + c.ruta + "\r\n");
        ui.vistos.clear();
        TBackup f;
        EXPECT_EQ(f.Prepara(), c.valida);
        if (!c.valida) {
            EXPECT_EQ(ui.textosVistos(), QStringList{"No hay definida ruta para Copias de Seguridad en la Configuración del programa."});
        }
    }
    // Relies on the loop above having ended with the valid path in CONFIG.INI.
    for (int modo : {1, 2}) {
        TBackup f;
        f.Modo = modo;
        ASSERT_TRUE(f.Prepara());
        EXPECT_EQ(f.windowTitle(), modo == 1 ? "Crear copia de Seguridad" : "Restaurar copia de Seguridad");
        EXPECT_EQ(f.BtnAceptar->text(), modo == 1 ? "Copiar" : "Restaurar");
        EXPECT_EQ(f.Msg1->text(), "Tarea: ");
    }
    // The menu reaches the dialog through these names, so both must be registered.
    EXPECT_TRUE(ComandoRegistrado("MnCrearCopiaClick"));
    EXPECT_TRUE(ComandoRegistrado("MnRestaurarCopiaClick"));
}

// ---------------------------------------------------------------------------
// Hostile archives and a backup taken while another program writes.

namespace {

// A raw connection on a table file, as another program would have it, with
// our collation and functions (the journal's indexes and triggers use them).
struct Conexion {
    sqlite3* h = nullptr;
    explicit Conexion(const QString& ruta)
    {
        // NOMUTEX leaves out SQLite's own locking, so one of these may not be shared between
        // threads; the writer below opens its own.
        sqlite3_open_v2(QFile::encodeName(ruta).constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        db::detail::registerCollation(h);
        db::detail::registerFunctions(h);
        // Waits up to 20 seconds for a lock held elsewhere before a statement gives SQLITE_BUSY.
        sqlite3_busy_timeout(h, 20000);
    }
    ~Conexion() { sqlite3_close_v2(h); }
    // Returns SQLite's code and reports nothing itself, so a caller that depends on the statement
    // has to check it.
    int exec(const QString& sql) { return sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr); }
    QString valor(const QString& sql)
    {
        // A failure, or a query without rows, comes back as text that starts with "error: ", so it
        // shows up in a comparison. The text is copied before the finalize, which frees it;
        // finalizing a null statement is allowed.
        sqlite3_stmt* st = nullptr;
        QString r;
        if (sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            r = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        else
            r = "error: " + QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_finalize(st);
        return r;
    }
};

// The entries of an archive extracted into a folder.
void extrae(const QString& archivo, const QString& carpeta)
{
    // An ASSERT in here ends the helper and not the test, so the caller goes on and finds the
    // folder empty or incomplete.
    ZipArchive z;
    ASSERT_TRUE(z.open(archivo)) << z.errorString().toStdString();
    ASSERT_TRUE(z.extractAll(carpeta)) << z.errorString().toStdString();
}

} // namespace

// Another program commits into the journal and the third parties, one
// transaction over both, as fast as it can while backups are taken: every
// archive holds sound tables, and each of its transactions whole or not at all.
TEST_F(Copias, ABackupWhileAnotherProgramWritesHoldsOneMoment)
{
    db::closeAll();
    {
        // A journal of some size, so reading it takes a while.
        Conexion c(RutaDatos + "ASIENTOS.DB");
        // One transaction for all 20,000 rows; committing each by itself would take far longer.
        c.exec("BEGIN");
        for (int i = 1; i <= 20000; ++i)
            c.exec(QStringLiteral("INSERT INTO ASIENTOS (REGISTRO, OPERACION, DESCRIPCION, IMPORTEA) "
                                  "VALUES (%1, 'PCTEGRO', '%2', '10')").arg(i).arg(QString(100, 'e')));
        ASSERT_EQ(c.exec("COMMIT"), SQLITE_OK);
    }
    // Shared with the writer's thread: `para` tells it to stop, `hechas` counts its finished
    // transactions.
    std::atomic<bool> para{false};
    std::atomic<int> hechas{0};
    std::thread escritor([&] {
        Conexion c(RutaDatos + "ASIENTOS.DB");
        // Attached to one connection, the two files change within the same transaction.
        c.exec("ATTACH DATABASE '" + RutaDatos + "TERCEROS.DB' AS T");
        const QString descripcion(100, 'd');
        for (int n = 0; !para; ++n) {
            // Takes the write lock at once. When that fails the round is skipped; `n` still moves
            // on, so the numbers have gaps but no repeats.
            if (c.exec("BEGIN IMMEDIATE") != SQLITE_OK)
                continue;
            // Pages all over the file change in each transaction.
            c.exec(QStringLiteral("UPDATE ASIENTOS SET IMPORTEA = '%1' WHERE REGISTRO < 20000 AND REGISTRO % 97 = %2")
                       .arg(n).arg(n % 97));
            // Twenty entries for each third party. The numbers start at 100000, beyond the 20,000
            // rows made above: round 3 uses 100060 to 100079.
            for (int k = 0; k < 20; ++k)
                c.exec(QStringLiteral("INSERT INTO ASIENTOS (REGISTRO, OPERACION, DESCRIPCION, IMPORTEA) "
                                      "VALUES (%1, 'NPGASTO', '%2', '1')").arg(100000 + n * 20 + k).arg(descripcion));
            c.exec(QStringLiteral("INSERT INTO T.TERCEROS (CODIGO, NOMBRE) VALUES ('%1', 'OTRO')").arg(n, 10, 10, QChar('0')));
            // A reader may hold the commit back. The transaction stays open meanwhile, so trying
            // again is enough and nothing is lost.
            while (c.exec("COMMIT") == SQLITE_BUSY) {
            }
            ++hechas;
        }
    });
    QStringList fallos;
    for (int vez = 0; vez < 6; ++vez) {
        // Waits for 5, 10, ... 30 finished transactions, so the writer is known to be at work and
        // the tables differ from one backup to the next.
        while (hechas < (vez + 1) * 5)
            QThread::msleep(1);
        // Failures are gathered and not asserted: leaving the test here would destroy a thread
        // that is still running, which ends the whole process.
        if (ejecuta(1) != CopiaCorrecta) {
            fallos << "backup failed: " + ui.vistos.last().texto;
            continue;
        }
        testutil::TempFolder dentro;
        extrae(copias.file("2012.kx2bkp"), dentro.path());
        Conexion c(dentro.file("ASIENTOS.DB"));
        c.exec("ATTACH DATABASE '" + dentro.file("TERCEROS.DB") + "' AS T");
        const QString sano = c.valor("PRAGMA integrity_check");
        const QString asientos = c.valor("SELECT COUNT(*) FROM ASIENTOS WHERE OPERACION = 'NPGASTO'");
        const QString terceros = c.valor("SELECT COUNT(*) FROM T.TERCEROS WHERE NOMBRE = 'OTRO'");
        // With three transactions in the archive there are 3 third parties and 60 entries. A
        // backup that copied the two tables at different moments, or caught one half-written,
        // breaks the ratio or the integrity check.
        if (sano != "ok" || asientos.toInt() != 20 * terceros.toInt())
            fallos << QStringLiteral("archive %1: %2; %3 entries for %4 third parties").arg(vez).arg(sano, asientos, terceros);
    }
    // The writer uses this function's locals by reference, so it is stopped and joined before they
    // go.
    para = true;
    escritor.join();
    EXPECT_TRUE(fallos.isEmpty()) << fallos.join("\n").toStdString();
}

namespace {

// The year's tables as a backup holds them, with `cambia` run on a raw
// connection to the journal, zipped under `comentario`.
QString archivoHostil(const QString& destino, const QString& comentario, const std::function<void(Conexion&)>& cambia)
{
    db::closeAll();
    // The change is made on a copy, so the year itself remains what the tests compare with.
    testutil::TempFolder f;
    for (const QString& n : Files::list(RutaDatos))
        if (QFileInfo(RutaDatos + n).isFile() && (n.endsWith(".DB") || n.endsWith(".INI")))
            QFile::copy(RutaDatos + n, f.file(n));
    {
        // The inner block closes the connection before the files are zipped, so the change is
        // complete in the file.
        Conexion c(f.file("ASIENTOS.DB"));
        cambia(c);
    }
    ZipArchive z;
    EXPECT_TRUE(z.create(destino));
    z.setComment(Win1252::codifica(comentario));
    // The number added must equal the number of files in the folder, so that no table is left out
    // unnoticed.
    EXPECT_EQ(z.addFiles(f.path(), {"*.DB", "*.INI"}), Files::list(f.path()).size());
    EXPECT_TRUE(z.commit()) << z.errorString().toStdString();
    return destino;
}

} // namespace

// Tries two kinds of change. Objects added beside the tables are dropped and named, and the
// restore succeeds; a journal whose definition or pages are wrong is refused, and the year stays
// as it was.
TEST_F(Copias, AHostileArchiveLosesWhatIsNotOursOrIsRefused)
{
    for (int i = 1; i <= 5; ++i)
        apunte(i, "PCTEG", "10", QDate(2012, 2, i));
    const QString comentario = ComentarioCopia();
    struct Caso {
        const char* nombre;
        std::function<void(Conexion&)> cambia;
        int codigo;
        QStringList dice;   // in the message
    };
    const QList<Caso> casos = {
        {"trigger, view, table, index",
         [](Conexion& c) {
             // With this trigger one new entry would delete the five before it, which the posting
             // at the end of the test would show.
             ASSERT_EQ(c.exec("CREATE TRIGGER BORRA AFTER INSERT ON ASIENTOS BEGIN "
                              "DELETE FROM ASIENTOS WHERE REGISTRO <> NEW.REGISTRO; END"), SQLITE_OK);
             ASSERT_EQ(c.exec("CREATE VIEW MIRA AS SELECT * FROM ASIENTOS"), SQLITE_OK);
             ASSERT_EQ(c.exec("CREATE TABLE EXTRA (X)"), SQLITE_OK);
             ASSERT_EQ(c.exec("CREATE INDEX RARO ON ASIENTOS (DESCRIPCION)"), SQLITE_OK);
             // One of ours by name, with another body.
             ASSERT_EQ(c.exec("DROP TRIGGER TOTALESPARTIDA_ALTA"), SQLITE_OK);
             // Same name as one of ours, so a check by name alone would let it pass; its body
             // would empty the journal at the first entry.
             ASSERT_EQ(c.exec("CREATE TRIGGER TOTALESPARTIDA_ALTA AFTER INSERT ON ASIENTOS BEGIN "
                              "DELETE FROM ASIENTOS; END"), SQLITE_OK);
         },
         CopiaCorrecta,
         {"finalizada correctamente", "ASIENTOS.DB", "el disparador BORRA", "la vista MIRA", "la tabla EXTRA",
          "el índice RARO", "el disparador TOTALESPARTIDA_ALTA"}},
        {"a check on the journal",
         [](Conexion& c) {
             // The table is renamed, made again with the CHECK and the renamed one dropped. The
             // condition is part of the table and not an object beside it, so a refusal is
             // expected and not a repair.
             ASSERT_EQ(c.exec("ALTER TABLE ASIENTOS RENAME TO VIEJO"), SQLITE_OK);
             ASSERT_EQ(c.exec("CREATE TABLE ASIENTOS (REGISTRO INTEGER PRIMARY KEY, OPERACION CHAR(8) NOT NULL "
                              "DEFAULT '' CHECK (OPERACION <> 'PCTEGRO'))"), SQLITE_OK);
             ASSERT_EQ(c.exec("DROP TABLE VIEJO"), SQLITE_OK);
         },
         CopiaCorrupta, {"Corrupción en el fichero", "La tabla ASIENTOS", "CHECK"}},
        {"the journal a view",
         [](Conexion& c) {
             // Reading ASIENTOS would still work, for the view shows the rows of the renamed
             // table; the message has to say that it is a view.
             ASSERT_EQ(c.exec("ALTER TABLE ASIENTOS RENAME TO VIEJO"), SQLITE_OK);
             ASSERT_EQ(c.exec("CREATE VIEW ASIENTOS AS SELECT * FROM VIEJO"), SQLITE_OK);
         },
         CopiaCorrupta, {"Corrupción en el fichero", "La tabla ASIENTOS", "es una vista"}},
        {"a damaged page",
         [](Conexion& c) {
             // Enough rows for pages of their own, then one page overwritten.
             c.exec("BEGIN");
             for (int i = 100; i < 400; ++i)
                 c.exec(QStringLiteral("INSERT INTO ASIENTOS (REGISTRO, DESCRIPCION) VALUES (%1, '%2')")
                            .arg(i).arg(QString(100, 'x')));
             c.exec("COMMIT");
             // The page size is asked for and not assumed. Four whole pages are skipped, so with
             // pages of 4096 bytes the 200 bytes start at 16391, inside the fifth.
             const int pagina = c.valor("PRAGMA page_size").toInt();
             const QString ruta = QString::fromUtf8(sqlite3_db_filename(c.h, "main"));
             QFile f(ruta);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.seek(qint64(pagina) * 4 + 7);
             f.write(QByteArray(200, '\xA5'));
         },
         CopiaCorrupta, {"Corrupción en el fichero", "La tabla ASIENTOS del archivo está dañada"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        archivoHostil(copias.file("2012.kx2bkp"), comentario, c.cambia);
        const Carpeta antes = contenido();
        ui.vistos.clear();
        EXPECT_EQ(ejecuta(2), c.codigo);
        const QString mensaje = ui.vistos.last().texto;
        // Each object dropped, or the reason for the refusal, has to appear in the closing
        // message.
        for (const QString& d : c.dice)
            EXPECT_TRUE(mensaje.contains(d)) << d.toStdString() << " not in: " << mensaje.toStdString();
        EXPECT_TRUE(restos(programa).isEmpty());
        // A refused archive ends here with the year compared; posting an entry makes sense only
        // for a year that was restored.
        if (c.codigo != CopiaCorrecta) {
            EXPECT_EQ(contenido(), antes);
            continue;
        }
        // The next posting keeps every row: the foreign trigger is gone, ours is back.
        apunte(6, "PCTEG", "10", QDate(2012, 3, 1));
        // The five entries of the archive and the new one. Left in place, either trigger would
        // have deleted rows.
        EXPECT_EQ(valor("SELECT COUNT(*) FROM ASIENTOS"), "6");
        // The full list of tables, views and triggers in the journal's file, by name. It shows
        // that EXTRA and MIRA are gone and that the journal has its own set of triggers; indexes
        // are not asked for.
        EXPECT_EQ(valor("SELECT group_concat(name, ',') FROM (SELECT name FROM ASIENTOS.sqlite_master "
                        "WHERE type IN ('trigger', 'view', 'table') ORDER BY name)"),
                  "ASIENTOS,TOTALESPARTIDA,TOTALESPARTIDA_ALTA,TOTALESPARTIDA_BAJA,TOTALESPARTIDA_CAMBIO,"
                  "TOTALESPARTIDA_MUEVE,TOTALESPARTIDA_SUSTITUYE");
    }
}

// The start-up check finds a trigger another program left in the year.
TEST_F(Copias, TheTableCheckDropsWhatIsNotOursFromTheYear)
{
    apunte(1, "PCTEG", "10", QDate(2012, 2, 1));
    apunte(2, "PCTEG", "10", QDate(2012, 2, 2));
    db::closeAll();
    {
        // The inner block closes both connections before the check runs on the same files.
        Conexion c(RutaDatos + "ASIENTOS.DB");
        ASSERT_EQ(c.exec("CREATE TRIGGER BORRA AFTER INSERT ON ASIENTOS BEGIN DELETE FROM ASIENTOS "
                         "WHERE REGISTRO <> NEW.REGISTRO; END"), SQLITE_OK);
        Conexion t(RutaDatos + "TERCEROS.DB");
        // Would give each third party the name X at the next insertion. It is put in a second
        // table to show that the check goes beyond the journal.
        ASSERT_EQ(t.exec("CREATE TRIGGER CAMBIA AFTER INSERT ON TERCEROS BEGIN UPDATE TERCEROS SET NOMBRE = 'X'; END"),
                  SQLITE_OK);
    }
    ui.vistos.clear();
    ASSERT_TRUE(CompruebaTablas());
    // One notice for the whole check, naming the objects of both tables.
    ASSERT_EQ(ui.vistos.size(), 1);
    EXPECT_TRUE(ui.vistos[0].texto.contains("ASIENTOS.DB: el disparador BORRA")) << ui.vistos[0].texto.toStdString();
    EXPECT_TRUE(ui.vistos[0].texto.contains("TERCEROS.DB: el disparador CAMBIA")) << ui.vistos[0].texto.toStdString();
    // With the trigger still there the count would be 1.
    apunte(3, "PCTEG", "10", QDate(2012, 2, 3));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ASIENTOS"), "3");
    ui.vistos.clear();
    // A second check with nothing to say shows that the triggers were really dropped and not just
    // reported.
    CompruebaTablas();
    EXPECT_TRUE(ui.vistos.isEmpty());   // nothing more to say
}

// Whose archive it is comes from its comment, before anything is extracted:
// one of another entity with a damaged entry is refused as another entity's.
TEST_F(Copias, AnArchiveOfAnotherEntityIsRefusedBeforeItIsExtracted)
{
    apunte(1, "PCTEG", "10", QDate(2012, 2, 1));
    // The backup is made under the other name, so its comment carries it; the entity is then set
    // back for the restore.
    PonEntidad("AYUNTAMIENTO DE OTRO", "", "", "");
    ASSERT_EQ(ejecuta(1), CopiaCorrecta);
    PonEntidad(kEntidad, "", "", "");
    QByteArray datos = readFile(copias.file("2012.kx2bkp"));
    // XOR with a mask other than zero always changes the byte. The archive now has two faults, and
    // the code returned tells which is looked at first.
    datos[100] = char(datos[100] ^ 0x5a);   // inside the first entry's data
    writeFile(copias.file("2012.kx2bkp"), datos);
    EXPECT_EQ(ejecuta(2), CopiaOtraEntidad);
    EXPECT_EQ(ui.vistos.last().texto, "Restauración de Copia. La copia pertenece a otra entidad.\r\n\r\n"
                                      "El ejercicio 2012 no se ha modificado: puede restaurar otra copia.");
}

// An archive with a name held twice, or a NUL in a name, or another year's
// account data: refused, the entry named, nothing changed.
TEST_F(Copias, AnArchiveWithABadEntryNamesIt)
{
    ASSERT_EQ(ejecuta(1), CopiaCorrecta);
    const QByteArray buena = readFile(copias.file("2012.kx2bkp"));
    // Both edits keep the length of the name, 9 bytes, so the offsets inside the archive still
    // hold. replace() changes every place the name is in, the entry's own header and the directory
    // at the end. The size passed for the second name is needed because of its NUL.
    struct Caso {
        const char* nombre;
        std::function<QByteArray()> archivo;
        QString dice;
    } casos[] = {
        {"a name twice",
         [&] { QByteArray d = buena; d.replace("BANCOS.DB", "DATOS.INI"); return d; },   // same length
         "El fichero de copia está dañado: la entrada DATOS.INI está repetida."},
        {"a NUL", [&] { QByteArray d = buena; d.replace("DATOS.INI", QByteArray("DAT\0S.INI", 9)); return d; },
         "El fichero de copia está dañado: el nombre de la entrada DAT\\0S.INI tiene un carácter nulo."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        writeFile(copias.file("2012.kx2bkp"), c.archivo());
        const Carpeta antes = contenido();
        EXPECT_EQ(ejecuta(2), CopiaCorrupta);
        EXPECT_TRUE(ui.vistos.last().texto.contains(c.dice)) << ui.vistos.last().texto.toStdString();
        EXPECT_EQ(contenido(), antes);
    }
    // The general account's data of another year is no file of this one.
    writeFile(copias.file("2012.kx2bkp"), buena);
    // The backup takes this file along, as it matches "*.DAT"; the restore then has to refuse it
    // because of the year in its name.
    writeFile(RutaDatos + "CTA_2011.DAT", "[Datos]\r\n");
    ASSERT_EQ(ejecuta(1), CopiaCorrecta);
    // Removed again, so that the last check would notice if the restore brought it back.
    QFile::remove(RutaDatos + "CTA_2011.DAT");
    EXPECT_EQ(ejecuta(2), CopiaCorrupta);
    EXPECT_TRUE(ui.vistos.last().texto.contains("no son de un ejercicio o lo exceden: CTA_2011.DAT"))
        << ui.vistos.last().texto.toStdString();
    EXPECT_FALSE(QFileInfo::exists(RutaDatos + "CTA_2011.DAT"));
}

// A restore in a year whose archive is not there names the file it looked
// for and the archives of other years it found.
TEST_F(Copias, ARestoreWithoutTheYearsArchiveNamesIt)
{
    ASSERT_EQ(ejecuta(1), CopiaCorrecta);
    // Leaves the folder with an archive, but under another year's name; its comment still says
    // 2012.
    QFile::rename(copias.file("2012.kx2bkp"), copias.file("2011.kx2bkp"));
    EXPECT_EQ(ejecuta(2), CopiaSinAcceso);
    const QString m = ui.vistos.last().texto;
    EXPECT_TRUE(m.startsWith("Restauración de Copia. No se puede acceder al fichero de copia.\r\n\r\n"));
    // The message must give the folder as the user knows it, in the notation of the platform.
    EXPECT_TRUE(m.contains("No se encuentra el fichero 2012.kx2bkp en la carpeta de copias " +
                           QDir::toNativeSeparators(copias.path())))
        << m.toStdString();
    EXPECT_TRUE(m.contains("2011.kx2bkp")) << m.toStdString();

    // This year's earlier copies are named as such, not as other years'.
    QFile::copy(copias.file("2011.kx2bkp"), copias.file("2012_20120614-183005.kx2bkp"));
    EXPECT_EQ(ejecuta(2), CopiaSinAcceso);
    const QString n = ui.vistos.last().texto;
    EXPECT_TRUE(n.contains("Hay copias de otros ejercicios (2011.kx2bkp)")) << n.toStdString();
    EXPECT_TRUE(n.contains("Hay copias anteriores de este ejercicio (2012_20120614-183005.kx2bkp): para restaurar "
                           "una de ellas, cámbiele el nombre a 2012.kx2bkp."))
        << n.toStdString();
}

// The restore's staging folder on a disk without room: the message names the
// disk, what the restore needs and what to free; the year stays as it was.
TEST_F(Copias, ARestoreWithoutRoomToPrepareNamesTheDisk)
{
    QByteArray ruido(1 << 20, 0);
    for (char& b : ruido)
        b = char(QRandomGenerator::global()->generate());
    writeFile(RutaDatos + "Portada.dat", ruido);   // does not compress
    ASSERT_EQ(ejecuta(1), CopiaCorrecta);
    const QString temporal = programa + "_BACKUP_";
    // The backup just made removed this folder with its dialog, and the mount needs it to exist.
    QDir().mkpath(temporal);
    // 1400k would hold the 1024k of noise alone, but not the whole year with its tables. Mounting
    // needs privileges, so the test is skipped where it has none.
    if (::mount("tmpfs", QFile::encodeName(temporal).constData(), "tmpfs", 0, "size=1400k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    // Unmounts when the test's scope ends, after a failed assertion too, and so before the fixture
    // removes its folders.
    struct Desmonta {
        QString p;
        ~Desmonta() { ::umount(QFile::encodeName(p).constData()); }
    } desmonta{temporal};
    const Carpeta antes = contenido();
    EXPECT_EQ(ejecuta(2), CopiaImposible);
    const QString m = ui.vistos.last().texto;
    // The figure is checked as far as its comma, because the decimals depend on the size of the
    // tables.
    EXPECT_TRUE(m.contains("No queda espacio en el disco " + temporal + " para preparar la restauración en " + temporal +
                           "/2012/: hacen falta 1,"))
        << m.toStdString();
    EXPECT_TRUE(m.contains("Libere al menos ")) << m.toStdString();
    // The disk that is full is the one for preparing, so the message may not send the user to the
    // backup folder.
    EXPECT_FALSE(m.contains("carpeta de copias")) << m.toStdString();
    EXPECT_EQ(contenido(), antes);
}

// A new backup never destroys the earlier one: the newest takes the year's
// name, which the restore reads, and each earlier one stays under its date.
TEST_F(Copias, ANewBackupKeepsTheEarlierOneUnderItsDate)
{
    // Dates the archive 14 June 2012 at 18:30:05, the moment that has to appear in the name it is
    // kept under. The time can be set only on an open file.
    const auto hechaEl = [this] {
        QFile f(copias.file("2012.kx2bkp"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime(QDate(2012, 6, 14), QTime(18, 30, 5)), QFileDevice::FileModificationTime);
    };
    ASSERT_EQ(ejecuta(1), CopiaCorrecta);
    const QByteArray primera = readFile(copias.file("2012.kx2bkp"));
    hechaEl();
    const QByteArray datos = "[Datos]\r\nAlcalde=SRA. ALCALDESA\r\nIVA2=7\r\n";
    // New settings, so that the second archive cannot equal the first.
    writeFile(RutaDatos + "DATOS.INI", datos);
    ASSERT_EQ(ejecuta(1), CopiaCorrecta);
    EXPECT_TRUE(ui.vistos.last().texto.endsWith("La copia anterior se conserva como 2012_20120614-183005.kx2bkp."))
        << ui.vistos.last().texto.toStdString();
    EXPECT_EQ(readFile(copias.file("2012_20120614-183005.kx2bkp")), primera);
    const QByteArray segunda = readFile(copias.file("2012.kx2bkp"));
    EXPECT_NE(segunda, primera);
    // Two made the same second are both kept.
    hechaEl();
    ASSERT_EQ(ejecuta(1), CopiaCorrecta);
    QStringList nombres = Files::list(copias.path());
    // Sorted by character code, in which "-" comes before "."; hence the "-2" name stands ahead of
    // the one without it.
    nombres.sort();
    EXPECT_EQ(nombres, QStringList({"2012.kx2bkp", "2012_20120614-183005-2.kx2bkp", "2012_20120614-183005.kx2bkp"}));
    EXPECT_EQ(readFile(copias.file("2012_20120614-183005-2.kx2bkp")), segunda);
    // The restore takes the newest.
    writeFile(RutaDatos + "DATOS.INI", "[Datos]\r\nAlcalde=OTRO\r\n");
    EXPECT_EQ(ejecuta(2), CopiaCorrecta) << ui.vistos.last().texto.toStdString();
    // The third backup was made with these settings, so their return shows that the file under the
    // plain name was the one read.
    EXPECT_EQ(readFile(RutaDatos + "DATOS.INI"), datos);
}

// A backup folder on a disk without room: the message says so, and no part
// of the archive stays there.
TEST_F(Copias, ABackupFolderWithoutRoomSaysSo)
{
    testutil::TempFolder lleno;
    // 256k against a document of 1 MB that does not compress: the archive cannot fit.
    if (::mount("tmpfs", QFile::encodeName(lleno.path()).constData(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    // Declared after `lleno`, so it unmounts before that folder is removed.
    struct Desmonta {
        QString p;
        ~Desmonta() { ::umount(QFile::encodeName(p).constData()); }
    } desmonta{lleno.path()};
    QByteArray ruido(1 << 20, 0);
    for (char& b : ruido)
        b = char(QRandomGenerator::global()->generate());
    writeFile(RutaDatos + "Grande.dat", ruido);   // does not compress
    // Moves the backup folder to the small disk; the year stays where it was.
    writeFile(programa + "CONFIG.INI", ("[Datos]\r\nPathCopias=" + lleno.path() + "\r\n").toUtf8());
    EXPECT_EQ(ejecuta(1), CopiaSinAcceso);
    const QString m = ui.vistos.last().texto;
    EXPECT_TRUE(m.startsWith("Creación de Copia. No se puede acceder al fichero de copia.\r\n\r\n")) << m.toStdString();
    EXPECT_TRUE(m.contains("No queda espacio en la carpeta de copias")) << m.toStdString();
    // A cut archive under the year's name could later be taken for a copy, and would use up what
    // room there is.
    EXPECT_TRUE(Files::list(lleno.path()).isEmpty()) << Files::list(lleno.path()).join(",").toStdString();
}
