#pragma once
// A throw-away accounting year for the report tests: a program folder with
// the generated BASES, a year folder checked by CompruebaTablas, the entity
// globals, budget lines written straight into the budget tables and journal
// entries posted through PasaALibros. Also the readers of the preview pages.
#include "common/TestUtil.h"
#include "common/UiGuionada.h"
#include "platform/print/PreviewPage.h"
#include "platform/values/Importe.h"

#include <QString>
#include <QStringList>
#include <functional>

class AnioPrueba {
public:
    explicit AnioPrueba(const QString& ejercicio = QStringLiteral("2024"));
    ~AnioPrueba();

    // Budget lines; the chapter, article and concept come from the
    // subconcept "CCC.SS". Return the line key.
    QString gasto(const QString& grupo, const QString& subconcepto, const QString& nombre,
                  const QString& prevision);
    QString ingreso(const QString& subconcepto, const QString& nombre, const QString& prevision);

    // One journal entry through the posting engine, dated 15 March of the
    // year unless told. Amount texts as stored ("1234,5"). `multi` gives
    // PARTIDA2.. / IMPORTE2.. from n = 2.
    struct Apunte {
        QString operacion, partida, importeA = "0", importeB = "0";
        QString iva = "0", ss = "0", irpf = "0";
        QString partida2;
        QList<QPair<QString, QString>> multi;
        QString fecha;
    };
    int asienta(const Apunte& a);

    QString programa() const { return programa_; }
    QString carpeta(const QString& nombre) const { return tmp_.file(nombre); }
    UiGuionada ui;

private:
    testutil::TempFolder tmp_;
    QString programa_;
};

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
const PreviewPage& Pagina(int indice);   // 0-based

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
