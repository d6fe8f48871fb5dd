/*
 * Reads back what the Python SMTP test server recorded in its folder, and makes the TLS material
 * it needs. Start builds the server's arguments from Options and reads the port from its first
 * output line; Messages pairs each .json summary with the .eml of the same name, and Commands
 * reads commands.jsonl. A test authority and a localhost server certificate are made by openssl on
 * first need and shared by every server in the process.
 */
#include "tests/support/SmtpServer.h"

#include "tests/support/TestDatabase.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <arpa/inet.h>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <sstream>
#include <stdexcept>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#ifndef QUORVEL_SMTP_SERVER_SCRIPT
#error "QUORVEL_SMTP_SERVER_SCRIPT must name tests/support/SmtpServer.py"
#endif

namespace testsupport {
namespace {

// Returns the whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Output is discarded, so a failing command is reported only by its text in the exception.
void Run(const std::string& command) {
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
        throw std::runtime_error("comando falhou: " + command);
}

// The authority and the server certificate, made once per process.
struct Certificates {
    TempFolder folder;
    std::filesystem::path ca, cert, key;
    Certificates() {
        const auto d = folder.Path();
        ca = d / "ca.pem", cert = d / "server.pem", key = d / "server.key";
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        Run("openssl req -x509" + ec + " -keyout " + (d / "ca.key").string() + " -out " + ca.string() +
            " -days 2 -subj '/CN=Quorvel Test CA' -addext basicConstraints=critical,CA:TRUE"
            " -addext keyUsage=critical,keyCertSign,cRLSign");
        Run("openssl req" + ec + " -keyout " + key.string() + " -out " + (d / "server.csr").string() +
            " -subj /CN=localhost");
        std::ofstream(d / "ext.cnf") << "subjectAltName=DNS:localhost,IP:127.0.0.1\n"
                                        "basicConstraints=CA:FALSE\n"
                                        "keyUsage=critical,digitalSignature\n"
                                        "extendedKeyUsage=serverAuth\n";
        Run("openssl x509 -req -in " + (d / "server.csr").string() + " -CA " + ca.string() + " -CAkey " +
            (d / "ca.key").string() + " -CAcreateserial -days 2 -out " + cert.string() + " -extfile " +
            (d / "ext.cnf").string());
    }
};

const Certificates& Certs() {
    // Built on the first call only, so openssl runs only when a TLS mode or AuthorityFile needs
    // it, and the files are kept for the rest of the process.
    static Certificates c;
    return c;
}

std::string Str(const nlohmann::json& j, const char* key) {
    const auto it = j.find(key);
    // A missing key and a JSON null both give an empty string; any other non-string value makes
    // get throw.
    return it == j.end() || it->is_null() ? std::string() : it->get<std::string>();
}

std::string FromBase64(const std::string& in) {
    static const std::string kTable = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned v = 0;
    int bits = 0;
    // Characters outside the table, '=' padding and line ends included, are skipped; bits gather
    // six at a time and each full byte is emitted, so "TWE=" gives 18 bits, the bytes "Ma", and 2
    // leftover bits that are dropped.
    for (char c : in) {
        const auto pos = kTable.find(c);
        if (pos == std::string::npos) continue;
        v = (v << 6) | static_cast<unsigned>(pos);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((v >> bits) & 0xFF);
        }
    }
    return out;
}

}  // namespace

std::string ReceivedMail::Header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (k.size() == name.size() && strncasecmp(k.c_str(), name.data(), name.size()) == 0) return v;
    return {};
}

std::filesystem::path SmtpServer::AuthorityFile() { return Certs().ca; }

int SmtpServer::ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // Binding port 0 makes the kernel pick a free port; the socket is closed before returning, so
    // nothing listens there.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("no free loopback port");
    ::close(fd);
    return ntohs(a.sin_port);
}

std::unique_ptr<SmtpServer> SmtpServer::Start(const Options& o, std::string* why) {
    // A missing interpreter is reported through why rather than thrown, like a missing aiosmtpd
    // below.
    if (::access(ScriptServer::kPython, X_OK) != 0) {
        *why = std::string(ScriptServer::kPython) + " não existe: servidor SMTP de teste (aiosmtpd) indisponível";
        return nullptr;
    }
    std::unique_ptr<SmtpServer> s(new SmtpServer());
    std::vector<std::string> args;
    // Certificate arguments go only to TLS modes, so a plain server never causes the certificates
    // to be made.
    if (o.mode != Mode::Plain) {
        args.insert(args.end(), {"--mode", o.mode == Mode::StartTls ? "starttls" : "smtps", "--cert",
                                 Certs().cert.string(), "--key", Certs().key.string()});
    }
    if (!o.user.empty()) args.insert(args.end(), {"--user", o.user, "--password", o.password});
    if (!o.announce8BitMime) args.push_back("--no-8bitmime");
    for (const auto& r : o.refuse) args.insert(args.end(), {"--refuse", r});

    // The first line says the port, or that aiosmtpd is missing.
    const std::string line = s->process_.Launch(QUORVEL_SMTP_SERVER_SCRIPT, args);
    // "PORT 2525\n" gives port 2525.
    if (line.rfind("PORT ", 0) == 0) {
        s->port_ = std::stoi(line.substr(5));
        return s;
    }
    if (line.rfind("UNAVAILABLE", 0) == 0) {
        *why = "aiosmtpd não pode ser executado por " + std::string(ScriptServer::kPython) + ": " + line.substr(0, line.find('\n'));
        return nullptr;
    }
    // Any other output, nothing at all after Launch's 30-second wait included, throws with that
    // output and the server log appended.
    throw std::runtime_error("o servidor SMTP de teste não iniciou: " + line + ReadFile(s->process_.Log()));
}

std::vector<ReceivedMail> SmtpServer::Messages() const {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(process_.Folder()))
        if (e.path().extension() == ".json") files.push_back(e.path());
    // Sorted by path, so messages come back in the order of their file names.
    std::sort(files.begin(), files.end());
    std::vector<ReceivedMail> out;
    for (const auto& f : files) {
        const auto j = nlohmann::json::parse(ReadFile(f));
        ReceivedMail m;
        m.mailFrom = Str(j, "mail_from");
        m.rcptTos = j.at("rcpt_tos").get<std::vector<std::string>>();
        m.mailOptions = j.at("mail_options").get<std::vector<std::string>>();
        m.login = Str(j, "login");
        m.tls = j.at("tls").get<bool>();
        for (const auto& h : j.at("headers")) m.headers.emplace_back(h.at(0).get<std::string>(), h.at(1).get<std::string>());
        m.subject = Str(j, "subject");
        m.fromName = Str(j, "from_name");
        m.fromAddress = Str(j, "from_address");
        m.to = j.at("to").get<std::vector<std::string>>();
        m.defects = j.at("defects").get<std::vector<std::string>>();
        for (const auto& p : j.at("parts")) {
            ReceivedMail::Part part{Str(p, "content_type"), Str(p, "charset"), Str(p, "transfer_encoding"),
                                    Str(p, "filename"), Str(p, "text"), FromBase64(Str(p, "data_base64"))};
            m.parts.push_back(std::move(part));
        }
        auto eml = f;
        // The raw bytes come from the .eml file of the same stem; replace_extension changes the
        // copy, leaving f as it was.
        m.raw = ReadFile(eml.replace_extension(".eml"));
        out.push_back(std::move(m));
    }
    return out;
}

std::vector<SmtpCommand> SmtpServer::Commands() const {
    std::vector<SmtpCommand> out;
    std::ifstream in(process_.Folder() / "commands.jsonl");
    for (std::string line; std::getline(in, line);) {
        // A missing file reads as no commands, and blank lines are skipped.
        if (line.empty()) continue;
        const auto j = nlohmann::json::parse(line);
        out.push_back({j.at("conn").get<int>(), j.at("tls").get<bool>(), Str(j, "verb"), Str(j, "arg")});
    }
    return out;
}

std::string SmtpServer::Log() const { return ReadFile(process_.Log()); }

}  // namespace testsupport
