// The close of the year: its checks, the closing entry, its undoing and the
// two commands.
#include "budget/ProcesoCierre.h"
#include "Apuntes.h"
#include "core/services/Comandos.h"
#include "engine/aLibros.h"

#include <gtest/gtest.h>

namespace {

// Exercises closing a year and undoing the close, first through the functions and then through the
// two commands. PuedoCerrar checks the balances, GrabaAsientoCierre writes the CIERRE entry and
// DeshaceCierre removes it. The entry in the journal and the flag EjercicioCerrado are separate
// state: the flag is what makes the engine refuse entries, and tests that need a closed year
// without running the command set it by hand. Each case builds its own AnioPrueba, whose ui
// records the messages and waits shown.
const QString kCancelado = "El proceso de Cierre ha sido cancelado";
const QString kConcluido = "El proceso de Cierre ha concluido correctamente.";
const QString kFormalizacion = "La cuenta de Formalización no está saldada.";
const QString kIva = "Falta realizar Liquidación de I.V.A.";

// Counts in the journal itself, so the result does not depend on EjercicioCerrado or HayCierre().
int cierres() { return AnioPrueba::valor("SELECT COUNT(*) FROM ASIENTOS WHERE OPERACION = 'CIERRE'").toInt(); }

// Puts the opening service back as it was.
struct AperturaDePrueba {
    // `previa` takes the current service before the body replaces it; the order matters because
    // the service is global.
    explicit AperturaDePrueba(Servicio<bool()> f) : previa(ServicioAperturaEjercicio())
    {
        ServicioAperturaEjercicio() = std::move(f);
    }
    // Being a destructor, this also runs when an ASSERT leaves the test early, so later tests do
    // not inherit the replaced service.
    ~AperturaDePrueba() { ServicioAperturaEjercicio() = previa; }
    Servicio<bool()> previa;
};

} // namespace

TEST(Cierre, ChecksAreExactToTheCent)
{
    struct Caso {
        const char* formalizacion;   // opening DEBE of "5890000000"
        const char* cuenta;          // a non-budgetary account with an opening balance
        bool pasa;
        QString motivo;
    };
    // With either sign, 0,004 counts as balanced and 0,01 does not.
    const Caso casos[] = {
        {"0,004", "", true, ""},
        {"-0,004", "", true, ""},
        {"0,01", "", false, kFormalizacion},
        {"-0,01", "", false, kFormalizacion},
        {"0", "4720", false, kIva},
        {"0", "4770", false, kIva},
        {"0", "4700", true, ""},
        {"0", "4751", true, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.formalizacion) + " " + c.cuenta);
        // A new year for each case, so that the messages counted below belong to this case alone.
        AnioPrueba anio;
        AnioPrueba::sql("UPDATE BANCOS SET DEBE = ? WHERE CODIGO = '5890000000'", {QString(c.formalizacion)});
        // Both sides get 25, so the account nets to zero; 4720 and 4770 still block the close,
        // while 4700 and 4751 do not.
        if (*c.cuenta)
            AnioPrueba::sql("UPDATE SUBCONNP SET DEBE = '25', HABER = '25' WHERE CODIGO = ?", {QString(c.cuenta)});
        EXPECT_EQ(PuedoCerrar(), c.pasa);
        EXPECT_EQ(anio.ui.esperas,
                  QStringList({"Cierre del Ejercicio|Comprobando datos para el cierre... por favor espere"}));
        if (c.pasa) {
            EXPECT_TRUE(anio.ui.vistos.isEmpty());
        } else {
            ASSERT_EQ(anio.ui.vistos.size(), 1);
            EXPECT_EQ(anio.ui.vistos[0].texto, c.motivo);
            EXPECT_EQ(anio.ui.vistos[0].tipo, int(TipoError));
        }
        // The check only answers: even when the year may be closed, it writes no closing entry.
        EXPECT_EQ(cierres(), 0);
    }
}

TEST(Cierre, TheClosingEntryLocksTheYearAndUndoingItOpensIt)
{
    AnioPrueba anio;
    // A date other than 31 December, so that the check of FECHAA can tell the two apart.
    FechaContable = QDate(2024, 6, 30);
    ASSERT_TRUE(GrabaAsientoCierre());
    const QString r = AnioPrueba::valor("SELECT REGISTRO FROM ASIENTOS WHERE OPERACION = 'CIERRE'");
    EXPECT_EQ(AnioPrueba::asiento(r.toInt(), "DESCRIPCION"), "CIERRE DEL EJERCICIO");
    EXPECT_EQ(AnioPrueba::asiento(r.toInt(), "FECHAA"), "31/12/2024");   // whatever the accounting date
    EXPECT_EQ(AnioPrueba::asiento(r.toInt(), "EJERCICIO"), "2024");
    EXPECT_EQ(AnioPrueba::asiento(r.toInt(), "IMPORTEA"), "0");
    EXPECT_TRUE(HayCierre());

    // Closed: the engine refuses every entry, the closing one too.
    EjercicioCerrado = true;
    AnioPrueba::Apunte gasto;
    gasto.operacion = "PCTEGRO";
    gasto.partida = AnioPrueba::gasto("1", "221.00");
    gasto.importeA = "10";
    // A refused entry shows as a result of 0 or less.
    EXPECT_LE(AnioPrueba::asienta(gasto), 0);
    EXPECT_FALSE(GrabaAsientoCierre());
    // One message for each refusal: the expense and the second closing entry.
    ASSERT_EQ(anio.ui.vistos.size(), 2);
    EXPECT_TRUE(anio.ui.vistos[0].texto.startsWith("¡¡¡El Ejercicio 2024 está Cerrado!!!"));
    EXPECT_EQ(AnioPrueba::cuenta("ASIENTOS"), 1);

    // A restore may leave two closing entries: one undo removes both and nothing else.
    anotaFila("CIERRE", "", "0");
    // anotaFila() adds its rows although the flag says closed. This one must survive the undo:
    // three rows less two closing entries leave 1.
    anotaFila("NPINGRE", "", "5");
    EXPECT_TRUE(DeshaceCierre());
    EXPECT_EQ(cierres(), 0);
    EXPECT_EQ(AnioPrueba::cuenta("ASIENTOS"), 1);
    EXPECT_TRUE(anio.ui.esperas.contains("Deshacer Cierre|Deshaciendo el Cierre... por favor espere"));
    EXPECT_TRUE(DeshaceCierre());   // none left: nothing happens
    EXPECT_EQ(AnioPrueba::cuenta("ASIENTOS"), 1);
}

TEST(Cierre, TheCloseCommandSaysWhatHappenedAndOpensTheNextYear)
{
    struct Caso {
        const char* nombre;
        bool descuadre;             // formalisation account off by one cent
        bool yaCerrado;             // the engine refuses the closing entry
        int apertura;               // -1 no opening service, else its answer
        QStringList mensajes;
        bool abre;                  // the opening ran
        bool cerrado;
    };
    const QString abierta = "La Apertura del nuevo ejercicio ha concluido correctamente.";
    const QString sinApertura = "El proceso de Apertura ha sido cancelado.";
    // Once the closing entry is written, an opening that fails or is absent does not take it back:
    // the first three cases end closed. Only the failed check leaves the year open.
    const Caso casos[] = {
        {"opens", false, false, 1, {kConcluido, abierta}, true, true},
        {"opening fails", false, false, 0, {kConcluido, sinApertura}, true, true},
        {"no opening", false, false, -1, {kConcluido, sinApertura}, false, true},
        {"unbalanced", true, false, 1, {kFormalizacion, kCancelado}, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        AnioPrueba anio;
        if (c.descuadre)
            AnioPrueba::sql("UPDATE BANCOS SET DEBE = '0,01' WHERE CODIGO = '5890000000'");
        // Declared before the guard because the lambda refers to them: the guard is destroyed
        // first, so the global service never outlives what it points to.
        bool abre = false;
        int cierresAlAbrir = -1;
        // An empty Servicio plays the part of no opening service. Otherwise the lambda notes that
        // it ran and how many closing entries existed at that moment.
        AperturaDePrueba apertura(c.apertura < 0 ? Servicio<bool()>() : Servicio<bool()>([&] {
            abre = true;
            cierresAlAbrir = cierres();
            return c.apertura == 1;
        }));
        // The result is true even in the unbalanced case, so what happened must be read from the
        // messages and the flag.
        ASSERT_TRUE(EjecutaComando("mnHazCierreClick"));
        EXPECT_EQ(anio.ui.textosVistos(), c.mensajes);
        EXPECT_EQ(abre, c.abre);
        if (abre) {
            EXPECT_EQ(cierresAlAbrir, 1);   // the opening comes after the close
        }
        EXPECT_EQ(EjercicioCerrado, c.cerrado);
        EXPECT_EQ(cierres(), c.cerrado ? 1 : 0);
        if (!c.mensajes.isEmpty()) {
            // Only a completed opening ends with an information message; a cancelled close and a
            // cancelled opening both end with an error.
            EXPECT_EQ(anio.ui.vistos.last().tipo, int(c.mensajes.last() == abierta ? TipoInformacion : TipoError));
        }
    }
}

TEST(Cierre, ARefusedClosingEntryCancelsTheClose)
{
    AnioPrueba anio;
    bool abre = false;
    // The assignment yields true, so the lambda records the call and answers success at once.
    AperturaDePrueba apertura([&] { return abre = true; });
    // The flag is set with no CIERRE entry in the journal: the checks pass and it is the writing
    // of the entry that fails.
    EjercicioCerrado = true;
    ASSERT_TRUE(EjecutaComando("mnHazCierreClick"));
    ASSERT_EQ(anio.ui.vistos.size(), 2);
    EXPECT_TRUE(anio.ui.vistos[0].texto.startsWith("¡¡¡El Ejercicio 2024 está Cerrado!!!"));
    EXPECT_EQ(anio.ui.vistos[1].texto, kCancelado);
    EXPECT_FALSE(abre);
    EXPECT_EQ(cierres(), 0);
}

TEST(Cierre, UndoAsksNothingAndOpensTheYear)
{
    AnioPrueba anio;
    // Entry and flag are both put in place by hand, so the undo is tested without running the
    // close.
    anotaFila("CIERRE", "", "0");
    EjercicioCerrado = true;
    ASSERT_TRUE(EjecutaComando("MnQuitacierreClick"));
    EXPECT_TRUE(anio.ui.vistos.isEmpty());
    // The command must clear the flag as well as delete the entry; otherwise the engine would go
    // on refusing entries.
    EXPECT_FALSE(EjercicioCerrado);
    EXPECT_EQ(cierres(), 0);
}
