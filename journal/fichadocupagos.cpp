/*
 * Edits the payment form, free text and endorsee of the ASIENTOS row named by Registro, which must
 * be set before the dialog is shown. Showing it runs FormActivate, which loads the row and enables
 * the fields its operation code allows. Accepting runs done(), which reads that same enabled state
 * to decide which values to hand to GrabaDatosDocumento.
 */
#include "journal/fichadocupagos.h"

#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "engine/Operaciones.h"
#include "engine/aLibros.h"
#include "platform/db/Query.h"
#include "platform/widgets/LineEdit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

// Spaces around the digit are ignored: " 3 " gives 3, while "7", "12" and an empty text give 0.
int IndiceTipoPago(const QString& digito)
{
    const QString t = digito.trimmed();
    if (t.size() == 1 && t[0] >= QLatin1Char('0') && t[0] <= QLatin1Char('4'))
        return t[0].unicode() - '0';
    return 0;
}

TDocupagos::TDocupagos(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Docupagos"));
    setWindowTitle(QStringLiteral("Datos anexos al documento"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* raiz = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    CbTipoPago = new QComboBox(this);
    // Items go in digit order, so an item's index is its digit; IndiceTipoPago and the saving in
    // done() both depend on this.
    for (int i = 0; i < 5; ++i)
        CbTipoPago->addItem(TextoTipoPago(QString::number(i)));
    f->addRow(QStringLiteral("Forma de Pago:"), CbTipoPago);
    TxtLibre = new LineEdit(this);
    TxtLibre->setUpperCase(true);
    TxtLibre->setMaxLength(100);
    f->addRow(QStringLiteral("Texto Libre:"), TxtLibre);
    Endosatario = new LineEdit(this);
    Endosatario->setUpperCase(true);
    Endosatario->setMaxLength(105);
    f->addRow(QStringLiteral("Endosatario:"), Endosatario);
    raiz->addLayout(f);
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    BtnAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    BtnCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    for (QPushButton* p : {BtnAceptar, BtnCancel}) {
        // Push buttons in a QDialog are auto-default, so Enter in a text field would otherwise
        // press one of them.
        p->setAutoDefault(false);
        b->addWidget(p);
    }
    raiz->addLayout(b);
    connect(BtnAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 150);
}

void TDocupagos::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        Protege([this] { FormActivate(); });
}

void TDocupagos::FormActivate()
{
    // These starting values stay when no row is found; with a code of none of the groups below,
    // the payment form stays at Pagos and both fields stay open.
    TxtLibre->setText(QString());
    Endosatario->setText(QString());
    CbTipoPago->setCurrentIndex(IndiceTipoPago(Pagos));
    CbTipoPago->setEnabled(true);
    Endosatario->setEnabled(true);
    db::Query q(RutaDatos, QStringLiteral("SELECT OPERACION, TESORERIA, TIPOPAGO, TEXTOLIBRE, ENDOSATARIO "
                                          "FROM ASIENTOS WHERE REGISTRO = ?"));
    q.addBind(Registro);
    q.open();
    if (!q.eof()) {
        const QString op = q.asString(0);
        // Matches anywhere in the code, so "NPMVINT" falls under "NPMV"; the first group that
        // matches decides.
        auto tiene = [&](const char* s) { return op.contains(QLatin1String(s)); };
        const QString tipo = q.asString(2).trimmed();
        // Tells a stored "0" from a blank or unknown value, which IndiceTipoPago also turns into
        // 0. Without it a blank TIPOPAGO would replace the Pagos default with the first item.
        const bool digito = tipo.size() == 1 && tipo[0] >= QLatin1Char('0') && tipo[0] <= QLatin1Char('4');
        if (tiene("PCTEI") || tiene("NPI") || tiene("PCDOI") || tiene("MC") || tiene("NPLQ") || tiene("NPMV")) {
            CbTipoPago->setEnabled(false);
            Endosatario->setEnabled(false);
        } else if (tiene("PCTEG") || tiene("NPG") || tiene("PCDOG") || op == QLatin1String("NPPADEU")) {
            // In this group the payment form can be changed only when the row names a treasury
            // account; otherwise the list stays disabled on the Pagos default.
            const bool tesoreria = !q.asString(1).trimmed().isEmpty();
            CbTipoPago->setEnabled(tesoreria);
            if (tesoreria && digito)
                CbTipoPago->setCurrentIndex(IndiceTipoPago(tipo));
            Endosatario->setEnabled(true);
        } else if (op == QLatin1String("NPPAIVA")) {
            // A VAT payment shows the form it was given, as other payments do.
            CbTipoPago->setEnabled(true);
            if (digito)
                CbTipoPago->setCurrentIndex(IndiceTipoPago(tipo));
            Endosatario->setEnabled(false);
        }
        TxtLibre->setText(q.asString(3));
        // Where the endorsee is disabled the box stays empty even if the row holds one; done()
        // then passes nullopt, not that empty text.
        if (Endosatario->isEnabled())
            Endosatario->setText(q.asString(4));
    }
    TxtLibre->setFocus();
    TxtLibre->selectAll();
}

void TDocupagos::done(int r)
{
    // Saving comes before closing, so a failed save can still keep the dialog open; cancelling
    // writes nothing.
    if (r == QDialog::Accepted) {
        const bool ok = Protege([this] {
            // nullopt stands for a disabled field, an empty text for an enabled one the user
            // cleared: the two must stay distinct.
            GrabaDatosDocumento(Registro, TxtLibre->text(),
                                Endosatario->isEnabled() ? std::optional(Endosatario->text()) : std::nullopt,
                                CbTipoPago->isEnabled() ? std::optional(QString::number(CbTipoPago->currentIndex()))
                                                        : std::nullopt);
        });
        if (!ok)
            return;   // the dialog stays open with what was typed
    }
    QDialog::done(r);
}
