/*
 * Shows and edits the program's settings on five tabs. The values live in two places: global
 * variables, and datos_, a copy of the stored data holding the backup folder and web addresses.
 * Each showing reloads the fields from both through FormActivate(), and nothing typed reaches the
 * globals until "Aceptar". Fields whose stored value could not be read are remembered in sinLeer_,
 * and camposCorregidos() refuses to accept while one of them is still blank. Only after that check
 * and the one on the backup folder are the data saved and the dialog closed.
 */
#include "core/shell/FichaConfiguracion.h"

#include "core/services/Comandos.h"

#include "core/services/Formas.h"
#include "core/controls/Get.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "platform/values/Errores.h"
#include "platform/widgets/LineEdit.h"
#include "platform/widgets/NumericEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QLineEdit* edicionGris(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    makeReadOnly(e);
    return e;
}

// Makes a whole-number field without thousands separators. The digit count picks range and width:
// 2 gives 0 to 99 in 40 pixels, and any other count gives 0 to 9999 in 60 pixels, so a field of
// another length needs its own case here.
NumericEdit* numero(QWidget* parent, int digitos)
{
    auto* e = new NumericEdit(parent);
    e->setDecimals(0);
    e->setThousands(false);
    e->setMaxChars(digitos);
    e->setRange(Importe::desdeEntero(0), Importe::desdeEntero(digitos == 2 ? 99 : 9999));
    e->setAlignment(Qt::AlignRight);
    e->setFixedWidth(digitos == 2 ? 40 : 60);
    return e;
}

QString textoNumero(NumericEdit* e) { return e->value().aTexto(); }

// Puts the field in a row with a "%" label after it. The layout moves the field into the new
// widget, so it is no longer a direct child of its tab page; muestraCampo() allows for that.
QWidget* conPorcentaje(QWidget* parent, QWidget* e)
{
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(e);
    l->addWidget(new QLabel(QStringLiteral("%"), w));
    l->addStretch(1);
    return w;
}

} // namespace

TPreferencias::TPreferencias(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Preferencias"));
    setWindowTitle(QStringLiteral("Configuración"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* raiz = new QVBoxLayout(this);
    Hoja = new QTabWidget(this);
    raiz->addWidget(Hoja);

    Hoja1 = new QWidget(Hoja);
    auto* f1 = new QFormLayout(Hoja1);
    edEntidad = edicionGris(Hoja1);
    edProvincia = edicionGris(Hoja1);
    edComunidad = edicionGris(Hoja1);
    edCif = edicionGris(Hoja1);
    f1->addRow(QStringLiteral("Entidad:"), edEntidad);
    f1->addRow(QStringLiteral("Provincia:"), edProvincia);
    f1->addRow(QStringLiteral("Comunidad:"), edComunidad);
    f1->addRow(QStringLiteral("C.I.F.:"), edCif);
    BtnSelEntidad = new QPushButton(QStringLiteral("Seleccionar Entidad"), Hoja1);
    f1->addRow(QString(), BtnSelEntidad);
    Hoja->addTab(Hoja1, QStringLiteral("&Entidad"));

    Hoja2 = new QWidget(Hoja);
    auto* f2 = new QFormLayout(Hoja2);
    // Takes the pointer by reference because it assigns the member itself. The length limit is the
    // same Ancho::Claveros that BtnAceptarClick() passes to Corta.
    auto claveros = [this](LineEdit*& e) {
        e = new LineEdit(Hoja2);
        e->setUpperCase(true);
        e->setMaxLength(Ancho::Claveros);
    };
    claveros(edPresidente);
    claveros(edSecretario);
    claveros(edTesorero);
    f2->addRow(QStringLiteral("Presidente:"), edPresidente);
    f2->addRow(QStringLiteral("Secretario:"), edSecretario);
    f2->addRow(QStringLiteral("Tesorero:"), edTesorero);
    Hoja->addTab(Hoja2, QStringLiteral("&Claveros"));

    Hoja3 = new QWidget(Hoja);
    auto* f3 = new QFormLayout(Hoja3);
    auto* filaCopias = new QWidget(Hoja3);
    auto* lc = new QHBoxLayout(filaCopias);
    lc->setContentsMargins(0, 0, 0, 0);
    edPathCopias = edicionGris(filaCopias);
    BtnDirectorio = new QPushButton(QStringLiteral("..."), filaCopias);
    BtnDirectorio->setFixedWidth(32);
    lc->addWidget(edPathCopias, 1);
    lc->addWidget(BtnDirectorio);
    f3->addRow(QStringLiteral("Copias de Seguridad:"), filaCopias);
    WebOrgExt = new QLineEdit(Hoja3);
    WebOVEELL = new QLineEdit(Hoja3);
    f3->addRow(QStringLiteral("Órgano .Ctrl. Externo:"), WebOrgExt);
    f3->addRow(QStringLiteral("Oficina Virtual EE.LL.:"), WebOVEELL);
    ckAutoUpdate = new QCheckBox(QStringLiteral("Buscar actualizaciones al iniciar la aplicación"), Hoja3);
    f3->addRow(QString(), ckAutoUpdate);
    Hoja->addTab(Hoja3, QStringLiteral("Sistema"));

    Hoja4 = new QWidget(Hoja);
    auto* f4 = new QFormLayout(Hoja4);
    CBVinculacion = new QComboBox(Hoja4);
    // The position in this list is what gets stored: "NO USAR" is 0, "CAPÍTULO" is 2,
    // "SUBCONCEPTO" is 5. Reordering or inserting items would change the meaning of values already
    // saved.
    CBVinculacion->addItems({QStringLiteral("NO USAR"), QStringLiteral("ÁREA"), QStringLiteral("CAPÍTULO"),
                             QStringLiteral("ARTÍCULO"), QStringLiteral("CONCEPTO"), QStringLiteral("SUBCONCEPTO")});
    CBTipoPago = new QComboBox(Hoja4);
    // Stored by position as well, from 0 for "INGRESO EN CUENTA" to 4 for "CONTADO", so new items
    // belong at the end.
    CBTipoPago->addItems({QStringLiteral("INGRESO EN CUENTA"), QStringLiteral("TALÓN NOMINATIVO O AL PORTADOR"),
                          QStringLiteral("TRANSFERENCIA BANCARIA"), QStringLiteral("RECIBO BANCARIO"),
                          QStringLiteral("CONTADO")});
    edDudosoCobro = numero(Hoja4, 2);
    edHabitantes = numero(Hoja4, 4);
    f4->addRow(QStringLiteral("Vinculación:"), CBVinculacion);
    f4->addRow(QStringLiteral("Forma de Pago:"), CBTipoPago);
    f4->addRow(QStringLiteral("Saldos de Dudoso Cobro: "), conPorcentaje(Hoja4, edDudosoCobro));
    f4->addRow(QStringLiteral("Número de Habitantes:"), edHabitantes);
    Hoja->addTab(Hoja4, QStringLiteral("Presupuesto"));

    Hoja5 = new QWidget(Hoja);
    auto* f5 = new QFormLayout(Hoja5);
    auto* filaIva = new QWidget(Hoja5);
    auto* li = new QHBoxLayout(filaIva);
    li->setContentsMargins(0, 0, 0, 0);
    edIVAsr = numero(filaIva, 2);
    edIVAr = numero(filaIva, 2);
    edIVAg = numero(filaIva, 2);
    for (NumericEdit* e : {edIVAsr, edIVAr, edIVAg}) {
        li->addWidget(e);
        li->addWidget(new QLabel(QStringLiteral("%"), filaIva));
    }
    li->addStretch(1);
    f5->addRow(QStringLiteral("Tipos de IVA:"), filaIva);
    DateBloqueo = new TGetDate(Hoja5);
    DateBloqueo->setFixedWidth(90);
    f5->addRow(QStringLiteral("Fecha Bloqueo Asientos:"), DateBloqueo);
    Hoja->addTab(Hoja5, QStringLiteral("Contabilidad"));

    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    BtnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    BtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    BtnAceptar->setDefault(true);
    // An auto-default button becomes the default when it gets the focus. With that off for all
    // four, Enter in a field keeps meaning "Aceptar".
    for (QPushButton* b : {BtnAceptar, BtnCancelar, BtnDirectorio, BtnSelEntidad})
        b->setAutoDefault(false);
    botones->addWidget(BtnAceptar);
    botones->addWidget(BtnCancelar);
    raiz->addLayout(botones);

    connect(BtnAceptar, &QPushButton::clicked, this, Protegido([this] { BtnAceptarClick(); }));
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnDirectorio, &QPushButton::clicked, this, Protegido([this] { BtnDirectorioClick(); }));
    connect(BtnSelEntidad, &QPushButton::clicked, this, Protegido([this] { BtnSelEntidadClick(); }));
    // Compares the page rather than its number, so the handler still works if the tabs are
    // reordered.
    connect(Hoja, &QTabWidget::currentChanged, this, [this](int i) {
        if (Hoja->widget(i) == Hoja2)
            Hoja2Show();
    });
    setMinimumWidth(460);
}

// FormActivate() throws after filling the fields when a stored value was unreadable. Protege shows
// that error here, and the dialog stays open for the user to correct it.
void TPreferencias::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Protege([this] { FormActivate(); });
}

void TPreferencias::FormActivate()
{
    BtnSelEntidad->setEnabled(false);
    BtnSelEntidad->setVisible(false);
    WebOrgExt->clear();
    WebOVEELL->clear();

    // Starts from an empty structure so that nothing from an earlier, cancelled showing is left in
    // datos_.
    datos_ = TPreferenciasDatos();
    LeeDatosEjercicio(datos_);
    // A Windows drive path (the old default "A:\") is no folder here: shown
    // blank, so accepting asks for a real one.
    if (!PathCopiasUtilizable(datos_.PathCopias))
        datos_.PathCopias.clear();
    WebOrgExt->setText(datos_.WebOrganoControl);
    WebOVEELL->setText(datos_.WebOveell);
    // Loaded from the global, not from datos_.AutoUpdate; BtnAceptarClick() writes the box back to
    // both.
    ckAutoUpdate->setChecked(ActualizarAlIniciar);
    Hoja->setCurrentIndex(0);

    edEntidad->setText(Entidad);
    edProvincia->setText(Provincia);
    edComunidad->setText(Comunidad);
    edCif->setText(CifEntidad);
    edPresidente->setText(Alcalde);
    edSecretario->setText(Secretario);
    edTesorero->setText(Tesorero);

    // Every field is filled even when one of them cannot show its stored
    // value: that one is left blank, named in the error and must be set
    // before "Aceptar" writes anything.
    sinLeer_.clear();
    QStringList fallos;
    // Records the field for camposCorregidos() and adds one line to the error text. The quoted
    // value is the stored text as it was, untrimmed.
    auto falla = [&](QWidget* campo, const QString& texto, const char* clave) {
        sinLeer_.append(campo);
        fallos << QStringLiteral("'%1' no es un valor válido para %2 en %3.").arg(texto, QLatin1String(clave), FicheroDatos);
    };
    // Selects the item whose position is stored as text. With the six items of CBVinculacion, "5"
    // picks the last one, while "6", "-1", "x" or an empty text leave no selection and count as a
    // failure.
    auto lista = [&](QComboBox* cb, const QString& texto, const char* clave) {
        bool ok = false;
        const int i = texto.trimmed().toInt(&ok);
        if (ok && i >= 0 && i < cb->count()) {
            cb->setCurrentIndex(i);
        } else {
            cb->setCurrentIndex(-1);
            falla(cb, texto, clave);
        }
    };
    // Inside this method the name hides the file's numero() function that creates the fields. An
    // empty stored text is shown as 0 and is no failure, unlike in the lists above. Text that
    // cannot be converted leaves the field blank, which is the state camposCorregidos() looks for.
    auto numero = [&](NumericEdit* e, const QString& texto, const char* clave) {
        try {
            e->setValueText(texto.trimmed().isEmpty() ? QStringLiteral("0") : texto.trimmed());
        } catch (const ErrorConversion&) {
            e->clear();
            falla(e, texto, clave);
        }
    };
    lista(CBVinculacion, Vinculacion, "Vinculacion");
    lista(CBTipoPago, Pagos, "Pagos");
    numero(edDudosoCobro, DudosoCobro, "DudosoCobro");
    numero(edIVAsr, IVA1, "IVA1");
    numero(edIVAr, IVA2, "IVA2");
    numero(edIVAg, IVA3, "IVA3");

    // The global itself is replaced by the result of TextoFecha, so the error text below quotes
    // that form and not the one first read.
    FechaBloqueo = TextoFecha(FechaBloqueo);
    try {
        DateBloqueo->SetText(FechaBloqueo);
    } catch (const ErrorConversion&) {
        // Blank is a lock date the user can keep: no lock.
        DateBloqueo->SetText(QString());
        fallos << QStringLiteral("'%1' no es un valor válido para FechaBloqueo en %2.").arg(FechaBloqueo, FicheroDatos);
    }
    numero(edHabitantes, Habitantes, "Habitantes");
    edPathCopias->setText(datos_.PathCopias);
    // Thrown last and as a single error: three unreadable values give one box with three lines.
    if (!fallos.isEmpty())
        throw ErrorConversion(fallos.join(QLatin1Char('\n')));
}

// Stops at the first field that is still blank, names it, brings it to the front and returns
// false; the next "Aceptar" finds the next one. The list is not emptied here, so a field corrected
// and then blanked again is caught too.
bool TPreferencias::camposCorregidos()
{
    for (QWidget* campo : std::as_const(sinLeer_)) {
        auto* cb = qobject_cast<QComboBox*>(campo);
        auto* e = qobject_cast<QLineEdit*>(campo);
        // A list counts as corrected once an item is selected, and an edit once it holds anything
        // but spaces, so an entered 0 is enough.
        if ((cb && cb->currentIndex() >= 0) || (e && !e->text().trimmed().isEmpty()))
            continue;
        // The last branch serves the three IVA fields, the only others FormActivate() can put in
        // the list. A new field that may fail to load needs its own branch, or the notice will
        // name the wrong one.
        const QString nombre = campo == CBVinculacion   ? QStringLiteral("la Vinculación")
                               : campo == CBTipoPago    ? QStringLiteral("la Forma de Pago")
                               : campo == edDudosoCobro ? QStringLiteral("los Saldos de Dudoso Cobro")
                               : campo == edHabitantes  ? QStringLiteral("el Número de Habitantes")
                                                        : QStringLiteral("los Tipos de IVA");
        Ui().aviso(QStringLiteral("Indique ") + nombre + QStringLiteral(": su valor guardado no se pudo leer."));
        muestraCampo(campo);
        return false;
    }
    return true;
}

// Looks for the page by ancestry because some fields sit inside a row widget: edDudosoCobro is in
// its "%" row, BtnDirectorio in the backup folder row. The page is switched first, since a field
// on a hidden page cannot be seen taking the focus.
void TPreferencias::muestraCampo(QWidget* campo)
{
    for (int i = 0; i < Hoja->count(); ++i)
        if (Hoja->widget(i)->isAncestorOf(campo))
            Hoja->setCurrentIndex(i);
    campo->setFocus();
}

// Runs each time the "Claveros" tab becomes current; with the whole name selected, typing replaces
// it.
void TPreferencias::Hoja2Show()
{
    edPresidente->setFocus();
    edPresidente->selectAll();
}

void TPreferencias::BtnDirectorioClick()
{
    datos_.PathCopias = NormalizaPathCopias(SeleccionaCarpeta(QStringLiteral("Seleccione Carpeta para Copias")));
    edPathCopias->setText(datos_.PathCopias);
}

void TPreferencias::BtnAceptarClick()
{
    if (!camposCorregidos())
        return;
    Alcalde = Corta(edPresidente->text(), Ancho::Claveros);
    Secretario = Corta(edSecretario->text(), Ancho::Claveros);
    Tesorero = Corta(edTesorero->text(), Ancho::Claveros);
    ActualizarAlIniciar = ckAutoUpdate->isChecked();
    // Writes the position as text, the form lista reads back in FormActivate(): "ÁREA" is saved as
    // "1".
    Vinculacion = Corta(QString::number(CBVinculacion->currentIndex()), Ancho::Vinculacion);
    Pagos = Corta(QString::number(CBTipoPago->currentIndex()), Ancho::Pagos);
    DudosoCobro = Corta(textoNumero(edDudosoCobro), Ancho::DudosoCobro);
    Habitantes = Corta(textoNumero(edHabitantes), Ancho::Habitantes);
    // No field of the dialog feeds IVA0; accepting empties it, and the three rates go to IVA1,
    // IVA2 and IVA3 in the order they are shown.
    IVA0.clear();
    IVA1 = Corta(textoNumero(edIVAsr), Ancho::IVA);
    IVA2 = Corta(textoNumero(edIVAr), Ancho::IVA);
    IVA3 = Corta(textoNumero(edIVAg), Ancho::IVA);
    FechaBloqueo = Corta(TextoFecha(DateBloqueo->Text()), Ancho::FechaBloqueo);

    if (edPathCopias->text().trimmed().isEmpty()) {
        Ui().aviso(QStringLiteral("No hay directorio de Copias seleccionado"));
        // The browse button is on its own tab: shown, not focused behind another.
        muestraCampo(BtnDirectorio);
        return;
    }
    datos_.WebOrganoControl = WebOrgExt->text().trimmed();
    datos_.WebOveell = WebOVEELL->text().trimmed();
    datos_.AutoUpdate = ckAutoUpdate->isChecked();
    // Both saves come before accept(): an exception from either is shown by Protegido and the
    // dialog stays open with what was typed.
    GuardaDatosEjercicio(datos_);
    GuardaPath(datos_);
    accept();
}

void TPreferencias::BtnSelEntidadClick()
{
    EntidadElegida lista;
    // An empty list accepted hands back no entity: the identity stays.
    if (!ServicioEligeEntidad()(lista))
        return;
    // The fields below are filled from the globals after Corta, so they show exactly the text that
    // is kept.
    Entidad = Corta(lista.Nombre, Ancho::Entidad);
    Provincia = Corta(lista.Provincia, Ancho::Provincia);
    Comunidad = Corta(lista.Comunidad, Ancho::Comunidad);
    CifEntidad = Corta(lista.Nif, Ancho::CifEntidad);
    edEntidad->setText(Entidad);
    edProvincia->setText(Provincia);
    edComunidad->setText(Comunidad);
    edCif->setText(CifEntidad);
}
