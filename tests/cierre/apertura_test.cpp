// The opening of the next year: one year carried whole into the next, the
// questions, and the failures that must stop it.
#include "budget/ProcesoCierre.h"
#include "core/services/Pregunta.h"
#include "Apuntes.h"
#include "core/services/Comandos.h"
#include "engine/TotalesDiario.h"
#include "platform/db/Transaction.h"
#include "platform/sys/Files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <QFileInfo>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kCancelado = "Proceso cancelado por el usuario";

void escribe(const QString& ruta, const QByteArray& datos)
{
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(datos);
}

QByteArray lee(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<falta>");
}

// Rows of a query on a folder, each as its columns joined by "|".
QStringList filas(const QString& carpeta, const QString& sql)
{
    db::Query q(carpeta, sql);
    QStringList r;
    for (q.open(); !q.eof(); q.next()) {
        QStringList c;
        for (int i = 0; i < q.fieldCount(); ++i)
            c << q.asString(i);
        r << c.join('|');
    }
    return r;
}

void ejecuta(const QString& carpeta, const QString& sql)
{
    db::Query q(carpeta, sql);
    q.exec();
}

int anotaCon(const QString& op, const QString& partida, const QString& a, const QString& b,
             QList<QPair<QString, QString>> campos, const QString& iva = "0", const QString& irpf = "0")
{
    return anotaFila(op, partida, a, b, iva, "0", irpf, std::move(campos));
}

// The year 2024 with something of every carried kind.
struct AnioConTodo {
    AnioPrueba anio;
    QString g1, g2, i1, i2;
    QString nuevo() const { return anio.programa() + "2025/"; }

    AnioConTodo()
    {
        g1 = AnioPrueba::gasto("1", "221.00", "Energía eléctrica", "5000");
        g2 = AnioPrueba::gasto("1", "620.00", "Inversión nueva", "9000");
        i1 = AnioPrueba::ingreso("112.00", "Impuesto sobre bienes inmuebles", "8000");
        i2 = AnioPrueba::ingreso("450.00", "Transferencias de la comunidad", "700");
        AnioPrueba::tercero("0000000001", "ALFA");
        AnioPrueba::tercero("0000000002", "BETA");
        AnioPrueba::tercero("0000000003", "GAMMA");

        // Projects by end date.
        for (auto [c, fin] : {std::pair{"0000000001", "2024-12-31"}, {"0000000002", "2025-01-01"}, {"0000000003", ""}})
            AnioPrueba::fila("PROYECTO", {{"CODIGO", QString(c)}, {"NOMBRE", QString("P") + c},
                                          {"FIN", *fin ? db::Value(QDate::fromString(fin, Qt::ISODate)) : db::Value(QDate())}});
        // Deposits: 100 + 10 + 5 - 15 stays at 100; one at 0 and one below go.
        for (auto [c, ap, mo, re, ca] : {std::tuple{"0000000001", "100", "10", "5", "15"},
                                         {"0000000002", "50", "0", "0", "50"},
                                         {"0000000003", "10", "0", "0", "20"}})
            AnioPrueba::fila("VALORES", {{"CODIGO", QString(c)}, {"APERTURA", QString(ap)}, {"MODIFICADO", QString(mo)},
                                         {"RECIBIDO", QString(re)}, {"CANCELADO", QString(ca)}});
        // A debtor account 100 with charges 50 and credits 30 from the journal.
        AnioPrueba::sql("UPDATE SUBCONNP SET DEBE = '100', HABER = '9' WHERE CODIGO = '4490'");
        AnioPrueba::sql("UPDATE BANCOS SET DEBE = '1000', HABER = '7', CARGOS = '3', ABONOS = '4' "
                        "WHERE CODIGO = '5700000000'");
        anotaCon("NPGASTO", "", "50", "0", {{"PARTIDA2", "4490"}, {"TESORERIA", "5700000000"}});
        anotaCon("NPINGRE", "", "30", "0", {{"PARTIDA2", "4490"}, {"TESORERIA", "5700000000"}});
        // Commitments one year closer.
        AnioPrueba::fila("COMPROMISOS", {{"CODIGO", QString("0000000001")}, {"PARTIDA", g2}, {"MASUNO", QString("10")},
                                         {"MASDOS", QString("20")}, {"MASTRES", QString("30")},
                                         {"MASCUATRO", QString("40")}, {"OTROS", QString("50")}});
        // Loans: one taken out this year, one older, one older at zero.
        struct Prestamo { const char *c, *inicio, *saldo, *interes; };
        for (const Prestamo& p : {Prestamo{"0000000001", "2024-03-01", "0", "0"},
                                  Prestamo{"0000000002", "2020-03-01", "5000", "800"},
                                  Prestamo{"0000000003", "2020-03-01", "0", "60"}})
            AnioPrueba::fila("DEUDA", {{"CODIGO", QString(p.c)}, {"FECHAINICIO", QDate::fromString(p.inicio, Qt::ISODate)},
                                       {"CAPITALTOTAL", QString("10000")}, {"INTERESTOTAL", QString("2000")},
                                       {"SALDOINICIO", QString(p.saldo)}, {"INTERESINICIO", QString(p.interes)},
                                       {"ALTAS", QString("99")}, {"CANCELACIONES", QString("99")},
                                       {"INTERESES", QString("99")}});
        anotaCon("PCTEGPD", g2, "1000", "300", {{"DEUDA", "0000000001"}});
        anotaCon("PCTEGPD", g2, "500", "100", {{"DEUDA", "0000000002"}});
        // Earmarked: one project ends this year, one goes on.
        AnioPrueba::fila("AFECTADOS", {{"CODIGO", QString("0000000001")}, {"FIN", QString("2024")}});
        AnioPrueba::fila("LAFECTADOS", {{"CODIGO", QString("0000000001")}, {"PARTIDA", g1}});
        AnioPrueba::fila("AFECTADOS", {{"CODIGO", QString("0000000002")}, {"FIN", QString("2026")},
                                       {"COEFICIENTE", QString("0")}, {"INGRESOSACUM", QString("100")},
                                       {"GASTOSACUM", QString("200")}});
        AnioPrueba::fila("LAFECTADOS", {{"CODIGO", QString("0000000002")}, {"PARTIDA", i2}, {"PCORRIENTE", QString("100")},
                                        {"RCORRIENTE", QString("60")}, {"PMENOSUNO", QString("1")},
                                        {"RMENOSUNO", QString("2")}, {"PMENOSDOS", QString("3")},
                                        {"RMENOSDOS", QString("4")}, {"PMENOSTRES", QString("5")},
                                        {"RMENOSTRES", QString("6")}, {"PMENOSCUATRO", QString("7")},
                                        {"RMENOSCUATRO", QString("8")}});
        AnioPrueba::fila("LAFECTADOS", {{"CODIGO", QString("0000000002")}, {"PARTIDA", g1}, {"PCORRIENTE", QString("400")}});
        anotaCon("PCTEIRD", i2, "60", "60", {{"AFECTADO", "0000000002"}, {"TERCERO", "0000000002"}});
        anotaCon("PCTEGRO", g1, "150", "150", {{"AFECTADO", "0000000002"}, {"TERCERO", "0000000002"}});

        // Closed budgets: 300 - 100 paid stays 200; 50 paid in full; rights
        // 500 - 120 and a residue of 0,004.
        auto cerrado = [](const char* op, const QString& partida, const char* a, const char* anio, const char* tercero,
                          const char* desc) {
            anotaCon(op, partida, a, "0", {{"EJERCICIO", anio}, {"TERCERO", tercero}, {"DESCRIPCION", desc},
                                           {"NOMBREPARTIDA", "NOMBRE " + partida}});
        };
        cerrado("PCDOGAP", g1, "300", "2022", "0000000001", "OBRA 2022");
        cerrado("PCDOGPO", g1, "100", "2022", "0000000001", "PAGO");
        cerrado("PCDOGAP", g2, "50", "2023", "0000000002", "OBRA 2023");
        cerrado("PCDOGPO", g2, "50", "2023", "0000000002", "PAGO");
        cerrado("PCDOIAP", i1, "500", "2023", "0000000003", "IBI 2023");
        cerrado("PCDOIRD", i1, "120", "2023", "0000000003", "COBRO");
        cerrado("PCDOIAP", i1, "0,004", "2021", "0000000001", "IBI 2021");

        // The year's own pending amounts per third party and line.
        anotaCon("PCTEGRO", g1, "1000", "1000", {{"TERCERO", "0000000001"}});
        anotaCon("PCTEGPO", g1, "0", "1010", {{"TERCERO", "0000000001"}}, "160", "150");   // paid off
        anotaCon("PCTEGRO", g2, "700", "700", {{"TERCERO", "0000000002"}});
        anotaCon("PCTEGPO", g2, "0", "300", {{"TERCERO", "0000000002"}});
        anotaCon("PCTEGRO", g2, "100", "100", {{"TERCERO", "0000000003"}});
        anotaCon("PCTEGPO", g2, "0", "150", {{"TERCERO", "0000000003"}});                 // overpaid
        anotaCon("PCTEIRD", i1, "500", "500", {{"TERCERO", "0000000001"}});
        anotaCon("PCTEICD", i1, "0", "200", {{"TERCERO", "0000000001"}});

        escribe(RutaDatos + "CTA_2024.DAT", "cuenta general 2024");
        escribe(RutaDatos + "MCTOS01.DB", "trabajo");
        escribe(RutaDatos + "MCTOSCO_N.DB", "relleno cortado");
        escribe(RutaDatos + "DATOS.INI", "[DATOS]\r\nPagos=2\r\n");
    }
};

} // namespace

TEST(Apertura, CarriesEveryTableAndWritesTheOpeningEntries)
{
    AnioConTodo y;
    ASSERT_TRUE(GrabaAsientoCierre());
    const int asientosY = AnioPrueba::cuenta("ASIENTOS");
    ASSERT_TRUE(AperturaEjercicio());
    const QString n = y.nuevo();
    EXPECT_EQ(y.anio.ui.esperas.last(), "Generando Apertura|Realizando asientos de Apertura... por favor espere");
    ASSERT_EQ(y.anio.ui.vistos.size(), 1);
    EXPECT_EQ(y.anio.ui.vistos[0].texto, "¿Desea realizar la apertura del ejercicio 2025?");
    EXPECT_EQ(RutaDatos, y.anio.programa() + "2024/");   // the open year stays in use

    // Files: the documents by "*.DAT" whatever their case, the general
    // account under N's name (the closed year keeps its own), no ledger work files.
    EXPECT_TRUE(Files::list(n, "*").contains("Portada.dat"));
    EXPECT_EQ(lee(n + "CTA_2025.DAT"), "cuenta general 2024");
    EXPECT_FALSE(QFile::exists(n + "CTA_2024.DAT"));
    EXPECT_TRUE(QFile::exists(RutaDatos + "CTA_2024.DAT"));
    EXPECT_FALSE(QFile::exists(n + "MCTOS01.DB"));
    EXPECT_FALSE(QFile::exists(n + "MCTOSCO_N.DB"));
    EXPECT_TRUE(QFile::exists(n + "DATOS.INI"));

    EXPECT_EQ(filas(n, "SELECT CODIGO FROM PROYECTO ORDER BY CODIGO"), QStringList({"0000000002"}));
    EXPECT_EQ(filas(n, "SELECT CODIGO, APERTURA, MODIFICADO, RECIBIDO, CANCELADO FROM VALORES"),
              QStringList({"0000000001|100|0|0|0"}));
    EXPECT_EQ(filas(n, "SELECT CODIGO, DEBE, HABER, RECTIFICACIONES, CARGOS, ABONOS FROM SUBCONNP "
                       "WHERE CODIGO IN ('4490', '4750')"),
              QStringList({"4490|120|0|0|0|0", "4750|0|150|0|0|0"}));
    EXPECT_EQ(filas(n, "SELECT DEBE, HABER, CARGOS, ABONOS FROM BANCOS WHERE CODIGO = '5700000000'"),
              QStringList({"980|0|0|0"}));
    EXPECT_EQ(filas(n, "SELECT MASUNO, MASDOS, MASTRES, MASCUATRO, OTROS FROM COMPROMISOS"),
              QStringList({"20|30|40|50|0"}));
    EXPECT_EQ(filas(n, "SELECT CODIGO, SALDOINICIO, INTERESINICIO, ALTAS, CANCELACIONES, INTERESES FROM DEUDA "
                       "ORDER BY CODIGO"),
              QStringList({"0000000001|9000|1700|0|0|0", "0000000002|4500|700|0|0|0",
                           "0000000003|0|60|0|0|0"}));
    EXPECT_EQ(filas(n, "SELECT CODIGO, COEFICIENTE, INGRESOSACUM, GASTOSACUM FROM AFECTADOS"),
              QStringList({"0000000002|0,25|160|350"}));
    EXPECT_EQ(filas(n, "SELECT PARTIDA, PCORRIENTE, RCORRIENTE, PMENOSUNO, RMENOSUNO, PMENOSDOS, RMENOSDOS, "
                       "PMENOSTRES, RMENOSTRES, PMENOSCUATRO, RMENOSCUATRO FROM LAFECTADOS ORDER BY PARTIDA"),
              // The year realised what its journal assigns (150), whatever the line last stored.
              QStringList({y.g1 + "|0|0|400|150|0|0|0|0|0|0", y.i2 + "|0|0|100|60|1|2|3|4|5|6"}));
    EXPECT_EQ(AnioPrueba::cuenta("CONCILIACION"), 0);

    // The journal of N: closed residuals per year and line, then the
    // year's rights and obligations per third party and line, each citing itself.
    const QStringList esperado{
        "1|PCDOGAP|" + y.g1 + "|OBRA 2022|31/12/2022|200|2022|0000000001|NOMBRE " + y.g1 + "|1",
        "2|PCDOIAP|" + y.i1 + "|IBI 2021|31/12/2021|0|2021|0000000001|NOMBRE " + y.i1 + "|2",
        "3|PCDOIAP|" + y.i1 + "|IBI 2023|31/12/2023|380|2023|0000000003|NOMBRE " + y.i1 + "|3",
        "4|PCDOIAP|" + y.i1 + "|ASIENTO DE APERTURA|31/12/2024|300|2024|0000000001|Impuesto sobre bienes inmuebles|4",
        "5|PCDOIAP|" + y.i2 + "|ASIENTO DE APERTURA|31/12/2024|60|2024|0000000002|Transferencias de la comunidad|5",
        "6|PCDOGAP|" + y.g1 + "|ASIENTO DE APERTURA|31/12/2024|150|2024|0000000002|Energía eléctrica|6",
        "7|PCDOGAP|" + y.g2 + "|ASIENTO DE APERTURA|31/12/2024|400|2024|0000000002|Inversión nueva|7",
        "8|PCDOGAP|" + y.g2 + "|ASIENTO DE APERTURA|31/12/2024|-50|2024|0000000003|Inversión nueva|8",
    };
    const QString diario = "SELECT REGISTRO, OPERACION, PARTIDA, DESCRIPCION, FECHAA, IMPORTEA, EJERCICIO, TERCERO, "
                           "NOMBREPARTIDA, CERRADO FROM ASIENTOS ORDER BY REGISTRO";
    EXPECT_EQ(filas(n, diario), esperado);
    EXPECT_EQ(filas(n, "SELECT DISTINCT FECHAB, IMPORTEB, AFECTADO FROM ASIENTOS"), QStringList({"|0|"}));

    // The closed year is as it was.
    EXPECT_EQ(AnioPrueba::cuenta("ASIENTOS"), asientosY);
    EXPECT_EQ(AnioPrueba::valor("SELECT COUNT(*) FROM PROYECTO"), "3");
    EXPECT_EQ(AnioPrueba::valor("SELECT DEBE FROM BANCOS WHERE CODIGO = '5700000000'"), "1000");

    // A second run rebuilds N from the closed year: N's own entries and the
    // carried figures start again. With N's budget and documents kept, the
    // general-account file N already has stays too.
    {
        RegistroApunte a;
        a.OPERACION = "NPINGRE";
        a.DESCRIPCION = "HECHO EN 2025";
        a.FECHAA = "02/01/2025";
        GrabaApunteEjercicio(n, a);
    }
    ejecuta(n, "UPDATE COMPROMISOS SET MASUNO = '777'");
    escribe(n + "CTA_2025.DAT", "cuenta general 2025");
    y.anio.ui.vistos.clear();
    y.anio.ui.respuestas = {mrYes, mrYes, mrNo};
    ASSERT_TRUE(AperturaEjercicio());
    QStringList preguntas;
    for (const MensajeVisto& m : y.anio.ui.vistos)
        preguntas << m.texto;
    EXPECT_EQ(preguntas, QStringList({"¿Desea realizar la apertura del ejercicio 2025?",
                                      "El ejercicio 2025, ya existe. Desea sobreescribirlo?.",
                                      "Desea sobreescribir los datos del Presupuesto?."}));
    // Enter never overwrites a year or its budget.
    EXPECT_EQ(y.anio.ui.vistos[1].botones, BotonSi | BotonNo | BotonNoPorDefecto);
    EXPECT_EQ(y.anio.ui.vistos[2].botones, BotonSi | BotonNo | BotonNoPorDefecto);
    EXPECT_EQ(filas(n, diario), esperado);
    EXPECT_EQ(filas(n, "SELECT MASUNO, MASDOS, MASTRES, MASCUATRO, OTROS FROM COMPROMISOS"),
              QStringList({"20|30|40|50|0"}));
    EXPECT_EQ(filas(n, "SELECT COEFICIENTE, INGRESOSACUM, GASTOSACUM FROM AFECTADOS"), QStringList({"0,25|160|350"}));
    EXPECT_EQ(lee(n + "CTA_2025.DAT"), "cuenta general 2025");
    EXPECT_EQ(lee(n + "CTA_2024.DAT"), "cuenta general 2024");
}

// N's journal is made new rather than copied from the closed year and
// emptied: it must hold what that copy held once the opening entries went in
// one by one through its triggers: the same objects, rows, totals and header.
TEST(Apertura, TheNewJournalIsTheClosedOnesEmptiedWithTheOpeningEntries)
{
    AnioConTodo y;
    ASSERT_TRUE(GrabaAsientoCierre());
    ASSERT_TRUE(AperturaEjercicio());
    const QString n = y.nuevo();

    // The closed year's journal, copied and emptied as the opening used to.
    db::closeAll();
    const QString antes = y.anio.programa() + "antes/";
    ASSERT_TRUE(QDir().mkpath(antes));
    ASSERT_TRUE(QFile::copy(RutaDatos + "ASIENTOS.DB", antes + "ASIENTOS.DB"));
    {
        db::Transaction tx(antes, {"ASIENTOS.DB"});
        TotalesDiario::EnBloque(antes, [&] { ejecuta(antes, "DELETE FROM ASIENTOS"); });
        tx.commit();
    }
    EXPECT_EQ(filas(antes, "SELECT LADO, CLAVE, MODIFICADO FROM ASIENTOS.TOTALESPARTIDA"), QStringList({"||0"}));
    {
        db::Transaction tx(antes, {"ASIENTOS.DB"});
        db::Query s(n, "SELECT * FROM ASIENTOS ORDER BY REGISTRO");
        s.open();
        ASSERT_FALSE(s.eof());
        QStringList columnas, marcas;
        for (int i = 0; i < s.fieldCount(); ++i) {
            columnas << s.fieldName(i);
            marcas << "?";
        }
        db::Query ins(antes, "INSERT INTO ASIENTOS (" + columnas.join(", ") + ") VALUES (" + marcas.join(", ") + ")");
        for (; !s.eof(); s.next()) {
            ins.clearBindings();
            for (int i = 0; i < s.fieldCount(); ++i)
                ins.addBind(s.value(i));
            ins.exec();
        }
        tx.commit();
    }

    for (const char* sql : {"SELECT type, name, tbl_name, sql FROM ASIENTOS.sqlite_master ORDER BY type, name",
                            "SELECT * FROM ASIENTOS ORDER BY REGISTRO",
                            "SELECT * FROM ASIENTOS.TOTALESPARTIDA ORDER BY LADO, CLAVE",
                            "PRAGMA ASIENTOS.user_version", "PRAGMA ASIENTOS.application_id",
                            "PRAGMA ASIENTOS.page_size", "PRAGMA ASIENTOS.encoding", "PRAGMA ASIENTOS.auto_vacuum"}) {
        SCOPED_TRACE(sql);
        const QStringList esperado = filas(antes, sql);
        ASSERT_FALSE(esperado.isEmpty());
        EXPECT_EQ(filas(n, sql), esperado);
    }
    // The start-up check of N finds its totals true: nothing to rebuild.
    EXPECT_TRUE(TotalesDiario::EstructuraCorrecta(n));
    EXPECT_FALSE(TotalesDiario::Comprueba(n, {}));
}

TEST(Apertura, OnlyYesGoesOnOverAnExistingYear)
{
    struct Caso {
        std::vector<int> respuestas;
        bool existe;
        QStringList vistos;
    };
    const QString pregunta = "¿Desea realizar la apertura del ejercicio 2025?";
    const QString existe = "El ejercicio 2025, ya existe. Desea sobreescribirlo?.";
    const Caso casos[] = {
        {{mrNo}, false, {pregunta}},
        {{mrCancel}, false, {pregunta}},
        {{mrYes, mrNo}, true, {pregunta, existe, kCancelado}},
        {{mrYes, mrCancel}, true, {pregunta, existe, kCancelado}},   // the close box
    };
    for (const Caso& c : casos) {
        AnioPrueba anio;
        const QString n = anio.programa() + "2025";
        if (c.existe) {
            ASSERT_TRUE(QDir().mkdir(n));
            escribe(n + "/TERCEROS.DB", "en uso");
        }
        anio.ui.respuestas.assign(c.respuestas.begin(), c.respuestas.end());
        EXPECT_FALSE(AperturaEjercicio());
        QStringList vistos;
        for (const MensajeVisto& m : anio.ui.vistos)
            vistos << m.texto;
        EXPECT_EQ(vistos, c.vistos);
        EXPECT_EQ(QDir(n).exists(), c.existe);
        if (c.existe)
            EXPECT_EQ(lee(n + "/TERCEROS.DB"), "en uso");
        EXPECT_TRUE(anio.ui.esperas.isEmpty());
    }
}

TEST(Apertura, BudgetOfAnExistingYearStaysOnNo)
{
    AnioPrueba anio;
    AnioPrueba::gasto("1", "221.00", "Energía eléctrica", "5000");
    const QString n = anio.programa() + "2025/";
    ASSERT_TRUE(AperturaEjercicio()) << anio.ui.vistos.last().texto.toStdString();
    ejecuta(n, "UPDATE PRESUPUESTOG SET PREVISION = '7000'");
    anio.ui.respuestas = {mrYes, mrYes, mrNo};
    ASSERT_TRUE(AperturaEjercicio()) << anio.ui.vistos.last().texto.toStdString();
    EXPECT_EQ(filas(n, "SELECT PREVISION FROM PRESUPUESTOG"), QStringList({"7000"}));
    anio.ui.respuestas = {mrYes, mrYes, mrYes};
    ASSERT_TRUE(AperturaEjercicio());
    EXPECT_EQ(filas(n, "SELECT PREVISION FROM PRESUPUESTOG"), QStringList({"5000"}));
}

TEST(Apertura, AFailedStepStopsNamingTheFileAndARerunCompletes)
{
    struct Caso {
        const char* nombre;
        std::function<void(const QString& n)> estropea;
        std::function<void(const QString& n)> arregla;
        QString nombrado;
    };
    const Caso casos[] = {
        // A file that cannot be replaced in the new folder.
        {"copia", [](const QString& n) {
             QDir().mkpath(n + "PERSONAL.DB/dentro");
         }, [](const QString& n) { QDir(n + "PERSONAL.DB").removeRecursively(); }, "PERSONAL.DB"},
        // A table the closed year lacks.
        {"origen", [](const QString&) {
             db::closeAll();
             QFile::rename(RutaDatos + "VALORES.DB", RutaDatos + "VALORES.bak");
         }, [](const QString&) { QFile::rename(RutaDatos + "VALORES.bak", RutaDatos + "VALORES.DB"); }, "VALORES.DB"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        AnioConTodo y;
        const QString n = y.nuevo();
        QDir().mkdir(n);
        c.estropea(n);
        const int asientosY = AnioPrueba::cuenta("ASIENTOS");
        y.anio.ui.respuestas = {mrOk, mrYes, mrYes};
        // Through the command, as the user runs it.
        EjercicioCerrado = false;
        ASSERT_TRUE(EjecutaComando("mnHazCierreClick"));
        QStringList vistos;
        for (const MensajeVisto& m : y.anio.ui.vistos)
            vistos << m.texto;
        ASSERT_EQ(vistos.size(), 5) << vistos.join("\n").toStdString();
        EXPECT_EQ(vistos[0], "El proceso de Cierre ha concluido correctamente.");
        EXPECT_TRUE(vistos[3].startsWith("No se pudo completar la Apertura del ejercicio 2025.")) << vistos[3].toStdString();
        EXPECT_TRUE(vistos[3].contains(c.nombrado)) << vistos[3].toStdString();
        EXPECT_EQ(y.anio.ui.vistos[3].tipo, int(TipoError));
        EXPECT_EQ(vistos[4], "El proceso de Apertura ha sido cancelado.");
        EXPECT_TRUE(EjercicioCerrado);   // the close stands
        EXPECT_TRUE(vistos[3].endsWith("El ejercicio 2025 sigue como estaba.")) << vistos[3].toStdString();
        EXPECT_FALSE(QFileInfo::exists(y.anio.programa() + "2025.apertura"));   // nothing half built is left

        c.arregla(n);
        // The closed year is whole: its journal with the closing entry, its tables.
        EXPECT_EQ(AnioPrueba::cuenta("ASIENTOS"), asientosY + 1);
        EXPECT_TRUE(HayCierre());
        EXPECT_EQ(AnioPrueba::valor("SELECT COUNT(*) FROM VALORES"), "3");

        y.anio.ui.vistos.clear();
        ASSERT_TRUE(AperturaEjercicio());
        EXPECT_EQ(filas(n, "SELECT COUNT(*) FROM ASIENTOS"), QStringList({"8"}));
        EXPECT_EQ(filas(n, "SELECT CODIGO FROM VALORES"), QStringList({"0000000001"}));
    }
}

namespace {

// Kills the process the first time the opening lets events run once N's
// tables are in place: in the middle of writing N's opening entries.
struct MuereAMitad : UiGuionada {
    QString nuevo;
    void procesaEventos() override
    {
        if (!nuevo.isEmpty() && !esperas.isEmpty() && db::tableExists(nuevo, "AFECTADOS.DB") &&
            db::tableExists(nuevo, "ASIENTOS.DB"))
            ::raise(SIGKILL);
    }
};

// Folders the opening builds or sets aside beside the years.
QStringList Restos(const QString& programa)
{
    QStringList l;
    for (const QString& n : Files::subfolders(programa))
        if (n.contains(".apertura"))
            l << n;
    return l;
}

} // namespace

// The opening killed at each of its steps, over a new year and over one in
// use: the closed year is whole, N is as it was before (or absent) until the
// new one is complete, and the next start finishes a stop between the
// renames silently, and names any other and offers to build N again.
TEST(Apertura, AKillAtAnyStepLeavesTheYearsWholeAndTheNextStartOffersToBuildAgain)
{
    struct Caso {
        const char* paso;   // "mitad": while the opening entries are written
        bool existe;
        bool completa;      // the new N was complete when it died
    };
    const Caso casos[] = {{"obra", false, false},        {"copiados", false, false}, {"mitad", false, false},
                          {"asientos", false, false},    {"obra", true, false},      {"arrastrados", true, false},
                          {"mitad", true, false},        {"apartada", true, true},   {"colocada", true, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.paso << (c.existe ? " over a year in use" : " over no year"));
        AnioConTodo y;
        const QString n = y.nuevo();
        ASSERT_TRUE(GrabaAsientoCierre());
        EjercicioCerrado = true;
        if (c.existe) {
            ASSERT_TRUE(AperturaEjercicio());
            RegistroApunte a;
            a.OPERACION = "NPINGRE";
            a.DESCRIPCION = "HECHO EN 2025";
            a.FECHAA = "02/01/2025";
            GrabaApunteEjercicio(n, a);
            escribe(n + "MARCA.TXT", "de antes");
        }
        const QStringList diarioY = filas(RutaDatos, "SELECT * FROM ASIENTOS ORDER BY REGISTRO");
        const QStringList diarioN = c.existe ? filas(n, "SELECT * FROM ASIENTOS ORDER BY REGISTRO") : QStringList();
        db::closeAll();   // the child opens its own connections
        const pid_t hijo = fork();
        ASSERT_GE(hijo, 0);
        if (hijo == 0) {
            MuereAMitad ui;
            if (QString(c.paso) == "mitad")
                ui.nuevo = y.anio.programa() + "2025.apertura/";
            else
                PruebaApertura = [&](const QString& p) {
                    if (p == QLatin1String(c.paso))
                        ::raise(SIGKILL);
                };
            AperturaEjercicio();
            _exit(0);   // the kill did not land
        }
        int estado = 0;
        ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
        ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL) << "the opening ran to its end";

        EXPECT_EQ(filas(RutaDatos, "SELECT * FROM ASIENTOS ORDER BY REGISTRO"), diarioY);
        EXPECT_TRUE(HayCierre());
        if (!c.completa) {
            EXPECT_EQ(QFileInfo::exists(n), c.existe);
            if (c.existe) {
                EXPECT_EQ(lee(n + "MARCA.TXT"), "de antes");
                EXPECT_EQ(filas(n, "SELECT * FROM ASIENTOS ORDER BY REGISTRO"), diarioN);
            }
        }

        // The next start.
        db::closeAll();
        y.anio.ui.vistos.clear();
        RevisaAperturaInterrumpida();
        const QStringList vistos = y.anio.ui.textosVistos();
        if (c.completa) {
            EXPECT_TRUE(vistos.isEmpty()) << vistos.join("\n").toStdString();
        } else {
            ASSERT_GE(vistos.size(), 2) << vistos.join("\n").toStdString();
            EXPECT_TRUE(vistos[0].startsWith("La apertura del ejercicio 2025 no llegó a terminar: se interrumpió "
                                             "mientras se generaba.")) << vistos[0].toStdString();
            EXPECT_TRUE(vistos[0].contains(c.existe ? "El ejercicio 2025 sigue como estaba antes."
                                                    : "El ejercicio 2025 no se ha creado."))
                << vistos[0].toStdString();
            EXPECT_TRUE(vistos[0].contains("¿Desea generar de nuevo la apertura del ejercicio 2025 a partir del "
                                           "ejercicio cerrado 2024?"));
            EXPECT_EQ(vistos.last(), "La Apertura del nuevo ejercicio ha concluido correctamente.");
        }
        EXPECT_EQ(filas(n, "SELECT COUNT(*) FROM ASIENTOS WHERE OPERACION IN ('PCDOGAP', 'PCDOIAP')"),
                  QStringList({"8"}));
        EXPECT_EQ(filas(n, "SELECT COUNT(*) FROM ASIENTOS"), QStringList({"8"}));
        EXPECT_FALSE(QFileInfo::exists(n + "MARCA.TXT") && !c.existe);
        EXPECT_EQ(filas(n, "SELECT COEFICIENTE, INGRESOSACUM, GASTOSACUM FROM AFECTADOS"),
                  QStringList({"0,25|160|350"}));
        EXPECT_TRUE(Restos(y.anio.programa()).isEmpty()) << Restos(y.anio.programa()).join(",").toStdString();
    }
}

namespace {

// Kills the process when a message starting with `muere` is shown.
struct MuereAlVer : UiGuionada {
    QString muere;
    int mensaje(const QString& texto, int tipo, Botones botones) override
    {
        if (!muere.isEmpty() && texto.startsWith(muere))
            ::raise(SIGKILL);
        return UiGuionada::mensaje(texto, tipo, botones);
    }
};

} // namespace

// The close command killed between writing the close and beginning the
// opening (and at the edges of that span): the next start says the year
// was closed without its opening and offers it, once; a kill before the
// close was written, or once the opening has its building folder or is in
// place, leaves only what the opening's own check says.
TEST(Apertura, AKillBetweenTheCloseAndTheOpeningIsToldAndTheOpeningOffered)
{
    struct Caso {
        const char* paso;   // a step of the seam, or the start of the message it dies on
        bool existe;        // N was there before
        enum { Nada, SinApertura, Interrumpida } dice;
    };
    const Caso casos[] = {
        {"marcada", false, Caso::Nada},
        {"cerrado", false, Caso::SinApertura},
        {"El proceso de Cierre ha concluido", false, Caso::SinApertura},
        {"¿Desea realizar la apertura", false, Caso::SinApertura},
        {"¿Desea realizar la apertura", true, Caso::SinApertura},
        {"El ejercicio 2025, ya existe", true, Caso::SinApertura},
        {"obra", true, Caso::Interrumpida},
        {"colocada", false, Caso::Nada},
    };
    int puntos = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.paso << (c.existe ? " over a year in use" : " over no year"));
        AnioConTodo y;
        const QString n = y.nuevo();
        if (c.existe) {
            ASSERT_TRUE(AperturaEjercicio());
            escribe(n + "MARCA.TXT", "de antes");
            y.anio.ui.vistos.clear();
        }
        const QStringList diarioY = filas(RutaDatos, "SELECT * FROM ASIENTOS ORDER BY REGISTRO");
        db::closeAll();
        const pid_t hijo = fork();
        ASSERT_GE(hijo, 0);
        if (hijo == 0) {
            MuereAlVer ui;
            if (QString(c.paso).contains(' ') || QString(c.paso).startsWith("¿"))
                ui.muere = QString::fromUtf8(c.paso);
            else
                PruebaApertura = [&](const QString& p) {
                    if (p == QLatin1String(c.paso))
                        ::raise(SIGKILL);
                };
            EjercicioCerrado = false;
            EjecutaComando("mnHazCierreClick");
            _exit(0);   // the kill did not land
        }
        int estado = 0;
        ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
        ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL) << "the close ran to its end";
        ++puntos;

        // The next start: the year's closed state from its journal, then the check.
        db::closeAll();
        const bool cerrado = c.paso != QLatin1String("marcada");
        EXPECT_EQ(HayCierre(), cerrado);
        EXPECT_EQ(AnioPrueba::cuenta("ASIENTOS"), int(diarioY.size()) + (cerrado ? 1 : 0));
        EjercicioCerrado = HayCierre();
        y.anio.ui.vistos.clear();
        y.anio.ui.respuestas = {mrNo};   // declined once: asked again at the next start
        RevisaAperturaInterrumpida();
        QStringList vistos = y.anio.ui.textosVistos();
        if (c.dice == Caso::Nada) {
            EXPECT_TRUE(vistos.isEmpty()) << vistos.join("\n").toStdString();
        } else {
            ASSERT_EQ(vistos.size(), 1) << vistos.join("\n").toStdString();
            if (c.dice == Caso::SinApertura) {
                EXPECT_TRUE(vistos[0].startsWith("El ejercicio 2024 se cerró, pero la apertura del ejercicio 2025 no "
                                                 "llegó a hacerse: el programa se detuvo entre el cierre y la apertura."))
                    << vistos[0].toStdString();
                EXPECT_TRUE(vistos[0].contains(c.existe ? "El ejercicio 2025 sigue como estaba antes."
                                                        : "El ejercicio 2025 no se ha creado."));
                EXPECT_TRUE(vistos[0].contains("¿Desea realizar ahora la apertura del ejercicio 2025 a partir del "
                                               "ejercicio cerrado 2024?"));
            } else {
                EXPECT_TRUE(vistos[0].startsWith("La apertura del ejercicio 2025 no llegó a terminar"));
            }
            EXPECT_EQ(y.anio.ui.vistos[0].tipo, int(TipoConfirmacion));
            EXPECT_EQ(QFileInfo::exists(n + "MARCA.TXT"), c.existe);
            // Accepted at the next: the opening is made, and nothing more is said after.
            y.anio.ui.vistos.clear();
            RevisaAperturaInterrumpida();
            vistos = y.anio.ui.textosVistos();
            EXPECT_EQ(vistos.last(), "La Apertura del nuevo ejercicio ha concluido correctamente.")
                << vistos.join("\n").toStdString();
        }
        y.anio.ui.vistos.clear();
        RevisaAperturaInterrumpida();
        EXPECT_TRUE(y.anio.ui.vistos.isEmpty()) << y.anio.ui.textosVistos().join("\n").toStdString();
        if (cerrado)
            EXPECT_EQ(filas(n, "SELECT COUNT(*) FROM ASIENTOS"), QStringList({"8"}));
        else
            EXPECT_FALSE(QFileInfo::exists(n));
        EXPECT_TRUE(Restos(y.anio.programa()).isEmpty()) << Restos(y.anio.programa()).join(",").toStdString();
        EXPECT_EQ(QDir(y.anio.programa()).entryList({"*.apertura-pendiente"}, QDir::Files), QStringList());
    }
    std::printf("close to opening: %d kill points\n", puntos);
}

// Declined at the start, the offer comes again at the next; in a year that
// is not the closed one before N, the message says which year to open.
TEST(Apertura, AnInterruptedOpeningIsOfferedUntilDone)
{
    AnioConTodo y;
    ASSERT_TRUE(QDir().mkpath(y.anio.programa() + "2025.apertura"));
    escribe(y.anio.programa() + "2025.apertura/ASIENTOS.DB", "a medias");
    EjercicioCerrado = false;
    RevisaAperturaInterrumpida();
    ASSERT_EQ(y.anio.ui.vistos.size(), 1);
    EXPECT_TRUE(y.anio.ui.vistos[0].texto.endsWith(
        "Para generarla de nuevo, seleccione el ejercicio 2024 (cerrado): se le ofrecerá al abrirlo."))
        << y.anio.ui.vistos[0].texto.toStdString();
    EjercicioCerrado = true;
    y.anio.ui.vistos.clear();
    y.anio.ui.respuestas = {mrNo};
    RevisaAperturaInterrumpida();
    ASSERT_EQ(y.anio.ui.vistos.size(), 1);
    EXPECT_EQ(y.anio.ui.vistos[0].tipo, int(TipoConfirmacion));
    EXPECT_FALSE(QFileInfo::exists(y.nuevo()));
    EXPECT_EQ(Restos(y.anio.programa()), QStringList({"2025.apertura"}));
    y.anio.ui.vistos.clear();
    RevisaAperturaInterrumpida();
    EXPECT_EQ(y.anio.ui.textosVistos().last(), "La Apertura del nuevo ejercicio ha concluido correctamente.");
    EXPECT_TRUE(Restos(y.anio.programa()).isEmpty());
    EXPECT_EQ(filas(y.nuevo(), "SELECT COUNT(*) FROM ASIENTOS"), QStringList({"8"}));
}

// No file can grow past the size of the closed year's journal (a disk that
// fills while the tables are copied): the opening says so, and nothing of
// it is left, neither a new year nor a folder being built.
TEST(Apertura, AFullDiskLeavesNoFiles)
{
    AnioConTodo y;
    db::closeAll();
    const qint64 limite = QFileInfo(RutaDatos + "ASIENTOS.DB").size() - 1;
    rlimit previo{};
    getrlimit(RLIMIT_FSIZE, &previo);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit r = previo;
    r.rlim_cur = rlim_t(limite);
    setrlimit(RLIMIT_FSIZE, &r);
    const bool hecha = AperturaEjercicio();
    setrlimit(RLIMIT_FSIZE, &previo);
    EXPECT_FALSE(hecha);
    const QString m = y.anio.ui.textosVistos().last();
    EXPECT_TRUE(m.startsWith("No se pudo completar la Apertura del ejercicio 2025.")) << m.toStdString();
    EXPECT_TRUE(m.endsWith("El ejercicio 2025 no se ha creado.")) << m.toStdString();
    EXPECT_FALSE(QFileInfo::exists(y.nuevo()));
    EXPECT_TRUE(Restos(y.anio.programa()).isEmpty());
}
