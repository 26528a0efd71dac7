// The ledgers of concepts: what each journal operation leaves in the work
// tables, the work tables themselves, and the figures the books print
// (running figures, page breaks, groups without an opening row).
#include "Vista.h"

#include "books/prnLibrosMayores.h"
#include "core/services/Comandos.h"
#include "engine/Esquema.h"
#include "core/services/Mensajes.h"
#include "core/print/ShwPreview.h"
#include "engine/LibrosMayores.h"
#include "platform/sys/SpillSort.h"
#include "reports/prnCerrados.h"
#include "reports/prnLiquidacionPpto.h"
#include "platform/db/DbError.h"
#include "platform/db/LockWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <sqlite3.h>

#include <csignal>
#include <stdexcept>
#include <limits>
#include <sys/resource.h>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The non-budgetary fill's two ways, each test of it run both: account by
// account through the operation index, and the journal read once and sorted
// (here in runs of a few rows each, merged back from the temporary file).
const qint64 kLecturasNP[] = {std::numeric_limits<qint64>::max(), 0};
struct LecturaNP {
    explicit LecturaNP(qint64 desde)
        : previa(FijaLecturaUnicaNoPresupuestaria(desde)), memoria(sys::SpillSort::defaultMemory())
    {
        sys::SpillSort::setDefaultMemory(600);
    }
    ~LecturaNP()
    {
        FijaLecturaUnicaNoPresupuestaria(previa);
        sys::SpillSort::setDefaultMemory(memoria);
    }
    const qint64 previa;
    const std::size_t memoria;
};

// The closed-budget fills read on one thread, or in two parts side by side
// (the second from the middle entry number on) and merged.
struct LecturaCerrados {
    explicit LecturaCerrados(qint64 desde) : previa(FijaLecturaEnDosCerrados(desde)) {}
    ~LecturaCerrados() { FijaLecturaEnDosCerrados(previa); }
    const qint64 previa;
};
const qint64 kEnUna = std::numeric_limits<qint64>::max(), kEnDos = 0;

// A journal of closed-budget rows of three years and five lines each side,
// dated and undated, among current-budget ones: rows of one year, line and
// date on both sides of the middle number. Entry i is of ops[i * 7 % 10]:
// closed expense ones when that is below 4; entries numbered from `primero`
// on, 0 skipped (the work table keeps no entry number 0).
void DiarioDeCerrados(int n, int primero = 1)
{
    const char* const ops[] = {"PCDOGAP", "PCDOGPO", "PCDOGRS", "PCDOGBO", "PCDOIAP",
                               "PCDOIRD", "PCDOIRS", "PCDOIBD", "PCTEGRO", "PCTEIRD"};
    AnioPrueba::Relleno relleno;
    for (int i = 1; i <= n; ++i) {
        const int registro = primero + i - 1 + (primero <= 0 && primero + i - 1 >= 0);
        const QString op = QString::fromLatin1(ops[i * 7 % 10]);
        const bool ingreso = op.startsWith(QLatin1String("PCDOI")) || op == QLatin1String("PCTEIRD");
        AnioPrueba::fila(QStringLiteral("ASIENTOS"),
                         {{"REGISTRO", registro}, {"OPERACION", op},
                          {"PARTIDA", ingreso ? QStringLiteral("I %1").arg(11200 + i % 5 * 100)
                                              : QStringLiteral("G%1").arg(112000 + i % 5 * 1000)},
                          {"EJERCICIO", op.startsWith(QLatin1String("PCDO")) ? QString::number(2020 + i % 3) : QString()},
                          {"FECHAA", i % 11 == 0 ? QDate() : QDate(2024, 1 + i % 3, 1 + i % 4)},
                          {"IMPORTEA", Importe::desdeCentimos(100 + i).aTexto()},
                          {"IMPORTEIVA", Importe::desdeCentimos(i % 50).aTexto()},
                          {"IMPORTESS", Importe::desdeCentimos(i % 7).aTexto()},
                          {"IMPORTEIRPF", Importe::desdeCentimos(i % 13).aTexto()},
                          {"DESCRIPCION", QStringLiteral("Asiento %1").arg(i)},
                          {"NOMBREPARTIDA", QStringLiteral("Partida %1").arg(i % 5)}});
    }
    relleno.termina();
}

// Every field of a closed-budget row, its year too.
QStringList EnteraCerrada(const std::vector<MovimientoMayor>& filas)
{
    QStringList l;
    for (const MovimientoMayor& m : filas)
        l << QStringList{m.ejercicio, m.partida, m.grupo, m.subconcepto, m.fecha.toString(Qt::ISODate), m.indicativo,
                         QString::number(m.numoper), m.importe.formato(), m.descripcion}
                 .join(QLatin1Char('|'));
    return l;
}

// A writer of the journal that comes as a reader of one of its other parts
// begins (the first reader's lock held): it changes entry `registro`'s
// description (no figure's: no trigger rewrites the totals) and tries to
// commit, which leaves it waiting with the lock that keeps new readers out.
// It counts the waits shown meanwhile; termina() commits.
struct EscritorQueEspera {
    explicit EscritorQueEspera(int registro)
    {
        EXPECT_EQ(sqlite3_open(QFile::encodeName(RutaDatos + "ASIENTOS.DB").constData(), &db), SQLITE_OK);
        previo = FijaAlLeerOtraParte([this, registro](long long dadas) {
            if (dadas != 0)
                return;
            const QByteArray sql = "BEGIN IMMEDIATE; UPDATE ASIENTOS SET DESCRIPCION = 'CAMBIADA' WHERE REGISTRO = "
                                   + QByteArray::number(registro);
            if (rc == -1 && sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
                rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        });
        db::setLockWaitNotice([this]() -> std::shared_ptr<void> {
            ++esperas;
            return {};
        });
    }
    ~EscritorQueEspera()
    {
        db::setLockWaitNotice({});
        FijaAlLeerOtraParte(previo);
        sqlite3_close(db);
    }
    int termina() { return sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); }
    sqlite3* db = nullptr;
    int rc = -1;        // what its commit gave
    int esperas = 0;
    std::function<void(long long)> previo;
};

std::vector<MovimientoMayor> Cerrados(bool gastos)
{
    std::vector<MovimientoMayor> entregadas;
    const auto guarda = [&](const MovimientoMayor& m) { entregadas.push_back(m); };
    gastos ? PreparaMayorGastosCerrados(guarda) : PreparaMayorIngresosCerrados(guarda);
    EXPECT_EQ(EnteraCerrada(entregadas), EnteraCerrada(LeeMayorCerrados()));
    return entregadas;
}

// The same rows as one reader gives them.
std::vector<MovimientoMayor> CerradosEnUna(bool gastos)
{
    const LecturaCerrados lectura(kEnUna);
    return Cerrados(gastos);
}

using Apunte = AnioPrueba::Apunte;

// Runs a ledger; whether its second page began while its work table was
// still being filled (the fill finished once, after).
bool SegundaPaginaMientrasSeLlena(const std::function<void()>& libro)
{
    const long long antes = RellenosMayorHechos();
    long long alEmpezarLaSegunda = -1;
    const auto c = QObject::connect(VistaPreliminar->Visor, &PrintPreview::pageStarted, [&](int n) {
        if (n == 2 && alEmpezarLaSegunda < 0)
            alEmpezarLaSegunda = RellenosMayorHechos();
    });
    Ejecuta(libro);
    QObject::disconnect(c);
    EXPECT_EQ(RellenosMayorHechos(), antes + 1);
    return alEmpezarLaSegunda == antes;
}

// The movement rows of a work table as "line indicator amount", in the
// order the book reads them.
QStringList Movimientos(const std::vector<MovimientoMayor>& filas)
{
    QStringList l;
    for (const MovimientoMayor& m : filas)
        if (!m.apertura())
            l << QStringLiteral("%1 %2 %3").arg(m.partida, m.indicativo, m.importe.formato());
    return l;
}

void VaciaDiario() { AnioPrueba::sql(QStringLiteral("DELETE FROM ASIENTOS")); }

struct CasoOperacion {
    const char* nombre;
    QList<Apunte> apuntes;
    QStringList filas;
};

// Every operation of the current-budget expense ledger on two lines
// G112000 (e1) and G122100 (e2), and an income line for the modifications.
TEST(MayorConceptos, CadaOperacionDeGastoDejaSusFilas)
{
    AnioPrueba anio;
    const QString e1 = anio.gasto("1", "120.00", "Sueldos", "1000");
    const QString e2 = anio.gasto("1", "221.00", "Energía", "500");
    const QString i1 = anio.ingreso("870.00", "Remanente", "0");
    const QList<CasoOperacion> casos = {
        {"PCTEGRO", {{"PCTEGRO", e1, "150"}}, {"G112000 RO 150,00"}},
        {"PCTEGRO sin importe", {{"PCTEGRO", e1, "0"}}, {"G112000 RO 0,00"}},
        {"PCTEGPO neto", {{"PCTEGPO", e1, "0", "1000", "210", "50", "150"}}, {"G112000 PO 990,00"}},
        {"PCTEGRP", {{"PCTEGRP", e1, "1000"}}, {"G112000 RO 1.000,00", "G112000 PO 1.000,00"}},
        {"PCTEGAD", {{"PCTEGAD", e1, "80"}}, {"G112000 RO 80,00", "G112000 PO 80,00"}},
        {"PCTEGPD", {{"PCTEGPD", e1, "300", "100", "0", "0", "0", e2}},
         {"G112000 RO 300,00", "G112000 PO 300,00", "G122100 RO 100,00", "G122100 PO 100,00"}},
        {"PCTEGAM", {{"PCTEGAM", "", "999", "0", "0", "0", "0", "", {{e1, "250"}, {e2, "150"}}}},
         {"G112000 RO 250,00", "G112000 PO 250,00", "G122100 RO 150,00", "G122100 PO 150,00"}},
        {"PCTEGRE", {{"PCTEGRE", e1, "200"}}, {"G112000 AR 200,00", "G112000 AP 200,00"}},
        {"PCTEGRD", {{"PCTEGRD", e1, "20", "10", "0", "0", "0", e2}},
         {"G112000 AR 20,00", "G112000 AP 20,00", "G122100 AR 10,00", "G122100 AP 10,00"}},
        {"PCTEGAO", {{"PCTEGAO", e1, "500"}}, {"G112000 AR 500,00"}},
        {"MCMC", {{"MCMCRTE", i1, "600", "0", "0", "0", "0", e2}}, {"G122100 MC 600,00"}},
        {"MCBAJAS", {{"MCBAJAS", e1, "200"}}, {"G112000 MC -200,00"}},
        {"MCTRFCR", {{"MCTRFCR", e1, "300", "0", "0", "0", "0", e2}}, {"G112000 MC -300,00", "G122100 MC 300,00"}},
        {"PCTEGCO y PCTEGAC", {{"PCTEGCO", e1, "900"}, {"PCTEGAC", e1, "100"}},
         {"G112000 CM 900,00", "G112000 AC 100,00"}},
        // An operation the ledger does not know adds no row, and never the
        // previous entry's.
        {"PCTEGCF", {{"PCTEGRO", e1, "40"}, {"PCTEGCF", e1, "5000"}}, {"G112000 RO 40,00"}},
        {"otro ejercicio", {{"PCTEGRO", e1, "40", "0", "0", "0", "0", "", {}, "", "", {{"EJERCICIO", "2023"}}}}, {}},
    };
    for (const CasoOperacion& c : casos) {
        VaciaDiario();
        for (const Apunte& a : c.apuntes)
            anio.anota(a);
        PreparaMayorGastos();
        EXPECT_EQ(Movimientos(LeeMayorConceptos()), c.filas) << c.nombre;
    }
}

TEST(MayorConceptos, CadaOperacionDeIngresoDejaSusFilas)
{
    AnioPrueba anio;
    const QString i1 = anio.ingreso("112.00", "Rústica", "1000");
    const QString i2 = anio.ingreso("450.00", "Comunidad", "0");
    const QString e1 = anio.gasto("1", "120.00", "Sueldos", "0");
    const QList<CasoOperacion> casos = {
        {"PCTEIRD", {{"PCTEIRD", i1, "500"}}, {"I 11200 RD 500,00"}},
        {"PCTEICD neto de IVA", {{"PCTEICD", i1, "0", "1210", "210"}}, {"I 11200 C 1.000,00"}},
        {"PCTEIRC", {{"PCTEIRC", i1, "500", "605", "105"}}, {"I 11200 RD 500,00", "I 11200 C 500,00"}},
        {"PCTEIAD", {{"PCTEIAD", i1, "70"}}, {"I 11200 RD 70,00", "I 11200 C 70,00"}},
        {"PCTEIAM", {{"PCTEIAM", "", "0", "0", "0", "0", "0", "", {{i1, "100"}, {i2, "25"}}}},
         {"I 11200 RD 100,00", "I 11200 C 100,00", "I 45000 RD 25,00", "I 45000 C 25,00"}},
        {"PCTEIBD", {{"PCTEIBD", i1, "300"}}, {"I 11200 AD 300,00"}},
        // A recognised refund cancels its IMPORTEA, paid or not.
        {"PCTEIDR sin pago", {{"PCTEIDR", i1, "200", "0"}}, {"I 11200 AD 200,00"}},
        {"PCTEIDA tras PCTEIRD", {{"PCTEIRD", i1, "500"}, {"PCTEIDA", i1, "50"}},
         {"I 11200 RD 500,00", "I 11200 AD -50,00"}},
        {"PCTEIDP", {{"PCTEIDP", i1, "0", "80"}}, {"I 11200 DI 80,00"}},
        {"PCTEIDV", {{"PCTEIDV", i1, "100", "121", "21"}}, {"I 11200 AD 100,00", "I 11200 DI 100,00"}},
        {"MCMC", {{"MCMCRTE", i1, "800", "0", "0", "0", "0", e1}}, {"I 11200 MC 800,00"}},
        {"PCTEGRO no es de ingresos", {{"PCTEGRO", e1, "800"}}, {}},
    };
    for (const CasoOperacion& c : casos) {
        VaciaDiario();
        for (const Apunte& a : c.apuntes)
            anio.anota(a);
        PreparaMayorIngresos(QStringLiteral("A"));
        EXPECT_EQ(Movimientos(LeeMayorConceptos()), c.filas) << c.nombre;
    }
}

TEST(MayorConceptos, LasOperacionesDeCerradosYSusImportes)
{
    AnioPrueba anio;
    const QList<Apunte> gastos = {
        {"PCDOGAP", "G112000", "1000", "0", "0", "0", "0", "", {}, "31/12/2022", "", {{"EJERCICIO", "2022"}, {"NOMBREPARTIDA", "Sueldos 2022"}}},
        {"PCDOGPO", "G112000", "1000", "0", "210", "0", "150", "", {}, "", "", {{"EJERCICIO", "2022"}}},
        {"PCDOGRS", "G112000", "50", "0", "0", "0", "0", "", {}, "", "", {{"EJERCICIO", "2022"}}},
        {"PCDOGBO", "G112000", "100", "0", "0", "0", "0", "", {}, "", "", {{"EJERCICIO", "2022"}}},
        {"PCTEGRO", "G112000", "100"},
    };
    for (const Apunte& a : gastos)
        anio.anota(a);
    PreparaMayorGastosCerrados();
    const std::vector<MovimientoMayor> g = LeeMayorCerrados();
    ASSERT_EQ(g.size(), 4u);
    EXPECT_TRUE(g[0].apertura());
    EXPECT_EQ(g[0].descripcion, "Sueldos 2022");
    EXPECT_EQ(g[0].grupo, "1");
    EXPECT_EQ(g[0].subconcepto, "120.00");
    EXPECT_EQ(Movimientos(g), QStringList({"G112000 PO 940,00", "G112000 RO 50,00", "G112000 RO -100,00"}));

    VaciaDiario();
    const QList<Apunte> ingresos = {
        {"PCDOIAP", "I 11200", "700", "0", "0", "0", "0", "", {}, "31/12/2022", "", {{"EJERCICIO", "2022"}}},
        {"PCDOIRD", "I 11200", "500", "0", "80", "0", "0", "", {}, "", "", {{"EJERCICIO", "2022"}}},
        {"PCDOIRS", "I 11200", "30", "0", "0", "0", "0", "", {}, "", "", {{"EJERCICIO", "2022"}}},
        {"PCDOIBD", "I 11200", "40", "0", "0", "0", "0", "", {}, "", "", {{"EJERCICIO", "2022"}}},
    };
    for (const Apunte& a : ingresos)
        anio.anota(a);
    // The income ledger replaces the expense rows.
    PreparaMayorIngresosCerrados();
    EXPECT_EQ(Movimientos(LeeMayorCerrados()),
              QStringList({"I 11200 RD 420,00", "I 11200 RS 30,00", "I 11200 BD 40,00"}));
}

// The account effects of every code of the non-budgetary ledger: IVA 21,
// SS 5, IRPF 15, IMPORTEA 100 unless said, PARTIDA2 "5600".
TEST(MayorConceptos, CadaOperacionNoPresupuestariaMueveSusCuentas)
{
    AnioPrueba anio;
    auto ap = [](const char* op, const char* a = "100", const char* b = "0", const char* iva = "21",
                 const char* ss = "5", const char* irpf = "15") {
        return Apunte{op, "", a, b, iva, ss, irpf, "5600"};
    };
    const QList<CasoOperacion> casos = {
        {"PCTEGRO", {ap("PCTEGRO")}, {"4100 A 21,00", "4720 C 21,00"}},
        {"PCTEGRO sin IVA", {ap("PCTEGRO", "100", "0", "0")}, {}},
        {"PCTEGPO", {ap("PCTEGPO")}, {"4100 C 21,00", "4750 A 15,00", "4760 A 5,00"}},
        {"PCTEGRP sin SS", {ap("PCTEGRP", "100", "0", "21", "0")}, {"4720 C 21,00", "4750 A 15,00"}},
        {"PCTEGAM", {ap("PCTEGAM")}, {"4720 C 21,00", "4750 A 15,00", "4760 A 5,00"}},
        {"PCTEGAO", {ap("PCTEGAO")}, {"4100 C 21,00", "4720 A 21,00"}},
        {"PCTEGRE", {ap("PCTEGRE")}, {"4720 A 21,00", "4750 C 15,00", "4760 C 5,00"}},
        {"PCTEGAD", {ap("PCTEGAD")}, {"4720 C 21,00", "5550 A 121,00"}},
        {"PCDOGPO", {ap("PCDOGPO")}, {"4750 A 15,00", "4760 A 5,00", "5600 C 21,00"}},
        {"PCTEIRD", {ap("PCTEIRD")}, {"4400 C 21,00", "4770 A 21,00"}},
        {"PCTEICD", {ap("PCTEICD")}, {"4400 A 21,00"}},
        {"PCTEIRC", {ap("PCTEIRC")}, {"4770 A 21,00"}},
        {"PCTEIAM", {ap("PCTEIAM")}, {"4770 A 21,00"}},
        {"PCTEIBD", {ap("PCTEIBD")}, {"4400 A 21,00", "4770 C 21,00"}},
        {"PCTEIDR", {ap("PCTEIDR")}, {"4400 A 21,00", "4770 C 21,00"}},
        {"PCTEIDP", {ap("PCTEIDP")}, {"4400 C 21,00"}},
        {"PCTEIDV", {ap("PCTEIDV")}, {"4770 C 21,00"}},
        {"PCTEIAD", {ap("PCTEIAD")}, {"4770 A 21,00", "5540 C 121,00"}},
        {"PCDOIRD", {ap("PCDOIRD")}, {"5600 A 21,00"}},
        {"PCDOIDE", {ap("PCDOIDE")}, {"5600 C 21,00"}},
        {"NPINGRE", {ap("NPINGRE", "121")}, {"4770 A 21,00", "5600 A 100,00"}},
        {"NPGASTO", {ap("NPGASTO", "121")}, {"4720 C 21,00", "5600 C 100,00"}},
        {"NPMODIF negativo", {ap("NPMODIF", "-50", "0", "0")}, {"5600 I -50,00"}},
        {"NPINIVA", {ap("NPINIVA")}, {"4700 A 100,00"}},
        {"NPPAIVA", {ap("NPPAIVA")}, {"4751 C 100,00"}},
        {"NPLQIVA a ingresar", {ap("NPLQIVA", "300", "200")}, {"4700 C 100,00", "4720 A 300,00", "4770 C 200,00"}},
        {"NPLQIVA igual", {ap("NPLQIVA", "200", "200")}, {"4720 A 200,00", "4770 C 200,00"}},
        {"NPLQIVA a devolver", {ap("NPLQIVA", "100", "250")}, {"4720 A 100,00", "4751 A 150,00", "4770 C 250,00"}},
        {"NPGPAAF", {ap("NPGPAAF")}, {"5550 C 100,00"}},
        {"NPGPAMS", {ap("NPGPAMS")}, {"5550 C 100,00"}},
        {"NPGPARF", {ap("NPGPARF")}, {"5550 A 100,00"}},
        {"NPIPAIF", {ap("NPIPAIF")}, {"5540 A 100,00"}},
        {"NPIPAMS", {ap("NPIPAMS")}, {"5540 A 100,00"}},
        {"NPINDEU", {ap("NPINDEU")}, {"5600 A 100,00"}},
        {"NPPADEU", {ap("NPPADEU")}, {"5600 C 100,00"}},
        {"NPMVINT", {ap("NPMVINT")}, {"5780 C 100,00", "5780 A 100,00"}},
        {"PCTEGPD no mueve cuentas", {ap("PCTEGPD")}, {}},
    };
    for (const qint64 desde : kLecturasNP) {
        const LecturaNP lectura(desde);
        for (const CasoOperacion& c : casos) {
            VaciaDiario();
            for (const Apunte& a : c.apuntes)
                anio.anota(a);
            PreparaMayorNoPresupuestario();
            QStringList filas;
            for (const QString& f : Movimientos(LeeMayorNoPresupuestario()))
                filas << f;
            EXPECT_EQ(filas, c.filas) << c.nombre << " desde " << desde;
        }
    }
}

// ---------------------------------------------------------------------------
// The work tables.

// Every field of a row as the books read it.
QStringList Entera(const std::vector<MovimientoMayor>& filas)
{
    QStringList l;
    for (const MovimientoMayor& m : filas)
        l << QStringList{m.partida, m.grupo, m.subconcepto, m.fecha.toString(Qt::ISODate), m.indicativo,
                         QString::number(m.numoper), m.importe.formato(), m.descripcion, m.tercero}
                 .join(QLatin1Char('|'));
    return l;
}

// The fill hands each row on as it writes it, in the order the book reads the
// table back: by line, date and entry, an entry's rows on one line as the
// entry appends them, whichever column holds the line.
TEST(MayorConceptos, LasFilasSeEntreganEnElOrdenDelLibro)
{
    AnioPrueba anio;
    anio.tercero("0000000001", "PROVEEDOR SL");
    const QString e1 = anio.gasto("1", "120.00", "Sueldos", "1000");
    const QString e2 = anio.gasto("2", "221.00", "Energía", "500");
    const QString i1 = anio.ingreso("112.00", "Rústica", "800");
    const QString i2 = anio.ingreso("450.00", "Comunidad", "0");
    const QList<Apunte> apuntes = {
        {"PCTEGRO", e2, "40", "0", "0", "0", "0", "", {}, "03/02/2024", "SEGUNDA", {{"TERCERO", "0000000001"}}},
        {"PCTEGPD", e1, "300", "100", "0", "0", "0", e1, {}, "01/02/2024", "MISMA PARTIDA DOS VECES"},
        {"PCTEGAM", "", "0", "0", "0", "0", "0", "", {{e2, "25"}, {e1, "15"}, {e2, "5"}}, "01/02/2024", "REPARTO"},
        {"MCTRFCR", e2, "60", "0", "0", "0", "0", e1, {}, "15/01/2024", "TRANSFERENCIA"},
        {"PCTEGRO", "G999999", "7", "0", "0", "0", "0", "", {}, "10/01/2024", "SIN PRESUPUESTO"},
        {"PCTEGRO", e1, "11", "0", "0", "0", "0", "", {}, "01/02/2024", "MISMO DIA"},
        {"MCMCRTE", i1, "90", "0", "0", "0", "0", e2, {}, "20/01/2024", "SUPLEMENTO"},
        {"PCTEIAM", "", "0", "0", "0", "0", "0", "", {{i2, "8"}, {i1, "4"}}, "05/01/2024", "REPARTO INGRESOS"},
        {"PCTEIRD", i1, "12", "0", "0", "0", "0", "", {}, "05/01/2024", "PADRON"},
    };
    for (const Apunte& a : apuntes)
        anio.anota(a);
    std::vector<MovimientoMayor> entregadas;
    const auto guarda = [&](const MovimientoMayor& m) { entregadas.push_back(m); };
    PreparaMayorGastos(guarda);
    EXPECT_EQ(Entera(entregadas), Entera(LeeMayorConceptos()));
    // PARTIDA2's rows of the entry come before PARTIDA's, as it appends them;
    // the spread entry's rows by their column.
    EXPECT_EQ(Movimientos(entregadas),
              (QStringList{"G112000 MC 60,00", "G112000 RO 100,00", "G112000 PO 100,00", "G112000 RO 300,00",
                           "G112000 PO 300,00", "G112000 RO 15,00", "G112000 PO 15,00", "G112000 RO 11,00",
                           "G222100 MC -60,00", "G222100 MC 90,00", "G222100 RO 25,00", "G222100 PO 25,00",
                           "G222100 RO 5,00", "G222100 PO 5,00", "G222100 RO 40,00", "G999999 RO 7,00"}));
    entregadas.clear();
    PreparaMayorIngresos(QStringLiteral("A"), guarda);
    EXPECT_EQ(Entera(entregadas), Entera(LeeMayorConceptos()));
    EXPECT_EQ(Movimientos(entregadas), (QStringList{"I 11200 RD 4,00", "I 11200 C 4,00", "I 11200 RD 12,00",
                                                    "I 11200 MC 90,00", "I 45000 RD 8,00", "I 45000 C 8,00"}));
    entregadas.clear();
    PreparaMayorGastosCerrados(guarda);
    EXPECT_EQ(Entera(entregadas), Entera(LeeMayorCerrados()));
}

// Every field of a non-budgetary row; its opening row's amount and nature.
QStringList EnteraNP(const std::vector<MovimientoMayor>& filas)
{
    QStringList l;
    for (const MovimientoMayor& m : filas)
        l << QStringList{m.partida, m.tipo, m.fecha.toString(Qt::ISODate), QString::number(m.numoper), m.indicativo,
                         m.importe.formato(), m.descripcion, m.tercero}
                 .join(QLatin1Char('|'));
    return l;
}

// Each way of the non-budgetary fill hands the book these rows, in this
// order, and leaves them in the work table.
void NoPresupuestarioEnAmbasLecturas(const QStringList& esperadas)
{
    for (const qint64 desde : kLecturasNP) {
        SCOPED_TRACE(desde);
        const LecturaNP lectura(desde);
        std::vector<MovimientoMayor> entregadas;
        PreparaMayorNoPresupuestario([&](const MovimientoMayor& m) { entregadas.push_back(m); });
        EXPECT_EQ(EnteraNP(entregadas), esperadas);
        EXPECT_EQ(EnteraNP(LeeMayorNoPresupuestario()), esperadas);
    }
}

// The non-budgetary fill reads the journal account by account and hands on
// each row as it writes it, in the order the table sorted by PARTIDA, FECHA
// and the order of appending in the journal's order gives: accounts by their
// bytes, one only in SUBCONNP, ones only in the journal (one stored as no
// text), "" for an empty PARTIDA2; within one, the opening row, an undated entry, then by date and
// entry, an entry's two rows on one account as it appends them.
TEST(MayorNoPresupuestario, LasFilasSeEntreganEnElOrdenDelLibro)
{
    AnioPrueba anio;
    AnioPrueba::sql("DELETE FROM SUBCONNP");
    AnioPrueba::fila("SUBCONNP", {{"CODIGO", "4720"}, {"NOMBRE", "IVA SOPORTADO"}, {"TIPO", "D"}, {"DEBE", "100"}});
    AnioPrueba::fila("SUBCONNP", {{"CODIGO", "5600"}, {"NOMBRE", "FIANZAS"}, {"TIPO", "H"}, {"HABER", "1000"}});
    AnioPrueba::fila("SUBCONNP", {{"CODIGO", "0001"}, {"NOMBRE", "SIN MOVIMIENTOS"}, {"TIPO", "D"}});
    const QList<Apunte> apuntes = {
        {"NPGASTO", "", "121", "0", "21", "0", "0", "5600", {}, "10/03/2024", "GASTO"},
        {"NPLQIVA", "", "300", "200", "0", "0", "0", "", {}, "05/03/2024", "A PAGAR"},
        {"NPLQIVA", "", "100", "250", "0", "0", "0", "", {}, "05/03/2024", "A DEVOLVER"},
        {"NPMVINT", "", "40", "0", "0", "0", "0", "", {}, "05/03/2024", "TRASPASO"},
        {"PCTEGRO", "G112000", "80", "0", "0", "0", "0", "", {}, "01/03/2024", "SIN IVA"},
        {"NPINGRE", "", "50", "0", "0", "0", "0", "", {}, "02/03/2024", "SIN CUENTA"},
        {"NPINGRE", "", "30", "0", "0", "0", "0", "5601", {}, "05/03/2024", "FUERA DE SUBCONNP"},
        {"NPGASTO", "", "10", "0", "2", "0", "0", "4720", {}, "05/03/2024", "DOS VECES 4720"},
        {"PCTEGRO", "G112000", "100", "0", "5", "0", "0", "", {}, "05/03/2024", "CON IVA"},
        {"NPLQIVA", "", "70", "70", "0", "0", "0", "", {}, "01/01/2024", "SALDADA"},
        {"NPINIVA", "", "9", "0", "0", "0", "0", "", {}, "", "SIN FECHA"},
        {"NPMODIF", "", "-20", "0", "0", "0", "0", "5600", {}, "04/03/2024", "RECTIFICA"},
        {"NPINDEU", "", "60", "0", "0", "0", "0", "5602", {}, "05/03/2024", "CUENTA NO TEXTO"},
    };
    for (const Apunte& a : apuntes)
        anio.anota(a);
    AnioPrueba::sql("UPDATE ASIENTOS SET FECHAA = NULL WHERE REGISTRO = 11");
    // Stored by another program as no text, which the engine orders past every text.
    AnioPrueba::sql("UPDATE ASIENTOS SET PARTIDA2 = CAST('5602' AS BLOB) WHERE REGISTRO = 13");
    const QStringList esperadas = {
        "||2024-03-02|6|A|50,00|SIN CUENTA|",
        "0001|D||0||0,00|SIN MOVIMIENTOS|ASIENTO DE APERTURA",
        "4100||2024-03-05|9|A|5,00|CON IVA|",
        "4700|||11|A|9,00|SIN FECHA|",
        "4700||2024-03-05|2|C|100,00|A PAGAR|",
        "4720|D||0||100,00|IVA SOPORTADO|ASIENTO DE APERTURA",
        "4720||2024-01-01|10|A|70,00|SALDADA|",
        "4720||2024-03-05|2|A|300,00|A PAGAR|",
        "4720||2024-03-05|3|A|100,00|A DEVOLVER|",
        "4720||2024-03-05|8|C|2,00|DOS VECES 4720|",
        "4720||2024-03-05|8|C|8,00|DOS VECES 4720|",
        "4720||2024-03-05|9|C|5,00|CON IVA|",
        "4720||2024-03-10|1|C|21,00|GASTO|",
        "4751||2024-03-05|3|A|150,00|A DEVOLVER|",
        "4770||2024-01-01|10|C|70,00|SALDADA|",
        "4770||2024-03-05|2|C|200,00|A PAGAR|",
        "4770||2024-03-05|3|C|250,00|A DEVOLVER|",
        "5600|H||0||1.000,00|FIANZAS|ASIENTO DE APERTURA",
        "5600||2024-03-04|12|I|-20,00|RECTIFICA|",
        "5600||2024-03-10|1|C|100,00|GASTO|",
        "5601||2024-03-05|7|A|30,00|FUERA DE SUBCONNP|",
        "5602||2024-03-05|13|A|60,00|CUENTA NO TEXTO|",
        "5780||2024-03-05|4|C|40,00|TRASPASO|",
        "5780||2024-03-05|4|A|40,00|TRASPASO|",
    };
    NoPresupuestarioEnAmbasLecturas(esperadas);
}

// Entry numbers at both ends of their range: the journal read in parts cuts
// it without overflowing, and the entries keep their order.
TEST(MayorNoPresupuestario, NumerosDeAsientoEnLosExtremos)
{
    AnioPrueba anio;
    AnioPrueba::sql("DELETE FROM SUBCONNP");
    for (const char* d : {"PRIMERO", "SEGUNDO", "TERCERO"})
        anio.anota({"NPINGRE", "", "10", "0", "0", "0", "0", "5600", {}, "05/03/2024", d});
    AnioPrueba::sql("UPDATE ASIENTOS SET REGISTRO = 9223372036854775807 WHERE REGISTRO = 3");
    AnioPrueba::sql("UPDATE ASIENTOS SET REGISTRO = -9223372036854775808 WHERE REGISTRO = 1");
    const QStringList esperadas = {"5600||2024-03-05|-9223372036854775808|A|10,00|PRIMERO|",
                                   "5600||2024-03-05|2|A|10,00|SEGUNDO|",
                                   "5600||2024-03-05|9223372036854775807|A|10,00|TERCERO|"};
    NoPresupuestarioEnAmbasLecturas(esperadas);
}

// The preview comes up with a ledger's first page while the rest is still
// drawn; closing it stops the book, and the work table keeps the rows of
// the run before, never part of the new one. The journal holds a page's
// worth for each of 120 lines or accounts, half of it deleted after a fill.
void CerrarLaVistaEnLaPrimeraPagina(AnioPrueba& anio, const QString& tabla, const std::function<void()>& libro)
{
    AnioPrueba::sql(QStringLiteral("DELETE FROM ASIENTOS WHERE REGISTRO % 2 = 0"));
    const int antes = AnioPrueba::cuenta(tabla);
    ASSERT_EQ(antes, 240);

    VistaPreliminar->muestraModal = nullptr;
    VistaPreliminar->Visor->clear();
    anio.ui.clasificaciones = {"A", "A"};
    bool construyendo = false;
    int hechas = 0;
    auto conexion = QObject::connect(VistaPreliminar->Visor, &PrintPreview::pagePainted, VistaPreliminar->Visor,
                                     [&](int n) {
                                         if (n != 1 || hechas)
                                             return;
                                         construyendo = VistaPreliminar->Visor->isBuilding();
                                         hechas = VistaPreliminar->Visor->finishedPageCount();
                                         QTimer::singleShot(0, VistaPreliminar->Visor,
                                                            [] { VistaPreliminar->Salir1Click(); });
                                     });
    EXPECT_TRUE(Protege(libro));
    QObject::disconnect(conexion);
    EXPECT_TRUE(construyendo);
    EXPECT_GE(hechas, 1);
    EXPECT_LT(hechas, 60);
    EXPECT_FALSE(VistaPreliminar->isVisible());
    EXPECT_EQ(AnioPrueba::cuenta(tabla), antes);
    EXPECT_EQ(QDir(RutaDatos).entryList({tabla + QStringLiteral("_N*.DB")}, QDir::Files), QStringList());
    VistaPreliminar->Visor->clear();
}

TEST(MayorGastos, CerrarLaVistaEnLaPrimeraPaginaDetieneElLibro)
{
    AnioPrueba anio;
    {
        AnioPrueba::Relleno r;
        for (int i = 0; i < 120; ++i) {
            const QString e = anio.gasto("1", QStringLiteral("%1.00").arg(100 + i), QStringLiteral("Partida %1").arg(i), "10");
            anio.anota({"PCTEGRO", e, "1", "0", "0", "0", "0", "", {}, "02/02/2024", "OBLIGACION"});
        }
        r.termina();
    }
    PreparaMayorGastos();
    CerrarLaVistaEnLaPrimeraPagina(anio, QStringLiteral("MCTOSCO"), [] { ListadoMayorConceptosGastos(); });
}

// The closed fill's writer syncs its file once the reader is done, while the
// book still draws: stopped then, the file goes all the same.
TEST(MayoresCerrados, CerrarLaVistaEnLaPrimeraPaginaDetieneElLibro)
{
    AnioPrueba anio;
    {
        AnioPrueba::Relleno r;
        for (int i = 0; i < 240; ++i)
            anio.anota({"PCDOGPO", QStringLiteral("G1%1").arg(10000 + i / 2), "1", "0", "0", "0", "0", "", {},
                        "02/02/2024", "PAGO", {{"EJERCICIO", "2022"}}});
        r.termina();
    }
    PreparaMayorGastosCerrados();
    CerrarLaVistaEnLaPrimeraPagina(anio, QStringLiteral("MCTOSCE"), [] { ListadoMayorGastosCerrados(); });
    EXPECT_EQ(db::tableFiles(RutaDatos).filter(QStringLiteral("MCTOSCE")), QStringList{"MCTOSCE"});
}

class MayorNoPresupuestarioDeUnaVez : public ::testing::TestWithParam<qint64> {};

INSTANTIATE_TEST_SUITE_P(Lecturas, MayorNoPresupuestarioDeUnaVez, ::testing::ValuesIn(kLecturasNP));

TEST_P(MayorNoPresupuestarioDeUnaVez, CerrarLaVistaEnLaPrimeraPaginaDetieneElLibro)
{
    const LecturaNP lectura(GetParam());
    AnioPrueba anio;
    AnioPrueba::sql("DELETE FROM SUBCONNP");
    {
        AnioPrueba::Relleno r;
        for (int i = 0; i < 120; ++i) {
            const QString cuenta = QString::number(6000 + i);
            AnioPrueba::fila("SUBCONNP", {{"CODIGO", cuenta}, {"NOMBRE", "CUENTA"}, {"TIPO", "H"}});
            anio.anota({"NPINGRE", "", "1", "0", "0", "0", "0", cuenta, {}, "02/02/2024", "INGRESO"});
        }
        r.termina();
    }
    PreparaMayorNoPresupuestario();
    CerrarLaVistaEnLaPrimeraPagina(anio, QStringLiteral("MCTOSNP"), [] { ListadoMayorNoPresupuestarios(); });
}

TEST(MayorConceptos, LaTablaDeTrabajoSeCreaConSuEstructura)
{
    AnioPrueba anio;
    EXPECT_FALSE(db::tableExists(RutaDatos, "MCTOSCO.DB"));
    CreaTablaMCTOSCO();
    QStringList campos;
    for (const db::FieldDef& f : db::tableFields(RutaDatos, "MCTOSCO.DB"))
        campos << f.name;
    EXPECT_EQ(campos, QStringList({"REGISTRO", "PARTIDA", "GRUPO", "SUBCONCEPTO", "FECHA", "INDICATIVO", "NUMOPER",
                                   "IMPORTE", "DESCRIPCION", "TERCERO"}));
    EXPECT_EQ(AnioPrueba::valor("SELECT group_concat(name) FROM (SELECT name FROM MCTOSCO.sqlite_master "
                                "WHERE type = 'index' AND name NOT LIKE 'sqlite%' ORDER BY name)"),
              "_GRUPO_SUBCONCEPTO_FECHA,_PARTIDA_FECHA");
    CreaTablaMCTOSCE();
    CreaTablaMCTOSNP();
    EXPECT_EQ(db::tableFields(RutaDatos, "MCTOSCE.DB").size(), 10);
    EXPECT_EQ(db::tableFields(RutaDatos, "MCTOSNP.DB").size(), 9);
    EXPECT_EQ(NombreArea("7"), "");
    EXPECT_FALSE(NombreArea("1").isEmpty());
}

// Every stored value of a fill, its type included, as a row written
// through a Query with the movement's typed values stores it (what Paradox
// readers and the goldens of the books depend on), and the indexes of a
// table made by its creation.
TEST(MayorConceptos, LaTablaDeTrabajoGuardaLoQueGuardaUnaConsulta)
{
    AnioPrueba anio;
    anio.tercero("0000000001", "ÑANDÚ Y CÍA, S.L.");
    const QString e1 = anio.gasto("1", "120.00", "Sueldos y salarios", "1234567890,1234");
    const QString e2 = anio.gasto("2", "221.00", "Energía eléctrica", "0");
    const QString i1 = anio.ingreso("112.00", "Rústica", "0,5");
    const QList<Apunte> apuntes = {
        {"PCTEGRO", e1, "0,0001", "0", "0", "0", "0", "", {}, "01/01/2024", "CAFÉ", {{"TERCERO", "0000000001"}}},
        {"PCTEGPO", e1, "0", "1000,5", "210,25", "50", "150,125", "", {}, "31/12/2024", ""},
        {"MCBAJAS", e2, "98765,4321", "0", "0", "0", "0", "", {}, "29/02/2024", "BAJA"},
        {"PCTEGAM", "", "0", "0", "0", "0", "0", "", {{e2, "25"}, {e1, "-15,5"}}, "", "REPARTO"},
        {"PCTEIRC", i1, "500", "605", "105", "0", "0", "", {}, "05/01/2024", "PADRÓN"},
        {"PCDOGAP", "G112000", "1000", "0", "0", "0", "0", "", {}, "31/12/2022", "",
         {{"EJERCICIO", "2022"}, {"NOMBREPARTIDA", "Sueldos 2022"}}},
        {"PCDOGPO", "G112000", "1000", "0", "210", "0", "150,75", "", {}, "", "Pago", {{"EJERCICIO", "2022"}}},
        {"NPGASTO", "", "100", "0", "21", "0", "0", "5600", {}, "", "NO PRESUPUESTARIO"},
    };
    for (const Apunte& a : apuntes)
        anio.anota(a);
    const auto compara = [](const char* fichero, const std::vector<MovimientoMayor>& leidas) {
        db::TableSchema ref = *BuscaEsquema(QLatin1String(fichero));
        ref.fileName = QStringLiteral("REFERENCIA.DB");
        db::createTable(RutaDatos, ref);
        for (const MovimientoMayor& m : leidas) {
            AnioPrueba::Columnas c;
            for (const db::FieldDef& f : ref.fields) {
                const QString& n = f.name;
                const db::Value v = n == "REGISTRO"   ? db::Value(m.registro)
                    : n == "FECHA"                    ? db::Value(m.fecha)
                    : n == "NUMOPER"                  ? (m.numoper ? db::Value(m.numoper) : db::Value(db::null))
                    : n == "IMPORTE"                  ? db::Value(m.importe)
                    : n == "EJERCICIO"                ? db::Value(m.ejercicio)
                    : n == "TIPO"                     ? db::Value(m.tipo)
                    : n == "PARTIDA"                  ? db::Value(m.partida)
                    : n == "GRUPO"                    ? db::Value(m.grupo)
                    : n == "SUBCONCEPTO"              ? db::Value(m.subconcepto)
                    : n == "INDICATIVO"               ? db::Value(m.indicativo)
                    : n == "DESCRIPCION"              ? db::Value(m.descripcion)
                                                      : db::Value(m.tercero);
                c.emplace_back(n, v);
            }
            AnioPrueba::fila(QStringLiteral("REFERENCIA"), c);
        }
        QStringList cols;
        for (const db::FieldDef& f : ref.fields)
            cols << QStringLiteral("typeof(%1) || quote(%1)").arg(f.name);
        const QString filas = QStringLiteral("SELECT group_concat(f, '\n') FROM (SELECT %1 AS f FROM %2 ORDER BY REGISTRO)")
                                  .arg(cols.join(QStringLiteral(" || '|' || ")));
        const QString tabla = db::tableBaseName(QLatin1String(fichero));
        EXPECT_FALSE(AnioPrueba::valor(filas.arg(tabla)).isEmpty()) << fichero;
        EXPECT_EQ(AnioPrueba::valor(filas.arg(tabla)), AnioPrueba::valor(filas.arg("REFERENCIA"))) << fichero;
        const QString indices = QStringLiteral(
            "SELECT group_concat(i, ' ') FROM (SELECT m.name || ':' || (SELECT group_concat(coalesce(x.name, 'REGISTRO') || x.coll || x.desc, ',') "
            "FROM pragma_index_xinfo(m.name, '%1') AS x) AS i FROM %1.sqlite_master AS m WHERE m.type = 'index' ORDER BY m.name)");
        EXPECT_EQ(AnioPrueba::valor(indices.arg(tabla)), AnioPrueba::valor(indices.arg("REFERENCIA"))) << fichero;
        db::deleteTable(RutaDatos, ref.fileName);
    };
    PreparaMayorGastos();
    compara("MCTOSCO.DB", LeeMayorConceptos());
    PreparaMayorIngresos(QStringLiteral("A"));
    compara("MCTOSCO.DB", LeeMayorConceptos());
    PreparaMayorGastosCerrados();
    compara("MCTOSCE.DB", LeeMayorCerrados());
    PreparaMayorNoPresupuestario();
    compara("MCTOSNP.DB", LeeMayorNoPresupuestario());
}

TEST(MayorConceptos, UnaTablaDeOtraEstructuraODaniadaSeRehace)
{
    AnioPrueba anio;
    anio.gasto("1", "120.00", "Sueldos", "1000");
    db::TableSchema otra;
    otra.fileName = "MCTOSCO.DB";
    otra.fields = {{"PARTIDA", db::FieldType::Text, 7}};
    db::createTable(RutaDatos, otra);
    CreaTablaMCTOSCO();   // the creation alone leaves it alone
    EXPECT_EQ(db::tableFields(RutaDatos, "MCTOSCO.DB").size(), 1);
    PreparaMayorGastos();
    EXPECT_EQ(db::tableFields(RutaDatos, "MCTOSCO.DB").size(), 10);
    EXPECT_EQ(LeeMayorConceptos().size(), 1u);

    db::closeAll();
    {
        QFile f(RutaDatos + "MCTOSNP.DB");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("esto no es una tabla de la base de datos, ni lo fue nunca");
    }
    PreparaMayorNoPresupuestario();
    EXPECT_EQ(db::tableFields(RutaDatos, "MCTOSNP.DB").size(), 9);
}

TEST(MayorConceptos, UnImporteQueNoEsNumeroParaElLibroYDejaLaTablaAnterior)
{
    AnioPrueba anio;
    const QString e1 = anio.gasto("1", "120.00", "Sueldos", "1000");
    anio.anota({"PCTEGRO", e1, "100"});
    PreparaMayorGastos();
    ASSERT_EQ(LeeMayorConceptos().size(), 2u);
    anio.anota({"PCTEGRO", e1, "12x"});
    anio.anota({"PCTEGRO", e1, ""});   // a blank reads 0
    anio.ui.clasificaciones = {"A", "A"};
    const Mostrado m = Ejecuta([] { EjecutaComando("MayordeConceptosdePresupuestoCorriente1Click"); });
    EXPECT_EQ(m.veces, 0);
    ASSERT_FALSE(anio.ui.vistos.isEmpty());
    const QString e = anio.ui.vistos.last().texto;
    for (const char* parte : {"ASIENTOS", "IMPORTEA", "12x", "asiento número 2"})
        EXPECT_TRUE(e.contains(QString::fromUtf8(parte))) << e.toStdString();
    EXPECT_EQ(LeeMayorConceptos().size(), 2u);
    // The fill's own file goes with it, finished or not.
    EXPECT_EQ(db::tableFiles(RutaDatos).filter(QStringLiteral("MCTOSCO")), QStringList{"MCTOSCO"});
    EXPECT_EQ(VistaPreliminar->Visor->orientation(), QPageLayout::Portrait);
}

// The closed fill makes its fresh file while the journal is sorted: when it
// cannot be made, the book says so, the reader waiting for it ends, and the
// previous rows stay.
TEST(MayoresCerrados, SinFicheroNuevoElLibroLoDiceYDejaLaTablaAnterior)
{
    AnioPrueba anio;
    anio.anota({"PCDOGPO", "G112000", "100", "0", "0", "0", "0", "", {}, "", "", {{"EJERCICIO", "2022"}}});
    PreparaMayorGastosCerrados();
    ASSERT_EQ(LeeMayorCerrados().size(), 1u);
    anio.anota({"PCDOGPO", "G112000", "200", "0", "0", "0", "0", "", {}, "", "", {{"EJERCICIO", "2022"}}});
    // No file can be written past its first byte: the fresh file cannot be
    // made (the limit back at the end, a failed assertion too).
    struct Limite {
        rlimit previo{};
        Limite()
        {
            getrlimit(RLIMIT_FSIZE, &previo);
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit corto = previo;
            corto.rlim_cur = 1;
            setrlimit(RLIMIT_FSIZE, &corto);
        }
        void quita() { setrlimit(RLIMIT_FSIZE, &previo); }
        ~Limite() { quita(); }
    };
    auto limite = std::make_unique<Limite>();
    for (int vez = 0; vez < 2; ++vez) {
        const Mostrado m = Ejecuta([] { EjecutaComando("MayordeConceptosdeGastosPresupeustosCerrados1Click"); });
        EXPECT_EQ(m.veces, 0);
        ASSERT_FALSE(anio.ui.vistos.isEmpty());
        const QString e = anio.ui.vistos.last().texto;
        EXPECT_TRUE(e.contains(QStringLiteral("MCTOSCE_N"))) << e.toStdString();
        EXPECT_EQ(Movimientos(LeeMayorCerrados()), QStringList({"G112000 PO 100,00"}));
    }
    EXPECT_THROW(PreparaMayorIngresosCerrados(), db::DbError);
    limite.reset();
    EXPECT_EQ(Movimientos(LeeMayorCerrados()), QStringList({"G112000 PO 100,00"}));
    PreparaMayorGastosCerrados();
    EXPECT_EQ(Movimientos(LeeMayorCerrados()), QStringList({"G112000 PO 100,00", "G112000 PO 200,00"}));
}

TEST(MayorConceptos, UnDialogoCanceladoNoImprimeNiEscribe)
{
    AnioPrueba anio;
    anio.ui.clasificaciones = {"1", ""};
    const Mostrado a = Ejecuta([] { ListadoMayorConceptosGastos(); });
    anio.ui.clasificaciones = {""};
    const Mostrado b = Ejecuta([] { ListadoMayorConceptosIngresos(); });
    EXPECT_EQ(a.veces + b.veces, 0);
    EXPECT_FALSE(db::tableExists(RutaDatos, "MCTOSCO.DB"));
}

// ---------------------------------------------------------------------------
// What the books print.

// The five figures of the expense ledger's row y.
QStringList CincoCifras(const PreviewPage& p, int y)
{
    QStringList l;
    for (int x : {98, 122, 146, 170, 194})
        l << TextoEn(p, x, y);
    return l;
}

TEST(MayorGastos, LasCifrasDeUnaPartidaYSuSumaTotal)
{
    AnioPrueba anio;
    const QString e1 = anio.gasto("1", "120.00", "Sueldos", "1000");
    const QList<Apunte> apuntes = {
        {"PCTEGRO", e1, "100"},   // pending 900, balance 100
        {"PCTEGRO", e1, "50"},    // pending 850, balance 150
        {"PCTEGRP", e1, "200"},   // RO: 650 / 350; PO: balance 150, paid 200
        {"PCTEGRE", e1, "30"},    // AR: pending 680, balance 120; AP: balance 150, paid 170, refunds 30
        {"PCTEGAO", e1, "40"},    // a cancellation lowers what remains to be paid: pending 720, balance 110
    };
    for (const Apunte& a : apuntes)
        anio.anota(a);
    anio.ui.clasificaciones = {"A", "A"};
    const Mostrado m = Ejecuta([] { ListadoMayorConceptosGastos(); });
    ASSERT_EQ(m.veces, 1);
    EXPECT_EQ(m.titulo, "Mayor de Conceptos de Gastos. Agr. Ppto. Corriente");
    EXPECT_FALSE(m.apaisado);
    ASSERT_EQ(m.paginas, 1);
    const PreviewPage& p = Pagina(0);
    EXPECT_EQ(TextoEn(p, 38, 51), "120.00 Sueldos");
    EXPECT_TRUE(TextoEn(p, 38, 48).startsWith("1 "));
    EXPECT_EQ(CincoCifras(p, 66), QStringList({"1.000,00", "1.000,00", "0,00", "0,00", "0,00"}));
    EXPECT_EQ(FilaEn(p, 71), QStringList({"15/03/2024", "1", "RO", "100,00", "900,00", "100,00"}));
    EXPECT_EQ(FilaEn(p, 83), QStringList({"15/03/2024", "3", "PO", "200,00", "150,00", "200,00"}));
    EXPECT_EQ(FilaEn(p, 87), QStringList({"15/03/2024", "4", "AR", "-30,00", "680,00", "120,00"}));
    EXPECT_EQ(FilaEn(p, 91), QStringList({"15/03/2024", "4", "AP", "-30,00", "150,00", "170,00", "30,00"}));
    EXPECT_EQ(FilaEn(p, 95), QStringList({"15/03/2024", "5", "AR", "-40,00", "720,00", "110,00"}));
    EXPECT_EQ(CincoCifras(p, 271), QStringList({"1.000,00", "720,00", "110,00", "170,00", "30,00"}));
}

TEST(MayorGastos, LaFila50PasaDePaginaConLasCifrasArrastradas)
{
    AnioPrueba anio;
    const QString e1 = anio.gasto("1", "120.00", "Sueldos", "10000");
    const QString e2 = anio.gasto("1", "221.00", "Energía", "0");
    {
        AnioPrueba::Relleno r;
        for (int i = 0; i < 50; ++i)
            anio.anota({"PCTEGRO", e1, "10"});
        r.termina();
    }
    anio.anota({"MCTRFCR", e1, "300", "0", "0", "0", "0", e2});
    anio.ui.clasificaciones = {"A", "A"};
    const Mostrado m = Ejecuta([] { ListadoMayorConceptosGastos(); });
    ASSERT_EQ(m.paginas, 3);
    // 49 rows, then the 50th on a page of the same line.
    EXPECT_EQ(TextoEn(Pagina(0), 46, 263), "RO");
    EXPECT_EQ(CincoCifras(Pagina(1), 66), CincoCifras(Pagina(0), 271));
    EXPECT_EQ(TextoEn(Pagina(1), 74, 66), "");
    EXPECT_EQ(TextoEn(Pagina(1), 38, 51), "120.00 Sueldos");
    EXPECT_EQ(TextoEn(Pagina(1), 195, 277), "Página 2");
    // The transfer: one row on each line, each line on its own page.
    EXPECT_EQ(CincoCifras(Pagina(1), 271), QStringList({"9.700,00", "9.200,00", "500,00", "0,00", "0,00"}));
    EXPECT_EQ(TextoEn(Pagina(2), 38, 51), "221.00 Energía");
    EXPECT_EQ(CincoCifras(Pagina(2), 271), QStringList({"300,00", "300,00", "0,00", "0,00", "0,00"}));
}

TEST(MayorGastos, ElAreaYElCapituloEligenLasPartidas)
{
    AnioPrueba anio;
    anio.gasto("1", "120.00", "Sueldos", "1");
    anio.gasto("1", "221.00", "Energía", "2");
    anio.gasto("9", "226.01", "Atenciones", "3");
    anio.gasto("9", "120.01", "Otros sueldos", "4");
    const struct { const char* area; const char* capitulo; QStringList lineas; } casos[] = {
        {"A", "A", {"120.00 Sueldos", "221.00 Energía", "120.01 Otros sueldos", "226.01 Atenciones"}},
        {"A", "1", {"120.00 Sueldos", "120.01 Otros sueldos"}},
        {"9", "A", {"120.01 Otros sueldos", "226.01 Atenciones"}},
        {"1", "2", {"221.00 Energía"}},
        {"1", "6", {""}},   // nothing chosen: one page, zero figures
    };
    for (const auto& c : casos) {
        anio.ui.clasificaciones = {c.area, c.capitulo};
        Ejecuta([] { ListadoMayorConceptosGastos(); });
        QStringList lineas;
        for (int i = 0; i < Paginas(); ++i)
            lineas << TextoEn(Pagina(i), 38, 51);
        EXPECT_EQ(lineas, c.lineas) << c.area << "/" << c.capitulo;
    }
    EXPECT_EQ(TextoEn(Pagina(0), 74, 66), "SALDO INICIAL A 1 DE ENERO DE 2024");
    EXPECT_EQ(CincoCifras(Pagina(0), 271), QStringList({"0,00", "0,00", "0,00", "0,00", "0,00"}));
}

// A line or account without an opening row gets its own heading and opens
// at zero, never with the previous group's heading or figures.
TEST(MayoresConceptos, UnGrupoSinAperturaLlevaSuCabecera)
{
    AnioPrueba anio;
    anio.gasto("1", "120.00", "Sueldos", "1000");
    anio.anota({"PCTEGRO", "G922100", "70"});   // a line missing from the budget
    anio.ui.clasificaciones = {"A", "A"};
    Ejecuta([] { ListadoMayorConceptosGastos(); });
    ASSERT_EQ(Paginas(), 2);
    EXPECT_EQ(TextoEn(Pagina(1), 38, 51), "221.00");
    EXPECT_TRUE(TextoEn(Pagina(1), 38, 48).startsWith("9 "));
    EXPECT_EQ(TextoEn(Pagina(1), 74, 66), "SALDO INICIAL A 1 DE ENERO DE 2024");
    EXPECT_EQ(CincoCifras(Pagina(1), 66), QStringList({"0,00", "0,00", "0,00", "0,00", "0,00"}));
    EXPECT_EQ(CincoCifras(Pagina(1), 271), QStringList({"0,00", "-70,00", "70,00", "0,00", "0,00"}));

    // Income: a line of another chapter brought in by a spread entry.
    VaciaDiario();
    anio.ingreso("112.00", "Rústica", "500");
    anio.anota({"PCTEIAM", "", "0", "0", "0", "0", "0", "", {{"I 11200", "10"}, {"I 45000", "20"}}});
    anio.ui.clasificaciones = {"1"};
    Ejecuta([] { ListadoAuxiliarMayorIngresos(); });
    ASSERT_EQ(Paginas(), 2);
    EXPECT_EQ(TextoEn(Pagina(0), 98, 66), "500,00");
    EXPECT_EQ(TextoEn(Pagina(1), 38, 51), "450.00");
    EXPECT_EQ(TextoEn(Pagina(1), 98, 66), "0,00");   // never its first movement
    EXPECT_EQ(TextoEn(Pagina(1), 98, 271), "-20,00");
    anio.ui.clasificaciones = {"1"};
    Ejecuta([] { ListadoMayorConceptosIngresos(); });
    ASSERT_EQ(Paginas(), 2);
    EXPECT_EQ(TextoEn(Pagina(1), 98, 66), "0,00");
    EXPECT_EQ(TextoEn(Pagina(1), 74, 75), "TOTAL ACUMULADO");

    // Closed budgets: movements without their opening.
    anio.anota({"PCDOGPO", "G112000", "30", "0", "0", "0", "0", "", {}, "", "", {{"EJERCICIO", "2020"}}});
    anio.anota({"PCDOGAP", "G122100", "80", "0", "0", "0", "0", "", {}, "31/12/2021", "", {{"EJERCICIO", "2021"}, {"NOMBREPARTIDA", "Energía"}}});
    Ejecuta([] { ListadoMayorGastosCerrados(); });
    ASSERT_EQ(Paginas(), 2);
    EXPECT_EQ(TextoEn(Pagina(0), 38, 51), "120.00");
    EXPECT_EQ(TextoEn(Pagina(0), 170, 66), "0,00");
    EXPECT_EQ(FilaEn(Pagina(0), 271), QStringList({"SUMA TOTAL", "-30,00", "30,00"}));
    EXPECT_EQ(TextoEn(Pagina(1), 38, 51), "221.00 Energía");
    EXPECT_EQ(TextoEn(Pagina(1), 170, 66), "80,00");
    EXPECT_TRUE(Contiene(Pagina(1), "AGRUPACIÓN DE PRESUPUESTOS CERRADOS. EJERCICIO 2021"));

    // Non-budgetary: an account missing from SUBCONNP.DB.
    VaciaDiario();
    AnioPrueba::sql("DELETE FROM SUBCONNP");
    AnioPrueba::fila("SUBCONNP", {{"CODIGO", "4100"}, {"NOMBRE", "ACREEDORES IVA"}, {"TIPO", "H"}, {"HABER", "1000"}});
    anio.anota({"NPINGRE", "", "50", "0", "0", "0", "0", "5999"});
    Ejecuta([] { ListadoMayorNoPresupuestarios(); });
    ASSERT_EQ(Paginas(), 2);
    EXPECT_EQ(TextoEn(Pagina(0), 38, 51), "4100 ACREEDORES IVA");
    EXPECT_EQ(FilaEn(Pagina(0), 66), QStringList({"SALDO INICIAL A 1 DE ENERO DE 2024", "0,00", "1.000,00", "-1.000,00"}));
    EXPECT_EQ(TextoEn(Pagina(1), 38, 51), "5999");
    EXPECT_EQ(FilaEn(Pagina(1), 271), QStringList({"SUMA TOTAL", "0,00", "50,00", "-50,00"}));
}

TEST(MayorIngresos, ElBloqueDePrevisionesYLasFilasDeLaPartida)
{
    AnioPrueba anio;
    const QString i1 = anio.ingreso("112.00", "Rústica", "10000");
    const QString e1 = anio.gasto("1", "120.00", "Sueldos", "0");
    anio.anota({"MCMCRTE", i1, "1000", "0", "0", "0", "0", e1});
    anio.anota({"MCMCRTE", i1, "500", "0", "0", "0", "0", e1});
    anio.anota({"PCTEIRD", i1, "800"});
    anio.anota({"PCTEIDV", i1, "100", "100"});
    anio.ui.clasificaciones = {"A"};
    const Mostrado m = Ejecuta([] { ListadoMayorConceptosIngresos(); });
    EXPECT_EQ(m.titulo, "Mayor de Conceptos de Ingresos. Agr. Ppto. Corriente");
    const PreviewPage& p = Pagina(0);
    EXPECT_EQ(FilaEn(p, 83), QStringList({"TOTAL ACUMULADO", "10.000,00", "1.500,00", "0,00", "11.500,00"}));
    // The grid below the block (box down to 87), the first movement at 108.
    EXPECT_EQ(TextoEn(p, 46, 108), "RD");
    EXPECT_EQ(FilaEn(p, 112), QStringList({"15/03/2024", "4", "AD", "-100,00", "100,00", "700,00"}));
    EXPECT_EQ(FilaEn(p, 116), QStringList({"15/03/2024", "4", "DI", "-100,00", "100,00", "800,00"}));
    EXPECT_EQ(FilaEn(p, 271), QStringList({"SUMA TOTAL", "800,00", "100,00", "0,00", "100,00", "800,00"}));
    // The modifications count in the auxiliary ledger.
    anio.ui.clasificaciones = {"A"};
    Ejecuta([] { ListadoAuxiliarMayorIngresos(); });
    EXPECT_EQ(TextoEn(Pagina(0), 98, 71), "11.000,00");
    EXPECT_EQ(TextoEn(Pagina(0), 98, 79), "11.500,00");
    EXPECT_EQ(TextoEn(Pagina(0), 98, 271), "10.800,00");
}

// A line's movements are drawn as they are read: with its estimates known
// at once, the book's second page starts while the fill still reads the
// line, and the block still holds every modification.
TEST(MayorIngresos, LaPartidaSeDibujaMientrasSeLee)
{
    AnioPrueba anio;
    const QString i1 = anio.ingreso("112.00", "Rústica", "1000");
    const QString e1 = anio.gasto("1", "120.00", "Sueldos", "0");
    {
        AnioPrueba::Relleno r;
        for (int i = 0; i < 150; ++i)
            anio.anota({"PCTEIRD", i1, "1"});
        anio.anota({"MCMCRTE", i1, "300", "0", "0", "0", "0", e1, {}, "20/06/2024"});
        for (int i = 0; i < 150; ++i)
            anio.anota({"PCTEIRD", i1, "1", "0", "0", "0", "0", {}, {}, "30/06/2024"});
        r.termina();
    }
    anio.ui.clasificaciones = {"A"};
    EXPECT_TRUE(SegundaPaginaMientrasSeLlena([] { ListadoMayorConceptosIngresos(); }));
    EXPECT_EQ(FilaEn(Pagina(0), 71), QStringList({"20/06/2024", "151", "MC", "300,00", "300,00"}));
    EXPECT_EQ(FilaEn(Pagina(0), 79), QStringList({"TOTAL ACUMULADO", "1.000,00", "300,00", "0,00", "1.300,00"}));
}

// A modification whose code another program stored as no text (a blob)
// still heads its line, as the fill counts it, and the book ends.
TEST(MayorIngresos, UnCodigoGuardadoSinTextoCuentaEnElBloque)
{
    AnioPrueba anio;
    const QString i1 = anio.ingreso("112.00", "Rústica", "10000");
    const QString e1 = anio.gasto("1", "120.00", "Sueldos", "0");
    anio.anota({"MCMCRTE", i1, "1000", "0", "0", "0", "0", e1});
    const int ajeno = anio.anota({"MCMCRTE", i1, "500", "0", "0", "0", "0", e1});
    anio.anota({"PCTEIRD", i1, "800"});
    AnioPrueba::sql("UPDATE ASIENTOS SET OPERACION = CAST(OPERACION AS BLOB) WHERE REGISTRO = ?", {ajeno});
    ASSERT_EQ(AnioPrueba::valor("SELECT typeof(OPERACION) FROM ASIENTOS WHERE REGISTRO = ?", {ajeno}), "blob");
    anio.ui.clasificaciones = {"A"};
    Ejecuta([] { ListadoMayorConceptosIngresos(); });
    EXPECT_EQ(FilaEn(Pagina(0), 83), QStringList({"TOTAL ACUMULADO", "10.000,00", "1.500,00", "0,00", "11.500,00"}));
    EXPECT_EQ(Movimientos(LeeMayorConceptos()), QStringList({"I 11200 MC 1.000,00", "I 11200 MC 500,00",
                                                             "I 11200 RD 800,00"}));
}

TEST(MayorIngresos, UnBloqueDe45FilasSigueEnLaPaginaSiguiente)
{
    AnioPrueba anio;
    const QString i1 = anio.ingreso("112.00", "Rústica", "100");
    const QString e1 = anio.gasto("1", "120.00", "Sueldos", "0");
    {
        AnioPrueba::Relleno r;
        for (int i = 0; i < 44; ++i)
            anio.anota({"MCMCRTE", i1, "1", "0", "0", "0", "0", e1});
        r.termina();
    }
    anio.anota({"PCTEIRD", i1, "7"});
    anio.ui.clasificaciones = {"A"};
    Ejecuta([] { ListadoMayorConceptosIngresos(); });
    ASSERT_EQ(Paginas(), 2);
    EXPECT_FALSE(Contiene(Pagina(0), "TOTAL ACUMULADO"));
    EXPECT_FALSE(Contiene(Pagina(0), "SUMA TOTAL"));
    EXPECT_EQ(TextoEn(Pagina(0), 195, 277), "Página 1");
    EXPECT_EQ(FilaEn(Pagina(1), 66), QStringList({"100,00", "44,00", "144,00"}));
    EXPECT_EQ(FilaEn(Pagina(1), 75), QStringList({"TOTAL ACUMULADO", "100,00", "44,00", "0,00", "144,00"}));
    EXPECT_EQ(TextoEn(Pagina(1), 46, 100), "RD");
    EXPECT_EQ(FilaEn(Pagina(1), 271), QStringList({"SUMA TOTAL", "7,00", "0,00", "0,00", "0,00", "7,00"}));
}

TEST(MayorIngresos, SinCifrasArrastradasEnElMayorYConEllasEnElAuxiliar)
{
    AnioPrueba anio;
    const QString i1 = anio.ingreso("112.00", "Rústica", "1000");
    {
        AnioPrueba::Relleno r;
        for (int i = 0; i < 60; ++i)
            anio.anota({"PCTEIRD", i1, "1"});
        r.termina();
    }
    anio.ui.clasificaciones = {"A"};
    Ejecuta([] { ListadoMayorConceptosIngresos(); });
    ASSERT_EQ(Paginas(), 2);
    EXPECT_EQ(FilaEn(Pagina(1), 66), QStringList());
    EXPECT_EQ(TextoEn(Pagina(1), 46, 71), "RD");
    anio.ui.clasificaciones = {"A"};
    Ejecuta([] { ListadoAuxiliarMayorIngresos(); });
    ASSERT_EQ(Paginas(), 3);
    EXPECT_EQ(TextoEn(Pagina(1), 98, 66), TextoEn(Pagina(0), 98, 271));
    EXPECT_EQ(TextoEn(Pagina(1), 98, 66), "975,00");
}

TEST(MayoresCerrados, GruposPorEjercicioYPartida)
{
    AnioPrueba anio;
    const QList<Apunte> apuntes = {
        {"PCDOIAP", "I 11200", "400", "0", "0", "0", "0", "", {}, "31/12/2021", "", {{"EJERCICIO", "2021"}, {"NOMBREPARTIDA", "Rústica"}}},
        {"PCDOIAP", "I 11200", "100", "0", "0", "0", "0", "", {}, "31/12/2021", "", {{"EJERCICIO", "2021"}, {"NOMBREPARTIDA", "Rústica bis"}}},
        {"PCDOIAP", "I 11200", "90", "0", "0", "0", "0", "", {}, "31/12/2022", "", {{"EJERCICIO", "2022"}, {"NOMBREPARTIDA", "Rústica"}}},
        {"PCDOIRD", "I 11200", "500", "0", "80", "0", "0", "", {}, "", "", {{"EJERCICIO", "2021"}}},
        {"PCDOIRS", "I 11200", "30", "0", "0", "0", "0", "", {}, "", "", {{"EJERCICIO", "2021"}}},
        {"PCDOIBD", "I 11200", "10", "0", "0", "0", "0", "", {}, "", "", {{"EJERCICIO", "2021"}}},
    };
    for (const Apunte& a : apuntes)
        anio.anota(a);
    const Mostrado m = Ejecuta([] { ListadoMayorIngresosCerrados(); });
    EXPECT_EQ(m.titulo, "Mayor de Conceptos de Ingresos. Presupuestos Cerrados");
    ASSERT_EQ(Paginas(), 2);
    const PreviewPage& p = Pagina(0);
    EXPECT_EQ(TextoEn(p, 38, 51), "112.00 Rústica");
    EXPECT_EQ(FilaEn(p, 66), QStringList({"SALDO INICIAL A 1 DE ENERO DE 2024", "500,00", "500,00"}));
    EXPECT_EQ(FilaEn(p, 71), QStringList({"15/03/2024", "4", "420,00", "420,00", "80,00"}));
    EXPECT_EQ(FilaEn(p, 271), QStringList({"SUMA TOTAL", "500,00", "30,00", "10,00", "420,00", "100,00"}));
    EXPECT_TRUE(Contiene(Pagina(1), "AGRUPACIÓN DE PRESUPUESTOS CERRADOS. EJERCICIO 2022"));
    EXPECT_EQ(FilaEn(Pagina(1), 271), QStringList({"SUMA TOTAL", "90,00", "0,00", "0,00", "0,00", "90,00"}));
}

// A group is drawn as it is read: its balance, from an opening entry that
// stands after its movements, is known before them, and the book's second
// page starts while the fill still reads the group.
TEST(MayoresCerrados, ElGrupoSeDibujaMientrasSeLee)
{
    AnioPrueba anio;
    {
        AnioPrueba::Relleno r;
        for (int i = 0; i < 150; ++i)
            anio.anota({"PCDOIRD", "I 11200", "1", "0", "0", "0", "0", "", {}, "01/02/2024", "",
                        {{"EJERCICIO", "2021"}}});
        anio.anota({"PCDOIAP", "I 11200", "500", "0", "0", "0", "0", "", {}, "31/12/2024", "",
                    {{"EJERCICIO", "2021"}, {"NOMBREPARTIDA", "Rústica"}}});
        r.termina();
    }
    EXPECT_TRUE(SegundaPaginaMientrasSeLlena([] { ListadoMayorIngresosCerrados(); }));
    EXPECT_EQ(TextoEn(Pagina(0), 38, 51), "112.00 Rústica");
    EXPECT_EQ(FilaEn(Pagina(0), 66), QStringList({"SALDO INICIAL A 1 DE ENERO DE 2024", "500,00", "500,00"}));
    EXPECT_EQ(FilaEn(Pagina(Paginas() - 1), 271), QStringList({"SUMA TOTAL", "500,00", "0,00", "0,00", "150,00", "350,00"}));
}

TEST(MayoresCerrados, SinEntradasUnaPaginaACero)
{
    AnioPrueba anio;
    Ejecuta([] { ListadoMayorGastosCerrados(); });
    ASSERT_EQ(Paginas(), 1);
    EXPECT_EQ(FilaEn(Pagina(0), 271), QStringList({"SUMA TOTAL", "0,00", "0,00"}));
}

TEST(MayorNoPresupuestario, LaFila50ArrastraLosTotales)
{
    AnioPrueba anio;
    AnioPrueba::sql("DELETE FROM SUBCONNP");
    AnioPrueba::fila("SUBCONNP", {{"CODIGO", "5600"}, {"NOMBRE", "FIANZAS"}, {"TIPO", "H"}, {"HABER", "100"}});
    AnioPrueba::fila("SUBCONNP", {{"CODIGO", "5780"}, {"NOMBRE", "MOVIMIENTOS INTERNOS"}, {"TIPO", "D"}});
    {
        AnioPrueba::Relleno r;
        for (int i = 0; i < 49; ++i)
            anio.anota({"NPINGRE", "", "2", "0", "0", "0", "0", "5600"});
        anio.anota({"NPMODIF", "", "-10", "0", "0", "0", "0", "5600"});
        anio.anota({"NPMVINT", "", "300"});
        r.termina();
    }
    const Mostrado m = Ejecuta([] { ListadoMayorNoPresupuestarios(); });
    EXPECT_EQ(m.titulo, "Mayor Conceptos No Presupuestarios");
    ASSERT_EQ(Paginas(), 3);
    EXPECT_EQ(FilaEn(Pagina(0), 271), QStringList({"SUMA TOTAL", "0,00", "198,00", "-198,00"}));
    EXPECT_EQ(FilaEn(Pagina(1), 66), QStringList({"0,00", "198,00", "-198,00"}));
    // The rectification lowers the account's own side.
    EXPECT_EQ(FilaEn(Pagina(1), 271), QStringList({"SUMA TOTAL", "0,00", "188,00", "-188,00"}));
    EXPECT_EQ(FilaEn(Pagina(2), 271), QStringList({"SUMA TOTAL", "300,00", "300,00", "0,00"}));
}

// The books against the budget and the closed-budget figures of the same
// year, entries posted through the engine as the forms post them.
TEST(MayoresConceptos, LasSumasCoincidenConElPresupuestoYLosCerrados)
{
    AnioPrueba anio;
    EjercicioDeGastos(anio);
    RecalculaPresupuestoGastos(false);
    anio.ui.clasificaciones = {"A", "A"};
    Ejecuta([] { ListadoMayorConceptosGastos(); });
    db::Query q(RutaDatos, "SELECT * FROM PRESUPUESTOG ORDER BY GRUPO, SUBCONCEPTO");
    int pagina = 0;
    for (q.open(); !q.eof(); q.next(), ++pagina) {
        ASSERT_LT(pagina, Paginas());
        const Importe prevision = q.asImporte("PREVISION"), modificado = q.asImporte("MODIFICADO");
        const Importe reconocido = q.asImporte("RECONOCIDO"), ejecutado = q.asImporte("EJECUTADO");
        const QStringList esperado = {(prevision + modificado).formato(),
                                      (prevision + modificado - reconocido).formato(),
                                      (reconocido - ejecutado).formato(), ejecutado.formato()};
        QStringList impreso = CincoCifras(Pagina(pagina), 271);
        impreso.removeLast();
        EXPECT_EQ(impreso, esperado) << q.asString("SUBCONCEPTO").toStdString();
    }
}

// Each income line: rights recognised less cancelled is RECONOCIDO - RECODEV,
// collections less refunds EJECUTADO - DEVUELTO.
TEST(MayoresConceptos, LasSumasDeIngresosCoincidenConElPresupuesto)
{
    AnioPrueba anio;
    const QString a = anio.ingreso("112.00", "Rústica", "5000");
    const QString b = anio.ingreso("450.00", "Comunidad", "2000");
    const QString g = anio.gasto("1", "120.00", "Sueldos", "1000");
    const QList<Apunte> apuntes = {
        {"PCTEIRD", a, "4000"},
        {"PCTEICD", a, "0", "3600", "100"},
        {"PCTEIBD", a, "300"},
        {"PCTEIDR", a, "200"},
        {"PCTEIDA", a, "50"},
        {"PCTEIDP", a, "0", "80"},
        {"PCTEIDV", a, "40", "40"},
        {"PCTEIAD", b, "1000"},
        {"PCTEIRC", b, "700", "650", "50"},
        {"MCMCRTE", b, "800", "0", "0", "0", "0", g},
        {"PCTEIAM", "", "0", "0", "0", "0", "0", "", {{a, "100"}, {b, "25"}}},
    };
    for (const Apunte& x : apuntes)
        ASSERT_GT(anio.asienta(x), 0) << x.operacion.toStdString();
    RecalculaPresupuestoIngresos(false);
    anio.ui.clasificaciones = {"A"};
    Ejecuta([] { ListadoMayorConceptosIngresos(); });
    ASSERT_EQ(Paginas(), 2);
    db::Query q(RutaDatos, "SELECT * FROM PRESUPUESTOI ORDER BY SUBCONCEPTO");
    int pagina = 0;
    for (q.open(); !q.eof(); q.next(), ++pagina) {
        const PreviewPage& p = Pagina(pagina);
        const Importe reconocidos = Importe::desdeTexto(TextoEn(p, 98, 271).remove('.'));
        const Importe anulados = Importe::desdeTexto(TextoEn(p, 122, 271).remove('.'));
        const Importe recaudado = Importe::desdeTexto(TextoEn(p, 146, 271).remove('.'));
        const Importe devuelto = Importe::desdeTexto(TextoEn(p, 170, 271).remove('.'));
        EXPECT_EQ(reconocidos - anulados, q.asImporte("RECONOCIDO") - q.asImporte("RECODEV"))
            << q.asString("SUBCONCEPTO").toStdString();
        EXPECT_EQ(recaudado - devuelto, q.asImporte("EJECUTADO") - q.asImporte("DEVUELTO"))
            << q.asString("SUBCONCEPTO").toStdString();
    }
}

} // namespace

namespace {

// Each closed group ends at the pending amount the closed-budget figures
// give its year and line.
TEST(MayoresCerrados, CadaGrupoTerminaEnSuPendiente)
{
    AnioPrueba anio;
    const auto ej = [](const char* e) { return QList<QPair<QString, QString>>{{"EJERCICIO", e}}; };
    const QList<Apunte> apuntes = {
        {"PCDOGAP", "G122100", "9000", "0", "0", "0", "0", "", {}, "31/12/2022", "", {{"EJERCICIO", "2022"}, {"NOMBREPARTIDA", "Energía"}}},
        {"PCDOGAP", "G122100", "500", "0", "0", "0", "0", "", {}, "31/12/2022", "", {{"EJERCICIO", "2022"}, {"NOMBREPARTIDA", "Energía"}}},
        {"PCDOGRS", "G122100", "250", "0", "0", "0", "0", "", {}, "", "", ej("2022")},
        {"PCDOGBO", "G122100", "100", "0", "0", "0", "0", "", {}, "", "", ej("2022")},
        {"PCDOGPO", "G122100", "1000", "0", "210", "0", "150", "", {}, "", "", ej("2022")},
        {"PCDOGAP", "G922601", "300", "0", "0", "0", "0", "", {}, "31/12/2023", "", {{"EJERCICIO", "2023"}, {"NOMBREPARTIDA", "Atenciones"}}},
        {"PCDOIAP", "I 11200", "6000", "0", "0", "0", "0", "", {}, "31/12/2022", "", {{"EJERCICIO", "2022"}, {"NOMBREPARTIDA", "Rústica"}}},
        {"PCDOIRS", "I 11200", "40", "0", "0", "0", "0", "", {}, "", "", ej("2022")},
        {"PCDOIBD", "I 11200", "60", "0", "0", "0", "0", "", {}, "", "", ej("2022")},
        {"PCDOIRD", "I 11200", "550", "0", "50", "0", "0", "", {}, "", "", ej("2022")},
    };
    for (const Apunte& a : apuntes)
        anio.anota(a);
    Ejecuta([] { ListadoMayorGastosCerrados(); });
    CalculaObligacionesCerradosPartida();
    ASSERT_EQ(int(CerradosGastos.size()), Paginas());
    for (int i = 0; i < Paginas(); ++i)
        EXPECT_EQ(TextoEn(Pagina(i), 170, 271), CerradosGastos[size_t(i)].Pendiente().formato()) << i;
    EXPECT_EQ(TextoEn(Pagina(0), 170, 271), "8.710,00");
    Ejecuta([] { ListadoMayorIngresosCerrados(); });
    CalculaDerechosCerradosPartida();
    ASSERT_EQ(int(CerradosIngresos.size()), Paginas());
    EXPECT_EQ(TextoEn(Pagina(0), 194, 271), CerradosIngresos.front().Pendiente().formato());
    EXPECT_EQ(TextoEn(Pagina(0), 194, 271), "5.480,00");
}

} // namespace

// Read in two parts and merged, the closed-budget rows come as one reader
// gives them, on either side (more rows than the batches that may wait;
// entries numbered from -6001 to 5999, the second part from 0); and so when the
// second reader fails after 300 of its rows, the first reading the rest.
TEST(MayoresCerrados, EnDosPartesLasMismasFilasQueEnUna)
{
    AnioPrueba anio;
    DiarioDeCerrados(12000, -6001);
    int segundas = 0;
    bool falla = false;
    const auto previo = FijaAlLeerOtraParte([&](long long dadas) {
        segundas += dadas == 0;
        if (falla && dadas == 300)
            throw std::runtime_error("cortada");
    });
    for (const bool gastos : {true, false}) {
        SCOPED_TRACE(gastos);
        const QStringList enUna = EnteraCerrada(CerradosEnUna(gastos));
        EXPECT_EQ(enUna.size(), 4800);
        const LecturaCerrados lectura(kEnDos);
        for (const bool f : {false, true}) {
            falla = f;
            EXPECT_EQ(EnteraCerrada(Cerrados(gastos)), enUna) << f;
        }
    }
    EXPECT_EQ(segundas, 4);
    FijaAlLeerOtraParte(previo);
}

// A writer of the journal that comes once the first part is being read
// waits for the end (holding the lock that keeps new readers out): the
// second part is read by the first reader, in the state both parts began
// in, and the writer's change comes after.
TEST(MayoresCerrados, UnEscritorQueEsperaNoEntraEntreLasDosPartes)
{
    AnioPrueba anio;
    DiarioDeCerrados(3000);
    const std::vector<MovimientoMayor> antes = CerradosEnUna(true);
    // Entry 2993 is a closed expense payment of the second part; nobody
    // waits on the writer meanwhile: the second reader gives way at once.
    auto escritor = std::make_unique<EscritorQueEspera>(2993);
    std::vector<MovimientoMayor> durante;
    {
        const LecturaCerrados lectura(kEnDos);
        PreparaMayorGastosCerrados([&](const MovimientoMayor& m) { durante.push_back(m); });
    }
    EXPECT_EQ(escritor->rc, SQLITE_BUSY);
    EXPECT_EQ(escritor->esperas, 0);
    EXPECT_EQ(EnteraCerrada(durante), EnteraCerrada(antes));
    // The writer's lock kept, this thread's connection could not look at
    // the journal's schema meanwhile.
    EXPECT_EQ(escritor->termina(), SQLITE_OK);
    escritor.reset();
    EXPECT_EQ(EnteraCerrada(LeeMayorCerrados()), EnteraCerrada(antes));
    const LecturaCerrados lectura(kEnDos);
    EXPECT_TRUE(EnteraCerrada(Cerrados(true)).filter(QStringLiteral("|2993|")).join(QString()).endsWith("CAMBIADA"));
}

namespace {

// 400 non-budgetary entries over seven accounts, the accounts' table empty.
void DiarioNoPresupuestario(AnioPrueba& anio)
{
    AnioPrueba::sql("DELETE FROM SUBCONNP");
    AnioPrueba::Relleno relleno;
    for (int i = 1; i <= 400; ++i)
        anio.anota({"NPINGRE", "", "10", "0", "0", "0", "0", QStringLiteral("56%1").arg(i % 7, 2, 10, QLatin1Char('0')),
                    {}, "05/03/2024", QStringLiteral("ASIENTO %1").arg(i)});
    relleno.termina();
}

// The rows the non-budgetary fill hands the book.
std::vector<MovimientoMayor> NoPresupuestario()
{
    std::vector<MovimientoMayor> filas;
    PreparaMayorNoPresupuestario([&](const MovimientoMayor& m) { filas.push_back(m); });
    return filas;
}

// Another program turns the journal to write-ahead-log mode (the file keeps
// it) and stays on it; meanwhile the readers of other parts that begin are
// counted.
struct DiarioEnWal {
    DiarioEnWal()
    {
        db::closeAll();
        EXPECT_EQ(sqlite3_open(QFile::encodeName(RutaDatos + "ASIENTOS.DB").constData(), &db), SQLITE_OK);
        QByteArray modo;
        sqlite3_exec(
            db, "PRAGMA journal_mode=WAL",
            [](void* m, int, char** v, char**) {
                *static_cast<QByteArray*>(m) = v[0];
                return 0;
            },
            &modo, nullptr);
        EXPECT_EQ(modo, "wal");
        previo = FijaAlLeerOtraParte([this](long long dadas) { otras += dadas == 0; });
    }
    ~DiarioEnWal()
    {
        FijaAlLeerOtraParte(previo);
        sqlite3_close(db);
    }
    sqlite3* db = nullptr;
    int otras = 0;
    std::function<void(long long)> previo;
};

} // namespace

// A journal another program keeps in write-ahead-log mode, where a reader's
// lock keeps no writer out, is read in one part: the same rows, and no
// second reader begins.
TEST(MayoresCerrados, UnDiarioEnModoWalSeLeeEnUnaParte)
{
    AnioPrueba anio;
    DiarioDeCerrados(3000);
    const std::vector<MovimientoMayor> enUna = CerradosEnUna(true);
    const DiarioEnWal wal;
    const LecturaCerrados lectura(kEnDos);
    EXPECT_EQ(EnteraCerrada(Cerrados(true)), EnteraCerrada(enUna));
    EXPECT_EQ(wal.otras, 0);
}

// So too the non-budgetary fill that reads the journal once: one part, the
// same rows.
TEST(MayorNoPresupuestario, UnDiarioEnModoWalSeLeeEnUnaParte)
{
    AnioPrueba anio;
    DiarioNoPresupuestario(anio);
    const LecturaNP lectura(0);
    const std::vector<MovimientoMayor> antes = NoPresupuestario();
    ASSERT_EQ(antes.size(), 400u);
    const DiarioEnWal wal;
    EXPECT_EQ(EnteraNP(NoPresupuestario()), EnteraNP(antes));
    EXPECT_EQ(wal.otras, 0);
}

// A row the second part's reader cannot read is told as one reader tells it,
// and the previous rows stay.
TEST(MayoresCerrados, UnaFilaIlegibleDeLaSegundaParteSeDiceComoEnUna)
{
    AnioPrueba anio;
    DiarioDeCerrados(3000);
    PreparaMayorGastosCerrados();
    const size_t previas = LeeMayorCerrados().size();
    AnioPrueba::sql(QStringLiteral("UPDATE ASIENTOS SET IMPORTEA = '12x' WHERE REGISTRO = 2900"));   // PCDOGAP
    for (const qint64 desde : {kEnUna, kEnDos}) {
        SCOPED_TRACE(desde);
        const LecturaCerrados lectura(desde);
        const Mostrado m = Ejecuta([] { EjecutaComando("MayordeConceptosdeGastosPresupeustosCerrados1Click"); });
        EXPECT_EQ(m.veces, 0);
        ASSERT_FALSE(anio.ui.vistos.isEmpty());
        const QString e = anio.ui.vistos.last().texto;
        for (const char* parte : {"IMPORTEA", "12x", "asiento número 2900"})
            EXPECT_TRUE(e.contains(QString::fromUtf8(parte))) << e.toStdString();
        EXPECT_EQ(LeeMayorCerrados().size(), previas);
    }
}

// The non-budgetary fill that reads the journal once, in parts side by side:
// a writer that comes once the first part is being read waits for the end,
// the other parts are read by the first reader in the state all began in,
// and nobody waits on the writer meanwhile.
TEST(MayorNoPresupuestario, UnEscritorQueEsperaNoEntraEntreLasPartes)
{
    AnioPrueba anio;
    DiarioNoPresupuestario(anio);
    const LecturaNP lectura(0);
    const std::vector<MovimientoMayor> antes = NoPresupuestario();
    ASSERT_EQ(antes.size(), 400u);
    auto escritor = std::make_unique<EscritorQueEspera>(390);
    const std::vector<MovimientoMayor> durante = NoPresupuestario();
    EXPECT_EQ(escritor->rc, SQLITE_BUSY);
    EXPECT_EQ(escritor->esperas, 0);
    EXPECT_EQ(EnteraNP(durante), EnteraNP(antes));
    EXPECT_EQ(escritor->termina(), SQLITE_OK);
    escritor.reset();
    EXPECT_EQ(EnteraNP(LeeMayorNoPresupuestario()), EnteraNP(antes));
    EXPECT_EQ(EnteraNP(NoPresupuestario()).filter(QStringLiteral("CAMBIADA")).size(), 1);
}
