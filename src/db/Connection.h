#pragma once
// Attachment to a shop database, with the platform's transaction model: at most one explicit
// transaction; while it is active every statement runs inside it, otherwise each statement
// runs in a transaction of its own, committed when the statement ends (auto-commit).
#include <cstdint>
#include <memory>
#include <string>

namespace db {

struct ConnectionSettings {
    // A plain file path opens through the embedded engine; "host:path" or "host/port:path"
    // goes to a server.
    std::string database;
    std::string user;
    std::string password;
    std::string charset = "WIN1252";
    int dialect = 1;
    bool waitOnLocks = true;
};

class Query;

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Open(const ConnectionSettings& settings);
    // Rolls back an explicit transaction still open, frees every statement, detaches.
    void Close();
    bool IsOpen() const;
    const ConnectionSettings& Settings() const;

    // Creates a new database with the settings' dialect and character set, then detaches.
    static void CreateDatabase(const ConnectionSettings& settings, int pageSize = 8192);
    // Drops an existing database (tests and tools).
    static void DropDatabase(const ConnectionSettings& settings);

    bool InTransaction() const;
    // Counts the explicit transactions started on this connection: tells one from the next.
    std::uint64_t TransactionSerial() const;
    // Read-committed, record version, waiting on locks. Fails when one is already active.
    void StartTransaction();
    void Commit();
    void Rollback();

    // Runs one statement as its text stands, without parameters (DDL, PSQL bodies).
    void ExecuteUnparsed(const std::string& sql);

    // Statements run on this connection so far (benchmarks count round trips with it).
    std::uint64_t StatementCount() const;

    // Expires when this object is destroyed: holders of a borrowed pointer test it before use.
    std::weak_ptr<const void> Lifetime() const { return lifetime_; }

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
    std::shared_ptr<const void> lifetime_ = std::make_shared<int>(0);
};

// Waits until the engine has ended every attachment and unloaded: after a stop signal the
// embedded engine shuts down on a thread of its own, and a process that ran its exit
// handlers meanwhile would call into the engine's code while it is being unloaded.
void WaitForEngineShutdown();

}  // namespace db
