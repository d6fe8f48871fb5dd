/*
 * Drives the cash-entry period check, its business object and the cash-period command against a
 * shared shop database, then compares the PERICXA rows each run leaves. The fixture turns
 * automatic periods on with two days back and one ahead. It reads the engine's date once, so
 * expected windows follow the same clock as the SQL that seeds stored rows. Expected rows are
 * built in the same "CODEMPRESA DD/MM/YYYY DD/MM/YYYY" form that PericxaRows returns. The cases
 * cover inactive branches, a missing TIPODOCTOSF column, settings that write nothing, a missing
 * opening balance, a failing write inside the loop, an earlier login date, rows left by another
 * login, and the command line.
 */
#include "data/Globals.h"
#include "data/funcoes.h"
#include "db/Query.h"
#include "login/UPericxa.h"
#include "login/UPeriodoLancCxaBO.h"
#include "login/VerificaPeriodoCaixa.h"
#include "tests/cli/CliRun.h"
#include "tests/login/LoginHarness.h"
#include "tests/login/PericxaRows.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Dates are compared as DD/MM/YYYY text, the same form the check is given as its movement date.
std::string Text(const db::DateTime& d) { return logintest::DateText(d); }

class PeriodoCaixa : public logintest::LoginTest {
protected:
    void SetUp() override {
        LoginTest::SetUp();
        // Every case starts from automatic periods with two days before and one after. A case that
        // needs other settings overrides them after this.
        Exec("UPDATE PARACXA SET PERLANCAUT = 'S', DIASANTERIORES = 2, DIASPOSTERIORES = 1");
        db::Query q(Shared());
        // Today comes from the engine rather than the local clock, so expected windows match rows
        // seeded with CAST('TODAY' AS DATE).
        q.SetSql("SELECT CAST('TODAY' AS DATE) FROM RDB$DATABASE");
        q.Open();
        today = *q.FieldAt(0).AsDateTime();
    }
    std::string Rows(db::Connection& c) { return logintest::PericxaRows(c); }
    std::string Rows() { return Rows(Shared()); }
    // The window around a date: two days before, one after.
    std::string Window(const char* branch, const db::DateTime& d) {
        // For branch 01 and a date of 15/03/2024 this gives "01 13/03/2024 16/03/2024". The
        // offsets match the DIASANTERIORES and DIASPOSTERIORES values that SetUp stores.
        return std::string(branch) + " " + Text(AddDays(d, -2)) + " " + Text(AddDays(d, 1));
    }
    // Notices are joined with "|" so a case can compare all of them at once; an empty string means
    // no notice was raised.
    static std::string Texts(const Outcome& o) {
        std::string all;
        for (const auto& n : o.Notices()) all += (all.empty() ? "" : "|") + n.text;
        return all;
    }
    db::DateTime today;
};

TEST_F(PeriodoCaixa, EveryActiveBranchGetsTheWindowAroundTheMovementDate) {
    // Branch 03 is made inactive and given an old window, so the expected rows show it is left
    // untouched while 01 and 02 get today's window.
    Exec("UPDATE FILIAIS SET FILIALATIVA = 'N' WHERE CODEMPRESA = '03'");
    Exec("INSERT INTO PERICXA (CODEMPRESA, DATAINI, DATAFIM) VALUES ('03', '2020-01-01', '2020-01-02')");
    Outcome o;
    PVerificaPeriodoCaixa(Shared(), "01", Text(today), o);
    EXPECT_FALSE(o.Failed()) << Texts(o);
    EXPECT_EQ(Texts(o), "");
    // One row per branch: the loop updates the row the logged branch has just been given.
    EXPECT_EQ(Rows(), Window("01", today) + "|" + Window("02", today) + "|03 01/01/2020 02/01/2020");

    // Run again: still one row each.
    PVerificaPeriodoCaixa(Shared(), "01", Text(today), o);
    // The second run must update rather than insert, so each branch still has exactly one row.
    EXPECT_EQ(Rows(), Window("01", today) + "|" + Window("02", today) + "|03 01/01/2020 02/01/2020");
}

TEST_F(PeriodoCaixa, WithoutTipoDoctosFOnlyTheLoggedBranchMoves) {
    // Dropping TIPODOCTOSF limits the run to the logged branch. The NULL DIASANTERIORES then makes
    // the window start on the movement date itself.
    Exec("ALTER TABLE PARACAD DROP TIPODOCTOSF");
    Exec("UPDATE PARACXA SET DIASANTERIORES = NULL");
    Outcome o;
    PVerificaPeriodoCaixa(Shared(), "02", Text(today), o);
    EXPECT_EQ(Texts(o), "");
    // A NULL count of days is none.
    EXPECT_EQ(Rows(), "02 " + Text(today) + " " + Text(AddDays(today, 1)));
}

TEST_F(PeriodoCaixa, CasesThatWriteNothing) {
    // This window, five to nine days ahead, starts after the movement date, and the case that
    // stores it expects it unchanged.
    const std::string stored = "01 " + Text(AddDays(today, 5)) + " " + Text(AddDays(today, 9));
    const std::string storedSql = "INSERT INTO PERICXA (CODEMPRESA, DATAINI, DATAFIM) VALUES ('01', CAST('TODAY' AS DATE) + 5, "
                                  "CAST('TODAY' AS DATE) + 9)";
    // Each case names the change made after the reset, whether the future row is stored first, the
    // notices expected and whether the outcome fails. A lower-case 's' counts as off, and only the
    // dropped PARACXA fails, with the kPeriodoAtualizarBase notice.
    struct Case {
        const char* name;
        const char* setup;
        bool stored;
        const char* notice;
        bool failed;
    } cases[] = {
        {"manual period", "UPDATE PARACXA SET PERLANCAUT = 'N'", false, "", false},
        {"lower-case flag", "UPDATE PARACXA SET PERLANCAUT = 's'", false, "", false},
        {"movement date before the stored start", nullptr, true, "", false},
        {"no PARACXA", "DROP TABLE PARACXA", false, kPeriodoAtualizarBase, true},
    };
    for (const Case& c : cases) {
        // PERICXA is emptied and PERLANCAUT restored every round so one case's setup does not
        // carry into the next. The DROP TABLE case is last because nothing here recreates PARACXA.
        Exec("DELETE FROM PERICXA");
        Exec("UPDATE PARACXA SET PERLANCAUT = 'S'");
        if (c.stored) Exec(storedSql);
        if (c.setup) Exec(c.setup);
        Outcome o;
        PVerificaPeriodoCaixa(Shared(), "01", Text(today), o);
        EXPECT_EQ(Texts(o), c.notice) << c.name;
        EXPECT_EQ(o.Failed(), c.failed) << c.name;
        EXPECT_EQ(Rows(), c.stored ? stored : "") << c.name;
    }
}

TEST_F(PeriodoCaixa, MissingOpeningBalanceWarnsAndStillWrites) {
    // Without SALDOST rows for 02, the check reports kPeriodoSemSaldo as a notice, not as a
    // failure, and still writes the window.
    Exec("DELETE FROM SALDOST WHERE CODEMPRESA = '02'");
    Exec("ALTER TABLE PARACAD DROP TIPODOCTOSF");
    Outcome o;
    PVerificaPeriodoCaixa(Shared(), "02", Text(today), o);
    EXPECT_EQ(Texts(o), kPeriodoSemSaldo);
    EXPECT_FALSE(o.Failed());
    EXPECT_EQ(Rows(), Window("02", today));
}

// The main connection is the window's own; the logged branch is written through the shared one.
TEST_F(PeriodoCaixa, AFailingBranchWriteRollsBackTheLoopButNotTheLoggedBranch) {
    // The trigger rejects any insert or update of branch 03, so the loop over branches fails on
    // its third row.
    Exec("CREATE EXCEPTION E_PERICXA 'periodo bloqueado'");
    Exec("CREATE TRIGGER PERICXA_BLOQ FOR PERICXA ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS BEGIN "
         "IF (NEW.CODEMPRESA = '03') THEN EXCEPTION E_PERICXA; END");
    // Branch 02 holds an old window, so the rows can show that the loop's update to it was rolled
    // back.
    Exec("INSERT INTO PERICXA (CODEMPRESA, DATAINI, DATAFIM) VALUES ('02', '2020-01-01', '2020-01-02')");
    // A separate connection serves as the main one, so its transaction state can be checked apart
    // from the shared connection that writes the logged branch.
    db::Connection main;
    main.Open(shop.Settings());
    Outcome o;
    PVerificaPeriodoCaixa(main, "01", Text(today), o);
    EXPECT_TRUE(o.Failed());
    const std::string text = Texts(o);
    EXPECT_EQ(text.rfind(kPeriodoFalhou, 0), 0u) << text;
    EXPECT_NE(text.find("periodo bloqueado"), std::string::npos) << text;
    EXPECT_FALSE(main.InTransaction());
    // Branch 01 keeps its new window because it went through the shared connection; 02 keeps its
    // old dates.
    EXPECT_EQ(Rows(main), Window("01", today) + "|02 01/01/2020 02/01/2020");

    // The logged branch's own write fails: the business object's and the DAO's texts, with the
    // exception's class.
    Outcome failed;
    // Logging into 03 makes the logged branch's own write hit the trigger, so the failure text
    // comes from that write instead of from the loop.
    PVerificaPeriodoCaixa(main, "03", Text(today), failed);
    EXPECT_EQ(Texts(failed).rfind(std::string(kPeriodoFalhou) +
                                       "Não foi possível atualizar as inf. de 'Dia Anter./Post.' de Caixa.\r"
                                       "Ocorreu um erro ao tentar inserir os dados da TPericxaDao.\rMotivo: ",
                                   0),
              0u)
        << Texts(failed);
    // 12 is the length of "\rdb::DbError": one carriage return plus eleven characters of the
    // exception's class, which closes the text.
    EXPECT_EQ(Texts(failed).substr(Texts(failed).size() - 12), "\rdb::DbError");
    EXPECT_EQ(Rows(main), Window("01", today) + "|02 01/01/2020 02/01/2020");
}

// A login three days back: the logged branch takes the server's date, the loop the movement date.
TEST_F(PeriodoCaixa, LoginOfMestreWithAnEarlierMovementDate) {
    // Three days back gives a window, two before and one after, that differs from today's window.
    const db::DateTime earlier = AddDays(today, -3);
    for (const bool tipoDoctosF : {false, true}) {
        Exec("DELETE FROM PERICXA");
        // The first round drops TIPODOCTOSF and the second adds it back, switching between writing
        // the logged branch only and writing every active branch.
        if (!tipoDoctosF) Exec("ALTER TABLE PARACAD DROP TIPODOCTOSF");
        else Exec("ALTER TABLE PARACAD ADD TIPODOCTOSF VARCHAR(20)");
        // A fresh harness each round logs MESTRE into branch 01 with the earlier date.
        logintest::Harness h(Shared());
        ASSERT_TRUE(h.Open());
        h.Login("MESTRE", "123", "01", Text(earlier));
        ASSERT_TRUE(h.check.LoggedIn()) << h.Texts();
        EXPECT_EQ(h.Texts(), "");
        EXPECT_FALSE(h.check.StepFailed());
        // Without TIPODOCTOSF only 01 is written, around the server's date; with it, all three
        // branches get the window around the earlier date.
        EXPECT_EQ(Rows(), tipoDoctosF ? Window("01", earlier) + "|" + Window("02", earlier) + "|" + Window("03", earlier)
                                      : Window("01", today))
            << tipoDoctosF;
    }
}

// What another workstation's login may have written between this login's read and its write:
// the same window is success, a later one is never moved back.
TEST_F(PeriodoCaixa, TheWriteMeetsAnotherLoginsResult) {
    // The business object is called directly, with a row stored first to stand for what another
    // login left.
    auto& bo = TPeriodoLanCxaBO::getInstancia();
    const struct {
        const char* stored;  // the row another login left
        const char* operacao;
        std::string expected;
    } cases[] = {
        {"CAST('TODAY' AS DATE) - 2, CAST('TODAY' AS DATE) + 1", "I", Window("01", today)},
        {"CAST('TODAY' AS DATE) - 5, CAST('TODAY' AS DATE) - 2", "I", Window("01", today)},
        {"CAST('TODAY' AS DATE) - 5, CAST('TODAY' AS DATE) - 2", "A", Window("01", today)},
        {"CAST('TODAY' AS DATE) + 3, CAST('TODAY' AS DATE) + 6", "A",
         "01 " + Text(AddDays(today, 3)) + " " + Text(AddDays(today, 6))},
    };
    for (const auto& c : cases) {
        Exec("DELETE FROM PERICXA");
        Exec(std::string("INSERT INTO PERICXA (CODEMPRESA, DATAINI, DATAFIM) VALUES ('01', ") + c.stored + ")");
        // Each call asks for today's window as operation "I" or "A", and none may throw. A stored
        // window equal to or older than today's ends as today's window, while one three to six
        // days ahead is kept.
        EXPECT_NO_THROW(bo.AtualizarPeriodo("01", Text(today), 1, 2, c.operacao)) << c.stored;
        EXPECT_EQ(Rows(), c.expected) << c.stored << " " << c.operacao;
    }
}

TEST_F(PeriodoCaixa, CommandLine) {
    auto run = [&](std::vector<std::string> args) {
        // The connection singleton is reset after each run so the next run or schema change starts
        // from a fresh connection.
        auto r = clitest::RunCliIn(shop.Folder(), std::move(args));
        TConexao::getInstancia().ResetForTests();
        return r;
    };
    // With 02's opening balance gone, the command prints kPeriodoSemSaldo on standard error yet
    // exits 0.
    Exec("DELETE FROM SALDOST WHERE CODEMPRESA = '02'");
    TConexao::getInstancia().ResetForTests();
    // The branch is given as "2" and still reaches 02; the output lists every branch,
    // tab-separated, one per line.
    auto r = run({"cash-period", "--branch", "2", "--date", Text(today)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, std::string(kPeriodoSemSaldo) + "\n");
    EXPECT_EQ(r.out, "01\t" + Text(AddDays(today, -2)) + "\t" + Text(AddDays(today, 1)) + "\n02\t" +
                         Text(AddDays(today, -2)) + "\t" + Text(AddDays(today, 1)) + "\n03\t" +
                         Text(AddDays(today, -2)) + "\t" + Text(AddDays(today, 1)) + "\n");

    // An unknown branch exits 1 with its own message, and an impossible date such as 31 February
    // exits 2.
    r = run({"cash-period", "--branch", "09", "--date", Text(today)});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Código de filial inválido.\n");
    r = run({"cash-period", "--branch", "01", "--date", "31/02/2024"});
    EXPECT_EQ(r.status, 2);

    // With PARACXA dropped, the connection is reset before the run; the command then exits 1 with
    // an error that starts with kPeriodoAtualizarBase.
    Exec("DROP TABLE PARACXA");
    TConexao::getInstancia().ResetForTests();
    r = run({"cash-period", "--branch", "01", "--date", Text(today)});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind(kPeriodoAtualizarBase, 0), 0u) << r.err;
}

}  // namespace
