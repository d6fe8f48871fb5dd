/*
 * Drives the login check through the Harness against the shared shop database. It asserts what the
 * check shows, which globals and session values it sets, and what it asks the window to do. Each
 * test changes rows with Exec before opening a fresh Harness, because Open runs creation, timer
 * and activation, and those steps read the parameters. LoginTest's SetUp and TearDown reset the
 * session and the parameter singleton, and this fixture also clears the branch code and the
 * tax-integration flag. Expected messages are compared as Texts, which joins all recorded notices
 * with "|".
 */
#include "data/AnalyticsSettings.h"
#include "data/Globals.h"
#include "data/ParametrosBO.h"
#include "data/funcoes.h"
#include "login/EngineCheck.h"
#include "login/USessao.h"
#include "tests/data/SharedDatabase.h"
#include "tests/login/LoginHarness.h"

#include <gtest/gtest.h>

namespace {

using logintest::Harness;

class LoginCheck : public logintest::LoginTest {
protected:
    void SetUp() override {
        LoginTest::SetUp();
        // These globals outlive a test, so clearing them makes assertions on them reflect only the
        // current test's login.
        gCodFilial.clear();
        gIntegracaoTributaria = false;
    }
    // Builds the server's current date as DD/MM/YYYY with day and month zero-padded, the form the
    // date field holds; for example, 5 March 2024 gives 05/03/2024.
    std::string ServerDate() { return Scalar("SELECT LPAD(EXTRACT(DAY FROM CAST('TODAY' AS DATE)), 2, '0') || '/' || "
                                             "LPAD(EXTRACT(MONTH FROM CAST('TODAY' AS DATE)), 2, '0') || '/' || "
                                             "EXTRACT(YEAR FROM CAST('TODAY' AS DATE)) FROM RDB$DATABASE"); }
};

// OPERADOR gets branch 01 and today's date, both locked, as soon as the user field is left. Login
// types only into enabled fields, so the "02" and "01/01/2020" passed here are never written and
// the login keeps 01 and the server date.
TEST_F(LoginCheck, OperadorGetsItsBranchAndTheServersDateAndTheSession) {
    Harness h(Shared());
    ASSERT_TRUE(h.Open());
    EXPECT_EQ(h.check.Usuario.text, "");
    EXPECT_TRUE(h.check.CodEmpresa.visible);
    h.check.Usuario.text = "OPERADOR";
    ASSERT_TRUE(h.check.UsuarioExit2());
    EXPECT_EQ(h.check.CodEmpresa.text, "01");
    EXPECT_FALSE(h.check.CodEmpresa.enabled);
    EXPECT_FALSE(h.check.MostraEmpresa.enabled);
    EXPECT_EQ(h.check.DataMov.text, ServerDate());
    EXPECT_FALSE(h.check.DataMov.enabled);

    h.Login("OPERADOR", "1234", "02", "01/01/2020");
    ASSERT_TRUE(h.check.LoggedIn()) << h.Texts();
    EXPECT_EQ(h.Texts(), "");
    EXPECT_EQ(gUsuario, "OPERADOR");
    EXPECT_EQ(gCodFilial, "01");
    EXPECT_EQ(gDataMovimento, ServerDate());
    EXPECT_EQ(gUFFilial, "SC");
    // The window's refresh callback runs once per successful login, and the Harness counts it.
    EXPECT_EQ(h.refreshed, 1);
    EXPECT_EQ(h.check.Logins(), 1);
    auto& s = TSessao::getInstancia();
    EXPECT_EQ(s.getUsuarioLogado().Usuario, "OPERADOR");
    EXPECT_EQ(s.getFilialLogada().Codempresa, "01");
    EXPECT_EQ(s.getFilialLogada().Cidade->Cidade, "São José");
    EXPECT_EQ(s.getData().ToString(), ServerDate());
    EXPECT_EQ(s.getEmpresa(), "Comercial Boa Vista Ltda");
    // getFiliais is asserted non-null first, so a missing collection fails the test instead of
    // being dereferenced.
    ASSERT_TRUE(s.getFiliais());
    EXPECT_EQ(s.getFiliais()->Count(), 3u);
}

// MESTRE has both fields enabled, so Login types them: branch "2" ends as "02", and the typed date
// becomes the movement date in the global and in the session.
TEST_F(LoginCheck, MestreMayEditTheDateAndTheBranch) {
    Harness h(Shared());
    ASSERT_TRUE(h.Open());
    h.Login("MESTRE", "123", "2", "10/05/2024");
    ASSERT_TRUE(h.check.LoggedIn()) << h.Texts();
    EXPECT_EQ(gCodFilial, "02");
    EXPECT_EQ(gDataMovimento, "10/05/2024");
    EXPECT_EQ(TSessao::getInstancia().getData().ToString(), "10/05/2024");
}

TEST_F(LoginCheck, BranchAndDateChecks) {
    Harness h(Shared());
    ASSERT_TRUE(h.Open());
    h.check.Usuario.text = "MESTRE";
    ASSERT_TRUE(h.check.UsuarioExit2());
    struct BranchCase { const char *typed, *after, *notice; bool ok; };
    // Each case calls CodEmpresaExit2 directly. An unknown code (7, 9) or a blank is refused, the
    // field is cleared and focus goes back to the branch field, while 3 is accepted and padded to
    // 03.
    for (const BranchCase& c : {BranchCase{"7", "", "Código de filial inválido.", false},
                                BranchCase{"3", "03", "", true},
                                BranchCase{"9", "", "Código de filial inválido.", false},
                                BranchCase{"", "", "Filial não pode ficar em branco.", false}}) {
        // Cleared each round so that Texts holds only this case's message.
        h.notices.clear();
        h.check.CodEmpresa.text = c.typed;
        EXPECT_EQ(h.check.CodEmpresaExit2(), c.ok) << c.typed;
        EXPECT_EQ(h.check.CodEmpresa.text, c.after) << c.typed;
        EXPECT_EQ(h.Texts(), c.notice) << c.typed;
        if (!c.ok) {
            EXPECT_EQ(h.focused, "CodEmpresa");
        }
    }
    struct DateCase { const char *typed, *after, *notice; bool ok; };
    // An impossible date and a blank both leave the empty mask "  /  /    ". The two-digit year in
    // "29/02/24" widens to 2024, and a far-future date passes while refusing dates after the
    // server's is still off.
    for (const DateCase& c : {DateCase{"31/02/2024", "  /  /    ", "Data de movimento inválida!", false},
                              DateCase{"  /  /    ", "  /  /    ", "Data de movimento não pode ficar em branco!", false},
                              DateCase{"29/02/24  ", "29/02/2024", "", true},
                              DateCase{"01/01/2999", "01/01/2999", "", true}}) {
        h.notices.clear();
        h.check.DataMov.text = c.typed;
        EXPECT_EQ(h.check.DataMovExit2(), c.ok) << c.typed;
        EXPECT_EQ(h.check.DataMov.text, c.after) << c.typed;
        EXPECT_EQ(h.Texts(), c.notice) << c.typed;
    }
    // Dates after the server's are refused once the parameter asks for it.
    Exec("UPDATE PARACAD SET BLOQLOGINDATASUPSERV = 'S'");
    // A fresh Harness, so that activation reads the PARACAD row just changed.
    Harness locked(Shared());
    ASSERT_TRUE(locked.Open());
    // One day is added to TODAY on the server before day, month and year are split out, so month
    // and year ends roll over: 31/12 gives 01/01 of the next year.
    const std::string tomorrow = Scalar(
        "SELECT LPAD(EXTRACT(DAY FROM CAST('TODAY' AS DATE) + 1), 2, '0') || '/' || LPAD(EXTRACT(MONTH FROM CAST('TODAY' AS DATE) + 1), 2, "
        "'0') || '/' || EXTRACT(YEAR FROM CAST('TODAY' AS DATE) + 1) FROM RDB$DATABASE");
    locked.Login("MESTRE", "123", "01", tomorrow);
    EXPECT_FALSE(locked.check.LoggedIn());
    EXPECT_EQ(locked.Texts(), "Data de movimento não pode ser maior que a data do servidor.");
    // The refused date is replaced by the server date, and focus goes to the date field.
    EXPECT_EQ(locked.check.DataMov.text, ServerDate());
    EXPECT_EQ(locked.focused, "DataMov");
}

TEST_F(LoginCheck, WorkstationBranchAndNoActiveBranch) {
    // With ACESSOFILIALLOCAL set, both users find the workstation's branch 03 filled and locked at
    // opening, so the "02" passed to Login is never typed.
    Exec("UPDATE PARACAD SET ACESSOFILIALLOCAL = 1, FILIALLOCAL = '03'");
    for (const char* user : {"MESTRE", "OPERADOR"}) {
        Harness h(Shared());
        ASSERT_TRUE(h.Open());
        EXPECT_EQ(h.check.CodEmpresa.text, "03");
        EXPECT_FALSE(h.check.CodEmpresa.enabled);
        h.Login(user, user == std::string("MESTRE") ? "123" : "1234", "02");
        ASSERT_TRUE(h.check.LoggedIn()) << h.Texts();
        EXPECT_EQ(gCodFilial, "03") << user;
        EXPECT_FALSE(h.check.CodEmpresa.enabled);
    }
    Exec("UPDATE PARACAD SET ACESSOFILIALLOCAL = 0");
    // With every branch inactive, the branch controls are hidden and the code is "00"; the login
    // still succeeds, and gUFFilial stays empty.
    Exec("UPDATE FILIAIS SET FILIALATIVA = 'N'");
    Harness h(Shared());
    ASSERT_TRUE(h.Open());
    EXPECT_FALSE(h.check.CodEmpresa.visible);
    EXPECT_FALSE(h.check.LbFilial.visible);
    EXPECT_FALSE(h.check.MostraEmpresa.visible);
    EXPECT_EQ(h.check.CodEmpresa.text, "00");
    h.Login("MESTRE", "123");
    ASSERT_TRUE(h.check.LoggedIn()) << h.Texts();
    EXPECT_EQ(gCodFilial, "00");
    EXPECT_EQ(gUFFilial, "");
}

// Failures accumulate across logins of one LoginLogic, and a successful login between them does
// not reset the count. The wrong password for OPERADOR is failure 1 and the deactivated ANTIGO is
// failure 2, while NINGUEM and the empty name are refused by the user check and not counted.
TEST_F(LoginCheck, FailuresAreCountedOverTheWholeRun) {
    Harness h(Shared());
    ASSERT_TRUE(h.Open());
    h.Login("OPERADOR", "999");
    EXPECT_EQ(h.Texts(), "Senha inválida!");
    EXPECT_EQ(h.check.Senha.text, "");
    EXPECT_EQ(h.focused, "Senha");
    h.notices.clear();
    h.check.FormActivate();  // the dialog closed
    EXPECT_EQ(h.check.Usuario.text, "");
    // The deactivated user's attempt gives one information notice and clears the user field.
    h.Login("ANTIGO", "1111");
    ASSERT_EQ(h.notices.size(), 1u);
    EXPECT_EQ(h.notices[0].text, "Usuário desativado!");
    EXPECT_EQ(h.notices[0].title, "Informação! ");
    EXPECT_EQ(h.check.Usuario.text, "");
    // Names the user check refuses are not failures.
    h.Login("NINGUEM", "1");
    h.Login("", "1");
    EXPECT_EQ(h.check.Failures(), 2);
    h.Login("MESTRE", "123", "01");
    ASSERT_TRUE(h.check.LoggedIn());
    h.Login("MESTRE", "1");
    h.Login("MESTRE", "2");
    // Two wrong MESTRE passwords bring the count to four and leave the program running; the fifth
    // ends it once through encerra, with the no-permission message.
    EXPECT_EQ(h.encerra, 0);
    h.notices.clear();
    h.Login("MESTRE", "3");
    EXPECT_EQ(h.check.Failures(), 5);
    EXPECT_EQ(h.encerra, 1);
    EXPECT_EQ(h.Texts(), "Você não tem permissão para usar o sistema!");
}

// Each unreadable stored SENHA yields exactly one Error notice naming its cause. Each also keeps
// OK enabled and leaves the user logged out, and across all cases Failures stays 0.
TEST_F(LoginCheck, AStoredPasswordThatCannotBeDecodedIsAnErrorNotAFailure) {
    // Each cause is named; the stored code never appears.
    const struct {
        const char* stored;  // nullptr: NULL
        const char* cause;
    } cases[] = {
        {nullptr, "está nula (sem valor)"},
        {"", "está em branco"},
        {"   ", "está em branco"},
        {"03203203X032052051050049", "não é um valor inteiro válido"},
        {"032032032052051", "está incompleta: tem menos de 24 dígitos"},
        {"032032032032999051050049", "tem um código de caractere acima de 255"},
    };
    Harness h(Shared());
    ASSERT_TRUE(h.Open());
    for (const auto& c : cases) {
        // The NULL case needs its own statement, since a null pointer cannot be quoted into the
        // SQL text.
        Exec(c.stored ? "UPDATE CADUSUA SET SENHA = '" + std::string(c.stored) + "' WHERE USUARIO = 'OPERADOR'"
                      : std::string("UPDATE CADUSUA SET SENHA = NULL WHERE USUARIO = 'OPERADOR'"));
        h.notices.clear();
        h.Login("OPERADOR", "1234", "01");
        ASSERT_EQ(h.notices.size(), 1u) << c.cause;
        EXPECT_EQ(h.notices[0].kind, DialogKind::Error);
        EXPECT_EQ(h.notices[0].text, std::string("A senha gravada do usuário \"OPERADOR\" ") + c.cause + ".");
        EXPECT_TRUE(h.check.BtOk.enabled);
        EXPECT_FALSE(h.check.LoggedIn());
    }
    EXPECT_EQ(h.check.Failures(), 0);
}

// A CR or tab after a typed name is dropped as around the password; a name that no CADUSUA row
// can hold (too wide, or a character the database's encoding lacks) is an unknown user.
TEST_F(LoginCheck, TypedUserNamesAreTrimmedAndNamesNoRowCanHoldAreUnknown) {
    // Each trimmed name logs in through its own Harness. The parameter singleton and the session
    // are reset after each login, so the next one starts as it would after SetUp.
    for (const char* user : {"OPERADOR\t", "OPERADOR\r", " OPERADOR \r\n"}) {
        Harness h(Shared());
        ASSERT_TRUE(h.Open());
        h.Login(user, "1234", "01");
        EXPECT_TRUE(h.check.LoggedIn()) << h.Texts();
        TParametrosBO::DestroyInstancia();
        TSessao::ResetForTests();
    }
    // A 1000-character name and one carrying bytes outside the database encoding are refused by
    // UsuarioExit2 before any statement runs, as the unchanged StatementCount shows, with the
    // unknown-user message.
    for (const std::string& user : {std::string(1000, 'A'), std::string("OPERADOR\xe7\x94\xa8")}) {
        Harness h(Shared());
        ASSERT_TRUE(h.Open());
        const auto before = Shared().StatementCount();
        h.check.Usuario.text = user;
        EXPECT_FALSE(h.check.UsuarioExit2());
        EXPECT_EQ(Shared().StatementCount(), before);
        EXPECT_EQ(h.Texts(), "Usuário inválido.");
    }
}

TEST_F(LoginCheck, MvGeralTriggers) {
    // With one of the four MVGERAL triggers inactive, activation fails with kTriggers and ends the
    // program once. With all four dropped, Open succeeds and nothing ends.
    Exec("ALTER TRIGGER MVGERAL_AI0 INACTIVE");
    Harness h(Shared());
    EXPECT_FALSE(h.Open());
    EXPECT_EQ(h.Texts(), LoginLogic::kTriggers);
    EXPECT_EQ(h.encerra, 1);
    for (const char* t : {"MVGERAL_AD0", "MVGERAL_AI0", "MVGERAL_AU0", "MVGERAL_BI0"})
        Exec(std::string("DROP TRIGGER ") + t);
    Harness none(Shared());
    EXPECT_TRUE(none.Open());
    EXPECT_EQ(none.encerra, 0);
}

TEST_F(LoginCheck, GuardedBlockFailures) {
    // Without ACESSOMODULO, a step inside the guarded block throws. The first notice starts with
    // kProblemas and carries the update advice, the login does not stand, and StepFailed is set;
    // after the table is recreated and the window reactivated, StepFailed clears and OPERADOR logs
    // in.
    Exec("DROP TABLE ACESSOMODULO");
    Harness h(Shared());
    ASSERT_TRUE(h.Open());
    h.Login("OPERADOR", "1234");
    EXPECT_FALSE(h.check.LoggedIn());
    ASSERT_FALSE(h.notices.empty());
    EXPECT_EQ(h.notices[0].text.rfind(std::string(LoginLogic::kProblemas), 0), 0u) << h.Texts();
    EXPECT_NE(h.notices[0].text.find("\rAtualizar a base de dados pode solucionar o problema."), std::string::npos);
    EXPECT_TRUE(h.check.StepFailed());
    Exec("CREATE TABLE ACESSOMODULO (SISTEMAC VARCHAR(5) NOT NULL, USUARIO VARCHAR(10) NOT NULL, TIPOACESSO INTEGER)");
    h.notices.clear();
    h.check.FormActivate();
    h.Login("OPERADOR", "1234");
    EXPECT_TRUE(h.check.LoggedIn()) << h.Texts();
    EXPECT_FALSE(h.check.StepFailed());

    // After the window's step that ends it with OK: the same message, and the login stands.
    Harness late(Shared());
    // The refresh step throws after the login has been taken, so the text is kProblemas, the
    // exception message, "\r" and kAtualizarBase, yet LoggedIn and Logins stay as after a success.
    late.onRefresh = [] { throw std::runtime_error("Falha ao definir a coleção de filial."); };
    ASSERT_TRUE(late.Open());
    late.Login("MESTRE", "123", "01");
    EXPECT_TRUE(late.check.LoggedIn());
    EXPECT_EQ(late.Texts(), std::string(LoginLogic::kProblemas) + "Falha ao definir a coleção de filial.\r" +
                                LoginLogic::kAtualizarBase);
    EXPECT_EQ(late.check.Logins(), 1);
}

TEST_F(LoginCheck, AnErrorBeforeTheGuardedBlockKeepsTheWindow) {
    // Without PARADIV, the failure comes before the guarded block: one plain Error notice, OK
    // re-enabled and the program not ended.
    Exec("DROP TABLE PARADIV");
    Harness h(Shared());
    ASSERT_TRUE(h.Open());
    h.Login("MESTRE", "123", "01");
    ASSERT_EQ(h.notices.size(), 1u);
    EXPECT_EQ(h.notices[0].kind, DialogKind::Error);
    EXPECT_FALSE(h.check.LoggedIn());
    EXPECT_TRUE(h.check.BtOk.enabled);
    EXPECT_EQ(h.encerra, 0);
}

TEST_F(LoginCheck, UpdateLock) {
    // ATUALIZANDO_BD is set to 1 with machine CAIXA01. OPERADOR sees the update-in-progress
    // message naming that machine, terminate is called once and the flag stays 1; ADMIN then logs
    // in without termination, and the flag reads 0 afterwards.
    auto& p = TParametrosBO::getInstancia(&Shared());
    p.SaveParameter("ATUALIZANDO_BD", "I", nullptr, "1");
    p.SaveParameter("MAQUINA_ATLZ_BD", "S", nullptr, "CAIXA01");
    Harness h(Shared());
    ASSERT_TRUE(h.Open());
    h.Login("OPERADOR", "1234");
    EXPECT_EQ(h.Texts(),
              "Existe um processo de atualização de base de dados em andamento sendo realizado pela máquina "
              "\"CAIXA01\".\rPor segurança, o acesso ao sistema não é permitido durante o processo.\rAguarde um "
              "momento e tente novamente.");
    EXPECT_EQ(h.terminate, 1);
    EXPECT_TRUE(h.check.Encerrado());
    EXPECT_EQ(Scalar("SELECT CAMPOINTEGER FROM PARADIV WHERE ID_DESCRICAO = 'ATUALIZANDO_BD'"), "1");

    Harness admin(Shared());
    ASSERT_TRUE(admin.Open());
    admin.Login("ADMIN", "ADM123", "01");
    EXPECT_TRUE(admin.check.LoggedIn()) << admin.Texts();
    EXPECT_EQ(admin.terminate, 0);
    EXPECT_EQ(Scalar("SELECT CAMPOINTEGER FROM PARADIV WHERE ID_DESCRICAO = 'ATUALIZANDO_BD'"), "0");
}

// Image1Click checks the fields before a password change. ADMIN with password X returns false with
// no notice and focuses the user field, and a wrong password shows the usual message and focuses
// the password field. Neither counts a failure, and the right password returns true.
TEST_F(LoginCheck, PasswordChangeEntry) {
    Harness h(Shared());
    ASSERT_TRUE(h.Open());
    h.check.Usuario.text = "ADMIN";
    h.check.Senha.text = "X";
    h.focused.clear();
    EXPECT_FALSE(h.check.Image1Click());
    EXPECT_EQ(h.focused, "Usuario");
    EXPECT_EQ(h.Texts(), "");
    h.check.Usuario.text = "OPERADOR";
    h.check.Senha.text = "999";
    EXPECT_FALSE(h.check.Image1Click());
    EXPECT_EQ(h.Texts(), "Senha inválida!");
    EXPECT_EQ(h.focused, "Senha");
    EXPECT_EQ(h.check.Failures(), 0);
    h.check.Senha.text = "1234";
    EXPECT_TRUE(h.check.Image1Click());
}

TEST_F(LoginCheck, ContextProcedureAnalyticsAndTaxIntegration) {
    // PALTERA_CONTEXTO is replaced by one that records its arguments in CTX. This shows that the
    // login passes user, branch and the text returned by the Harness's callback.
    Exec("CREATE TABLE CTX (U VARCHAR(10), F VARCHAR(2), T VARCHAR(60))");
    Exec("CREATE PROCEDURE PALTERA_CONTEXTO (U VARCHAR(10), F VARCHAR(2), T VARCHAR(60)) AS BEGIN "
         "INSERT INTO CTX VALUES (:U, :F, :T); END");
    Exec("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('ZELHUBAPIDATAANALYTICS_URL', 'S', "
         "'https://analytics.example/api')");
    Exec("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('INTEGRACAO_TRIBUTARIA', 'S', 'S')");
    Harness h(Shared());
    ASSERT_TRUE(h.Open());
    h.Login("MESTRE", "123", "02");
    ASSERT_TRUE(h.check.LoggedIn()) << h.Texts();
    EXPECT_EQ(Scalar("SELECT U || '|' || F || '|' || T FROM CTX"), "MESTRE|02|Integração Offline");
    EXPECT_EQ(AnalyticsSettings().url, "https://analytics.example/api");
    EXPECT_TRUE(gIntegracaoTributaria);

    struct Case { const char *s; int i; bool on; };
    // INTEGRACAO_TRIBUTARIA is on with CAMPOSTRING S, and also with N when CAMPOINTEGER is 1; N
    // with 0 and an empty string with 0 are off.
    for (const Case& c : {Case{"N", 1, true}, Case{"N", 0, false}, Case{"", 0, false}}) {
        Exec(std::string("UPDATE PARADIV SET CAMPOSTRING = '") + c.s + "', CAMPOINTEGER = " + std::to_string(c.i) +
             " WHERE ID_DESCRICAO = 'INTEGRACAO_TRIBUTARIA'");
        // Reactivating starts the dialog again before each repeated login, as after the dialog has
        // closed.
        h.check.FormActivate();
        h.Login("MESTRE", "123", "02");
        EXPECT_EQ(gIntegracaoTributaria, c.on) << c.s << c.i;
    }
}

}  // namespace
