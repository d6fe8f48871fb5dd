#pragma once
// A test server written in Python, run by Debian's /usr/bin/python3 with a temporary folder of
// its own (`--out FOLDER`, its standard error in FOLDER/server.log). Its first output line says
// how it started. Stopped and its folder removed with the object.
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

class ScriptServer {
public:
    static constexpr const char* kPython = "/usr/bin/python3";

    // Makes the folder, named after `prefix`.
    explicit ScriptServer(const std::string& prefix) {
        std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        folder_ = tmpl;
    }
    ~ScriptServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
        }
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    ScriptServer(const ScriptServer&) = delete;
    ScriptServer& operator=(const ScriptServer&) = delete;

    // Runs `script --out FOLDER args...` and returns the first line it writes (with its line
    // end), or what it wrote before it stopped or 30 seconds passed.
    std::string Launch(const char* script, const std::vector<std::string>& options) {
        std::vector<std::string> args{kPython, script, "--out", folder_.string()};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;  // made before fork: the child only calls async-signal-safe functions
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string log = Log().string();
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
        pid_ = pid;
        std::string line;
        pollfd p{out[0], POLLIN, 0};
        while (line.find('\n') == std::string::npos && ::poll(&p, 1, 30'000) > 0) {
            char buf[256];
            const ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            line.append(buf, static_cast<std::size_t>(n));
        }
        ::close(out[0]);
        return line;
    }

    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path Log() const { return folder_ / "server.log"; }
    pid_t Pid() const { return pid_; }

private:
    std::filesystem::path folder_;
    pid_t pid_ = -1;
};

}  // namespace testsupport
