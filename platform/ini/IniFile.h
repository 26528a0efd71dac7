#pragma once
// INI files with the semantics of the Windows profile functions (not QSettings):
// sections and keys match case-insensitively and the first match wins; a value
// is the text after "=", trimmed of blanks and of one pair of surrounding
// quotes; commas and backslashes are plain characters. A missing file or key
// gives the default. Writing keeps every other line (comments, unknown keys,
// order) and saves the whole file atomically.
#include <QString>
#include <QStringList>
#include <vector>

class IniFile {
public:
    // Loads `path` at once; a missing or unreadable file is an empty one.
    // Text is UTF-8 (a BOM is dropped); a line that is not valid UTF-8 is read
    // as Windows-1252 (each line on its own). CRLF and LF line ends are both
    // accepted.
    explicit IniFile(const QString& path);

    const QString& path() const { return path_; }
    bool existe() const { return existia_; }

    QString readString(const QString& section, const QString& key, const QString& def = QString()) const;
    bool hasSection(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    // Section names and the keys of a section, as written, in file order.
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // Sets a value in memory: replaces the first matching key in place, else
    // appends it to the first matching section, else appends the section.
    // CR and LF inside the value become blanks.
    void setString(const QString& section, const QString& key, const QString& value);
    // Writes the file (UTF-8, the line ends it had, CRLF for a new file) through
    // a temporary file renamed over the old one. Raises Error naming the file
    // and the cause, in Spanish, when it cannot be written (a file without
    // write permission counts as read-only and is not replaced), or when it
    // existed but could not be read (its other settings would be lost); the
    // old file is then left as it was.
    void save();
    // setString + save.
    void writeString(const QString& section, const QString& key, const QString& value);

    // Reads the file again from disk, dropping unsaved changes.
    void reload();

private:
    struct Linea {
        QString texto;      // the line as it was (or as we wrote it)
        int tipo = 0;       // 0 other, 1 section header, 2 key=value
        QString nombre;     // section name or key, trimmed
    };
    int findSection(const QString& section) const;                 // header line or -1
    int findKey(int header, const QString& key) const;             // key line or -1
    int sectionEnd(int header) const;                              // first line after it

    QString path_;
    std::vector<Linea> lineas_;
    QString finDeLinea_ = QStringLiteral("\r\n");
    bool finalConSalto_ = true;
    bool existia_ = false;
    bool leido_ = true;     // false: it exists but could not be read whole
};
