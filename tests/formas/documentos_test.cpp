// The stability report at liquidation from entries typed into the budget
// forms, as a user makes them: recognitions, and an income refund paid.
#include "Formas.h"

#include "budget/FichaGastoPpto.h"
#include "budget/FichaIngresoppto.h"
#include "core/services/Comandos.h"
#include "reports/Editor.h"

#include <QCheckBox>
#include <QTextCursor>
#include <gtest/gtest.h>

// Types five budget entries through the real forms, then runs the stability report command and
// reads the figures back from the document it opens. The entries are recognitions of expense and
// income plus one income refund that is also paid. The report is intercepted by the modal hook
// while its editor is up, so the hook must be in place before the command runs. The figures
// gathered there are compared after the command returns.
TEST(DocumentosDesdeFormas, EstabilidadDeLaLiquidacionConUnaDevolucionPagada)
{
    AnoFormas ano;   // expense 1.221.00, 1.222.00, 3.226.09; income 112.00, 113.00
    struct Entrada {
        TFormaPresupuesto* forma;
        const char* subtipo;
        bool soloReconoce;
        const char* linea;
        const char* importe;
        const char* tesoreria;
    } entradas[] = {
        {GastoPpto.get(), "G", true, "1.221.00", "300", ""},
        {GastoPpto.get(), "G", true, "3.226.09", "250,10", ""},
        {IngresoPpto.get(), "I", true, "112.00", "1000", ""},
        {IngresoPpto.get(), "I", true, "113.00", "500,25", ""},
        {IngresoPpto.get(), "D", false, "112.00", "60", "5711"},   // refunded and paid
    };
    for (const Entrada& e : entradas) {
        SCOPED_TRACE(std::string(e.subtipo) + " " + e.linea);
        AnoFormas::muestra(e.forma, "A", e.subtipo);
        AnoFormas::teclea(e.forma->edDescripcion, "apunte");
        AnoFormas::tecleaLinea(e.forma->Linea, e.linea);
        // Ticked for the four recognitions; the refund leaves it alone and names a treasury
        // account instead, so it is paid too.
        if (e.soloReconoce)
            AnoFormas::pulsa(e.forma->CBIngreso);
        AnoFormas::teclea(e.forma->nReconocido, e.importe);
        AnoFormas::teclea(e.forma->nGetTercero, "12");
        if (*e.tesoreria)
            AnoFormas::teclea(e.forma->nGetTesoreria, e.tesoreria);
        AnoFormas::acepta(e.forma);
        ASSERT_FALSE(e.forma->isVisible());
        ASSERT_GT(e.forma->Registro, 0);
    }
    // The refund was typed fifth into a fresh year, so it is entry 5.
    EXPECT_EQ(AnoPrueba::asiento(5, "OPERACION"), "PCTEIDV");

    QStringList campos;
    ano.alModal = [&](QDialog* d) {
        if (auto* editor = qobject_cast<TEditor*>(d)) {
            const QTextDocument& doc = *editor->Texto->document();
            for (const CampoDocumento& c : CamposDe(doc))
                if (c.id >= 96 && c.id <= 102) {
                    // QTextCursor takes a non-const document; the cursor here just selects from
                    // inicio to fin to read the text.
                    QTextCursor k(const_cast<QTextDocument*>(&doc));
                    k.setPosition(c.inicio);
                    k.setPosition(c.fin, QTextCursor::KeepAnchor);
                    campos << QString("%1=%2").arg(c.id).arg(k.selectedText());
                }
        }
        return int(QDialog::Accepted);
    };
    // Field 98 is the difference of the two before it: 1440,25 - 550,10 = 890,15.
    EXPECT_TRUE(EjecutaComando("MnInformeEstabilidadLiqClick"));
    // By hand: income 1000 + 500,25 - 60; expense 300 + 250,10.
    EXPECT_EQ(campos, QStringList({"96=1.440,25", "97=550,10", "98=890,15", "99=X", "100= ", "101= ", "102=SÍ"}));
    EXPECT_TRUE(ano.modales.contains("TEditor"));
}
