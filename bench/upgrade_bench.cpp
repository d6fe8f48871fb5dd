// Times the structure upgrade on a database that is already up to date and counts the
// statements it sends: bench-upgrade PATH.fdb [runs] [changes]
// With changes > 0, before each timed run (untimed) that many log rows are marked as applied by
// a machine and as many lose their sending date, so that the purge and the fill have work.
#include "data/funcoes.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "integration/StructureUpgrade.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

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
    std::vector<double> times;
    std::uint64_t statements = 0;
    std::int64_t purged = 0, filled = 0;
    for (int i = 0; i < runs + 1; ++i) {
        if (i > 0 && changes > 0) GiveWork(c, changes);
        const std::int64_t rows = Scalar(c, "SELECT COUNT(*) FROM MVINTEGGERAL");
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
        purged = rows - Scalar(c, "SELECT COUNT(*) FROM MVINTEGGERAL");
        filled = Scalar(c, "SELECT COUNT(*) FROM MVINTEGGERAL WHERE DATASINC IS NOT NULL AND DATAENVIO IS NULL");
    }
    std::sort(times.begin(), times.end());
    std::printf("upgrade_ms_median\t%.1f\nupgrade_ms_min\t%.1f\nstatements_per_run\t%llu\n", times[times.size() / 2],
                times.front(), static_cast<unsigned long long>(statements));
    if (changes > 0)
        std::printf("log_rows_purged_per_run\t%lld\nrows_left_without_sending_date\t%lld\n",
                    static_cast<long long>(purged), static_cast<long long>(filled));
    return 0;
}
