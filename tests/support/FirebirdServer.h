#pragma once
// A Firebird server started by a test on a free loopback port, stopped with the test. It runs
// with a configuration folder, security database and lock folder of its own, made in a
// temporary folder, so a server of the machine (running or not) changes nothing.
#include "db/Connection.h"

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

namespace testsupport {

class FirebirdServer {
public:
    // Empty with the reason in *why when the server package cannot run here.
    static std::optional<FirebirdServer> Start(std::string* why);
    FirebirdServer(FirebirdServer&& other) noexcept;
    FirebirdServer& operator=(FirebirdServer&&) = delete;
    ~FirebirdServer();

    int Port() const { return port_; }
    // "localhost/PORT:" + path
    std::string Path(const std::string& file) const;
    // The SYSDBA password of the server's own security database.
    const std::string& SysdbaPassword() const { return password_; }
    // `local` (a file opened by the embedded engine) reached through this server instead, as SYSDBA.
    db::ConnectionSettings Through(db::ConnectionSettings local) const {
        local.database = Path(local.database);
        local.user = "SYSDBA";
        local.password = password_;
        return local;
    }

private:
    FirebirdServer(pid_t pid, int port, std::string password, std::filesystem::path home)
        : pid_(pid), port_(port), password_(std::move(password)), home_(std::move(home)) {}
    pid_t pid_ = -1;
    int port_ = 0;
    std::string password_;
    std::filesystem::path home_;  // configuration, security database, locks; removed at the end
};

}  // namespace testsupport
