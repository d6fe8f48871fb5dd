// Inserts N rows into BENCH_ITENS through the access layer and prints the elapsed seconds.
// Run it once on a database where the table is captured and once where it is not: the
// ratio of the two is the cost of the capture triggers.
//
//   bench-capture-inserts --database PATH [--rows N] [--commit-every K]
//
// Output (one line, TAB-separated): seconds, rows inserted, change-log rows added.
// --commit-every 0 (default) runs every insert in one transaction, committed at the end.
#include "db/Connection.h"
#include "db/Query.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

namespace {

std::int64_t Count(db::Connection& c, const char* table) {
    db::Query q(c);
    q.SetSql(std::string("SELECT COUNT(*) AS N FROM ") + table);
    q.Open();
    return q.FieldByName("N").AsInteger();
}

int Usage() {
    std::fputs("uso: bench-capture-inserts --database PATH [--rows N] [--commit-every K]\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string database;
    std::int64_t rows = 100000;
    std::int64_t commitEvery = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (i + 1 >= argc) return Usage();
        if (a == "--database") database = argv[++i];
        else if (a == "--rows") rows = std::strtoll(argv[++i], nullptr, 10);
        else if (a == "--commit-every") commitEvery = std::strtoll(argv[++i], nullptr, 10);
        else return Usage();
    }
    if (database.empty() || rows <= 0 || commitEvery < 0) return Usage();

    try {
        db::ConnectionSettings s;
        s.database = database;
        s.user = "SYSDBA";
        db::Connection c;
        c.Open(s);
        const std::int64_t logBefore = Count(c, "MVINTEGGERAL");

        db::Query insert(c);
        insert.SetSql("INSERT INTO BENCH_ITENS (ID, DESCRICAO, VALOR) VALUES (:ID, :DESCRICAO, :VALOR)");
        const auto start = std::chrono::steady_clock::now();
        c.StartTransaction();
        for (std::int64_t id = 1; id <= rows; ++id) {
            insert.ParamByName("ID").SetInteger(id);
            insert.ParamByName("DESCRICAO").SetString("ITEM " + std::to_string(id));
            insert.ParamByName("VALOR").SetDouble(static_cast<double>(id % 10000) / 100.0);
            insert.ExecSql();
            if (commitEvery > 0 && id % commitEvery == 0 && id < rows) {
                c.Commit();
                c.StartTransaction();
            }
        }
        c.Commit();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

        const std::int64_t logAdded = Count(c, "MVINTEGGERAL") - logBefore;
        std::printf("%.3f\t%lld\t%lld\n", elapsed.count(), static_cast<long long>(Count(c, "BENCH_ITENS")),
                    static_cast<long long>(logAdded));
        c.Close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-capture-inserts: %s\n", e.what());
        return 1;
    }
    return 0;
}
