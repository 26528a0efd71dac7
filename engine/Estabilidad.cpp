/*
 * Compares the income and expenses of chapters 1 to 7 and fills the shared CamposTexto with the
 * result and the entity's details. Both budgets are recalculated first, then NoFinancieros sums
 * one figure per line of each table.
 */
#include "engine/Estabilidad.h"
#include "engine/CamposDocumentos.h"

#include "engine/Globales.h"
#include "engine/Ui.h"
#include "engine/LiquidacionPpto.h"
#include "platform/db/Table.h"

namespace {

// Chapters 1 to 7 summed: `cifra` of every line whose CAPITULO is one of them.
template <class Cifra>
Importe NoFinancieros(const QString& tabla, Cifra cifra)
{
    Importe suma;
    db::Table t(RutaDatos, tabla);
    for (t.first(); !t.eof(); t.next()) {
        bool ok = false;
        // A blank or non-numeric chapter leaves ok false and its line is skipped, as are chapters
        // 8 and 9.
        const int capitulo = t.asString("CAPITULO").trimmed().toInt(&ok);
        if (ok && capitulo >= 1 && capitulo <= 7)
            suma += cifra(t);
    }
    return suma;
}

} // namespace

void CargaEstabilidadLiquidacion()
{
    const std::unique_ptr<Espera> espera =
        Ui().espera(QStringLiteral("Espere por favor"), QStringLiteral("Procesando datos para Listado."));
    // Both calls come before the sums, which read the RECONOCIDO and DEVUELTO columns of the
    // tables.
    RecalculaPresupuestoGastos(false);
    RecalculaPresupuestoIngresos(false);
    const Importe gastos = NoFinancieros(QStringLiteral("PRESUPUESTOG.DB"),
                                         [](db::Table& t) { return t.asImporte("RECONOCIDO"); });
    const Importe ingresos = NoFinancieros(QStringLiteral("PRESUPUESTOI.DB"), [](db::Table& t) {
        // Income counts net of refunds: 1000 recognised with 50 returned adds 950.
        return t.asImporte("RECONOCIDO") - t.asImporte("DEVUELTO");
    });
    const Importe diferencia = ingresos - gastos;

    TCamposTexto& c = CamposTexto;
    c.Entidad = Entidad;
    c.Provincia = Provincia;
    c.Comunidad = Comunidad;
    c.Cif = CifEntidad;
    c.Ejercicio = Ejercicio;
    c.Alcalde = Alcalde;
    c.Secretario = Secretario;
    c.Tesorero = Tesorero;
    c.IngresosNoFinancieros = ingresos.formato();
    c.GastosNoFinancieros = gastos.formato();
    c.Diferencia = diferencia.formato();
    PonEstabilidad(c, diferencia);
    // Comes last, once all the fields above have been set.
    c.AjustaAnchos();
}
