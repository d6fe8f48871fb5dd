#pragma once
// SIGTERM, SIGINT and SIGHUP on the command line. The embedded engine catches them for its own
// shutdown, which ends the running statement with an engine error; we note the signal, hand
// it on to the engine, and the command then ends with a Portuguese message and status 1.
// Where nobody else handles the signal (no engine loaded, or a remote server), the process
// says so and ends at once: the open transaction dies with the attachment, so nothing is
// left half-done.
namespace cli {

// The program's entry enables the watch; it starts once the engine has loaded and put its own
// handlers in place (ours go on top and hand the signal on). Installed earlier, the engine
// would hand the signal back to us for ever.
void EnableStopSignals();
void WatchStopSignals();  // nothing unless enabled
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
