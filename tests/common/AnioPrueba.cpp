/*
 * Sets up a temporary accounting year and gives tests short ways to fill and read its tables. The
 * constructor points the global paths, year and entity at a fresh folder, and the other functions
 * work on whatever RutaDatos then names, so only one year can be in use at a time. Rows are
 * written through fila and sql and read back through valor and Cifras. A journal entry can go in
 * by asienta, which hands it to PasaALibros, or by anota, which only inserts the row and leaves
 * every total untouched.
 */
#include "AnioPrueba.h"
#include "platform/db/LockWait.h"

#include "engine/Globales.h"
#ifdef TM_FIXTURE_CON_VISTA
#include "core/print/ShwPreview.h"
#endif
#include "engine/TblUtils.h"
#include "engine/aLibros.h"
#include "engine/LiquidacionPpto.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QDate>
#include <QDir>

#include <algorithm>

// The program path must end in a separator, because the year and file names are appended to it
// directly. The folder is made first so that DATOS.INI has somewhere to go. CONFIG.INI, which
// names the current year, is written only on request.
void EscribeIniAnio(const QString& programa, const QString& anio, bool enConfig)
{
    QDir().mkpath(programa + anio);
    testutil::writeFile(programa + anio + QStringLiteral("/DATOS.INI"),
                        "[Datos]\r\nAlcalde=D. JUAN ALCALDE\r\nIVA1=4\r\nIVA2=10\r\nIVA3=21\r\n");
    if (enConfig)
        testutil::writeFile(programa + QStringLiteral("CONFIG.INI"),
                            "[Datos]\r\nEjercicio=" + anio.toLatin1() + "\r\nPathCopias=/tmp/\r\nAutoUpdate=0\r\n");
}

// Globals are reset first so nothing carries over from an earlier test, and RutaDatos is used only
// after the program path and the year are set. With tablas false the data folder is made but
// CompruebaTablas is not run.
AnioPrueba::AnioPrueba(const QString& ejercicio, bool tablas, const QString& bajo) : tmp_(bajo)
{
    ReiniciaGlobales();
    // A test that finds a table locked learns it within a few seconds.
    db::setLockWaitMs(3000);
    programa_ = testutil::makeProgramFolder(tmp_);
    PonRutaPrograma(programa_);
    PonEjercicio(ejercicio);
    QDir().mkpath(RutaDatos);
    PonEntidad(QStringLiteral("AYUNTAMIENTO DE VILLAPRUEBA DEL CAMPO"), QStringLiteral("P4712345A"),
               QStringLiteral("VALLADOLID"), QStringLiteral("CASTILLA Y LEÓN"));
    // Year 2024 gives 31/12/2024. A text that is not a number becomes year 0, which makes an
    // invalid date.
    FechaContable = QDate(ejercicio.toInt(), 12, 31);
    Vinculacion = QStringLiteral("0");
    if (tablas)
        CompruebaTablas();
}

AnioPrueba::~AnioPrueba()
{
#ifdef TM_FIXTURE_CON_VISTA
    // The preview holds the pages of this year's reports.
    if (VistaPreliminar.existe()) {
        VistaPreliminar->muestraModal = nullptr;
        VistaPreliminar->Visor->clear();
    }
#endif
    // Connections are closed while the folder still exists, since tmp_ is destroyed only after
    // this body ends.
    db::closeAll();
    ReiniciaGlobales();
}

// Takes RutaDatos as it is now, so the AnioPrueba must already exist. Rows inserted until
// termina() belong to one transaction instead of one each.
AnioPrueba::Relleno::Relleno() : tx_(std::make_unique<db::Transaction>(RutaDatos)) {}

// Adds no commit of its own, so a batch has to call termina() before its block ends.
AnioPrueba::Relleno::~Relleno() = default;

void AnioPrueba::Relleno::termina()
{
    tx_->commit();
}

namespace {

// Derives the levels of a budget line from its code: 221.00 gives chapter 2, article 22 and
// concept 221. GRUPO is left to the callers because expenditure stores the area there and income
// an empty text.
AnioPrueba::Columnas ColumnasLinea(const QString& subconcepto, const QString& nombre, const QString& prevision)
{
    return {{"CAPITULO", subconcepto.left(1)}, {"ARTICULO", subconcepto.left(2)},
            {"CONCEPTO", subconcepto.left(3)}, {"SUBCONCEPTO", subconcepto},
            {"NOMBRE", nombre.isEmpty() ? QStringLiteral("Linea ") + subconcepto : nombre},
            {"PREVISION", prevision}, {"MODIFICADO", "0"}, {"RECONOCIDO", "0"}, {"EJECUTADO", "0"},
            {"COMPROMETIDO", "0"}, {"RECODEV", "0"}, {"DEVUELTO", "0"}};
}

// Lets tests name a table with or without its extension: ASIENTOS.DB and ASIENTOS both give
// ASIENTOS.
QString NombreTabla(const QString& tabla)
{
    return tabla.endsWith(QStringLiteral(".DB"), Qt::CaseInsensitive) ? tabla.chopped(3) : tabla;
}

// Values are bound in the order of the question marks. The query is returned unrun, so the caller
// chooses exec() for a change or open() for reading.
db::Query Consulta(const QString& texto, const std::vector<db::Value>& valores)
{
    db::Query q(RutaDatos, texto);
    for (const auto& v : valores)
        q.addBind(v);
    return q;
}

} // namespace

// Returns the line's key, which journal entries use as their PARTIDA: area 1 with 221.00 gives
// G122100.
QString AnioPrueba::gasto(const QString& area, const QString& subconcepto, const QString& nombre,
                          const QString& prevision)
{
    Columnas c = ColumnasLinea(subconcepto, nombre, prevision);
    c.insert(c.begin(), {"GRUPO", area});
    fila(QStringLiteral("PRESUPUESTOG"), c);
    return ClavePartidaGastos(area, subconcepto.left(3), subconcepto);
}

QString AnioPrueba::ingreso(const QString& subconcepto, const QString& nombre, const QString& prevision)
{
    Columnas c = ColumnasLinea(subconcepto, nombre, prevision);
    c.push_back({"GRUPO", ""});
    fila(QStringLiteral("PRESUPUESTOI"), c);
    return ClavePartidaIngresos(subconcepto.left(3), subconcepto);
}

void AnioPrueba::tercero(const QString& codigo, const QString& nombre, const QString& documento)
{
    fila(QStringLiteral("TERCEROS"), {{"CODIGO", codigo}, {"DOCUMENTO", documento}, {"NOMBRE", nombre},
                                      {"INGRESOS", "0"}, {"GASTOS", "0"}});
}

void AnioPrueba::tesoreria(const QString& codigo, const QString& nombre, const QString& grupo)
{
    fila(QStringLiteral("BANCOS"), {{"CODIGO", codigo}, {"NOMBRE", nombre}, {"GRUPO", grupo}, {"DEBE", "0"},
                                    {"HABER", "0"}, {"CARGOS", "0"}, {"ABONOS", "0"}});
}

namespace {

// Shared by asienta and anota, so an entry without a date falls on 15 March of the current year by
// either way.
QString FechaDe(const AnioPrueba::Apunte& a)
{
    return a.fecha.isEmpty() ? QStringLiteral("15/03/") + Ejercicio : a.fecha;
}

QString DescripcionDe(const AnioPrueba::Apunte& a)
{
    return a.descripcion.isEmpty() ? QStringLiteral("Prueba ") + a.operacion : a.descripcion;
}

} // namespace

int AnioPrueba::asienta(const Apunte& a)
{
    RegistroApunte r;
    LimpiaApunte(r);
    r.OPERACION = a.operacion;
    r.PARTIDA = a.partida;
    r.DESCRIPCION = DescripcionDe(a);
    r.FECHAA = FechaDe(a);
    r.IMPORTEA = a.importeA;
    r.IMPORTEB = a.importeB;
    r.IMPORTEIVA = a.iva;
    r.IMPORTESS = a.ss;
    r.IMPORTEIRPF = a.irpf;
    r.PARTIDA2 = a.partida2;
    // Numbered lines start at 2 because the first one is PARTIDA itself. They are written after
    // partida2, and the extra fields come last so that they can replace what was set before.
    int n = 2;
    for (const auto& [partida, importe] : a.multi) {
        r.Partida(n) = partida;
        r.ImporteN(n) = importe;
        ++n;
    }
    for (const auto& [campo, valor] : a.campos)
        PonCampoApunte(r, campo, valor);
    return PasaALibros(r);
}

// An empty journal starts at record 1, through COALESCE. Otherwise the next number follows the
// highest, so gaps left by deleted records are not filled.
int AnioPrueba::anota(const Apunte& a)
{
    const int registro = valor(QStringLiteral("SELECT COALESCE(MAX(REGISTRO), 0) + 1 FROM ASIENTOS")).toInt();
    Columnas c{{"REGISTRO", registro}, {"OPERACION", a.operacion}, {"PARTIDA", a.partida},
               {"DESCRIPCION", DescripcionDe(a)},
               {"FECHAA", QDate::fromString(FechaDe(a), QStringLiteral("dd/MM/yyyy"))},
               {"IMPORTEA", a.importeA}, {"IMPORTEB", a.importeB}, {"IMPORTEIVA", a.iva},
               {"IMPORTESS", a.ss}, {"IMPORTEIRPF", a.irpf}};
    // Slot i holds PARTIDA and IMPORTE number i + 2. The first pair of multi replaces partida2,
    // and pairs past the eighth are ignored. With two pairs, numbers 2 and 3 are filled and 4 to 9
    // stay empty with amount 0.
    QStringList partidas(8), importes(8, QStringLiteral("0"));
    partidas[0] = a.partida2;
    for (int i = 0; i < a.multi.size() && i < 8; ++i) {
        partidas[i] = a.multi[i].first;
        importes[i] = a.multi[i].second;
    }
    for (int n = 2; n <= 9; ++n) {
        c.emplace_back(QStringLiteral("PARTIDA%1").arg(n), partidas[n - 2]);
        c.emplace_back(QStringLiteral("IMPORTE%1").arg(n), importes[n - 2]);
    }
    for (const auto& [campo, valor] : a.campos) {
        // A field that already has a column replaces its value, whatever its case; adding it again
        // would name the column twice in the INSERT.
        auto igual = [&](const auto& par) { return par.first.compare(campo, Qt::CaseInsensitive) == 0; };
        auto hallado = std::find_if(c.begin(), c.end(), igual);
        if (hallado != c.end())
            hallado->second = valor;
        else
            c.emplace_back(campo, valor);
    }
    fila(QStringLiteral("ASIENTOS"), c);
    return registro;
}

// The flat form of anota for entries on a single line: partida2 and multi stay empty.
int anotaFila(const QString& op, const QString& partida, const QString& a, const QString& b, const QString& iva,
              const QString& ss, const QString& irpf, QList<QPair<QString, QString>> campos, const QString& fecha)
{
    AnioPrueba::Apunte x;
    x.operacion = op;
    x.partida = partida;
    x.importeA = a;
    x.importeB = b;
    x.iva = iva;
    x.ss = ss;
    x.irpf = irpf;
    x.fecha = fecha;
    x.campos = std::move(campos);
    return AnioPrueba::anota(x);
}

// Names are pasted into the statement and values are bound, so two columns give "(CODIGO,NOMBRE)
// VALUES (?,?)". The three lists grow together to keep each value under its column.
void AnioPrueba::fila(const QString& tabla, const Columnas& columnas)
{
    QStringList nombres, marcas;
    std::vector<db::Value> valores;
    for (const auto& [nombre, v] : columnas) {
        nombres << nombre;
        marcas << QStringLiteral("?");
        valores.push_back(v);
    }
    sql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(NombreTabla(tabla), nombres.join(','), marcas.join(',')),
        valores);
}

void AnioPrueba::sql(const QString& texto, const std::vector<db::Value>& valores)
{
    Consulta(texto, valores).exec();
}

// Gives the first column of the first row as text. No row gives an empty string, which toInt() in
// the callers turns into 0.
QString AnioPrueba::valor(const QString& texto, const std::vector<db::Value>& valores)
{
    db::Query q = Consulta(texto, valores);
    q.open();
    return q.eof() ? QString() : q.asString(0);
}

int AnioPrueba::cuenta(const QString& tabla)
{
    return valor(QStringLiteral("SELECT COUNT(*) FROM ") + NombreTabla(tabla)).toInt();
}

QString AnioPrueba::asiento(int r, const QString& columna)
{
    return valor(QStringLiteral("SELECT %1 FROM ASIENTOS WHERE REGISTRO = ?").arg(columna), {r});
}

namespace {

// The argument is the table with its WHERE clause, and the values fill its question marks. Tests
// pick the six figures by position, so the order of the SELECT must not change. No matching row
// gives an empty list.
QStringList Cifras(const QString& desde, const std::vector<db::Value>& valores)
{
    db::Query q = Consulta(QStringLiteral("SELECT MODIFICADO, RECONOCIDO, EJECUTADO, COMPROMETIDO, RECODEV, "
                                          "DEVUELTO FROM ") + desde, valores);
    q.open();
    QStringList l;
    if (!q.eof())
        for (int i = 0; i < 6; ++i)
            l << q.asString(i);
    return l;
}

} // namespace

// The area is needed as well, because the same code can exist in several areas, as 221.00 may in 1
// and 2.
QStringList AnioPrueba::cifrasGastos(const QString& area, const QString& subconcepto)
{
    return Cifras(QStringLiteral("PRESUPUESTOG WHERE GRUPO = ? AND SUBCONCEPTO = ?"), {area, subconcepto});
}

QStringList AnioPrueba::cifrasIngresos(const QString& subconcepto)
{
    return Cifras(QStringLiteral("PRESUPUESTOI WHERE SUBCONCEPTO = ?"), {subconcepto});
}
