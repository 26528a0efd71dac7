/*
 * Shows and edits a treasury account held in BANCOS.DB. The constructor ties the name, the
 * restricted mark and the bank account number to their columns, while the three balances are
 * display fields that Carga fills from SaldoTesoreria. Inicia then decides whether the account may
 * be edited at all.
 */
#include "masterdata/FichaBancos.h"

#include "engine/Globales.h"
#include "masterdata/ShwTablas.h"
#include "masterdata/GrupoCCC.h"
#include "engine/Tesoreria.h"
#include "platform/db/Table.h"
#include "platform/widgets/LineEdit.h"
#include "platform/widgets/NumericEdit.h"

#include <QCheckBox>

Precreado<TFichaBanco> FichaBanco;

TFichaBanco::TFichaBanco(QWidget* parent)
    : TFichaMaestra(QStringLiteral("BANCOS.DB"), QStringLiteral("Bancos"), parent)
{
    setObjectName(QStringLiteral("FichaBanco"));
    Nombre = texto("NOMBRE", QStringLiteral("Nombre:"));
    CBRestringida = casilla("GRUPO", QStringLiteral("Cta. de Tratamientos Operativo Restringido "),
                            QStringLiteral("RESTRINGIDA"));
    Cuenta = new TGrupoCCC(this);
    fila(QStringLiteral("Cuenta Bancaria:"), Cuenta);
    // The three functions clear the control, load it from the record and store it back into the
    // CCC column.
    enlaza([this] { Cuenta->Limpia(); }, [this](const db::Table& t) { Cuenta->PonCCC(t.asString("CCC")); },
           [this](db::Table& t) { t.setString("CCC", Cuenta->CCC()); });
    // Balances computed from the journal, never stored by the card.
    auto saldo = [this](NumericEdit*& e, const QString& etiqueta) {
        // The parameter is a reference to the member pointer, so this sets Debe, Haber or Saldo
        // itself. The lambda below copies the pointer, which must therefore be assigned first.
        e = new NumericEdit(this);
        makeReadOnly(e);
        e->setMaximumWidth(160);
        fila(etiqueta, e);
        enlaza([e] { e->setValue(Importe()); }, {}, {});
    };
    saldo(Debe, QStringLiteral("Debe:"));
    saldo(Haber, QStringLiteral("Haber:"));
    saldo(Saldo, QStringLiteral("Saldo:"));
}

QString TFichaBanco::NuevoCodigo()
{
    return SiguienteCodigoPrefijo(QStringLiteral("BANCOS.DB"), RutaDatos, QStringLiteral("571"));
}

void TFichaBanco::Carga(const db::Table& t)
{
    const int ano = Ejercicio.toInt();
    // Covers the whole working year, 1 January to 31 December. With 100 brought forward, 50
    // received and 30 paid, Debe shows 150, Haber 30 and Saldo 120.
    const auto s = SaldoTesoreria(t.asString("CODIGO"), t.asString("NOMBRE"), t.asString("DEBE"),
                                  QDate(ano, 1, 1), QDate(ano, 12, 31));
    Debe->setValue(s.anterior + s.cobros);
    Haber->setValue(s.pagos);
    Saldo->setValue(s.anterior + s.cobros - s.pagos);
}

void TFichaBanco::Inicia(bool)
{
    // The code must already be in its edit here. The state is set both ways because the same card
    // instance serves one account after another.
    const bool fija = Codigo->text() == CuentaCaja || Codigo->text() == CuentaFormalizacion;
    for (QWidget* w : {static_cast<QWidget*>(Nombre), static_cast<QWidget*>(CBRestringida),
                       static_cast<QWidget*>(Cuenta)})
        w->setEnabled(!fija);
    if (!fija)
        enfoca(Nombre);
}

// The generic list opens this card for its letter.
static const bool registrada = RegistraFichaTablas(QStringLiteral("B"), FichaConModoYClave(FichaBanco));
