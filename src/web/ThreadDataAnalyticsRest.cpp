#include "web/ThreadDataAnalyticsRest.h"

#include "data/AnalyticsHook.h"
#include "data/AnalyticsSettings.h"
#include "data/Globals.h"
#include "login/USessao.h"
#include "util/TFuncoes.h"
#include "web/REST.h"
#include "web/RESTBO.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

// Shared with every worker, so a worker still running at program end touches nothing freed.
// No lock is shared with the workers: they run at idle priority, and a lock one of them held
// while waiting for the processor would stall the window that is opening.
struct Workers {
    std::atomic<int> running{0};
};

std::shared_ptr<Workers> SharedWorkers() {
    static const auto workers = std::make_shared<Workers>();
    return workers;
}

// At program end no worker is waited for longer than a second.
struct WaitAtExit {
    ~WaitAtExit() { TThreadDataAnalyticsRest::AguardarTermino(std::chrono::seconds(1)); }
};

// The launcher and the workers run at idle priority, or at the lowest niceness where idle
// scheduling is refused (containers): they never take the processor from the window that is
// opening. Threads the launcher starts inherit its priority.
void LowerOwnPriority() {
    sched_param param{};
    if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &param) != 0)
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
}

struct Job {
    std::shared_ptr<Workers> workers;
    std::string url, token, body;
};

void* RunJob(void* arg) {
    const std::unique_ptr<Job> job(static_cast<Job*>(arg));
    LowerOwnPriority();
    try {
        TThreadDataAnalyticsRest::Enviar(job->url, job->token, job->body);
    } catch (...) {
        // Fire and forget.
    }
    --job->workers->running;
    return nullptr;
}

bool StartDetachedThread(void* (*run)(void*), void* arg) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attr, 512 * 1024);
    pthread_t thread;
    const int r = pthread_create(&thread, &attr, run, arg);
    pthread_attr_destroy(&attr);
    return r == 0;
}

// Starting a thread costs the caller tens of microseconds, more than a window's show can
// spare: Start passes the job through a pipe to a launcher thread, which starts the job's own
// worker. The pipe and the launcher live until the process ends.
void* LauncherMain(void* arg) {
    const int fd = static_cast<int>(reinterpret_cast<std::intptr_t>(arg));
    LowerOwnPriority();
    for (;;) {
        Job* job = nullptr;
        const ssize_t n = ::read(fd, &job, sizeof job);
        if (n < 0 && errno == EINTR) continue;
        if (n != static_cast<ssize_t>(sizeof job)) return nullptr;
        if (!StartDetachedThread(RunJob, job)) {
            --job->workers->running;
            delete job;
        }
    }
}

// The launcher's pipe, or -1 when it cannot run.
int LauncherPipe() {
    static const int fd = [] {
        int p[2];
        if (::pipe2(p, O_CLOEXEC) != 0) return -1;
        if (!StartDetachedThread(LauncherMain, reinterpret_cast<void*>(static_cast<std::intptr_t>(p[0])))) {
            ::close(p[0]);
            ::close(p[1]);
            return -1;
        }
        return p[1];
    }();
    return fd;
}

bool Enqueue(std::unique_ptr<Job> job) {
    const int fd = LauncherPipe();
    if (fd < 0) return false;
    Job* raw = job.get();
    // A pointer is far below PIPE_BUF: written whole or not at all.
    ssize_t n;
    do {
        n = ::write(fd, &raw, sizeof raw);
    } while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(sizeof raw)) return false;
    (void)job.release();  // the launcher owns it now
    return true;
}

// The REST library is loaded on the calling (main) thread: a worker that found it unloaded
// would read the program folder's settings, which may already be gone at program end.
bool EnsureLibrary() {
    if (TRESTBO::Loaded()) return true;
    try {
        TRESTBO::Instance();
        return true;
    } catch (...) {
        return false;  // tried again at the next event
    }
}

std::string Json(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

void TThreadDataAnalyticsRest::IniciarServico() {
    SetAnalyticsReporter(&TThreadDataAnalyticsRest::Start);
    // Loaded here, at the login, so no window's show pays for it.
    if (!AnalyticsSettings().url.empty()) EnsureLibrary();
}

void TThreadDataAnalyticsRest::DefinirServico(const std::string& url, const std::string& token) {
    SetAnalyticsSettings({url, token});
    IniciarServico();
}

std::string TThreadDataAnalyticsRest::MontarCorpo(const std::string& caption) {
    auto& sessao = TSessao::getInstancia();
    const TFiliais& filial = sessao.getFilialLogada();
    const std::pair<const char*, std::string> members[] = {
        {"nomeUsuario", sessao.getNomeMaquina()},
        {"unit", "SEM_UNIT Linux"},
        {"rotina", caption},
        {"cnpj", TFuncoes::MascaraCnpjCpf(filial.Cgc)},
        {"nomeCnpj", filial.Nomeempresa},
        {"versao", gVersao},
    };
    std::string body = "{\r\n";
    for (std::size_t i = 0; i < std::size(members); ++i)
        body += std::string("  \"") + members[i].first + "\": " + Json(members[i].second) +
                (i + 1 < std::size(members) ? ",\r\n" : "\r\n");
    return body + "}";
}

std::unique_ptr<TRESTExecutor> TThreadDataAnalyticsRest::Enviar(const std::string& url, const std::string& token,
                                                                 const std::string& body) {
    auto executor = TRESTBuilder().SetMethod(2).SetBaseURL(url).SetRoute(kRota).SetJSONBody(body).SetToken(token).Build();
    executor->Execute();
    return executor;
}

void TThreadDataAnalyticsRest::Start(const std::string& caption) {
    try {
        TAnalyticsSettings servico = AnalyticsSettings();
        if (servico.url.empty()) return;  // no address: no request leaves the program
        std::string body = MontarCorpo(caption);
        if (!EnsureLibrary()) return;  // the worker would fail to load it too
        auto workers = SharedWorkers();  // made before the exit wait, so it outlives it
        static WaitAtExit waitAtExit;
        ++workers->running;
        if (!Enqueue(std::make_unique<Job>(Job{workers, std::move(servico.url), std::move(servico.token), std::move(body)})))
            --workers->running;
    } catch (...) {
        // No logged branch, or anything else while preparing: no event.
    }
}

int TThreadDataAnalyticsRest::EmAndamento() { return SharedWorkers()->running.load(); }

bool TThreadDataAnalyticsRest::AguardarTermino(std::chrono::milliseconds limite) {
    const auto workers = SharedWorkers();
    const auto end = std::chrono::steady_clock::now() + limite;
    while (workers->running.load() > 0) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
