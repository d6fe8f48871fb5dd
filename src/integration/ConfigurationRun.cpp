#include "integration/ConfigurationRun.h"

#include "data/funcoes.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "platform/ComputerName.h"

#include <cstdlib>
#include <fmt/format.h>
#include <ibase.h>
#include <memory>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace {

// The process's claim: its own attachment with the lock transaction open, and how many runs
// of this process share it.
std::unique_ptr<db::Connection> claim;
std::unique_ptr<db::Transaction> held;
std::int64_t claimAttachment = 0;
int depth = 0;

void EnsureClaimTable(db::Connection& lock) {
    if (!TableExists(lock, ConfigurationRun::kTable)) {
        try {
            lock.ExecuteUnparsed("CREATE TABLE INTEGCONFIGEXEC (ID INTEGER NOT NULL PRIMARY KEY, "
                                 "ESTACAO VARCHAR(80), INICIO DATE)");
        } catch (const std::exception&) {
            // Another workstation created it at the same moment; the count below tells.
        }
    }
    // Row 1 is the lock; row 2 says who holds it.
    db::Query q(lock);
    for (int id : {1, 2}) {
        q.SetSql("SELECT COUNT(*) FROM INTEGCONFIGEXEC WHERE ID = " + std::to_string(id));
        q.Open();
        const bool present = q.FieldAt(0).AsInteger() > 0;
        q.Close();
        if (present) continue;
        try {
            lock.ExecuteUnparsed("INSERT INTO INTEGCONFIGEXEC (ID) VALUES (" + std::to_string(id) + ")");
        } catch (const std::exception&) {
            // Inserted by another workstation meanwhile.
        }
    }
}

std::string Holder(db::Connection& lock) {
    db::Query q(lock);
    q.SetSql("SELECT ESTACAO, INICIO FROM INTEGCONFIGEXEC WHERE ID = 2");
    q.Open();
    if (q.Eof() || q.FieldAt(0).IsNull())
        return "Outra execução da configuração está em andamento neste banco de dados. Aguarde o término e "
               "tente novamente.";
    const auto started = q.FieldAt(1).AsDateTime();
    return fmt::format("Outra execução da configuração está em andamento neste banco de dados: estação {}, "
                       "iniciada em {}. Aguarde o término e tente novamente.",
                       q.FieldAt(0).AsString(), started ? started->ToString() : std::string("?"));
}

}  // namespace

std::int64_t ConfigurationRun::ClaimAttachment() { return claimAttachment; }

std::chrono::milliseconds ConfigurationRun::Wait() {
    if (const char* s = std::getenv("QUORVEL_ESPERA_CONFIGURACAO"); s && *s) {
        const long seconds = std::strtol(s, nullptr, 10);
        if (seconds >= 0 && seconds < 3600) return std::chrono::seconds(seconds);
    }
    return std::chrono::seconds(10);
}

ConfigurationRun::ConfigurationRun(db::Connection& connection) {
    if (depth > 0) {
        ++depth;
        return;
    }
    db::ConnectionSettings settings = connection.Settings();
    settings.waitOnLocks = false;  // a held claim answers at once; the waiting is ours
    auto lock = std::make_unique<db::Connection>();
    lock->Open(settings);
    const auto deadline = std::chrono::steady_clock::now() + Wait();
    // Two first runs create the table at once: the one that did not, retries until it sees it.
    for (;;) {
        try {
            EnsureClaimTable(*lock);
            break;
        } catch (const std::exception&) {
            if (std::chrono::steady_clock::now() >= deadline) throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    std::unique_ptr<db::Transaction> tx;
    for (;;) {
        tx = std::make_unique<db::Transaction>(*lock);
        try {
            lock->ExecuteUnparsed("UPDATE INTEGCONFIGEXEC SET INICIO = INICIO WHERE ID = 1");
            break;
        } catch (const db::DbError& e) {
            // Lock conflict, update conflict, deadlock, concurrent transaction: another run
            // holds the row.
            const long code = e.GdsCode();
            if (code != isc_lock_conflict && code != isc_update_conflict && code != isc_deadlock &&
                code != isc_concurrent_transaction)
                throw;
            tx.reset();
        }
        if (std::chrono::steady_clock::now() >= deadline) throw std::runtime_error(Holder(*lock));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // Who holds it, committed at once for the others to read. On an attachment of its own: the
    // caller's connection may be inside a transaction of its own.
    {
        db::Connection info;
        info.Open(connection.Settings());
        db::Query q(info);
        q.SetSql("UPDATE INTEGCONFIGEXEC SET ESTACAO = :ESTACAO, INICIO = CURRENT_TIMESTAMP WHERE ID = 2");
        q.ParamByName("ESTACAO").SetString(fmt::format("{} (processo {})", platform::ComputerName(), ::getpid()));
        q.ExecSql();
    }
    {
        db::Query id(*lock);
        id.SetSql("SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
        id.Open();
        claimAttachment = id.FieldAt(0).AsInteger();
    }
    claim = std::move(lock);
    held = std::move(tx);
    depth = 1;
}

ConfigurationRun::~ConfigurationRun() {
    if (--depth > 0) return;
    held.reset();  // the lock transaction changed nothing: rolled back
    claim.reset();
    claimAttachment = 0;
}
