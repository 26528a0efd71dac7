/*
 * Fills a test year with texts cut to a given length and with the largest amount, so that printed
 * columns meet their widest content. The base fixture has already made the folder, and this
 * constructor then replaces the entity and officials and adds lines, a bank, third parties and
 * journal rows in one transaction. Budget totals and the bank balance are set by direct UPDATE,
 * because the journal rows are inserted without posting and would leave them at zero.
 */
#include "AnioLargo.h"

// Appends words in rotation until the text reaches n, then cuts it there; a start already longer
// than n is only cut. A cut that falls on a blank ends in X, so the text keeps its length even if
// trailing blanks are trimmed: "BANCO" at 18 gives "BANCO SUMINISTROSX".
QString AnioLargo::Texto(const QString& comienzo, int n)
{
    static const QString palabras[] = {
        QStringLiteral("SUMINISTROS"), QStringLiteral("MANTENIMIENTO"), QStringLiteral("INSTALACIONES"),
        QStringLiteral("MUNICIPALES"), QStringLiteral("DEPORTIVAS"), QStringLiteral("CULTURALES"),
        QStringLiteral("Y"), QStringLiteral("DE"), QStringLiteral("ALUMBRADO"), QStringLiteral("PÚBLICO,"),
        QStringLiteral("SERVICIOS"), QStringLiteral("GENERALES"), QStringLiteral("MÁQUINAS"),
    };
    QString t = comienzo;
    for (int i = 0; t.size() < n; ++i)
        t += (t.isEmpty() ? QString() : QStringLiteral(" ")) + palabras[i % std::size(palabras)];
    t.truncate(n);
    while (t.endsWith(u' '))
        t.back() = u'X';
    return t;
}

AnioLargo::AnioLargo()
{
    PonEntidad(Texto(QStringLiteral("AYUNTAMIENTO DE VILLANUEVA DE LOS INFANTES DEL"), 60),
               QStringLiteral("ES-P4712345A"), Texto(QStringLiteral("SANTA CRUZ DE TENERIFE"), 25),
               Texto(QStringLiteral("CASTILLA-LA MANCHA"), 25));
    Alcalde = Texto(QStringLiteral("D. JOSÉ MARÍA FERNÁNDEZ"), 60);
    Secretario = Texto(QStringLiteral("Dª. MARÍA DE LOS ÁNGELES"), 60);
    Tesorero = Texto(QStringLiteral("D. FRANCISCO JAVIER"), 60);

    Relleno r;
    const QString linea = QStringLiteral("LÍNEA ");
    gasto1 = gasto("1", "221.00", Texto(linea + "221.00", 105), Maximo);
    gasto2 = gasto("3", "226.99", Texto(linea + "226.99", 105), Maximo);
    gasto9 = gasto("9", "120.00", Texto(linea + "120.00", 105), Maximo);
    ingreso1 = ingreso("113.00", Texto(linea + "113.00", 105), Maximo);
    ingreso2 = ingreso("870.00", Texto(linea + "870.00", 105), Maximo);
    // There is no WHERE, so this reaches just the lines that exist by now and must stay after the
    // gasto calls, which write these columns as zero.
    sql(QStringLiteral("UPDATE PRESUPUESTOG SET MODIFICADO = ?, RECONOCIDO = ?, EJECUTADO = ?, COMPROMETIDO = ?"),
        {Maximo, Maximo, Maximo, Maximo});
    sql(QStringLiteral("UPDATE PRESUPUESTOI SET MODIFICADO = ?, RECONOCIDO = ?, EJECUTADO = ?"),
        {Maximo, Maximo, Maximo});

    tesoreria(Banco, Texto(QStringLiteral("BANCO"), 50));
    sql(QStringLiteral("UPDATE BANCOS SET DEBE = ? WHERE CODIGO = ?"), {Maximo, Banco});
    for (int i = 1; i <= 3; ++i) {
        const QString codigo = QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0'));
        // The names start with B, C and D. The tax id is padded with sevens to 12 characters,
        // B77777777771 for the first.
        tercero(codigo, Texto(QStringLiteral("%1 ").arg(QChar(u'A' + i)), 60),
                QStringLiteral("B%1").arg(i, 11, 10, QLatin1Char('7')));
        terceros << codigo;
    }

    const QString descripcion = Texto(QStringLiteral("FACTURA"), 105);
    const auto fecha = [this](int dia, int mes) {
        return QStringLiteral("%1/%2/").arg(dia, 2, 10, QLatin1Char('0')).arg(mes, 2, 10, QLatin1Char('0')) +
               Ejercicio;
    };
    // Twelve months of the largest amounts: every sum runs to ten digits.
    for (int mes = 1; mes <= 12; ++mes) {
        // The three third parties take turns, so each gets four months.
        const QString t = terceros[(mes - 1) % 3];
        const QList<QPair<QString, QString>> campos{{"TERCERO", t}, {"TESORERIA", Banco}};
        anota({"PCTEGRO", gasto1, Maximo, "0", "0", "0", "0", "", {}, fecha(10, mes), descripcion, campos});
        anota({"PCTEGPO", gasto1, "0", Maximo, "9999999,99", "9999999,99", "9999999,99", "", {}, fecha(20, mes),
               descripcion, campos});
        anota({"PCTEIRC", ingreso1, Maximo, Maximo, "0", "0", "0", "", {}, fecha(11, mes), descripcion, campos});
        anota({"PCTEIRD", ingreso2, Maximo, "0", "0", "0", "0", "", {}, fecha(12, mes), descripcion, campos});
        anota({"PCTEGRO", gasto9, Maximo, "0", "0", "0", "0", "", {}, fecha(13, mes), descripcion, campos});
    }
    // The second line goes in partida2, which anota stores as PARTIDA2. Added after the monthly
    // rows, these two get the highest record numbers although they are dated in February.
    anota({"MCTRFCR", gasto1, Maximo, "0", "0", "0", "0", gasto2, {}, fecha(5, 2), descripcion});
    anota({"MCMCRTE", ingreso2, Maximo, "0", "0", "0", "0", gasto9, {}, fecha(6, 2), descripcion});
    r.termina();
}
