#pragma once
// The built command-line program run as a process of its own, under the locale of CI, with its
// standard output and error kept in files.
#include "tests/support/TestDatabase.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace clitest {

inline std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The process's environment with the locale of CI (no LANG, LC_ALL=C) and the `extra`
// NAME=VALUE entries in place of any of the same name.
inline std::vector<std::string> CLocaleEnvironment(const std::vector<std::string>& extra = {}) {
    const auto replaced = [&extra](const std::string& v) {
        return std::any_of(extra.begin(), extra.end(),
                           [&v](const std::string& x) { return v.rfind(x.substr(0, x.find('=') + 1), 0) == 0; });
    };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("LANG=", 0) == 0 || v.rfind("LC_", 0) == 0 || v.rfind("LANGUAGE=", 0) == 0 || replaced(v)) continue;
        env.push_back(v);
    }
    env.push_back("LC_ALL=C");
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

struct Spawned {
    int status = -1;
    std::string out, err;
};

// A started run of the program; Finish waits for it.
class ProgramProcess {
public:
    // `input` goes to its standard input once `started` (if any) has seen the process; its
    // standard output goes to `stdoutPath` (a fresh file when empty); `env` adds NAME=VALUE
    // entries to its environment.
    ProgramProcess(const std::vector<std::string>& args, const std::string& input = {},
                   const std::string& stdoutPath = {}, const std::function<void(pid_t)>& started = {},
                   const std::vector<std::string>& env = {})
        : io_(std::make_unique<testsupport::TempFolder>()) {
        outFile_ = stdoutPath.empty() ? (io_->Path() / "out").string() : stdoutPath;
        keepOut_ = stdoutPath.empty();
        const std::string errFile = (io_->Path() / "err").string();
        int in[2];
        if (::pipe(in) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> argv{QUORVEL_CLI_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv;
        for (auto& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        std::vector<std::string> environment = CLocaleEnvironment(env);
        std::vector<char*> cenv;
        for (auto& e : environment) cenv.push_back(e.data());
        cenv.push_back(nullptr);
        const int spawned = posix_spawn(&pid_, QUORVEL_CLI_PROGRAM, &actions, nullptr, cargv.data(), cenv.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        if (spawned != 0) {
            ::close(in[1]);
            throw std::runtime_error("posix_spawn");
        }
        running_ = true;
        if (started) started(pid_);
        if (!input.empty()) (void)!::write(in[1], input.data(), input.size());
        ::close(in[1]);
    }
    ProgramProcess(ProgramProcess&& other) noexcept
        : io_(std::move(other.io_)), outFile_(std::move(other.outFile_)), keepOut_(other.keepOut_),
          pid_(other.pid_), running_(std::exchange(other.running_, false)) {}
    ProgramProcess& operator=(ProgramProcess&&) = delete;
    ~ProgramProcess() {
        if (running_) Finish();
    }

    pid_t Pid() const { return pid_; }
    const std::string& StdoutPath() const { return outFile_; }
    // Its standard error so far, while it runs.
    std::string ErrSoFar() const { return ReadAll(io_->Path() / "err"); }

    Spawned Finish() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        running_ = false;
        Spawned r;
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (keepOut_) r.out = ReadAll(outFile_);
        r.err = ErrSoFar();
        return r;
    }

private:
    std::unique_ptr<testsupport::TempFolder> io_;
    std::string outFile_;
    bool keepOut_ = true;
    pid_t pid_ = -1;  // kept once it ended: messages name it
    bool running_ = false;
};

// Runs the program to its end.
inline Spawned RunProgram(const std::vector<std::string>& args, const std::string& input = {},
                          const std::string& stdoutPath = {}, const std::function<void(pid_t)>& started = {}) {
    return ProgramProcess(args, input, stdoutPath, started).Finish();
}

}  // namespace clitest
