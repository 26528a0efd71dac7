#pragma once
// The one accounting year every test and benchmark builds on: a throw-away
// program folder made from the build's BASES templates, the globals pointed
// at one year folder whose 15 tables the start-up check creates, the entity
// of a small council, and builders for what a year holds: budget lines,
// master rows and journal entries.
//
//   AnioPrueba anio;                                  // 2024, tables made
//   AnioPrueba::Relleno relleno;                     // one transaction
//   anio.gasto("1", "221.00", "Energía eléctrica", "3000");
//   anio.tercero("0000000001", "SUMINISTROS DEL CAMPO SL");
//   anio.anota({"PCTEGRO", "G122100", "150"});         // the row as it stands
//   relleno.termina();
//   anio.asienta({"PCTEGRO", "G122100", "150"});       // through PasaALibros
//
// Rows written by the builders go straight into the tables: nothing is
// recomputed. Entries given to `asienta` go through the posting engine, as
// a form posts them. Everything written while a `Relleno` lives is one
// transaction, so a big fill costs one commit. Errors raise; a test that needs a failure
// to be a test failure uses the gtest macros around the call.
#include "common/TestUtil.h"
#include "common/UiGuionada.h"
// What a test of a year works with beside the fixture: the globals of the
// year, the table check and the engine's tables and queries.
#include "engine/Globales.h"
#include "engine/TblUtils.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/db/Value.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

// The start-up files of a year in a program folder: "<anio>/DATOS.INI" with
// a mayor and the VAT rates, and, with `enConfig`, "CONFIG.INI" naming the
// year as the one in use. What the program reads when it starts.
void EscribeIniAnio(const QString& programa, const QString& anio, bool enConfig = true);

class AnioPrueba {
public:
    // `tablas` false leaves the year folder empty, for the tests of the
    // table check itself. `bajo`: where the temporary program folder goes
    // ("" the system's temporary folder; a benchmark may ask for a tmpfs).
    explicit AnioPrueba(const QString& ejercicio = QStringLiteral("2024"), bool tablas = true,
                        const QString& bajo = {});
    ~AnioPrueba();
    AnioPrueba(const AnioPrueba&) = delete;
    AnioPrueba& operator=(const AnioPrueba&) = delete;

    QString programa() const { return programa_; }            // with "/"
    QString carpeta(const QString& nombre) const { return tmp_.file(nombre); }
    // The answers the year's questions get; a test queues them here.
    UiGuionada ui;

    // Everything written while a Relleno lives is one transaction of the
    // year folder: kept by termina(), undone when it ends without it (an
    // exception on the way).
    class Relleno {
    public:
        Relleno();
        ~Relleno();
        void termina();
    private:
        std::unique_ptr<db::Transaction> tx_;
    };

    // --- Budget lines. The chapter, article and concept come from the
    // subconcept "CCC.SS"; the name defaults to "Linea CCC.SS"; the stored
    // execution columns start at "0". Return the line key.
    static QString gasto(const QString& area, const QString& subconcepto, const QString& nombre = {},
                         const QString& prevision = QStringLiteral("0"));
    static QString ingreso(const QString& subconcepto, const QString& nombre = {},
                           const QString& prevision = QStringLiteral("0"));

    // --- Master rows, amounts at "0".
    static void tercero(const QString& codigo, const QString& nombre, const QString& documento = {});
    static void tesoreria(const QString& codigo, const QString& nombre, const QString& grupo = {});

    // --- Journal entries. Amount texts as stored ("1234,5"). `multi` gives
    // PARTIDAn / IMPORTEn from n = 2; `partida2` is the PARTIDA2 of the
    // entries that name a second line. The date defaults to 15 March of
    // the year ("dd/mm/yyyy").
    struct Apunte {
        QString operacion, partida, importeA = QStringLiteral("0"), importeB = QStringLiteral("0");
        QString iva = QStringLiteral("0"), ss = QStringLiteral("0"), irpf = QStringLiteral("0");
        QString partida2;
        QList<QPair<QString, QString>> multi;
        QString fecha;
        QString descripcion;
        // Any other journal column by name, as stored text ("TERCERO",
        // "EJERCICIO", "DEUDA", "TESORERIA", "NOMBREPARTIDA" ...).
        QList<QPair<QString, QString>> campos;
    };
    // Through the posting engine; returns the REGISTRO it was given (0 or
    // less when the engine refused it).
    static int asienta(const Apunte& a);
    // Written as it stands with the next free REGISTRO, which it returns.
    static int anota(const Apunte& a);

    // --- Any row, and reading back.
    using Columnas = std::vector<std::pair<QString, db::Value>>;
    // INSERT of one row into a table of the year folder ("ASIENTOS" or "ASIENTOS.DB").
    static void fila(const QString& tabla, const Columnas& columnas);
    static void sql(const QString& texto, const std::vector<db::Value>& valores = {});
    // The first column of the first row of a query, as text ("" when none).
    static QString valor(const QString& texto, const std::vector<db::Value>& valores = {});
    static int cuenta(const QString& tabla);
    // A journal column of the row REGISTRO = r.
    static QString asiento(int r, const QString& columna);
    // The six stored execution columns of a line, in the order MODIFICADO,
    // RECONOCIDO, EJECUTADO, COMPROMETIDO, RECODEV, DEVUELTO; empty when
    // there is no such line.
    static QStringList cifrasGastos(const QString& area, const QString& subconcepto);
    static QStringList cifrasIngresos(const QString& subconcepto);

private:
    testutil::TempFolder tmp_;
    QString programa_;
};

// A journal row written as it stands (`AnioPrueba::anota`) from the
// operation, the line and the amounts, with any other column by name and
// the date ("dd/mm/yyyy", "" the default).
int anotaFila(const QString& op, const QString& partida, const QString& a, const QString& b = QStringLiteral("0"),
              const QString& iva = QStringLiteral("0"), const QString& ss = QStringLiteral("0"),
              const QString& irpf = QStringLiteral("0"), QList<QPair<QString, QString>> campos = {},
              const QString& fecha = {});

// The year 2013 the posting, budget-total and table-check tests are dated in.
struct AnoPrueba : AnioPrueba {
    explicit AnoPrueba(bool tablas = true, const QString& bajo = {}) : AnioPrueba(QStringLiteral("2013"), tablas, bajo) {}
};
