/*
 * Tests the helper routines in funcoes: text utilities, decimal rounding, date completion, period
 * validation and database helpers. The date tests fix today at 15/03/2024 through SetTodayForTests
 * and clear it again in TearDown, so completions are predictable. Notices are collected in an
 * Outcome rather than shown, and a DialogRecorder checks that no dialog is shown directly. The
 * database test installs a main connection with SetMainConnection, which helpers without a
 * connection argument use, and clears it at the end.
 */
#include "data/funcoes.h"
#include "tests/support/DialogRecorder.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

TEST(Funcoes, TextRoutines) {
    // The text is trimmed and then padded on the left. A longer text keeps its last digits, so
    // "12345" at width 3 gives "345".
    EXPECT_EQ(PadZeros(" 7 ", 2), "07");
    EXPECT_EQ(PadZeros("12345", 3), "345");
    EXPECT_EQ(PadZeros("", 2), "00");
    // Only the digits are kept; punctuation, spaces and "ç" are dropped.
    EXPECT_EQ(DigitsOnly("(11) 9.8765-4321 ç"), "11987654321");
    EXPECT_EQ(ReplaceAllText("A, B ,  C", " ", ""), "A,B,C");
    // Replacement repeats until no match is left: "aaaa" becomes "aa" and then "a".
    EXPECT_EQ(ReplaceAllText("aaaa", "aa", "a"), "a");  // repeated until none is left
    // A replacement that contains the searched text could never run out of matches, so it throws
    // instead.
    EXPECT_THROW(ReplaceAllText("x", "a", "ba"), std::invalid_argument);
    // Single quotes inside the text are doubled, and the whole text is wrapped in quotes.
    EXPECT_EQ(QuotedStr("D'Ávila"), "'D''Ávila'");
    EXPECT_EQ(IfThenValue<std::string>(true, "S", "N"), "S");
    const std::string name = LocalComputerName();
    // The computer name has at most 15 characters and no lower-case letters.
    EXPECT_LE(name.size(), 15u);
    EXPECT_EQ(name.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos);
}

TEST(Funcoes, RoundDecimalRoundsHalvesAwayFromZeroOnTheDecimalForm) {
    struct Case { double x; int n; double expected; };
    // 2.675 and 1.005 have no exact binary form but still round up, which shows the rounding works
    // on the decimal form; -1.005 rounds away from zero to -1.01.
    const Case cases[] = {{2.675, 2, 2.68}, {1.005, 2, 1.01}, {-1.005, 2, -1.01}, {0.125, 2, 0.13},
                          {2.5, 0, 3.0},   {1.994, 2, 1.99}, {9.995, 2, 10.0},  {123.0, 2, 123.0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(RoundDecimal(c.x, c.n), c.expected) << c.x;
}

class DateTest : public ::testing::Test {
protected:
    void SetUp() override { SetTodayForTests(&today_); }
    void TearDown() override { SetTodayForTests(nullptr); }
    // With today fixed at 15 March 2024, a day typed alone completes to March 2024.
    SimpleDate today_{2024, 3, 15};
    testsupport::DialogRecorder dialogs_;
};

TEST_F(DateTest, CompleteDateFromWhatWasTyped) {
    struct Case { const char* typed; const char* expected; const char* dialog; };
    const Case cases[] = {
        {"  /  /    ", "  /  /    ", nullptr},
        {"05/  /    ", "05/03/2024", nullptr},
        {"5 /  /    ", "05/03/2024", nullptr},
        {"05/07/    ", "05/07/2024", nullptr},
        {"05/03/24  ", "05/03/2024", nullptr},  // two digits: the current century
        {"05/03/9   ", "05/03/2009", nullptr},
        {"05/03/024 ", "05/03/2024", nullptr},  // three digits: the current millennium
        {"05/03/1999", "05/03/1999", nullptr},
        {"31/02/2024", "31/02/2024", nullptr},  // completed, not validated
    };
    for (const auto& c : cases) {
        Outcome outcome;
        // Missing leading year digits are taken from the current year 2024: "9" becomes 2009, "24"
        // and "024" become 2024, and a fully blank mask comes back unchanged.
        EXPECT_EQ(CompleteDate(c.typed, outcome), c.expected) << "'" << c.typed << "'";
        EXPECT_TRUE(outcome.Notices().empty()) << c.typed;
    }
    EXPECT_TRUE(dialogs_.Dialogs().empty());
}

// Field models a date control. Bind captures this, so the Field must outlive the DateField it
// returns and must not move after binding.
struct Field {
    std::string text;
    bool enabled = true;
    // Counts focus requests, so the test can see which field the cursor would be sent to.
    int focused = 0;
    DateField Bind() {
        return {[this] { return text; }, [this](const std::string& t) { text = t; },
                [this] { return enabled; }, [this] { ++focused; }};
    }
};

TEST_F(DateTest, ValidatePeriodMessagesAndFocus) {
    struct Case {
        const char* ini; const char* fim; const char* which;
        bool ok; const char* message; int focusIni; int focusFim;
    };
    const Case cases[] = {
        {"01/03/2024", "15/03/2024", "Ini", true, nullptr, 0, 0},
        {"  /  /    ", "15/03/2024", "Ini", false, "Data inicial não pode ficar em branco.", 1, 0},
        {"32/03/2024", "15/03/2024", "Ini", false, "Data inicial inválida.", 1, 0},
        {"32/03/2024", "15/03/2024", "Fim", true, nullptr, 0, 0},
        {"01/03/2024", "  /  /    ", "Fim", false, "Data final não pode ficar em branco.", 0, 1},
        {"01/03/2024", "30/02/2024", "Fim", false, "Data final inválida.", 0, 1},
        {"20/03/2024", "15/03/2024", "Ini", false, "Data inicial não pode ser maior que data final.", 1, 0},
        {"20/03/2024", "15/03/2024", "Fim", false, "Data final não pode ser menor que data inicial.", 0, 1},
        {"10/  /    ", "12/  /    ", "Fim", true, nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        Outcome outcome;
        Field ini{c.ini}, fim{c.fim};
        auto a = ini.Bind();
        auto b = fim.Bind();
        // Only the field named by which is checked for blank or invalid text, so an invalid start
        // date passes when which is "Fim". The label "DATA INICIAL" appears in sentence case in
        // the message, and on failure only the named field is focused.
        EXPECT_EQ(ValidatePeriod(a, b, "DATA INICIAL", c.which, "Data Final", outcome), c.ok) << c.ini << " " << c.fim;
        if (c.message) {
            ASSERT_EQ(outcome.Notices().size(), 1u);
            EXPECT_EQ(outcome.Notices()[0].kind, DialogKind::MessageBox);
            EXPECT_EQ(outcome.Notices()[0].text, c.message);
            EXPECT_EQ(outcome.Notices()[0].title, "Alerta");
            EXPECT_EQ(outcome.Notices()[0].icon, DialogIcon::Warning);
        } else {
            EXPECT_TRUE(outcome.Notices().empty());
        }
        EXPECT_EQ(ini.focused, c.focusIni);
        EXPECT_EQ(fim.focused, c.focusFim);
    }
    // Completed texts go back into the fields; a disabled field turns the check off.
    Field ini{"10/  /    "}, fim{"12/  /    "};
    auto a = ini.Bind();
    auto b = fim.Bind();
    Outcome outcome;
    // Partial dates are completed and written back into the fields before they are compared.
    ValidatePeriod(a, b, "Data Inicial", "Ini", "Data Final", outcome);
    EXPECT_EQ(ini.text, "10/03/2024");
    fim.enabled = false;
    ini.text = "xx";
    // With the end field disabled, the check returns true and leaves "xx" in the start field
    // untouched.
    EXPECT_TRUE(ValidatePeriod(a, b, "Data Inicial", "Ini", "Data Final", outcome));
    EXPECT_EQ(ini.text, "xx");
    EXPECT_TRUE(dialogs_.Dialogs().empty());
}

TEST_F(DateTest, OneDigitInTheLastYearPlacesIsAnInvalidPeriod) {
    Outcome outcome;
    // "202" takes its missing leading digit from 2024, giving 2202 with no notice. A gap inside
    // the year is not closed, so three digits remain and one notice is added.
    EXPECT_EQ(CompleteDate("05/03/202 ", outcome), "05/03/2202");
    EXPECT_TRUE(outcome.Notices().empty());
    EXPECT_EQ(CompleteDate("05/03/20 4", outcome), "05/03/204");
    ASSERT_EQ(outcome.Notices().size(), 1u);
    EXPECT_EQ(outcome.Notices()[0].kind, DialogKind::MessageBox);
    EXPECT_EQ(outcome.Notices()[0].text, "Período inválido.\r05/03/204");
    EXPECT_EQ(outcome.Notices()[0].title, "Alerta");
    EXPECT_EQ(outcome.Notices()[0].icon, DialogIcon::Warning);
    EXPECT_TRUE(dialogs_.Dialogs().empty());
}

TEST(Funcoes, DatabaseRoutines) {
    testsupport::TestDatabase shop;
    db::Connection c;
    c.Open(shop.Settings());
    // Helpers that take no connection argument, such as SetDatabaseContext, use this main
    // connection.
    SetMainConnection(&c);

    EXPECT_TRUE(TableExists(c, "filiais"));
    EXPECT_FALSE(TableExists(c, "NAO_EXISTE"));
    EXPECT_TRUE(FieldExists(c, "Filiais", "nomeempresa"));
    EXPECT_FALSE(FieldExists(c, "FILIAIS", "NADA"));
    // The procedure does not exist yet; it is created further down.
    EXPECT_FALSE(ProcedureExists("paltera_contexto", c));

    std::string value = "x";
    // With no matching row, the output value is cleared rather than left as "x".
    LookupValue("FILIAIS", "NOMEEMPRESA", c, value, "CODEMPRESA = '99'");
    EXPECT_EQ(value, "");
    LookupValue("FILIAIS", "CODEMPRESA", c, value, "");
    EXPECT_FALSE(value.empty());
    // An unknown table throws.
    EXPECT_THROW(LookupValue("NAO_EXISTE", "X", c, value, ""), std::runtime_error);

    EXPECT_TRUE(IsManagerUser(c, "MESTRE"));  // even without a row
    EXPECT_TRUE(IsManagerUser(c, "ADMIN"));
    // The user name is matched case-sensitively.
    EXPECT_FALSE(IsManagerUser(c, "mestre"));
    c.ExecuteUnparsed("UPDATE CADUSUA SET GERENTE = 'S' WHERE USUARIO = 'OPERADOR'");
    EXPECT_TRUE(IsManagerUser(c, "OPERADOR"));
    EXPECT_FALSE(IsManagerUser(c, "O'NEIL"));  // quoted safely

    // Shared descriptor: a second open with the same identifier is a no-op.
    OpenTransaction(c, 1);
    OpenTransaction(c, 1);
    c.ExecuteUnparsed("UPDATE EMPRESA SET EMPRESA = 'Z'");
    RollbackTransaction(c, 1);
    EXPECT_FALSE(c.InTransaction());
    CommitTransaction(c, 1);  // nothing open: nothing happens
    LookupValue("EMPRESA", "EMPRESA", c, value, "");
    EXPECT_NE(value, "Z");

    // Creating the table and the procedure makes ProcedureExists true and lets SetDatabaseContext
    // call the procedure through the main connection.
    c.ExecuteUnparsed("CREATE TABLE CONTEXTO (U VARCHAR(20), F VARCHAR(2), T VARCHAR(60))");
    c.ExecuteUnparsed("CREATE PROCEDURE PALTERA_CONTEXTO (U VARCHAR(20), F VARCHAR(2), T VARCHAR(60)) "
                      "AS BEGIN INSERT INTO CONTEXTO VALUES (:U, :F, :T); END");
    EXPECT_TRUE(ProcedureExists("paltera_contexto", c));
    // The apostrophe in the text reaches the table intact.
    SetDatabaseContext("MESTRE", "01", "Integração d'Oeste");
    LookupValue("CONTEXTO", "T", c, value, "U = 'MESTRE'");
    EXPECT_EQ(value, "Integração d'Oeste");

    db::Connection other;
    other.Open(shop.Settings());
    db::Query q(c);
    // BindConnection moves the query from c to other, so the count runs on the second connection.
    BindConnection({&q}, other);
    q.SetSql("SELECT COUNT(*) AS N FROM CONTEXTO");
    q.Open();
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 1);
    // Clears the main connection so that no later code uses c after it is destroyed.
    SetMainConnection(nullptr);
}

}  // namespace
