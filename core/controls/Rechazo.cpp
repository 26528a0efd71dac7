#include "core/controls/Rechazo.h"

#include "core/controls/EditCodigo.h"
#include "core/controls/Get.h"
#include "core/controls/GetMasked.h"
#include "core/services/Mensajes.h"

#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

const QString TextoSinCampo = QStringLiteral("Faltan datos: no se puede grabar.");

namespace {

bool contiene(QLayoutItem* it, const QWidget* w)
{
    if (!it)
        return false;
    if (it->widget() == w)
        return true;
    if (QLayout* l = it->layout())
        for (int i = 0; i < l->count(); ++i)
            if (contiene(l->itemAt(i), w))
                return true;
    return false;
}

QString textoDe(QLayoutItem* it)
{
    auto* l = it ? qobject_cast<QLabel*>(it->widget()) : nullptr;
    return l ? l->text() : QString();
}

// The label beside `w` in layout `l` or in one of the layouts it holds.
QString etiquetaEn(QLayout* l, const QWidget* w)
{
    for (int i = 0; i < l->count(); ++i) {
        QLayoutItem* it = l->itemAt(i);
        if (!contiene(it, w))
            continue;
        QString t;
        if (auto* g = qobject_cast<QGridLayout*>(l)) {
            int fila = 0, columna = 0, filas = 0, columnas = 0;
            g->getItemPosition(i, &fila, &columna, &filas, &columnas);
            if (columna > 0)
                t = textoDe(g->itemAtPosition(fila, 0));
        } else if (auto* f = qobject_cast<QFormLayout*>(l)) {
            int fila = 0;
            QFormLayout::ItemRole papel = QFormLayout::FieldRole;
            f->getItemPosition(i, &fila, &papel);
            if (papel == QFormLayout::FieldRole)
                t = textoDe(f->itemAt(fila, QFormLayout::LabelRole));
        } else if (qobject_cast<QBoxLayout*>(l) && i > 0) {
            t = textoDe(l->itemAt(i - 1));
        }
        if (t.isEmpty() && it->layout())
            t = etiquetaEn(it->layout(), w);
        return t;
    }
    return {};
}

QString limpia(QString t)
{
    t.remove(QLatin1Char('&'));
    t = t.trimmed();
    while (t.endsWith(QLatin1Char(':')))
        t.chop(1);
    return t.trimmed();
}

TEditPartida* partidaDe(QWidget* w)
{
    for (TEditPartida* p : w->window()->findChildren<TEditPartida*>())
        if (p->nGetPartida == w || (p->nGetGrupo && p->nGetGrupo == w))
            return p;
    return nullptr;
}

QString valorDe(QWidget* w)
{
    if (auto* f = qobject_cast<TGetDate*>(w))
        return f->EsVacia() ? QString() : f->Text();
    if (auto* m = qobject_cast<TGetMasked*>(w))
        return m->EditText().trimmed() == QLatin1String(".") ? QString() : m->EditText().trimmed();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText().trimmed();
    if (auto* l = qobject_cast<QLineEdit*>(w))
        return l->text().trimmed();
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
        return s->text().trimmed();
    return {};
}

} // namespace

QString EtiquetaDe(QWidget* campo)
{
    for (QLabel* l : campo->window()->findChildren<QLabel*>())
        if (l->buddy() == campo && !limpia(l->text()).isEmpty())
            return limpia(l->text());
    for (QWidget* p = campo->parentWidget(); p; p = p->parentWidget()) {
        if (p->layout()) {
            const QString t = limpia(etiquetaEn(p->layout(), campo));
            if (!t.isEmpty())
                return t;
        }
        if (auto* g = qobject_cast<QGroupBox*>(p); g && !limpia(g->title()).isEmpty())
            return limpia(g->title());
        if (p->isWindow())
            break;
    }
    return QStringLiteral("Dato");
}

QString TextoRechazo(QWidget* campo)
{
    const QString etiqueta = EtiquetaDe(campo);
    if (TEditPartida* p = partidaDe(campo); p && !p->Resuelto()) {
        const bool escrita = !p->nGetPartida->Text().trimmed().isEmpty()
            || (p->nGetGrupo && !p->nGetGrupo->Text().trimmed().isEmpty());
        return escrita ? QStringLiteral("%1: no existe la partida «%2».").arg(etiqueta, p->Linea())
                       : QStringLiteral("%1: falta el dato.").arg(etiqueta);
    }
    if (auto* c = qobject_cast<TEditCodigo*>(campo); c && c->Escrito() && !c->Resuelto())
        return QStringLiteral("%1: no existe el código «%2».").arg(etiqueta, c->text().trimmed());
    const QString valor = valorDe(campo);
    if (valor.isEmpty())
        return QStringLiteral("%1: falta el dato.").arg(etiqueta);
    return QStringLiteral("%1: el valor «%2» no es válido.").arg(etiqueta, valor);
}

void AvisaRechazo(QWidget* campo, const QString& motivo, int mensajesAntes)
{
    if (MensajesMostrados() == mensajesAntes)
        MuestraMensaje(!motivo.isEmpty() ? motivo : campo ? TextoRechazo(campo) : TextoSinCampo, TipoError, BotonAceptar);
    if (!campo)
        return;
    campo->setFocus(Qt::OtherFocusReason);
    if (auto* l = qobject_cast<QLineEdit*>(campo))
        l->selectAll();
}
