// A process killed while it posts leaves every journal row either whole or
// absent, and the budget figures those rows give. Each kill that counts is
// shown to have landed inside a transaction: the journal file of its
// rollback is still there when the process is gone.
#include "common/AnioPrueba.h"
#include "common/LimitesHijo.h"
#include "posting/hijo/ApunteDePrueba.h"
#include "common/UiGuionada.h"
#include "platform/db/DbError.h"
#include "platform/db/LockWait.h"
#include "platform/db/Transaction.h"
#include "platform/db/Database.h"
#include "reports/prnLiquidacionPpto.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <sqlite3.h>
#include <sys/resource.h>
#include <thread>
#include <cstdio>

namespace {

// The six figures of a line by the per-line computation over the entries
// numbered up to `hasta` (the others taken away for the while).
QStringList Esperadas(const QString& k, int hasta)
{
    db::Transaction tx(RutaDatos, QStringList{QStringLiteral("ASIENTOS.DB")});
    AnoPrueba::sql("DELETE FROM ASIENTOS WHERE REGISTRO > ?", {hasta});
    const CifrasPartida c = k.startsWith('G') ? TotalesPartidaGastos(k, false) : TotalesPartidaIngresos(k, false);
    tx.rollback();
    return {TextoCifra(c.Modificado), TextoCifra(c.Reconocido), TextoCifra(c.Ejecutado),
            TextoCifra(c.Comprometido), TextoCifra(c.Recodev), TextoCifra(c.Devuelto)};
}

// The budget lines the test child posts to, each with 1.000 of credit.
void CreaLineasDePrueba()
{
    for (const QString& k : LineasDePrueba()) {
        const QString sub = k.mid(2, 3) + "." + k.mid(5, 2);
        if (k.startsWith('G'))
            AnoPrueba::gasto(k.mid(1, 1), sub, {}, "1000");
        else
            AnoPrueba::ingreso(sub, {}, "1000");
    }
}

// The last entry up to `filas` that recomputed the expense (or income) side:
// a credit modification recomputes nothing, so the lines it moved keep their
// figures until the next entry of their side.
int UltimoQueRecalcula(int filas, bool gastos)
{
    for (int n = filas; n > 0; --n) {
        const QString grupo = ApunteDePrueba(n).OPERACION.left(5);
        if (grupo == (gastos ? QLatin1String("PCTEG") : QLatin1String("PCTEI")))
            return n;
    }
    return 0;
}

// The budget's stored figures against the per-line computation over the
// entries each side's last recomputation saw (`filas` = every entry).
void CompruebaPresupuesto(int filas, bool todas)
{
    for (const QString& k : LineasDePrueba()) {
        SCOPED_TRACE(k.toStdString());
        const bool gastos = k.startsWith('G');
        const QString sub = k.mid(2, 3) + "." + k.mid(5, 2);
        EXPECT_EQ(gastos ? AnoPrueba::cifrasGastos(k.mid(1, 1), sub) : AnoPrueba::cifrasIngresos(sub),
                  Esperadas(k, todas ? filas : UltimoQueRecalcula(filas, gastos)));
    }
}

// Whether the year folder keeps the rollback journal (or the super-journal)
// of a transaction cut short.
bool QuedaDiarioDeRecuperacion()
{
    return !QDir(RutaDatos).entryList({QStringLiteral("*-journal"), QStringLiteral(".tesmar-sesion-mj*")},
                                      QDir::Files | QDir::Hidden | QDir::System).isEmpty();
}

// A child of the crash tests with bounds on its time and memory: one that
// loops or swells is stopped, never the test.
void ConLimites(QProcess& p)
{
    testutil::LimitaHijo(p, 60, 3);
}

struct Hijo {
    QProcess p;
    QString salida, errores;
    explicit Hijo(const QStringList& args)
    {
        p.setProgram(QStringLiteral(TM_POSTING_HIJO));
        p.setArguments(args);
        ConLimites(p);
        p.start();
        if (!p.waitForFinished(120000))
            p.kill();
        p.waitForFinished(10000);
        salida = QString::fromLocal8Bit(p.readAllStandardOutput());
        errores = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    }
    bool termino() const { return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0; }
};

// Every journal row whole, numbered 1..N without a gap; N.
int CompruebaFilas()
{
    db::Query q(RutaDatos, "SELECT * FROM ASIENTOS ORDER BY REGISTRO");
    int n = 0;
    for (q.open(); !q.eof(); q.next()) {
        ++n;
        EXPECT_EQ(q.asInteger("REGISTRO"), n);
        const RegistroApunte a = ApunteDePrueba(n);
        ParaCadaCampoTexto(a, [&](const char* campo, const auto& valor) {
            QString esperado = valor.texto();
            if (QLatin1String(campo) == QLatin1String("FECHAB"))
                esperado.clear();
            if constexpr (std::is_same_v<std::decay_t<decltype(valor)>, TextoImporte>)
                esperado = Importe::desdeTexto(esperado).aTexto();
            EXPECT_EQ(q.asString(campo), esperado) << campo << " " << n;
        });
    }
    return n;
}

} // namespace

// A posting (a journal row and the budget lines it moves, committed together
// over both files) or a recomputation of the budget killed at every kind of
// moment of its writing: the start-up check of the next start then opens the
// year as it was before or as it is after, without a word, whatever file the
// kill left behind.
TEST(Caida, ArrancaTrasCadaCorte)
{
    AnoPrueba ano;
    UiGuionada ui;
    Vinculacion = QStringLiteral("4");   // as the child posts
    CreaLineasDePrueba();
    for (int n = 1; n <= 6; ++n)
        ASSERT_EQ(PasaALibros(ApunteDePrueba(n)), n);
    RecalculaPresupuestoGastos(false);
    RecalculaPresupuestoIngresos(false);
    db::closeAll();

    // Budget figures no recomputation gave: one interrupted leaves them, or
    // every line of its side recomputed.
    const auto anticuado = [] {
        AnoPrueba::sql("UPDATE PRESUPUESTOG SET RECONOCIDO = '7', EJECUTADO = '7'", {});
        AnoPrueba::sql("UPDATE PRESUPUESTOI SET RECONOCIDO = '7', EJECUTADO = '7'", {});
    };
    int dentro = 0, nuevos = 0;
    for (const char* que : {"asiento", "recalcula"}) {
        const bool asiento = qstrcmp(que, "asiento") == 0;
        // How many changes of files the work makes, from one run of it whole.
        if (!asiento)
            anticuado();
        db::closeAll();
        Hijo entera({ano.programa(), Ejercicio, "mata", "0", que});
        ASSERT_TRUE(entera.termino()) << entera.errores.toStdString();
        const long ops = entera.salida.section(' ', 1).trimmed().toLong();
        ASSERT_GT(ops, 10) << entera.salida.toStdString();
        const int puntos = asiento ? 24 : 12;
        for (int i = 0; i < puntos; ++i) {
            const long k = 1 + i * (ops - 1) / (puntos - 1);
            SCOPED_TRACE(QStringLiteral("%1 %2/%3").arg(que).arg(k).arg(ops).toStdString());
            if (!asiento)
                anticuado();
            const int antes = AnoPrueba::cuenta("ASIENTOS");
            db::closeAll();
            Hijo cortado({ano.programa(), Ejercicio, "mata", QString::number(k), que});
            // An entry of another kind may make fewer changes: it ends whole.
            const bool matado = cortado.p.exitStatus() == QProcess::CrashExit;
            EXPECT_TRUE(matado || cortado.termino()) << cortado.errores.toStdString();
            const bool quedaDiario = QuedaDiarioDeRecuperacion();
            dentro += quedaDiario ? 1 : 0;

            Hijo arranque({ano.programa(), Ejercicio, "comprueba"});
            EXPECT_TRUE(arranque.termino());
            EXPECT_EQ(arranque.errores, QString());

            const int filas = CompruebaFilas();
            EXPECT_GE(filas, antes);
            EXPECT_LE(filas, antes + (asiento ? 1 : 0));
            nuevos += filas > antes ? 1 : 0;
            QString estado = filas > antes ? QStringLiteral("nuevo") : QStringLiteral("viejo");
            if (asiento) {
                CompruebaPresupuesto(filas, false);
            } else {
                // Each side as it was or recomputed whole.
                QStringList lados;
                for (const bool gastos : {true, false}) {
                    int viejas = 0, nuevas = 0, lineas = 0;
                    for (const QString& l : LineasDePrueba()) {
                        if (l.startsWith('G') != gastos)
                            continue;
                        ++lineas;
                        const QString sub = l.mid(2, 3) + "." + l.mid(5, 2);
                        const QStringList c = gastos ? AnoPrueba::cifrasGastos(l.mid(1, 1), sub)
                                                     : AnoPrueba::cifrasIngresos(sub);
                        viejas += c.value(1) == "7" && c.value(2) == "7" ? 1 : 0;
                        nuevas += c == Esperadas(l, filas) ? 1 : 0;
                    }
                    EXPECT_TRUE(viejas == lineas || nuevas == lineas) << (gastos ? "gastos" : "ingresos");
                    lados << QStringLiteral("%1 %2").arg(gastos ? "gastos" : "ingresos",
                                                         nuevas == lineas ? "nuevo" : "viejo");
                }
                estado = lados.join(QStringLiteral(", "));
            }
            std::printf("corte %s %ld/%ld: %s, %s, %s\n", que, k, ops,
                        matado ? (quedaDiario ? "muerto, deja diario" : "muerto, sin diario") : "terminado",
                        qPrintable(estado),
                        arranque.termino() && arranque.errores.isEmpty()
                            ? "abre sin aviso" : qPrintable(QStringLiteral("rechazado: ") + arranque.errores));
            std::fflush(stdout);
            // The next kill in an entry of the next kind.
            if (asiento && filas == antes)
                ASSERT_EQ(PasaALibros(ApunteDePrueba(filas + 1)), filas + 1);
        }
    }
    // Kills landed inside commits, and some postings had committed.
    EXPECT_GE(dentro, 8);
    EXPECT_GE(nuevos, 2);
}

TEST(Caida, MatadoMientrasGraba)
{
    AnoPrueba ano;
    UiGuionada ui;
    CreaLineasDePrueba();
    int total = 0;
    // Kill after a few postings, at a different moment each time, until four
    // kills landed inside a transaction.
    int dentro = 0;
    for (int intento = 0; dentro < 4 && intento < 40; ++intento) {
        SCOPED_TRACE(intento);
        db::closeAll();
        QProcess hijo;
        hijo.setProgram(QStringLiteral(TM_POSTING_HIJO));
        hijo.setArguments({ano.programa(), Ejercicio});
        hijo.start();
        ASSERT_TRUE(hijo.waitForStarted(10000));
        int vistos = 0;
        QElapsedTimer reloj;
        reloj.start();
        while (vistos < 3 + 5 * (intento % 4) && reloj.elapsed() < 20000) {
            if (hijo.waitForReadyRead(200))
                vistos += hijo.readAllStandardOutput().count('\n');
            ASSERT_EQ(hijo.state(), QProcess::Running) << hijo.readAllStandardError().toStdString();
        }
        QThread::usleep(unsigned(300 + (intento * 737) % 4000));
        hijo.kill();   // SIGKILL
        ASSERT_TRUE(hijo.waitForFinished(10000));
        EXPECT_EQ(hijo.exitStatus(), QProcess::CrashExit);
        vistos += hijo.readAllStandardOutput().count('\n');
        // Looked at before anything opens the folder (which would roll it back).
        const bool enTransaccion = QuedaDiarioDeRecuperacion();
        dentro += enTransaccion ? 1 : 0;

        // Every row there is whole, numbered 1..N without a gap; the entry
        // being written when the kill came is there only if it had committed.
        const int filas = AnoPrueba::cuenta("ASIENTOS");
        EXPECT_GE(filas, total + vistos);
        EXPECT_LE(filas, total + vistos + 1);
        EXPECT_EQ(AnoPrueba::valor("SELECT MAX(REGISTRO) FROM ASIENTOS").toInt(), filas);
        EXPECT_EQ(CompruebaFilas(), filas);
        total = filas;
        // The budget figures are those the last recomputation of each side
        // saw, and a recomputation brings every line up to date.
        CompruebaPresupuesto(filas, false);
        RecalculaPresupuestoGastos(false);
        RecalculaPresupuestoIngresos(false);
        CompruebaPresupuesto(filas, true);
    }
    EXPECT_EQ(dentro, 4);
}

// Four programs posting into one year at once all post on, taking turns:
// none is kept out by the others until it gives up.
TEST(Caida, CuatroProgramasAsientanPorTurnos)
{
    AnoPrueba ano;
    UiGuionada ui;
    CreaLineasDePrueba();
    db::closeAll();
    std::vector<std::unique_ptr<QProcess>> hijos;
    for (int i = 0; i < 4; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProgram(QStringLiteral(TM_POSTING_HIJO));
        p->setArguments({ano.programa(), Ejercicio, "varios", "6"});
        ConLimites(*p);
        p->start();
        hijos.push_back(std::move(p));
    }
    QSet<int> numeros;
    int asientos = 0;
    for (auto& p : hijos) {
        ASSERT_TRUE(p->waitForFinished(90000));
        const QString errores = QString::fromLocal8Bit(p->readAllStandardError());
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << errores.toStdString();
        const QStringList suyos = QString::fromLocal8Bit(p->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        EXPECT_GE(suyos.size(), 3) << errores.toStdString();
        for (const QString& n : suyos)
            numeros.insert(n.toInt());
        asientos += int(suyos.size());
    }
    // Every entry its own number, all of them there.
    EXPECT_EQ(numeros.size(), asientos);
    EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), asientos);
    EXPECT_EQ(AnoPrueba::valor("SELECT MAX(REGISTRO) FROM ASIENTOS").toInt(), asientos);
}

// A posting while another program holds the journal waits for it, under
// the wait window, and posts once it is let go; held past the bound, the
// posting says the table is locked and writes nothing.
TEST(Caida, AsientoEsperaAlQueTieneLaTabla)
{
    AnoPrueba ano;
    AnoPrueba::gasto("1", "221.00", {}, "1000");
    db::closeAll();
    sqlite3* otro = nullptr;
    ASSERT_EQ(sqlite3_open((RutaDatos + "ASIENTOS.DB").toUtf8().constData(), &otro), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(otro, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    db::setLockWaitMs(30000);
    std::thread suelta([&] {
        QThread::msleep(5000);
        sqlite3_exec(otro, "ROLLBACK", nullptr, nullptr, nullptr);
    });
    EXPECT_NO_THROW(PasaALibros(ApunteDePrueba(1)));
    suelta.join();
    EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), 1);
    EXPECT_FALSE(ano.ui.esperas.isEmpty());

    db::closeAll();
    db::setLockWaitMs(1500);
    ASSERT_EQ(sqlite3_exec(otro, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    try {
        PasaALibros(ApunteDePrueba(2));
        ADD_FAILURE() << "posted into a locked table";
    } catch (const db::LockedError& e) {
        EXPECT_EQ(e.mensaje(), QStringLiteral("La tabla ASIENTOS está bloqueada por otro usuario."));
    }
    sqlite3_exec(otro, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(otro);
    EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), 1);
}

namespace {

QString Estado(const QString& ahora, const QString& viejo, const QString& nuevo)
{
    return ahora == nuevo ? QStringLiteral("nuevo") : ahora == viejo ? QStringLiteral("viejo") : QStringLiteral("mezcla");
}

// Every row of the folder's tables (the ledgers' work tables alone, or all
// but them; or the table `solo`), sorted: one text per state of the data.
// "" for no folder.
QString Huella(const QString& carpeta, bool trabajo, const QString& solo = {})
{
    if (!QFileInfo::exists(carpeta))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const QString& f : db::tableFiles(carpeta)) {
        const QString t = QFileInfo(f).completeBaseName().toUpper();
        if (solo.isEmpty() ? t.startsWith(QLatin1String("MCTOS")) != trabajo : t != solo)
            continue;
        QStringList filas;
        db::Query q(carpeta, QStringLiteral("SELECT * FROM ") + t);
        for (q.open(); !q.eof(); q.next()) {
            QStringList c;
            for (int i = 0; i < q.fieldCount(); ++i)
                c << (q.isNull(i) ? QStringLiteral("\x01") : q.asString(i));
            filas << c.join(QChar(0x1f));
        }
        filas.sort();
        h.addData((t + QLatin1Char('\n') + filas.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
    db::closeFolder(carpeta);
    return QString::fromLatin1(h.result().toHex());
}

void CopiaArbol(const QString& de, const QString& a)
{
    QDir().mkpath(a);
    const QDir d(de);
    for (const QFileInfo& fi : d.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (fi.isDir())
            CopiaArbol(fi.absoluteFilePath(), a + QLatin1Char('/') + fi.fileName());
        else
            ASSERT_TRUE(QFile::copy(fi.absoluteFilePath(), a + QLatin1Char('/') + fi.fileName()));
    }
}

// The files of a folder: what a stopped work leaves beside its tables shows.
// A journal whose header was never synced is left out: it undoes nothing,
// and the engine overwrites it at the next write.
QStringList Ficheros(const QString& carpeta)
{
    QStringList l;
    for (const QString& f : QDir(carpeta).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        QFile j(carpeta + f);
        if (f.endsWith(QLatin1String("-journal")) &&
            (!j.open(QIODevice::ReadOnly) || j.read(8) != QByteArray::fromHex("d9d505f920a163d7")))
            continue;
        l << f;
    }
    return l;
}

// The next year's folder and those the opening builds or sets aside.
QStringList Anios(const QString& programa, const QString& anio)
{
    QStringList l;
    for (const QString& n : QDir(programa).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (n.startsWith(anio))
            l << n;
    return l;
}

} // namespace

// The renumbering, the ledgers' fills and the opening of the next year,
// each killed at points spread over every change of a file it makes: the
// next start opens the year as it was or as the whole run leaves it, every
// row checked; an opening cut short while the new year was being built is
// told, the new year as it was or whole.
TEST(Caida, RenumeracionMayoresYAperturaTrasCadaCorte)
{
    AnoPrueba ano;
    UiGuionada ui;
    Vinculacion = QStringLiteral("4");
    CreaLineasDePrueba();
    for (int n = 1; n <= 300; ++n)
        ASSERT_EQ(PasaALibros(ApunteDePrueba(n)), n);
    // Dates against the numbers: the renumbering moves every row.
    AnoPrueba::sql("UPDATE ASIENTOS SET FECHAA = date('2024-12-31', '-' || (REGISTRO % 360) || ' days')", {});
    db::closeAll();
    const QString N = QString::number(Ejercicio.toInt() + 1);
    const QString nuevo = ano.programa() + N + "/";
    const QString copia = ano.carpeta("antes"), copiaN = ano.carpeta("antesN");
    CopiaArbol(RutaDatos, copia);
    const bool habiaN = QFileInfo::exists(nuevo);
    if (habiaN)
        CopiaArbol(nuevo, copiaN);
    const auto restaura = [&] {
        db::closeAll();
        QDir(RutaDatos).removeRecursively();
        for (const QString& n : Anios(ano.programa(), N))
            QDir(ano.programa() + n).removeRecursively();
        CopiaArbol(copia, RutaDatos);
        if (habiaN)
            CopiaArbol(copiaN, nuevo);
    };
    const QString viejoN = Huella(nuevo, false);

    for (const char* que : {"renumera", "mayor", "apertura"}) {
        const bool apertura = qstrcmp(que, "apertura") == 0, mayor = qstrcmp(que, "mayor") == 0;
        restaura();
        if (mayor) {
            // An older fill in place, from fewer entries.
            AnoPrueba::sql("DELETE FROM ASIENTOS WHERE REGISTRO > 250", {});
            db::closeAll();
            Hijo fill({ano.programa(), Ejercicio, "mata", "0", que});
            ASSERT_TRUE(fill.termino()) << fill.errores.toStdString();
            for (const QString& f : QDir(RutaDatos).entryList({QStringLiteral("MCTOS*")}, QDir::Files))
                ASSERT_TRUE(QFile::copy(RutaDatos + f, copia + QLatin1Char('/') + f));
            restaura();
        }
        const QStringList trabajos{QStringLiteral("MCTOSCO"), QStringLiteral("MCTOSNP")};
        const auto huellasTrabajo = [&] {
            QStringList l;
            for (const QString& w : trabajos)
                l << Huella(RutaDatos, true, w);
            return l;
        };
        const QString viejo = Huella(RutaDatos, false);
        const QStringList viejoTrabajo = huellasTrabajo();
        const QStringList ficherosAntes = Ficheros(RutaDatos);
        Hijo entera({ano.programa(), Ejercicio, "mata", "0", que});
        ASSERT_TRUE(entera.termino()) << entera.errores.toStdString();
        const long ops = entera.salida.section(' ', 1).trimmed().toLong();
        const QString nueva = Huella(RutaDatos, false);
        const QStringList nuevaTrabajo = huellasTrabajo();
        const QString nuevoN = Huella(nuevo, false);
        const QStringList ficherosTras = Ficheros(RutaDatos);
        ASSERT_TRUE(mayor ? nuevaTrabajo[0] != viejoTrabajo[0] && nuevaTrabajo[1] != viejoTrabajo[1]
                          : apertura ? nuevoN != viejoN : nueva != viejo)
            << que << " " << entera.errores.toStdString() << QDir(ano.programa()).entryList().join(' ').toStdString();
        const int puntos = 24;
        ASSERT_GT(ops, puntos) << entera.salida.toStdString();
        int cortes = 0, nuevos = 0;
        for (int i = 0; i < puntos; ++i) {
            const long k = 1 + i * (ops - 1) / (puntos - 1);
            SCOPED_TRACE(QStringLiteral("%1 %2/%3").arg(que).arg(k).arg(ops).toStdString());
            restaura();
            Hijo cortado({ano.programa(), Ejercicio, "mata", QString::number(k), que});
            const bool matado = cortado.p.exitStatus() == QProcess::CrashExit;
            EXPECT_TRUE(matado || cortado.termino()) << cortado.errores.toStdString();
            cortes += matado ? 1 : 0;
            const bool quedaDiario = QuedaDiarioDeRecuperacion();

            Hijo arranque({ano.programa(), Ejercicio, "comprueba"});
            EXPECT_TRUE(arranque.termino()) << arranque.errores.toStdString();
            const QString ahora = Huella(RutaDatos, false);
            // No work file, journal or copy of a stopped run is left.
            const QStringList ficheros = Ficheros(RutaDatos);
            EXPECT_TRUE(ficheros == ficherosAntes || ficheros == ficherosTras) << ficheros.join(' ').toStdString();
            QString estado;
            if (mayor) {
                // The data untouched; each work table as it was or filled whole.
                EXPECT_EQ(ahora, viejo);
                QStringList lados;
                const QStringList ahoraTrabajo = huellasTrabajo();
                for (int w = 0; w < trabajos.size(); ++w) {
                    EXPECT_TRUE(ahoraTrabajo[w] == viejoTrabajo[w] || ahoraTrabajo[w] == nuevaTrabajo[w])
                        << trabajos[w].toStdString();
                    lados << trabajos[w] + QLatin1Char(' ') + Estado(ahoraTrabajo[w], viejoTrabajo[w], nuevaTrabajo[w]);
                }
                estado = lados.join(QStringLiteral(", "));
                EXPECT_EQ(arranque.errores, QString());
            } else if (!apertura) {
                EXPECT_TRUE(ahora == viejo || ahora == nueva);
                estado = Estado(ahora, viejo, nueva);
                EXPECT_EQ(arranque.errores, QString());
            } else {
                // The closed year as it was or as the opening left it; the
                // new one absent or whole; a build cut short is told.
                EXPECT_TRUE(ahora == viejo || ahora == nueva);
                const QString n = Huella(nuevo, false);
                EXPECT_TRUE(n == viejoN || n == nuevoN);
                const bool enObra = QFileInfo::exists(ano.programa() + N + ".apertura");
                estado = QStringLiteral("%1 %2, %3 %4").arg(Ejercicio, Estado(ahora, viejo, nueva), N,
                                                            Estado(n, viejoN, nuevoN));
                if (enObra)
                    EXPECT_TRUE(arranque.errores.startsWith("La apertura del ejercicio " + N + " no llegó a terminar"))
                        << arranque.errores.toStdString();
                else
                    EXPECT_EQ(arranque.errores, QString());
                EXPECT_FALSE(QFileInfo::exists(ano.programa() + N + ".apertura-old"));
            }
            nuevos += estado.contains(QLatin1String("nuevo")) ? 1 : 0;
            std::printf("corte %s %ld/%ld: %s, %s, %s\n", que, k, ops,
                        matado ? (quedaDiario ? "muerto, deja diario" : "muerto, sin diario") : "terminado",
                        qPrintable(estado),
                        arranque.errores.isEmpty() ? "abre sin aviso"
                                                   : qPrintable(QStringLiteral("avisa: ") + arranque.errores.left(90)));
            std::fflush(stdout);
        }
        EXPECT_GE(cortes, puntos - 2) << que;
        EXPECT_GE(nuevos, 1) << que;
    }
}
