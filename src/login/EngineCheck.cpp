/*
 * Gathers the three engine versions the login compares and judges them. ReadEngineVersions asks
 * the connected server for its engine version and the database's on-disk structure version. It
 * takes the workstation's own version from FVersaoFirebirdLocal, which runs the local server
 * program with -z once per process through RunForOutput and pulls the four-part version out of its
 * banner with ParseFirebirdBanner. A version injected for tests replaces that cached answer.
 * CheckEngines compares the three-character prefixes of the server and local versions, pairs the
 * structure version with either side, and finally bounds the server's major.minor.
 */
#include "login/EngineCheck.h"

#include "db/Query.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <regex>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Test override shared by SetVersaoFirebirdLocalForTests and FVersaoFirebirdLocal; a
// function-local static, so it exists before its first use.
std::optional<std::string>& Injected() {
    static std::optional<std::string> value;
    return value;
}

// The program's whole standard output, or nothing when it could not run, failed or took
// longer than the limit (it is killed then).
std::optional<std::string> RunForOutput(const std::string& program, std::chrono::milliseconds limit) {
    // A program this process cannot execute is never spawned, so the caller gets the same empty
    // result as for a failed run.
    if (access(program.c_str(), X_OK) != 0) return std::nullopt;
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of the child, apart from the write end that the dup2
    // action places on descriptor 1.
    if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child writes its standard output into the pipe, while standard error and input go to
    // /dev/null, so nothing else mixes into the captured text and the child reads no input from
    // the caller.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::string arg0 = program, arg1 = "-z";
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its copy of the write end at once; while it stayed open, read would never
    // see end of file after the child exits.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return std::nullopt;
    }
    std::string out;
    bool timedOut = false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // The remaining time is recomputed on each pass, so interrupted polls and partial reads
        // share one deadline; with a 5000 ms limit and 4800 ms spent, poll waits at most 200 ms.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0) {
            if (errno == EINTR) continue;
            timedOut = true;
            break;
        }
        // Zero means the poll timed out; looping back lets the deadline check above record the
        // timeout.
        if (ready == 0) continue;
        char buffer[512];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // End of file, because the child closed its output, or a read error ends collection.
        if (n <= 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
        // Collection stops once more than 65536 bytes are held.
        if (out.size() > 65536) break;
    }
    close(fds[0]);
    // Only a timed-out child is killed; every child is still waited for below.
    if (timedOut) kill(pid, SIGKILL);
    int status = 0;
    // The wait is retried whenever a signal interrupts it.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Output counts only on a normal exit with status 0; a kill, a crash or a non-zero status
    // discards whatever was read.
    if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}


// Major and minor of a version text; none when it does not start with them.
std::optional<std::pair<int, int>> MajorMinor(const std::string& version) {
    // Leading whitespace is allowed, but the digits must open the text: "3.0.10" gives (3, 0),
    // while "WI-V3.0" gives nothing.
    static const std::regex re(R"(^\s*(\d+)\.(\d+))");
    std::smatch m;
    if (!std::regex_search(version, m, re)) return std::nullopt;
    return std::make_pair(std::atoi(m[1].str().c_str()), std::atoi(m[2].str().c_str()));
}

}  // namespace

std::string ParseFirebirdBanner(const std::string& banner) {
    // The version is searched for anywhere in the banner, so a prefix is skipped:
    // "LI-V3.0.10.33601 extra" yields "3.0.10.33601". Fewer than four dotted numbers yield empty.
    static const std::regex re(R"(V(\d+)\.(\d+)\.(\d+)\.(\d+))");
    std::smatch m;
    if (!std::regex_search(banner, m, re)) return {};
    return m[1].str() + "." + m[2].str() + "." + m[3].str() + "." + m[4].str();
}

std::string AskFirebirdLocalVersion(const std::string& program, std::chrono::milliseconds limit) {
    const auto out = RunForOutput(program, limit);
    // A failed run, a timed-out run and an unrecognised banner all collapse to the empty string.
    return out ? ParseFirebirdBanner(*out) : std::string();
}

void SetVersaoFirebirdLocalForTests(std::optional<std::string> version) { Injected() = std::move(version); }

std::string FVersaoFirebirdLocal() {
    // The injected value is read on every call and takes priority over the cache, so tests can
    // change it between calls.
    if (Injected()) return *Injected();
    static std::once_flag once;
    static std::string version;
    // The program runs at most once per process, even with concurrent callers, and an empty answer
    // is cached like any other.
    std::call_once(once, [] {
        const char* named = std::getenv("QUORVEL_FIREBIRD_LOCAL");
        // An unset or empty variable falls back to the fixed path, and the run is allowed 5
        // seconds.
        version = AskFirebirdLocalVersion(named && *named ? named : "/usr/sbin/firebird", std::chrono::seconds(5));
    });
    return version;
}

EngineVersions ReadEngineVersions(db::Connection& connection) {
    EngineVersions v;
    db::Query q(connection);
    // One query object serves both statements: SetSql replaces the text and Open runs it again.
    q.SetSql("select rdb$get_context('SYSTEM', 'ENGINE_VERSION') as VERSION from rdb$database");
    q.Open();
    v.servidor = q.FieldByName("VERSION").AsString();
    q.SetSql("select MON$ODS_MAJOR || '.' || MON$ODS_MINOR as VERSAO from MON$DATABASE");
    q.Open();
    v.ods = q.FieldByName("VERSAO").AsString();
    v.local = FVersaoFirebirdLocal();
    return v;
}

EngineVerdict CheckEngines(const EngineVersions& v) {
    EngineVerdict verdict;
    auto add = [&](EngineVerdict::Kind kind, const char* text, bool encerra) {
        verdict.messages.push_back({kind, text});
        verdict.encerra = encerra;
        return verdict;
    };
    using K = EngineVerdict::Kind;
    // substr takes what there is, so server "3.0.10" and local "3.0.10.33601" both give "3.0". An
    // empty local version gives an empty prefix, which differs from any server version that has
    // characters, so check A fires.
    const std::string e3 = v.servidor.substr(0, 3), l3 = v.local.substr(0, 3);
    // The lambda returns a copy of the verdict built so far, so each ending check returns at once
    // with its single message.
    if (e3 != l3) return add(K::Warning, kEngineA, true);
    if (v.ods == "11.2" && l3 == "2.1") return add(K::Warning, kEngineB, true);
    if (v.ods == "11.2" && e3 == "2.1") return add(K::Warning, kEngineC, true);
    // The 11.1 cases only record a warning and fall through to check D, so one verdict can carry
    // both a warning and an error.
    if (v.ods == "11.1" && l3 == "2.5")
        add(K::Warning, kEngineB, false);
    else if (v.ods == "11.1" && e3 == "2.5")
        add(K::Warning, kEngineC, false);
    const auto mm = MajorMinor(v.servidor);
    // Pairs compare member by member: (2,1) is refused as below (2,5), (3,0) and (5,9) pass, and
    // (6,0) is refused on its major. A server version that does not start with digits is refused
    // as well.
    if (!mm || *mm < std::make_pair(2, 5) || mm->first > 5) return add(K::Error, kEngineD, true);
    return verdict;
}
