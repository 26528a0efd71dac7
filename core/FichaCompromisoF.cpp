#include "core/FichaCompromisoF.h"

#include "core/Formas.h"
#include "core/Get.h"
#include "core/GetMasked.h"
#include "core/Globales.h"
#include "core/Mensajes.h"
#include "core/ShwPresupuesto.h"
#include "core/ShwTablas.h"
#include "platform/db/Table.h"
#include "platform/widgets/LineEdit.h"
#include "platform/widgets/NumericEdit.h"

#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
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
    nGetGrupo = new TGetMasked(linea);
    nGetGrupo->setObjectName(QStringLiteral("nGetGrupo"));
    nGetGrupo->setEditMask(QStringLiteral("0;0; "));
    nGetGrupo->setMaximumWidth(30);
    nGetPartida = new TGetMasked(linea);
    nGetPartida->setObjectName(QStringLiteral("nGetPartida"));
    nGetPartida->setEditMask(QStringLiteral("000.00;0; "));
    nGetPartida->setMaximumWidth(80);
    BtnBuscar = new QPushButton(QStringLiteral("..."), linea);
    BtnBuscar->setAutoDefault(false);
    BtnBuscar->setMaximumWidth(30);
    EdSubconcepto = new QLineEdit(linea);
    EdSubconcepto->setReadOnly(true);
    EdSubconcepto->setFocusPolicy(Qt::NoFocus);
    for (QWidget* w : {static_cast<QWidget*>(nGetGrupo), static_cast<QWidget*>(nGetPartida),
                       static_cast<QWidget*>(BtnBuscar)})
        h->addWidget(w);
    h->addWidget(EdSubconcepto, 1);
    fila(QStringLiteral("Partida:"), linea);
    nGetGrupo->installEventFilter(this);
    nGetPartida->installEventFilter(this);
    connect(BtnBuscar, &QPushButton::clicked, this, Protegido([this] { BtnBuscarClick(); }));
    enlaza(
        [this] {
            nGetGrupo->SetText(QString());
            nGetPartida->SetText(QString());
            EdSubconcepto->clear();
        },
        [this](const db::Table& t) {
            const QString p = t.asString("PARTIDA");
            nGetGrupo->SetText(SubCadena(p, 2, 1));
            nGetPartida->SetText(SubCadena(p, 3, 3) + u'.' + SubCadena(p, 6, 2));
        },
        [this](db::Table& t) {
            const QString s = nGetPartida->EditText();
            t.setString("PARTIDA", QStringLiteral("G") + nGetGrupo->Text().trimmed() + s.left(3) + s.mid(4, 2));
        });
    nMasUno = importe("MASUNO", QStringLiteral("+1:"));
    nMasdos = importe("MASDOS", QStringLiteral("+2:"));
    nMastres = importe("MASTRES", QStringLiteral("+3:"));
    nMasCuatro = importe("MASCUATRO", QStringLiteral("+4:"));
    nOtros = importe("OTROS", QStringLiteral("Otros"));
}

bool TFichaCompromiso::eventFilter(QObject* o, QEvent* e)
{
    if (o == nGetGrupo || o == nGetPartida) {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1) {
            Protege([this] { BtnBuscarClick(); });
            return true;
        }
        if (o == nGetPartida && e->type() == QEvent::FocusOut &&
            EsSalidaReal(static_cast<QFocusEvent*>(e)->reason()))
            Protege([this] { nGetPartidaExit(); });
    }
    return TFichaMaestra::eventFilter(o, e);
}

QString TFichaCompromiso::NuevoCodigo()
{
    return SiguienteCodigo(QStringLiteral("COMPROMISOS.DB"));
}

void TFichaCompromiso::Inicia(bool)
{
    const int ano = Ejercicio.toInt();
    NumericEdit* e[] = {nMasUno, nMasdos, nMastres, nMasCuatro};
    for (int i = 0; i < 4; ++i)
        if (auto* l = qobject_cast<QLabel*>(formulario()->labelForField(e[i])))
            l->setText(QString::number(ano + i + 1) + u':');
    nGetPartidaExit();
    enfoca(Nombre);
}

void TFichaCompromiso::nGetPartidaExit()
{
    db::Table t(RutaDatos, QStringLiteral("PRESUPUESTOG.DB"), QStringLiteral("GRUPO;SUBCONCEPTO"));
    if (t.findKey({nGetGrupo->Text().trimmed(), nGetPartida->EditText().trimmed()})) {
        nGetGrupo->SetText(t.asString("GRUPO"));
        nGetPartida->SetText(t.asString("SUBCONCEPTO"));
        EdSubconcepto->setText(t.asString("NOMBRE"));
    } else {
        EdSubconcepto->clear();
    }
}

void TFichaCompromiso::BtnBuscarClick()
{
    MuestraPresupuesto->Tipo = QStringLiteral("G");
    MuestraPresupuesto->setWindowTitle(QStringLiteral("Presupuesto de Gastos"));
    MuestraPresupuesto->Partida = nGetGrupo->Text().trimmed() + u'.' + nGetPartida->EditText().trimmed();
    if (MuestraModal(MuestraPresupuesto.get()) == QDialog::Accepted) {
        nGetGrupo->SetText(MuestraPresupuesto->Partida.left(1));
        nGetPartida->SetText(MuestraPresupuesto->Partida.mid(2, 6));
        EdSubconcepto->setText(MuestraPresupuesto->Nombre);
    }
    nGetPartidaExit();
    enfoca(nGetPartida);
}

QWidget* TFichaCompromiso::PuedoGrabar()
{
    if (Nombre->text().trimmed().isEmpty())
        return Nombre;
    nGetPartidaExit();
    if (EdSubconcepto->text().isEmpty())
        return nGetGrupo;
    return nullptr;
}

// The generic list opens this card for its letter.
static const bool registrada = RegistraFichaTablas(QStringLiteral("F"), FichaConModoYClave(FichaCompromiso));
