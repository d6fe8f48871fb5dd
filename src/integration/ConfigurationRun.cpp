#include "integration/ConfigurationRun.h"

#include "data/funcoes.h"
#include "db/Query.h"
#include "db/RowHold.h"

#include <cstdlib>
#include <fmt/format.h>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

// The process's claim, and how many runs of this process share it.
std::unique_ptr<db::RowHold> claim;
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
    auto hold = std::make_unique<db::RowHold>(connection.Settings());
    db::Connection& lock = hold->GetConnection();
    const auto deadline = std::chrono::steady_clock::now() + Wait();
    // Two first runs create the table at once: the one that did not, retries until it sees it.
    for (;;) {
        try {
            EnsureClaimTable(lock);
            break;
        } catch (const std::exception&) {
            if (std::chrono::steady_clock::now() >= deadline) throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    while (!hold->TryTake([](db::Connection& c) {
        c.ExecuteUnparsed("UPDATE INTEGCONFIGEXEC SET INICIO = INICIO WHERE ID = 1");
    })) {
        if (std::chrono::steady_clock::now() >= deadline) throw std::runtime_error(Holder(lock));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // Who holds it, committed at once for the others to read. On an attachment of its own: the
    // caller's connection may be inside a transaction of its own.
    {
        db::Connection info;
        info.Open(connection.Settings());
        db::Query q(info);
        q.SetSql("UPDATE INTEGCONFIGEXEC SET ESTACAO = :ESTACAO, INICIO = CURRENT_TIMESTAMP WHERE ID = 2");
        q.ParamByName("ESTACAO").SetString(db::RowHold::Holder());
        q.ExecSql();
    }
    claimAttachment = hold->Attachment();
    claim = std::move(hold);
    depth = 1;
}

ConfigurationRun::~ConfigurationRun() {
    if (--depth > 0) return;
    claim.reset();
    claimAttachment = 0;
}
