// The posting engine: numbering, edit or append, the date rule, the links of
// opening entries, the closed year, the recomputation it triggers, the
// predefined entries, the usage tests and the binding-level check.
#include "common/AnioPrueba.h"
#include "common/UiGuionada.h"
#include "engine/aLibros.h"
#include "engine/Esquema.h"
#include "platform/db/DbError.h"
#include "platform/values/Errores.h"
#include "reports/prnLiquidacionPpto.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

RegistroApunte Apunte(const QString& op = QStringLiteral("PCTEGRO"), const QString& partida = "G122100",
                      const QString& importe = "100")
{
    RegistroApunte a;
    a.OPERACION = op;
    a.PARTIDA = partida;
    a.IMPORTEA = importe;
    a.FECHAA = "15/03/2013";
    a.DESCRIPCION = QStringLiteral("Apunte de prueba");
    return a;
}

struct Posting : AnoPrueba {
    UiGuionada ui;
};

} // namespace

TEST(RegistroApunte, CamposCortadosYLimpios)
{
    RegistroApunte a;
    EXPECT_EQ(a.FECHAA, "/  /");
    EXPECT_EQ(a.IMPORTEA, "0");
    EXPECT_EQ(a.IMPORTE9, "0");
    EXPECT_EQ(a.TERCERO, "");
    a.PARTIDA = "G1221009999";
    a.TIPOPAGO = "12";
    a.DESCRIPCION = QString(200, QChar(u'Ñ'));
    EXPECT_EQ(a.PARTIDA, "G122100");
    EXPECT_EQ(a.TIPOPAGO, "1");
    EXPECT_EQ(a.DESCRIPCION.texto().size(), 105);
    EXPECT_TRUE(PonCampoApunte(a, "importe3", "12,5"));
    EXPECT_EQ(a.Partida(3), "");
    EXPECT_EQ(a.ImporteN(3), "12,5");
    EXPECT_FALSE(PonCampoApunte(a, "NOEXISTE", "x"));
    EXPECT_FALSE(PonCampoApunte(a, "REGISTRO", "x1"));
    a.REGISTRO = 9;
    LimpiaApunte(a);
    EXPECT_EQ(a.REGISTRO, 0);
    EXPECT_EQ(a.PARTIDA, "");
    EXPECT_EQ(a.IMPORTE3, "0");
    EXPECT_EQ(CamposApunte().size(), 39);
}

TEST(Posting, NumeraEditaOAnade)
{
    Posting p;
    RegistroApunte a = Apunte();
    a.TEXTOLIBRE = "Texto libre";
    a.ENDOSATARIO = "Endosatario";
    EXPECT_EQ(PasaALibros(a), 1);
    a.REGISTRO = -1;
    EXPECT_EQ(PasaALibros(a), 2);
    a.REGISTRO = 57;   // no such row: appended with the next number
    EXPECT_EQ(PasaALibros(a), 3);
    EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), 3);

    // Edit: the row keeps its number, its free text and its endorsee.
    RegistroApunte e = Apunte(QStringLiteral("PCTEGPO"), "G122101", "7");
    e.REGISTRO = 2;
    e.TEXTOLIBRE = "otro";
    e.ENDOSATARIO = "otro";
    EXPECT_EQ(PasaALibros(e), 2);
    EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), 3);
    EXPECT_EQ(AnoPrueba::asiento(2, "OPERACION"), "PCTEGPO");
    EXPECT_EQ(AnoPrueba::asiento(2, "PARTIDA"), "G122101");
    EXPECT_EQ(AnoPrueba::asiento(2, "TEXTOLIBRE"), "Texto libre");
    EXPECT_EQ(AnoPrueba::asiento(2, "ENDOSATARIO"), "Endosatario");
    EXPECT_EQ(AnoPrueba::asiento(1, "IMPORTEA"), "100");
    EXPECT_EQ(p.ui.esperas.value(0), "Espere por favor|Guardando datos en Libros Contables.");
}

// FECHAA when given, else FECHAB's date; with neither the stored FECHAA
// stays; FECHAB is written or emptied.
TEST(Posting, ReglaDeFechas)
{
    struct Caso { const char* a; const char* b; bool edita; const char* fechaA; const char* fechaB; };
    const Caso casos[] = {
        {"10/02/2013", "/  /", false, "10/02/2013", ""},
        {"/  /", "11/02/2013", false, "11/02/2013", "11/02/2013"},
        {"10/02/2013", "11/02/2013", false, "10/02/2013", "11/02/2013"},
        {"/  /", "/  /", false, "", ""},
        {"  /  /    ", "", false, "", ""},
        {"10/02/2013", "/  /", true, "10/02/2013", ""},
        {"/  /", "11/02/2013", true, "11/02/2013", "11/02/2013"},
        {"/  /", "/  /", true, "01/01/2013", ""},
    };
    Posting p;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.a) + " " + c.b + (c.edita ? " edita" : " alta"));
        AnoPrueba::sql("DELETE FROM ASIENTOS");
        RegistroApunte a = Apunte();
        if (c.edita) {
            a.FECHAA = "01/01/2013";
            a.FECHAB = "05/01/2013";
            ASSERT_EQ(PasaALibros(a), 1);
            a.REGISTRO = 1;
        }
        a.FECHAA = c.a;
        a.FECHAB = c.b;
        const int r = PasaALibros(a);
        EXPECT_EQ(AnoPrueba::asiento(r, "FECHAA"), c.fechaA);
        EXPECT_EQ(AnoPrueba::asiento(r, "FECHAB"), c.fechaB);
    }
}

TEST(Posting, FechaInvalidaNoEscribeNada)
{
    Posting p;
    RegistroApunte a = Apunte();
    a.FECHAA = "31/04/2013";
    EXPECT_THROW(PasaALibros(a), ErrorConversion);
    EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), 0);
}

// Opening entries of closed budgets carry their own number; every other
// code keeps the record's link. AFECTADO is emptied on every write.
TEST(Posting, CerradoYAfectado)
{
    Posting p;
    PasaALibros(Apunte());
    RegistroApunte g = Apunte("PCDOGAP");
    g.CERRADO = "77";
    EXPECT_EQ(PasaALibros(g), 2);
    EXPECT_EQ(AnoPrueba::asiento(2, "CERRADO"), "2");
    RegistroApunte i = Apunte("PCDOIAP", "I 10000");
    EXPECT_EQ(PasaALibros(i), 3);
    EXPECT_EQ(AnoPrueba::asiento(3, "CERRADO"), "3");
    RegistroApunte o = Apunte("PCDOGPO");
    o.CERRADO = "2";
    EXPECT_EQ(PasaALibros(o), 4);
    EXPECT_EQ(AnoPrueba::asiento(4, "CERRADO"), "2");

    AnoPrueba::sql("UPDATE ASIENTOS SET AFECTADO = 'P1'");
    RegistroApunte e = Apunte();
    e.REGISTRO = 1;
    PasaALibros(e);
    EXPECT_EQ(AnoPrueba::asiento(1, "AFECTADO"), "");
    EXPECT_EQ(AnoPrueba::asiento(4, "AFECTADO"), "P1");
}

TEST(Posting, EjercicioCerradoNoEscribe)
{
    Posting p;
    EjercicioCerrado = true;
    EXPECT_EQ(PasaALibros(Apunte()), -1);
    EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), 0);
    ASSERT_EQ(p.ui.vistos.size(), 1);
    EXPECT_EQ(p.ui.vistos[0].texto,
              QStringLiteral("¡¡¡El Ejercicio 2013 está Cerrado!!! \r\n\r\nNO SE GUARDARAN LOS CAMBIOS."));
    EXPECT_TRUE(p.ui.esperas.isEmpty());
}

// Which budget side a posting recomputes, by binding level and code.
TEST(Posting, RecalculaSoloSuLado)
{
    struct Caso { const char* nivel; const char* op; const char* partida; bool gastos; bool ingresos; };
    const Caso casos[] = {
        {"4", "PCTEGRO", "G122100", true, false},
        {"4", "PCTEIRD", "I 10000", false, true},
        {"1", "PCTEGCO", "G122100", true, false},
        {"0", "PCTEGRO", "G122100", false, false},
        {"0", "PCTEIRD", "I 10000", false, false},
        {"4", "MCMCRTE", "I 10000", false, false},
        {"4", "NPINGRE", "", false, false},
        {"4", "PCDOGPO", "G122100", false, false},
    };
    Posting p;
    AnoPrueba::gasto("1", "221.00");
    AnoPrueba::ingreso("100.00");
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.nivel) + " " + c.op);
        AnoPrueba::sql("DELETE FROM ASIENTOS");
        // Stale figures show whether a side was rewritten.
        AnoPrueba::sql("UPDATE PRESUPUESTOG SET DEVUELTO = '77'");
        AnoPrueba::sql("UPDATE PRESUPUESTOI SET DEVUELTO = '77'");
        Vinculacion = c.nivel;
        RegistroApunte a = Apunte(c.op, c.partida);
        a.PARTIDA2 = "G122100";
        PasaALibros(a);
        EXPECT_EQ(AnoPrueba::cifrasGastos("1", "221.00").value(5), c.gastos ? "0" : "77");
        EXPECT_EQ(AnoPrueba::cifrasIngresos("100.00").value(5), c.ingresos ? "0" : "77");
    }
    AnoPrueba::sql("DELETE FROM ASIENTOS");
    Vinculacion = "3";
    PasaALibros(Apunte("PCTEIRD", "I 10000", "250"));
    EXPECT_EQ(AnoPrueba::cifrasIngresos("100.00").value(1), "250");
}

// The entry and the budget figures are one unit: a recomputation that fails
// leaves no entry behind.
TEST(Posting, FalloAlRecalcularNoDejaElApunte)
{
    Posting p;
    AnoPrueba::gasto("1", "221.00");
    Vinculacion = "4";
    ASSERT_EQ(PasaALibros(Apunte("PCTEGRO", "G122100", "10")), 1);
    AnoPrueba::sql("UPDATE ASIENTOS SET IMPORTEA = 'diez'");
    EXPECT_THROW(PasaALibros(Apunte()), ErrorConversion);
    EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), 1);
    EXPECT_EQ(AnoPrueba::cifrasGastos("1", "221.00").value(1), "10");
}

// A posting started while one runs (from what the wait window lets run)
// writes nothing.
TEST(Posting, SinSegundaGrabacionALaVez)
{
    struct Reentra : UiGuionada {
        int anidado = 0;
        std::unique_ptr<Espera> espera(const QString& t, const QString& x) override
        {
            anidado = PasaALibros(Apunte());
            return UiGuionada::espera(t, x);
        }
    };
    AnoPrueba ano;
    Reentra ui;
    EXPECT_EQ(PasaALibros(Apunte()), 1);
    EXPECT_EQ(ui.anidado, -1);
    EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), 1);
    // Once it ended, the next posting runs again.
    EXPECT_EQ(PasaALibros(Apunte()), 2);
}

TEST(Posting, GrabaPredefinido)
{
    Posting p;
    RegistroApunte a = Apunte();
    a.TEXTOLIBRE = "  nombre propuesto ";
    a.ENDOSATARIO = "E1";
    a.CERRADO = "12";
    // Cancelled: saved under the description.
    p.ui.textos.push_back({false, QString()});
    EXPECT_EQ(GrabaPredefinido(a), 1);
    EXPECT_EQ(AnoPrueba::valor("SELECT NOMBRE FROM PREDEF WHERE REGISTRO = 1"), "Apunte de prueba");
    EXPECT_EQ(AnoPrueba::valor("SELECT CERRADO FROM PREDEF WHERE REGISTRO = 1"), "12");
    // A name given; an edit also rewrites the endorsee.
    p.ui.textos.push_back({true, QStringLiteral("PAGO NOMINAS")});
    a.REGISTRO = 1;
    a.ENDOSATARIO = "E2";
    a.OPERACION = "PCDOGAP";   // no special link in the predefined entries
    EXPECT_EQ(GrabaPredefinido(a), 1);
    EXPECT_EQ(AnoPrueba::valor("SELECT NOMBRE FROM PREDEF WHERE REGISTRO = 1"), "PAGO NOMINAS");
    EXPECT_EQ(AnoPrueba::valor("SELECT ENDOSATARIO FROM PREDEF WHERE REGISTRO = 1"), "E2");
    EXPECT_EQ(AnoPrueba::valor("SELECT CERRADO FROM PREDEF WHERE REGISTRO = 1"), "12");
    // No closed-year test here.
    EjercicioCerrado = true;
    a.REGISTRO = 0;
    p.ui.textos.push_back({true, QStringLiteral("OTRO")});
    EXPECT_EQ(GrabaPredefinido(a), 2);
    EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), 0);
}

TEST(Posting, PruebasDeUso)
{
    Posting p;
    RegistroApunte a = Apunte("PCDOGAP", "G122100");
    PasaALibros(a);
    a = Apunte("PCTEGPD", "G133300");
    a.PARTIDA2 = "G144400";
    a.TESORERIA = "5700000000";
    a.TERCERO = "0000000001";
    a.PROYECTO = "0000000002";
    a.DEUDA = "0000000003";
    PasaALibros(a);
    EXPECT_FALSE(PartidaTieneApuntes("G122100"));   // only an opening entry
    EXPECT_TRUE(PartidaTieneApuntes("G133300"));
    EXPECT_TRUE(PartidaTieneApuntes("G144400"));    // named in PARTIDA2 only: in use too
    EXPECT_FALSE(PartidaTieneApuntes("G155500"));
    EXPECT_TRUE(TesoreriaTieneApuntes("5700000000"));
    EXPECT_FALSE(TesoreriaTieneApuntes("570000000"));
    EXPECT_TRUE(TerceroTieneApuntes("0000000001"));
    EXPECT_FALSE(TerceroTieneApuntes("0000000002"));
    EXPECT_TRUE(ProyectoTieneApuntes("0000000002"));
    EXPECT_TRUE(DeudaTieneApuntes("0000000003"));
    EXPECT_FALSE(DeudaTieneApuntes("0000000009"));
    EXPECT_FALSE(PartidaTieneAfectados("G133300"));
    AnoPrueba::fila("LAFECTADOS", {{"CODIGO", "0000000001"}, {"PARTIDA", "G133300"}});
    EXPECT_TRUE(PartidaTieneAfectados("G133300"));
}

TEST(Posting, AsignaPartidaCerrados)
{
    Posting p;
    RegistroApunte a = Apunte("PCDOGAP");
    PasaALibros(a);                 // CERRADO "1"
    a = Apunte("PCDOGPO");
    a.CERRADO = " 1";
    PasaALibros(a);
    a = Apunte("PCTEGRO");
    PasaALibros(a);                 // no link
    AsignaPartidaCerrados("1 ", "G999900", "Nueva");
    EXPECT_EQ(AnoPrueba::asiento(1, "PARTIDA"), "G999900");
    EXPECT_EQ(AnoPrueba::asiento(2, "PARTIDA"), "G999900");
    EXPECT_EQ(AnoPrueba::asiento(2, "NOMBREPARTIDA"), "Nueva");
    EXPECT_EQ(AnoPrueba::asiento(3, "PARTIDA"), "G122100");
    AsignaPartidaCerrados("", "G888800", "Nada");
    EXPECT_EQ(AnoPrueba::asiento(3, "PARTIDA"), "G122100");
}

// The binding group of each level for the key G122100, its credit against
// the recognised, executed and committed sums, strictly.
TEST(Posting, NivelesDeVinculacion)
{
    Posting p;
    struct Linea { const char* area; const char* sub; const char* prev; const char* mod;
                   const char* rec; const char* eje; const char* com; };
    const Linea lineas[] = {
        {"1", "221.00", "100", "0", "100", "0", "0"},   // its own line: at the limit
        {"1", "221.01", "40", "10", "0", "0", "0"},     // same concept: 150 of credit
        {"1", "222.00", "0", "0", "0", "0", "60"},      // same article, committed above
        {"1", "230.00", "10", "0", "0", "0", "0"},      // same chapter
        {"1", "120.00", "0", "0", "0", "51", "0"},      // same area, executed above
        {"2", "221.00", "0", "0", "9999", "0", "0"},    // another area
    };
    for (const Linea& l : lineas)
        AnoPrueba::gasto(l.area, l.sub, {}, l.prev);
    auto base = [&] {
        for (const Linea& l : lineas)
            AnoPrueba::sql("UPDATE PRESUPUESTOG SET PREVISION = ?, MODIFICADO = ?, RECONOCIDO = ?, "
                           "EJECUTADO = ?, COMPROMETIDO = ? WHERE GRUPO = ? AND SUBCONCEPTO = ?",
                           {l.prev, l.mod, l.rec, l.eje, l.com, l.area, l.sub});
    };
    base();
    const QString aviso = QStringLiteral("Ha sobrepasado el nivel de vinculación de la partida 1.221.00");
    // At its limit no level warns, whichever key is checked.
    struct Caso { const char* nivel; const char* clave; };
    const Caso casos[] = {
        {"0", "G122100"},
        {"5", "G122100"},   // 100 recognised of 100: not above
        {"4", "G122100"},   // 100 of 150
        {"3", "G122100"},   // committed 60 of 150
        {"2", "G122100"},   // 160 of credit
        {"1", "G122100"},   // executed 51 of 160
        {"1", "I 10000"},
        {"5", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.nivel) + " " + c.clave);
        p.ui.vistos.clear();
        Vinculacion = c.nivel;
        CompruebaVinculacion(c.clave);
        EXPECT_TRUE(p.ui.textosVistos().isEmpty()) << p.ui.textosVistos().join('|').toStdString();
    }
    // Each sum one cent above the credit of one level.
    struct Subida { const char* nivel; const char* sql; };
    const Subida subidas[] = {
        {"5", "UPDATE PRESUPUESTOG SET RECONOCIDO = '100,01' WHERE GRUPO = '1' AND SUBCONCEPTO = '221.00'"},
        {"4", "UPDATE PRESUPUESTOG SET EJECUTADO = '150,01' WHERE GRUPO = '1' AND SUBCONCEPTO = '221.01'"},
        {"3", "UPDATE PRESUPUESTOG SET COMPROMETIDO = '150,01' WHERE GRUPO = '1' AND SUBCONCEPTO = '222.00'"},
        {"2", "UPDATE PRESUPUESTOG SET COMPROMETIDO = '100,01' WHERE GRUPO = '1' AND SUBCONCEPTO = '230.00'"},
        {"1", "UPDATE PRESUPUESTOG SET EJECUTADO = '160,01' WHERE GRUPO = '1' AND SUBCONCEPTO = '120.00'"},
    };
    for (const Subida& s : subidas) {
        SCOPED_TRACE(s.nivel);
        base();
        AnoPrueba::sql(s.sql);
        p.ui.vistos.clear();
        Vinculacion = s.nivel;
        CompruebaVinculacion("G122100");
        ASSERT_EQ(p.ui.vistos.size(), 1);
        EXPECT_EQ(p.ui.vistos[0].texto, aviso);
    }
}

// A posting right after many other tables were used (the table check, a
// report) still opens what it needs.
TEST(Posting, TrasUsarMuchasTablas)
{
    Posting p;
    AnoPrueba::gasto("1", "221.00");
    Vinculacion = "4";
    for (const QString& t : TablasEjercicio())
        if (!t.startsWith("ASIENTOS") && !t.startsWith("PRESUPUESTO"))
            AnoPrueba::cuenta(db::tableBaseName(t));
    EXPECT_EQ(PasaALibros(Apunte("PCTEGRO", "G122100", "10")), 1);
    EXPECT_EQ(AnoPrueba::cifrasGastos("1", "221.00").value(1), "10");
}

// Every amount of the record is checked before anything is written: what is
// an amount is stored in its canonical text, anything else is refused naming
// the field and the value.
TEST(Posting, ImportesDelApunte)
{
    struct Caso { const char* campo; const char* texto; const char* guardado; const char* mensaje; };
    const Caso casos[] = {
        {"IMPORTEA", "1.234,5", nullptr, "El valor \"1.234,5\" del campo IMPORTEA no es un importe."},
        {"IMPORTEA", "abc", nullptr, "El valor \"abc\" del campo IMPORTEA no es un importe."},
        {"IMPORTEA", "12,3456789", nullptr, "El importe \"12,3456789\" del campo IMPORTEA tiene más de cuatro decimales."},
        {"IMPORTEA", "1,5e3", nullptr, "El valor \"1,5e3\" del campo IMPORTEA no es un importe."},
        {"IMPORTEA", "1234567890123", nullptr, "El importe \"1234567890123\" del campo IMPORTEA no cabe en sus 12 caracteres."},
        {"IMPORTEA", "-0", "0", nullptr},
        {"IMPORTEA", " 12,30", "12,3", nullptr},
        {"IMPORTEA", "1234.5", "1234,5", nullptr},
        {"IMPORTEA", "", "0", nullptr},
        {"IMPORTEA", "-7,25", "-7,25", nullptr},
        {"TIPOIVA", "21,00", "21", nullptr},
        {"IMPORTEIRPF", "x", nullptr, "El valor \"x\" del campo IMPORTEIRPF no es un importe."},
        {"IMPORTE7", "1,00001", nullptr, "El importe \"1,00001\" del campo IMPORTE7 tiene más de cuatro decimales."},
        {"IMPORTE9", "000000000012,5", "12,5", nullptr},
        {"FECHAB", "31/02/2013", nullptr, "El valor \"31/02/2013\" del campo FECHAB no es una fecha."},
    };
    Posting p;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " '" + c.texto + "'");
        AnoPrueba::sql("DELETE FROM ASIENTOS");
        RegistroApunte a = Apunte();
        ASSERT_TRUE(PonCampoApunte(a, c.campo, c.texto));
        if (c.guardado) {
            EXPECT_EQ(PasaALibros(a), 1);
            EXPECT_EQ(AnoPrueba::asiento(1, c.campo), c.guardado);
            continue;
        }
        try {
            PasaALibros(a);
            ADD_FAILURE() << "written";
        } catch (const ErrorConversion& e) {
            EXPECT_EQ(e.mensaje(), QString::fromUtf8(c.mensaje));
        }
        EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), 0);
    }
    // A predefined entry is held to the same rule.
    RegistroApunte a = Apunte();
    a.IMPORTEB = "abc";
    EXPECT_THROW(GrabaPredefinido(a), ErrorConversion);
    EXPECT_EQ(AnoPrueba::cuenta("PREDEF"), 0);
}

// REGISTRO 0 or less always appends, with last + 1 and at least 1, even
// where a row of that number exists (an import, another program).
TEST(Posting, RegistroCeroOMenosSiempreAnade)
{
    Posting p;
    AnoPrueba::fila("ASIENTOS", {{"REGISTRO", -3}, {"OPERACION", "PCTEGRO"}, {"DESCRIPCION", "menos tres"}});
    RegistroApunte a = Apunte();
    a.REGISTRO = -3;
    EXPECT_EQ(PasaALibros(a), 1);
    AnoPrueba::fila("ASIENTOS", {{"REGISTRO", 0}, {"OPERACION", "PCTEGRO"}, {"DESCRIPCION", "cero"}});
    a.REGISTRO = 0;
    EXPECT_EQ(PasaALibros(a), 2);
    a.REGISTRO = -1;
    EXPECT_EQ(PasaALibros(a), 3);
    EXPECT_EQ(AnoPrueba::asiento(0, "DESCRIPCION"), "cero");
    EXPECT_EQ(AnoPrueba::asiento(-3, "DESCRIPCION"), "menos tres");
    EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), 5);
}

// A line of the binding group whose figures are not amounts: the check names
// it in a warning, raises nothing, and the posting before it stands.
TEST(Posting, VinculacionConLineaMalFormada)
{
    Posting p;
    AnoPrueba::gasto("1", "221.00", {}, "100");
    AnoPrueba::gasto("1", "221.05", {}, "1.000,00");
    Vinculacion = "4";
    const int r = PasaALibros(Apunte("PCTEGRO", "G122100", "500"));
    EXPECT_EQ(r, 1);
    p.ui.vistos.clear();
    EXPECT_NO_THROW(CompruebaVinculacion("G122100"));
    EXPECT_EQ(p.ui.textosVistos(),
              QStringList{"La partida 1.221.05 tiene en PREVISION el valor \"1.000,00\", que no es un importe: "
                          "no se puede comprobar el nivel de vinculación."});
    EXPECT_EQ(AnoPrueba::asiento(1, "IMPORTEA"), "500");
}

// A figure of the journal that is not an amount (written by another program)
// stops the recomputation naming the entry it is in.
TEST(Posting, ErrorDelDiarioNombraElAsiento)
{
    Posting p;
    AnoPrueba::gasto("1", "221.00");
    AnoPrueba::fila("ASIENTOS", {{"REGISTRO", 7}, {"OPERACION", "PCTEGRO"}, {"PARTIDA", "G122100"},
                                 {"IMPORTEA", "doce"}});
    Vinculacion = "4";
    const QString esperado = QStringLiteral("asiento número 7");
    try {
        PasaALibros(Apunte("PCTEGRO", "G122100", "5"));
        ADD_FAILURE() << "posted";
    } catch (const ErrorConversion& e) {
        EXPECT_TRUE(e.mensaje().contains(esperado)) << e.mensaje().toStdString();
        EXPECT_TRUE(e.mensaje().contains("IMPORTEA")) << e.mensaje().toStdString();
    }
    try {
        TotalesPartidaGastos("G122100", false);
        ADD_FAILURE() << "computed";
    } catch (const ErrorConversion& e) {
        EXPECT_TRUE(e.mensaje().contains(esperado)) << e.mensaje().toStdString();
    }
    EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), 1);
}

// A posting holds only the tables it writes: a lock another program keeps
// on one budget table stops only the postings that recompute that table.
TEST(Posting, BloqueoDeUnPresupuestoSoloParaSuLado)
{
    struct Caso { const char* bloqueada; const char* operacion; const char* partida; bool graba; };
    const Caso casos[] = {
        {"PRESUPUESTOI.DB", "PCTEGRO", "G122100", true},
        {"PRESUPUESTOI.DB", "NPINGRE", "", true},
        {"PRESUPUESTOI.DB", "MCMCRTE", "I 10000", true},
        {"PRESUPUESTOG.DB", "PCTEIRD", "I 10000", true},
        {"PRESUPUESTOG.DB", "PCTEGRO", "G122100", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.bloqueada) + " " + c.operacion);
        Posting p;
        AnoPrueba::gasto("1", "221.00");
        AnoPrueba::ingreso("100.00");
        Vinculacion = "4";
        sqlite3* otro = nullptr;
        ASSERT_EQ(sqlite3_open(db::resolveTableFile(RutaDatos, c.bloqueada).toUtf8().constData(), &otro), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(otro, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        if (c.graba) {
            EXPECT_EQ(PasaALibros(Apunte(c.operacion, c.partida, "10")), 1);
        } else {
            EXPECT_THROW(PasaALibros(Apunte(c.operacion, c.partida, "10")), db::LockedError);
        }
        sqlite3_exec(otro, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(otro);
        EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), c.graba ? 1 : 0);
    }
}
