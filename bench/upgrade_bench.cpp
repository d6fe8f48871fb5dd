// Times the structure upgrade on a database that is already up to date and counts the
// statements it sends: bench-upgrade PATH.fdb [runs] [changes]
// With changes > 0, before each timed run (untimed) that many log rows are marked as applied by
// a machine and as many lose their sending date, so that the purge and the fill have work.
#include "data/funcoes.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "integration/StructureUpgrade.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The process's CPU (user + system): the embedded engine works inside it.
double CpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

std::int64_t Scalar(db::Connection& c, const std::string& sql) {
    db::Query q(c);
    q.SetSql(sql);
    q.Open();
    return q.Eof() || q.FieldAt(0).IsNull() ? 0 : q.FieldAt(0).AsInteger();
}

void GiveWork(db::Connection& c, int changes) {
    const std::string n = std::to_string(changes);
    c.ExecuteUnparsed("INSERT INTO INTEGMAQUINA (ORDEM, MAQUINA, ATUALIZOU, MAQUINAECF) SELECT FIRST " + n +
                      " ORDEM, 'BENCH', 'S', '0000' FROM MVINTEGGERAL ORDER BY ORDEM");
    const std::int64_t last = Scalar(c, "SELECT MAX(ORDEM) FROM MVINTEGGERAL");
    c.ExecuteUnparsed("UPDATE MVINTEGGERAL SET DATAENVIO = NULL WHERE DATASINC IS NOT NULL AND ORDEM > " +
                      std::to_string(last - changes));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "uso: bench-upgrade BANCO.fdb [execucoes] [alteracoes]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const int changes = argc > 3 ? std::atoi(argv[3]) : 0;
    db::ConnectionSettings s;
    s.database = argv[1];
    s.user = "SYSDBA";
    db::Connection c;
    c.Open(s);
    SetMainConnection(&c);
    std::vector<double> times, cpu;
    std::vector<std::pair<double, std::size_t>> slowest;  // of the last run: (ms, progress call)
    std::uint64_t statements = 0;
    std::int64_t purged = 0, filled = 0;
    for (int i = 0; i < runs + 1; ++i) {
        if (i > 0 && changes > 0) GiveWork(c, changes);
        // (The first run may create the log.)
        const std::int64_t rows = i > 0 ? Scalar(c, "SELECT COUNT(*) FROM MVINTEGGERAL") : 0;
        TRotinasComunsConfiguracao toolkit;
        db::Query command(c);
        const auto before = c.StatementCount();
        const double cpu0 = CpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        Outcome outcome;
        // Time between progress calls: the step that ends at each call.
        std::vector<double> stepMs;
        auto mark = t0;
        StructureUpgrade(toolkit, c, command, outcome, [&](int, bool) {
            const auto now = std::chrono::steady_clock::now();
            stepMs.push_back(std::chrono::duration<double, std::milli>(now - mark).count());
            mark = now;
        }).UpdateStructures();
        stepMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - mark).count());
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (i == 0) continue;  // the first run brings the database up to date
        times.push_back(ms);
        cpu.push_back(CpuMs() - cpu0);
        slowest.clear();
        for (std::size_t k = 0; k < stepMs.size(); ++k) slowest.emplace_back(stepMs[k], k);
        std::sort(slowest.rbegin(), slowest.rend());
        statements = c.StatementCount() - before;
        purged = rows - Scalar(c, "SELECT COUNT(*) FROM MVINTEGGERAL");
        filled = Scalar(c, "SELECT COUNT(*) FROM MVINTEGGERAL WHERE DATASINC IS NOT NULL AND DATAENVIO IS NULL");
    }
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("upgrade_cpu_ms_median\t%.1f\n", cpu[cpu.size() / 2]);
    std::printf("upgrade_ms_median\t%.1f\nupgrade_ms_min\t%.1f\nstatements_per_run\t%llu\n", times[times.size() / 2],
                times.front(), static_cast<unsigned long long>(statements));
    for (std::size_t k = 0; k < std::min<std::size_t>(3, slowest.size()); ++k)
        std::printf("slow_step_%zu\t%.1f ms before progress call %zu\n", k + 1, slowest[k].first, slowest[k].second);
    if (changes > 0)
        std::printf("log_rows_purged_per_run\t%lld\nrows_left_without_sending_date\t%lld\n",
                    static_cast<long long>(purged), static_cast<long long>(filled));
    return 0;
}
