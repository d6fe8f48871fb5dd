#include "db/Transaction.h"

namespace db {

Transaction::Transaction(Connection& connection)
    : connection_(&connection), owns_(!connection.InTransaction()) {
    if (owns_) {
        connection.StartTransaction();
        serial_ = connection.TransactionSerial();
    }
}

Transaction::Transaction(Transaction&& other) noexcept
    : connection_(other.connection_), owns_(other.owns_), serial_(other.serial_) {
    other.owns_ = false;
}

// A routine called inside the scope may have committed our transaction and started another
// one: that one is not ours to end.
bool Transaction::StillOurs() const {
    return owns_ && connection_->InTransaction() && connection_->TransactionSerial() == serial_;
}

Transaction::~Transaction() {
    if (!StillOurs()) return;
    try {
        connection_->Rollback();
    } catch (...) {
        // The failure that brought us here is the one to report; the engine drops the
        // transaction with the attachment anyway.
    }
}

// A commit that fails leaves the scope owning its transaction: the destructor rolls it back.
void Transaction::Commit() {
    if (StillOurs()) connection_->Commit();
    owns_ = false;
}

void Transaction::Rollback() {
    const bool ours = StillOurs();
    owns_ = false;
    if (ours) connection_->Rollback();
}

void Transaction::Begin(Connection& connection) { connection.StartTransaction(); }

void Transaction::CommitActive(Connection& connection) {
    if (connection.InTransaction()) connection.Commit();
}

void Transaction::RollbackActive(Connection& connection) {
    if (connection.InTransaction()) connection.Rollback();
}

}  // namespace db
