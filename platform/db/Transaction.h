#pragma once
// One transaction over every table file of a folder, atomic across them
// (rollback journal). Rolls back on destruction unless committed. Nested
// transactions on the same folder become savepoints. Exclusive locks at once
// the files open on a cursor; the others lock as the transaction uses them.
//
//   db::Transaction tx(RutaDatos);
//   ... Table posts, Query execs on RutaDatos ...
//   tx.commit();
#include <QString>
#include <memory>

namespace db {

class Transaction {
public:
    enum Mode { Deferred, Exclusive };
    explicit Transaction(const QString& folder, Mode mode = Deferred);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();
    bool isActive() const;

    struct Impl;
private:
    std::unique_ptr<Impl> d;
};

} // namespace db
