// The annex data of an entry's documents: which controls each code enables,
// what they show and what accepting writes.
#include "Diario.h"
#include "core/print/ShwPreview.h"
#include "journal/fichadocupagos.h"
#include "platform/widgets/LineEdit.h"

#include <QComboBox>

class Anexos : public Diario {};

TEST_F(Anexos, HabilitacionPorCodigo)
{
    struct Caso {
        const char* operacion;
        const char* tesoreria;
        const char* tipoPago;
        const char* pagos;
        bool formaPago, endosatario;
        int indice;
    };
    const Caso casos[] = {
        {"PCTEIRD", "5700000001", "2", "1", false, false, 1},
        {"PCDOIDA", "5700000001", "2", "1", false, false, 1},
        {"MCMCRTE", "", "", "0", false, false, 0},
        {"NPLQIVA", "", "", "0", false, false, 0},
        {"NPMVINT", "5700000001", "3", "0", false, false, 0},
        {"PCTEGPO", "5700000001", "2", "0", true, true, 2},
        {"PCTEGRO", "", "2", "0", false, true, 0},
        {"NPGASTO", "5700000001", "X", "3", true, true, 3},
        {"PCDOGPO", "5700000001", "9", "1", true, true, 1},
        {"NPPADEU", "5700000001", "4", "0", true, true, 4},
        // The VAT payment shows its stored form of payment.
        {"NPPAIVA", "5700000001", "3", "0", true, false, 3},
        {"NPPAIVA", "5700000001", "", "2", true, false, 2},
        {"NPMODIF", "", "", "1", true, true, 1},
        // A default that is no digit 0-4 selects the first item.
        {"NPMODIF", "", "", "7", true, true, 0},
    };
    int r = 1;
    for (const Caso& c : casos) {
        asiento(r, c.operacion, QDate(2013, 2, 1), "10",
                {{"TESORERIA", c.tesoreria}, {"TIPOPAGO", c.tipoPago}, {"TEXTOLIBRE", "LIBRE"},
                 {"ENDOSATARIO", "ENDOSO"}});
        Pagos = c.pagos;
        TDocupagos d;
        d.Registro = r;
        d.show();
        QApplication::processEvents();
        EXPECT_EQ(d.CbTipoPago->isEnabled(), c.formaPago) << c.operacion << r;
        EXPECT_EQ(d.Endosatario->isEnabled(), c.endosatario) << c.operacion << r;
        EXPECT_EQ(d.CbTipoPago->currentIndex(), c.indice) << c.operacion << r;
        EXPECT_EQ(d.TxtLibre->text(), "LIBRE");
        EXPECT_EQ(d.Endosatario->text(), c.endosatario ? "ENDOSO" : "");
        d.reject();
        ++r;
    }
}

TEST_F(Anexos, AceptarEscribeSoloLoHabilitado)
{
    asiento(1, "PCTEGPO", QDate(2013, 2, 1), "10",
            {{"TESORERIA", "5700000001"}, {"TIPOPAGO", "2"}, {"ENDOSATARIO", "A"}, {"DESCRIPCION", "PAGO"}});
    asiento(2, "PCTEIRD", QDate(2013, 2, 1), "10", {{"TIPOPAGO", ""}, {"ENDOSATARIO", "B"}});
    auto edita = [](int r, int indice, bool acepta) {
        TDocupagos d;
        d.Registro = r;
        d.show();
        QApplication::processEvents();
        d.CbTipoPago->setCurrentIndex(indice);
        d.TxtLibre->setText("nuevo texto");
        d.Endosatario->setText("otro");
        acepta ? d.accept() : d.reject();
    };
    edita(1, 0, false);
    EXPECT_EQ(AnoPrueba::asiento(1, "TIPOPAGO"), "2");
    EXPECT_EQ(AnoPrueba::asiento(1, "TEXTOLIBRE"), "");
    edita(1, 4, true);
    EXPECT_EQ(AnoPrueba::asiento(1, "TIPOPAGO"), "4");
    EXPECT_EQ(AnoPrueba::asiento(1, "TEXTOLIBRE"), "NUEVO TEXTO");
    EXPECT_EQ(AnoPrueba::asiento(1, "ENDOSATARIO"), "OTRO");
    EXPECT_EQ(AnoPrueba::asiento(1, "DESCRIPCION"), "PAGO");
    edita(2, 3, true);
    EXPECT_EQ(AnoPrueba::asiento(2, "TIPOPAGO"), "");
    EXPECT_EQ(AnoPrueba::asiento(2, "ENDOSATARIO"), "B");
    EXPECT_EQ(AnoPrueba::asiento(2, "TEXTOLIBRE"), "NUEVO TEXTO");
}

TEST_F(Anexos, DocumentoMuestraElAnexoYLuegoLosDocumentos)
{
    asiento(1, "PCTEGRP", QDate(2013, 2, 1), "10", {{"TESORERIA", "5720000001"}, {"TIPOPAGO", "2"}});
    asiento(2, "PCDOGAP", QDate(2013, 1, 1), "10");
    QStringList impresos;
    // The documents' own entry points come back afterwards.
    const auto pago = ServicioImprimePagoCorriente();
    const auto orden = ServicioImprimeOrdenTransferencia();
    RegistraServicio(ServicioImprimePagoCorriente(), [&](int r) { impresos << QString("pago %1").arg(r); });
    RegistraServicio(ServicioImprimeOrdenTransferencia(),
                     [&](int r, const QString&, const QString& t, const QString& tp) {
                         impresos << QString("transferencia %1 %2 %3").arg(r).arg(t, tp);
                     });
    auto* b = abre("");
    b->SituaEn(1);
    b->BtnDocumentoClick();   // the annex cancelled: the documents print all the same
    b->SituaEn(2);
    b->BtnDocumentoClick();   // an opening gets neither
    EXPECT_EQ(abiertas, QStringList{"Docupagos"});
    EXPECT_EQ(impresos, (QStringList{"pago 1", "transferencia 1 5720000001 2"}));
    ServicioImprimePagoCorriente() = pago;
    ServicioImprimeOrdenTransferencia() = orden;
}

TEST_F(Anexos, CadaFamiliaImprimeSuDocumento)
{
    AnoPrueba::tercero("0000000001", "SUMINISTROS SL");
    AnoPrueba::sql("UPDATE TERCEROS SET CCC = '21000001110123456789' WHERE CODIGO = '0000000001'");
    const AnoPrueba::Columnas banco{{"TERCERO", "0000000001"}, {"TESORERIA", "5720000001"}, {"TIPOPAGO", "2"}};
    struct Caso {
        const char* operacion;
        QStringList previas;   // captions of the previews shown, in order
    };
    const Caso casos[] = {
        {"PCTEGRP", {"Mandamiento de Pago", "Orden de Transferencia"}},
        {"PCTEGRO", {"Mandamiento de Pago"}},
        {"PCTEIRC", {"Mandamiento de Ingreso"}},
        {"PCDOIRD", {"Mandamiento de Ingreso"}},
        {"PCDOGPO", {"Mandamiento de Pago", "Orden de Transferencia"}},
        {"NPGASTO", {"Mandamiento de Pago", "Orden de Transferencia"}},
        // A refund of funds is a receipt: no bank order for it.
        {"NPGPARF", {"Mandamiento de Pago"}},
        {"NPPAIVA", {"Mandamiento de Pago"}},
        {"NPINGRE", {"Mandamiento de Ingreso"}},
        {"NPLQIVA", {"Liquidación del I.V.A"}},
        {"NPMVINT", {"Movimiento Interno de Tesorería"}},
        {"NPMODIF", {"Mandamiento de Pago"}},
        {"MCTRFCR", {"Modificación de Créditos"}},
    };
    int r = 1;
    for (const Caso& c : casos)
        asiento(r++, c.operacion, QDate(2013, 2, 1), "10", banco);
    QStringList vistas;
    VistaPreliminar->muestraModal = [&] {
        vistas << VistaPreliminar->windowTitle();
        return 0;
    };
    auto* b = abre("");
    r = 1;
    for (const Caso& c : casos) {
        vistas.clear();
        b->SituaEn(r++);
        b->BtnDocumentoClick();
        EXPECT_EQ(vistas, c.previas) << c.operacion;
    }
    VistaPreliminar->muestraModal = nullptr;
}
