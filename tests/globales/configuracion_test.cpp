/*
 * Checks how settings move between the engine's globals, a TPreferenciasDatos and two INI files:
 * CONFIG.INI in the program folder and DATOS.INI in the year folder. The tests that touch the disk
 * build a Carpetas, which points the path globals at a temporary folder, then call the readers or
 * writers and compare globals, fields and file bytes. The globals outlive a test, so the fixture
 * resets them when it starts and when it ends.
 */
#include <gtest/gtest.h>

#include "common/TestUtil.h"
#include "engine/Configuracion.h"
#include "engine/Globales.h"
#include "platform/ini/IniFile.h"
#include "platform/values/Errores.h"

using testutil::TempFolder;
using testutil::readFile;
using testutil::writeFile;

namespace {

// A program folder with a year folder 2012 in use.
struct Carpetas {
    TempFolder tmp;
    Carpetas()
    {
        // The order counts: PonRutaPrograma also points RutaDatos at the program folder, and
        // PonEjercicio then moves it down to 2012/.
        ReiniciaGlobales();
        PonRutaPrograma(tmp.path());
        PonEjercicio("2012");
        // The empty file is there for its folder: GuardaDatosEjercicio raises when the year folder
        // is missing.
        writeFile(RutaDatos + ".keep", "");
    }
    ~Carpetas() { ReiniciaGlobales(); }
    void config(const QByteArray& datos) { writeFile(RutaPrograma + "CONFIG.INI", "[Datos]\r\n" + datos); }
    void datos(const QByteArray& datos) { writeFile(RutaDatos + "DATOS.INI", "[Datos]\r\n" + datos); }
};

} // namespace

TEST(Configuracion, AutoUpdateAndBackupFolder)
{
    struct Caso { const char* contenido; bool auto_; const char* path; };
    const Caso casos[] = {
        {"", true, "A:\\"},
        {"AutoUpdate=x\r\n", true, "A:\\"},
        {"AutoUpdate=1\r\nPathCopias=/bak\r\n", true, "/bak/"},
        {"AutoUpdate=0\r\nPathCopias=   \r\n", false, ""},
        {"autoupdate= 0 \r\npathcopias=/bak/\r\n", false, "/bak/"},
    };
    for (const Caso& c : casos) {
        Carpetas f;
        f.config(c.contenido);
        // Starts at the opposite of the expected value, so a read that leaves the global alone
        // fails.
        ActualizarAlIniciar = !c.auto_;
        TPreferenciasDatos p;
        LeeConfiguracion(p);
        EXPECT_EQ(ActualizarAlIniciar, c.auto_) << c.contenido;
        EXPECT_EQ(p.AutoUpdate, c.auto_) << c.contenido;
        EXPECT_EQ(p.PathCopias, QString::fromUtf8(c.path)) << c.contenido;
    }
    // No CONFIG.INI at all: the defaults.
    Carpetas f;
    TPreferenciasDatos p;
    p.AutoUpdate = false;
    LeeConfiguracion(p);
    EXPECT_TRUE(ActualizarAlIniciar);
    EXPECT_EQ(p.PathCopias, "A:\\");
}

TEST(Configuracion, DriveLetterIsNoBackupFolder)
{
    // The drive letter counts just at the start: /home/u/A:/ is usable, and so is a relative
    // folder.
    for (const char* malo : {"", "   ", "A:\\", "a:", "C:\\COPIAS\\", "B:/x/"})
        EXPECT_FALSE(PathCopiasUtilizable(malo)) << malo;
    for (const char* bueno : {"/bak/", "copias/", "/home/u/A:/"})
        EXPECT_TRUE(PathCopiasUtilizable(bueno)) << bueno;
    EXPECT_EQ(NormalizaPathCopias("/bak"), "/bak/");
    EXPECT_EQ(NormalizaPathCopias(" /bak/ "), "/bak/");
    EXPECT_EQ(NormalizaPathCopias("A:\\"), "A:\\");
    EXPECT_EQ(NormalizaPathCopias("  "), "");
}

TEST(Configuracion, ReadsTheYearSettings)
{
    Carpetas f;
    f.datos("Alcalde=" + QByteArray(70, 'A') + "\r\n"
            "Secretario=PÉREZ, JUAN\r\n"
            "FechaBloqueo=  /  /    \r\n"
            "IVA1=21\r\nIVA3=1234\r\n"
            "[OrganoControl]\r\nweb=https://control.example/x?a=1,b=2\r\n");
    // A leftover value, to show that the read clears IVA0 although the file has no such key.
    IVA0 = "9";
    TPreferenciasDatos p;
    LeeDatosEjercicio(p);
    EXPECT_EQ(Alcalde, QString(60, 'A'));
    EXPECT_EQ(Secretario, QString::fromUtf8("PÉREZ, JUAN"));
    EXPECT_EQ(Tesorero, "SR. TESORERO");
    // The INI reader trims the blank mask to "/  /", which still has to count as no date.
    EXPECT_EQ(FechaBloqueo, "");
    EXPECT_EQ(IVA0, "");
    EXPECT_EQ(IVA1, "21");
    EXPECT_EQ(IVA2, "7");
    // Cut to two characters: 1234 becomes 12.
    EXPECT_EQ(IVA3, "12");
    EXPECT_EQ(Vinculacion, "0");
    EXPECT_EQ(Pagos, "0");
    EXPECT_EQ(DudosoCobro, "0");
    EXPECT_EQ(Habitantes, "0");
    EXPECT_EQ(p.WebOrganoControl, "https://control.example/x?a=1,b=2");
    EXPECT_EQ(p.WebOveell, "");
    EXPECT_EQ(p.PathCopias, "A:\\");  // LeeConfiguracion ran first
}

TEST(Configuracion, MissingDatosIniGivesDefaults)
{
    Carpetas f;
    TPreferenciasDatos p;
    LeeDatosEjercicio(p);
    EXPECT_EQ(Alcalde, "SR. ALCALDE-PRESIDENTE");
    EXPECT_EQ(Secretario, "SR. SECRETARIO-INTERVENTOR");
    EXPECT_EQ(IVA1, "4");
    EXPECT_EQ(IVA3, "16");
    EXPECT_EQ(FechaBloqueo, "");
}

TEST(Configuracion, WritesDatosIniInOrderAndReadsItBack)
{
    Carpetas f;
    Alcalde = QString::fromUtf8("MUÑOZ, ANA");
    Secretario = "S";
    Tesorero = "T";
    IVA0 = "5";
    IVA1 = "4"; IVA2 = "10"; IVA3 = "21";
    Vinculacion = "3"; Pagos = "2"; DudosoCobro = "25";
    FechaBloqueo = "  /  /    ";
    Habitantes = "1200";
    TPreferenciasDatos p;
    p.PathCopias = "/copias";
    p.WebOrganoControl = "http://a.example";
    // CR and LF each become a space, hence the two spaces in the expected text. Kept as a line
    // break, the value would open a second [Datos] section.
    p.WebOveell = "http://b.example\r\n[Datos]";
    GuardaDatosEjercicio(p);
    EXPECT_EQ(IVA0, "");
    EXPECT_EQ(QString::fromUtf8(readFile(RutaDatos + "DATOS.INI")),
              QString::fromUtf8("[Datos]\r\nAlcalde=MUÑOZ, ANA\r\nSecretario=S\r\nTesorero=T\r\nIVA1=4\r\n"
                                "IVA2=10\r\nIVA3=21\r\nVinculacion=3\r\nPagos=2\r\nDudosoCobro=25\r\n"
                                "FechaBloqueo=\r\nHabitantes=1200\r\nPathCopias=/copias/\r\n"
                                "[OrganoControl]\r\nweb=http://a.example\r\n"
                                "[Oveell]\r\nweb=http://b.example  [Datos]\r\n"));
    // Drops the values just saved, so what is read next comes from the file. The folders go too
    // and have to be set again.
    ReiniciaGlobales();
    PonRutaPrograma(f.tmp.path());
    PonEjercicio("2012");
    TPreferenciasDatos leido;
    LeeDatosEjercicio(leido);
    EXPECT_EQ(Alcalde, QString::fromUtf8("MUÑOZ, ANA"));
    EXPECT_EQ(DudosoCobro, "25");
    EXPECT_EQ(leido.WebOveell, "http://b.example  [Datos]");

    // An existing file keeps its other lines; the year folder missing raises.
    PonEjercicio("2099");
    EXPECT_THROW(GuardaDatosEjercicio(p), Error);
}

TEST(Configuracion, WritesConfigIniKeepingTheRest)
{
    Carpetas f;
    writeFile(RutaPrograma + "config.ini", "; instalado\r\n[DATOS]\r\nEjercicio=2011\r\nPathCopias=A:\\\r\n");
    TPreferenciasDatos p;
    p.PathCopias = "/media/copias";
    p.AutoUpdate = false;
    GuardaPath(p);
    EXPECT_EQ(p.PathCopias, "/media/copias/");
    GuardaEjercicioConfig("2012");
    // Ejercicio and PathCopias change where they stand; AutoUpdate had no line and goes to the end
    // of the section. The file is found in spite of its lower-case name.
    EXPECT_EQ(readFile(RutaPrograma + "config.ini"),
              "; instalado\r\n[DATOS]\r\nEjercicio=2012\r\nPathCopias=/media/copias/\r\nAutoUpdate=0\r\n");
    EXPECT_EQ(LeeEjercicioConfig(), "2012");
    TPreferenciasDatos leido;
    LeeConfiguracion(leido);
    EXPECT_FALSE(ActualizarAlIniciar);
    EXPECT_EQ(leido.PathCopias, "/media/copias/");
}
