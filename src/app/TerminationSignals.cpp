#include "app/TerminationSignals.h"

#include "data/StopRequest.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_writeEnd = -1;

extern "C" void OnTerminationSignal(int signalNumber) {
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    // Async-signal-safe; a full pipe already holds a pending signal.
    [[maybe_unused]] const ssize_t written = ::write(g_writeEnd, &byte, 1);
    errno = saved;
}

}  // namespace

TerminationSignals* TerminationSignals::Install(Action onSignal, QObject* parent) {
    if (g_writeEnd >= 0) return nullptr;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
    g_writeEnd = fds[1];
    auto* installed = new TerminationSignals(fds[0], std::move(onSignal), parent);
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : kSignals) ::sigaction(signalNumber, &action, nullptr);
    return installed;
}

TerminationSignals::TerminationSignals(int readEnd, Action onSignal, QObject* parent)
    : QObject(parent), readEnd_(readEnd), onSignal_(std::move(onSignal)),
      notifier_(new QSocketNotifier(readEnd, QSocketNotifier::Read, this)) {
    connect(notifier_, &QSocketNotifier::activated, this, [this] { Drain(); });
}

TerminationSignals::~TerminationSignals() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : kSignals) ::sigaction(signalNumber, &action, nullptr);
    ::close(g_writeEnd);
    ::close(readEnd_);
    g_writeEnd = -1;
}

void TerminationSignals::Drain() {
    unsigned char byte = 0;
    int last = 0;
    while (::read(readEnd_, &byte, 1) == 1) last = byte;
    if (last && onSignal_) onSignal_(last);
}

void CloseEverythingAndQuit() {
    // Before any window closes: the saves that follow a closing see why it closed.
    RequestStop();
    // Modal dialogs first, the innermost at the top: a message box closes with its escape
    // button, so no question is taken as answered yes.
    for (int guard = 0; guard < 32; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) break;
        modal->close();
        if (modal->isVisible()) modal->hide();
    }
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) window->close();
    // Ends every running event loop, the main one included.
    QCoreApplication::exit(0);
}
