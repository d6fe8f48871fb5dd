// One set-up change at a time on a database, across processes, through a server.
#include "data/CaminhoIni.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "integration/ConfigurationRun.h"
#include "platform/ComputerName.h"
#include "tests/cli/ProgramRun.h"
#include "tests/cli/ServerShop.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <optional>
#include <thread>

namespace {

// Runs the program as separate processes against the server database, so the claim on a
// configuration run is contested between processes and not only between connections of one
// process.
class ConfigurationRunTest : public clitest::ServerShop {
protected:
    // The command line in a process of its own; `wait` seconds for another run.
    clitest::ProgramProcess Start(const std::vector<std::string>& args, int wait) {
        // The shop folder goes in with --dir ahead of the caller's arguments. The wait goes in
        // through an environment variable, not the command line.
        std::vector<std::string> all = {"--dir", shop.Folder().string()};
        all.insert(all.end(), args.begin(), args.end());
        return clitest::ProgramProcess(all, {}, {}, {}, {"QUORVEL_ESPERA_CONFIGURACAO=" + std::to_string(wait)});
    }
    static int Finish(clitest::ProgramProcess& child) { return child.Finish().status; }
    static std::string Err(const clitest::ProgramProcess& child) { return child.ErrSoFar(); }
    // Tables with capture triggers.
    long long Captured() {
        db::Connection c;
        c.Open(settings);
        db::Query q(c);
        // Counts tables, not triggers, so a table with several triggers ending in _INC counts
        // once. The underscore is escaped because LIKE treats a bare _ as any single character,
        // which would also match a name ending in XINC.
        q.SetSql("SELECT COUNT(DISTINCT RDB$RELATION_NAME) FROM RDB$TRIGGERS WHERE TRIM(RDB$TRIGGER_NAME) LIKE "
                 "'%\\_INC' ESCAPE '\\'");
        q.Open();
        return q.FieldAt(0).AsInteger();
    }
};

TEST_F(ConfigurationRunTest, AHeldRunMakesTheNextWaitThenRefuseNamingItOrRunAfterIt) {
    // Held in an optional so that reset can drop the claim at a chosen moment while a child
    // process is still waiting.
    std::optional<ConfigurationRun> held;
    db::Connection mine;
    mine.Open(settings);
    held.emplace(mine);

    // With a one-second wait the child gives up and exits with 1. It names this computer as the
    // holder, along with the start time, and creates no capture trigger.
    auto refused = Start({"capture", "--all"}, 1);
    EXPECT_EQ(Finish(refused), 1);
    const std::string err = Err(refused);
    EXPECT_NE(err.find("Outra execução da configuração está em andamento neste banco de dados: estação " +
                       platform::ComputerName()),
              std::string::npos)
        << err;
    EXPECT_NE(err.find(", iniciada em "), std::string::npos) << err;
    EXPECT_EQ(Captured(), 0);

    auto waits = Start({"capture", "--tables", "ESTADOS"}, 60);
    // The pause gives this child time to start and block on the held claim before reset releases
    // it. It then runs and captures ESTADOS alone, so one table is captured.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    held.reset();
    EXPECT_EQ(Finish(waits), 0) << Err(waits);
    EXPECT_EQ(Captured(), 1);
}

TEST_F(ConfigurationRunTest, TwoRunsStartedTogetherLeaveExactlyOneRequest) {
    auto all = Start({"capture", "--all"}, 1);
    auto none = Start({"capture", "--none"}, 1);
    const int allStatus = Finish(all), noneStatus = Finish(none);
    // Both runs may succeed if one finishes before the other claims. Any run that fails must fail
    // on the claim, not on some other error.
    ASSERT_TRUE(allStatus == 0 || noneStatus == 0) << Err(all) << Err(none);
    for (const auto& [status, child] : {std::pair{allStatus, &all}, std::pair{noneStatus, &none}})
        if (status != 0) {
            EXPECT_NE(Err(*child).find("Outra execução da configuração"), std::string::npos) << Err(*child);
        }

    // Whatever ran last is the whole state: every offered table captured, or none.
    auto check = Start({"capture", "--check"}, 1);
    const int checked = Finish(check);
    const long long captured = Captured();
    // When only one run succeeded, the state must match it: --all gives more than 700 tables and
    // --none gives 0. When both succeeded the order is unknown, so only the either-or check below
    // applies.
    if (allStatus == 0 && noneStatus != 0) {
        EXPECT_GT(captured, 700);
    }
    if (noneStatus == 0 && allStatus != 0) {
        EXPECT_EQ(captured, 0);
    }
    EXPECT_TRUE(captured == 0 || captured > 700) << captured;
    // --check must succeed on whichever whole state was left.
    EXPECT_EQ(checked, 0) << Err(check);
}

TEST_F(ConfigurationRunTest, AKilledRunDoesNotBlockTheNext) {
    auto killed = Start({"capture", "--all"}, 1);
    // Killed once it holds the claim and has started changing triggers.
    db::Connection watch;
    watch.Open(settings);
    // The claim row carries the holder's process id. Polling for this mark up to 600 times at 50
    // ms, 30 s in all, confirms that the child holds the claim before it is killed.
    const std::string mark = "(processo " + std::to_string(killed.Pid()) + ")";
    bool holding = false;
    for (int i = 0; i < 600 && !holding; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        db::Query q(watch);
        // Selecting from RDB$DATABASE yields one row even when no claim row exists yet. Until the
        // claim table itself exists the query throws, and polling goes on.
        q.SetSql("SELECT (SELECT ESTACAO FROM INTEGCONFIGEXEC WHERE ID = 2) FROM RDB$DATABASE");
        try {
            q.Open();
            holding = q.FieldAt(0).AsString().find(mark) != std::string::npos;
        } catch (const std::exception&) {
            // The claim table is not there yet.
        }
    }
    ASSERT_TRUE(holding);
    // SIGKILL gives the child no chance to release its claim or undo its trigger changes. Finish
    // then reaps it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(killed.Pid(), SIGKILL);
    Finish(killed);

    // The next run must get past the dead holder's claim within its ten-second wait. With --none
    // it must also leave no capture trigger, including those the killed run had made.
    auto next = Start({"capture", "--none"}, 10);
    EXPECT_EQ(Finish(next), 0) << Err(next);
    EXPECT_EQ(Captured(), 0);
}

TEST_F(ConfigurationRunTest, OtherAttachmentsAreListedTheirChangesKeptAndExclusiveRefuses) {
    // A shop's program in the middle of its work: an uncommitted insert on a table the run captures.
    db::Connection shopProgram;
    shopProgram.Open(settings);
    // The transaction stays open across both runs below, so the insert is still uncommitted while
    // the triggers on ESTADOS are being changed.
    shopProgram.StartTransaction();
    shopProgram.ExecuteUnparsed("INSERT INTO ESTADOS (ESTADO) VALUES ('AC')");

    // With --exclusive, any other attachment causes a refusal: exit 1, a list giving each other
    // connection's station, user and program, and no trigger created.
    auto run = Start({"capture", "--tables", "ESTADOS", "--exclusive"}, 1);
    EXPECT_EQ(Finish(run), 1);
    std::string err = Err(run);
    EXPECT_NE(err.find("Outras conexões com o banco de dados:\nestação "), std::string::npos) << err;
    EXPECT_NE(err.find(", usuário SYSDBA, programa "), std::string::npos) << err;
    EXPECT_NE(err.find("com --exclusive"), std::string::npos) << err;
    EXPECT_EQ(Captured(), 0);

    auto alone = Start({"capture", "--tables", "ESTADOS"}, 1);
    EXPECT_EQ(Finish(alone), 0) << Err(alone);
    err = Err(alone);
    // Without --exclusive the list is still printed on standard error, as information only. It is
    // two lines long, and the run succeeds.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;  // the heading and the program only
    // The commit must go through even though the triggers changed under the open transaction.
    shopProgram.Commit();  // the program's work is neither lost nor blocked
    shopProgram.ExecuteUnparsed("INSERT INTO ESTADOS (ESTADO) VALUES ('AL')");
    db::Query q(shopProgram);
    // LIST takes its values from the ordered derived table, so the expected text is AC,AL. Only AL
    // is counted in MVINTEGGERAL, because AC was inserted before ESTADOS had a capture trigger.
    q.SetSql("SELECT (SELECT LIST(ESTADO, ',') FROM (SELECT ESTADO FROM ESTADOS WHERE ESTADO IN ('AC', 'AL') "
             "ORDER BY 1)), (SELECT COUNT(*) FROM MVINTEGGERAL WHERE TABELA = 'ESTADOS' AND CHAVE0 = 'AL') "
             "FROM RDB$DATABASE");
    q.Open();
    EXPECT_EQ(q.FieldAt(0).AsString(), "AC,AL");
    EXPECT_EQ(q.FieldAt(1).AsInteger(), 1);  // its next change is captured
}

}  // namespace
