// Writes the seed tables of the Paradox fuzzer into the folder given: the
// field kinds the restore reads, empty, one block and several.
#include "common/ParadoxFixture.h"

#include <QCoreApplication>
#include <QDate>

using testutil::CampoPx;

// Builds 120 rows once and writes them out as tables of none, one and all of them, then a text
// table; the exit code tells a wrong call (2) from a failed write (1).
int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const QString carpeta = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    const std::vector<CampoPx> campos = {{"CODIGO", pxfAlpha, 10}, {"ALTA", pxfDate, 0},   {"IMPORTE", pxfCurrency, 0},
                                         {"VECES", pxfShort, 0},   {"N", pxfLong, 0},     {"X", pxfNumber, 0},
                                         {"SI", pxfLogical, 0},    {"CUANDO", pxfTimestamp, 0}};
    std::vector<std::vector<db::Value>> filas;
    // Values must follow the order of campos. Row 3 is "3", 2012-01-04, 3.75, 3, 3000, -1.5,
    // false, 2012-02-01.
    for (int i = 0; i < 120; ++i)
        filas.push_back({QString::number(i), QDate(2012, 1, 1).addDays(i), 1.25 * i, i, 1000 * i, -0.5 * i, i % 2 == 0,
                         QDate(2012, 2, 1)});
    bool ok = testutil::escribeParadox(carpeta + "VACIA.DB", campos, {});
    // After a failure, && skips the tables that remain.
    ok = ok && testutil::escribeParadox(carpeta + "UNA.DB", campos, {filas.front()});
    ok = ok && testutil::escribeParadox(carpeta + "VARIAS.DB", campos, filas);
    // One row has a letter outside ASCII, the other a null.
    ok = ok && testutil::escribeParadox(carpeta + "TEXTO.DB", {{"NOMBRE", pxfAlpha, 40}},
                                        {{QString::fromUtf8("PEÑA")}, {db::null}}, 850);
    return ok ? 0 : 1;
}
