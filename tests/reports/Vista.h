#pragma once
// What the report tests share on top of the year fixture: the small year of
// the expense liquidation, and the readers of the preview pages a report
// left behind.
#include "common/AnioPrueba.h"
#include "platform/print/PreviewPage.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

// The small year of the expense liquidation: three lines of areas 1 and 9
// moved by every kind of expense operation, posted through PasaALibros.
void EjercicioDeGastos(AnioPrueba& anio);

// What a report left on the preview, read after it returned.
struct Mostrado {
    int veces = 0;               // modal showings
    QString titulo;              // caption when shown
    bool apaisado = false;       // orientation when shown
    int paginas = 0;
};

// Runs `listado` with the preview's modal showing replaced by a recorder
// (and `alMostrar`, when given, run while the preview is "shown").
Mostrado Ejecuta(const std::function<void()>& listado, const std::function<void()>& alMostrar = {});

// Pages of the last document built on the preview.
int Paginas();
PreviewPage Pagina(int indice);   // 0-based

// The text drawn at the reference point (x, y) mm, "" when none; the first
// when several.
QString TextoEn(const PreviewPage& p, double x, double y);
// Every text whose reference y is `y`, in order of x.
QStringList FilaEn(const PreviewPage& p, double y);
// The eight figures at the liquidation columns (x 120 .. 288) of row y;
// "" where nothing is printed.
QStringList CifrasEn(const PreviewPage& p, double y);
// Whether some text of the page equals `texto`.
bool Contiene(const PreviewPage& p, const QString& texto);

// Runs a program (poppler's tools) and gives its standard output, or
// "<fallo: ...>" with its error output when it fails.
QString Programa(const QString& programa, const QStringList& argumentos);
// The first page of a PDF as a PNG (60 dpi) under `carpeta`, read back; a
// null image when poppler could not make it. With the environment variable
// `destino` set, the PNG is also copied to the file it names (the pictures
// in docs/img are made this way).
QImage PrimeraPaginaPng(const QString& pdf, const QString& carpeta, const char* destino);
