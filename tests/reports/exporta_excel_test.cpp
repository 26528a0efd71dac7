// The budget as a spreadsheet, read back cell by cell from the .xlsx.
#include "common/AnioPrueba.h"
#include "common/Golden.h"
#include "common/UiGuionada.h"
#include "core/Comandos.h"
#include "platform/db/Query.h"
#include "platform/zip/ZipArchive.h"
#include "reports/ExportaPresupuesto.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

struct Celda {
    QString hoja, celda, tipo, valor;   // tipo "texto" or "numero"
};

QList<Celda> Celdas(const QString& ruta)
{
    QList<Celda> celdas;
    ZipArchive zip;
    if (!zip.open(ruta)) {
        ADD_FAILURE() << "no abre " << ruta.toStdString();
        return celdas;
    }
    QStringList compartidos;
    {
        QXmlStreamReader x(zip.read("xl/sharedStrings.xml"));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"t")
                compartidos << x.readElementText();
    }
    QStringList hojas;
    {
        QXmlStreamReader x(zip.read("xl/workbook.xml"));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"sheet")
                hojas << x.attributes().value("name").toString();
    }
    for (int h = 0; h < hojas.size(); ++h) {
        QXmlStreamReader x(zip.read(QString("xl/worksheets/sheet%1.xml").arg(h + 1)));
        Celda c;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"c") {
                c = {hojas[h], x.attributes().value("r").toString(),
                     x.attributes().value("t") == u"s" ? "texto" : "numero", {}};
            } else if (x.isStartElement() && x.name() == u"v") {
                c.valor = x.readElementText();
                if (c.tipo == "texto")
                    c.valor = compartidos.value(c.valor.toInt());
                celdas << c;
            }
        }
    }
    return celdas;
}

QString Volcado(const QList<Celda>& celdas)
{
    QString r;
    for (const Celda& c : celdas)
        r += QString("%1 %2 %3 %4\n").arg(c.hoja, c.celda, c.tipo, c.valor);
    return r;
}

QString Valor(const QList<Celda>& celdas, const QString& hoja, const QString& celda, QString* tipo = nullptr)
{
    for (const Celda& c : celdas)
        if (c.hoja == hoja && c.celda == celda) {
            if (tipo)
                *tipo = c.tipo;
            return c.valor;
        }
    return "<ninguna>";
}

} // namespace

TEST(ExportaPresupuesto, DosHojasConCabeceraTextosYNumeros)
{
    AnioPrueba anio;
    const QString g = anio.gasto("1", "221.00", "Energía eléctrica", "1234,5");
    anio.gasto("3", "131.00", "Laboral temporal", "10");
    const QString i = anio.ingreso("112.00", "Rústica", "1234,5");
    anio.asienta({"PCTEGRO", g, "100,25"});
    anio.asienta({"PCTEIRD", i, "300"});
    QTemporaryDir dir;
    const QString ruta = dir.filePath("Presupuesto2024.xlsx");
    anio.ui.ficheros = {ruta};
    ExportaPresupuestoExcel();
    ASSERT_EQ(anio.ui.ficherosPedidos.size(), 1);
    EXPECT_EQ(anio.ui.ficherosPedidos[0].nombre, "Presupuesto2024.xlsx");
    EXPECT_EQ(anio.ui.documentosAbiertos, QStringList{ruta});
    const QList<Celda> celdas = Celdas(ruta);
    EXPECT_TRUE(golden::Coincide("editor/presupuesto2024_xlsx.txt", Volcado(celdas)));
    QString tipo;
    EXPECT_EQ(Valor(celdas, "GASTOS", "G2", &tipo), "1234.5");
    EXPECT_EQ(tipo, "numero");
    EXPECT_EQ(Valor(celdas, "GASTOS", "I2"), "100.25");   // RECONOCIDO recomputed
    EXPECT_EQ(Valor(celdas, "INGRESOS", "F2", &tipo), "1234,5");
    EXPECT_EQ(tipo, "texto");
    EXPECT_EQ(Valor(celdas, "INGRESOS", "H2"), "300");
    EXPECT_EQ(Valor(celdas, "INGRESOS", "M1"), "<ninguna>");   // GRUPO is not exported
    // Every number is the table's figure to the cent.
    for (auto [hoja, sql, primera] :
         {std::tuple{"GASTOS", "SELECT PREVISION, MODIFICADO, RECONOCIDO, EJECUTADO, COMPROMETIDO, RECODEV, "
                               "DEVUELTO FROM PRESUPUESTOG ORDER BY GRUPO, SUBCONCEPTO", 'G'},
          std::tuple{"INGRESOS", "SELECT MODIFICADO, RECONOCIDO, EJECUTADO, COMPROMETIDO, RECODEV, DEVUELTO "
                                 "FROM PRESUPUESTOI ORDER BY SUBCONCEPTO", 'G'}}) {
        db::Query q(RutaDatos, sql);
        int fila = 2;
        for (q.open(); !q.eof(); q.next(), ++fila)
            for (int c = 0; c < q.fieldCount(); ++c) {
                const QString celda = QString(QChar(primera + c)) + QString::number(fila);
                EXPECT_EQ(Importe::desdeTexto(Valor(celdas, hoja, celda)), q.asImporte(c)) << celda.toStdString();
            }
        EXPECT_GT(fila, 2);
    }
}

TEST(ExportaPresupuesto, TablaVaciaSoloCabeceraYDestinoDeSoloLectura)
{
    AnioPrueba anio;
    QTemporaryDir dir;
    const QString ruta = dir.filePath("p.xlsx");
    anio.ui.ficheros = {ruta};
    ExportaPresupuestoExcel();
    const QList<Celda> celdas = Celdas(ruta);
    ASSERT_EQ(celdas.size(), 13 + 12);
    for (const Celda& c : celdas)
        EXPECT_TRUE(c.celda.endsWith("1") && c.celda.size() == 2) << c.celda.toStdString();
    EXPECT_EQ(Valor(celdas, "INGRESOS", "A1"), "CAPITULO");
    EXPECT_EQ(Valor(celdas, "GASTOS", "M1"), "DEVUELTO");

    // Read-only: reported with file and cause, the old workbook whole, nothing opened.
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray antes = f.readAll();
    f.close();
    QFile::setPermissions(ruta, QFileDevice::ReadOwner);
    anio.gasto("1", "221.00", {}, "5");
    anio.ui.ficheros = {ruta};
    anio.ui.documentosAbiertos.clear();
    ExportaPresupuestoExcel();
    ASSERT_FALSE(anio.ui.vistos.isEmpty());
    EXPECT_TRUE(anio.ui.vistos.last().texto.startsWith("No se pudo crear la hoja de cálculo."));
    EXPECT_TRUE(anio.ui.vistos.last().texto.contains(ruta));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), antes);
    EXPECT_TRUE(anio.ui.documentosAbiertos.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"p.xlsx"});
}

TEST(ExportaPresupuesto, CancelarNoEscribeNiRecalcula)
{
    AnioPrueba anio;
    const QString g = anio.gasto("1", "221.00", {}, "50");
    anio.anota({"PCTEGRO", g, "20"});   // stored, not recomputed
    ExportaPresupuestoExcel();
    EXPECT_EQ(anio.ui.ficherosPedidos.size(), 1);
    db::Query q(RutaDatos, "SELECT RECONOCIDO FROM PRESUPUESTOG");
    q.open();
    EXPECT_EQ(q.asString(0), "0");
    EXPECT_TRUE(ComandoRegistrado("LiquidacindelPptoCorriente1Click"));
}

TEST(ExportaPresupuesto, ImporteQueNoEsNumeroParaSinFichero)
{
    AnioPrueba anio;
    anio.gasto("1", "221.00", {}, "mil");
    QTemporaryDir dir;
    anio.ui.ficheros = {dir.filePath("x.xlsx")};
    EXPECT_TRUE(EjecutaComando("LiquidacindelPptoCorriente1Click"));
    EXPECT_FALSE(QFile::exists(dir.filePath("x.xlsx")));
    ASSERT_FALSE(anio.ui.vistos.isEmpty());
    EXPECT_TRUE(anio.ui.vistos.last().texto.contains("mil"));
}
