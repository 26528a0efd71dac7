#pragma once
// A field name as callers write it: a literal ("NOMBRE"), a QString or a
// QLatin1String. Looked up without building a QString for literals, which
// matters in loops over many rows.
#include <QLatin1String>
#include <QString>
#include <cstring>

namespace db {

class FieldName {
public:
    FieldName(const char* name) : latin_(name), len_(name ? int(std::strlen(name)) : 0) {}
    FieldName(QLatin1String name) : latin_(name.data()), len_(int(name.size())) {}
    FieldName(const QString& name) : str_(&name) {}

    bool isLatin() const { return str_ == nullptr; }
    const char* latin() const { return latin_; }
    int latinSize() const { return len_; }
    QString toString() const { return str_ ? *str_ : QString::fromLatin1(latin_, len_); }

private:
    const char* latin_ = nullptr;
    int len_ = 0;
    const QString* str_ = nullptr;
};

} // namespace db
