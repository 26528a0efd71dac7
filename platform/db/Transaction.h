#pragma once
// One transaction over every table file of a folder, atomic across them
// (rollback journal). Rolls back on destruction unless committed. Nested
// transactions on the same folder become savepoints. Exclusive locks at once
// the files open on a cursor; the others lock as the transaction uses them.
//
//   db::Transaction tx(RutaDatos);
//   ... Table posts, Query execs on RutaDatos ...
//   tx.commit();
//
// Given the tables it writes, a transaction takes their write locks at its
// start (before it reads anything, so it never waits on a lock it cannot
// get) and involves no other file in its commit: the files it only reads
// stay open to other writers, and a transaction that writes one file
// commits it alone.
//
//   db::Transaction tx(RutaDatos, {"ASIENTOS.DB"});
#include <QString>
#include <QStringList>
#include <memory>

namespace db {

class Transaction {
public:
    enum Mode { Deferred, Exclusive };
    explicit Transaction(const QString& folder, Mode mode = Deferred);
    Transaction(const QString& folder, const QStringList& writes);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();
    bool isActive() const;
    // Takes the write lock of one more table now (attached beforehand).
    void write(const QString& table);

    struct Impl;
private:
    std::unique_ptr<Impl> d;
};

} // namespace db
