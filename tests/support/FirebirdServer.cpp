/*
 * Starts a private Firebird server for tests. It checks that the server and isql are executable,
 * builds a temporary home with its own configuration and a copied character-set module, then
 * creates a security database with a random SYSDBA password through isql. It forks the server on a
 * free loopback port and polls until it accepts connections. The object owns the child process and
 * the home folder, and its destructor stops the one and deletes the other. A moved-from object
 * owns neither.
 */
#include "tests/support/FirebirdServer.h"

#include <firebird/Interface.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {
namespace {

constexpr const char* kServer = "/usr/sbin/firebird";
constexpr const char* kIsql = "/usr/bin/isql-fb";

// Binding to port 0 lets the kernel pick a free port, which is read back and released.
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

// Connect succeeds only while something is listening on the port.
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

std::string NewPassword() {
    // Omits l, o, I, O, 0 and 1, leaving 56 characters.
    static const char kChars[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::random_device random;
    // sizeof counts the terminating NUL: 57 - 2 = 55 is the last valid index.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
    std::string password;
    for (int i = 0; i < 16; ++i) password += kChars[pick(random)];
    return password;
}

void Write(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

// The environment that points a Firebird program at `home` instead of the machine's set-up.
// The messages file is the package's own, found where this process's client found it.
std::vector<std::pair<std::string, std::string>> Environment(const std::filesystem::path& home) {
    auto* config = Firebird::fb_get_master_interface()->getConfigManager();
    return {{"FIREBIRD", home.string()},
            {"FIREBIRD_LOCK", (home / "lock").string()},
            {"FIREBIRD_TMP", (home / "tmp").string()},
            {"FIREBIRD_MSG", config->getDirectory(Firebird::IConfigManager::DIR_MSG)},
            {"ISC_USER", ""},  // unset: no default credentials from the caller
            {"ISC_PASSWORD", ""}};
}

void SetEnvironment(const std::vector<std::pair<std::string, std::string>>& env) {
    for (const auto& [name, value] : env) {
        // An empty value removes the variable instead of setting it to empty.
        if (value.empty()) ::unsetenv(name.c_str());
        else ::setenv(name.c_str(), value.c_str(), 1);
    }
}

// Runs `program args...` with that environment, `input` on its standard input and its output
// discarded; the exit status, or -1.
int Run(const std::vector<std::pair<std::string, std::string>>& env, const std::vector<std::string>& argv,
        const std::string& input) {
    int in[2];
    if (::pipe(in) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The environment changes only in the child, so the test process keeps its own.
        SetEnvironment(env);
        ::dup2(in[0], STDIN_FILENO);
        ::close(in[0]);
        ::close(in[1]);
        // Output is discarded only when /dev/null opens; otherwise it goes to the parent's
        // streams.
        if (const int null = ::open("/dev/null", O_WRONLY); null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        std::vector<char*> args;
        // execv wants a null-terminated argv whose first entry is the program path.
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(in[0]);
    // Closing the write end right after writing gives isql end of input.
    [[maybe_unused]] const ssize_t written = ::write(in[1], input.data(), input.size());
    ::close(in[1]);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    // A child killed by a signal also yields -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::optional<FirebirdServer> FirebirdServer::Start(std::string* why) {
    for (const char* program : {kServer, kIsql}) {
        if (::access(program, X_OK) != 0) {
            *why = std::string(program) + " is not installed";
            return std::nullopt;
        }
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-fbserver-XXXXXX").string();
    // mkdtemp fills in the XXXXXX inside the string's own buffer.
    if (!::mkdtemp(pattern.data())) {
        *why = "mkdtemp failed";
        return std::nullopt;
    }
    const std::filesystem::path home = pattern;
    std::filesystem::create_directories(home / "lock");
    std::filesystem::create_directories(home / "tmp");
    // Every failure after this point removes the home folder before returning.
    const auto fail = [&](const std::string& reason) {
        *why = reason;
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
        return std::nullopt;
    };

    const int port = FreePort();
    const std::string security = (home / "security3.fdb").string();
    // Listens on loopback only, with Srp authentication against the private security database.
    Write(home / "firebird.conf",
          "RemoteServicePort = " + std::to_string(port) + "\n"
          "RemoteBindAddress = 127.0.0.1\n"
          "SecurityDatabase = " + security + "\n"
          "AuthServer = Srp\n"
          "UserManager = Srp\n"
          "UdfAccess = None\n");
    // The security database alias cannot be opened remotely.
    Write(home / "databases.conf", "security.db = " + security + "\n{\n\tRemoteAccess = false\n}\n");
    Write(home / "plugins.conf", "");
    // The character-set module is looked for under the root; a copy, since the engine refuses
    // one reached through a link.
    auto* config = Firebird::fb_get_master_interface()->getConfigManager();
    const std::filesystem::path intl = config->getDirectory(Firebird::IConfigManager::DIR_INTL);
    std::filesystem::create_directories(home / "intl");
    std::error_code copyError;
    std::filesystem::copy_file(intl / "libfbintl.so", home / "intl" / "libfbintl.so", copyError);
    if (copyError) return fail("no character set module in " + intl.string());

    // The security database, made through the embedded engine with this configuration: the
    // user statement writes into the database itself, its own security database.
    const auto env = Environment(home);
    const std::string password = NewPassword();
    // -q quiets isql and -b stops it at the first error.
    const int made = Run(env, {kIsql, "-q", "-b"},
                         "create database '" + security + "' user 'SYSDBA';\n"
                         "create user SYSDBA password '" + password + "' using plugin Srp;\n"
                         "commit;\n");
    // Both a zero exit status and the file on disk are required.
    if (made != 0 || !std::filesystem::exists(security))
        return fail("the test server's security database could not be made (isql status " + std::to_string(made) + ")");

    const pid_t pid = ::fork();
    if (pid == 0) {
        SetEnvironment(env);
        // The server reads database names through its own locale: a UTF-8 one opens paths
        // with accents whatever the caller's locale is.
        ::setenv("LC_ALL", "C.UTF-8", 1);
        const std::string p = std::to_string(port);
        ::execl(kServer, kServer, "-p", p.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // 100 polls × 100 ms gives the 10 s in the failure message. A child that already exited is
    // reported at once with its status.
    for (int i = 0; i < 100; ++i) {
        if (Accepting(port)) return FirebirdServer(pid, port, password, home);
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return fail("the server exited at start-up (status " + std::to_string(status) + ")");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return fail("the server did not listen on port " + std::to_string(port) + " within 10 s");
}

FirebirdServer::FirebirdServer(FirebirdServer&& o) noexcept
    : pid_(o.pid_), port_(o.port_), password_(std::move(o.password_)), home_(std::move(o.home_)) {
    // The source's destructor then neither signals the server nor deletes the folder.
    o.pid_ = -1;
    o.home_.clear();
}

FirebirdServer::~FirebirdServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        bool ended = false;
        // Waits up to 50 × 100 ms = 5 s after SIGTERM, then sends SIGKILL and blocks until the
        // child is reaped.
        for (int i = 0; i < 50 && !ended; ++i) {
            ended = ::waitpid(pid_, nullptr, WNOHANG) == pid_;
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!ended) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    if (!home_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
    }
}

std::string FirebirdServer::Path(const std::string& file) const {
    // For example, port 3051 and file "/tmp/a.fdb" give "localhost/3051:/tmp/a.fdb".
    return "localhost/" + std::to_string(port_) + ":" + file;
}

}  // namespace testsupport
