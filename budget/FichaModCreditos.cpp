/*
 * Records a credit increase that pairs an income line with an expense line. The class chosen in
 * the combo decides the operation code and description, and whether the income line must be 870.
 * Choosing a class adjusts that line, and PuedoGrabar checks the pair again before LlenaApunte
 * writes both keys into one entry.
 */
#include "budget/FichaModCreditos.h"

#include "core/controls/EditCodigo.h"
#include "core/services/Mensajes.h"
#include "core/forms/RegistroFormas.h"
#include "platform/widgets/NumericEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

Precreado<TModicredito> Modicredito;

namespace {

struct Clase {
    const char* lista;
    const char* operacion;
    const char* descripcion;
};
const Clase kClases[4] = {
    {"MODIFICACIÓN DE CRÉDITOS CON CARGO AL REMANENTE DE TESORERÍA", "MCMCRTE",
     "MODIFICACIÓN DE CRÉDITOS CON CARGO AL REMTE. DE TESORERÍA"},
    {"MODIFICACIÓN DE CRÉDITOS POR NUEVOS O MAYORES INGRESOS", "MCMCNMI",
     "MODIFICACIÓN DE CRÉDITOS POR NUEVOS O MAYORES INGRESOS"},
    {"MODIFICACIÓN DE CRÉDITOS POR AMPLIACIÓN DE CRÉDITOS", "MCMCAMC",
     "MODIFICACIÓN DE CRÉDITOS POR AMPLIACIONES DE CRÉDITOS"},
    {"MODIFICACIÓN DE CRÉDITOS POR GENERACIÓN DE CRÉDITOS POR INGRESOS", "MCMCGCI",
     "MODIFICACIÓN DE CRÉDITOS POR GENERACIÓN DE CRÉDITOS POR INGRESOS"},
};

const bool registrada = RegistraFormaAsiento({
    13, QStringLiteral("Modicredito"), {"MCMC"},
    [](PeticionFamilia& p) { AbreFormaModificacion(Modicredito.get(), p); },
});

} // namespace

TModicredito::TModicredito(QWidget* parent) : TFormaModificacion(parent)
{
    setWindowTitle(QStringLiteral("Modificación de Créditos"));
    auto* g = new QGroupBox(this);
    auto* gl = new QGridLayout(g);
    gl->addWidget(new QLabel(QStringLiteral("Modificación:"), g), 0, 0);
    ComboTipo = new QComboBox(g);
    for (const Clase& c : kClases)
        ComboTipo->addItem(QString::fromUtf8(c.lista));
    gl->addWidget(ComboTipo, 0, 1, 1, 3);
    LineaI = NuevaLinea(gl, 1, QStringLiteral("Aumento:"), false, &nPrevisionI);
    LineaG = NuevaLinea(gl, 3, QStringLiteral("Aumento:"), true, &nPrevisionG);
    ColocaComunes(gl, 5);
    Cuerpo()->addWidget(g);
    // The user's choice only: loading an entry sets the index without it.
    connect(ComboTipo, &QComboBox::activated, this, Protegido([this] { ComboTipoChange(); }));
}

QWidget* TModicredito::ControlInicial() const { return ComboTipo; }

// Tests the text and not the resolved line, so it also answers for a line just typed; "870.00"
// counts as well as "870".
bool TModicredito::Remanente() const
{
    return LineaI->nGetPartida->Text().startsWith(QLatin1String("870"));
}

void TModicredito::ComboTipoChange()
{
    const bool remanente = ComboTipo->currentIndex() == 0;
    // The line changes only on crossing the 870 boundary: going from class 1 to 2 keeps the income
    // line typed, while going from 0 to 2 clears "870".
    if (remanente == Remanente())
        return;
    LineaI->nGetPartida->SetText(remanente ? QStringLiteral("870") : QString());
    // The name and forecast shown were the old line's: the new text must be
    // looked up (on leaving the edit) before the entry can be written.
    LineaI->EdSubconcepto->clear();
    nPrevisionI->setValue({});
}

void TModicredito::IniciaControles()
{
    // No class is preselected, so PuedoGrabar refuses the entry until one is picked.
    ComboTipo->setCurrentIndex(-1);
    LineaI->Limpia();
    LineaG->Limpia();
    nPrevisionI->setValue({});
    nPrevisionG->setValue({});
    LimpiaComunes();
}

void TModicredito::RellenaDatos(const RegistroApunte& a)
{
    const QString op = a.OPERACION.trimmed();
    for (int i = 0; i < 4; ++i)
        if (op == QLatin1String(kClases[i].operacion))
            ComboTipo->setCurrentIndex(i);
    LineaI->PonClave(a.PARTIDA);
    nPrevisionI->setValue(PrevisionDefinitiva(LineaI));
    LineaG->PonClave(a.PARTIDA2);
    nPrevisionG->setValue(PrevisionDefinitiva(LineaG));
    RellenaComunes(a);
}

bool TModicredito::PuedoGrabar()
{
    const int tipo = ComboTipo->currentIndex();
    if (tipo < 0)
        return Falla(ComboTipo);
    // The line can be edited after the class is chosen, so both mismatches are caught here: class
    // 0 with "399", or class 2 with "870".
    if ((tipo == 0) != Remanente())
        return Falla(ComboTipo, tipo == 0 ? QStringLiteral("Una modificación con cargo al remanente de tesorería se financia con la "
                                                           "partida de ingresos 870.")
                                          : QStringLiteral("La partida de ingresos 870 (remanente de tesorería) solo "
                                                           "financia la modificación con cargo al remanente."));
    if (!LineaI->Resuelto())
        return Falla(LineaI->nGetPartida);
    if (!LineaG->Resuelto())
        return Falla(LineaG->nGetPartida);
    return CompruebaComunes(true);
}

void TModicredito::LlenaApunte(RegistroApunte& a)
{
    // Relies on PuedoGrabar having refused index -1, which would read outside the table.
    const Clase& c = kClases[ComboTipo->currentIndex()];
    a.PARTIDA = LineaI->Clave();
    a.OPERACION = c.operacion;
    a.DESCRIPCION = c.descripcion;
    LlenaComunes(a);
    // Copied after LlenaComunes, so FECHAB takes the value FECHAA finally has.
    a.FECHAB = a.FECHAA;
    a.PARTIDA2 = LineaG->Clave();
}
