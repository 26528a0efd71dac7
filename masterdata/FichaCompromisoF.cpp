/*
 * Edits a commitment of expense for later years, with its budget line and one amount for each of
 * the next four years plus the rest. The base class moves the fields to and from COMPROMISOS.DB
 * through the bindings made in the constructor. Inicia adapts the labels to the working year, and
 * PuedoGrabar looks the budget line up again before letting the record be saved.
 */
#include "masterdata/FichaCompromisoF.h"

#include "core/controls/EditCodigo.h"
#include "core/services/Formas.h"
#include "core/controls/Get.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "masterdata/ShwTablas.h"
#include "platform/db/Table.h"
#include "platform/widgets/LineEdit.h"
#include "platform/widgets/NumericEdit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

Precreado<TFichaCompromiso> FichaCompromiso;

TFichaCompromiso::TFichaCompromiso(QWidget* parent)
    : TFichaMaestra(QStringLiteral("COMPROMISOS.DB"), QStringLiteral("Compromiso de Gastos Futuros"), parent)
{
    setObjectName(QStringLiteral("FichaCompromiso"));
    Nombre = texto("NOMBRE", QStringLiteral("Nombre:"));
    auto* linea = new QWidget(this);
    auto* h = new QHBoxLayout(linea);
    h->setContentsMargins(0, 0, 0, 0);
    Linea = new TEditPartida(true, linea);
    // These members are shortcuts to the controls Linea created, not second copies; here they are
    // laid out side by side in one row of the form.
    nGetGrupo = Linea->nGetGrupo;
    nGetGrupo->setObjectName(QStringLiteral("nGetGrupo"));
    nGetPartida = Linea->nGetPartida;
    nGetPartida->setObjectName(QStringLiteral("nGetPartida"));
    BtnBuscar = Linea->BtnBuscar;
    EdSubconcepto = Linea->EdSubconcepto;
    for (QWidget* w : {static_cast<QWidget*>(nGetGrupo), static_cast<QWidget*>(nGetPartida),
                       static_cast<QWidget*>(BtnBuscar)})
        h->addWidget(w);
    h->addWidget(EdSubconcepto, 1);
    fila(QStringLiteral("Partida:"), linea);
    // The row has several edits but fills a single column: Linea turns them into one key for
    // PARTIDA and splits that key again on loading.
    enlaza([this] { Linea->Limpia(); },
           [this](const db::Table& t) { Linea->PonClave(t.asString("PARTIDA")); },
           [this](db::Table& t) { t.setString("PARTIDA", Linea->Clave()); });
    nMasUno = importe("MASUNO", QStringLiteral("+1:"));
    nMasdos = importe("MASDOS", QStringLiteral("+2:"));
    nMastres = importe("MASTRES", QStringLiteral("+3:"));
    nMasCuatro = importe("MASCUATRO", QStringLiteral("+4:"));
    nOtros = importe("OTROS", QStringLiteral("Otros"));
}

QString TFichaCompromiso::NuevoCodigo()
{
    return SiguienteCodigo(QStringLiteral("COMPROMISOS.DB"));
}

void TFichaCompromiso::Inicia(bool)
{
    const int ano = Ejercicio.toInt();
    NumericEdit* e[] = {nMasUno, nMasdos, nMastres, nMasCuatro};
    // The "+1:" to "+4:" captions are replaced on each opening, when the working year is known:
    // for 2024 they become "2025:" to "2028:". The label is checked because labelForField gives
    // null for a field without one.
    for (int i = 0; i < 4; ++i)
        if (auto* l = qobject_cast<QLabel*>(formulario()->labelForField(e[i])))
            l->setText(QString::number(ano + i + 1) + u':');
    // Looks up the line just loaded, so its description is that of this record.
    nGetPartidaExit();
    enfoca(Nombre);
}

void TFichaCompromiso::nGetPartidaExit() { Linea->Busca(); }

void TFichaCompromiso::BtnBuscarClick() { Linea->Elige(); }

// Returns the control that needs attention, or null when the record can be saved.
QWidget* TFichaCompromiso::PuedoGrabar()
{
    if (Nombre->text().trimmed().isEmpty())
        return Nombre;
    // The line may have been changed since the last lookup, so it is repeated; an empty
    // description is taken as no valid line.
    nGetPartidaExit();
    if (EdSubconcepto->text().isEmpty())
        return nGetGrupo;
    return nullptr;
}

// The generic list opens this card for its letter.
static const bool registrada = RegistraFichaTablas(QStringLiteral("F"), FichaConModoYClave(FichaCompromiso));
