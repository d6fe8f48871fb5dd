/*
 * Drives the Python HTTP test server through files in its own folder. Start launches it and reads
 * the port from its first output line, Script writes the answer as script.json, and Requests reads
 * back requests.jsonl, one JSON object per request. Bodies cross the JSON as base64 so that any
 * bytes survive. SilentPort stands apart: a listening loopback socket on which nothing is ever
 * accepted.
 */
#include "tests/support/HttpServer.h"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <fstream>
#include <netinet/in.h>
#include <stdexcept>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#ifndef QUORVEL_HTTP_SERVER_SCRIPT
#error "QUORVEL_HTTP_SERVER_SCRIPT must name tests/support/HttpServer.py"
#endif

namespace testsupport {

std::string HttpRequest::Header(const std::string& name) const {
    // The compare ignores case, and the first match wins, so a repeated header yields its first
    // value.
    for (const auto& [k, v] : headers)
        if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
    return {};
}

std::unique_ptr<HttpServer> HttpServer::Start() {
    std::unique_ptr<HttpServer> s(new HttpServer());
    const std::string line = s->process_.Launch(QUORVEL_HTTP_SERVER_SCRIPT, {});
    if (line.rfind("PORT ", 0) != 0) throw std::runtime_error("o servidor HTTP de teste não iniciou: " + line);
    // The line must read like "PORT 41234\n"; stoi starts at offset 5 and stops at the line end,
    // giving 41234.
    s->port_ = std::stoi(line.substr(5));
    return s;
}

namespace {
std::string Base64(const std::string& bytes) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Each whole three-byte group becomes four characters; for "abcd" the loop covers "abc" and
    // leaves i at 3.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += {abc[v >> 18], abc[(v >> 12) & 63], abc[(v >> 6) & 63], abc[v & 63]};
    }
    // One byte left gives two characters and "==", two bytes give three characters and "="; an
    // empty input returns an empty string.
    if (i + 1 == bytes.size()) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += {abc[v >> 18], abc[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += {abc[v >> 18], abc[(v >> 12) & 63], abc[(v >> 6) & 63], '='};
    }
    return out;
}
}  // namespace

void HttpServer::Script(const Answer& a, const Sending& sending) const {
    nlohmann::json j{{"status", a.status}, {"content_type", a.contentType}, {"body64", Base64(a.body)},
                     {"delay", a.delaySeconds}, {"repeat", sending.repeat}, {"length", sending.length}};
    if (sending.cutAfter >= 0) j["cut"] = sending.cutAfter;
    // Written under a temporary name and renamed over script.json, so a reader sees the old script
    // or the new one whole, never a partial write.
    const auto tmp = process_.Folder() / "script.json.tmp";
    std::ofstream(tmp) << j.dump();
    std::filesystem::rename(tmp, process_.Folder() / "script.json");
}

std::vector<HttpRequest> HttpServer::Requests() const {
    std::vector<HttpRequest> out;
    std::ifstream in(process_.Folder() / "requests.jsonl");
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
    // Port 0 in the zeroed address lets the kernel pick a free port, which getsockname reads back;
    // the backlog lets connections complete without ever being accepted.
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 512) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("no loopback port");
    port_ = ntohs(a.sin_port);
}

SilentPort::~SilentPort() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace testsupport
