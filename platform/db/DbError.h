#pragma once
// Typed errors of the database layer. All derive from Error, so the standard
// error box shows mensaje(); the engine's own text is kept in detail().
#include "platform/values/Errores.h"

namespace db {

enum class ErrorKind { Locked, KeyViolation, NoSuchTable, NoSuchColumn, Io, Other };

class DbError : public Error {
public:
    DbError(ErrorKind kind, const QString& mensaje, const QString& table = {},
            const QString& detail = {})
        : Error(mensaje), kind_(kind), table_(table), detail_(detail) {}
    ErrorKind kind() const { return kind_; }
    const QString& table() const { return table_; }   // table (file base name) involved, if any
    // The engine's message, its extended result code and the system's error number.
    const QString& detail() const { return detail_; }
    QString detalle() const override { return detail_; }
    // The engine asked for the work to be tried again (a lock held for a
    // moment, an interrupted or refused system call): the transaction was
    // undone and may simply be run once more.
    bool transient() const { return transient_; }
    void setTransient(bool t) { transient_ = t; }
private:
    bool transient_ = false;
    ErrorKind kind_;
    QString table_;
    QString detail_;
};

// The table file is locked by another program (or busy beyond the timeout).
class LockedError : public DbError {
public:
    LockedError(const QString& mensaje, const QString& table = {}, const QString& detail = {})
        : DbError(ErrorKind::Locked, mensaje, table, detail) {}
};

// A row would repeat the value of a unique key.
class KeyViolationError : public DbError {
public:
    KeyViolationError(const QString& mensaje, const QString& table = {}, const QString& detail = {})
        : DbError(ErrorKind::KeyViolation, mensaje, table, detail) {}
};

class NoSuchTableError : public DbError {
public:
    NoSuchTableError(const QString& mensaje, const QString& table = {}, const QString& detail = {})
        : DbError(ErrorKind::NoSuchTable, mensaje, table, detail) {}
};

class NoSuchColumnError : public DbError {
public:
    NoSuchColumnError(const QString& mensaje, const QString& table = {}, const QString& detail = {})
        : DbError(ErrorKind::NoSuchColumn, mensaje, table, detail) {}
};

// Read/write failure, full disk, unreadable or damaged file.
class IoError : public DbError {
public:
    IoError(const QString& mensaje, const QString& table = {}, const QString& detail = {})
        : DbError(ErrorKind::Io, mensaje, table, detail) {}
};

} // namespace db
