// The print-all wizard driven offscreen as a user drives it: each showing
// answered by a button (or Esc, or the close box), the printouts its steps
// run recorded as the preview is shown.
#include "Vista.h"
#include "common/Golden.h"

#include "books/WizardPrn.h"
#include "core/services/Comandos.h"
#include "core/services/Formas.h"
#include "core/shell/MenuPrincipal.h"
#include "core/print/ShwPreview.h"
#include "engine/LibrosMayores.h"
#include "reports/Editor.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// One showing of the wizard, read before its answer is given. The two flags tell whether BtnAtras
// and BtnSig were enabled.
struct Vista {
    QString titulo;    // caption of the wizard
    QString paso;      // Label1
    bool atras, siguiente;
};

// Filled from two hooks during one run: the modal handler adds the showings, the preview recorder
// adds the captions and dumps.
struct Recorrido {
    QList<Vista> vistas;
    QStringList impresos;   // captions of the previews shown
    QStringList volcados;   // and their pages
};

// Runs the wizard of `manejador` answering its showings with the letters of
// `guion`: P print, S next, A back, C "Cancelar", E Esc, X the close box.
// Any other form shown modally goes to `otro` (by default, run as it is).
Recorrido Recorre(const char* manejador, const QString& guion, const ManejadorModal& otro = {})
{
    Recorrido r;
    int i = 0;
    // The handler is called for each form shown modally while the command runs. It keeps the
    // script position in i across calls, so one letter answers one showing.
    const ManejadorModal previo = EstableceManejadorModal([&](QDialog* d) {
        auto* w = qobject_cast<TFrmWizardPrn*>(d);
        if (!w)
            return otro ? otro(d) : d->exec();
        // Shown without exec(), so no event loop waits for a user. The click or key sets the
        // result that is handed back below.
        w->show();
        // The state is copied before the answer, because the answer can move the wizard to another
        // step.
        r.vistas.append({w->windowTitle(), w->Label1->text(), w->BtnAtras->isEnabled(), w->BtnSig->isEnabled()});
        // Past the end of the script each showing is cancelled, so a run longer than expected ends
        // and is seen as extra entries in vistas.
        const QChar c = i < guion.size() ? guion[i++] : QLatin1Char('C');
        switch (c.toLatin1()) {
        case 'P': w->BtnPrn->click(); break;
        case 'S': w->BtnSig->click(); break;
        case 'A': w->BtnAtras->click(); break;
        case 'E': QTest::keyClick(w, Qt::Key_Escape); break;
        case 'X': w->close(); break;
        default: w->BtnCancel->click(); break;
        }
        return w->result();
    });
    VistaPreliminar->muestraModal = [&] {
        r.impresos << VistaPreliminar->windowTitle();
        // Dumped at once, since the next step's printout rebuilds the same viewer.
        r.volcados << golden::Volcado(*VistaPreliminar->Visor);
        return 0;
    };
    EjecutaComando(QLatin1String(manejador));
    // Both hooks refer to locals of this function, so they are taken off before it returns.
    VistaPreliminar->muestraModal = nullptr;
    EstableceManejadorModal(previo);
    return r;
}

// Titulo(3) gives "Libros Contables. Paso 3 de 9."
QString Titulo(int paso, int de = 9) { return QStringLiteral("Libros Contables. Paso %1 de %2.").arg(paso).arg(de); }

TEST(Asistente, LasTablasDeLosCuatroAsistentes)
{
    // For each wizard: its command, the start of its caption, the number of steps, and the titles
    // of the first and last step.
    const struct { const char* manejador; const char* prefijo; size_t pasos; const char* primero; const char* ultimo; } casos[] = {
        {"ImprimirtodoslibrosClick", "Libros Contables. Paso ", 9, "Libros de Bancos.", "Formalización."},
        {"MnImprimirTodoClick", "Impresión del Presupuesto. Paso ", 23, "Portada Principal", "Edicto, Remisión y Anuncio"},
        {"ImprimirtodaLiquidacionClick", "Liquidación Presupuestaria. Paso ", 14, "Liquid. Presupuesto Corriente. Gastos",
         "Operaciones No Presupuestarias"},
        {"ImprimirtodaCuentaClick", "Cuenta General. Paso ", 13, "Liquid. Presupuesto Corriente. Gastos",
         "Operaciones No Presupuestarios"},
    };
    const std::vector<QString> menus = ManejadoresDeMenus();
    for (const auto& c : casos) {
        const AsistenteImpresion* a = BuscaAsistente(QLatin1String(c.manejador));
        // Has to stop the test here: the next checks read through the pointer.
        ASSERT_NE(a, nullptr) << c.manejador;
        EXPECT_STREQ(a->prefijo, c.prefijo);
        ASSERT_EQ(a->pasos.size(), c.pasos) << c.manejador;
        EXPECT_STREQ(a->pasos.front().titulo, c.primero);
        EXPECT_STREQ(a->pasos.back().titulo, c.ultimo);
        // The wizard and each of its steps are named by text, so a misspelt handler would show
        // only as a name absent from the menus.
        EXPECT_NE(std::find(menus.begin(), menus.end(), QLatin1String(c.manejador)), menus.end());
        for (const PasoAsistente& p : a->pasos)
            EXPECT_NE(std::find(menus.begin(), menus.end(), QLatin1String(p.manejador)), menus.end()) << p.manejador;
    }
    // All four run: the budget's and the liquidation's documents open in
    // the dossier editor.
    for (const auto& c : casos)
        EXPECT_TRUE(ComandoDisponible(c.manejador)) << c.manejador;
}

// The stability report of the budget (step 19) and of the liquidation
// (step 9) open their documents, filled, in the editor; the run goes on.
TEST(Asistente, ElInformeDeEstabilidadAbreSuDocumentoEnElEditor)
{
    AnioPrueba anio;
    anio.ingreso("112.00", {}, "250");
    const struct {
        const char* manejador;
        int paso, pasos, documento;
    } casos[] = {
        {"MnImprimirTodoClick", 19, 23, 9},
        {"ImprimirtodaLiquidacionClick", 9, 14, 10},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.manejador);
        QList<int> documentos;
        QStringList titulos;
        // For step 19 the script is 18 S, a P and a C. That makes 20 showings: steps 1 to 19 and,
        // after the document is closed, step 20, which is cancelled.
        const Recorrido r = Recorre(c.manejador, QString(c.paso - 1, QLatin1Char('S')) + "PC", [&](QDialog* d) {
            auto* e = qobject_cast<TEditor*>(d);
            // Any other dialog is rejected, since running it would wait for a user.
            if (!e)
                return int(QDialog::Rejected);
            documentos << e->TipoDocumento;
            titulos << e->windowTitle();
            // Filling in the document must not count as an edit, and the check below wants its
            // fields still found in the text.
            EXPECT_FALSE(TextoModificado);
            EXPECT_FALSE(CamposDe(*e->Texto->document()).isEmpty());
            e->reject();
            return int(QDialog::Rejected);
        });
        ASSERT_EQ(r.vistas.size(), c.paso + 1);
        EXPECT_EQ(r.vistas[c.paso - 1].paso, "Informe de Estabilidad");
        // Counted from the end, because the captions begin with different numbers of words: in
        // "Paso 20 de 23." the third word from the end is 20.
        EXPECT_EQ(r.vistas.last().titulo.section(' ', -3, -3).toInt(), c.paso + 1);
        EXPECT_EQ(documentos, QList<int>{c.documento});
        EXPECT_EQ(titulos, QStringList{"Presupuesto 2024 - " + QString::fromUtf8(DocumentosDossier[size_t(c.documento)].titulo)});
        // The document goes to the editor, so the preview must never be shown.
        EXPECT_TRUE(r.impresos.isEmpty());
        for (const MensajeVisto& v : anio.ui.vistos)
            EXPECT_NE(v.titulo, "Error") << v.texto.toStdString();
    }
}

TEST(Asistente, RecorridosDelAsistenteDeLibros)
{
    AnioPrueba anio;
    anio.gasto("1", "120.00", "Sueldos", "1000");
    // The scripts cover moving both ways, printing, and the three ways of leaving early. In the
    // last one, eight S reach step 9 and printing it ends the run, with no tenth showing.
    const struct {
        const char* nombre;
        const char* guion;
        QStringList clasificaciones;
        QList<int> pasos;            // steps shown, in order
        QStringList impresos;
    } casos[] = {
        {"siguiente y atras", "SAC", {}, {1, 2, 1}, {}},
        {"imprimir el paso 3", "SSPC", {"A", "A"}, {1, 2, 3, 4},
         {"Auxiliar Mayor de Conceptos de Gastos. Agr. Ppto. Corriente"}},
        {"cancelar", "C", {}, {1}, {}},
        {"escape", "SE", {}, {1, 2}, {}},
        {"cierre de la ventana", "X", {}, {1}, {}},
        // The bank book's dates cancelled: nothing printed, the run goes on.
        {"fechas canceladas", "PC", {}, {1, 2}, {}},
        {"ultimo paso", "SSSSSSSSP", {}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {"Libro de Formalización"}},
    };
    for (const auto& c : casos) {
        // Answers left over from one case would otherwise be given to the next.
        anio.ui.clasificaciones.clear();
        for (const QString& s : c.clasificaciones)
            anio.ui.clasificaciones.push_back(s);
        const Recorrido r = Recorre("ImprimirtodoslibrosClick", QLatin1String(c.guion));
        QList<int> pasos;
        for (const Vista& v : r.vistas) {
            // Words count from 0: in "Libros Contables. Paso 3 de 9." the fourth word is the step
            // number. From it follow the caption, the title of the step and which buttons are
            // enabled.
            const int n = v.titulo.section(' ', 3, 3).toInt();
            pasos << n;
            EXPECT_EQ(v.titulo, Titulo(n)) << c.nombre;
            // There is no way back from step 1 and no way on from step 9.
            EXPECT_EQ(v.atras, n != 1) << c.nombre;
            EXPECT_EQ(v.siguiente, n != 9) << c.nombre;
            EXPECT_EQ(v.paso, QString::fromUtf8(BuscaAsistente("ImprimirtodoslibrosClick")->pasos[size_t(n - 1)].titulo));
        }
        EXPECT_EQ(pasos, c.pasos) << c.nombre;
        if (QString(c.nombre) == "ultimo paso")
            EXPECT_EQ(r.impresos.size(), 1);
        else
            EXPECT_EQ(r.impresos, c.impresos) << c.nombre;
        // Paso returns to -1 however the run ended, whether by a button, Esc, the close box or the
        // last step.
        EXPECT_EQ(FrmWizardPrn->Paso, -1) << c.nombre;
    }
}

// The seven ledgers as the wizard prints them: a ledger and its auxiliary
// share one fill of their work table, and every page is the page of the
// book printed alone.
TEST(Asistente, LosMayoresDelAsistenteSonLosLibrosSueltosConUnRellenoPorTabla)
{
    AnioPrueba anio;
    const QString e1 = anio.gasto("1", "221.00", "Energía eléctrica", "20000");
    const QString i1 = anio.ingreso("112.00", "Sobre bienes inmuebles de naturaleza rústica", "8000");
    anio.anota({"MCMCRTE", i1, "1000", "0", "0", "0", "0", e1, {}, "05/02/2024", "SUPLEMENTO DE CREDITO"});
    for (int i = 0; i < 60; ++i) {
        // The days go from 01 to 28 and start again, so all the dates exist in April; i = 28 is
        // the 1st once more.
        const QString dia = QStringLiteral("%1/04/2024").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        anio.anota({"PCTEGRO", e1, "75,25", "0", "0", "0", "0", "", {}, dia, "FACTURA DE ALUMBRADO"});
        anio.anota({"PCTEIRD", i1, "12,5", "0", "0", "0", "0", "", {}, dia, "LIQUIDACION DE ALTA"});
    }
    // An entry of a closed year and a non-budget one, so that those ledgers have something to
    // print too.
    anio.anota({"PCDOGAP", "G122100", "900", "0", "0", "0", "0", "", {}, "31/12/2022", "",
                {{"EJERCICIO", "2022"}, {"NOMBREPARTIDA", "Energía eléctrica"}}});
    anio.anota({"NPINGRE", "", "121", "0", "21", "0", "0", "5600", {}, "30/06/2024", "FIANZA RECIBIDA"});

    // In the order of wizard steps 2 to 8, because the dumps are compared by position at the end.
    const QStringList pasos = {"MayordeConceptosdePresupuestoCorriente1Click", "AuxiliarMayordeGastosClick",
                               "MayordeConceptosdeGastosPresupeustosCerrados1Click",
                               "MayordeConceptosdeIngresosPresupuestoCorriente1Click",
                               "AuxiliarMayordeConceptosdeIngreso1Click",
                               "MayordeConceptosdeIngresosPresupuestosCerrados1Click",
                               "MayordeConceptosNoPresupuestarios1Click"};
    QStringList sueltos;
    VistaPreliminar->muestraModal = [&] {
        sueltos << golden::Volcado(*VistaPreliminar->Visor);
        return 0;
    };
    anio.ui.clasificaciones.assign(6, QStringLiteral("A"));
    // The counter runs on through the whole program, so only differences are meaningful.
    const long long antes = RellenosMayorHechos();
    for (const QString& m : pasos)
        EjecutaComando(m);
    VistaPreliminar->muestraModal = nullptr;
    // Printed one by one, each ledger fills its own work table.
    EXPECT_EQ(RellenosMayorHechos() - antes, 7);
    ASSERT_EQ(sueltos.size(), 7);

    // The bank book skipped, the seven ledgers printed, the last step cancelled.
    anio.ui.clasificaciones.assign(6, QStringLiteral("A"));
    const long long enMedio = RellenosMayorHechos();
    // One S for step 1, seven P for steps 2 to 8 and a C at step 9: nine showings.
    const Recorrido r = Recorre("ImprimirtodoslibrosClick", QStringLiteral("SPPPPPPPC"), {});
    EXPECT_EQ(r.vistas.size(), 9);
    // Two fewer than alone: the auxiliary of expenses and that of income each reuse the fill of
    // the ledger printed just before.
    EXPECT_EQ(RellenosMayorHechos() - enMedio, 5);
    // The loop below indexes both lists up to 6, so a shorter one has to stop the test.
    ASSERT_EQ(r.volcados.size(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(r.volcados[i], sueltos[i]) << pasos[i].toStdString();
    VistaPreliminar->muestraModal = nullptr;
}

TEST(Asistente, UnPasoQueFallaTerminaElRecorrido)
{
    AnioPrueba anio;
    const QString m = QStringLiteral("MayordeConceptosdePresupuestoCorriente1Click");
    // Keeps the action and its availability test, because the command is about to be replaced in a
    // registry that other tests share.
    const ComandoGuardado guardado = ComandoDe(m);
    RegistraComando(m, [] { throw std::runtime_error("fallo del libro"); });
    // The second letter prints the step that throws; the last S is never used, which is why two
    // showings are expected.
    const Recorrido r = Recorre("ImprimirtodoslibrosClick", QStringLiteral("SPS"));
    // Put back before the checks, so a failed ASSERT can't leave the throwing command behind.
    RegistraComando(m, guardado.accion, guardado.disponible);
    EXPECT_EQ(r.vistas.size(), 2);
    ASSERT_FALSE(anio.ui.vistos.isEmpty());
    // The exception doesn't leave the command: its text reaches the user as a message.
    EXPECT_TRUE(anio.ui.vistos.last().texto.contains("fallo del libro"));
}

TEST(Asistente, UnaOrdenRetiradaApagaSuAsistente)
{
    const QString m = QStringLiteral("Formalizacin1Click");
    const ComandoGuardado guardado = ComandoDe(m);
    // Checked first, so the later false can only come from the command taken out.
    ASSERT_TRUE(ComandoDisponible("ImprimirtodoslibrosClick"));
    RetiraComando(m);
    // A wizard is available only while its steps are; the general account doesn't have this one,
    // so it stays on.
    EXPECT_FALSE(ComandoDisponible("ImprimirtodoslibrosClick"));
    EXPECT_TRUE(ComandoDisponible("ImprimirtodaCuentaClick"));
    // The checks since the removal are EXPECTs, which don't return, so a failed one still gets
    // here.
    RegistraComando(m, guardado.accion, guardado.disponible);
    EXPECT_TRUE(ComandoDisponible("ImprimirtodoslibrosClick"));
}

TEST(Asistente, LaCuentaGeneralImprimeSusTrecePasos)
{
    AnioPrueba anio;
    // Printing the last step closes the wizard, so thirteen P give thirteen showings and no cancel
    // is needed.
    const Recorrido r = Recorre("ImprimirtodaCuentaClick", QString(13, QLatin1Char('P')));
    ASSERT_EQ(r.vistas.size(), 13);
    EXPECT_EQ(r.vistas.first().titulo, "Cuenta General. Paso 1 de 13.");
    EXPECT_EQ(r.vistas.last().titulo, "Cuenta General. Paso 13 de 13.");
    EXPECT_EQ(r.vistas.last().paso, "Operaciones No Presupuestarios");
    // One preview per step; a step that failed or printed nothing would make the count fall short.
    EXPECT_EQ(r.impresos.size(), 13) << r.impresos.join(" | ").toStdString();
    for (const MensajeVisto& v : anio.ui.vistos)
        EXPECT_NE(v.titulo, "Error") << v.texto.toStdString();
}

} // namespace
