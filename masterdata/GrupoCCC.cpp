/*
 * Edits a bank account number as four boxes and joins them into one text of up to 20 characters.
 * Changing the entity, branch or account works out the check digits again, while loading and
 * clearing hold that back through cargando_. PonCCC and CCC are the way in and out for the owning
 * card.
 */
#include "masterdata/GrupoCCC.h"

#include "engine/Globales.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

bool vacioOCeros(const QString& s)
{
    const QString t = s.trimmed();
    // Compares with as many zeros as the text has characters, so "0000" counts as unfilled.
    return t.isEmpty() || t == QString(t.size(), u'0');
}

// Zero-fill on exit: the text read as a whole number, written with `ancho` digits.
void rellena(QLineEdit* e, int ancho)
{
    const QString t = e->text().trimmed();
    if (t.isEmpty())
        return;
    // "49" in a box of four becomes "0049"; the change of text also brings the check digits up to
    // date.
    e->setText(RellenaIzquierda(t, ancho, u'0'));
}

} // namespace

TGrupoCCC::TGrupoCCC(QWidget* parent) : QWidget(parent)
{
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    auto edit = [this, l](QLineEdit*& e, const char* nombre, int ancho) {
        e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nombre));
        e->setMaxLength(ancho);
        // Digits only; this also settles pasted text that is not made of digits.
        e->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(ancho)), e));
        e->setMaximumWidth(20 + ancho * 11);
        l->addWidget(e);
        connect(e, &QLineEdit::editingFinished, this, [e, ancho] { rellena(e, ancho); });
    };
    edit(Entidad, "Entidad", 4);
    edit(Sucursal, "Sucursal", 4);
    edit(Digito, "Digito", 2);
    edit(cta, "cta", 10);
    // The check digits may hold blanks, which the digit validator would refuse.
    Digito->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]{0,2}")), Digito));
    l->addStretch(1);
    // Digito is left out, so digits typed by hand stay until another box changes.
    for (QLineEdit* e : {Entidad, Sucursal, cta})
        connect(e, &QLineEdit::textChanged, this, [this] { recalcula(); });
}

void TGrupoCCC::Limpia()
{
    cargando_ = true;
    for (QLineEdit* e : {Entidad, Sucursal, Digito, cta})
        e->clear();
    cargando_ = false;
}

void TGrupoCCC::PonCCC(const QString& ccc)
{
    // The account is set after the check digits, so without this flag its change signal would
    // replace the stored digits with calculated ones.
    cargando_ = true;
    Entidad->setText(SubCadena(ccc, 1, 4));
    Sucursal->setText(SubCadena(ccc, 5, 4));
    Digito->setText(SubCadena(ccc, 9, 2));
    cta->setText(SubCadena(ccc, 11, 10));
    cargando_ = false;
}

QString TGrupoCCC::CCC() const
{
    return Entidad->text().left(4) + Sucursal->text().left(4) + Digito->text().left(2) +
           cta->text().left(10);
}

QString TGrupoCCC::Digitos(const QString& entidadSucursal, const QString& cuenta)
{
    QString d;
    // The first digit covers entity and branch together, the second the account. An unfilled part
    // gives a blank, which keeps the other digit in its place.
    d += vacioOCeros(entidadSucursal) ? QChar(u' ') : DigitoControlCCC(entidadSucursal);
    d += vacioOCeros(cuenta) ? QChar(u' ') : DigitoControlCCC(cuenta);
    return d;
}

void TGrupoCCC::recalcula()
{
    if (cargando_)
        return;
    Digito->setText(Digitos(Entidad->text() + Sucursal->text(), cta->text()));
}
