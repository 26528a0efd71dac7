// The settings form over "DATOS.INI" and "CONFIG.INI".
#include "Entorno.h"

#include "engine/Configuracion.h"
#include "core/shell/FichaConfiguracion.h"
#include "core/controls/Get.h"
#include "platform/ini/IniFile.h"
#include "platform/widgets/LineEdit.h"
#include "platform/widgets/NumericEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <functional>

using shelltest::Entorno;

namespace {

// Drives the settings form as a user would and compares three things: the fields on screen, the
// global settings and the raw contents of the two INI files. Tests start from the entity and the
// year 2024 that SetUp puts in place. Showing a TPreferencias fills its fields from what is
// stored, and its accept button writes them back, so a test must write its INI files before
// show(). Ajustes holds a snapshot of the globals, which lets a save be compared with a later
// reload. Messages raised by the form are read from the inherited ui_, whose record grows until a
// test clears it.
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
    // The pieces are joined without adding a slash, so programa_ must already end in one. The year
    // is fixed to 2024: a test that moves to another year cannot use this path for it.
    QString datos() const { return programa_ + QStringLiteral("2024/DATOS.INI"); }
    QString config() const { return programa_ + QStringLiteral("CONFIG.INI"); }
};

// A copy by value, so it keeps the saved settings while the globals are reset and loaded again.
struct Ajustes {
    QString alcalde, secretario, tesorero, iva1, iva2, iva3, vinculacion, pagos, dudoso, bloqueo, habitantes;
    bool autoUpdate;
    static Ajustes actuales()
    {
        // The members are filled by position and the first eleven are all QString, so two swapped
        // names would still compile. Keep this list in the order of the declaration.
        return {Alcalde, Secretario, Tesorero, IVA1, IVA2, IVA3, Vinculacion, Pagos, DudosoCobro, FechaBloqueo,
                Habitantes, ActualizarAlIniciar};
    }
    // Compares member by member, so a setting added to the struct joins the reload check by
    // itself.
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
    // This means something only after show(): a button inside a hidden window reports that it is
    // not visible in any case.
    EXPECT_FALSE(f.BtnSelEntidad->isVisible());
    EXPECT_EQ(f.edPresidente->text(), QStringLiteral("D. JUAN ALCALDE"));
    // 10 comes from the prepared year; with nothing stored this field would show 7. The fields
    // edIVAsr, edIVAr and edIVAg hold IVA1, IVA2 and IVA3.
    EXPECT_EQ(f.edIVAr->value(), Importe::desdeEntero(10));
    EXPECT_EQ(f.edPathCopias->text(), QStringLiteral("/tmp/"));

    // Typed in lower case but expected back as "DÑA. MARÍA PÉREZ", so the form's upper-casing has
    // to handle ñ and accented vowels too.
    f.edPresidente->setText(QStringLiteral("dña. maría pérez"));
    f.edTesorero->setText(QStringLiteral("D. ANTONIO TESORERO"));
    // Both combo boxes are stored by index and not by their text: index 3 is written as "3".
    f.CBVinculacion->setCurrentIndex(3);
    f.CBTipoPago->setCurrentIndex(2);
    f.edDudosoCobro->setValueText(QStringLiteral("25"));
    f.edHabitantes->setValueText(QStringLiteral("1234"));
    f.edIVAsr->setValueText(QStringLiteral("5"));
    f.DateBloqueo->SetText(QStringLiteral("31/03/2024"));
    f.WebOrgExt->setText(QStringLiteral("https://control.example/cuentas"));
    f.ckAutoUpdate->setChecked(false);
    // The answer of the folder browser has to be queued before the click, because an empty queue
    // counts as cancelling. The queued path has no final slash; the form adds it.
    ui_.carpetas.push_back(carpeta_.path() + QStringLiteral("copias"));
    f.BtnDirectorio->click();
    EXPECT_EQ(f.PathCopias(), carpeta_.path() + QStringLiteral("copias/"));
    f.BtnAceptar->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);

    // Taken before any file is read again, so it shows that accepting updates the globals as well
    // as the files.
    const Ajustes guardados = Ajustes::actuales();
    EXPECT_EQ(guardados.alcalde, QStringLiteral("DÑA. MARÍA PÉREZ"));
    EXPECT_EQ(guardados.vinculacion, QStringLiteral("3"));
    EXPECT_EQ(guardados.pagos, QStringLiteral("2"));
    EXPECT_EQ(guardados.iva1, QStringLiteral("5"));
    EXPECT_EQ(guardados.bloqueo, QStringLiteral("31/03/2024"));
    EXPECT_FALSE(guardados.autoUpdate);

    // Opened after the save, to check the stored text itself. The entity's settings go to the
    // year's file, while the backup folder, the update flag and the current year go to the common
    // one.
    IniFile d(datos()), c(config());
    EXPECT_EQ(d.readString(QStringLiteral("Datos"), QStringLiteral("Alcalde")), QStringLiteral("DÑA. MARÍA PÉREZ"));
    EXPECT_EQ(d.readString(QStringLiteral("Datos"), QStringLiteral("Habitantes")), QStringLiteral("1234"));
    EXPECT_EQ(d.readString(QStringLiteral("OrganoControl"), QStringLiteral("web")), QStringLiteral("https://control.example/cuentas"));
    EXPECT_EQ(c.readString(QStringLiteral("Datos"), QStringLiteral("PathCopias")), carpeta_.path() + QStringLiteral("copias/"));
    EXPECT_EQ(c.readString(QStringLiteral("Datos"), QStringLiteral("AutoUpdate")), QStringLiteral("0"));
    EXPECT_EQ(c.readString(QStringLiteral("Datos"), QStringLiteral("Ejercicio")), QStringLiteral("2024"));

    // A fresh run reading the two files gets the same settings.
    ReiniciaGlobales();
    // The path and the year have to be back in place before LeeDatosEjercicio, as they decide
    // which files it reads.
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
    // The date holds just the separators and spaces of an empty mask. The other keys are absent,
    // and the form must still load and save.
    testutil::writeFile(datos(), "[Datos]\r\nFechaBloqueo=  /  /    \r\nAlcalde=D. UNO\r\n");
    TPreferencias f;
    f.show();
    EXPECT_EQ(f.DateBloqueo->Text(), f.DateBloqueo->Mascara());
    f.edPresidente->setText(QStringLiteral("D. OTRO"));
    f.BtnCancelar->click();
    EXPECT_EQ(f.result(), QDialog::Rejected);
    // Showing the form again fills the fields afresh, which drops the cancelled "D. OTRO".
    f.show();
    EXPECT_EQ(f.edPresidente->text(), QStringLiteral("D. UNO"));
    f.BtnAceptar->click();
    // "x" is what a missing key would give, so an empty result means that the key was written with
    // no value, without the separators of the mask.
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
        // Read after the rewrite above and before the form opens, so the comparison at the end
        // covers both show() and the refused save.
        const QByteArray antes = testutil::readFile(datos()), configAntes = testutil::readFile(config());
        // Without this the second pass could succeed on the message left by the first.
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
        EXPECT_EQ(f.Hoja->currentWidget(), f.Hoja3);   // where the browse button is
        EXPECT_EQ(testutil::readFile(datos()), antes);
        EXPECT_EQ(testutil::readFile(config()), configAntes);
    }
}

TEST_F(Preferencias, NewYearWithoutSettingsShowsTheDefaults)
{
    // The new folder gets no settings file, so the form falls back to its defaults. Rates of 4, 7
    // and 16 also show that the 10 stored for 2024 does not carry over.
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
    // Stops the test here if there was no message, since last() on an empty list is not valid.
    ASSERT_FALSE(ui_.vistos.isEmpty());
    EXPECT_EQ(ui_.vistos.last().titulo, QStringLiteral("Error"));
    EXPECT_TRUE(ui_.vistos.last().texto.contains(QStringLiteral("'x'")));
}

TEST_F(Preferencias, OneUnreadableSettingLeavesTheOthersShownAndUntouched)
{
    const QByteArray buenos = "[Datos]\r\nAlcalde=D. JUAN ALCALDE\r\nIVA1=4\r\nIVA2=10\r\nIVA3=21\r\nVinculacion=2\r\n"
                              "Pagos=3\r\nDudosoCobro=25\r\nFechaBloqueo=31/01/2024\r\nHabitantes=1500\r\n";
    struct Caso {
        const char* clave;
        const char* valor;
        bool aCorregir;                      // a blank lock date is a value the user can keep
        // Sets the failed field as the user would, after a first save has been refused.
        std::function<void(TPreferencias&)> corrige;
        const char* guardado;                // what "Aceptar" writes for the key then
    };
    // The cases cover text that is no number, a number that is still refused (7), an empty value,
    // digits with a letter among them and a word in place of a date. The date needs no correction:
    // it is saved as blank.
    const Caso casos[] = {
        {"Vinculacion", "x", true, [](TPreferencias& f) { f.CBVinculacion->setCurrentIndex(4); }, "4"},
        {"Vinculacion", "7", true, [](TPreferencias& f) { f.CBVinculacion->setCurrentIndex(0); }, "0"},
        {"Pagos", "", true, [](TPreferencias& f) { f.CBTipoPago->setCurrentIndex(1); }, "1"},
        {"IVA2", "x", true, [](TPreferencias& f) { f.edIVAr->setText(QStringLiteral("10")); }, "10"},
        {"Habitantes", "12a4", true, [](TPreferencias& f) { f.edHabitantes->setText(QStringLiteral("1600")); }, "1600"},
        {"FechaBloqueo", "ayer", false, [](TPreferencias&) {}, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.clave) + "=" + c.valor);
        QByteArray contenido = buenos;
        const int i = contenido.indexOf(QByteArray(c.clave) + '=');
        // Replaces from the key up to the carriage return, so the line ending survives: for IVA2,
        // the seven characters of "IVA2=10" become "IVA2=x". The key has to exist in the good
        // text, or the index would be -1.
        contenido.replace(i, contenido.indexOf('\r', i) - i, QByteArray(c.clave) + '=' + c.valor);
        testutil::writeFile(datos(), contenido);
        ui_.vistos.clear();
        TPreferencias f;
        f.show();
        // One bad key gives one message, however many fields load after it. The check is fatal
        // because the next lines read the first entry.
        ASSERT_EQ(ui_.vistos.size(), 1);
        EXPECT_EQ(ui_.vistos[0].titulo, QStringLiteral("Error"));
        EXPECT_TRUE(ui_.vistos[0].texto.contains(QLatin1String(c.clave)));
        EXPECT_TRUE(ui_.vistos[0].texto.contains(QLatin1Char('\'') + QLatin1String(c.valor) + QLatin1Char('\'')));

        // Every other field shows what is stored.
        const QString clave = QLatin1String(c.clave);
        EXPECT_EQ(f.edPresidente->text(), QStringLiteral("D. JUAN ALCALDE"));
        EXPECT_EQ(f.edIVAsr->value(), Importe::desdeEntero(4));
        EXPECT_EQ(f.edIVAg->value(), Importe::desdeEntero(21));
        EXPECT_EQ(f.edDudosoCobro->value(), Importe::desdeEntero(25));
        EXPECT_EQ(f.edPathCopias->text(), QStringLiteral("/tmp/"));
        // The field of the failed key is skipped in these checks, as what it displays is left open
        // here.
        if (clave != QLatin1String("Vinculacion"))
            EXPECT_EQ(f.CBVinculacion->currentIndex(), 2);
        if (clave != QLatin1String("Pagos"))
            EXPECT_EQ(f.CBTipoPago->currentIndex(), 3);
        if (clave != QLatin1String("IVA2"))
            EXPECT_EQ(f.edIVAr->value(), Importe::desdeEntero(10));
        if (clave != QLatin1String("Habitantes"))
            EXPECT_EQ(f.edHabitantes->value(), Importe::desdeEntero(1500));
        if (clave != QLatin1String("FechaBloqueo"))
            EXPECT_EQ(f.DateBloqueo->Text(), QStringLiteral("31/01/2024"));

        if (c.aCorregir) {
            // Nothing is written until the field that failed is set.
            f.BtnAceptar->click();
            EXPECT_NE(f.result(), QDialog::Accepted);
            EXPECT_EQ(testutil::readFile(datos()), contenido);
            // The load error is still first in the record, so the refusal has to be looked for at
            // the end.
            EXPECT_TRUE(ui_.vistos.last().texto.startsWith(QStringLiteral("Indique ")));
            // The refusal also brings forward the tab of the field to correct.
            EXPECT_EQ(f.Hoja->currentWidget(), clave == QLatin1String("IVA2") ? f.Hoja5 : f.Hoja4);
            c.corrige(f);
        }
        // For the date this is the first press; for the other cases it is the second, after the
        // correction.
        f.BtnAceptar->click();
        EXPECT_EQ(f.result(), QDialog::Accepted);
        const IniFile d(datos());
        // The table repeats the good file, and the key under test expects its corrected value
        // instead: with Habitantes broken, 1600 is expected there and the other eight keys keep
        // their values. The first entry spells out std::pair to fix the type for the rest.
        for (const auto& [k, v] : {std::pair{"Alcalde", "D. JUAN ALCALDE"}, {"IVA1", "4"}, {"IVA2", "10"}, {"IVA3", "21"},
                                   {"Vinculacion", "2"}, {"Pagos", "3"}, {"DudosoCobro", "25"},
                                   {"FechaBloqueo", "31/01/2024"}, {"Habitantes", "1500"}})
            EXPECT_EQ(d.readString(QStringLiteral("Datos"), QLatin1String(k)),
                      QLatin1String(k) == clave ? QLatin1String(c.guardado) : QLatin1String(v))
                << k;
    }
}
