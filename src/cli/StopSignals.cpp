#include "cli/StopSignals.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <pthread.h>
#include <unistd.h>

namespace cli {
namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};
// Read by the threads of a command that stops at its next step.
std::atomic<int> gStop{0};
static_assert(std::atomic<int>::is_always_lock_free, "read and written inside a signal handler");
std::atomic<int> gAtNextStep{0};
std::atomic<int> gNoted{0};
bool gWatching = false;
struct sigaction gPrevious[3];

constexpr const char* kMessage =
    "Operação interrompida a pedido (sinal de término). O que foi concluído antes dele ficou gravado; "
    "nada ficou pela metade.";

int Slot(int signal) {
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        if (kSignals[i] == signal) return static_cast<int>(i);
    return -1;
}

constexpr const char* kNoted =
    "Sinal de término recebido: a operação para na próxima etapa. Um segundo sinal encerra de imediato.";

void OnStop(int signal, siginfo_t* info, void* context) {
    const bool first = gStop.exchange(signal) == 0;
    if (first && gAtNextStep.load() > 0) {
        // The command stops at its next step and cleans up: the engine is not told, its
        // attachments must stay usable for that.
        gNoted = 1;
        (void)!::write(STDERR_FILENO, kNoted, std::strlen(kNoted));
        (void)!::write(STDERR_FILENO, "\n", 1);
        return;
    }
    const int slot = Slot(signal);
    if (slot < 0) return;
    const struct sigaction& previous = gPrevious[slot];
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction) {
            previous.sa_sigaction(signal, info, context);
            return;
        }
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
        return;
    }
    // Nobody to stop the work for us: say why and end now (write and _exit are safe here).
    (void)!::write(STDERR_FILENO, kMessage, std::strlen(kMessage));
    (void)!::write(STDERR_FILENO, "\n", 1);
    ::_exit(1);
}

}  // namespace

void EnableStopSignals() { gWatching = true; }

void WatchStopSignals() {
    if (!gWatching) return;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        struct sigaction current {};
        ::sigaction(kSignals[i], nullptr, &current);
        // Installed twice: keep the handler we found the first time.
        const bool ours = (current.sa_flags & SA_SIGINFO) && current.sa_sigaction == OnStop;
        if (!ours) gPrevious[i] = current;
        struct sigaction mine {};
        mine.sa_sigaction = OnStop;
        mine.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&mine.sa_mask);
        ::sigaction(kSignals[i], &mine, nullptr);
    }
}

HoldStopSignals::HoldStopSignals() {
    if (!gWatching) return;
    sigset_t stops;
    sigemptyset(&stops);
    for (const int s : kSignals) sigaddset(&stops, s);
    // Threads the engine starts meanwhile inherit the mask: the signal comes to this one.
    held_ = ::pthread_sigmask(SIG_BLOCK, &stops, &previous_) == 0;
}

HoldStopSignals::~HoldStopSignals() {
    if (!held_) return;
    WatchStopSignals();
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

int StopSignal() { return gStop.load(); }
bool StopLeftToCommand() { return gNoted.load() != 0; }

StopAtNextStep::StopAtNextStep() { ++gAtNextStep; }
StopAtNextStep::~StopAtNextStep() { --gAtNextStep; }
const char* StopMessage() { return kMessage; }

}  // namespace cli
