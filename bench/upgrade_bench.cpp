// Times the structure upgrade on a database that is already up to date and counts the
// statements it sends: bench-upgrade PATH.fdb [runs]
#include "data/funcoes.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "integration/StructureUpgrade.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "uso: bench-upgrade BANCO.fdb [execucoes]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    db::ConnectionSettings s;
    s.database = argv[1];
    s.user = "SYSDBA";
    db::Connection c;
    c.Open(s);
    SetMainConnection(&c);
    std::vector<double> times;
    std::uint64_t statements = 0;
    for (int i = 0; i < runs + 1; ++i) {
        TRotinasComunsConfiguracao toolkit;
        db::Query command(c);
        const auto before = c.StatementCount();
        const auto t0 = std::chrono::steady_clock::now();
        Outcome outcome;
        StructureUpgrade(toolkit, c, command, outcome).UpdateStructures();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (i == 0) continue;  // the first run brings the database up to date
        times.push_back(ms);
        statements = c.StatementCount() - before;
    }
    std::sort(times.begin(), times.end());
    std::printf("upgrade_ms_median\t%.1f\nupgrade_ms_min\t%.1f\nstatements_per_run\t%llu\n", times[times.size() / 2],
                times.front(), static_cast<unsigned long long>(statements));
    return 0;
}
