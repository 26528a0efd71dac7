#pragma once
// Golden files: what a printout or an export produced, compared with a file
// kept under tests/golden/. A page becomes text, one line per item sorted by
// page, y and x, so a change shows as a line diff:
//
//   EXPECT_TRUE(golden::Coincide("liquidacion/gastos_vacio.txt", golden::Volcado(preview)));
//
// With TM_GOLDEN_ACTUALIZA=1 in the environment the files are written (or
// rewritten) from what the run produced instead of being compared; review
// the change with git diff before committing it.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

class PreviewPage;
class PrintPreview;

namespace golden {

// The lines of one page (numbered from 1), sorted. Each line holds the page,
// the position in millimetres (y, then x), the kind of item and what it
// draws:
//   "  1  67.00 120.00 texto  Arial 8 N der |1.000,00"
//   "  1  55.00  10.00 linea  a 170.00  55.00 pluma 5 0"
//   "  1  48.00  10.00 caja   a 290.00 203.00 pluma 5 relleno 1"
QStringList Lineas(const PreviewPage& pagina, int numero);
// Every page of the document, one line per item, "\n" after each.
QString Volcado(const PrintPreview& documento);

// The file's absolute path under tests/golden/ (an absolute name stays).
QString Ruta(const QString& nombre);

// The text against tests/golden/<nombre>; on a difference the failure
// shows the lines that differ with some around them ("-" expected, "+"
// produced).
::testing::AssertionResult Coincide(const QString& nombre, const QString& texto);
// Byte for byte (encoding, line ends, escaping); on a difference the first
// differing offset, then the line diff with line ends made visible.
::testing::AssertionResult CoincideBytes(const QString& nombre, const QByteArray& bytes);

// The line diff itself: "" when equal.
QString Diferencias(const QStringList& esperado, const QStringList& obtenido, int contexto = 2);

} // namespace golden
