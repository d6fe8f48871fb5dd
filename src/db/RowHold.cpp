/*
 * Keeps a row lock as an open transaction on a connection of its own, opened with waitOnLocks off
 * so that a conflicting lock fails at once. TryTake starts a transaction, runs the caller's lock
 * in it and keeps it in held_; Release rolls it back.
 */
#include "db/RowHold.h"

#include "db/DbError.h"
#include "db/Query.h"
#include "platform/ComputerName.h"

#include <fmt/format.h>
#include <unistd.h>

namespace db {

RowHold::RowHold(ConnectionSettings settings) {
    settings.waitOnLocks = false;
    connection_.Open(settings);
}

RowHold::~RowHold() {
    try {
        Release();
    } catch (...) {
        // The engine drops the transaction with the attachment anyway.
    }
}

bool RowHold::TryTake(const std::function<void(Connection&)>& lock) {
    // Any earlier hold ends first, so at most one transaction is kept.
    Release();
    auto tx = std::make_unique<Transaction>(connection_);
    try {
        lock(connection_);
    } catch (const std::exception& e) {
        if (!IsLockConflict(e)) throw;
        return false;  // the scope rolls back
    }
    held_ = std::move(tx);
    return true;
}

void RowHold::Release() {
    if (held_) held_->Rollback();
    held_.reset();
}

std::int64_t RowHold::Attachment() {
    Query id(connection_);
    id.SetSql("SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
    id.Open();
    return id.FieldAt(0).AsInteger();
}

std::string RowHold::Holder() { return fmt::format("{} (processo {})", platform::ComputerName(), ::getpid()); }

}  // namespace db
