#pragma once
// A row lock held by an open transaction on an attachment of its own: the lock is an UPDATE
// that changes nothing, left uncommitted. It dies with the attachment, so a run that was
// killed or lost its machine leaves no lock behind; the engine ends it for us.
#include "db/Connection.h"
#include "db/Transaction.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace db {

class RowHold {
public:
    // Opens the attachment with `settings`, never waiting on locks: a held row answers at once.
    explicit RowHold(ConnectionSettings settings);
    ~RowHold();
    RowHold(const RowHold&) = delete;
    RowHold& operator=(const RowHold&) = delete;

    // The hold's own attachment (for reading and creating its table outside the hold).
    Connection& GetConnection() { return connection_; }
    // Runs `lock` in a new transaction and keeps it open: true when it ran. False, with the
    // transaction rolled back, when another attachment holds the row. Other failures pass.
    bool TryTake(const std::function<void(Connection&)>& lock);
    bool Held() const { return held_ != nullptr; }
    // Ends the hold (the transaction changed nothing: rolled back); the attachment stays.
    void Release();
    // This attachment's id (CURRENT_CONNECTION).
    std::int64_t Attachment();
    // This process as a hold's record names it to the others: "HOST (processo PID)".
    static std::string Holder();

private:
    Connection connection_;
    std::unique_ptr<Transaction> held_;
};

}  // namespace db
