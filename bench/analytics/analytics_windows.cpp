// Opens and closes the consultation window offscreen COUNT times after a login on branch 01,
// with the usage analytics off (no address: the floor) or posting to a loopback server that
// answers after DELAY seconds, or to a port that accepts and never answers.
//
//   bench-analytics-windows --database PATH --dir FOLDER --mode off|delay|silent [--count N] [--delay S]
//
// FOLDER holds QuorvelREST.so (quorvel-integ-cli --dir FOLDER extract). Output, one
// "name<TAB>value" line each:
//   windows_ms      COUNT opens and closes, the event loop drained after each
//   per_window_ms   windows_ms / COUNT
//   start_avg_us    the analytics Start call alone (body built, worker started), mean
//   start_max_us    ... its longest call
//   workers_left    workers still running when the windows were done
//   exit_wait_ms    the wait for them at program end (capped at a second)
#include "data/AnalyticsHook.h"
#include "data/CaminhoIni.h"
#include "data/Globals.h"
#include "data/uMessageUtil.h"
#include "db/Connection.h"
#include "integration/ConsExports.h"
#include "login/USessao.h"
#include "platform/ProgramFolder.h"
#include "tests/support/HttpServer.h"
#include "web/ThreadDataAnalyticsRest.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <sched.h>
#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

class PrintDialogs : public IDialogBackend {
public:
    bool Show(const DialogRequest& r) override {
        std::cerr << "dialog: " << r.title << ": " << r.text << "\n";
        return true;
    }
};

// Times every Start the windows' shows make.
double gStartTotalUs = 0, gStartMaxUs = 0;
int gStarts = 0;
void TimedStart(const std::string& caption) {
    const auto t0 = Clock::now();
    TThreadDataAnalyticsRest::Start(caption);
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    gStartTotalUs += us;
    gStartMaxUs = std::max(gStartMaxUs, us);
    ++gStarts;
}

}  // namespace

int main(int argc, char** argv) {
    std::string database, dir, mode;
    int count = 200;
    double delay = 2.0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i], v = argv[i + 1];
        if (a == "--database") database = v;
        else if (a == "--dir") dir = v;
        else if (a == "--mode") mode = v;
        else if (a == "--count") count = std::stoi(v);
        else if (a == "--delay") delay = std::stod(v);
    }
    if (database.empty() || dir.empty() || (mode != "off" && mode != "delay" && mode != "silent")) {
        std::cerr << "uso: bench-analytics-windows --database PATH --dir FOLDER --mode off|delay|silent [--count N]\n";
        return 2;
    }
    QApplication app(argc, argv);
    TMessageUtil::Install(std::make_shared<PrintDialogs>());
    platform::SetProgramFolder(dir);
    if (!CaminhoIni::Save(database, "SYSDBA", "").written) return 1;

    // The login's part: session on branch 01, version, analytics address.
    gVersao = "v.29.05vi0";
    TSessao::getInstancia().setFilialLogada("01");
    std::unique_ptr<testsupport::HttpServer> server;
    std::unique_ptr<testsupport::SilentPort> silent;
    std::string url;
    if (mode == "delay") {
        server = testsupport::HttpServer::Start();
        server->Script({200, "application/json", "{}", delay});
        // The server stands for a remote machine: its own work is not the program's cost.
        // It runs only on processor time the program leaves unused (idle scheduling, or the
        // lowest priority where that is refused); threads it starts inherit it.
        const sched_param idle{};
        if (::sched_setscheduler(static_cast<pid_t>(server->Pid()), SCHED_IDLE, &idle) != 0)
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(server->Pid()), 19);
        url = server->Url();
    } else if (mode == "silent") {
        silent = std::make_unique<testsupport::SilentPort>();
        url = "http://127.0.0.1:" + std::to_string(silent->Port());
    }
    TThreadDataAnalyticsRest::DefinirServico(url, "bench-token");
    SetAnalyticsReporter(&TimedStart);

    db::ConnectionSettings settings;
    settings.database = database;
    settings.user = "SYSDBA";
    db::Connection connection;
    connection.Open(settings);

    const auto t0 = Clock::now();
    for (int i = 0; i < count; ++i) {
        auto* window = new TFConsExports(connection);
        window->show();
        QApplication::processEvents();
        window->close();  // deletes itself
        QApplication::processEvents();
    }
    const double windowsMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    const int left = TThreadDataAnalyticsRest::EmAndamento();
    const auto w0 = Clock::now();
    TThreadDataAnalyticsRest::AguardarTermino(std::chrono::seconds(1));
    const double exitMs = std::chrono::duration<double, std::milli>(Clock::now() - w0).count();
    std::printf("windows_ms\t%.1f\nper_window_ms\t%.3f\nstart_avg_us\t%.1f\nstart_max_us\t%.1f\nstarts\t%d\n"
                "workers_left\t%d\nexit_wait_ms\t%.0f\n",
                windowsMs, windowsMs / count, gStarts ? gStartTotalUs / gStarts : 0.0, gStartMaxUs, gStarts, left,
                exitMs);
    connection.Close();
    return 0;
}
