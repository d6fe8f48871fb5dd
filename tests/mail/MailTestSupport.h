#pragma once
// What the sender tests share: the log lines a step wrote, a shop database whose PARACAD has
// the port column, ini files in the program folder.
#include "data/funcoes.h"
#include "db/Connection.h"
#include "log/LogArquivo.h"
#include "platform/TextCodec.h"
#include "tests/support/TestDatabase.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace mailtest {

// The process log lives in a folder of its own for the whole run: each test's program folder
// goes away with the test.
inline TLogArquivo& ProcessLog() {
    static TLogArquivo& log = [] () -> TLogArquivo& {
        static std::filesystem::path dir = [] {
            char name[] = "/tmp/quorvel-maillog-XXXXXX";
            return std::filesystem::path(::mkdtemp(name));
        }();
        const char* old = std::getenv("QUORVEL_DIR");
        const std::string saved = old ? old : "";
        ::setenv("QUORVEL_DIR", dir.c_str(), 1);
        TLogArquivo& l = TLogArquivo::getInstancia();
        l.Flush();
        if (saved.empty()) ::unsetenv("QUORVEL_DIR"); else ::setenv("QUORVEL_DIR", saved.c_str(), 1);
        return l;
    }();
    return log;
}

// The log lines written from construction on.
class LogLines {
public:
    LogLines() : file_(ProcessLog().CurrentFileName()) {
        ProcessLog().Flush();
        std::error_code ec;
        start_ = std::filesystem::exists(file_, ec) ? std::filesystem::file_size(file_, ec) : 0;
    }
    std::vector<std::string> Get() const {
        ProcessLog().Flush();
        std::ifstream in(file_, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(start_));
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            out.push_back(platform::Win1252ToUtf8(line));
        }
        return out;
    }
    // The lines that hold `text`.
    std::vector<std::string> With(const std::string& text) const {
        std::vector<std::string> out;
        for (auto& l : Get())
            if (l.find(text) != std::string::npos) out.push_back(l);
        return out;
    }

private:
    std::filesystem::path file_;
    std::uintmax_t start_ = 0;
};

inline void WriteFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// The shop copy with PARACAD.PORTACOMUNICACAO holding `port`.
inline void SetPort(db::Connection& c, int port) {
    if (!FieldExists(c, "PARACAD", "PORTACOMUNICACAO")) c.ExecuteUnparsed("ALTER TABLE PARACAD ADD PORTACOMUNICACAO INTEGER");
    c.ExecuteUnparsed("UPDATE PARACAD SET PORTACOMUNICACAO = " + std::to_string(port));
}

}  // namespace mailtest
