#pragma once
// The Spanish a user reads, as a test checks it: a word the program writes
// without its accent ("Pagina", "LIQUIDACION": capitals carry accents too), a
// doubled blank between two words, "::", a figure glued to "Euros", a "Si"
// given as the answer, or an accented letter's UTF-8 bytes read as Latin-1.
#include <QString>
#include <QStringList>

class QWidget;

namespace ortografia {

// What is wrong with `texto` (the first fault found), "" when nothing is.
QString Falta(const QString& texto);

// Every faulty text of `textos` as "«texto»: falta", one per line; "" when
// none is.
QString Faltas(const QStringList& textos);

// Every text a user reads on `ventana` and its children: the caption,
// labels, buttons, group and tab titles, combo items, column heads, menu
// and tool actions, tool tips; accelerator marks taken out ("&Salir" is
// read "Salir").
QStringList TextosDe(QWidget* ventana);

} // namespace ortografia
