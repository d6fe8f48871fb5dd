// Drives the consultation window offscreen on a large change log, as a user would: blank
// period, Todos, Localizar, then scrolling the grid to its last row.
//
//   bench-consulta-window --database PATH [--stride-screens N] [--screenshot FILE.png]
//
// Output, one "name<TAB>value" line each:
//   first_screen_ms     Localizar clicked -> the grid's first screen of rows painted
//   rows                rows the grid ends with
//   count_done_ms       Localizar clicked -> every row counted
//   scroll_done_ms      Localizar clicked -> the last row painted
//   scroll_steps        scrollbar moves (N screens each) until the last row
//   longest_busy_ms     the longest the event loop was away while counting and scrolling
//   page_reads          pages read from the database for the grid
//   rss_before_kb       resident memory with the window shown, before Localizar
//   rss_first_kb        ... once the first screen is painted
//   rss_count_kb        ... once every row is counted
//   rss_end_kb          ... at the last row
//   peak_kb             the process's peak resident memory (VmHWM)
#include "data/funcoes.h"
#include "data/uMessageUtil.h"
#include "db/Connection.h"
#include "integration/ConsExports.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

long StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + std::string(key).size(), nullptr, 10);
    return -1;
}

// A dialog here means the run went wrong: print it and go on.
class PrintDialogs : public IDialogBackend {
public:
    bool Show(const DialogRequest& r) override {
        std::cerr << "dialog: " << r.title << ": " << r.text << "\n";
        return true;
    }
};

int LastVisibleRow(QTableView* grid) {
    const int last = grid->rowAt(grid->viewport()->height() - 1);
    return last < 0 ? grid->model()->rowCount() - 1 : last;
}

// True when every visible row of the grid shows its Ordem.
bool ScreenFilled(QTableView* grid) {
    const int first = grid->rowAt(0);
    if (first < 0) return false;
    for (int r = first; r <= LastVisibleRow(grid); ++r)
        if (grid->model()->index(r, 0).data().toString().isEmpty()) return false;
    return true;
}

int Usage() {
    std::cerr << "uso: bench-consulta-window --database PATH [--stride-screens N] [--screenshot FILE.png]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::string database, screenshot;
    int strideScreens = 50;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return Usage();
        if (a == "--database") database = argv[++i];
        else if (a == "--stride-screens") strideScreens = std::max(1, std::atoi(argv[++i]));
        else if (a == "--screenshot") screenshot = argv[++i];
        else return Usage();
    }
    if (database.empty()) return Usage();

    QApplication app(argc, argv);
    TMessageUtil::Install(std::make_shared<PrintDialogs>());
    db::Connection connection;
    connection.Open(db::ConnectionSettings{database, "SYSDBA", "", "WIN1252", 1, true});
    SetMainConnection(&connection);

    auto* window = new TFConsExports(connection);
    window->show();
    window->activateWindow();
    QApplication::processEvents();
    auto* grid = window->findChild<QTableView*>(QStringLiteral("GridCons"));
    auto* localizar = window->findChild<QPushButton*>(QStringLiteral("BtnLocalizar"));
    ConsExportsModel* model = window->Model();
    const long rssBefore = StatusKb("VmRSS:");

    const auto t0 = Clock::now();
    QTest::mouseClick(localizar, Qt::LeftButton);
    grid->viewport()->repaint();
    const auto tFirst = Clock::now();
    if (!ScreenFilled(grid)) {
        std::cerr << "the first screen is not filled\n";
        return 1;
    }
    const long rssFirst = StatusKb("VmRSS:");
    if (!screenshot.empty()) window->grab().save(QString::fromStdString(screenshot));

    // Scroll down N screens at a time, as fast as the count lets the scrollbar grow, until the
    // last row is on screen; every move is painted.
    QScrollBar* bar = grid->verticalScrollBar();
    Clock::time_point tCount{};
    long rssCount = -1;
    double longestBusy = 0;
    long steps = 0;
    for (;;) {
        const auto busyFrom = Clock::now();
        QApplication::processEvents();
        longestBusy = std::max(longestBusy, Ms(busyFrom, Clock::now()));
        if (tCount == Clock::time_point{} && !model->Loading()) {
            tCount = Clock::now();
            rssCount = StatusKb("VmRSS:");
        }
        bar->setValue(std::min(bar->maximum(), bar->value() + strideScreens * bar->pageStep()));
        grid->viewport()->repaint();
        ++steps;
        if (!model->Loading() && bar->value() == bar->maximum()) break;
    }
    const auto tEnd = Clock::now();
    const int rows = model->rowCount();
    if (LastVisibleRow(grid) != rows - 1 || !ScreenFilled(grid)) {
        std::cerr << "the last screen is not filled\n";
        return 1;
    }
    const long rssEnd = StatusKb("VmRSS:");

    std::printf("first_screen_ms\t%.1f\n", Ms(t0, tFirst));
    std::printf("rows\t%d\n", rows);
    std::printf("count_done_ms\t%.1f\n", Ms(t0, tCount));
    std::printf("scroll_done_ms\t%.1f\n", Ms(t0, tEnd));
    std::printf("scroll_steps\t%ld\n", steps);
    std::printf("longest_busy_ms\t%.1f\n", longestBusy);
    std::printf("page_reads\t%llu\n", static_cast<unsigned long long>(model->PageReads()));
    std::printf("rss_before_kb\t%ld\nrss_first_kb\t%ld\nrss_count_kb\t%ld\nrss_end_kb\t%ld\npeak_kb\t%ld\n",
                rssBefore, rssFirst, rssCount, rssEnd, StatusKb("VmHWM:"));
    delete window;
    SetMainConnection(nullptr);
    return 0;
}
