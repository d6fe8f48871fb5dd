#include "cli/StopSignals.h"

#include <array>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace cli {
namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};
volatile std::sig_atomic_t gStop = 0;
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

void OnStop(int signal, siginfo_t* info, void* context) {
    gStop = signal;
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

int StopSignal() { return gStop; }
const char* StopMessage() { return kMessage; }

}  // namespace cli
