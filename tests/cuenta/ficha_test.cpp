// The electronic-account data form offscreen: its group checks, the exit
// handlers, the data file in key order, the checks of "Generar" and the
// additional-information file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QPushButton>
#include <QTest>
#include <QFile>

#include "common/AnioPrueba.h"
#include "common/Golden.h"
#include "core/controls/Get.h"
#include "exports/FichaCuentaElectronica.h"
#include "platform/ini/IniFile.h"

namespace {

// Members are built in declaration order and destroyed in reverse, so the test year in `anio`
// exists before the form `f` and outlives it.
struct Ficha : ::testing::Test {
    AnioPrueba anio;
    TFichaCtaElectronica f;
    void SetUp() override
    {
        Habitantes = "1234";
        f.FormShow();
    }
    // Takes the same section and key names that the data file uses: ("EntLocal", "CodMap") is the
    // field written as CodMap under [EntLocal].
    QLineEdit* c(const char* s, const char* k) { return f.Campo(s, k); }
    // Fills the seven dates of the "Fechas" group. "Generar" stops on a blank one, so tests that
    // generate call this after FormShow.
    void fechas()
    {
        for (const char* k : {"AprobacionPpto", "AprobacionLiq", "FormacionCta", "InformeComision", "Exposicion",
                              "Presentacion", "AprobacionCta"})
            f.Fecha("Fechas", k)->SetText("15/03/2024");
    }
};

} // namespace

TEST_F(Ficha, ComprobacionesDeGrupo)
{
    EXPECT_EQ(f.PageControl->count(), 5);
    EXPECT_EQ(f.PageControl->currentIndex(), 4);
    for (int i : {0, 1, 3})
        EXPECT_FALSE(f.PageControl->isTabEnabled(i));
    // ValidaCOMARCA answers 0 for an empty group, 1 for a complete one and 2 for one partly
    // filled. The steps below go through 0, 2 and 1 by adding the name and CIF, then the state.
    c("Comarca", "CodMap")->setText("12345678");
    EXPECT_EQ(f.ValidaCOMARCA(), 0);                  // the registry code alone: empty
    c("Comarca", "Nombre")->setText("Tierra de Campos");
    c("Comarca", "CIF")->setText("P4700001J");
    EXPECT_EQ(f.ValidaCOMARCA(), 2);                  // no state button
    f.Estado("Comarca", 1)->setChecked(true);
    EXPECT_EQ(f.ValidaCOMARCA(), 1);
    // On a disabled tab the incomplete group is named; the form stays.
    f.Estado("Comarca", 1)->setChecked(false);
    c("Comarca", "CIF")->clear();
    // Emptied so that the comparison below sees only the message DatosCorrectos gives now.
    anio.ui.vistos.clear();
    EXPECT_FALSE(f.DatosCorrectos());
    EXPECT_EQ(anio.ui.textosVistos(), QStringList{"Datos incompletos: COMARCA"});
    EXPECT_EQ(f.ValidaEPE(), 0);
    c("EPE", "Nombre")->setText("Aguas");
    EXPECT_EQ(f.ValidaEPE(), 2);
    // A group whose name carries accents is named as it reads.
    for (const char* k : {"CodMap", "Nombre"})
        c("Comarca", k)->clear();
    // EPE still holds a name and nothing else, so it is incomplete too, yet the expected list has
    // one message, for this group.
    c("Agrupacion", "Nombre")->setText("Agrupación de Tierra de Campos");
    anio.ui.vistos.clear();
    EXPECT_FALSE(f.DatosCorrectos());
    EXPECT_EQ(anio.ui.textosVistos(), QStringList{"Datos incompletos: AGRUPACIÓN DE MUNICIPIOS"});
}

TEST_F(Ficha, SalidasDeNIFYCIF)
{
    // "1234567" is padded to 01234567, and 1234567 mod 23 = 19 gives L. In "Y1234567" the Y counts
    // as 1, so 11234567 mod 23 = 10 gives X.
    QLineEdit* nif = c("EntLocal", "NifAlcalde");
    // A foreigner's number and a K, L, M id keep their letters; a DNI is completed.
    for (auto [tecleado, queda] : {std::pair{"1234567", "01234567L"}, {"Y7765279X", "Y7765279X"},
                                   {"Y1234567", "Y1234567X"}, {"K7954220S", "K7954220S"}}) {
        nif->setText(tecleado);
        // The exit handler runs on FocusOut, which setText does not cause. Sending the event
        // directly needs no visible window, and sendEvent returns after it is handled, so the text
        // can be read at once.
        QFocusEvent salida(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(nif, &salida);
        EXPECT_EQ(nif->text(), queda) << tecleado;
    }
    QLineEdit* cif = c("EPE", "CIF");
    // The control of 2807900 is B: 4+8+0+7+9+0+0 = 28, 10-8 = 2, and position 2 of "JABCDEFGHI",
    // counted from 0, is B. The A here must be refused.
    cif->setText("P2807900A");
    EXPECT_FALSE(f.SalidaCIF(cif));
    EXPECT_EQ(anio.ui.textosVistos(), QStringList{"CIF Inválido"});
    cif->setText("Q2826000H");
    EXPECT_TRUE(f.SalidaCIF(cif));
    cif->setText("q2826000h");   // read as upper case
    EXPECT_TRUE(f.SalidaCIF(cif));
    cif->setText("X3606043B");   // no CIF starts with X
    EXPECT_FALSE(f.SalidaCIF(cif));
    // Numeric fields take digits, "," and "-" only, typed or pasted.
    QLineEdit* capital = c("RestoSocMer", "Capital");
    // validate takes the text and the position by non-const reference, hence the named variables.
    // Invalid, unlike Intermediate, makes a QLineEdit refuse the input.
    int pos = 0;
    QString pegado = "12a3";
    EXPECT_EQ(capital->validator()->validate(pegado, pos), QValidator::Invalid);
    QString bueno = "-1500,5";
    EXPECT_EQ(capital->validator()->validate(bueno, pos), QValidator::Acceptable);
}

TEST_F(Ficha, FicheroEnOrdenYReleidoIgual)
{
    c("EntLocal", "CodMap")->setText("01470001");
    c("EntLocal", "DirElectUnica")->setText("ayto@villa.es");
    f.Estado("SocMer", 3)->setChecked(true);
    f.ListaSoporte->setCurrentRow(0);
    f.GuardaDatos();
    const QByteArray primero = testutil::readFile(TFichaCtaElectronica::Fichero());
    // The bytes are compared raw so that the CRLF line ends and the leading zero of CodMap count
    // too.
    EXPECT_TRUE(primero.startsWith("[EntLocal]\r\nCodMap=01470001\r\nTipEntidad=Ayuntamiento\r\nCIF=P4712345A\r\n"));
    // The support is stored as the row number in the list, not as its text.
    EXPECT_TRUE(primero.contains("[Soporte Electronico]\r\nTipo=0\r\n"));
    EXPECT_FALSE(primero.contains("CodMEH"));
    const QStringList secciones = IniFile(TFichaCtaElectronica::Fichero()).sections();
    // Sections left blank are written as well, and comparing the lists checks their order along
    // with their names.
    EXPECT_EQ(secciones, (QStringList{"EntLocal", "EATIM", "Organismo", "EPE", "SocMer", "RestoSocMer", "Fundacion",
                                      "Consorcio", "Comarca", "Manco1", "Manco2", "Agrupacion", "EntCreada",
                                      "EntLiquidada", "Fechas", "Reconocimientos", "Reparos", "Soporte Electronico"}));
    // A second form loads what the first one saved; writing it again must give the same bytes, so
    // nothing is lost or reordered on the way.
    TFichaCtaElectronica otra;
    otra.FormShow();
    EXPECT_TRUE(otra.Estado("SocMer", 3)->isChecked());   // "3" checks "En Disolución"
    EXPECT_EQ(otra.Estado("SocMer", 3)->text(), QStringLiteral("En Disolución"));
    otra.GuardaDatos();
    EXPECT_EQ(testutil::readFile(TFichaCtaElectronica::Fichero()), primero);
}

TEST_F(Ficha, SalirConDatosTecleadosPreguntaAntesDePerderlos)
{
    // Nothing typed: "Salir" closes without a word.
    f.show();
    f.BtnSalir->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(anio.ui.vistos.isEmpty());
    // `guardado` tells whether the typed name must reach the file, `cerrado` whether the form must
    // be gone after the answer.
    struct Caso {
        const char* via;
        int respuesta;
        bool guardado, cerrado;
    } casos[] = {
        {"Salir", mrYes, true, true},  {"Salir", mrNo, false, true},  {"Salir", mrCancel, false, false},
        {"Esc", mrCancel, false, false}, {"Esc", mrNo, false, true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(QString("%1 %2").arg(caso.via).arg(caso.respuesta).toStdString());
        // Without this, the "AGUAS" saved by the first case would still be in the file and spoil
        // the cases that expect nothing saved. It also lets the field come up empty, so the typed
        // letters stand alone.
        QFile::remove(TFichaCtaElectronica::Fichero());
        anio.ui.vistos.clear();
        f.show();
        QLineEdit* nombre = c("EPE", "Nombre");
        QTest::keyClicks(nombre, "AGUAS");
        // Queued before the click, because the question is asked and answered while the click is
        // being handled.
        anio.ui.respuestas.push_back(caso.respuesta);
        if (QString(caso.via) == "Salir")
            QTest::mouseClick(f.BtnSalir, Qt::LeftButton);
        else
            QTest::keyClick(&f, Qt::Key_Escape);
        // ASSERT rather than EXPECT: the lines below index the first message and must not run
        // without one.
        ASSERT_EQ(anio.ui.vistos.size(), 1);
        EXPECT_EQ(anio.ui.vistos[0].texto, "Datos Modificados. ¿Guardar los Cambios?");
        EXPECT_EQ(anio.ui.vistos[0].botones, BotonSi | BotonNo | BotonCancelar);
        EXPECT_EQ(f.isVisible(), !caso.cerrado);
        EXPECT_EQ(IniFile(TFichaCtaElectronica::Fichero()).readString("EPE", "Nombre"),
                  caso.guardado ? "AGUAS" : "");
        if (!caso.cerrado) {
            EXPECT_EQ(nombre->text(), "AGUAS");   // back to the form, nothing lost
            // Answering No closes the form left open by Cancel, so the next case starts from a
            // hidden one.
            anio.ui.respuestas.push_back(mrNo);
            f.BtnSalir->click();
        }
        EXPECT_FALSE(f.isVisible());
    }
    // Saved with "Guardar Datos": nothing left to ask.
    anio.ui.vistos.clear();
    f.show();
    c("EPE", "Nombre")->setText("OTRA");
    f.BtnGuardar->click();
    f.BtnSalir->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(anio.ui.vistos.isEmpty());
}

TEST_F(Ficha, GenerarComprueba)
{
    fechas();
    Habitantes = "0";
    f.FormShow();
    fechas();
    c("RestoSocMer", "Capital")->setText("1500");
    f.BtnAceptarClick();
    EXPECT_FALSE(f.Aceptado);
    EXPECT_TRUE(QFileInfo::exists(TFichaCtaElectronica::Fichero()));   // saved all the same
    // Only the last message is compared, so earlier ones do not matter here.
    EXPECT_EQ(anio.ui.textosVistos().last(),
              QStringLiteral("El número de habitantes no puede ser 0. Cambielo en los Parámetros de Configuración "));
    Habitantes = "1234";
    f.FormShow();
    fechas();
    // Completes the group, state button included, so that the blank date set below is what stops
    // "Generar".
    c("RestoSocMer", "Nombre")->setText("Gestora S.A.");
    c("RestoSocMer", "CIF")->setText("A28260008");
    c("RestoSocMer", "CNAE")->setText("3600");
    c("RestoSocMer", "Capital")->setText("1500");
    c("RestoSocMer", "Participacion")->setText("12,5");
    f.Estado("RestoSocMer", 1)->setChecked(true);
    f.Fecha("Fechas", "Exposicion")->SetText("");
    f.BtnAceptarClick();
    EXPECT_EQ(anio.ui.textosVistos().last(), QStringLiteral("La Fecha no puede estar en blanco"));
    f.Fecha("Fechas", "Exposicion")->SetText("15/03/2024");
    f.BtnAceptarClick();
    EXPECT_TRUE(f.Aceptado);
    // No focus event was sent to the field, yet after "Generar" the typed "1500" reads with two
    // decimals.
    EXPECT_EQ(c("RestoSocMer", "Capital")->text(), "1500,00");
}

TEST_F(Ficha, FicheroAdicionalConNombreConAmpersand)
{
    // The ampersand tests the escaping in the XML; the hyphens of the id must be gone from the
    // file name checked below.
    PonEntidad("AYUNTAMIENTO DE VILLA & CAMPO", "P-1234567-A", "VALLADOLID", "CASTILLA Y LEÓN");
    f.FormShow();
    fechas();
    c("EntLocal", "Direccion")->setText("PLAZA MAYOR 1");
    c("EntLocal", "NifAlcalde")->setText("01234567L");
    c("EntLocal", "NomAlcalde")->setText("ANA");
    // "&" and "<" cannot stand raw in XML text, so this name has to be escaped in the output.
    c("Fundacion", "Nombre")->setText("FUNDACION R&D <CULTURA>");
    c("Fundacion", "CIF")->setText("G28260001");
    c("Fundacion", "CNAE")->setText("9499");
    c("Fundacion", "Aportacion")->setText("300,00");
    f.Estado("Fundacion", 2)->setChecked(true);
    c("Reparos", "Numero")->setText("2");
    const QString ruta = f.GeneraXMLAdicional();
    EXPECT_EQ(QFileInfo(ruta).fileName(), QStringLiteral("P1234567A_2024_INF-ADICIONAL-01.XML"));
    // Compared byte by byte with the stored file, so spacing, encoding and element order count as
    // well as the values.
    EXPECT_TRUE(golden::CoincideBytes("cuenta/info_adicional.xml", testutil::readFile(ruta)));
}

// A foreign mayor's NIE, typed and left, reaches the general account as typed.
TEST_F(Ficha, ElNIEDelAlcaldeLlegaAlXMLComoSeTecleo)
{
    f.FormShow();
    fechas();
    c("EntLocal", "Direccion")->setText("PLAZA MAYOR 1");
    QLineEdit* nif = c("EntLocal", "NifAlcalde");
    nif->setText("Y7765279X");
    QFocusEvent salida(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(nif, &salida);
    c("EntLocal", "NomAlcalde")->setText("ANA");
    c("Reparos", "Numero")->setText("2");
    const QByteArray xml = testutil::readFile(f.GeneraXMLAdicional());
    EXPECT_TRUE(xml.contains("<NIF-NIE>Y7765279X</NIF-NIE>")) << xml.left(2000).toStdString();
    // 07765279L is what the DNI rule would make of the number with its Y dropped: padded to eight
    // digits, 7765279 mod 23 = 19, letter L.
    EXPECT_FALSE(xml.contains("07765279L"));
}

// The picture of the fifth tab for the documentation; written only on request.
TEST_F(Ficha, FotoDeLaPestanaCinco)
{
    const QByteArray destino = qgetenv("TM_FOTO_FICHA");
    // GTEST_SKIP leaves the test at once, so an ordinary run writes no picture.
    if (destino.isEmpty())
        GTEST_SKIP() << "TM_FOTO_FICHA names the picture to write";
    f.resize(900, 560);
    f.show();
    // Lets the pending show and layout events run, so the form is grabbed at its new size.
    QApplication::processEvents();
    // The variable holds raw bytes in the local encoding, and save picks the image format from the
    // file's suffix.
    EXPECT_TRUE(f.grab().save(QString::fromLocal8Bit(destino)));
}
