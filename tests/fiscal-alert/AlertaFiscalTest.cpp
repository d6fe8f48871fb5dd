/*
 * Tests the fiscal reminder check, which names the month whose file is due for a branch and the
 * logged-in user, based on configuration, user and log tables. The fixture reseeds those tables,
 * pins the current date through platform::SetToday and sets the global gUsuario. TearDown lifts
 * the pinned date. Each case compares the three tables before and after, since the check must only
 * read. Further tests cover missing tables, the warning text and month names, and how the login
 * shows the reminder or a start-up problem.
 */
#include "fiscal-alert/UConfigAlertaFiscalController.h"
#include "fiscal-alert/uDateUtil.h"
#include "platform/Today.h"
#include "tests/login/LoginHarness.h"
#include "tests/support/MessageOf.h"

#include <gtest/gtest.h>

namespace {

using testsupport::MessageOf;

class AlertaFiscal : public logintest::LoginTest {
protected:
    void SetUp() override {
        LoginTest::SetUp();
        // Reset runs after the base SetUp so the login database exists. The cases call it again
        // because some of them alter the seeded rows.
        Reset();
    }
    void Reset() {
        for (const char* t : {"CONFIGURAALERTAFISCAL", "USUARIOALERTAFISCAL", "LOGALERTAFISCAL"})
            Exec(std::string("DELETE FROM ") + t);
        Exec("INSERT INTO CONFIGURAALERTAFISCAL (ID, CODEMPRESA, ATIVO, ALERTASINTEGRA, DIAINICIOALERTA, "
             "MESANOINICIOALERTA, SENHAEMAIL) VALUES (7, '01', 1, 1, 10, '01/2020', 'segredo')");
        Exec("INSERT INTO USUARIOALERTAFISCAL (ID, ID_CONFIGURAALERTAFISCAL, USUARIO) VALUES (1, 7, 'OPERADOR')");
        Exec("INSERT INTO USUARIOALERTAFISCAL (ID, ID_CONFIGURAALERTAFISCAL, USUARIO) VALUES (2, 7, 'MESTRE')");
        Exec("INSERT INTO LOGALERTAFISCAL (ID, CODEMPRESA, MESANO, USUARIO) VALUES (1, '02', '02/2026', 'MESTRE')");
        gUsuario = "MESTRE";
    }
    void TearDown() override {
        // Clears the date pinned by SetToday so the pin does not outlive this test.
        platform::SetToday(std::nullopt);
        LoginTest::TearDown();
    }
    static void SetToday(const char* text) { platform::SetToday(platform::ParseShortDate(text).value()); }

    // The three tables as text, to see that the check wrote nothing.
    std::string Tables() {
        std::string all;
        for (const char* sql : {"SELECT ID, CODEMPRESA, ATIVO, ALERTASINTEGRA, DIAINICIOALERTA, MESANOINICIOALERTA "
                                "FROM CONFIGURAALERTAFISCAL ORDER BY ID",
                                "SELECT ID, ID_CONFIGURAALERTAFISCAL, USUARIO FROM USUARIOALERTAFISCAL ORDER BY ID",
                                "SELECT ID, CODEMPRESA, MESANO, USUARIO FROM LOGALERTAFISCAL ORDER BY ID"}) {
            db::Query q(Shared());
            q.SetSql(sql);
            for (q.Open(); !q.Eof(); q.Next())
                for (std::size_t i = 0; i < q.FieldCount(); ++i) all += q.FieldAt(i).AsString() + "|";
            all += "\n";
        }
        return all;
    }
    std::string Check(const std::string& branch = "01") {
        const auto a = TConfigAlertaFiscalController::getInstancia().VerificarAlertas(branch);
        // An empty string stands for no alert, which keeps the expected column of the cases a
        // plain string.
        return a ? a->mesAno + " " + a->nomeMes : "";
    }
};

TEST_F(AlertaFiscal, DueMonthAndEveryReasonToStaySilent) {
    struct Case {
        const char* name;
        const char* today;
        const char* sql;  // run first, or null
        const char* user;
        // Either the due month as mm/yyyy followed by its name, or empty when the check must stay
        // silent.
        const char* expected;
    } cases[] = {
        {"before the alert day: two months back", "05/03/2026", nullptr, "MESTRE", "01/2026 Janeiro"},
        {"from the alert day: last month", "15/03/2026", nullptr, "MESTRE", "02/2026 Fevereiro"},
        {"on the alert day", "10/03/2026", nullptr, "MESTRE", "02/2026 Fevereiro"},
        {"the other branch's log row does not count", "15/03/2026", nullptr, "OPERADOR", "02/2026 Fevereiro"},
        {"February generated", "15/03/2026",
         "INSERT INTO LOGALERTAFISCAL (ID, CODEMPRESA, MESANO) VALUES (2, '01', '02/2026')", "MESTRE", ""},
        {"user not listed", "15/03/2026", nullptr, "SUPERVISOR", ""},
        {"user name differs in case", "15/03/2026", nullptr, "mestre", ""},
        {"start month in the future", "15/03/2026", "UPDATE CONFIGURAALERTAFISCAL SET MESANOINICIOALERTA = '04/2026'",
         "MESTRE", ""},
        {"start day of this month not reached", "05/03/2026",
         "UPDATE CONFIGURAALERTAFISCAL SET MESANOINICIOALERTA = '03/2026'", "MESTRE", ""},
        {"Sintegra reminder off", "15/03/2026", "UPDATE CONFIGURAALERTAFISCAL SET ALERTASINTEGRA = 0", "MESTRE", ""},
        {"settings inactive", "15/03/2026", "UPDATE CONFIGURAALERTAFISCAL SET ATIVO = 0", "MESTRE", ""},
        {"day 31 in February, before its last day", "15/02/2026",
         "UPDATE CONFIGURAALERTAFISCAL SET DIAINICIOALERTA = 31", "MESTRE", "12/2025 Dezembro"},
        {"day 31 on February's last day", "28/02/2026", "UPDATE CONFIGURAALERTAFISCAL SET DIAINICIOALERTA = 31",
         "MESTRE", "01/2026 Janeiro"},
        {"day 31 in a leap February", "29/02/2028", "UPDATE CONFIGURAALERTAFISCAL SET DIAINICIOALERTA = 31", "MESTRE",
         "01/2028 Janeiro"},
        {"day 31 at the end of March", "31/03/2026", "UPDATE CONFIGURAALERTAFISCAL SET DIAINICIOALERTA = 31", "MESTRE",
         "02/2026 Fevereiro"},
        {"January looks back into last year", "05/01/2026", nullptr, "MESTRE", "11/2025 Novembro"},
    };
    // Worked example: with alert day 10, on 05/03/2026 the day is not reached, so the due month is
    // two back, 01/2026. From 10/03 on it is 02/2026. With day 31 the alert day is capped at the
    // month's last day, so 28/02/2026 counts as reached and gives 01/2026, while 15/02 still gives
    // 12/2025.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reseeded before each case so that an UPDATE from one case does not leak into the next.
        Reset();
        if (c.sql) Exec(c.sql);
        SetToday(c.today);
        gUsuario = c.user;
        // The snapshot is taken after the case's SQL, so only writes made by the check itself
        // would differ.
        const std::string before = Tables();
        EXPECT_EQ(Check(), c.expected);
        EXPECT_EQ(Tables(), before);
    }
    SetToday("15/03/2026");
    EXPECT_EQ(Check("02"), "");  // no settings for the branch
    EXPECT_EQ(Check("0'1"), "");  // the quote is doubled, not SQL
}

TEST_F(AlertaFiscal, WithoutTheTablesNothingIsShownAndNothingFails) {
    SetToday("15/03/2026");
    // The test passes only if the check returns no alert without throwing once the three tables
    // are gone.
    for (const char* t : {"LOGALERTAFISCAL", "USUARIOALERTAFISCAL", "CONFIGURAALERTAFISCAL"})
        Exec(std::string("DROP TABLE ") + t);
    EXPECT_EQ(Check(), "");
}

TEST_F(AlertaFiscal, TheWarningTextAndTheMonthNames) {
    EXPECT_EQ(TConfigAlertaFiscalController::TextoAlerta("Janeiro"),
              "ALERTA DE GERAÇÃO DO ARQUIVO SINTEGRA\r\n\r\nO arquivo do Sintegra referente ao mês \"Janeiro\" deve ser "
              "gerado.\r\nUtilize a rotina de geração do Sintegra dos módulos Livros, \r\nSintegra ou Retaguarda ECF "
              "para efetuar a geração do arquivo.");
    // Months 0 and 13 are outside 1..12 and must give an empty name, so the array is padded at
    // both ends and indexed directly by month.
    const char* names[] = {"", "Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho", "Julho", "Agosto",
                           "Setembro", "Outubro", "Novembro", "Dezembro", ""};
    for (int m = 0; m <= 13; ++m) EXPECT_EQ(TDateUtil::NomeMes(m), names[m]) << m;
}

// The login shows the reminder as a warning at its step; a start month that cannot be read
// reaches the login's start-up problem message, and the login still completes.
TEST_F(AlertaFiscal, TheLoginShowsTheReminderOrItsStartUpProblem) {
    SetToday("15/03/2026");
    {
        logintest::Harness h(Shared());
        ASSERT_TRUE(h.Open());
        h.Login("MESTRE", "123", "01", "15/03/2026");
        ASSERT_TRUE(h.check.LoggedIn()) << h.Texts();
        // Exactly one notice is expected: the reminder for 02/2026, since 15/03 is past alert day
        // 10.
        ASSERT_EQ(h.notices.size(), 1u) << h.Texts();
        EXPECT_EQ(h.notices[0].kind, DialogKind::Warning);
        EXPECT_EQ(h.notices[0].text, TConfigAlertaFiscalController::TextoAlerta("Fevereiro"));
        EXPECT_FALSE(h.check.StepFailed());
    }
    // The expected text below quotes '10/13/2020', the alert day 10 joined to this unreadable
    // month and year, which the date parser rejects.
    Exec("UPDATE CONFIGURAALERTAFISCAL SET MESANOINICIOALERTA = '13/2020'");
    logintest::Harness h(Shared());
    ASSERT_TRUE(h.Open());
    h.Login("MESTRE", "123", "01", "15/03/2026");
    // The failed step is reported, but it does not stop the login.
    EXPECT_TRUE(h.check.LoggedIn());
    EXPECT_TRUE(h.check.StepFailed());
    ASSERT_EQ(h.notices.size(), 1u) << h.Texts();
    EXPECT_EQ(h.notices[0].text, std::string(LoginLogic::kProblemas) + "'10/13/2020' não é uma data válida\r" +
                                     LoginLogic::kAtualizarBase);
}

}  // namespace
