/*
 * Runs a private X display for desktop tests: Start checks that the tools are on PATH, starts Xvfb
 * on a free display number it reads back through a pipe, then starts openbox with its settings in
 * a temporary folder and waits until it answers. Start must succeed before Launch and Xdo are
 * used, because both put name_ into DISPLAY. Every query and action runs xdotool as a child and
 * parses its output, and the waiting helpers poll those queries every 100 ms. The destructor ends
 * the window manager, then the server, and removes the temporary folder.
 */
#include "tests/app/XDisplay.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// The process environment, copied by Environment into each child's envp.
extern char** environ;

namespace apptest {

namespace {

using namespace std::chrono_literals;

// Splits PATH on ':' and falls back to "/usr/bin:/bin" when PATH is unset. With "a:b" (size 3),
// "a" covers [0,1) and "b" covers [2,3); start then becomes 4 and the loop ends. An empty entry
// makes the candidate a relative path.
bool OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// The environment of this process with the given entries replacing or adding theirs.
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
    // An inherited entry is dropped when any extra entry has the same key (the text before '=');
    // extras are appended at the end, so the result holds the given values for those keys.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& x : extra)
            if (x.substr(0, x.find('=')) == key) replaced = true;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// The argv and envp arrays are built before fork, so the child only redirects, closes and execs.
// Descriptors 3 to 255 are closed except keepFd, which Xvfb needs for -displayfd. quiet sends
// stdout and stderr to /dev/null. The parent gets the child's pid, or -1 when fork fails.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int keepFd = -1,
            bool quiet = true) {
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (quiet) {
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) {
                ::dup2(null, STDOUT_FILENO);
                ::dup2(null, STDERR_FILENO);
            }
        }
        for (int fd = 3; fd < 256; ++fd)
            if (fd != keepFd) ::close(fd);
        ::execve(args[0], args.data(), envp.data());
        // Not a path: look it up.
        ::execvpe(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    return pid;
}

}  // namespace

// Reaps the process without blocking and gives its wait status only on the call that reaps it; a
// still-running process gives nullopt.
std::optional<int> Ended(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    return std::nullopt;
}

// A pid of 0 or less (such as -1, a process never started) gives -1. Otherwise the process gets
// SIGTERM and is polled every 20 ms for up to grace; past that it gets SIGKILL and a blocking
// wait.
int EndProcess(pid_t pid, std::chrono::milliseconds grace) {
    if (pid <= 0) return -1;
    if (const auto s = Ended(pid)) return *s;
    ::kill(pid, SIGTERM);
    const auto until = std::chrono::steady_clock::now() + grace;
    while (std::chrono::steady_clock::now() < until) {
        if (const auto s = Ended(pid)) return *s;
        std::this_thread::sleep_for(20ms);
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

XDisplay::~XDisplay() {
    // The window manager is ended first, while its display still exists.
    EndProcess(manager_, 3s);
    EndProcess(server_, 3s);
    std::error_code ec;
    if (!home_.empty()) std::filesystem::remove_all(home_, ec);
}

std::optional<std::string> XDisplay::Start() {
    for (const char* needed : {"Xvfb", "openbox", "xdotool", "xmessage"})
        if (!OnPath(needed))
            return std::string(needed) + " is not installed (scripts/setup-deps.sh installs it)";
    // The server picks a free display and writes its number to the pipe.
    int fds[2];
    // Only the parent's read end is used: once the write end is closed here, read returns 0 (end
    // of file) if Xvfb exits without writing a number.
    if (::pipe(fds) != 0) return std::string("pipe: ") + std::strerror(errno);
    server_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                    Environment({}), fds[1]);
    ::close(fds[1]);
    std::string number;
    const auto until = std::chrono::steady_clock::now() + 30s;
    // Xvfb writes the display number followed by a newline; reading goes on in 200 ms polls until
    // that newline arrives, end of file, the server exits, or 30 s pass.
    while (std::chrono::steady_clock::now() < until && number.find('\n') == std::string::npos) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 200) > 0) {
            char buffer[32];
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            number.append(buffer, static_cast<std::size_t>(n));
        }
        if (Ended(server_)) break;
    }
    ::close(fds[0]);
    if (number.find('\n') == std::string::npos) return "the X server (Xvfb) did not start";
    // For instance "99\n" gives the display name ":99".
    name_ = ":" + number.substr(0, number.find('\n'));

    char folder[] = "/tmp/quorvel-x-XXXXXX";
    // mkdtemp replaces the XXXXXX in place with a unique suffix and creates the folder.
    if (!::mkdtemp(folder)) return std::string("mkdtemp: ") + std::strerror(errno);
    home_ = folder;
    // openbox's configuration and cache go into the temporary folder, so the user's own files are
    // neither read nor written.
    manager_ = Launch({"openbox"}, {"XDG_CONFIG_HOME=" + (home_ / "config").string(),
                                    "XDG_CACHE_HOME=" + (home_ / "cache").string()});
    // The window manager is up once it publishes the desktop.
    const auto managed = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < managed) {
        // get_desktop succeeds once the window manager has published the desktop, and an empty
        // optional means the display is ready.
        if (Xdo({"get_desktop"})) return std::nullopt;
        if (Ended(manager_)) break;
        std::this_thread::sleep_for(100ms);
    }
    return "the window manager (openbox) did not start on " + name_;
}

pid_t XDisplay::Launch(const std::vector<std::string>& argv, const std::vector<std::string>& env) const {
    // DISPLAY and the xcb platform come first and the caller's entries follow them. Output is not
    // silenced.
    std::vector<std::string> extra{"DISPLAY=" + name_, "QT_QPA_PLATFORM=xcb"};
    extra.insert(extra.end(), env.begin(), env.end());
    return Spawn(argv, Environment(extra), -1, false);
}

// Runs xdotool with stdout into a pipe and stderr into /dev/null, reads up to end of file, then
// waits for it. Reading everything before waitpid keeps a long output from blocking the child on a
// full pipe. A failed pipe, an abnormal end or a non-zero exit all give nullopt.
std::optional<std::string> XDisplay::Xdo(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    int out[2];
    if (::pipe(out) != 0) return std::nullopt;
    std::vector<char*> cargs;
    for (auto& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    const std::vector<std::string> env = Environment({"DISPLAY=" + name_});
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, STDERR_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execvpe("xdotool", cargs.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    std::array<char, 512> buffer{};
    ssize_t n = 0;
    while ((n = ::read(out[0], buffer.data(), buffer.size())) > 0) text.append(buffer.data(), static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
}

// xdotool prints one decimal window id per line; strtoul stops at the first newline, so the first
// match is returned, or 0 when there is none.
unsigned long XDisplay::VisibleWindow(const std::string& titleRegex) const {
    const auto found = Xdo({"search", "--onlyvisible", "--name", titleRegex});
    if (!found || found->empty()) return 0;
    return std::strtoul(found->c_str(), nullptr, 10);
}

bool XDisplay::Visible(unsigned long window) const {
    // The pattern "." matches every visible window whose title has at least one character; each
    // output line is then compared exactly with the decimal id. For "12\n345\n" and window 345,
    // "12" fails and "345" matches.
    const auto found = Xdo({"search", "--onlyvisible", "--name", "."});
    if (!found) return false;
    const std::string id = std::to_string(window);
    std::size_t start = 0;
    while (start < found->size()) {
        const std::size_t end = std::min(found->find('\n', start), found->size());
        if (found->compare(start, end - start, id) == 0) return true;
        start = end + 1;
    }
    return false;
}

bool XDisplay::WaitHidden(unsigned long window, std::chrono::milliseconds limit) const {
    const auto until = std::chrono::steady_clock::now() + limit;
    // do/while checks at least once, even with a zero limit.
    do {
        if (!Visible(window)) return true;
        std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

unsigned long XDisplay::WaitForWindow(const std::string& titleRegex, std::chrono::milliseconds limit) const {
    const auto until = std::chrono::steady_clock::now() + limit;
    do {
        if (const unsigned long w = VisibleWindow(titleRegex)) return w;
        std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < until);
    return 0;
}

bool XDisplay::WaitGone(const std::string& titleRegex, std::chrono::milliseconds limit) const {
    const auto until = std::chrono::steady_clock::now() + limit;
    do {
        if (!VisibleWindow(titleRegex)) return true;
        std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

// Sends windowactivate, then checks the active window 10 times at 50 ms; this repeats until 10 s
// have passed.
bool XDisplay::Activate(unsigned long window) const {
    // Asked of the window manager; it may take a moment (no --sync: it could wait for ever).
    const auto until = std::chrono::steady_clock::now() + 10s;
    do {
        Xdo({"windowactivate", std::to_string(window)});
        for (int i = 0; i < 10; ++i) {
            if (ActiveWindow() == window) return true;
            std::this_thread::sleep_for(50ms);
        }
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

unsigned long XDisplay::ActiveWindow() const {
    const auto active = Xdo({"getactivewindow"});
    // Gives 0 when xdotool fails.
    return active ? std::strtoul(active->c_str(), nullptr, 10) : 0;
}

// 40 ms between keystrokes; a failure of xdotool is ignored.
void XDisplay::Type(const std::string& text) const { Xdo({"type", "--delay", "40", text}); }

void XDisplay::Key(const std::string& keys) const { Xdo({"key", "--delay", "40", keys}); }

}  // namespace apptest
