#pragma once
// A Firebird server started by a test on a free loopback port, stopped with the test.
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
    const std::string& SysdbaPassword() const { return password_; }

private:
    FirebirdServer(pid_t pid, int port, std::string password)
        : pid_(pid), port_(port), password_(std::move(password)) {}
    pid_t pid_ = -1;
    int port_ = 0;
    std::string password_;
};

}  // namespace testsupport
