// Many workstations at once on one shop database through a server, each command a process of
// its own: the logins of opening time, the cash-period check, two password changes of one user.
#include "data/CaminhoIni.h"
#include "data/UCriptografiaUtil.h"
#include "data/funcoes.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "login/NovaSenhaCheck.h"
#include "login/UPericxa.h"
#include "login/VerificaPeriodoCaixa.h"
#include "tests/cli/ProgramRun.h"
#include "tests/cli/ServerShop.h"
#include "tests/login/PericxaRows.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using clitest::ProgramProcess;
using clitest::Spawned;

class ConcurrentLogins : public clitest::ServerShop {
protected:
    void SetUp() override {
        ServerShop::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        connection.Open(settings);
        Exec("UPDATE PARACXA SET PERLANCAUT = 'S', DIASANTERIORES = 2, DIASPOSTERIORES = 1");
    }

    void Exec(const std::string& sql) { connection.ExecuteUnparsed(sql); }
    std::string Scalar(const std::string& sql) {
        db::Query q(connection);
        q.SetSql(sql);
        q.Open();
        return q.Eof() ? std::string() : q.FieldAt(0).AsString();
    }
    static std::string Text(const db::DateTime& d) { return logintest::DateText(d); }
    db::DateTime ServerToday() {
        db::Query q(connection);
        q.SetSql("SELECT CAST('TODAY' AS DATE) FROM RDB$DATABASE");
        q.Open();
        return *q.FieldAt(0).AsDateTime();
    }
    std::string Periods() { return logintest::PericxaRows(connection); }
    // Two days before the date, one after, for each active branch of the demo database.
    static std::string Windows(const db::DateTime& d) {
        std::string all;
        for (const char* branch : {"01", "02", "03"})
            all += (all.empty() ? "" : "|") + std::string(branch) + " " + Text(AddDays(d, -2)) + " " +
                   Text(AddDays(d, 1));
        return all;
    }
    // `count` runs of the command started together, each with the same input; their results.
    std::vector<Spawned> Together(int count, std::vector<std::string> args, const std::string& input = {}) {
        args.insert(args.begin(), {"--dir", shop.Folder().string()});
        std::vector<ProgramProcess> running;
        for (int i = 0; i < count; ++i) running.emplace_back(args, input);
        std::vector<Spawned> results;
        for (auto& p : running) results.push_back(p.Finish());
        return results;
    }

    db::Connection connection;
};

// Opening time: ten cashiers log in together, with no period yet, with yesterday's and with
// today's; then ten cash-period checks. Every one succeeds and each branch holds one period.
TEST_F(ConcurrentLogins, TenLoginsOrCashPeriodChecksAtOnceAllSucceed) {
    const db::DateTime today = ServerToday();
    const struct {
        const char* before;  // what PERICXA holds before the round
        std::vector<std::string> args;
        const char* input;
    } rounds[] = {
        {"DELETE FROM PERICXA", {"login", "--user", "OPERADOR", "--password", "-"}, "1234\n"},
        {"UPDATE PERICXA SET DATAINI = DATAINI - 1, DATAFIM = DATAFIM - 1",
         {"login", "--user", "OPERADOR", "--password", "-"}, "1234\n"},
        {"UPDATE PERICXA SET DATAINI = DATAINI", {"login", "--user", "OPERADOR", "--password", "-"}, "1234\n"},
        {"DELETE FROM PERICXA", {"cash-period", "--branch", "01", "--date", Text(today)}, ""},
        {"UPDATE PERICXA SET DATAINI = DATAINI - 1, DATAFIM = DATAFIM - 1",
         {"cash-period", "--branch", "02", "--date", Text(today)}, ""},
    };
    for (const auto& round : rounds) {
        SCOPED_TRACE(std::string(round.before) + " / " + round.args[0]);
        Exec(round.before);
        for (const Spawned& r : Together(10, round.args, round.input)) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err.find("período de lançamento"), std::string::npos) << r.err;
        }
        EXPECT_EQ(Periods(), Windows(today));
    }
    // A later window is never moved back by a check with an earlier date.
    Exec("UPDATE PERICXA SET DATAINI = DATAINI + 5, DATAFIM = DATAFIM + 5");
    const std::string later = Periods();
    for (const Spawned& r : Together(4, {"cash-period", "--branch", "01", "--date", Text(today)})) EXPECT_EQ(r.status, 0);
    EXPECT_EQ(Periods(), later);

    // The database's own validation finds nothing wrong (the tool needs the only attachment).
    connection.Close();
    if (!std::filesystem::exists("/usr/bin/gfix")) return;
    const std::string command = "ISC_USER=SYSDBA ISC_PASSWORD='" + settings.password + "' /usr/bin/gfix -v -full '" +
                                settings.database + "' 2>&1";
    FILE* gfix = ::popen(command.c_str(), "r");
    ASSERT_NE(gfix, nullptr);
    std::string report;
    for (char buffer[512]; std::fgets(buffer, sizeof buffer, gfix);) report += buffer;
    EXPECT_EQ(::pclose(gfix), 0) << report;
    EXPECT_EQ(report, "");
}

// Two changes of one user's password at once, twenty times: at most one is told it worked, and
// the stored password is that one's.
TEST_F(ConcurrentLogins, TwoPasswordChangesOfOneUserAtOnceKeepOnlyTheOneReportedDone) {
    std::string current = "1234";
    int refusedAsChangedElsewhere = 0;
    for (int round = 1; round <= 20; ++round) {
        const std::string a = "A" + std::to_string(round), b = "B" + std::to_string(round);
        const std::vector<std::string> args{"--dir", shop.Folder().string(), "password", "change", "--user", "operador",
                                            "--password", "-", "--new-password", "-"};
        ProgramProcess first(args, current + "\n" + a + "\n" + a + "\n");
        ProgramProcess second(args, current + "\n" + b + "\n" + b + "\n");
        const Spawned ra = first.Finish(), rb = second.Finish();
        SCOPED_TRACE("round " + std::to_string(round) + ": " + ra.err + " / " + rb.err);
        EXPECT_LE(int(ra.status == 0) + int(rb.status == 0), 1);
        const std::string stored = TrimText(DecodeDigitTriples(Scalar("SELECT SENHA FROM CADUSUA WHERE USUARIO = 'OPERADOR'"), 8));
        if (ra.status == 0) current = a;
        else if (rb.status == 0) current = b;
        EXPECT_EQ(stored, current);
        for (const Spawned* r : {&ra, &rb}) {
            if (r->status == 0) continue;
            EXPECT_EQ(r->status, 1);
            // The loser either met the other's write or read the user after it.
            const bool outraSessao = r->err.find(NovaSenhaCheck::kAlteradaPorOutra) != std::string::npos;
            EXPECT_TRUE(outraSessao || r->err == "Senha inválida!\n") << r->err;
            refusedAsChangedElsewhere += outraSessao;
        }
    }
    RecordProperty("refused_as_changed_elsewhere", refusedAsChangedElsewhere);
}

}  // namespace
