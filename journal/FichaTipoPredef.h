#pragma once
// Unit FichaTipoPredef: the kinds of predefined entries and the dialog that
// asks the kind of a new one. One table serves both ways: a kind opens its
// entry form with its letter, and a stored template's code leads back to
// that form and letter. Forms are named by their global name and reached
// through core/RegistroFormas, so a kind whose form is not built in is
// simply not offered.
#include "core/services/Precreado.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QButtonGroup;
class QPushButton;
class QRadioButton;

struct TipoPredefinido {
    QString boton;       // the radio button's name ("Gasto")
    QString titulo;      // its caption
    QString familia;     // the entry form's global name ("GastoPpto")
    QString subtipo;     // the letter it opens with (" " for the forms with no kinds)
    QStringList codigos; // the OPERACION codes of a template of this kind
    bool conNombre;      // "PM" passes the template's name (not the multi-application forms)
};

// The 21 kinds, in the dialog's order.
const QList<TipoPredefinido>& TiposPredefinidos();
// The kind of a template's code (trimmed), nullptr when none holds it.
const TipoPredefinido* TipoDeOperacion(const QString& operacion);
// Whether the form of a kind is built in.
bool TipoDisponible(const TipoPredefinido& t);
// Opens the form of a kind in `modo` ("PA", "PM", "AP") on the template
// `registro` (-1 for a new one); false when its form is not built in.
bool AbreTipoPredefinido(const TipoPredefinido& t, const QString& modo, long long registro,
                         const QString& nombre = {});

class TPredefinidos : public QDialog {
    Q_OBJECT
public:
    explicit TPredefinidos(QWidget* parent = nullptr);

    QList<QRadioButton*> Botones;   // one per kind, in the table's order
    QButtonGroup* Grupo;
    QPushButton *BtnAceptar, *BtnCancel;

    QRadioButton* Boton(const QString& nombre) const;
    void BtnAceptarClick();

protected:
    void showEvent(QShowEvent* e) override;
};

extern Precreado<TPredefinidos> Predefinidos;
