#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <fcntl.h>
#include <unistd.h>

#include "common/TestUtil.h"
#include "platform/ini/IniFile.h"
#include "platform/values/Errores.h"

using testutil::TempFolder;
using testutil::readFile;
using testutil::writeFile;

TEST(IniFile, ReadsLikeWindowsProfiles)
{
    TempFolder tmp;
    const QString p = writeFile(tmp.file("DATOS.INI"),
        "; comentario\r\n"
        "[Datos]\r\n"
        "Alcalde=SR. PEREZ, JUAN\r\n"
        "  secretario  =   \"  SRA. LOPEZ \"  \r\n"
        "FechaBloqueo=  /  /    \r\n"
        "Tesorero='Q'\r\n"
        "alcalde=SEGUNDO\r\n"
        "Ruta=C:\\DATOS\\2012\\\r\n"
        "Vacio=\r\n"
        "Comillas=\"\r\n"
        "[DATOS]\r\n"
        "Habitantes=999\r\n"
        "[Otra]\r\n"
        "web=http://x.es/a=b\r\n");
    const IniFile ini(p);
    struct Caso { const char* s; const char* k; const char* esperado; };
    const Caso casos[] = {
        {"Datos", "Alcalde", "SR. PEREZ, JUAN"},     // commas are plain text, first key wins
        {"datos", "SECRETARIO", "  SRA. LOPEZ "},    // one pair of quotes stripped
        {"Datos", "FechaBloqueo", "/  /"},
        {"Datos", "Tesorero", "Q"},
        {"Datos", "Ruta", "C:\\DATOS\\2012\\"},       // backslashes are not escapes
        {"Datos", "Vacio", ""},
        {"Datos", "Comillas", "\""},
        {"Datos", "Habitantes", "(def)"},            // a second section of the same name is ignored
        {"OTRA", "Web", "http://x.es/a=b"},
        {"Falta", "Alcalde", "(def)"},
        {"Datos", "Falta", "(def)"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ini.readString(c.s, c.k, "(def)"), QString::fromUtf8(c.esperado)) << c.s << "/" << c.k;
    EXPECT_TRUE(ini.hasKey("DATOS", "tesorero"));
    EXPECT_EQ(ini.sections(), QStringList({"Datos", "DATOS", "Otra"}));
}

TEST(IniFile, MissingFileGivesDefaults)
{
    TempFolder tmp;
    const IniFile ini(tmp.file("NADA.INI"));
    EXPECT_FALSE(ini.existe());
    EXPECT_EQ(ini.readString("Datos", "PathCopias", "A:\\"), "A:\\");
}

TEST(IniFile, EncodingsAndLineEnds)
{
    TempFolder tmp;
    // UTF-8 with BOM, LF line ends.
    const IniFile utf8(writeFile(tmp.file("a.ini"), "\xEF\xBB\xBF[Datos]\nAlcalde=PEÑA\n"));
    EXPECT_EQ(utf8.readString("Datos", "Alcalde"), QString::fromUtf8("PEÑA"));
    // An old Windows file: Windows-1252 bytes, CRLF.
    const IniFile ansi(writeFile(tmp.file("b.ini"), "[Datos]\r\nAlcalde=PE\xD1" "A \x80\r\n"));
    EXPECT_EQ(ansi.readString("Datos", "Alcalde"), QString::fromUtf8("PEÑA €"));
}

TEST(IniFile, EachLineKeepsItsOwnEncoding)
{
    // Our UTF-8 file with one line another program wrote in Windows-1252.
    TempFolder tmp;
    const QString p = writeFile(tmp.file("DATOS.INI"),
        "[Datos]\r\nAlcalde=MU\xC3\x91OZ\r\nSecretario=PE\xD1" "A\r\nTesorero=ALBA\xC3\x91IL \xE2\x82\xAC\r\n");
    IniFile ini(p);
    EXPECT_EQ(ini.readString("Datos", "Alcalde"), QString::fromUtf8("MUÑOZ"));
    EXPECT_EQ(ini.readString("Datos", "Secretario"), QString::fromUtf8("PEÑA"));
    EXPECT_EQ(ini.readString("Datos", "Tesorero"), QString::fromUtf8("ALBAÑIL €"));
    // A save writes every line as UTF-8: nothing turns into mojibake.
    ini.writeString("Datos", "IVA1", "4");
    EXPECT_EQ(readFile(p), QByteArray("[Datos]\r\nAlcalde=MU\xC3\x91OZ\r\nSecretario=PE\xC3\x91" "A\r\n"
                                      "Tesorero=ALBA\xC3\x91IL \xE2\x82\xAC\r\nIVA1=4\r\n"));
    EXPECT_EQ(IniFile(p).readString("Datos", "Alcalde"), QString::fromUtf8("MUÑOZ"));
}

TEST(IniFile, WriteFailuresAreSaidInSpanish)
{
    TempFolder tmp;
    struct Caso {
        const char* nombre;
        std::function<QString()> prepara;    // the file to write
        const char* motivo;
    };
    rlimit antes{};
    getrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, SIG_IGN);
    const Caso casos[] = {
        {"no folder", [&] { return tmp.file("no/existe/DATOS.INI"); }, "la carpeta no existe"},
        {"read-only file",
         [&] {
             const QString p = writeFile(tmp.file("ro/CONFIG.INI"), "[Datos]\r\nA=1\r\n");
             QFile::setPermissions(p, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
             return p;
         },
         "es de solo lectura"},
        {"size limit",
         [&] {
             rlimit corto = antes;
             corto.rlim_cur = 16;
             setrlimit(RLIMIT_FSIZE, &corto);
             return tmp.file("grande.ini");
         },
         "supera el tamaño máximo"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString p = c.prepara();
        const QByteArray previo = readFile(p);
        QString mensaje;
        try {
            IniFile(p).writeString("Datos", "A", QString(200, 'x'));
        } catch (const Error& e) {
            mensaje = e.mensaje();
        }
        setrlimit(RLIMIT_FSIZE, &antes);
        EXPECT_TRUE(mensaje.startsWith("No se puede escribir el fichero " + p + ": ")) << mensaje.toStdString();
        EXPECT_TRUE(mensaje.contains(QString::fromUtf8(c.motivo))) << mensaje.toStdString();
        EXPECT_EQ(readFile(p), previo);
    }
}

TEST(IniFile, WriteKeepsEverythingElse)
{
    TempFolder tmp;
    const QString p = writeFile(tmp.file("CONFIG.INI"),
        "; cabecera\r\n[datos]\r\nejercicio=2012\r\n; nota\r\nOtro=1\r\n\r\n[Resto]\r\nX=1\r\n");
    IniFile ini(p);
    ini.setString("Datos", "Ejercicio", "2013");            // in place
    ini.setString("DATOS", "PathCopias", "/bak/\r\nX=inyectado"); // appended to the section, no new line
    ini.setString("Nueva", "AutoUpdate", "0");               // new section at the end
    ini.save();
    EXPECT_EQ(readFile(p),
        "; cabecera\r\n[datos]\r\nEjercicio=2013\r\n; nota\r\nOtro=1\r\nPathCopias=/bak/  X=inyectado\r\n\r\n"
        "[Resto]\r\nX=1\r\n[Nueva]\r\nAutoUpdate=0\r\n");
    const IniFile otra(p);
    EXPECT_EQ(otra.readString("resto", "x"), "1");
    EXPECT_EQ(otra.readString("datos", "pathcopias"), "/bak/  X=inyectado");

    // A new file is created with UTF-8 text.
    IniFile nuevo(tmp.file("nuevo.ini"));
    nuevo.writeString("Datos", "Alcalde", QString::fromUtf8("MUÑOZ, ANA"));
    EXPECT_EQ(readFile(tmp.file("nuevo.ini")), QByteArray("[Datos]\r\nAlcalde=MU\xC3\x91OZ, ANA\r\n"));
    EXPECT_EQ(IniFile(tmp.file("nuevo.ini")).readString("datos", "alcalde"), QString::fromUtf8("MUÑOZ, ANA"));

    // An LF file stays LF.
    const QString lf = writeFile(tmp.file("lf.ini"), "[A]\nb=1");
    IniFile(lf).writeString("A", "c", "2");
    EXPECT_EQ(readFile(lf), "[A]\nb=1\nc=2");
}

TEST(IniFile, FailedWriteRaisesAndLeavesNoHalfFile)
{
    TempFolder tmp;
    IniFile sinCarpeta(tmp.file("no/existe/DATOS.INI"));
    try {
        sinCarpeta.writeString("Datos", "A", "1");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.mensaje().contains("DATOS.INI"));
    }
    // A successful save replaces the file whole and leaves no temporary beside it.
    IniFile bien(writeFile(tmp.file("ok/DATOS.INI"), "[Datos]\r\nA=1\r\n"));
    bien.writeString("Datos", "A", "2");
    EXPECT_EQ(QDir(tmp.file("ok")).entryList(QDir::Files | QDir::Hidden), QStringList{"DATOS.INI"});
}

TEST(IniFile, FailedWriteKeepsTheOldFile)
{
    TempFolder tmp;
    const QString p = writeFile(tmp.file("DATOS.INI"), "[Datos]\r\nA=viejo\r\n");
    IniFile ini(p);
    // A file-size limit makes the write fail midway, for any user.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit antes{};
    getrlimit(RLIMIT_FSIZE, &antes);
    rlimit corto = antes;
    corto.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &corto);
    bool lanzado = false;
    try {
        ini.writeString("Datos", "A", QString(200, 'x'));
    } catch (const Error&) {
        lanzado = true;
    }
    setrlimit(RLIMIT_FSIZE, &antes);
    EXPECT_TRUE(lanzado);
    EXPECT_EQ(readFile(p), "[Datos]\r\nA=viejo\r\n");
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"DATOS.INI"});
}

// A file that exists but cannot be read is not an empty one: writing a key
// into it would replace every other setting it holds.
TEST(IniFile, UnreadableFileIsNotReplaced)
{
    TempFolder tmp;
    const QString p = writeFile(tmp.file("CONFIG.INI"), "[Datos]\r\nPathCopias=/bak/\r\nAutoUpdate=0\r\n");
    // No descriptor left to open it with (this fails for any user, root too).
    const int libre = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(libre, 0);
    ::close(libre);
    rlimit antes{};
    getrlimit(RLIMIT_NOFILE, &antes);
    rlimit pocos = antes;
    pocos.rlim_cur = rlim_t(libre);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &pocos), 0);
    IniFile ini(p);
    setrlimit(RLIMIT_NOFILE, &antes);

    EXPECT_TRUE(ini.existe());
    EXPECT_EQ(ini.readString("Datos", "AutoUpdate", "1"), "1");
    try {
        ini.writeString("Datos", "Ejercicio", "2013");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.mensaje().contains("CONFIG.INI"));
    }
    EXPECT_EQ(readFile(p), "[Datos]\r\nPathCopias=/bak/\r\nAutoUpdate=0\r\n");
    // Read again once it can be: everything is there and can be written.
    ini.reload();
    EXPECT_EQ(ini.readString("Datos", "AutoUpdate", "1"), "0");
    ini.writeString("Datos", "Ejercicio", "2013");
    EXPECT_EQ(IniFile(p).readString("Datos", "PathCopias"), "/bak/");
}

// Odd line ends and headers another program left: a value written is read
// back, and nothing of the rest is lost.
TEST(IniFile, AValueWrittenAmongOddLinesIsReadBack)
{
    const struct {
        const char* nombre;
        QByteArray bytes;
    } casos[] = {
        {"header without ']' and bare CRs", QByteArray("\n\r\n[DAtos\r\r\n\n[os]\rD\nI\x8a")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        TempFolder tmp;
        const QString p = tmp.file("X.INI");
        {
            QFile f(p);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        IniFile ini(p);
        ini.setString("Datos", "Ejercicio", "2012");
        ini.save();
        IniFile otra(p);
        EXPECT_EQ(otra.readString("Datos", "Ejercicio"), "2012") << readFile(p).toStdString();
    }
}
