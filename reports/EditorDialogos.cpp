/*
 * Builds the editor's modal-style forms in code and turns what is typed into values the caller can
 * use. The margin and paragraph forms follow one path: the constructor shows the current values as
 * millimetre texts, Aceptar checks them, and a bad one puts the focus back on its field and leaves
 * the dialog open. Their results are therefore to be read only after the dialog is accepted. The
 * search form keeps no result: its buttons call the editor directly with the texts and flags of
 * that moment.
 */
#include "reports/EditorDialogos.h"
#include "reports/EditorComun.h"

#include "core/services/Mensajes.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <cmath>

namespace editor {

namespace {

// Aceptar and Cancelar under a dialog's fields; Cancelar closes it, Aceptar
// is the caller's to check.
QDialogButtonBox* Botones(QFormLayout* forma, QDialog* dialogo)
{
    auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // The captions are set by hand because Qt's own depend on the translation loaded. The buttons
    // keep their roles, so accepted and rejected still fire.
    botones->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Aceptar"));
    botones->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    // addRow() hands the box to the dialog that owns the layout, so forma must already be
    // installed on it.
    forma->addRow(botones);
    QObject::connect(botones, &QDialogButtonBox::rejected, dialogo, &QDialog::reject);
    return botones;
}

} // namespace

TMargenes::TMargenes(const MargenesMm& m, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Configurar Página"));
    auto* forma = new QFormLayout(this);
    forma->addRow(new QLabel(QStringLiteral("Papel: A4 (210 x 297 mm), vertical")));
    // Left, top, right, bottom: the labels, campos and the list given to ValidaMargenes share this
    // order, and the index of a bad field depends on it.
    const double v[4] = {m.izquierdo, m.superior, m.derecho, m.inferior};
    static const char* rotulos[4] = {"Margen izquierdo (mm):", "Margen superior (mm):", "Margen derecho (mm):",
                                     "Margen inferior (mm):"};
    for (int i = 0; i < 4; ++i) {
        campos[i] = new QLineEdit(TextoMargen(v[i]));
        // Six characters hold the longest text LeeDecimal takes, such as "999,99".
        campos[i]->setMaxLength(6);
        forma->addRow(QString::fromUtf8(rotulos[i]), campos[i]);
    }
    connect(Botones(forma, this), &QDialogButtonBox::accepted, this, [this] {
        int mal = 0;
        QString mensaje;
        // margenes is filled only when all four texts pass, so a refused attempt leaves it as it
        // was. mal is then the index of the field to correct.
        if (!ValidaMargenes({campos[0]->text(), campos[1]->text(), campos[2]->text(), campos[3]->text()}, &margenes,
                            &mal, &mensaje)) {
            MuestraAvisoError(mensaje);
            campos[mal]->setFocus();
            campos[mal]->selectAll();
            return;
        }
        accept();
    });
}

TParrafo::TParrafo(const QTextBlockFormat& f, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Párrafo"));
    auto* forma = new QFormLayout(this);
    alineacion = new QComboBox;
    alineacion->setObjectName(QStringLiteral("Alineacion"));
    alineacion->addItems({QStringLiteral("Izquierda"), QStringLiteral("Centrado"), QStringLiteral("Derecha"),
                          QStringLiteral("Justificado")});
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    // The numbers are the positions in the list above and in the array a of formato(); all three
    // must change together. An alignment with none of these flags shows as Izquierda.
    alineacion->setCurrentIndex(a & Qt::AlignHCenter ? 1 : a & Qt::AlignRight ? 2 : a & Qt::AlignJustify ? 3 : 0);
    forma->addRow(QStringLiteral("Alineación:"), alineacion);
    const double v[5] = {f.leftMargin(), f.rightMargin(), f.textIndent(), f.topMargin(), f.bottomMargin()};
    static const char* rotulos[5] = {"Sangría izquierda (mm):", "Sangría derecha (mm):",
                                     "Sangría de primera línea (mm):", "Espacio anterior (mm):",
                                     "Espacio posterior (mm):"};
    static const char* nombres[5] = {"SangriaIzquierda", "SangriaDerecha", "SangriaPrimera", "EspacioAnterior",
                                     "EspacioPosterior"};
    for (int i = 0; i < 5; ++i) {
        // The block format holds pixels at 96 to the inch, about 3.78 to a millimetre: a margin of
        // 38 px shows as "10,05".
        medidas[i] = new QLineEdit(TextoMargen(v[i] / PxPorMmTexto));
        medidas[i]->setObjectName(QLatin1String(nombres[i]));
        forma->addRow(QString::fromUtf8(rotulos[i]), medidas[i]);
    }
    interlineado = new QComboBox;
    interlineado->setObjectName(QStringLiteral("Interlineado"));
    interlineado->addItems({QStringLiteral("Sencillo"), QStringLiteral("1,5 líneas"), QStringLiteral("Doble")});
    // lineHeight() is a percentage only under ProportionalHeight; with the other types it may be a
    // length or unset, so those count as single spacing.
    const double h = f.lineHeightType() == QTextBlockFormat::ProportionalHeight ? f.lineHeight() : 100;
    // Values in between fall to the step below: 115 shows as Sencillo and 175 as 1,5 líneas, and
    // formato() then gives 100 and 150.
    interlineado->setCurrentIndex(h >= 200 ? 2 : h >= 150 ? 1 : 0);
    forma->addRow(QStringLiteral("Interlineado:"), interlineado);
    connect(Botones(forma, this), &QDialogButtonBox::accepted, this, [this] {
        for (int i = 0; i < 5; ++i) {
            double mm = 0;
            // LeeDecimal takes no sign and no empty text, so each field needs a number from 0 to
            // 999,99. The loop stops at the first bad one; entries of valores already set are
            // written again at the next Aceptar.
            if (!LeeDecimal(medidas[i]->text(), &mm)) {
                MuestraAvisoError(QStringLiteral("Escriba una medida en milímetros."));
                medidas[i]->setFocus();
                medidas[i]->selectAll();
                return;
            }
            // The file keeps indents and spaces in whole pixels (the
            // first line's in fractions): taken so now, the dialog shows
            // the same before and after a save.
            valores[i] = i == 2 ? mm * PxPorMmTexto : std::round(mm * PxPorMmTexto);
        }
        accept();
    });
}

// Builds a fresh format with only the properties this dialog edits. Lengths come from valores,
// which stay 0 until Aceptar has checked the fields, while alignment and line spacing are read
// from the lists at the time of the call.
QTextBlockFormat TParrafo::formato() const
{
    QTextBlockFormat f;
    static const Qt::Alignment a[4] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
    f.setAlignment(a[alineacion->currentIndex()]);
    f.setLeftMargin(valores[0]);
    f.setRightMargin(valores[1]);
    f.setTextIndent(valores[2]);
    f.setTopMargin(valores[3]);
    f.setBottomMargin(valores[4]);
    static const int alto[3] = {100, 150, 200};
    f.setLineHeight(alto[interlineado->currentIndex()], QTextBlockFormat::ProportionalHeight);
    return f;
}

TBuscar::TBuscar(TEditor* editor, bool reemplazar) : QDialog(editor)
{
    setWindowTitle(reemplazar ? QStringLiteral("Reemplazar") : QStringLiteral("Buscar"));
    auto* forma = new QFormLayout(this);
    texto = new QLineEdit;
    forma->addRow(QStringLiteral("Buscar:"), texto);
    por = new QLineEdit;
    if (reemplazar)
        forma->addRow(QStringLiteral("Reemplazar por:"), por);
    else
        por->hide();
    mayusculas = new QCheckBox(QStringLiteral("Distinguir mayúsculas y minúsculas"));
    palabras = new QCheckBox(QStringLiteral("Sólo palabras completas"));
    forma->addRow(mayusculas);
    forma->addRow(palabras);
    auto* fila = new QHBoxLayout;
    auto* siguiente = new QPushButton(QStringLiteral("Buscar siguiente"));
    siguiente->setDefault(true);
    fila->addWidget(siguiente);
    // An empty search text does nothing. The editor is the dialog's parent, so the dialog goes
    // with it and the captured pointer does not outlast it.
    connect(siguiente, &QPushButton::clicked, this,
            [this, editor] { if (!texto->text().isEmpty()) editor->Busca(texto->text(), opciones()); });
    if (reemplazar) {
        auto* uno = new QPushButton(QStringLiteral("Reemplazar"));
        auto* todos = new QPushButton(QStringLiteral("Reemplazar todo"));
        fila->addWidget(uno);
        fila->addWidget(todos);
        connect(uno, &QPushButton::clicked, this, [this, editor] {
            if (!texto->text().isEmpty()) editor->Reemplaza(texto->text(), por->text(), opciones());
        });
        connect(todos, &QPushButton::clicked, this, [this, editor] {
            if (!texto->text().isEmpty()) editor->ReemplazaTodo(texto->text(), por->text(), opciones());
        });
    }
    auto* cerrar = new QPushButton(QStringLiteral("Cerrar"));
    fila->addWidget(cerrar);
    connect(cerrar, &QPushButton::clicked, this, &QDialog::close);
    forma->addRow(fila);
    // Closing deletes the dialog, so it must be created with new, and a caller must not use its
    // pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
}

QTextDocument::FindFlags TBuscar::opciones() const
{
    QTextDocument::FindFlags f;
    if (mayusculas->isChecked())
        f |= QTextDocument::FindCaseSensitively;
    if (palabras->isChecked())
        f |= QTextDocument::FindWholeWords;
    return f;
}

} // namespace editor
