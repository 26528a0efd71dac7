/*
 * Fills a small expense year, runs a printout with the preview's modal showing replaced by a
 * recorder, and reads back the pages it left. Control goes from Ejecuta into the listing and, when
 * the listing shows the preview, into the recorder. The page readers then look at the shared
 * VistaPreliminar, so they see the document built last and must be called before another listing
 * runs. The helpers that run external programs report failure through their result.
 */
#include "Vista.h"
#include "reports/prnLiquidacionPpto.h"

#include "core/print/ShwPreview.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cmath>

void EjercicioDeGastos(AnioPrueba& anio)
{
    using Apunte = AnioPrueba::Apunte;
    const QString e1 = anio.gasto("1", "120.00", "Sueldos del Grupo A1", "10000");
    const QString e2 = anio.gasto("1", "221.00", "Energía eléctrica", "3000");
    const QString e3 = anio.gasto("9", "226.01", "Atenciones protocolarias y representativas", "1000");
    const QString i1 = anio.ingreso("870.00", "Para gastos generales", "0");

    const QList<Apunte> apuntes = {
        {"PCTEGCO", e1, "9000"},
        {"PCTEGRO", e1, "8000"},
        {"PCTEGPO", e1, "0", "6000", "0", "300", "700"},
        {"PCTEGAO", e1, "500"},
        {"PCTEGAC", e1, "1000"},
        {"MCTRFCR", e1, "400", "0", "0", "0", "0", e2},
        {"MCMCRTE", i1, "600", "0", "0", "0", "0", e2},
        {"MCBAJAS", e3, "200"},
        {"PCTEGAD", e2, "1500"},
        {"PCTEGRP", e2, "500"},
        {"PCTEGPD", e3, "300", "100", "0", "0", "0", e2},
        {"PCTEGRE", e2, "50"},
        {"PCTEGRD", e3, "20", "10", "0", "0", "0", e2},
        {"PCTEGAM", "", "999", "0", "0", "0", "0", "", {{e1, "250"}, {e3, "150"}}},
        {"PCTEGCO", e3, "900"},
        {"PCTEGCF", e3, "5000"},   // moves nothing
    };
    // A posting that gives no positive number stops the test here, before it compares figures of a
    // half-filled year.
    for (const Apunte& a : apuntes)
        if (anio.asienta(a) <= 0)
            throw std::runtime_error("asiento no grabado: " + a.operacion.toStdString());
}

Mostrado Ejecuta(const std::function<void()>& listado, const std::function<void()>& alMostrar)
{
    Mostrado m;
    VistaPreliminar->muestraModal = [&] {
        ++m.veces;
        m.titulo = VistaPreliminar->windowTitle();
        // Orientation has to be taken during the showing: by the time a landscape listing returns,
        // the viewer is back in portrait.
        m.apaisado = VistaPreliminar->Visor->orientation() == QPageLayout::Landscape;
        m.paginas = VistaPreliminar->Visor->pageCount();
        if (alMostrar)
            alMostrar();
        return 0;
    };
    listado();
    // The recorder refers to locals of this call, so it must not stay installed after it.
    VistaPreliminar->muestraModal = nullptr;
    return m;
}

int Paginas()
{
    return VistaPreliminar->Visor->pageCount();
}

PreviewPage Pagina(int indice)
{
    return VistaPreliminar->Visor->page(indice);
}

namespace {
// Coordinates are compared with a tolerance: 62.004 counts as 62, but 62.01 does not.
bool Igual(double a, double b) { return std::abs(a - b) < 0.005; }
}

QString TextoEn(const PreviewPage& p, double x, double y)
{
    for (const PageText& t : p.texts())
        if (Igual(t.anchorMm.x(), x) && Igual(t.anchorMm.y(), y))
            return t.text;
    return {};
}

QStringList FilaEn(const PreviewPage& p, double y)
{
    QList<PageText> fila;
    for (const PageText& t : p.texts())
        if (Igual(t.anchorMm.y(), y))
            fila.append(t);
    // Stable, so texts at the same x keep the order in which the page holds them.
    std::stable_sort(fila.begin(), fila.end(),
                     [](const PageText& a, const PageText& b) { return a.anchorMm.x() < b.anchorMm.x(); });
    QStringList l;
    for (const PageText& t : fila)
        l << t.text;
    return l;
}

QStringList CifrasEn(const PreviewPage& p, double y)
{
    QStringList l;
    for (int x : {120, 144, 168, 192, 216, 240, 264, 288})
        l << TextoEn(p, x, y);
    return l;
}

bool Contiene(const PreviewPage& p, const QString& texto)
{
    return p.textStrings().contains(texto);
}

QString Programa(const QString& programa, const QStringList& argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    // A program that cannot start, runs past 60 seconds, crashes or exits with a code other than 0
    // gives the failure text.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("<fallo: ") + QString::fromUtf8(p.readAllStandardError()) + ">";
    return QString::fromUtf8(p.readAllStandardOutput());
}

QImage PrimeraPaginaPng(const QString& pdf, const QString& carpeta, const char* destino)
{
    const QString prefijo = carpeta + QStringLiteral("/pagina");
    Programa(QStringLiteral("pdftoppm"), {"-png", "-r", "60", "-f", "1", "-l", "1", pdf, prefijo});
    const QStringList hechas = QDir(carpeta).entryList({QStringLiteral("pagina*.png")});
    // The digits pdftoppm adds to the prefix depend on the PDF's page count, so the file is found
    // by pattern; a failed run leaves no match.
    if (hechas.size() != 1)
        return {};
    const QString png = carpeta + QStringLiteral("/") + hechas.first();
    const QString copia = qEnvironmentVariable(destino);
    if (!copia.isEmpty()) {
        // QFile::copy does not overwrite, so a picture from an earlier run has to go first.
        QFile::remove(copia);
        if (!QFile::copy(png, copia))
            return {};
    }
    return QImage(png);
}
