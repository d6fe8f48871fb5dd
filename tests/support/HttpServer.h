#pragma once
// A real HTTP server (http.server under Debian's /usr/bin/python3) on a free 127.0.0.1 port,
// started by a test and stopped with it. It records every request and answers what the test
// scripted.
#include "tests/support/ScriptServer.h"

#include <cstddef>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

struct HttpRequest {
    std::string method, path, query, body;
    std::vector<std::pair<std::string, std::string>> headers;
    // The first header of that name (any case); empty when absent.
    std::string Header(const std::string& name) const;
};

class HttpServer {
public:
    struct Answer {
        int status = 200;
        std::string contentType = "application/json";  // empty: no Content-Type header
        std::string body = "{}";
        double delaySeconds = 0;
    };
    // Throws when the server cannot start.
    static std::unique_ptr<HttpServer> Start();

    int Port() const { return port_; }
    pid_t Pid() const { return process_.Pid(); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // How the body goes out: `repeat` times over, announced with its length or not, the
    // connection closed after `cutAfter` bytes (negative: never).
    struct Sending {
        std::size_t repeat = 1;
        long long cutAfter = -1;
        bool length = true;
    };
    // What the next requests are answered (the body's bytes as they are, any bytes).
    void Script(const Answer& answer) const { Script(answer, Sending{}); }
    void Script(const Answer& answer, const Sending& sending) const;
    std::vector<HttpRequest> Requests() const;

private:
    HttpServer() : process_("quorvel-http") {}
    ScriptServer process_;
    int port_ = 0;
};

// A loopback port that accepts connections and never answers; closed with the object.
class SilentPort {
public:
    SilentPort();
    ~SilentPort();
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace testsupport
