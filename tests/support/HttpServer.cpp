#include "tests/support/HttpServer.h"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <strings.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef QUORVEL_HTTP_SERVER_SCRIPT
#error "QUORVEL_HTTP_SERVER_SCRIPT must name tests/support/HttpServer.py"
#endif

namespace testsupport {

std::string HttpRequest::Header(const std::string& name) const {
    for (const auto& [k, v] : headers)
        if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
    return {};
}

std::unique_ptr<HttpServer> HttpServer::Start() {
    constexpr const char* kPython = "/usr/bin/python3";
    std::unique_ptr<HttpServer> s(new HttpServer());
    std::string tmpl = (std::filesystem::temp_directory_path() / "quorvel-http-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    s->folder_ = tmpl;
    std::vector<std::string> args{kPython, QUORVEL_HTTP_SERVER_SCRIPT, "--out", s->folder_.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string log = (s->folder_ / "server.log").string();
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        const int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) ::dup2(err, STDERR_FILENO);
        ::closefrom(3);  // no pipe of the test (a death test's) stays open in the server
        // A test process that ends without its destructors (a death test's child) takes the
        // server with it.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::execv(kPython, argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    s->pid_ = pid;
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && ::poll(&p, 1, 30'000) > 0) {
        char buf[64];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    if (line.rfind("PORT ", 0) != 0) throw std::runtime_error("o servidor HTTP de teste não iniciou: " + line);
    s->port_ = std::stoi(line.substr(5));
    return s;
}

HttpServer::~HttpServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
}

void HttpServer::Script(const Answer& a) const {
    const nlohmann::json j{{"status", a.status}, {"content_type", a.contentType}, {"body", a.body},
                           {"delay", a.delaySeconds}};
    const auto tmp = folder_ / "script.json.tmp";
    std::ofstream(tmp) << j.dump();
    std::filesystem::rename(tmp, folder_ / "script.json");
}

std::vector<HttpRequest> HttpServer::Requests() const {
    std::vector<HttpRequest> out;
    std::ifstream in(folder_ / "requests.jsonl");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        const auto j = nlohmann::json::parse(line);
        HttpRequest r{j.at("method"), j.at("path"), j.at("query"), j.at("body"), {}};
        for (const auto& h : j.at("headers")) r.headers.emplace_back(h.at(0), h.at(1));
        out.push_back(std::move(r));
    }
    return out;
}

SilentPort::SilentPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 512) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("no loopback port");
    port_ = ntohs(a.sin_port);
}

SilentPort::~SilentPort() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace testsupport
