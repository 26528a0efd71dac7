#pragma once
// A throw-away installation with one year folder, for the tests of the
// posting engine, the budget totals and the table check: the program folder
// the build lays out (BASES/), the globals pointed at it, and small helpers
// to put rows in and read them back.
#include "common/TestUtil.h"
#include "core/Globales.h"
#include "core/TblUtils.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QDir>
#include <QString>
#include <utility>
#include <vector>

struct AnoPrueba {
    testutil::TempFolder tmp;
    QString programa;

    // `comprueba`: run the table check, so the 15 tables exist.
    explicit AnoPrueba(bool comprueba = true, const QString& ejercicio = QStringLiteral("2013"))
    {
        ReiniciaGlobales();
        programa = testutil::makeProgramFolder(tmp);
        PonRutaPrograma(programa);
        PonEjercicio(ejercicio);
        QDir().mkpath(RutaDatos);
        Vinculacion = QStringLiteral("0");
        if (comprueba)
            CompruebaTablas();
    }
    ~AnoPrueba()
    {
        db::closeAll();
        ReiniciaGlobales();
    }

    using Columnas = std::vector<std::pair<QString, db::Value>>;

    // INSERT of one row into a table of the year folder.
    static void fila(const QString& tabla, const Columnas& cols)
    {
        QStringList nombres, marcas;
        for (const auto& c : cols) {
            nombres << c.first;
            marcas << QStringLiteral("?");
        }
        db::Query q(RutaDatos, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(tabla, nombres.join(','), marcas.join(',')));
        for (const auto& c : cols)
            q.addBind(c.second);
        q.exec();
    }

    static void sql(const QString& texto, const std::vector<db::Value>& valores = {})
    {
        db::Query q(RutaDatos, texto);
        for (const auto& v : valores)
            q.addBind(v);
        q.exec();
    }

    // The first column of the first row of a query, as text ("" when none).
    static QString valor(const QString& texto, const std::vector<db::Value>& valores = {})
    {
        db::Query q(RutaDatos, texto);
        for (const auto& v : valores)
            q.addBind(v);
        q.open();
        return q.eof() ? QString() : q.asString(0);
    }

    static int cuenta(const QString& tabla)
    {
        return valor(QStringLiteral("SELECT COUNT(*) FROM ") + tabla).toInt();
    }

    // A journal column of the row REGISTRO = r.
    static QString asiento(int r, const QString& columna)
    {
        return valor(QStringLiteral("SELECT %1 FROM ASIENTOS WHERE REGISTRO = ?").arg(columna), {r});
    }

    // An expense line "A.CCC.SS" and an income line "CCC.SS" of the budget.
    static void lineaGastos(const QString& area, const QString& subconcepto,
                            const QString& prevision = QStringLiteral("0"))
    {
        fila(QStringLiteral("PRESUPUESTOG"),
             {{"GRUPO", area}, {"CAPITULO", subconcepto.left(1)}, {"ARTICULO", subconcepto.left(2)},
              {"CONCEPTO", subconcepto.left(3)}, {"SUBCONCEPTO", subconcepto},
              {"NOMBRE", QStringLiteral("Linea ") + subconcepto}, {"PREVISION", prevision},
              {"MODIFICADO", "0"}, {"RECONOCIDO", "0"}, {"EJECUTADO", "0"}, {"COMPROMETIDO", "0"},
              {"RECODEV", "0"}, {"DEVUELTO", "0"}});
    }
    static void lineaIngresos(const QString& subconcepto, const QString& prevision = QStringLiteral("0"))
    {
        fila(QStringLiteral("PRESUPUESTOI"),
             {{"CAPITULO", subconcepto.left(1)}, {"ARTICULO", subconcepto.left(2)},
              {"CONCEPTO", subconcepto.left(3)}, {"SUBCONCEPTO", subconcepto}, {"GRUPO", ""},
              {"NOMBRE", QStringLiteral("Linea ") + subconcepto}, {"PREVISION", prevision},
              {"MODIFICADO", "0"}, {"RECONOCIDO", "0"}, {"EJECUTADO", "0"}, {"COMPROMETIDO", "0"},
              {"RECODEV", "0"}, {"DEVUELTO", "0"}});
    }

    // The six stored execution columns of a line, in the order
    // MODIFICADO, RECONOCIDO, EJECUTADO, COMPROMETIDO, RECODEV, DEVUELTO.
    static QStringList cifrasGastos(const QString& area, const QString& subconcepto)
    {
        return cifras(QStringLiteral("PRESUPUESTOG WHERE GRUPO = ? AND SUBCONCEPTO = ?"),
                      {area, subconcepto});
    }
    static QStringList cifrasIngresos(const QString& subconcepto)
    {
        return cifras(QStringLiteral("PRESUPUESTOI WHERE SUBCONCEPTO = ?"), {subconcepto});
    }

private:
    static QStringList cifras(const QString& desde, const std::vector<db::Value>& valores)
    {
        db::Query q(RutaDatos, QStringLiteral("SELECT MODIFICADO, RECONOCIDO, EJECUTADO, "
                                              "COMPROMETIDO, RECODEV, DEVUELTO FROM ") + desde);
        for (const auto& v : valores)
            q.addBind(v);
        q.open();
        QStringList l;
        if (!q.eof())
            for (int i = 0; i < 6; ++i)
                l << q.asString(i);
        return l;
    }
};
