/*
 * Edits a value held in deposit and keeps its balance from falling below zero. The constructor
 * binds the fields to VALORES.DB, Inicia adapts the card to adding or modifying, and PuedoGrabar
 * works out the balance from the four amounts before a save.
 */
#include "masterdata/FichaValores.h"

#include "engine/Globales.h"
#include "masterdata/ShwTablas.h"
#include "engine/Ui.h"
#include "platform/widgets/LineEdit.h"
#include "platform/widgets/NumericEdit.h"

#include <QComboBox>

Precreado<TFichaValor> FichaValor;

TFichaValor::TFichaValor(QWidget* parent)
    : TFichaMaestra(QStringLiteral("VALORES.DB"), QStringLiteral("Valor recibido en depósito"), parent)
{
    setObjectName(QStringLiteral("FichaValor"));
    Nombre = texto("NOMBRE", QStringLiteral("Nombre:"));
    ComboTipo = combo("TIPO", QStringLiteral("Tipo:"),
                      {QStringLiteral("AVAL"), QStringLiteral("SEGURO DE CAUCIÓN"), QStringLiteral("OTROS...")});
    Inicial = importe("APERTURA", QStringLiteral("Saldo a 1 de Enero:"));
    Recibido = importe("RECIBIDO", QStringLiteral("Recibido:"));
    Modificado = importe("MODIFICADO", QStringLiteral("Modificado:"));
    Cancelado = importe("CANCELADO", QStringLiteral("Cancelado:"));
}

QString TFichaValor::NuevoCodigo()
{
    // Deposits have a numbering function of their own, not the one that takes a table name.
    return SiguienteCodigoValor();
}

void TFichaValor::Inicia(bool)
{
    const bool alta = Modo == QLatin1String("A");
    setWindowTitle(alta ? QStringLiteral("Añadir Valor recibido en depósito")
                        : QStringLiteral("Modificar Valor recibido en depósito"));
    // When modifying, the type is left untouched.
    if (alta)
        ComboTipo->setCurrentIndex(0);
    enfoca(Nombre);
}

QWidget* TFichaValor::PuedoGrabar()
{
    QWidget* campo = Nombre->text().trimmed().isEmpty() ? Nombre : nullptr;
    // With 0 at the start, 1000 received and 200 modified, cancelling 1200 leaves 0 and passes;
    // cancelling 1300 gives -100 and is refused.
    if (Inicial->value() + Recibido->value() + Modificado->value() - Cancelado->value() < Importe()) {
        Ui().aviso(QStringLiteral("Error: No puede cancelarse por mayor importe que el depositado."));
        // Takes the place of a blank name, so the focus goes to the amount the message is about.
        campo = Cancelado;
    }
    return campo;
}

// The generic list opens this card for its letter.
static const bool registrada = RegistraFichaTablas(QStringLiteral("V"), FichaConModoYClave(FichaValor));
