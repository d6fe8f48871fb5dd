#pragma once
// A real SMTP server (aiosmtpd under Debian's /usr/bin/python3) on a free 127.0.0.1 port,
// started by a test and stopped with it. It writes every message it accepts to files that
// the test reads back, decoded by Python's own e-mail parser, and logs the commands it got.
// TLS modes use a server certificate for localhost / 127.0.0.1 signed by a certificate
// authority made with openssl once per test process.
#include "tests/support/ScriptServer.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace testsupport {

struct ReceivedMail {
    struct Part {
        std::string contentType, charset, transferEncoding, filename;
        std::string text;  // decoded text of a text part, "\n" line ends
        std::string data;  // decoded bytes of any other part
    };
    std::string mailFrom;
    std::vector<std::string> rcptTos, mailOptions;
    std::string login;  // the AUTH user, empty without AUTH
    bool tls = false;   // the message came over TLS
    std::vector<std::pair<std::string, std::string>> headers;  // as received, in order
    std::string subject, fromName, fromAddress;                 // decoded
    std::vector<std::string> to;
    std::vector<std::string> defects;  // what the parser found wrong with the MIME structure
    std::vector<Part> parts;           // leaf parts in order
    std::string raw;                   // the bytes received

    // The first header of that name as received (folding included); empty when absent.
    std::string Header(std::string_view name) const;
};

struct SmtpCommand {
    int connection;
    bool tls;
    std::string verb, arg;  // AUTH without its credentials
};

class SmtpServer {
public:
    enum class Mode { Plain, StartTls, ImplicitTls };
    struct Options {
        Mode mode = Mode::Plain;
        std::string user, password;  // AUTH required when set
        bool announce8BitMime = true;
        std::vector<std::string> refuse;  // recipients answered with 550
    };

    // nullptr, with the reason in *why, when aiosmtpd cannot run here; throws on any other
    // failure to start.
    static std::unique_ptr<SmtpServer> Start(const Options& options, std::string* why);

    int Port() const { return port_; }
    // The authority that signed the server certificate.
    static std::filesystem::path AuthorityFile();
    // A loopback port nobody listens on.
    static int ClosedPort();

    std::vector<ReceivedMail> Messages() const;
    std::vector<SmtpCommand> Commands() const;
    // What the server wrote to its standard error (for failure messages).
    std::string Log() const;

private:
    SmtpServer() : process_("quorvel-smtp") {}
    ScriptServer process_;
    int port_ = 0;
};

}  // namespace testsupport
