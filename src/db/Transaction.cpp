#include "db/Transaction.h"

namespace db {

Transaction::Transaction(Connection& connection)
    : connection_(&connection), owns_(!connection.InTransaction()) {
    if (owns_) connection.StartTransaction();
}

Transaction::Transaction(Transaction&& other) noexcept
    : connection_(other.connection_), owns_(other.owns_) {
    other.owns_ = false;
}

Transaction::~Transaction() {
    if (!owns_ || !connection_->InTransaction()) return;
    try {
        connection_->Rollback();
    } catch (...) {
        // The failure that brought us here is the one to report; the engine drops the
        // transaction with the attachment anyway.
    }
}

// A commit that fails leaves the scope owning its transaction: the destructor rolls it back.
void Transaction::Commit() {
    if (!owns_) return;
    if (connection_->InTransaction()) connection_->Commit();
    owns_ = false;
}

void Transaction::CommitActive() {
    if (connection_->InTransaction()) connection_->Commit();
    owns_ = false;
}

void Transaction::Rollback() {
    if (!owns_) return;
    owns_ = false;
    if (connection_->InTransaction()) connection_->Rollback();
}

void Transaction::Begin(Connection& connection) { connection.StartTransaction(); }

void Transaction::CommitOpen(Connection& connection) {
    if (connection.InTransaction()) connection.Commit();
}

void Transaction::RollbackOpen(Connection& connection) {
    if (connection.InTransaction()) connection.Rollback();
}

}  // namespace db
