/*
 * Fills the tables the XBRL tests run on by three routes: template rows by plain SQL, closed-year
 * entries through anotaFila, and the small year through AnioPrueba's budget and journal helpers.
 * AnioPequeno joins the last two: it creates the budget lines first, then the journal entries that
 * use them, then the closed years. Templates are written separately, so one year can serve
 * different templates.
 */
#include "FixtureXBRL.h"

#include "engine/Globales.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

void EscribePlantilla(const QString& tabla, const QList<QStringList>& filas)
{
    const QString nombre = QString(tabla).remove(QStringLiteral(".DB"));
    db::Transaction tx(RutaBases);
    db::Query(RutaBases, QStringLiteral("DELETE FROM %1").arg(nombre)).exec();
    db::Query q(RutaBases, QStringLiteral("INSERT INTO %1 (TIPO, CONTEXT_ID, DIMENSION, EXPLICITMEMBER, NIVEL, "
                                          "PARTIDA, AREA) VALUES (?, ?, ?, ?, ?, ?, ?)")
                               .arg(nombre));
    // Each row is copied because it is padded to the seven placeholders: a row of five values gets
    // two null strings.
    for (QStringList f : filas) {
        while (f.size() < 7)
            f << QString();
        // One query object serves all the rows, so the values of the previous row must go before
        // the next seven are bound.
        q.clearBindings();
        for (const QString& v : f)
            q.addBind(v);
        q.exec();
    }
    tx.commit();
}

void Cerrado(const QString& op, const QString& ejercicio, const QString& partida, const QString& importe,
             const QString& nombre)
{
    QList<QPair<QString, QString>> mas{{"EJERCICIO", ejercicio}};
    // Without a name the field is left out altogether, as in the payment and collection entries of
    // AnioPequeno.
    if (!nombre.isEmpty())
        mas << qMakePair(QStringLiteral("NOMBREPARTIDA"), nombre);
    anotaFila(op, partida, importe, "0", "0", "0", "0", mas);
}

void AnioPequeno(AnioPrueba& anio)
{
    AnioPrueba::Relleno r;
    anio.gasto("1", "120.00", "Sueldos del grupo A1", "1000");
    anio.gasto("1", "221.00", "Energía eléctrica", "500");
    // The same code in a second area makes a sum over all areas differ from a sum by area: chapter
    // 2 is 800 in all, but 500 in area 1 and 300 in area 9.
    anio.gasto("9", "221.00", "Energía eléctrica", "300");
    anio.gasto("9", "462.00", "A ayuntamientos", "200");
    anio.gasto("3", "622.00", "Edificios", "400");
    anio.ingreso("112.00", "IBI rústica", "900");
    anio.ingreso("450.00", "Participación en tributos", "1200");
    anio.ingreso("870.00", "Remanente para gastos generales", "100");
    // Obligations recognised and paid in the year, one recognised only.
    AnioPrueba::anota({"PCTEGRP", "G112000", "700"});
    AnioPrueba::anota({"PCTEGRP", "G122100", "450"});
    AnioPrueba::anota({"PCTEGRO", "G922100", "120"});
    AnioPrueba::anota({"PCTEGRP", "G946200", "150"});
    // Rights: recognised and collected at once, or only recognised.
    AnioPrueba::anota({"PCTEIRC", "I 11200", "850", "800"});
    AnioPrueba::anota({"PCTEIRD", "I 45000", "1200"});
    // Closed years: an obligation of 2022 paid 60, a right of 2023 collected 25.
    Cerrado("PCDOGAP", "2022", "G122100", "100", "Energía eléctrica");
    Cerrado("PCDOGPO", "2022", "G122100", "60");
    Cerrado("PCDOIAP", "2023", "I 11200", "40", "IBI rústica");
    Cerrado("PCDOIRD", "2023", "I 11200", "25");
    r.termina();
}

QByteArray Lee(const QString& ruta)
{
    return testutil::readFile(ruta);
}
