/*
 * Gives tests a scratch folder, plain file writing and reading, and a disposable program folder
 * filled from the tables the build laid out. Folder paths carry a trailing slash, so callers
 * append a name directly.
 */
#include "TestUtil.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDirIterator>

namespace testutil {

TempFolder::TempFolder() : dir_(std::make_unique<QTemporaryDir>()) {}

TempFolder::TempFolder(const QString& bajo)
    : dir_(bajo.isEmpty() ? std::make_unique<QTemporaryDir>()
                          : std::make_unique<QTemporaryDir>(bajo + QStringLiteral("/tesmar-XXXXXX")))
{
}

QString TempFolder::path() const { return dir_->path() + "/"; }

QString writeFile(const QString& path, const QByteArray& content)
{
    // Missing parent folders are made first. If the file can't be opened nothing is written, and
    // the path is returned all the same.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
    return path;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // An unreadable file gives the same empty result as an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString builtProgramFolder() { return QString(TM_PROGRAM_DIR) + "/"; }

QString makeProgramFolder(const TempFolder& where)
{
    const QString prog = where.path();
    const QString src = builtProgramFolder() + "BASES/";
    QDir().mkpath(prog + "BASES");
    QDir().mkpath(prog + "IMG");
    QDir().mkpath(prog + "_BACKUP_");
    // Not recursive: the files directly under BASES/ are copied.
    QDirIterator it(src, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        QFile::copy(it.filePath(), prog + "BASES/" + it.fileName());
    }
    return prog;
}

} // namespace testutil
