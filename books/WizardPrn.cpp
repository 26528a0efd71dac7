/*
 * Walks the user through a series of print jobs with one modal dialog, shown again for each step.
 * EjecutaAsistente puts the step's number and title on the shared form, shows it, and reads Accion
 * and Paso afterwards to decide whether to print, skip ahead, go back or stop. The buttons only
 * record a choice and close the form; the loop does the moving. Printing goes through EjecutaPaso,
 * and a failure there ends the run. The steps come from the tables in AsistentesImpresion, each of
 * which is registered as a command when the program loads.
 */
#include "books/WizardPrn.h"

#include "core/services/Comandos.h"
#include "core/services/Formas.h"
#include "core/services/Mensajes.h"
#include "core/shell/VentanaPrincipal.h"
#include "engine/LibrosMayores.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <malloc.h>

// One form serves all the wizards, so it still holds the previous run's state when a new one
// begins. EjecutaAsistente therefore sets every step field again before showing it.
Precreado<TFrmWizardPrn> FrmWizardPrn;

TFrmWizardPrn::TFrmWizardPrn(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmWizardPrn"));
    setWindowTitle(QStringLiteral("Impresión"));
    setFixedSize(416, 300);
    setModal(true);

    GroupBox1 = new QGroupBox(this);
    Image1 = new QLabel(GroupBox1);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(64, 64));
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    Label1 = new QLabel(GroupBox1);
    QFont negrita = Label1->font();
    negrita.setBold(true);
    negrita.setPixelSize(13);
    Label1->setFont(negrita);
    Label1->setWordWrap(true);
    Memo1 = new QPlainTextEdit(GroupBox1);
    Memo1->setReadOnly(true);
    // Disabled as well as read-only, so the text cannot take the focus from the buttons or be
    // selected.
    Memo1->setEnabled(false);
    Memo1->setPlainText(QStringLiteral("Pulse sobre el botón < Imprimir > para acceder a la pantalla "
                                       "de impresión del documento seleccionado."));
    // A disabled widget draws with the Disabled colour group, which would normally grey the text.
    // That group is given the tooltip colours too, so the note stays readable.
    QPalette p = Memo1->palette();
    p.setColor(QPalette::Base, p.color(QPalette::ToolTipBase));
    p.setColor(QPalette::Text, p.color(QPalette::ToolTipText));
    p.setColor(QPalette::Disabled, QPalette::Base, p.color(QPalette::ToolTipBase));
    p.setColor(QPalette::Disabled, QPalette::Text, p.color(QPalette::ToolTipText));
    Memo1->setPalette(p);

    auto* derecha = new QVBoxLayout;
    derecha->addWidget(Label1);
    derecha->addWidget(Memo1, 1);
    auto* grupo = new QHBoxLayout(GroupBox1);
    grupo->addWidget(Image1);
    grupo->addLayout(derecha, 1);

    BtnAtras = new QPushButton(QStringLiteral("Atrás"), this);
    BtnPrn = new QPushButton(QStringLiteral("Imprimir"), this);
    BtnSig = new QPushButton(QStringLiteral("Siguiente"), this);
    BtnCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnAtras->setObjectName(QStringLiteral("BtnAtras"));
    BtnPrn->setObjectName(QStringLiteral("BtnPrn"));
    BtnSig->setObjectName(QStringLiteral("BtnSig"));
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of them. With both flags off, the dialog has no default button for Enter to trigger.
    for (QPushButton* b : {BtnAtras, BtnPrn, BtnSig, BtnCancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto* botones = new QHBoxLayout;
    botones->addWidget(BtnAtras);
    botones->addWidget(BtnPrn);
    botones->addWidget(BtnSig);
    botones->addStretch(1);
    botones->addWidget(BtnCancel);

    auto* todo = new QVBoxLayout(this);
    todo->addWidget(GroupBox1, 1);
    todo->addLayout(botones);

    connect(BtnAtras, &QPushButton::clicked, this, [this] { BtnAtrasClick(); });
    connect(BtnPrn, &QPushButton::clicked, this, [this] { BtnPrnClick(); });
    connect(BtnSig, &QPushButton::clicked, this, [this] { BtnSigClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
}

void TFrmWizardPrn::showEvent(QShowEvent* e)
{
    // The buttons are set at each showing, not in the constructor, because the same form is shown
    // for different steps. Paso, PasoInicial and PasoFinal must be in place before the form is
    // shown. At step 1 of 9 "Atrás" is off and "Siguiente" on; in a wizard of one step both are
    // off.
    QDialog::showEvent(e);
    BtnSig->setEnabled(Paso != PasoFinal);
    BtnAtras->setEnabled(Paso != PasoInicial);
    BtnPrn->setFocus();
}

void TFrmWizardPrn::BtnAtrasClick()
{
    // Going back closes the form as accepted, like printing and skipping: the result only tells
    // these apart from a cancel, and Accion says which one it was. Paso is left alone here, since
    // the loop knows the limits and changes it.
    Accion = -1;
    done(QDialog::Accepted);
}

void TFrmWizardPrn::BtnPrnClick()
{
    Accion = 0;
    done(QDialog::Accepted);
}

void TFrmWizardPrn::BtnSigClick()
{
    Accion = 1;
    done(QDialog::Accepted);
}

// Passes through reject(), so the button leaves the same state behind as Esc or the close box.
void TFrmWizardPrn::BtnCancelClick() { reject(); }

void TFrmWizardPrn::reject()
{
    // Set before the dialog closes, so the loop finds -1 as soon as the modal call returns and
    // stops without looking at Accion.
    Paso = -1;
    QDialog::reject();
}

// ---------------------------------------------------------------------------

namespace {

// Kept as a static inside the function so that it is built on first use, whatever the order in
// which the program's globals are initialised. Empty means that no replacement is installed.
EjecutorPaso& Ejecutor()
{
    static EjecutorPaso e;
    return e;
}

bool EjecutaPaso(const QString& manejador)
{
    // The first route that exists wins: an installed executor, then the main window, then the
    // command on its own. The result tells the loop whether to go on, so each route must report
    // failure as false.
    if (Ejecutor())
        return Ejecutor()(manejador);
    if (Principal)
        return Principal->Ejecuta(manejador);
    // Starts as true, so the step counts as done unless EjecutaComando clears the flag.
    bool sinError = true;
    EjecutaComando(manejador, &sinError);
    return sinError;
}

} // namespace

EjecutorPaso EstableceEjecutorPaso(EjecutorPaso e)
{
    // The old executor is moved out before the new one is stored, because a moved-from
    // std::function has no defined content until it is assigned again. Passing the returned value
    // back in restores the earlier behaviour, even when it was empty.
    EjecutorPaso previo = std::move(Ejecutor());
    Ejecutor() = std::move(e);
    return previo;
}

const std::vector<AsistenteImpresion>& AsistentesImpresion()
{
    // Built once and never changed, so pointers to its entries stay valid until the program ends;
    // the registered commands and BuscaAsistente rely on that. The order of the steps is the order
    // of printing. Titles are read as UTF-8 and may carry accents, while handler names are read as
    // Latin-1 and must stay plain ASCII to match.
    static const std::vector<AsistenteImpresion> t = {
        {"ImprimirtodoslibrosClick",
         "Libros Contables. Paso ",
         {{"Libros de Bancos.", "LibrodeBancos1Click"},
          {"Mayor Conceptos Gasto. Ppto. Corriente.", "MayordeConceptosdePresupuestoCorriente1Click"},
          {"Auxiliar Mayor de Conceptos de Gasto.", "AuxiliarMayordeGastosClick"},
          {"Mayor Conceptos Gasto. Ppto. Cerrados.", "MayordeConceptosdeGastosPresupeustosCerrados1Click"},
          {"Mayor Conceptos Ingreso. Ppto. Corriente.", "MayordeConceptosdeIngresosPresupuestoCorriente1Click"},
          {"Auxiliar Mayor de Conceptos de Ingreso.", "AuxiliarMayordeConceptosdeIngreso1Click"},
          {"Mayor Conceptos Ingreso. Ppto. Cerrados.", "MayordeConceptosdeIngresosPresupuestosCerrados1Click"},
          {"Mayor de Conceptos No Presupuestarios.", "MayordeConceptosNoPresupuestarios1Click"},
          {"Formalización.", "Formalizacin1Click"}}},
        {"MnImprimirTodoClick",
         "Impresión del Presupuesto. Paso ",
         {{"Portada Principal", "MnPortadaClick"},
          {"Copia Certificada", "MnCopiaCertificadaClick"},
          {"Memoria Explicativa", "MnMemoriaExplicativaClick"},
          {"Anexo de Inversiones", "MnAnexodeInversionesClick"},
          {"Situación de la Deuda", "MnSituaciondelaDeudaClick"},
          {"Plan de Inversiones Cuatrienal", "MnInversionesCuatrienalesClick"},
          {"Informe Económico", "MnInformeEconomicoClick"},
          {"Capítulos de Ingresos", "CapitulosngresoClick"},
          {"Artículos de Ingresos", "ArticulosdeIngreso1Click"},
          {"Conceptos de Ingresos", "ConceptosdeIngreso1Click"},
          {"Subconceptos de Ingresos", "SubconceptosdeIngreso1Click"},
          {"Grupos de Función de Gastos", "MnGruposdeFuncionClick"},
          {"Capítulos de Gastos", "MnCapitulosdeGastosClick"},
          {"Artículos de Gastos", "MnArtculosdeGastosClick"},
          {"Conceptos de Gastos", "MnConceptosdeGastosClick"},
          {"Subconceptos de Gastos", "MnSubconceptosdeGastoClick"},
          {"Resumen Funcional y Económico I", "MnCuadrodeGastosFuncinArtculoClick"},
          {"Resumen Funcional y Económico II", "MnResumenGeneralFuncionalyEconmicoClick"},
          {"Informe de Estabilidad", "MnInformeEstabilidadPptoClick"},
          {"Bases de Ejecución", "MnBasesdeEjecucionClick"},
          {"Plantilla de Personal", "MnPlantilladePersonalClick"},
          {"Expediente de Tramitación", "MnExpedientedeTramitacionClick"},
          {"Edicto, Remisión y Anuncio", "MnRemisinyAnunciosClick"}}},
        {"ImprimirtodaLiquidacionClick",
         "Liquidación Presupuestaria. Paso ",
         {{"Liquid. Presupuesto Corriente. Gastos", "PresupuestodeGastos1Click"},
          {"Liquid. Presupuesto Corriente. Ingresos", "PresupuestodeIngresos1Click"},
          {"Devoluciones de Ingresos. Ppto. Corr.", "DevolucionesdeIngresos3Click"},
          {"Obligaciones Pendientes. Ppto. Cerrados.", "mnObligacionespendientes1Click"},
          {"Obligaciones Ppto. Cerrados por partidas.", "mnObligacionesCerradosHaciendaClick"},
          {"Derechos Pendientes. Ppto. Cerrados", "mnDerechospendientes1Click"},
          {"Derechos Ppto. Cerrados por partidas.", "mnDerechosCerradosHaciendaClick"},
          {"Resultado Presupuestario", "ResultadoPresupuestario1Click"},
          {"Informe de Estabilidad", "MnInformeEstabilidadLiqClick"},
          {"Remanente de Tesorería", "RemanentedeTesorera1Click"},
          {"Información de Tesorería", "InformacindeTesorera1Click"},
          {"Acta de Arqueo", "ActadeArqueo1Click"},
          {"Información sobre Endeudamiento", "InformacinsobreEndeudamiento1Click"},
          {"Operaciones No Presupuestarias", "OperacionesNoPresupuestarias1Click"}}},
        {"ImprimirtodaCuentaClick",
         "Cuenta General. Paso ",
         {{"Liquid. Presupuesto Corriente. Gastos", "mnLiquidacionGastosClick"},
          {"Liquid. Presupuesto Corriente. Ingresos", "mnLiquidacionIngresosClick"},
          {"Resultado Presupuestario", "mnResultadoPresupuestarioClick"},
          {"Devoluciones de Ingresos. Ppto. Corr.", "mnDevolucionesIngClick"},
          {"Obligaciones Pendientes. Ppto. Cerrados.", "MnObligacionesCerradosClick"},
          {"Derechos Pendientes. Ppto. Cerrados", "mnDerechosCerradosClick"},
          {"Compromisos de Gasto", "mnsCompromisosGFClick"},
          {"Recursos Afectados", "mnRecursosAfectadosClick"},
          {"Remanente de Tesorería", "RemanenteTesoreriaClick"},
          {"Información de Tesorería", "MnTesoreriaClick"},
          {"Acta de Arqueo", "ActadeArqueo2Click"},
          {"Información sobre Endeudamiento", "MnEndeudamientoClick"},
          {"Operaciones No Presupuestarios", "MnNoPresupuestariasClick"}}},
    };
    return t;
}

const AsistenteImpresion* BuscaAsistente(const QString& manejador)
{
    // An exact, case-sensitive comparison with the command that starts each wizard, not with the
    // commands of its steps. A step's handler such as "Formalizacin1Click" therefore gives
    // nullptr, which callers have to check for.
    for (const AsistenteImpresion& a : AsistentesImpresion())
        if (manejador == QLatin1String(a.manejador))
            return &a;
    return nullptr;
}

bool AsistenteDisponible(const AsistenteImpresion& a)
{
    // One unavailable step makes the whole wizard unavailable, so a run does not start with a step
    // already known to be blocked. A wizard without steps would count as available, so an entry in
    // the table needs at least one.
    for (const PasoAsistente& p : a.pasos)
        if (!ComandoDisponible(QLatin1String(p.manejador)))
            return false;
    return true;
}

void EjecutaAsistente(const AsistenteImpresion& a)
{
    // Modal, the run posts nothing: a ledger and its auxiliary share one fill.
    const MayoresSinCambios sinCambios;
    TFrmWizardPrn& w = *FrmWizardPrn;
    // Steps count from 1. Paso has to be reset because the last run left it at -1, which would end
    // the loop before the first showing.
    w.PasoInicial = 1;
    w.PasoFinal = int(a.pasos.size());
    w.Paso = 1;
    // A showing ended by anything but a button of the form prints nothing.
    w.Accion = 1;
    while (w.Paso != -1) {
        // Paso lies between 1 and PasoFinal here, since every move below is clamped or ends the
        // run; subtracting 1 gives the index in the table.
        const PasoAsistente& paso = a.pasos[size_t(w.Paso - 1)];
        w.Label1->setText(QString::fromUtf8(paso.titulo));
        w.setWindowTitle(QString::fromUtf8(a.prefijo) + QString::number(w.Paso) + QStringLiteral(" de ")
                         + QString::number(w.PasoFinal) + QLatin1Char('.'));
        w.Accion = 1;
        // A cancel has already set Paso to -1 in reject(). This also covers a showing that ends
        // unaccepted in some other way, so Accion is read only after a button closed the form.
        if (MuestraModal(&w) != QDialog::Accepted)
            w.Paso = -1;
        if (w.Paso == -1)
            break;
        if (w.Accion == 0) {
            const bool hecho = EjecutaPaso(QString::fromLatin1(paso.manejador));
            // What the step freed goes back to the system: kept, the heap of
            // each worker thread it ran would hold its high mark, and the
            // run's peak would grow with the steps instead of staying near
            // its largest step's.
            malloc_trim(0);
            if (!hecho)
                break;   // its error was shown: the run ends there
            // Printing moves on by itself and printing the last step ends the run: in a wizard of
            // 9, step 4 leads to 5 and step 9 to -1.
            w.Paso = w.Paso < w.PasoFinal ? w.Paso + 1 : -1;
        } else if (w.Accion == 1) {
            // Skipping never ends the run: at step 9 of 9 it stays on 9, and the user must print
            // or cancel to leave.
            w.Paso = std::min(w.Paso + 1, w.PasoFinal);
        } else if (w.Accion == -1) {
            w.Paso = std::max(w.Paso - 1, w.PasoInicial);
        }
    }
    // A failed step breaks out with Paso still at its number, so the finished state is set here
    // for every way out.
    w.Paso = -1;
}

namespace {

// The constant exists only so that its initialiser runs at load time and registers the commands
// before any menu asks for them.
const bool comandos = [] {
    for (const AsistenteImpresion& a : AsistentesImpresion()) {
        // a is a reference to the table's own entry, so this is the address of something that
        // outlives the loop. The lambdas copy the pointer; capturing a by reference instead would
        // leave them depending on a loop variable that is gone.
        const AsistenteImpresion* p = &a;
        RegistraComando(QLatin1String(a.manejador), [p] { EjecutaAsistente(*p); },
                        [p] { return AsistenteDisponible(*p); });
    }
    return true;
}();

} // namespace
