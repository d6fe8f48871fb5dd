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
    Job* next = nullptr;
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

// Starting a thread, or even waking one, costs the caller microseconds a window's show can
// spare: Start only pushes the job on a lock-free list. A launcher thread takes the list and
// starts each job's own worker. While jobs keep coming it looks at the list every few
// milliseconds; idle for a while, it sleeps on a pipe, and only then does Start write a byte
// to wake it. The list, the pipe and the launcher live until the process ends.
struct Launcher {
    std::atomic<Job*> jobs{nullptr};
    std::atomic<bool> sleeping{false};
    int pipe[2] = {-1, -1};
};

void StartJobs(Job* list) {
    // The list is newest first: start the jobs in the order they came.
    Job* ordered = nullptr;
    while (list) {
        Job* next = list->next;
        list->next = ordered;
        ordered = list;
        list = next;
    }
    while (ordered) {
        Job* job = ordered;
        ordered = ordered->next;
        if (!StartDetachedThread(RunJob, job)) {
            --job->workers->running;
            delete job;
        }
    }
}

void* LauncherMain(void* arg) {
    auto& launcher = *static_cast<Launcher*>(arg);
    LowerOwnPriority();
    constexpr int kIdleRounds = 25;  // x 2 ms: the launcher sleeps 50 ms after the last job
    int idle = 0;
    for (;;) {
        if (Job* list = launcher.jobs.exchange(nullptr)) {
            StartJobs(list);
            idle = 0;
            continue;
        }
        if (++idle < kIdleRounds) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        // Say so before the last look: a job pushed after it finds the flag set and writes.
        launcher.sleeping.store(true);
        if (launcher.jobs.load() != nullptr) {
            launcher.sleeping.store(false);
            continue;
        }
        char byte;
        const ssize_t n = ::read(launcher.pipe[0], &byte, 1);
        if (n < 0 && errno != EINTR) return nullptr;
        if (n == 0) return nullptr;
        idle = 0;
    }
}

// The launcher, or null when it cannot run.
Launcher* TheLauncher() {
    static Launcher* const launcher = []() -> Launcher* {
        auto* l = new Launcher;  // never freed: workers may still push at program end
        if (::pipe2(l->pipe, O_CLOEXEC) != 0) {
            delete l;
            return nullptr;
        }
        if (!StartDetachedThread(LauncherMain, l)) {
            ::close(l->pipe[0]);
            ::close(l->pipe[1]);
            delete l;
            return nullptr;
        }
        return l;
    }();
    return launcher;
}

bool Enqueue(std::unique_ptr<Job> job) {
    Launcher* launcher = TheLauncher();
    if (!launcher) return false;
    Job* raw = job.release();  // the launcher owns it now
    raw->next = launcher->jobs.load();
    while (!launcher->jobs.compare_exchange_weak(raw->next, raw)) {
    }
    if (launcher->sleeping.exchange(false)) {
        const char byte = 1;
        ssize_t n;
        do {
            n = ::write(launcher->pipe[1], &byte, 1);
        } while (n < 0 && errno == EINTR);
        // A failed write leaves the job on the list: the launcher takes it when it next wakes.
    }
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
        AnalyticsEndpoint servico = AnalyticsSettings();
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
