// The update installer on a temporary tree: the search for installations and
// the copy of the update into every ticked one.
#include "common/TestUtil.h"
#include "installer/Instalaciones.h"
#include "installer/MainForm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The installer's folder with the five files of an update.
QString origenCompleto(const testutil::TempFolder& t)
{
    // The final slash matters: file names are appended directly to this path.
    const QString o = t.path() + QStringLiteral("medio/");
    QDir().mkpath(o);
    // Each file holds its own name, such as "nuevo Launcher", so a test can tell that the right
    // file reached each place. A second call writes again whatever a test has removed.
    for (const FicheroActualizacion& f : FicherosActualizacion)
        testutil::writeFile(o + QLatin1String(f.nombre), QByteArray("nuevo ") + f.nombre);
    QFile::setPermissions(o + QStringLiteral("Launcher"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return o;
}

// Makes a program folder in its old state; carpeta must end in a slash. The table's name is in
// capitals to differ from the spelling in the update. With conBases false there is no BASES
// folder, and the copy of the tables has nowhere to go.
void instalacion(const QString& carpeta, const QString& host, bool conBases = true)
{
    QDir().mkpath(carpeta);
    testutil::writeFile(carpeta + host, "host");
    testutil::writeFile(carpeta + QStringLiteral("Tesmar2dll.so"), "vieja");
    if (conBases) {
        QDir().mkpath(carpeta + QStringLiteral("BASES"));
        testutil::writeFile(carpeta + QStringLiteral("BASES/LENLOC2.DB"), "tabla vieja");
    }
}

// Records the notices the form would show. The function given to the form keeps a pointer to this
// object, so it must stay in place and outlive the form: the tests declare it first.
struct Avisos {
    QStringList textos;
    EntornoInstalador entorno(const QString& origen, const QStringList& raices)
    {
        EntornoInstalador e;
        e.carpetaOrigen = origen;
        e.raices = raices;
        e.avisa = [this](const QString& t) { textos << t; };
        // By default the application counts as closed, so the form does not wait.
        e.aplicacionEnEjecucion = [] { return false; };
        e.pideRestaurar = [] {};
        return e;
    }
};

// The one button leads through the whole process: the first click searches and fills the list, the
// second copies into the ticked folders, and then it is disabled.
TEST(Instalador, FindsEachInstallationOnceThroughLinksAndLoopsAndUpdatesThem)
{
    testutil::TempFolder t;
    const QString raiz = t.path() + QStringLiteral("disco/");
    const QString a = raiz + QStringLiteral("opt/a/"), b = raiz + QStringLiteral("home/b/c/");
    instalacion(a, QStringLiteral("Tesmar2"));
    instalacion(b, QStringLiteral("TESMAR2"));   // names match ignoring case
    // A loop back to the root, a link to an installation, a folder named like the host.
    ASSERT_TRUE(QFile::link(raiz, raiz + QStringLiteral("home/b/bucle")));
    ASSERT_TRUE(QFile::link(a, raiz + QStringLiteral("home/enlace-a-a")));
    QDir().mkpath(raiz + QStringLiteral("srv/Tesmar2"));
    // The host's name is here only as a link inside a folder of that same name; the list expected
    // below does not include it.
    QFile::link(a + QStringLiteral("Tesmar2"), raiz + QStringLiteral("srv/Tesmar2/Tesmar2"));

    Avisos avisos;
    const QString origen = origenCompleto(t);
    TMainForm forma(avisos.entorno(origen, {raiz, a}));   // a second root inside the first adds nothing
    EXPECT_FALSE(forma.Terminar);
    EXPECT_EQ(forma.Boton->text(), QStringLiteral("Comenzar"));
    forma.Boton->click();
    // The order is that of the paths, "home" before "opt", not the order in which the folders were
    // made.
    EXPECT_EQ(forma.Instalaciones, (QStringList{b, a}));
    ASSERT_EQ(forma.ckLista->count(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(forma.ckLista->item(i)->checkState(), Qt::Checked);
    EXPECT_EQ(forma.Boton->text(), QStringLiteral("Actualizar"));

    forma.Boton->click();
    // The closing notice alone: a failed copy would have added one of its own.
    EXPECT_EQ(avisos.textos, QStringList{QStringLiteral("Se ha terminado el proceso.")});
    for (const QString& inst : {a, b}) {
        SCOPED_TRACE(qPrintable(inst));
        for (const FicheroActualizacion& f : FicherosActualizacion) {
            // Files marked enBases belong in the BASES folder, the others beside the host.
            const QString destino = inst + (f.enBases ? QStringLiteral("BASES/") : QString()) + QLatin1String(f.nombre);
            EXPECT_EQ(testutil::readFile(destino), QByteArray("nuevo ") + f.nombre) << f.nombre;
        }
        // The table spelled otherwise was replaced, not doubled; the launcher can run.
        EXPECT_FALSE(QFileInfo::exists(inst + QStringLiteral("BASES/LENLOC2.DB")));
        EXPECT_TRUE(QFileInfo(inst + QStringLiteral("Launcher")).isExecutable());
    }
    EXPECT_EQ(forma.Boton->text(), QStringLiteral("Terminado"));
    EXPECT_FALSE(forma.Boton->isEnabled());
}

// A copy that fails does not stop the rest: the files after it are still tried and the closing
// notice still comes.
TEST(Instalador, UntickedAndIncompleteInstallations)
{
    testutil::TempFolder t;
    const QString raiz = t.path() + QStringLiteral("disco/");
    const QString sinBases = raiz + QStringLiteral("a/"), apartada = raiz + QStringLiteral("b/");
    instalacion(sinBases, QStringLiteral("Tesmar2"), false);
    instalacion(apartada, QStringLiteral("Tesmar2"));
    Avisos avisos;
    const QString origen = origenCompleto(t);
    TMainForm forma(avisos.entorno(origen, {raiz}));
    forma.Boton->click();
    ASSERT_EQ(forma.Instalaciones, (QStringList{sinBases, apartada}));
    // Row 1 is apartada, as the rows follow the order of Instalaciones checked just above.
    forma.ckLista->item(1)->setCheckState(Qt::Unchecked);
    forma.Boton->click();
    // The library and the launcher are copied; each table reports the system's error.
    EXPECT_EQ(testutil::readFile(sinBases + QStringLiteral("Tesmar2dll.so")), QByteArray("nuevo Tesmar2dll.so"));
    // Three tables that could not be copied, and the closing notice.
    ASSERT_EQ(avisos.textos.size(), 4);
    // Relies on the order of FicherosActualizacion: 0 and 1 are the library and the launcher, 2 to
    // 4 the tables. A file inserted before the tables would shift these messages.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(avisos.textos[i], QStringLiteral("No se puede copiar el fichero %1 en %2: la carpeta no existe")
                                        .arg(origen + QLatin1String(FicherosActualizacion[2 + i].nombre),
                                             sinBases + QStringLiteral("BASES/") + QLatin1String(FicherosActualizacion[2 + i].nombre)));
    EXPECT_EQ(avisos.textos[3], QStringLiteral("Se ha terminado el proceso."));
    // The unticked folder keeps both its old library and its old table.
    EXPECT_EQ(testutil::readFile(apartada + QStringLiteral("Tesmar2dll.so")), QByteArray("vieja"));
    EXPECT_EQ(testutil::readFile(apartada + QStringLiteral("BASES/LENLOC2.DB")), QByteArray("tabla vieja"));
}

TEST(Instalador, MissingUpdateFileEndsTheProgramAndNoInstallationFound)
{
    testutil::TempFolder t;
    const QString origen = origenCompleto(t);
    // One missing file out of the five is enough. The check is made as the form is built: Terminar
    // is already set without any click.
    QFile::remove(origen + QStringLiteral("Afectados.db"));
    Avisos avisos;
    TMainForm incompleta(avisos.entorno(origen, {t.path() + QStringLiteral("vacio/")}));
    EXPECT_TRUE(incompleta.Terminar);
    EXPECT_EQ(avisos.textos,
              QStringList{QStringLiteral("No se encuentra uno de los ficheros importantes para llevar a cabo el proceso.")});

    // Nothing found: the list stays empty and "Actualizar" shows nothing.
    QDir().mkpath(t.path() + QStringLiteral("vacio"));
    // Both forms report to the same Avisos, so the first one's notice must go before the second is
    // checked.
    avisos.textos.clear();
    // Calling origenCompleto again puts back the file removed above.
    TMainForm forma(avisos.entorno(origenCompleto(t), {t.path() + QStringLiteral("vacio/")}));
    forma.Boton->click();
    EXPECT_EQ(forma.ckLista->count(), 0);
    EXPECT_EQ(forma.Boton->text(), QStringLiteral("Actualizar"));
    forma.Boton->click();
    // With no installation to update, not even the closing notice is shown.
    EXPECT_TRUE(avisos.textos.isEmpty());
    EXPECT_EQ(forma.Boton->text(), QStringLiteral("Terminado"));
}

// The wait takes place while the form is built: each time the application is found open, the user
// gets one notice and one request to restore it.
TEST(Instalador, WaitsUntilTheApplicationIsClosed)
{
    testutil::TempFolder t;
    Avisos avisos;
    EntornoInstalador e = avisos.entorno(origenCompleto(t), {});
    int abierta = 2, restaurada = 0;
    // With abierta at 2, the answers are true, true and false, which gives exactly two notices and
    // two requests.
    e.aplicacionEnEjecucion = [&] { return abierta-- > 0; };
    e.pideRestaurar = [&] { ++restaurada; };
    TMainForm forma(e);
    EXPECT_EQ(avisos.textos.size(), 2);
    EXPECT_EQ(avisos.textos.value(0),
              QStringLiteral("Debe cerrar la aplicación Valdoria Brisel, para poder realizar la actualización"));
    EXPECT_EQ(restaurada, 2);
}

// The roots depend on the machine running the test, so only rules that hold everywhere are
// checked, not a fixed list.
TEST(Instalador, SearchRootsAreRealLocalFileSystems)
{
    QStringList raices = RaicesLocales();
    // Compares with the folder itself or with the folder and a slash, so that a root such as
    // "/devel" is not taken for part of "/dev".
    for (const QString& r : raices)
        for (const char* p : {"/proc", "/sys", "/dev", "/run"})
            EXPECT_FALSE(r == QLatin1String(p) || r.startsWith(QLatin1String(p) + QLatin1Char('/'))) << qPrintable(r);
    // removeDuplicates returns how many entries it took out; 0 means each root was listed once.
    EXPECT_EQ(raices.removeDuplicates(), 0);
}

} // namespace
