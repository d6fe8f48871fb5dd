#pragma once
// SIGTERM, SIGINT and SIGHUP on the command line. The embedded engine catches them for its own
// shutdown, which ends the running statement with an engine error; we note the signal, hand
// it on to the engine, and the command then ends with a Portuguese message and status 1.
// Where nobody else handles the signal (no engine loaded, or a remote server), the process
// says so and ends at once: the open transaction dies with the attachment, so nothing is
// left half-done.
#include <csignal>

namespace cli {

// The program's entry enables the watch; it starts once the engine has loaded and put its own
// handlers in place (ours go on top and hand the signal on). Installed earlier, the engine
// would hand the signal back to us for ever.
void EnableStopSignals();
void WatchStopSignals();  // nothing unless enabled
// While one lives, a stop signal waits; at its end our handlers are put in place, then the
// signal is delivered to them. Held around the first attachment: the engine installs its own
// handlers while it loads, and a signal caught by them alone would shut the engine down behind
// the command's back (a command that did nothing ended with status 0, or crashed at exit).
class HoldStopSignals {
public:
    HoldStopSignals();
    ~HoldStopSignals();
    HoldStopSignals(const HoldStopSignals&) = delete;
    HoldStopSignals& operator=(const HoldStopSignals&) = delete;

private:
    bool held_ = false;
    sigset_t previous_{};
};
// The signal that asked the command to stop, or 0.
int StopSignal();
// "Operação interrompida pelo sinal SIGTERM. ..."
const char* StopMessage();

// While one lives, the command polls StopSignal() and stops its work at its next step,
// cleaning up and saying so: the first signal is only noted. A second one ends as above.
class StopAtNextStep {
public:
    StopAtNextStep();
    ~StopAtNextStep();
    StopAtNextStep(const StopAtNextStep&) = delete;
    StopAtNextStep& operator=(const StopAtNextStep&) = delete;
};
// The signal was left to such a command, which reported the stop itself.
bool StopLeftToCommand();

}  // namespace cli
