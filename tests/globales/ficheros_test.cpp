/*
 * Checks the file routines that give a case-sensitive disk the habits of Windows: masks, name
 * lookup, copying, listing and deleting. The mask rules are tried first on plain strings; the
 * other tests build small trees in a TempFolder, run one routine and compare the names and
 * contents left. Names are matched without regard to case, and hidden files count like the rest.
 * One test lowers a limit of the whole process and has to put it back before going on.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <csignal>
#include <sys/resource.h>

#include "common/TestUtil.h"
#include "engine/Globales.h"
#include "platform/sys/FileMask.h"
#include "platform/sys/Files.h"

using testutil::TempFolder;
using testutil::readFile;
using testutil::writeFile;

TEST(FileMask, WindowsWildcards)
{
    struct Caso { const char* mascara; const char* nombre; bool casa; };
    // "?" takes exactly one character, so ASIENTOS.XG fails *.XG?. A final ".*" also accepts a
    // name with no dot, so ASIENTOS fits ASIENTOS.*. The mask has to cover the whole name:
    // a.db.bak fails *.DB.
    const Caso casos[] = {
        {"PRESUPUESTO?.*", "presupuestoi.db", true},
        {"PRESUPUESTO?.*", "PRESUPUESTOG.DB", true},
        {"PRESUPUESTO?.*", "PRESUPUESTO.DB", false},
        {"PRESUPUESTO?.*", "PRESUPUESTOGI.DB", false},
        {"ASIENTOS.*", "ASIENTOS", true},
        {"ASIENTOS.*", "asientos.db", true},
        {"ASIENTOS.*", "ASIENTOSREN.DB", false},
        {"*.*", "SINEXTENSION", true},
        {"*", ".oculto", true},
        {"*.XG?", "ASIENTOS.XG0", true},
        {"*.XG?", "ASIENTOS.XG", false},
        {"MCTOS??.*", "mctos01.db", true},
        {"*.DB", "a.db.bak", false},
        {"[A].DB", "[a].db", true},     // no regular-expression meaning
        {"A+B.DB", "AAB.DB", false},
        {"", "x", false},
        {"*", "..", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(matchesMask(c.mascara, QString::fromUtf8(c.nombre)), c.casa) << c.mascara << " " << c.nombre;
}

TEST(Files, ResolveIgnoresCase)
{
    TempFolder tmp;
    writeFile(tmp.file("LAFECTADOS.DB"), "x");
    writeFile(tmp.file("BASES/MULTI.DB"), "x");
    EXPECT_EQ(Files::resolve(tmp.path(), "Lafectados.DB"), tmp.file("LAFECTADOS.DB"));
    // Folder names in the relative path are matched without case too, not just the last part.
    EXPECT_EQ(Files::resolve(tmp.path(), "bases/Multi.db"), tmp.file("BASES/MULTI.DB"));
    // With no match the name comes back as asked, ready for creating the file.
    EXPECT_EQ(Files::resolve(tmp.path(), "NUEVO.DB"), tmp.file("NUEVO.DB"));
    EXPECT_TRUE(Files::exists(tmp.path(), "lafectados.db"));
    EXPECT_FALSE(Files::exists(tmp.path(), "NUEVO.DB"));
}

TEST(CopiaFicheros, CopiesOverwritingAndPassesOverFailures)
{
    TempFolder tmp;
    const QString o = tmp.file("2012/"), d = tmp.file("2013/");
    writeFile(o + "PRESUPUESTOG.DB", "gastos nuevo");
    writeFile(o + "presupuestoi.db", "ingresos");
    writeFile(o + ".oculto", "h");
    writeFile(o + "ASIENTOS.DB", "no");
    QDir().mkpath(o + "PRESUPUESTOX.DIR");                // a folder that matches: passed over
    writeFile(d + "presupuestog.db", "gastos viejo");    // other spelling in the target
    writeFile(d + "PRESUPUESTOI.DB", "viejo");

    EXPECT_TRUE(CopiaFicheros(o, d, "PRESUPUESTO?.*"));
    // The copies carry the spelling of the source and the old spellings are gone. Otherwise the
    // folder would hold two files that differ just in case, and a lookup could find the old one.
    EXPECT_EQ(QDir(d).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({"PRESUPUESTOG.DB", "presupuestoi.db"}));
    EXPECT_EQ(readFile(d + "PRESUPUESTOG.DB"), "gastos nuevo");
    EXPECT_EQ(readFile(d + "presupuestoi.db"), "ingresos");

    // True does not mean that something was copied: a mask without matches and a missing source
    // folder give it as well.
    EXPECT_TRUE(CopiaFicheros(o, d, "NADA?.*"));
    EXPECT_TRUE(CopiaFicheros(o, d, ".*"));
    EXPECT_EQ(readFile(d + ".oculto"), "h");
    EXPECT_TRUE(CopiaFicheros(tmp.file("no-existe"), d, "*.*"));
}

TEST(Files, FailedCopyKeepsTheOldTarget)
{
    TempFolder tmp;
    writeFile(tmp.file("origen/ASIENTOS.DB"), QByteArray(4096, 'n'));
    writeFile(tmp.file("destino/ASIENTOS.DB"), "viejo");
    // A file-size limit makes the copy fail midway, for any user.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit antes{};
    getrlimit(RLIMIT_FSIZE, &antes);
    rlimit corto = antes;
    // 100 bytes of the 4096 fit, so the write breaks off. With SIGXFSZ ignored it returns an error
    // instead of ending the process. The hard limit stays as it was, so the soft one can be raised
    // again.
    corto.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &corto);
    const bool copiado = Files::copyFile(tmp.file("origen/ASIENTOS.DB"), tmp.file("destino/ASIENTOS.DB"));
    // Put back before the checks, since the limit holds for anything this process writes.
    setrlimit(RLIMIT_FSIZE, &antes);
    EXPECT_FALSE(copiado);
    EXPECT_EQ(readFile(tmp.file("destino/ASIENTOS.DB")), "viejo");
    // Hidden files are listed too, so a temporary left by the failed copy would show.
    EXPECT_EQ(QDir(tmp.file("destino")).entryList(QDir::Files | QDir::Hidden), QStringList{"ASIENTOS.DB"});
    EXPECT_TRUE(Files::copyFile(tmp.file("origen/ASIENTOS.DB"), tmp.file("destino/ASIENTOS.DB")));
    EXPECT_EQ(readFile(tmp.file("destino/ASIENTOS.DB")).size(), 4096);
}

TEST(BuscaFicheros, SubfoldersFirstAndHiddenIncluded)
{
    TempFolder tmp;
    const QString c = tmp.path();
    writeFile(c + "b.db", "");
    writeFile(c + ".a.db", "");
    writeFile(c + "x.txt", "");
    writeFile(c + "sub/c.DB", "");
    writeFile(c + "sub/hondo/d.db", "");
    QStringList lista{"previo"};
    BuscaFicheros(tmp.path().chopped(1), "*.db", lista, true);  // without the final "/"
    // Results are added after what the list held. The deepest folder comes first, and within a
    // folder the names are sorted: .a.db before b.db.
    EXPECT_EQ(lista, QStringList({"previo", c + "sub/hondo/d.db", c + "sub/c.DB", c + ".a.db", c + "b.db"}));
    QStringList plano;
    BuscaFicheros(c, "*.DB", plano, false);
    EXPECT_EQ(plano, QStringList({c + ".a.db", c + "b.db"}));

    // Deletes in this folder alone: sub/c.DB fits the mask and stays.
    BorraFicheros(c, "*.db");
    EXPECT_FALSE(QFile::exists(c + "b.db"));
    EXPECT_FALSE(QFile::exists(c + ".a.db"));
    EXPECT_TRUE(QFile::exists(c + "x.txt"));
    EXPECT_TRUE(QFile::exists(c + "sub/c.DB"));
}

TEST(VaciaCarpeta, RemovesFilesAndFoldersButNotWhatLinksPointTo)
{
    TempFolder tmp;
    const QString c = tmp.file("temporal/");
    writeFile(c + "a.db", "");
    writeFile(c + ".oculto", "");
    writeFile(c + "sub/hondo/b.db", "");
    writeFile(tmp.file("fuera/guardado.db"), "x");
    // A link to a folder outside. The link itself has to go, but following it would delete
    // guardado.db.
    QFile::link(tmp.file("fuera"), c + "enlace");
    VaciaCarpeta(c);
    EXPECT_TRUE(QDir(c).exists());
    EXPECT_TRUE(QDir(c).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(QFile::exists(tmp.file("fuera/guardado.db")));
}
