#pragma once
// Unit ExportaPresupuesto: the budget of the year, with its execution
// columns freshly recomputed, as a spreadsheet (.xlsx): sheet "GASTOS" with
// every line of PRESUPUESTOG.DB and "INGRESOS" with every line of
// PRESUPUESTOI.DB, row 1 the column names.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

// One sheet as it is written: the header and, per line, texts (QString) and
// numbers (double) in column order.
struct HojaPresupuesto {
    QString nombre;
    QStringList cabecera;
    std::vector<std::vector<QVariant>> filas;
};
// Both sheets read from the year's tables, in key order, as they stand. An
// amount that is not a number raises the conversion error (table, column,
// value, line).
std::vector<HojaPresupuesto> LeeHojasPresupuesto();
// Writes the sheets as an .xlsx at `ruta`, whole, through a temporary file
// beside it renamed over it. False with the cause in *error.
bool EscribeLibroExcel(const std::vector<HojaPresupuesto>& hojas, const QString& ruta, QString* error);

// "Utilidades" > "Exportar a Excel" > "Liquidación del Ppto. Corriente": asks
// where, recomputes both tables, writes and opens the workbook.
void ExportaPresupuestoExcel();
