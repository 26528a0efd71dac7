#pragma once
// The editor's three dialogs: the page set-up, the paragraph and find /
// replace. Each keeps what was typed in its public members.
#include "reports/Editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTextBlockFormat>
#include <QTextDocument>

namespace editor {

// The page set-up: the four margins in mm on a fixed A4 portrait page.
class TMargenes : public QDialog {
public:
    explicit TMargenes(const MargenesMm& m, QWidget* parent);
    QLineEdit* campos[4] = {};
    MargenesMm margenes;
};

// The paragraph: alignment, indents and spacing in mm, line spacing.
class TParrafo : public QDialog {
public:
    explicit TParrafo(const QTextBlockFormat& f, QWidget* parent);
    QTextBlockFormat formato() const;
    // The text's lengths are pixels of a 96-dpi screen; Qt scales them to the printer.
    static constexpr double PxPorMmTexto = 96 / 25.4;
    QComboBox* alineacion = nullptr;
    QComboBox* interlineado = nullptr;
    QLineEdit* medidas[5] = {};
    double valores[5] = {};
};

// Find, and find and replace.
class TBuscar : public QDialog {
public:
    TBuscar(TEditor* editor, bool reemplazar);
    QTextDocument::FindFlags opciones() const;
    QLineEdit* texto = nullptr;
    QLineEdit* por = nullptr;
    QCheckBox* mayusculas = nullptr;
    QCheckBox* palabras = nullptr;
};

} // namespace editor
