// The settings form over "DATOS.INI" and "CONFIG.INI".
#include "Entorno.h"

#include "core/Configuracion.h"
#include "core/FichaConfiguracion.h"
#include "core/Get.h"
#include "platform/ini/IniFile.h"
#include "platform/widgets/LineEdit.h"
#include "platform/widgets/NumericEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

using shelltest::Entorno;

namespace {

class Preferencias : public Entorno {
protected:
    void SetUp() override
    {
        Entorno::SetUp();
        PonRutaPrograma(programa_);
        PonEntidad(QStringLiteral("AYUNTAMIENTO DE VILLAPRUEBA"), QStringLiteral("P9999999G"), QStringLiteral("LEÓN"),
                   QStringLiteral("CASTILLA Y LEÓN"));
        preparaAnio(QStringLiteral("2024"));
        PonEjercicio(QStringLiteral("2024"));
    }
    QString datos() const { return programa_ + QStringLiteral("2024/DATOS.INI"); }
    QString config() const { return programa_ + QStringLiteral("CONFIG.INI"); }
};

struct Ajustes {
    QString alcalde, secretario, tesorero, iva1, iva2, iva3, vinculacion, pagos, dudoso, bloqueo, habitantes;
    bool autoUpdate;
    static Ajustes actuales()
    {
        return {Alcalde, Secretario, Tesorero, IVA1, IVA2, IVA3, Vinculacion, Pagos, DudosoCobro, FechaBloqueo,
                Habitantes, ActualizarAlIniciar};
    }
    bool operator==(const Ajustes&) const = default;
};

} // namespace

TEST_F(Preferencias, AcceptWritesBothFilesAndReadingThemGivesTheSameSettings)
{
    TPreferencias f;
    f.show();
    EXPECT_EQ(f.edEntidad->text(), QStringLiteral("AYUNTAMIENTO DE VILLAPRUEBA"));
    EXPECT_EQ(f.edCif->text(), QStringLiteral("P9999999G"));
    EXPECT_TRUE(f.edEntidad->isReadOnly());
    EXPECT_FALSE(f.BtnSelEntidad->isVisible());
    EXPECT_EQ(f.edPresidente->text(), QStringLiteral("D. JUAN ALCALDE"));
    EXPECT_EQ(f.edIVAr->value(), Importe::desdeEntero(10));
    EXPECT_EQ(f.edPathCopias->text(), QStringLiteral("/tmp/"));

    f.edPresidente->setText(QStringLiteral("dña. maría pérez"));
    f.edTesorero->setText(QStringLiteral("D. ANTONIO TESORERO"));
    f.CBVinculacion->setCurrentIndex(3);
    f.CBTipoPago->setCurrentIndex(2);
    f.edDudosoCobro->setValueText(QStringLiteral("25"));
    f.edHabitantes->setValueText(QStringLiteral("1234"));
    f.edIVAsr->setValueText(QStringLiteral("5"));
    f.DateBloqueo->SetText(QStringLiteral("31/03/2024"));
    f.WebOrgExt->setText(QStringLiteral("https://control.example/cuentas"));
    f.ckAutoUpdate->setChecked(false);
    ui_.carpetas.push_back(carpeta_.path() + QStringLiteral("copias"));
    f.BtnDirectorio->click();
    EXPECT_EQ(f.PathCopias(), carpeta_.path() + QStringLiteral("copias/"));
    f.BtnAceptar->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);

    const Ajustes guardados = Ajustes::actuales();
    EXPECT_EQ(guardados.alcalde, QStringLiteral("DÑA. MARÍA PÉREZ"));
    EXPECT_EQ(guardados.vinculacion, QStringLiteral("3"));
    EXPECT_EQ(guardados.pagos, QStringLiteral("2"));
    EXPECT_EQ(guardados.iva1, QStringLiteral("5"));
    EXPECT_EQ(guardados.bloqueo, QStringLiteral("31/03/2024"));
    EXPECT_FALSE(guardados.autoUpdate);

    IniFile d(datos()), c(config());
    EXPECT_EQ(d.readString(QStringLiteral("Datos"), QStringLiteral("Alcalde")), QStringLiteral("DÑA. MARÍA PÉREZ"));
    EXPECT_EQ(d.readString(QStringLiteral("Datos"), QStringLiteral("Habitantes")), QStringLiteral("1234"));
    EXPECT_EQ(d.readString(QStringLiteral("OrganoControl"), QStringLiteral("web")), QStringLiteral("https://control.example/cuentas"));
    EXPECT_EQ(c.readString(QStringLiteral("Datos"), QStringLiteral("PathCopias")), carpeta_.path() + QStringLiteral("copias/"));
    EXPECT_EQ(c.readString(QStringLiteral("Datos"), QStringLiteral("AutoUpdate")), QStringLiteral("0"));
    EXPECT_EQ(c.readString(QStringLiteral("Datos"), QStringLiteral("Ejercicio")), QStringLiteral("2024"));

    // A fresh run reading the two files gets the same settings.
    ReiniciaGlobales();
    PonRutaPrograma(programa_);
    PonEjercicio(QStringLiteral("2024"));
    TPreferenciasDatos p;
    LeeDatosEjercicio(p);
    EXPECT_TRUE(Ajustes::actuales() == guardados);
    EXPECT_EQ(p.PathCopias, carpeta_.path() + QStringLiteral("copias/"));
    EXPECT_EQ(p.WebOrganoControl, QStringLiteral("https://control.example/cuentas"));

    // Shown again, the form shows what was saved.
    f.hide();
    f.show();
    EXPECT_EQ(f.CBVinculacion->currentIndex(), 3);
    EXPECT_EQ(f.DateBloqueo->Text(), QStringLiteral("31/03/2024"));
    EXPECT_FALSE(f.ckAutoUpdate->isChecked());
    EXPECT_EQ(f.Hoja->currentIndex(), 0);
}

TEST_F(Preferencias, BlankLockDateAndCancelledEditsAreNotKept)
{
    testutil::writeFile(datos(), "[Datos]\r\nFechaBloqueo=  /  /    \r\nAlcalde=D. UNO\r\n");
    TPreferencias f;
    f.show();
    EXPECT_EQ(f.DateBloqueo->Text(), f.DateBloqueo->Mascara());
    f.edPresidente->setText(QStringLiteral("D. OTRO"));
    f.BtnCancelar->click();
    EXPECT_EQ(f.result(), QDialog::Rejected);
    f.show();
    EXPECT_EQ(f.edPresidente->text(), QStringLiteral("D. UNO"));
    f.BtnAceptar->click();
    EXPECT_EQ(IniFile(datos()).readString(QStringLiteral("Datos"), QStringLiteral("FechaBloqueo"), QStringLiteral("x")),
              QString());
    EXPECT_TRUE(IniFile(datos()).hasKey(QStringLiteral("Datos"), QStringLiteral("FechaBloqueo")));
}

TEST_F(Preferencias, NoBackupFolderRefusesAndWritesNothing)
{
    // Cancelling the browser empties the folder; the old "A:\" counts as none.
    for (const bool porDefecto : {false, true}) {
        SCOPED_TRACE(porDefecto);
        if (porDefecto)
            testutil::writeFile(config(), "[Datos]\r\nEjercicio=2024\r\n");
        const QByteArray antes = testutil::readFile(datos()), configAntes = testutil::readFile(config());
        ui_.vistos.clear();
        TPreferencias f;
        f.show();
        if (!porDefecto)
            f.BtnDirectorio->click();   // no folder queued: cancelled
        EXPECT_TRUE(f.edPathCopias->text().isEmpty());
        f.edPresidente->setText(QStringLiteral("D. NUEVO"));
        f.BtnAceptar->click();
        EXPECT_NE(f.result(), QDialog::Accepted);
        EXPECT_TRUE(ui_.textosVistos().contains(QStringLiteral("No hay directorio de Copias seleccionado")));
        EXPECT_EQ(testutil::readFile(datos()), antes);
        EXPECT_EQ(testutil::readFile(config()), configAntes);
    }
}

TEST_F(Preferencias, NewYearWithoutSettingsShowsTheDefaults)
{
    QDir().mkpath(programa_ + QStringLiteral("2025"));
    PonEjercicio(QStringLiteral("2025"));
    TPreferencias f;
    f.show();
    EXPECT_EQ(f.edPresidente->text(), QStringLiteral("SR. ALCALDE-PRESIDENTE"));
    EXPECT_EQ(f.edSecretario->text(), QStringLiteral("SR. SECRETARIO-INTERVENTOR"));
    EXPECT_EQ(f.edIVAsr->value(), Importe::desdeEntero(4));
    EXPECT_EQ(f.edIVAr->value(), Importe::desdeEntero(7));
    EXPECT_EQ(f.edIVAg->value(), Importe::desdeEntero(16));
    EXPECT_EQ(f.CBVinculacion->currentText(), QStringLiteral("NO USAR"));
    EXPECT_EQ(f.CBTipoPago->currentText(), QStringLiteral("INGRESO EN CUENTA"));
}

TEST_F(Preferencias, BindingLevelThatIsNoNumberIsAConversionError)
{
    testutil::writeFile(datos(), "[Datos]\r\nVinculacion=x\r\n");
    TPreferencias f;
    f.show();
    ASSERT_FALSE(ui_.vistos.isEmpty());
    EXPECT_EQ(ui_.vistos.last().titulo, QStringLiteral("Error"));
    EXPECT_TRUE(ui_.vistos.last().texto.contains(QStringLiteral("'x'")));
}
