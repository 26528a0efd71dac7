#pragma once
// Helpers shared by the tests: temporary folders and a throw-away program
// folder laid out like a real installation.
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace testutil {

// A temporary folder removed at the end of the test; path() ends with "/".
class TempFolder {
public:
    TempFolder();
    // Under `bajo` instead of the system's temporary folder ("" for that).
    explicit TempFolder(const QString& bajo);
    QString path() const;              // with trailing "/"
    QString file(const QString& name) const { return path() + name; }
private:
    std::unique_ptr<QTemporaryDir> dir_;
};

// Writes a small text file (UTF-8) and returns its path.
QString writeFile(const QString& path, const QByteArray& content);
QByteArray readFile(const QString& path);

// The program folder the build laid out (BASES/ etc.), ending with "/".
QString builtProgramFolder();

// A fresh copy of the built program folder's BASES/ under a temporary program
// folder: returns the program folder path (with "/"). Year folders are not made.
QString makeProgramFolder(const TempFolder& where);

} // namespace testutil
