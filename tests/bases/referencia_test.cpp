// Our classification against the ministry's published catalogue of economic
// codes, when a copy of it is at hand (shared/reference/clasificacion/ beside
// the repository, or TM_REFERENCE_DIR). Codes of the catalogue must all be
// ours; everything else that differs is printed for review.
#include "common/TestUtil.h"
#include "platform/db/Query.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTextStream>
#include <gtest/gtest.h>
#include <iostream>

namespace {

QString CarpetaReferencia()
{
    const QString env = qEnvironmentVariable("TM_REFERENCE_DIR");
    if (!env.isEmpty())
        return QDir(env).absolutePath() + "/";
    for (QDir d(QStringLiteral(TM_SOURCE_DIR));; ) {
        if (QFileInfo(d.filePath("shared/reference/clasificacion")).isDir())
            return d.filePath("shared/reference") + "/";
        if (!d.cdUp())
            return {};
    }
}

// One line of a comma-separated file with double-quoted fields.
QStringList CamposCsv(const QString& linea)
{
    QStringList campos;
    QString actual;
    bool comillas = false;
    for (int i = 0; i < linea.size(); ++i) {
        const QChar c = linea[i];
        if (comillas) {
            if (c == '"' && i + 1 < linea.size() && linea[i + 1] == '"')
                actual += '"', ++i;
            else if (c == '"')
                comillas = false;
            else
                actual += c;
        } else if (c == '"') {
            comillas = true;
        } else if (c == ',') {
            campos << actual;
            actual.clear();
        } else {
            actual += c;
        }
    }
    campos << actual;
    return campos;
}

// Names compared without case, accents, blanks, closing full stop, the
// "CAP. IV" prefix of the catalogue's chapters and the kind of quotes.
QString Normaliza(QString s)
{
    static const QRegularExpression prefijo(QStringLiteral("^CAP\\.\\s+[IVX]+\\s+"));
    static const QRegularExpression blancos(QStringLiteral("\\s+"));
    for (QChar& c : s)
        if (c == QChar(0x93) || c == QChar(0x94) || c == QChar(0x201C) || c == QChar(0x201D))
            c = '"';
    s = s.normalized(QString::NormalizationForm_D);
    s.remove(QRegularExpression(QStringLiteral("\\p{Mn}")));
    s = s.toUpper().replace(blancos, " ").trimmed();
    s.remove(prefijo);
    while (s.endsWith('.'))
        s.chop(1);
    return s.trimmed();
}

struct Entrada {
    QString nombre;
    bool completada = false;   // made by the generator from the level above
};

// Our codes of one side: chapters, articles, concepts and subconcepts of the
// area 1 (every area holds the same) or of the income tables.
QMap<QString, Entrada> Nuestros(bool gastos)
{
    const QString bases = testutil::builtProgramFolder() + "BASES/";
    const QString s = gastos ? "G" : "I";
    const QString filtro = gastos ? " WHERE GRUPO = '1'" : "";
    QMap<QString, Entrada> r;
    for (const auto& [tabla, campo] : {std::pair{"CAPITULO", "CAPITULO"}, {"ARTICULO", "ARTICULO"},
                                       {"CONCEPTO", "CONCEPTO"}, {"SUBCON", "SUBCONCEPTO"}}) {
        db::Query q(bases, QStringLiteral("SELECT %1, NOMBRE FROM %2%3%4").arg(campo, tabla, s, filtro));
        for (q.open(); !q.eof(); q.next()) {
            const QString codigo = q.asString(0);
            Entrada e{q.asString(1), false};
            // "CC0" named as its article and "CCC.00" named as its concept are
            // the completions of levels the Order leaves to the entity.
            const QString padre = codigo.size() == 6 ? codigo.left(3) : codigo.left(codigo.size() - 1);
            if ((codigo.size() == 6 && codigo.endsWith(".00")) || (codigo.size() == 3 && codigo.endsWith('0')))
                e.completada = r.contains(padre) && r[padre].nombre == e.nombre;
            r.insert(codigo, e);
        }
    }
    return r;
}

} // namespace

TEST(Referencia, ClassificationHoldsEveryOfficialCode)
{
    const QString ref = CarpetaReferencia();
    const QString fichero = ref + "clasificacion/economica.csv";
    if (ref.isEmpty() || !QFileInfo::exists(fichero))
        GTEST_SKIP() << "no está la copia de referencia de la clasificación (shared/reference/clasificacion)";

    QFile f(fichero);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    QMap<QString, QString> oficiales[2];   // expenses, income
    in.readLine();   // heading
    while (!in.atEnd()) {
        const QStringList c = CamposCsv(in.readLine());
        if (c.size() < 3 || c[1].endsWith('t'))   // "4t", "7t": consolidation adjustments
            continue;
        oficiales[c[0] == "G" ? 0 : 1].insert(c[1], c[2]);
    }
    ASSERT_FALSE(oficiales[0].isEmpty());

    for (int lado = 0; lado < 2; ++lado) {
        const bool gastos = lado == 0;
        const char* nombreLado = gastos ? "gastos" : "ingresos";
        const QMap<QString, Entrada> nuestros = Nuestros(gastos);
        const QMap<QString, QString>& oficial = oficiales[lado];

        QStringList faltan, sobran, completados, nombres;
        for (auto it = oficial.cbegin(); it != oficial.cend(); ++it) {
            if (!nuestros.contains(it.key())) {
                faltan << it.key() + " " + it.value();
                continue;
            }
            // The catalogue cuts some names at 125; ours are cut to the width
            // of their column (40 for chapters, 105 below).
            const int ancho = it.key().size() == 1 ? 40 : 105;
            const QString nuestro = Normaliza(nuestros[it.key()].nombre);
            QString suyo = Normaliza(it.value());
            if (suyo.size() > ancho)
                suyo = suyo.left(ancho).trimmed();
            if (nuestro != suyo)
                nombres << QStringLiteral("%1: \"%2\" / catálogo \"%3\"")
                               .arg(it.key(), nuestros[it.key()].nombre, it.value());
        }
        for (auto it = nuestros.cbegin(); it != nuestros.cend(); ++it)
            if (!oficial.contains(it.key()))
                (it->completada ? completados : sobran) << it.key() + " " + it->nombre;

        std::cout << "[" << nombreLado << "] " << nuestros.size() << " códigos propios, " << oficial.size()
                  << " en el catálogo; " << completados.size()
                  << " completados (artículo o concepto sin desarrollo)\n";
        for (const QString& s : sobran)
            std::cout << "  sólo nuestro: " << s.toStdString() << "\n";
        for (const QString& s : nombres)
            std::cout << "  nombre distinto " << s.toStdString() << "\n";
        EXPECT_TRUE(faltan.isEmpty()) << nombreLado << ": faltan códigos oficiales:\n"
                                      << faltan.join('\n').toStdString();
        EXPECT_TRUE(sobran.isEmpty()) << nombreLado << ": códigos que el catálogo no tiene:\n"
                                      << sobran.join('\n').toStdString();
    }
}

TEST(Referencia, AreasAreThoseOfTheProgrammeClassification)
{
    const QString ref = CarpetaReferencia();
    const QString fichero = ref + "clasificacion/programas.csv";
    if (ref.isEmpty() || !QFileInfo::exists(fichero))
        GTEST_SKIP() << "no está la copia de referencia de la clasificación por programas";
    QFile f(fichero);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    QMap<QString, QString> areas;
    in.readLine();
    while (!in.atEnd()) {
        const QStringList c = CamposCsv(in.readLine());
        if (c.size() >= 2 && c[0].size() == 1)
            areas.insert(c[0], c[1]);
    }
    db::Query q(testutil::builtProgramFolder() + "BASES/", "SELECT GRUPO, NOMBRE FROM GRUPOG");
    QMap<QString, QString> nuestras;
    for (q.open(); !q.eof(); q.next())
        nuestras.insert(q.asString(0), q.asString(1));
    EXPECT_EQ(nuestras.keys(), areas.keys());
    for (auto it = areas.cbegin(); it != areas.cend(); ++it)
        EXPECT_EQ(Normaliza(nuestras.value(it.key())), Normaliza(it.value())) << it.key().toStdString();
}
