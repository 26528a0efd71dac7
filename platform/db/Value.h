#pragma once
// A value bound to a statement or given as a key: text, integer, real,
// amount, date, blob or null. Converts implicitly from the usual types so
// calls read naturally: t.findKey({"G", 3}); q.bind(":fecha", QDate(...)).
#include "platform/values/Importe.h"
#include <QByteArray>
#include <QDate>
#include <QString>

namespace db {

struct Null {};
inline constexpr Null null{};

class Value {
public:
    enum class Kind { Null, Text, Integer, Real, Amount, Date, Blob };

    Value() = default;
    Value(Null) {}
    Value(const QString& s) : kind_(Kind::Text), text_(s) {}
    Value(const char* s) : kind_(Kind::Text), text_(QString::fromUtf8(s)) {}
    Value(int i) : kind_(Kind::Integer), int_(i) {}
    Value(long i) : kind_(Kind::Integer), int_(i) {}
    Value(long long i) : kind_(Kind::Integer), int_(i) {}
    Value(unsigned i) : kind_(Kind::Integer), int_(i) {}
    Value(double d) : kind_(Kind::Real), real_(d) {}
    Value(bool b) : kind_(Kind::Integer), int_(b ? 1 : 0) {}
    Value(Importe a) : kind_(Kind::Amount), amount_(a) {}
    // An invalid date is null.
    Value(const QDate& d) : kind_(d.isValid() ? Kind::Date : Kind::Null), date_(d) {}
    Value(const QByteArray& b) : kind_(Kind::Blob), blob_(b) {}

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    const QString& text() const { return text_; }
    long long integer() const { return int_; }
    double real() const { return real_; }
    Importe amount() const { return amount_; }
    const QDate& date() const { return date_; }
    const QByteArray& blob() const { return blob_; }

private:
    Kind kind_ = Kind::Null;
    QString text_;
    long long int_ = 0;
    double real_ = 0;
    Importe amount_;
    QDate date_;
    QByteArray blob_;
};

} // namespace db
