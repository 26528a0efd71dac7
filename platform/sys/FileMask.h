#pragma once
// Windows wildcard masks on base names: "*" any run of characters, "?" one
// character, "*" and "*.*" everything; case-insensitive; a final ".*" also
// matches a name without extension ("ASIENTOS.*" takes "ASIENTOS" too).
#include <QRegularExpression>
#include <QString>

class FileMask {
public:
    explicit FileMask(const QString& mask);
    bool matches(const QString& baseName) const;
    bool matchesAll() const { return all_; }
    const QString& mask() const { return mask_; }

private:
    QString mask_;
    bool all_ = false;
    QRegularExpression re_;
};

inline bool matchesMask(const QString& mask, const QString& baseName) { return FileMask(mask).matches(baseName); }
