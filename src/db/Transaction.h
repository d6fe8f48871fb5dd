#pragma once
// The one way to run a transaction on a connection. A scope joins the connection's explicit
// transaction when one is active (the caller's) and starts one otherwise; it remembers which.
// Its destructor rolls back only a transaction it started and did not end, so a failure
// half-way leaves nothing written and no transaction open, and never ends the caller's work.
//
//     db::Transaction tx(connection);
//     ... statements ...
//     tx.Commit();
//
// A routine whose documented behaviour is to commit the caller's open work (a commit point)
// says so with db::Transaction::CommitActive(connection), inside a scope or outside one: it
// commits whatever is active and, on an idle connection, starts nothing.
#include "db/Connection.h"

#include <cstdint>

// The general routines and the connection classes whose transaction routines keep one explicit
// transaction open across calls: they alone start one without a scope, or roll back work they
// did not start.
void OpenTransaction(db::Connection& connection, int identifier);
void RollbackTransaction(db::Connection& connection, int identifier);
class TConexao;
class TEnvioEmailOffline;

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
    // Rolls back now what this scope started (the destructor does the same).
    void Rollback();

    bool Owns() const { return owns_; }
    Connection& GetConnection() const { return *connection_; }

    // The commit point: commits whatever transaction is active on the connection, the
    // caller's included; nothing when none is. The one way to end work a scope did not start,
    // and only for routines whose documented behaviour is to commit the caller's work. A scope
    // whose transaction it committed has nothing left to commit or roll back.
    static void CommitActive(Connection& connection);

private:
    friend void ::OpenTransaction(db::Connection&, int);
    friend void ::RollbackTransaction(db::Connection&, int);
    friend class ::TConexao;
    friend class ::TEnvioEmailOffline;

    // Starts a transaction that outlives every scope (fails when one is active); rolls back
    // whatever is active. Only for the routines declared above.
    static void Begin(Connection& connection);
    static void RollbackActive(Connection& connection);

    bool StillOurs() const;

    Connection* connection_;
    bool owns_;
    std::uint64_t serial_ = 0;  // which of the connection's transactions is ours
};

}  // namespace db
