#pragma once
// The one way to run a transaction on a connection. A scope joins the connection's explicit
// transaction when one is active (the caller's) and starts one otherwise; it remembers which.
// Its destructor rolls back only a transaction it started and did not end, so a failure
// half-way leaves nothing written and no transaction open, and never ends the caller's work.
//
//     db::Transaction tx(connection);
//     ... statements ...
//     tx.Commit();
#include "db/Connection.h"

#include <cstdint>

namespace db {

class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Commits the transaction this scope started; inside a caller's it leaves the commit to
    // the caller.
    void Commit();
    // Commits whatever transaction is active on the connection, the caller's included. Only
    // for the suite's routines whose documented behaviour is to commit the caller's work.
    void CommitActive();
    // Rolls back now what this scope started (the destructor does the same).
    void Rollback();

    bool Owns() const { return owns_; }
    Connection& GetConnection() const { return *connection_; }

    // The suite's open/commit/rollback routines (one explicit transaction per connection) are
    // thin wrappers over these; everything else uses a scope.
    static void Begin(Connection& connection);
    static void CommitOpen(Connection& connection);
    static void RollbackOpen(Connection& connection);

private:
    bool StillOurs() const;

    Connection* connection_;
    bool owns_;
    std::uint64_t serial_ = 0;  // which of the connection's transactions is ours
};

}  // namespace db
