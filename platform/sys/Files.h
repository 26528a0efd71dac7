#pragma once
// File-level work on folders as the program needs it: listings that include
// hidden and system files, copies that overwrite, case-insensitive lookup of a
// name inside a folder (tables and documents are spelled several ways).
// Folders are given with or without a final "/".
#include <QString>
#include <QStringList>

namespace Files {

// `folder` with a final "/" (unless empty).
QString withSlash(const QString& folder);

// Base names of the entries of `folder` (files and folders, hidden and system
// ones included, "." and ".." never) that match the Windows mask, in
// case-insensitive name order. Symbolic links are listed as entries.
QStringList list(const QString& folder, const QString& mask = QStringLiteral("*"));
// Only the sub-folders (real folders, not links to them), in the same order.
QStringList subfolders(const QString& folder);

// The path of the entry of `folder` whose name equals `name` ignoring case
// (the exact spelling first); `name` may hold several parts ("BASES/Multi.db").
// When nothing matches, folder + name as given.
QString resolve(const QString& folder, const QString& name);
// Whether resolve() finds an existing entry.
bool exists(const QString& folder, const QString& name);

// Copies the file `from` to the path `to`, replacing what is there. The data
// goes to a temporary file first and is renamed over the target, so a failed
// copy leaves the old target intact. A file of the target folder whose name
// differs from the target's only in case is removed, so no case-twins remain.
// False when `from` is not a readable file or the copy fails; `error` then
// names both files and the cause in Spanish.
bool copyFile(const QString& from, const QString& to, QString* error = nullptr);

// Whether a new file can be created in `folder`. It is tried, not read from
// the permission bits, which tell nothing of a read-only disk or of root.
bool folderWritable(const QString& folder);

// Removes a file (or a link); false when it cannot. Never removes a folder.
bool removeFile(const QString& path);

// Empties `folder`: every file of it and of its sub-folders, then the
// sub-folders deepest first; links are removed, never followed. What cannot be
// removed is passed over. True when the folder ended up empty.
bool emptyFolder(const QString& folder);

// A temporary file with no name on disk, for bytes a process keeps aside:
// made in the system's temporary folder (its name starting with `prefix`)
// and unlinked at once, so its bytes live only as long as the descriptor,
// whatever way the program ends. The descriptor (closed on exec), or -1 with
// errno set.
int openUnnamedTemp(const QString& prefix);
// `n` bytes written at offset `at`, over interruptions and short writes: 0,
// or the system's error of the failure (ENOSPC for a write that took none).
int writeAt(int fd, const char* bytes, qint64 n, qint64 at);
// `n` bytes read from offset `at`, over interruptions and short reads; false
// when they could not all be read.
bool readAt(int fd, char* bytes, qint64 n, qint64 at);

} // namespace Files
