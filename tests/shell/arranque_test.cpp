// A run of the program through its export: the choice of the year at the
// first start, the accounting-date question, a second start, the end of the
// run.
#include "Entorno.h"

#include "engine/Configuracion.h"
#include "engine/Esquema.h"
#include "core/shell/FichaConfiguracion.h"
#include "core/services/Formas.h"
#include "core/services/Mensajes.h"
#include "core/controls/PideNum.h"
#include "budget/ShwPasaApertura.h"
#include "engine/aLibros.h"
#include "core/shell/VentanaPrincipal.h"
#include "platform/widgets/NumericEdit.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFile.h"
#include "platform/sys/Files.h"
#include "platform/widgets/SideBar.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <clocale>
#include <cstdio>
#include <sqlite3.h>
#include <string>

using shelltest::Entorno;

namespace {

// Accepts the settings form as a user would: a backup folder, then "Aceptar".
ManejadorModal aceptaPreferencias(UiGuionada& ui, const QString& copias, int* vistos = nullptr)
{
    // The handler is called long after this function has returned, so the folder is captured by
    // value. ui and the counter behind vistos belong to the caller and must outlive the handler.
    return [&ui, copias, vistos](QDialog* d) {
        auto* p = qobject_cast<TPreferencias*>(d);
        // Other dialogs are turned down and not counted, so an unexpected one cannot keep the run
        // waiting.
        if (!p)
            return int(QDialog::Rejected);
        if (vistos)
            ++*vistos;
        p->show();
        // Queued before the click on BtnDirectorio, which asks for the folder and takes this
        // answer.
        ui.carpetas.push_back(copias);
        p->BtnDirectorio->click();
        p->BtnAceptar->click();
        p->hide();
        // The form is shown without a loop of its own, so its outcome is read from result() after
        // the click on "Aceptar".
        return p->result();
    };
}

} // namespace

// The export is given 2023 and the dialog is answered 2024, so the checks can tell the two apart:
// 2023 is what the dialog proposes, 2024 is what gets opened, created and written to CONFIG.INI.
TEST_F(Entorno, FirstStartAsksForAYearAndCreatesItsFolder)
{
    int formularios = 0;
    EstableceManejadorModal(aceptaPreferencias(ui_, carpeta_.path() + QStringLiteral("copias"), &formularios));
    ui_.numeros.push_back(QStringLiteral("2024"));
    bool visto = false;
    OpcionesDeArranque().trasIniciar = [&](TPrincipal* p) {
        visto = true;
        EXPECT_TRUE(p->isVisible());
        EXPECT_EQ(p->windowTitle(), QStringLiteral("Valdoria Integrada. Sistema."));
        EXPECT_EQ(p->Panel(0), QStringLiteral("AYUNTAMIENTO DE VILLAPRUEBA"));
        EXPECT_EQ(p->Panel(1), QStringLiteral("2024"));
        EXPECT_EQ(p->Panel(2), QStringLiteral("10/05/2024"));
        EXPECT_EQ(RutaDatos, programa_ + QStringLiteral("2024/"));
        // Qt's own dialogs speak Spanish.
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Ver en:"));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
        // Closing the window is what ends the run. Without it arranca would block until the
        // watchdog fires and TearDown reports a failure.
        p->close();
    };

    EXPECT_EQ(arranca(QStringLiteral("2023")), 0);

    // The checks inside the hook count for nothing if the hook is not called, so its having run is
    // checked apart.
    EXPECT_TRUE(visto);
    ASSERT_EQ(ui_.numerosPedidos.size(), 1);
    EXPECT_EQ(ui_.numerosPedidos[0].titulo, QStringLiteral("Seleccionar Ejercicio"));
    EXPECT_EQ(ui_.numerosPedidos[0].etiqueta, QStringLiteral("Ejercicio: "));
    EXPECT_EQ(ui_.numerosPedidos[0].minimo, 2010);
    EXPECT_EQ(ui_.numerosPedidos[0].valor, QStringLiteral("2023"));   // CONFIG.INI named none: the year given
    EXPECT_EQ(formularios, 1);   // no earlier DATOS.INI: the settings form
    const QStringList textos = ui_.textosVistos();
    EXPECT_TRUE(textos.contains(QStringLiteral("El Ejercicio 2024 No Existe ¿Crear?")));
    EXPECT_TRUE(textos.contains(QStringLiteral("Esto finalizará la ejecución del programa.")));
    // Today is 10/05/2024, inside the year chosen, so the date question has no place here.
    EXPECT_FALSE(textos.contains(QStringLiteral("La fecha contable está fuera de ejercicio")));

    const QString anio = programa_ + QStringLiteral("2024/");
    for (const char* t : {"ASIENTOS.DB", "PRESUPUESTOG.DB", "PRESUPUESTOI.DB", "TERCEROS.DB", "VALORES.DB", "Portada.dat"})
        EXPECT_TRUE(Files::exists(anio, QLatin1String(t))) << t;
    EXPECT_TRUE(QFileInfo::exists(anio + QStringLiteral("DATOS.INI")));
    EXPECT_EQ(IniFile(programa_ + QStringLiteral("CONFIG.INI")).readString(QStringLiteral("Datos"), QStringLiteral("Ejercicio")),
              QStringLiteral("2024"));
    // The window and the translations belong to the run: both must be gone once the export
    // returns, or a second run in the same process would start with leftovers.
    EXPECT_EQ(Principal, nullptr);
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));   // gone with the run
}

// The empty answer stands for a cancelled year dialog. The run ends with code 0 before the main
// window is reached, and leaves no CONFIG.INI behind.
TEST_F(Entorno, NoYearChosenEndsTheRun)
{
    ui_.numeros.push_back(std::nullopt);
    bool iniciada = false;
    OpcionesDeArranque().trasIniciar = [&](TPrincipal*) { iniciada = true; };
    EXPECT_EQ(arranca(), 0);
    EXPECT_FALSE(iniciada);
    EXPECT_TRUE(ui_.textosVistos().contains(QStringLiteral("Ejercicio No Seleccionado")));
    // It ends without asking.
    EXPECT_FALSE(ui_.textosVistos().contains(QStringLiteral("Esto finalizará la ejecución del programa.")));
    EXPECT_FALSE(QFileInfo::exists(programa_ + QStringLiteral("CONFIG.INI")));
}

// Both years have a folder, and CONFIG.INI names 2014 because that one was prepared last. The
// argument says 2013 and must lose.
TEST_F(Entorno, YearOfConfigIniWinsOverTheArgument)
{
    preparaAnio(QStringLiteral("2013"));
    preparaAnio(QStringLiteral("2014"));
    // A day inside 2014, so that the accounting-date question does not interfere.
    EstableceHoy(QDate(2014, 2, 1));
    OpcionesDeArranque().trasIniciar = [](TPrincipal* p) { p->close(); };
    EXPECT_EQ(arranca(QStringLiteral("2013")), 0);
    EXPECT_TRUE(ui_.numerosPedidos.isEmpty());
    EXPECT_EQ(Ejercicio, QStringLiteral("2014"));
    EXPECT_EQ(Alcalde, QStringLiteral("D. JUAN ALCALDE"));
    EXPECT_EQ(IVA2, QStringLiteral("10"));
    EXPECT_TRUE(Files::exists(programa_ + QStringLiteral("2014/"), QStringLiteral("ASIENTOS.DB")));
    // The year that lost is not touched: the tables are made when a year is opened, so none may
    // appear in its folder.
    EXPECT_FALSE(Files::exists(programa_ + QStringLiteral("2013/"), QStringLiteral("ASIENTOS.DB")));
}

// A new entity started with its year on a folder whose CONFIG.INI names
// none: that year is opened when it is there, offered for creation when not;
// never another year's data.
TEST_F(Entorno, WithoutAYearInConfigIniTheYearGivenOpens)
{
    preparaAnio(QStringLiteral("2026"), false);   // another year, with its data
    preparaAnio(QStringLiteral("2027"), false);
    EstableceHoy(QDate(2027, 2, 1));
    OpcionesDeArranque().trasIniciar = [](TPrincipal* p) { p->close(); };
    EXPECT_EQ(arranca(QStringLiteral("2027")), 0);
    EXPECT_TRUE(ui_.numerosPedidos.isEmpty());
    EXPECT_EQ(Ejercicio, QStringLiteral("2027"));
    EXPECT_EQ(RutaDatos, programa_ + QStringLiteral("2027/"));
    // A year given that is no year is not proposed.
    QDir(programa_ + QStringLiteral("2027")).removeRecursively();
    // The second run meets the year dialog, which is cancelled. "27" is not a valid year, so the
    // proposal falls back to 2010, the lowest year the dialog takes.
    ui_.numeros.push_back(std::nullopt);
    EXPECT_EQ(arranca(QStringLiteral("27")), 0);
    ASSERT_EQ(ui_.numerosPedidos.size(), 1);
    EXPECT_EQ(ui_.numerosPedidos[0].valor, QStringLiteral("2010"));
}

// A host's application object, or a host that set the locale itself: the
// run's C library numbers stay "C", so the files it writes never take the
// desktop's decimal comma.
TEST_F(Entorno, TheRunsNumbersNeverTakeTheDesktopsDecimalComma)
{
    preparaAnio(QStringLiteral("2024"));
    EstableceHoy(QDate(2024, 5, 10));
    // Copied into a string, because the buffer setlocale returns may be overwritten by the next
    // call.
    const std::string previo = std::setlocale(LC_NUMERIC, nullptr);
    // The locale has to be one with a decimal comma, or the test would prove nothing; where it is
    // not installed the test is skipped.
    if (!std::setlocale(LC_NUMERIC, "es_ES.UTF-8"))
        GTEST_SKIP() << "es_ES.UTF-8 is not installed (scripts/install-deps.sh makes it)";
    std::string punto, numero;
    OpcionesDeArranque().trasIniciar = [&](TPrincipal* p) {
        punto = std::localeconv()->decimal_point;
        char b[16];
        // Formatted inside the run, where a Spanish LC_NUMERIC would give "1250,4".
        std::snprintf(b, sizeof b, "%.1f", 1250.4);
        numero = b;
        p->close();
    };
    const int r = arranca();
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_NUMERIC, previo.c_str());
    EXPECT_EQ(r, 0);
    EXPECT_EQ(punto, ".");
    EXPECT_EQ(numero, "1250.4");
}

// The question depends on whether today falls in the year opened. The first and last day of 2023
// count as inside; 31/12/2022 and a day of 2024 count as outside.
TEST_F(Entorno, AccountingDateOutsideTheYearIsAskedAgain)
{
    struct Caso {
        QDate hoy;
        bool pregunta;
    };
    const Caso casos[] = {
        {QDate(2024, 3, 1), true}, {QDate(2022, 12, 31), true}, {QDate(2023, 1, 1), false}, {QDate(2023, 12, 31), false},
    };
    preparaAnio(QStringLiteral("2023"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.hoy.toString(Qt::ISODate).toStdString());
        EstableceHoy(c.hoy);
        ui_.vistos.clear();
        ui_.fechasPedidas.clear();
        // The first date stays blank because that field is inactive; the second is the new date
        // typed. It is queued for the cases without a question too, to show that they do not take
        // it.
        ui_.fechas.push_back(QPair<QString, QString>(QString(), QStringLiteral("15/06/2023")));
        QString panel;
        OpcionesDeArranque().trasIniciar = [&](TPrincipal* p) {
            // Read in the hook, since the window no longer exists when arranca returns.
            panel = p->Panel(2);
            p->close();
        };
        EXPECT_EQ(arranca(), 0);
        // Compared with the flag of the case, so a question too many fails as well as one missing.
        EXPECT_EQ(ui_.textosVistos().contains(QStringLiteral("La fecha contable está fuera de ejercicio")), c.pregunta);
        if (c.pregunta) {
            ASSERT_EQ(ui_.fechasPedidas.size(), 1);
            const PeticionFechas& f = ui_.fechasPedidas[0];
            EXPECT_EQ(f.titulo, QStringLiteral("Cambiar Fecha Contable"));
            EXPECT_EQ(f.etiqueta1, QStringLiteral("Fecha Contable:"));
            EXPECT_EQ(f.etiqueta2, QStringLiteral("Nueva Fecha:"));
            EXPECT_EQ(f.fecha1, c.hoy.toString(QStringLiteral("dd/MM/yyyy")));
            EXPECT_TRUE(f.fecha1Inactiva);
            EXPECT_FALSE(f.validaEjercicio);
            EXPECT_EQ(FechaContable, QDate(2023, 6, 15));
            EXPECT_EQ(panel, QStringLiteral("15/06/2023"));
        } else {
            EXPECT_TRUE(ui_.fechasPedidas.isEmpty());
            // Nobody asked for the queued date, so it is dropped; otherwise the next case would
            // start with a stale answer.
            ui_.fechas.clear();
            EXPECT_EQ(FechaContable, c.hoy);
        }
    }
}

// CONFIG.INI names 2013, which has no folder, while 2012 has both budget tables. The missing year
// is proposed again, created, and filled from the year before it.
TEST_F(Entorno, YearWhoseFolderWasDeletedIsProposedAndCreated)
{
    // The previous year has the budget: its copy is offered.
    preparaAnio(QStringLiteral("2012"), false);
    db::createTable(programa_ + QStringLiteral("2012"), EsquemaTabla(QStringLiteral("PRESUPUESTOG.DB")));
    db::createTable(programa_ + QStringLiteral("2012"), EsquemaTabla(QStringLiteral("PRESUPUESTOI.DB")));
    db::closeAll();
    testutil::writeFile(programa_ + QStringLiteral("CONFIG.INI"), "[Datos]\r\nEjercicio=2013\r\n");
    // A file that is not a table, to see that the copy from 2012 to 2013 brings it along.
    testutil::writeFile(programa_ + QStringLiteral("2012/LISTADO1.DAT"), "listado");
    EstableceHoy(QDate(2013, 4, 4));
    // The new year has no DATOS.INI, so the settings form has to be accepted on the way.
    EstableceManejadorModal(aceptaPreferencias(ui_, carpeta_.path()));
    ui_.numeros.push_back(QStringLiteral("2013"));
    OpcionesDeArranque().trasIniciar = [](TPrincipal* p) { p->close(); };
    EXPECT_EQ(arranca(), 0);

    ASSERT_EQ(ui_.numerosPedidos.size(), 1);
    EXPECT_EQ(ui_.numerosPedidos[0].valor, QStringLiteral("2013"));
    const QStringList textos = ui_.textosVistos();
    EXPECT_TRUE(textos.contains(QStringLiteral("El Ejercicio 2013 No Existe ¿Crear?")));
    EXPECT_TRUE(textos.contains(QStringLiteral("¿Desea Pasar Datos del Presupuesto del ejercicio 2012 al ejercicio 2013?")));
    EXPECT_TRUE(QFileInfo::exists(programa_ + QStringLiteral("2013/LISTADO1.DAT")));
    EXPECT_TRUE(Files::exists(programa_ + QStringLiteral("2013/"), QStringLiteral("PRESUPUESTOI.DB")));
}

// The second start is made from the hook of the first, so both run in one process and thread. The
// inner call must return by itself after passing its request on; the outer loop then reads that
// request and restores the window.
TEST_F(Entorno, SecondStartBringsTheRunningWindowForward)
{
    preparaAnio(QStringLiteral("2024"));
    // A value that a successful start does not return, so the 0 expected below can come only from
    // the inner call.
    int segundo = -2;
    bool restaurada = false;
    // Outlives the start-up hook: the polling timer counts here.
    int vueltas = 0;
    TPrincipal* primero = nullptr;
    OpcionesDeArranque().trasIniciar = [&](TPrincipal* p) {
        primero = p;
        p->setWindowState(Qt::WindowMinimized);
        segundo = arranca();
        EXPECT_EQ(Principal, p);   // no second window was made
        // The request is read by the running loop.
        auto* sondeo = new QTimer(p);
        // p is the context object as well as the parent of the timer, so polling ends with the
        // window. It starts after the inner call has returned, because the hook itself holds up
        // the loop that must read the request.
        QObject::connect(sondeo, &QTimer::timeout, p, [&, p, sondeo] {
            // A loaded machine can take seconds to deliver the request: wait up to 15 s.
        if (!p->isMinimized() || ++vueltas > 750) {
                restaurada = !p->isMinimized();
                sondeo->stop();
                p->close();
            }
        });
        // 750 turns of 20 ms make the 15 s limit, half of the watchdog's 30 s, so a request that
        // gets lost shows up as a failed check on restaurada.
        sondeo->start(20);
    };
    EXPECT_EQ(arranca(), 0);
    EXPECT_NE(primero, nullptr);
    // The hand-over did its job: success, not a failure code.
    EXPECT_EQ(segundo, 0);
    EXPECT_TRUE(restaurada);
}

// Closes twice. The first question is answered with Cancel and the window must remain visible; the
// second, reached through the menu command, gets the default answer and ends the run. That makes
// two identical questions.
TEST_F(Entorno, ClosingAsksAndCancelKeepsTheWindow)
{
    preparaAnio(QStringLiteral("2024"));
    bool seguia = false;
    OpcionesDeArranque().trasIniciar = [&](TPrincipal* p) {
        ui_.respuestas.push_back(mrCancel);
        p->close();
        seguia = p->isVisible();
        p->Ejecuta(QStringLiteral("MnSalir2Click"));   // "Aceptar" by default
    };
    EXPECT_EQ(arranca(), 0);
    EXPECT_TRUE(seguia);
    EXPECT_EQ(ui_.textosVistos().count(QStringLiteral("Esto finalizará la ejecución del programa.")), 2);
}

// With an update downloaded, closing the window skips the usual question, tells the user about the
// restart and starts the launcher. Both rounds end with code 0; a launcher that does not start
// only adds the error message.
TEST_F(Entorno, DownloadedUpdateRestartsThroughTheLauncher)
{
    for (const bool lanzado : {true, false}) {
        SCOPED_TRACE(lanzado);
        preparaAnio(QStringLiteral("2024"));
        ui_.vistos.clear();
        QString programa;
        QStringList argumentos;
        // Stands in for starting a real process: it records the program and its arguments, and
        // reports the success or failure of the round.
        OpcionesDeArranque().iniciaProceso = [&](const QString& p, const QStringList& a) {
            programa = p;
            argumentos = a;
            return lanzado;
        };
        OpcionesDeArranque().trasIniciar = [](TPrincipal* p) {
            p->ActualizacionDescargada = true;
            p->close();
        };
        EXPECT_EQ(arranca(), 0);
        const QStringList textos = ui_.textosVistos();
        EXPECT_FALSE(textos.contains(QStringLiteral("Esto finalizará la ejecución del programa.")));
        EXPECT_TRUE(textos.contains(QStringLiteral("La aplicación se reiniciará para finalizar la actualización.\r\n"
                                                   "Si no se reiniciase, inténtelo desde el icono del programa.")));
        EXPECT_EQ(programa, programa_ + QStringLiteral("Launcher"));
        EXPECT_EQ(argumentos, (QStringList{QStringLiteral("Tesmar2"), QStringLiteral("Tesmar2dll"), QStringLiteral("Tesmar2"),
                                           QStringLiteral("Valdoria Brisel 2.0")}));
        EXPECT_EQ(textos.contains(QStringLiteral("Error al intentar relanzar la aplicación")), !lanzado);
    }
}

// No hook closes the window here: the run has to end by itself because the update service answers
// true. The service is called once, with false for a check the user did not ask for.
TEST_F(Entorno, UpdateFoundAtStartClosesTheWindow)
{
    preparaAnio(QStringLiteral("2024"));
    testutil::writeFile(programa_ + QStringLiteral("CONFIG.INI"), "[Datos]\r\nEjercicio=2024\r\nAutoUpdate=1\r\n");
    QList<bool> llamadas;
    ServicioActualizar() = [&](bool interactivo) {
        llamadas.append(interactivo);
        return true;
    };
    int lanzamientos = 0;
    // Counts the call and reports success: the counter is already 1 when it is compared.
    OpcionesDeArranque().iniciaProceso = [&](const QString&, const QStringList&) { return ++lanzamientos > 0; };
    EXPECT_EQ(arranca(), 0);
    // The service is shared by the process and its function refers to llamadas, a local of this
    // test, so it must be removed before the test returns.
    ServicioActualizar() = {};
    EXPECT_EQ(llamadas, QList<bool>{false});
    EXPECT_EQ(lanzamientos, 1);
    EXPECT_FALSE(ui_.textosVistos().contains(QStringLiteral("Esto finalizará la ejecución del programa.")));
}

// Uses the real dialogs in place of the scripted answers. A timer looks for the active modal
// window and presses its button, then finds the next one on a later tick.
TEST_F(Entorno, FirstStartThroughTheProgramsOwnDialogs)
{
    // The real message boxes and dialogs, driven as a user would.
    OpcionesDeArranque().instalaServiciosQt = true;
    // The backup folder is already given, so the settings form can be accepted without choosing
    // one. No year is named, which brings up the year dialog.
    testutil::writeFile(programa_ + QStringLiteral("CONFIG.INI"),
                        "[Datos]\r\nPathCopias=" + carpeta_.path().toUtf8() + "\r\nAutoUpdate=0\r\n");
    QStringList vistos;
    QTimer conductor;
    // Modal dialogs run a nested event loop that still delivers timer events, so this function can
    // act while the program is blocked waiting for an answer.
    QObject::connect(&conductor, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        if (auto* n = qobject_cast<TPideNumero*>(w)) {
            vistos << w->windowTitle();
            n->Numero->setValueText(QStringLiteral("2024"));
            n->Button1->click();
        } else if (auto* m = qobject_cast<TFormMensaje*>(w)) {
            vistos << m->Etiqueta->text();
            // The ampersand that marks the keyboard shortcut is part of a button's text, so it is
            // taken out before comparing.
            for (QPushButton* b : m->ListaBotones)
                if (b->text().remove(QLatin1Char('&')) == QLatin1String("Aceptar"))
                    b->click();
        } else if (auto* p = qobject_cast<TPreferencias*>(w)) {
            vistos << w->windowTitle();
            p->BtnAceptar->click();
        }
    });
    conductor.start(50);
    OpcionesDeArranque().trasIniciar = [](TPrincipal* p) { p->close(); };
    EXPECT_EQ(arranca(), 0);
    // The exact list checks the order too: year, creation, settings and the farewell question,
    // each shown once.
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("Seleccionar Ejercicio"), QStringLiteral("El Ejercicio 2024 No Existe ¿Crear?"),
                                   QStringLiteral("Configuración"), QStringLiteral("Esto finalizará la ejecución del programa.")}));
    EXPECT_TRUE(Files::exists(programa_ + QStringLiteral("2024/"), QStringLiteral("ASIENTOS.DB")));
    EXPECT_TRUE(QFileInfo::exists(programa_ + QStringLiteral("2024/DATOS.INI")));
}

namespace {

// A program folder one level down, so a year of ".." stays inside the test's folder.
QString instalacionAnidada(const QString& base)
{
    const QString prog = base + QStringLiteral("instalacion/");
    QDir().mkpath(prog + QStringLiteral("BASES"));
    // Copies the files that lie directly in BASES, hidden ones included; subfolders are left out.
    for (const QString& f : QDir(base + QStringLiteral("BASES")).entryList(QDir::Files | QDir::Hidden))
        QFile::copy(base + QStringLiteral("BASES/") + f, prog + QStringLiteral("BASES/") + f);
    return prog;
}

// A journal with the given operations, as a year folder would hold it.
void diarioCon(const QString& carpeta, const QStringList& operaciones)
{
    // The folder and the table are made first, because the table is then opened by name. REGISTRO
    // is numbered from 1 in the order of the list, so {"PCTEGO", "CIERRE"} gives entries 1 and 2.
    QDir().mkpath(carpeta);
    db::createTable(carpeta, EsquemaTabla(QStringLiteral("ASIENTOS.DB")));
    db::Table t(carpeta, QStringLiteral("ASIENTOS.DB"));
    int registro = 0;
    for (const QString& op : operaciones) {
        t.append();
        t.setInteger(QStringLiteral("REGISTRO"), ++registro);
        t.setString(QStringLiteral("OPERACION"), op);
        t.setDate(QStringLiteral("FECHAA"), QDate(2024, 12, 31));
        t.post();
    }
}

// Counts the journal's rows through SQLite itself, after closing the program's connections, so the
// answer does not depend on the code under test. Returns -1 when the file cannot be opened or has
// no such table, which keeps a broken journal apart from an empty one, 0.
int filasDiario(const QString& carpeta)
{
    db::closeAll();
    sqlite3* h = nullptr;
    int n = -1;
    // Opened read-only, so that a missing file gives an error instead of being created by the
    // check.
    if (sqlite3_open_v2((carpeta + QStringLiteral("ASIENTOS.DB")).toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, "SELECT count(*) FROM ASIENTOS", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    // Closed even after a failed open, since SQLite normally hands out a handle in that case too.
    sqlite3_close(h);
    return n;
}

} // namespace

TEST_F(Entorno, YearOfConfigIniThatIsNoYearIsAskedFor)
{
    // The year names a folder: anything but four digits from 2010 counts as none.
    struct Caso {
        const char* valor;
        bool valido;
    };
    // The refused values include some that a looser check would let through: "-202" has four
    // characters and is a number, "2O24" has a letter O, and the full-width digits are digits to
    // Unicode. 2010 and 9999 are the two ends of the accepted range.
    const Caso casos[] = {
        {"..", false},    {".", false},     {"../2", false}, {"/tmp", false}, {"2009", false}, {"0000", false},
        {"20245", false}, {"201", false},   {"2O24", false}, {"-202", false}, {"1e3", false},  {"abcd", false},
        {"\xEF\xBC\x92\xEF\xBC\x90\xEF\xBC\x92\xEF\xBC\x94", false},   // full-width digits
        {"2010", true},   {"9999", true},
    };
    // With the installation one level down, ".." would lead to programa_, which the loop can then
    // inspect for stray tables.
    const QString prog = instalacionAnidada(programa_);
    OpcionesDeArranque().rutaPrograma = prog;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        testutil::writeFile(prog + QStringLiteral("CONFIG.INI"), QByteArray("[Datos]\r\nEjercicio=") + c.valor + "\r\n");
        // A valid year gets its folder beforehand, so it opens without the question about creating
        // it.
        if (c.valido)
            QDir().mkpath(prog + QString::fromUtf8(c.valor));
        ui_.numerosPedidos.clear();
        ui_.vistos.clear();
        ui_.numeros.push_back(std::nullopt);   // the year dialog, when shown, is cancelled
        OpcionesDeArranque().trasIniciar = [](TPrincipal* p) { p->close(); };
        EXPECT_EQ(arranca(), 0);
        if (c.valido) {
            EXPECT_TRUE(ui_.numerosPedidos.isEmpty());
            EXPECT_EQ(Ejercicio, QString::fromUtf8(c.valor));
            EXPECT_TRUE(Files::exists(prog + QString::fromUtf8(c.valor) + QLatin1Char('/'), QStringLiteral("ASIENTOS.DB")));
            // The cancelled answer was not used, as no dialog came up; it is removed so that it
            // does not pass to the next case.
            ui_.numeros.clear();
        } else {
            ASSERT_EQ(ui_.numerosPedidos.size(), 1);
            EXPECT_EQ(ui_.numerosPedidos[0].valor, QStringLiteral("2024"));   // the year given
            EXPECT_TRUE(ui_.textosVistos().contains(QStringLiteral("Ejercicio No Seleccionado")));
        }
        // Never a table outside a year folder of the installation.
        for (const QString& fuera : {programa_, prog, QStringLiteral("/tmp/")})
            EXPECT_FALSE(Files::exists(fuera, QStringLiteral("ASIENTOS.DB"))) << fuera.toStdString();
        EXPECT_FALSE(QFileInfo::exists(programa_ + QStringLiteral("Portada.dat")));
    }
}

TEST_F(Entorno, StartChecksRunWhateverTheDateDialogAnswers)
{
    // Today lies outside the year and the new date is left blank: the error
    // is shown, the date stays, and the table, closing and pending checks
    // still run.
    // The conversion the pending entries offer opens its list: closed
    // unconverted, the entries stay pending.
    QStringList listas;
    // Notes the title of the conversion list and closes it unconverted. Other dialogs run
    // normally.
    const ManejadorModal previo = EstableceManejadorModal([&](QDialog* d) {
        if (qobject_cast<TShwCerradosSinPasar*>(d)) {
            listas << d->windowTitle();
            return int(QDialog::Rejected);
        }
        return d->exec();
    });
    // The year arrives by both routes, named in CONFIG.INI or chosen in the dialog, and the checks
    // must run in either case.
    for (const bool elegido : {false, true}) {
        SCOPED_TRACE(elegido);
        preparaAnio(QStringLiteral("2023"), !elegido);
        if (elegido) {
            testutil::writeFile(programa_ + QStringLiteral("CONFIG.INI"), "[Datos]\r\nAutoUpdate=0\r\n");
            ui_.numeros.push_back(QStringLiteral("2023"));
        }
        // Two entries with a visible effect: the closing entry must set EjercicioCerrado, and the
        // "cdogsc" one must set AperturasPendientes and open the conversion list.
        diarioCon(programa_ + QStringLiteral("2023/"), {QStringLiteral("CIERRE"), QStringLiteral("cdogsc")});
        db::closeAll();
        // Makes sure the table is missing, so that finding it after the run proves that the table
        // check took place.
        QFile::remove(programa_ + QStringLiteral("2023/VALORES.DB"));
        ui_.vistos.clear();
        ui_.fechas.push_back(QPair<QString, QString>(QString(), QStringLiteral("  /  /    ")));
        bool abierta = false;
        OpcionesDeArranque().trasIniciar = [&](TPrincipal* p) {
            abierta = true;
            p->close();
        };
        EXPECT_EQ(arranca(), 0);
        EXPECT_TRUE(abierta);
        EXPECT_TRUE(ui_.textosVistos().contains(QStringLiteral("La fecha contable está fuera de ejercicio")));
        // The message right after the question must be the error. value() returns an empty entry
        // when nothing follows, so the comparison fails instead of reading past the end.
        EXPECT_EQ(ui_.vistos.value(ui_.textosVistos().indexOf(QStringLiteral("La fecha contable está fuera de ejercicio")) + 1).titulo,
                  QStringLiteral("Error"));
        // The day set by SetUp: a refused answer leaves today's date in place, though it lies
        // outside 2023.
        EXPECT_EQ(FechaContable, QDate(2024, 5, 10));
        EXPECT_TRUE(Files::exists(programa_ + QStringLiteral("2023/"), QStringLiteral("VALORES.DB")));
        EXPECT_TRUE(EjercicioCerrado);
        EXPECT_TRUE(AperturasPendientes);
        EXPECT_EQ(listas, QStringList{QStringLiteral("Presupuestos Cerrados de Gastos Pendientes de Convertir")});
        // The handler adds to this list in both rounds, so it is emptied before the second.
        listas.clear();
        db::closeAll();
        QDir(programa_ + QStringLiteral("2023")).removeRecursively();
    }
    EstableceManejadorModal(previo);
}

// Three ways to upset the table check: another table damaged, the journal held by another
// connection, the journal itself damaged. In the three the year must count as closed and
// PasaALibros must refuse the entry with -1.
TEST_F(Entorno, YearWhoseTablesFailTheCheckStaysClosedForPosting)
{
    // The journal of 2024 holds its closing entry. Whatever breaks the table
    // check, nothing can be posted into the year.
    enum Fallo { TablaDanada, DiarioBloqueado, DiarioDanado };
    for (const Fallo fallo : {TablaDanada, DiarioBloqueado, DiarioDanado}) {
        SCOPED_TRACE(int(fallo));
        preparaAnio(QStringLiteral("2024"));
        const QString anio = programa_ + QStringLiteral("2024/");
        diarioCon(anio, {QStringLiteral("PCTEGO"), QStringLiteral("CIERRE")});
        db::closeAll();
        // 4096 bytes of 'x' lack the header of an SQLite file, so the table exists but cannot be
        // read as a database.
        if (fallo == TablaDanada)
            testutil::writeFile(anio + QStringLiteral("TERCEROS.DB"), QByteArray(4096, 'x'));
        if (fallo == DiarioDanado)
            testutil::writeFile(anio + QStringLiteral("ASIENTOS.DB"), QByteArray(4096, 'x'));
        // Another program holds the journal.
        sqlite3* otro = nullptr;
        if (fallo == DiarioBloqueado) {
            // An exclusive transaction on a second connection keeps the program out of the
            // journal. SetUp limits the wait for a lock to 3000 ms, so the run goes on well before
            // the watchdog's 30 s.
            ASSERT_EQ(sqlite3_open((anio + QStringLiteral("ASIENTOS.DB")).toUtf8().constData(), &otro), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(otro, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        ui_.vistos.clear();
        // Both start as true, the opposite of what a year closed to posting should show; cierre
        // turns false as soon as one action of that command is disabled.
        bool movimientos = true, cierre = true;
        int registro = 0;
        OpcionesDeArranque().trasIniciar = [&](TPrincipal* p) {
            movimientos = p->XPMovimientos->isEnabled();
            for (QAction* a : p->AccionesDe(QStringLiteral("mnHazCierreClick")))
                cierre = cierre && a->isEnabled();
            // The lock is released before posting. If it were still held, the refusal could come
            // from the lock and would say nothing about the year being closed.
            if (otro) {
                sqlite3_exec(otro, "ROLLBACK", nullptr, nullptr, nullptr);
                sqlite3_close(otro);
                otro = nullptr;
            }
            RegistroApunte a;
            LimpiaApunte(a);
            a.OPERACION = QStringLiteral("PCTEGO");
            // A date inside 2024, so the refusal cannot be put down to the date.
            a.FECHAA = QStringLiteral("15/05/2024");
            registro = PasaALibros(a);
            p->close();
        };
        EXPECT_EQ(arranca(), 0);
        EXPECT_TRUE(EjercicioCerrado);
        EXPECT_EQ(registro, -1);
        EXPECT_FALSE(cierre);
        const QStringList textos = ui_.textosVistos();
        if (fallo == TablaDanada) {
            // The journal itself was read: the year is known to be closed.
            EXPECT_TRUE(movimientos);
            // Still the two entries written at the start: the refused one left no row.
            EXPECT_EQ(filasDiario(anio), 2);
        } else {
            EXPECT_FALSE(movimientos);
            // The warning must appear exactly once, though more than one step of the start may
            // need the journal.
            EXPECT_EQ(textos.filter(QStringLiteral("No se ha podido comprobar el ejercicio 2024 en la tabla ASIENTOS.DB")).size(), 1)
                << textos.join(QLatin1Char('|')).toStdString();
            // Only the locked journal can be counted here; the damaged one is no database any
            // more.
            if (fallo == DiarioBloqueado)
                EXPECT_EQ(filasDiario(anio), 2);
        }
        // Still open only if the hook did not run. Closing it frees the file before the folder is
        // removed.
        if (otro)
            sqlite3_close(otro);
        db::closeAll();
        QDir(anio).removeRecursively();
    }
}

// Refusing the date must not interrupt the creation of the year. Both kinds of refusal are tried:
// the blank mask and 31/02/2023, a day that does not exist.
TEST_F(Entorno, FirstStartWithTheDateRefusedLeavesAWholeJournal)
{
    // A new year outside today's: the date dialog gets a blank and an
    // impossible date; the year still gets every table from its template.
    for (const char* refusada : {"  /  /    ", "31/02/2023"}) {
        SCOPED_TRACE(refusada);
        EstableceManejadorModal(aceptaPreferencias(ui_, carpeta_.path() + QStringLiteral("copias")));
        ui_.numeros.push_back(QStringLiteral("2023"));
        ui_.fechas.push_back(QPair<QString, QString>(QString(), QString::fromLatin1(refusada)));
        ui_.vistos.clear();
        OpcionesDeArranque().trasIniciar = [](TPrincipal* p) { p->close(); };
        EXPECT_EQ(arranca(), 0);
        EXPECT_TRUE(ui_.textosVistos().contains(QStringLiteral("La fecha contable está fuera de ejercicio")));
        const QString anio = programa_ + QStringLiteral("2023/");
        EXPECT_GT(QFileInfo(anio + QStringLiteral("ASIENTOS.DB")).size(), 0);
        // 0 and not -1: the table is there and holds no entries.
        EXPECT_EQ(filasDiario(anio), 0);
        db::closeAll();
        QDir(anio).removeRecursively();
        // Without it the next round would find 2023 named in CONFIG.INI, and this test needs the
        // year to be chosen anew.
        QFile::remove(programa_ + QStringLiteral("CONFIG.INI"));
    }

    // A journal left as a 0-byte file is made again at the next start, and
    // the year opens for posting.
    preparaAnio(QStringLiteral("2024"));
    // SQLite opens an empty file as a database without tables, so this case shows up as a missing
    // table and not as a file that fails to open.
    testutil::writeFile(programa_ + QStringLiteral("2024/ASIENTOS.DB"), QByteArray());
    ui_.vistos.clear();
    OpcionesDeArranque().trasIniciar = [](TPrincipal* p) { p->close(); };
    EXPECT_EQ(arranca(), 0);
    EXPECT_EQ(filasDiario(programa_ + QStringLiteral("2024/")), 0);
    // Unlike the damaged journal of the previous test, an empty file holds no entries that could
    // be lost, so the year is not held closed and no warning about the check appears.
    EXPECT_FALSE(EjercicioCerrado);
    for (const QString& t : ui_.textosVistos())
        EXPECT_FALSE(t.startsWith(QStringLiteral("No se ha podido comprobar"))) << t.toStdString();
}
