#pragma once
// Ends the program in order on SIGTERM, SIGINT and SIGHUP (a session logout, Ctrl+C, `timeout`).
// The embedded database engine installs handlers of its own on these signals when it loads,
// and they only shut the engine down: the windows would stay open for ever. Installed after
// the first attachment, these replace them. The handler only writes the signal number to a
// pipe; the event loop reads it and runs the action, also inside a modal dialog's loop.
#include <QObject>

#include <csignal>
#include <functional>

class QSocketNotifier;

class TerminationSignals : public QObject {
public:
    using Action = std::function<void(int signalNumber)>;

    // One per process; returns nullptr when the pipe cannot be made (the defaults stay).
    static TerminationSignals* Install(Action onSignal, QObject* parent = nullptr);
    ~TerminationSignals() override;

    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

private:
    TerminationSignals(int readEnd, Action onSignal, QObject* parent);
    void Drain();

    int readEnd_;
    Action onSignal_;
    QSocketNotifier* notifier_;
};

// What the program does on such a signal: every dialog and window closes without saving, as
// with Cancelar or Sair, and the event loop ends so that the engine can finish normally.
void CloseEverythingAndQuit();
