#pragma once
// A field name as callers write it: a literal ("NOMBRE", UTF-8 like the
// sources), a QString or a QLatin1String. Looked up without building a
// QString for literals, which matters in loops over many rows.
#include <QLatin1String>
#include <QString>
#include <cstring>

namespace db {

class FieldName {
public:
    FieldName(const char* name) : latin_(name), len_(name ? int(std::strlen(name)) : 0) {}
    FieldName(QLatin1String name) : str_(nullptr), owned_(name) {}
    FieldName(const QString& name) : str_(&name) {}

    // True for a literal: bytes() holds its UTF-8 text.
    bool isLatin() const { return latin_ != nullptr; }
    const char* latin() const { return latin_; }
    int latinSize() const { return len_; }
    QString toString() const
    {
        if (str_)
            return *str_;
        return latin_ ? QString::fromUtf8(latin_, len_) : owned_;
    }

private:
    const char* latin_ = nullptr;
    int len_ = 0;
    const QString* str_ = nullptr;
    QString owned_;
};

} // namespace db
