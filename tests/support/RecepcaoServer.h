#pragma once
// The reception service stand-in (RecepcaoServer.py) for tests and benchmarks: pages of the
// notes a test gives, or of made-up ones.
#include "tests/support/ScriptServer.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef QUORVEL_RECEPCAO_SERVER_SCRIPT
#error "QUORVEL_RECEPCAO_SERVER_SCRIPT must name tests/support/RecepcaoServer.py"
#endif

namespace testsupport {

class RecepcaoServer {
public:
    // `gerar`: "KIND:COUNT:BYTES" for made-up notes; `quiet`: no request log.
    static std::unique_ptr<RecepcaoServer> Start(const std::string& gerar = {}, bool quiet = false) {
        std::unique_ptr<RecepcaoServer> s(new RecepcaoServer());
        std::vector<std::string> options;
        if (!gerar.empty()) options = {"--gerar", gerar};
        if (quiet) options.push_back("--quiet");
        const std::string line = s->process_.Launch(QUORVEL_RECEPCAO_SERVER_SCRIPT, options);
        if (line.rfind("PORT ", 0) != 0) throw std::runtime_error("o serviço de recepção de teste não iniciou: " + line);
        s->port_ = std::stoi(line.substr(5));
        return s;
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/api"; }
    int Port() const { return port_; }
    // The notes served, per kind.
    void Notas(const nlohmann::json& porTipo) const { Write("notas.json", porTipo.dump()); }
    // Every request answered so, until Unscript.
    void Script(int status, const std::string& contentType, const std::string& body) const {
        // As hex, so that a body of any bytes crosses the JSON file unchanged.
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string hex;
        hex.reserve(body.size() * 2);
        for (const char c : body) {
            const auto b = static_cast<unsigned char>(c);
            hex += kDigits[b >> 4];
            hex += kDigits[b & 0xF];
        }
        Write("script.json",
              nlohmann::json{{"status", status}, {"content_type", contentType}, {"body_hex", hex}}.dump());
    }
    void Unscript() const { std::filesystem::remove(process_.Folder() / "script.json"); }
    // The query texts received, in order.
    std::vector<std::string> Queries() const {
        std::vector<std::string> out;
        std::ifstream in(process_.Folder() / "requests.jsonl");
        std::string line;
        while (std::getline(in, line))
            if (!line.empty()) out.push_back(nlohmann::json::parse(line).at("query"));
        return out;
    }
    pid_t Pid() const { return process_.Pid(); }

private:
    RecepcaoServer() : process_("quorvel-recepcao") {}
    void Write(const std::string& name, const std::string& text) const {
        const auto tmp = process_.Folder() / (name + ".tmp");
        std::ofstream(tmp, std::ios::binary) << text;
        std::filesystem::rename(tmp, process_.Folder() / name);
    }
    ScriptServer process_;
    int port_ = 0;
};

}  // namespace testsupport
