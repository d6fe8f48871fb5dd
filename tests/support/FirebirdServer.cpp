#include "tests/support/FirebirdServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fstream>
#include <netinet/in.h>
#include <regex>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {
namespace {

constexpr const char* kServer = "/usr/sbin/firebird";
constexpr const char* kPasswordFile = "/etc/firebird/3.0/SYSDBA.password";

int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

bool Accepting(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

}  // namespace

std::optional<FirebirdServer> FirebirdServer::Start(std::string* why) {
    if (::access(kServer, X_OK) != 0) {
        *why = std::string(kServer) + " is not installed";
        return std::nullopt;
    }
    std::ifstream pw(kPasswordFile);
    std::string line, password;
    const std::regex re(R"re(^ISC_PASSWORD="?([^"]*)"?\s*$)re");
    std::smatch m;
    while (std::getline(pw, line))
        if (std::regex_match(line, m, re)) password = m[1];
    if (password.empty()) {
        *why = std::string("no SYSDBA password readable in ") + kPasswordFile;
        return std::nullopt;
    }
    const int port = FreePort();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const std::string p = std::to_string(port);
        ::execl(kServer, kServer, "-p", p.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    for (int i = 0; i < 100; ++i) {
        if (Accepting(port)) return FirebirdServer(pid, port, password);
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            *why = "the server exited at start-up (status " + std::to_string(status) + ")";
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    *why = "the server did not listen on port " + std::to_string(port) + " within 10 s";
    return std::nullopt;
}

FirebirdServer::FirebirdServer(FirebirdServer&& o) noexcept
    : pid_(o.pid_), port_(o.port_), password_(std::move(o.password_)) {
    o.pid_ = -1;
}

FirebirdServer::~FirebirdServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

std::string FirebirdServer::Path(const std::string& file) const {
    return "localhost/" + std::to_string(port_) + ":" + file;
}

}  // namespace testsupport
