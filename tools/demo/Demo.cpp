/*
 * Builds the demonstration year in a program folder that has BASES and no settings yet. The year
 * is made in a folder of its own inside the program folder, renamed into place, and only then
 * named in the configuration. The engine works through global state: RutaDatos points at the
 * folder being built, and the SQL run here goes there. Order matters: settings are written before
 * they are read, tables are checked before the master rows go in, and entries are posted last
 * because they refer to those rows. Failures travel as exceptions to one handler, which cleans up
 * and fills in the message.
 */
#include "Demo.h"

#include "engine/Configuracion.h"
#include "engine/Globales.h"
#include "engine/TblUtils.h"
#include "engine/aLibros.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ini/IniFile.h"
#include "platform/sys/Files.h"
#include "platform/values/Errores.h"
#include "reports/prnLiquidacionPpto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <vector>

namespace {

// One budget line as UTF-8 literals, converted to QString when the row is written. The amount is
// plain digits, without separators.
struct Linea {
    const char* area;          // expense lines only
    const char* subconcepto;   // "CCC.SS"
    const char* nombre;
    const char* prevision;
};

// Both sides balance at 70.000,00. Names and descriptions in upper case, as
// the program's own forms write them.
const Linea kGastos[] = {
    {"9", "120.00", "RETRIBUCIONES BÁSICAS DEL PERSONAL FUNCIONARIO", "30000"},
    {"1", "221.00", "ENERGÍA ELÉCTRICA", "12000"},
    {"3", "226.09", "ACTIVIDADES CULTURALES Y DEPORTIVAS", "8000"},
    {"1", "619.00", "REPOSICIÓN DE INFRAESTRUCTURAS", "20000"},
};
// 40000 + 5000 + 25000 equals the 30000 + 12000 + 8000 + 20000 of the expenses; a change to one
// amount needs another to match it.
const Linea kIngresos[] = {
    {"", "113.00", "IMPUESTO SOBRE BIENES INMUEBLES. URBANA", "40000"},
    {"", "290.00", "IMPUESTO SOBRE CONSTRUCCIONES, INSTALACIONES Y OBRAS", "5000"},
    {"", "420.00", "PARTICIPACIÓN EN LOS TRIBUTOS DEL ESTADO", "25000"},
};

// These codes link the rows written by EscribeMaestros with the entries posted later, so both must
// use the same constants.
const QString kProveedor = QStringLiteral("0000000001");
const QString kVecino = QStringLiteral("0000000002");
const QString kBanco = QStringLiteral("5710000000");
const QString kCaja = QStringLiteral("5700000000");

// Runs one statement on the database at RutaDatos, so that global must already point at the right
// folder. Values are bound in the order of the question marks.
void Ejecuta(const QString& texto, const std::vector<db::Value>& valores)
{
    db::Query q(RutaDatos, texto);
    for (const auto& v : valores)
        q.addBind(v);
    q.exec();
}

void EscribeLinea(const Linea& l, bool gastos)
{
    // The broader levels are prefixes of the subconcept: "221.00" gives CAPITULO "2", ARTICULO
    // "22" and CONCEPTO "221". This holds only while the code has three digits before the dot.
    const QString s = QString::fromUtf8(l.subconcepto);
    // Only the table name is put into the text, since SQL takes no parameter there; the rest is
    // bound.
    Ejecuta(QStringLiteral("INSERT INTO %1 (GRUPO, CAPITULO, ARTICULO, CONCEPTO, SUBCONCEPTO, NOMBRE, PREVISION, "
                           "MODIFICADO, RECONOCIDO, EJECUTADO, COMPROMETIDO, RECODEV, DEVUELTO) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, '0', '0', '0', '0', '0', '0')")
                .arg(gastos ? QStringLiteral("PRESUPUESTOG") : QStringLiteral("PRESUPUESTOI")),
            {QString::fromUtf8(l.area), s.left(1), s.left(2), s.left(3), s, QString::fromUtf8(l.nombre),
             QString::fromUtf8(l.prevision)});
}

void EscribeMaestros()
{
    // Opened on the same path that Ejecuta uses and committed after the last insert, so an
    // exception on the way skips the commit.
    db::Transaction tx(RutaDatos);
    for (const Linea& l : kGastos)
        EscribeLinea(l, true);
    for (const Linea& l : kIngresos)
        EscribeLinea(l, false);
    const QString tercero = QStringLiteral(
        "INSERT INTO TERCEROS (CODIGO, DOCUMENTO, NOMBRE, POBLACION, PROVINCIA, INGRESOS, GASTOS) "
        "VALUES (?, ?, ?, 'VALDORIA', 'VALLADOLID', '0', '0')");
    Ejecuta(tercero, {kProveedor, QStringLiteral("A47000001"), QStringLiteral("ELÉCTRICA DEL VALLE SA")});
    Ejecuta(tercero, {kVecino, QStringLiteral("00000001R"), QStringLiteral("PÉREZ VECINO, JUAN")});
    Ejecuta(QStringLiteral("INSERT INTO BANCOS (CODIGO, NOMBRE, CCC, GRUPO, DEBE, HABER, CARGOS, ABONOS) "
                           "VALUES (?, ?, ?, '', '0', '0', '0', '0')"),
            {kBanco, QStringLiteral("CAJA RURAL DE VALDORIA, C/C"), QStringLiteral("30000000000000000001")});
    tx.commit();
}

// One entry to post, with two sides, A and B, each with a date and an amount. A side not used
// carries the blank date "/  /" and "0". Amounts take a decimal comma and no thousands separator,
// as in "1250,4".
struct Entrada {
    const char* operacion;
    QString partida;
    const char* descripcion;
    const char* fechaA;
    const char* importeA;
    const char* fechaB;
    const char* importeB;
    QString tercero, tesoreria;
};

void Asienta(const Entrada& e)
{
    RegistroApunte r;
    // Fields not assigned below keep what this call leaves in them, so it must come first.
    LimpiaApunte(r);
    r.OPERACION = QString::fromLatin1(e.operacion);
    r.PARTIDA = e.partida;
    r.DESCRIPCION = QString::fromUtf8(e.descripcion);
    r.FECHAA = QString::fromLatin1(e.fechaA);
    r.IMPORTEA = QString::fromLatin1(e.importeA);
    r.FECHAB = QString::fromLatin1(e.fechaB);
    r.IMPORTEB = QString::fromLatin1(e.importeB);
    r.TERCERO = e.tercero;
    r.TESORERIA = e.tesoreria;
    if (r.OPERACION == "PCTEGPO")
        r.TIPOPAGO = Pagos;
    // PasaALibros reports a failure by a result of zero or less; turning it into an exception
    // stops the run and lets CreaDemo undo everything.
    if (PasaALibros(r) <= 0)
        throw Error(QStringLiteral("No se ha podido asentar \"%1\".").arg(r.DESCRIPCION.texto()));
}

void AsientaEntradas()
{
    // The keys are built by the engine from the same codes as the budget lines above: area 1,
    // concept 221 and subconcept 221.00 is the electricity line. Income keys take no area.
    const QString luz = ClavePartidaGastos(QStringLiteral("1"), QStringLiteral("221"), QStringLiteral("221.00"));
    const QString ibi = ClavePartidaIngresos(QStringLiteral("113"), QStringLiteral("113.00"));
    const QString icio = ClavePartidaIngresos(QStringLiteral("290"), QStringLiteral("290.00"));
    // Each invoice or assessment comes before the payment or collection that settles it, for the
    // same amount and the same third party. The last entry does both at once, so its two sides
    // carry the same date and amount.
    const Entrada entradas[] = {
        {"PCTEGRO", luz, "FACTURA DE ALUMBRADO PÚBLICO, ENERO", "10/02/2026", "1250,4", "/  /", "0",
         kProveedor, {}},
        {"PCTEGPO", luz, "PAGO DE LA FACTURA DE ALUMBRADO PÚBLICO, ENERO", "/  /", "0", "20/02/2026", "1250,4",
         kProveedor, kBanco},
        {"PCTEIRD", ibi, "LIQUIDACIÓN DEL IBI URBANO", "02/03/2026", "3400", "/  /", "0", kVecino, {}},
        {"PCTEICD", ibi, "COBRO DE LA LIQUIDACIÓN DEL IBI URBANO", "/  /", "0", "16/03/2026", "3400",
         kVecino, kBanco},
        {"PCTEIRC", icio, "AUTOLIQUIDACIÓN DEL ICIO, OBRA MENOR", "07/04/2026", "180", "07/04/2026", "180",
         kVecino, kCaja},
    };
    for (const Entrada& e : entradas)
        Asienta(e);
}

void EscribeDatosIni(const QString& carpeta)
{
    // The file name is appended directly, so carpeta must end in a slash.
    IniFile ini(carpeta + FicheroDatos);
    const std::pair<const char*, const char*> valores[] = {
        {"Alcalde", "D. ANTONIO ALCALDE RUIZ"}, {"Secretario", "Dª. MARÍA SECRETARIA GIL"},
        {"Tesorero", "D. LUIS TESORERO SANZ"}, {"IVA1", "4"}, {"IVA2", "10"}, {"IVA3", "21"},
        {"Vinculacion", "0"}, {"Pagos", "0"}, {"Habitantes", "1250"},
    };
    for (const auto& [clave, valor] : valores)
        ini.setString(QStringLiteral("Datos"), QLatin1String(clave), QString::fromUtf8(valor));
    ini.save();
}

} // namespace

ResultadoDemo CreaDemo(const QString& programa, QString& mensaje)
{
    // Made absolute because paths derived from it go into CONFIG.INI and must not depend on the
    // current folder.
    const QString prog = Files::withSlash(QDir(programa).absolutePath());
    if (!QDir(prog + QStringLiteral("BASES")).exists()) {
        mensaje = QStringLiteral("La carpeta %1 no es la del programa: le falta BASES.").arg(prog);
        return ResultadoDemo::Fallo;
    }
    // A user's installation is never touched, whatever it holds.
    if (Files::exists(prog, FicheroConfig) || QFileInfo::exists(prog + EjercicioDemo)) {
        mensaje = QStringLiteral("La carpeta %1 ya tiene configuración o ejercicio %2: no se cambia nada.")
                      .arg(prog, EjercicioDemo);
        return ResultadoDemo::YaConfigurada;
    }

    // The year is built aside and moved into place whole, then CONFIG.INI
    // names it: a failure on the way leaves the folder as it was.
    const QString aparte = prog + QStringLiteral(".demo-") + EjercicioDemo + QLatin1Char('/');
    // Clears what an interrupted run may have left, so the year starts from an empty folder.
    QDir(aparte).removeRecursively();
    try {
        if (!QDir().mkpath(aparte))
            throw Error(QStringLiteral("No se puede crear la carpeta %1.").arg(aparte));
        PonRutaPrograma(prog);
        PonEjercicio(EjercicioDemo);
        // Set after the two calls above, so that the folder being built is the one in force
        // whatever they set.
        RutaDatos = aparte;
        // Must come before LeeDatosEjercicio, which reads the settings of the year.
        EscribeDatosIni(aparte);
        TPreferenciasDatos p;
        LeeDatosEjercicio(p);
        CompruebaTablas();
        EscribeMaestros();
        AsientaEntradas();
        // The databases are closed before the move, since their files are about to change path and
        // some systems refuse to rename a folder with open files.
        db::closeAll();

        const QString copias = prog + QStringLiteral("COPIAS/");
        if (!QDir().mkpath(copias))
            throw Error(QStringLiteral("No se puede crear la carpeta de copias %1.").arg(copias));
        // Source and target share the same parent folder, so this is a plain rename and the year
        // appears complete or not at all.
        if (!QDir().rename(aparte, prog + EjercicioDemo))
            throw Error(QStringLiteral("No se puede mover %1 a %2.").arg(aparte, prog + EjercicioDemo));
        try {
            IniFile config(prog + FicheroConfig);
            config.setString(QStringLiteral("Datos"), QStringLiteral("Ejercicio"), EjercicioDemo);
            config.setString(QStringLiteral("Datos"), QStringLiteral("PathCopias"), copias);
            config.setString(QStringLiteral("Datos"), QStringLiteral("AutoUpdate"), QStringLiteral("0"));
            config.save();
        } catch (...) {
            // The year already has its final name here, and the outer handler removes only the
            // folder built aside. Without this step a year with no configuration would stay, and
            // the next run would answer YaConfigurada. Rethrowing leaves the message to that
            // handler.
            QDir(prog + EjercicioDemo).removeRecursively();
            throw;
        }
    } catch (const std::exception& e) {
        // The exception may have come with databases still open, so they are closed before their
        // folder is deleted.
        db::closeAll();
        QDir(aparte).removeRecursively();
        mensaje = QStringLiteral("No se ha podido crear el ejercicio de demostración: %1")
                      .arg(QString::fromUtf8(e.what()));
        return ResultadoDemo::Fallo;
    }
    mensaje = QStringLiteral("Ejercicio de demostración %1 creado en %2.").arg(EjercicioDemo, prog);
    return ResultadoDemo::Creada;
}
