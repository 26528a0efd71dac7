#pragma once
// How a failed comparison shows the values of the tests: texts as quoted
// text, dates as dd/MM/yyyy, amounts with their four decimals. Without
// these gtest prints a QString as "2-byte object <31-00> ...".
//
// Every test source gets this header first (a forced include of the test
// support library), so gtest finds these overloads wherever it prints.
#include <QtGlobal>
#include <iosfwd>

class QString;
class QChar;
class QByteArray;
class QDate;
class QTime;
class QDateTime;
class QPointF;
class QRectF;
class QSizeF;
class QColor;
class QVariant;
class Importe;
template <typename T> class QList;
template <int N> class TextoFijo;
namespace db { class Value; }

void PrintTo(const QString& v, std::ostream* os);
void PrintTo(const QChar& v, std::ostream* os);
void PrintTo(const QList<QString>& v, std::ostream* os);
void PrintTo(const QByteArray& v, std::ostream* os);
void PrintTo(const QDate& v, std::ostream* os);
void PrintTo(const QTime& v, std::ostream* os);
void PrintTo(const QDateTime& v, std::ostream* os);
void PrintTo(const QPointF& v, std::ostream* os);
void PrintTo(const QRectF& v, std::ostream* os);
void PrintTo(const QSizeF& v, std::ostream* os);
void PrintTo(const QColor& v, std::ostream* os);
void PrintTo(const QVariant& v, std::ostream* os);
void PrintTo(const Importe& v, std::ostream* os);
namespace db { void PrintTo(const Value& v, std::ostream* os); }

template <int N>
void PrintTo(const TextoFijo<N>& v, std::ostream* os)
{
    PrintTo(v.texto(), os);
}

// A literal compared with a text prints as text, not as its address (what
// gtest does for std::string).
#include <gtest/gtest-printers.h>
#include <string>

namespace testing::internal {

template <class Texto>
struct LiteralComoTexto {
    static std::string Format(const char* v) { return ::testing::PrintToString(v); }
};
template <> class FormatForComparison<const char*, QString> : public LiteralComoTexto<QString> {};
template <> class FormatForComparison<char*, QString> : public LiteralComoTexto<QString> {};
template <> class FormatForComparison<const char*, QByteArray> : public LiteralComoTexto<QByteArray> {};
template <> class FormatForComparison<char*, QByteArray> : public LiteralComoTexto<QByteArray> {};
template <int N> class FormatForComparison<const char*, TextoFijo<N>> : public LiteralComoTexto<TextoFijo<N>> {};
template <int N> class FormatForComparison<char*, TextoFijo<N>> : public LiteralComoTexto<TextoFijo<N>> {};

} // namespace testing::internal
