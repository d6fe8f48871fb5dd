// Drives the main window offscreen on a shop database as a user would: a click on Configuração
// until the configuration window is usable, a second click the same way, then Marcar Todas and
// OK. The program folder (QUORVEL_DIR) must hold a caminho.ini naming the database.
//
//   bench-configuracao-window
//
// Output, one "name<TAB>value" line each:
//   first_progress_ms   first click -> the progress window on screen
//   first_open_ms       first click -> the configuration window shown and painted
//   later_progress_ms   the same for a second window, on the now up-to-date database
//   later_open_ms
//   ok_all_ms           OK after Marcar Todas -> the window closed (every table captured)
//   ok_tables           tables in the list
//   ok_longest_gap_ms   the longest the screen went without painting during that OK
//   ok_cpu_ms           process CPU (user+sys) during that OK
#include "app/Menu.h"
#include "data/uMessageUtil.h"
#include "integration/Configuracao.h"
#include "login-ui/UProgressoControleAcesso.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <iostream>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double CpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

// A dialog here means the run went wrong: print it and answer yes.
class PrintDialogs : public IDialogBackend {
public:
    bool Show(const DialogRequest& r) override {
        std::cerr << "dialog: " << r.title << ": " << r.text << "\n";
        return true;
    }
};

struct FirstShow : QObject {
    Clock::time_point at{};
    bool seen = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show && !seen) {
            seen = true;
            at = Clock::now();
        }
        return false;
    }
};

// Click on Configuração until the new window is painted: (progress ms, open ms, the window).
// (The window class has no meta-object of its own: found by its object name.)
QList<QWidget*> Windows(TMenuPrin& menu) { return menu.findChildren<QWidget*>(QStringLiteral("fConfiguracao")); }

std::tuple<double, double, TfConfiguracao*> Open(TMenuPrin& menu) {
    const auto before = Windows(menu);
    FirstShow watch;
    TFrmProgressoControleAcesso::Instance().installEventFilter(&watch);
    const auto t0 = Clock::now();
    QTest::mouseClick(menu.findChild<QToolButton*>(QStringLiteral("SpeedButton1")), Qt::LeftButton);
    TfConfiguracao* window = nullptr;
    for (QWidget* w : Windows(menu))
        if (!before.contains(w)) window = static_cast<TfConfiguracao*>(w);
    if (window) window->repaint();
    QApplication::processEvents();
    const auto t1 = Clock::now();
    TFrmProgressoControleAcesso::Instance().removeEventFilter(&watch);
    return {watch.seen ? Ms(t0, watch.at) : -1, Ms(t0, t1), window};
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TMessageUtil::Install(std::make_shared<PrintDialogs>());
    TMenuPrin::SetLoginEnabled(false);
    TMenuPrin menu;
    if (!menu.FormCreate()) {
        std::cerr << "a janela principal não abriu\n";
        return 1;
    }
    menu.show();
    QApplication::processEvents();

    const auto [firstProgress, firstOpen, first] = Open(menu);
    if (!first) return 1;
    const auto [laterProgress, laterOpen, later] = Open(menu);
    if (!later) return 1;
    std::printf("first_progress_ms\t%.0f\nfirst_open_ms\t%.0f\nlater_progress_ms\t%.0f\nlater_open_ms\t%.0f\n",
                firstProgress, firstOpen, laterProgress, laterOpen);
    std::fflush(stdout);

    // OK with every table on the second window.
    QPointer<TfConfiguracao> w = later;
    if (!w || w == first) {
        std::cerr << "a segunda janela de configuração não existe\n";
        return 1;
    }
    w->MarcarTodas1Click();
    w->findChild<QLineEdit*>(QStringLiteral("MskIntervalo"))->setText(QStringLiteral("01:00"));
    w->findChild<QLineEdit*>(QStringLiteral("CodFilial"))->setText(QStringLiteral("01"));
    // Opening "Conexão web" proposes the default address of the service.
    auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("PageControl"));
    tabs->setCurrentIndex(3);
    tabs->setCurrentIndex(0);
    const int tables = w->findChild<QListWidget*>(QStringLiteral("ListTables"))->count();
    // The longest stretch without the event loop getting a turn (the screen cannot paint then).
    auto last = Clock::now();
    double longest = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        longest = std::max(longest, Ms(last, now));
        last = now;
    });
    beat.start(0);
    const double cpu0 = CpuMs();
    const auto t0 = Clock::now();
    last = t0;
    w->BtOkClick();
    const auto t1 = Clock::now();
    const double cpu1 = CpuMs();
    beat.stop();
    longest = std::max(longest, Ms(last, t1));
    if (w && w->isVisible()) std::cerr << "a janela de configuração não fechou após o OK\n";
    std::printf("ok_all_ms\t%.0f\nok_tables\t%d\nok_longest_gap_ms\t%.0f\nok_cpu_ms\t%.0f\n", Ms(t0, t1), tables, longest,
                cpu1 - cpu0);
    return 0;
}
