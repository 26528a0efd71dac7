// What the three returns (the two XBRL instances and the general account)
// check before they write, and what their file names and characters are
// whatever the stored values hold. They run on the shipped templates.
#include "common/AnioPrueba.h"
#include "engine/Globales.h"
#include "engine/Ui.h"
#include "exports/CreaXML.h"
#include "exports/Lenloc2.h"
#include "exports/Penloc2.h"
#include "platform/ini/IniFile.h"
#include "platform/sys/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct Declaracion {
    const char* nombre;
    std::function<QString(AnioPrueba&)> genera;
};

// Each return as a user asks for it: the liquidation's ministry code typed.
const Declaracion Declaraciones[] = {
    {"presupuesto", [](AnioPrueba&) { return GeneraXBRLPresupuesto(); }},
    {"liquidación",
     [](AnioPrueba& a) {
         a.ui.textos.push_back({true, "470470012"});
         return GeneraXBRLLiquidacion();
     }},
    {"cuenta general", [](AnioPrueba&) { return GeneraCuentaGeneralXML(); }},
};

void DatosCuenta()
{
    IniFile ini(RutaDatos + "CTA_" + Ejercicio + ".DAT");
    ini.setString("EntLocal", "CodMap", "01470001");
    ini.setString("Fechas", "AprobacionPpto", "15/01/2024");
    ini.setString("Fechas", "AprobacionCta", "30/09/2025");
    ini.save();
}

// Every file under the program folder, by its path there.
QStringList Ficheros(const AnioPrueba& anio)
{
    QStringList r;
    const QString raiz = anio.programa();
    std::function<void(const QString&)> recorre = [&](const QString& carpeta) {
        for (const QFileInfo& f : QDir(carpeta).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
            if (f.isDir())
                recorre(f.filePath());
            else
                r << f.filePath().mid(raiz.size());
    };
    recorre(raiz);
    r.sort();
    return r;
}

void XmllintAcepta(const QString& fichero)
{
    const QString xmllint = QStandardPaths::findExecutable("xmllint");
    ASSERT_FALSE(xmllint.isEmpty()) << "xmllint is not installed (scripts/install-deps.sh installs it)";
    QProcess p;
    p.start(xmllint, {"--noout", fichero});
    ASSERT_TRUE(p.waitForFinished());
    EXPECT_EQ(p.exitCode(), 0) << fichero.toStdString() << ": " << p.readAllStandardError().constData();
}

} // namespace

// A tax id the ministry would refuse is said before anything is written, and
// the user goes on or stops; the file name keeps its letters and digits only,
// so a stored "../" or a character other systems refuse never reaches it.
TEST(Declaraciones, UnCifNoValidoSePreguntaYNoNombraOtraCarpeta)
{
    AnioPrueba anio;
    DatosCuenta();
    const QString aviso = QStringLiteral("El CIF de la entidad %1 no es válido: revíselo en la Configuración.\n"
                                         "¿Desea generar el fichero de todos modos?");
    for (const QString& cif : {QStringLiteral("../../P1"), QStringLiteral("P&<\"'>1")}) {
        PonEntidad(Entidad, cif, Provincia, Comunidad);
        for (const Declaracion& d : Declaraciones) {
            SCOPED_TRACE(std::string(d.nombre) + " " + cif.toStdString());
            const QStringList antes = Ficheros(anio);
            anio.ui.vistos.clear();
            anio.ui.textosPedidos.clear();
            anio.ui.respuestas = {mrNo};
            EXPECT_EQ(d.genera(anio), QString());
            anio.ui.textos.clear();
            ASSERT_FALSE(anio.ui.vistos.isEmpty());
            EXPECT_EQ(anio.ui.vistos.last().texto, aviso.arg(cif));
            EXPECT_EQ(anio.ui.vistos.last().botones, Botones(BotonSi | BotonNo));
            EXPECT_TRUE(anio.ui.textosPedidos.isEmpty());   // asked first, before the ministry code
            EXPECT_EQ(Ficheros(anio), antes);

            anio.ui.respuestas = {mrYes};
            const QString ruta = d.genera(anio);
            ASSERT_FALSE(ruta.isEmpty());
            EXPECT_EQ(QFileInfo(ruta).absolutePath() + "/", RutaDatos);
            EXPECT_TRUE(QFileInfo(ruta).fileName().startsWith(std::string(d.nombre) == "presupuesto" ? "Presupuesto_2024"
                                                                                                  : "P1_2024_"))
                << ruta.toStdString();
            EXPECT_TRUE(QFileInfo::exists(ruta));
            EXPECT_FALSE(QFileInfo::exists(RutaDatos + "../../P1_2024_Liquidacion.XBRL"));
            XmllintAcepta(ruta);
        }
    }
    // A valid one, written with its hyphens, asks nothing.
    PonEntidad(Entidad, "P-1234567-D", Provincia, Comunidad);
    for (const Declaracion& d : Declaraciones) {
        anio.ui.vistos.clear();
        anio.ui.respuestas.clear();
        EXPECT_FALSE(d.genera(anio).isEmpty()) << d.nombre;
        for (const auto& v : anio.ui.vistos)
            EXPECT_FALSE(v.texto.startsWith("El CIF de la entidad")) << d.nombre;
    }
}

// A year whose tables are missing (a table check that could not finish)
// names the year and what to do, and writes nothing.
TEST(Declaraciones, UnEjercicioSinSusTablasLoDiceYNoEscribe)
{
    AnioPrueba anio;
    DatosCuenta();
    PonEntidad(Entidad, "P-1234567-D", Provincia, Comunidad);
    db::closeAll();
    ASSERT_TRUE(QFile::remove(Files::resolve(RutaDatos, "ASIENTOS.DB")));
    QFile vacia(Files::resolve(RutaDatos, "SUBCONNP.DB"));
    ASSERT_TRUE(vacia.open(QIODevice::WriteOnly | QIODevice::Truncate));
    vacia.close();
    const QStringList antes = Ficheros(anio);
    for (const Declaracion& d : Declaraciones) {
        SCOPED_TRACE(d.nombre);
        anio.ui.vistos.clear();
        EXPECT_EQ(d.genera(anio), QString());
        anio.ui.textos.clear();
        ASSERT_EQ(anio.ui.vistos.size(), 1);
        EXPECT_EQ(anio.ui.vistos[0].texto,
                  "Faltan tablas del ejercicio 2024 (ASIENTOS, SUBCONNP) en la carpeta " + QDir::toNativeSeparators(RutaDatos)
                      + ": no se ha generado el fichero.\nSeleccione de nuevo el ejercicio para que se comprueben sus "
                        "tablas, o restaure su copia de seguridad.");
        EXPECT_EQ(Ficheros(anio), antes);
    }
}

// Characters XML 1.0 refuses, in the entity's name and in a line's: every
// return stays a document xmllint reads.
TEST(Declaraciones, CaracteresQueXmlNoAdmiteNoRompenLosFicheros)
{
    AnioPrueba anio;
    DatosCuenta();
    const QString raros = QString(QChar(0xFFFE)) + QChar(0xFFFF) + QChar(0xFDD0) + QChar(0xD800) + QChar(0x0B);
    PonEntidad("AYUNTAMIENTO " + raros + " DE VILLA", "P-1234567-D", Provincia, Comunidad);
    const QString g = anio.gasto("1", "221.00", "Energía " + raros, "1000");
    anio.ingreso("112.00", "Rústica " + raros, "1000");
    anio.tercero("0000000001", "PROVEEDOR " + raros);
    anio.asienta({"PCTEGRO", g, "100"});
    for (const Declaracion& d : Declaraciones) {
        SCOPED_TRACE(d.nombre);
        const QString ruta = d.genera(anio);
        ASSERT_FALSE(ruta.isEmpty());
        XmllintAcepta(ruta);
        const QByteArray bytes = testutil::readFile(ruta);
        EXPECT_FALSE(bytes.contains("\xEF\xBF\xBE")) << "U+FFFE";
        EXPECT_TRUE(bytes.contains("AYUNTAMIENTO       DE VILLA")) << "the name with blanks in its place";
    }
}
