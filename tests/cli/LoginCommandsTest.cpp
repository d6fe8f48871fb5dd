/*
 * Checks the login and engine commands on a shared shop database, often against the login window's
 * own logic. The table test runs each case twice: first through the command with the password on
 * standard input, then through logintest::Harness on the connection TConexao holds. Both paths
 * must accept or refuse alike, with the same first message. The other tests run the command alone
 * to cover the server date, how a password may be given, informational versus failing start-up
 * steps, the trigger and update locks, the pause and log line of a refused login, version
 * recording, and the engine check.
 */
#include "cli/Cli.h"
#include "tests/cli/CliLoginFixture.h"
#include "data/CaminhoIni.h"
#include "data/Globals.h"
#include "data/ParametrosBO.h"
#include "data/UConexao.h"
#include "data/funcoes.h"
#include "login/EngineCheck.h"
#include "login/USessao.h"
#include "tests/login/LoginHarness.h"
#include "tests/data/SharedDatabase.h"

#include "tests/cli/ProgramRun.h"
#include "platform/TextCodec.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <filesystem>

namespace {

using CliLogin = clitest::LoginCliTest;

// One row serves both paths. A nullptr branch or date leaves that option off the command line and
// passes nullopt to the harness.
struct Case {
    const char *user, *password, *branch, *date;
    int status;
    const char* firstMessage;  // first line on standard error, empty for none
    const char* filial;        // FILIAL line when the login was accepted
};

// The command and the window's logic on the same inputs.
TEST_F(CliLogin, AgreesWithTheWindowOnASharedTable) {
    // Branches are accepted loosely: 2 is taken as 02. The FILIAL line need not follow the
    // request, since OPERADOR asks for 02 and gets 01.
    const Case cases[] = {
        {"operador", "1234", "02", "01/01/2020", 0, "", "01\tLoja Centro - São José"},
        {"MESTRE", "123", "2", "10/05/2024", 0, "", "02\tLoja Trindade - Florianópolis"},
        {"MESTRE", "123", "9", nullptr, 1, "Código de filial inválido.", nullptr},
        {"MESTRE", "123", "01", "31/02/2024", 1, "Data de movimento inválida!", nullptr},
        {"OPERADOR", "999", nullptr, nullptr, 1, "Senha inválida!", nullptr},
        {"ANTIGO", "1111", nullptr, nullptr, 1, "Usuário desativado!", nullptr},
        {"NINGUEM", "1", nullptr, nullptr, 1, "Usuário inválido.", nullptr},
    };
    for (const auto& c : cases) {
        // --password - makes the command read the password from standard input, which is given
        // here with a trailing newline.
        std::vector<std::string> args{"login", "--user", c.user, "--password", "-"};
        if (c.branch) args.insert(args.end(), {"--branch", c.branch});
        if (c.date) args.insert(args.end(), {"--date", c.date});
        const auto r = Run(args, std::string(c.password) + "\n");
        EXPECT_EQ(r.status, c.status) << c.user << r.err;
        // When standard error is empty, find returns npos and substr keeps the whole empty string,
        // which matches an empty firstMessage.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.firstMessage) << c.user;
        if (c.filial) {
            EXPECT_NE(r.out.find(std::string("FILIAL\t") + c.filial + "\n"), std::string::npos) << r.out;
            // USUARIO opens the output. A lower-case user such as operador is printed upper-cased,
            // which is why the second form is accepted.
            EXPECT_EQ(r.out.rfind(std::string("USUARIO\t") + c.user, 0) == 0 ||
                          r.out.rfind("USUARIO\tOPERADOR", 0) == 0,
                      true);
            EXPECT_NE(r.out.find("EMPRESA\tComercial Boa Vista Ltda\n"), std::string::npos);
        } else {
            EXPECT_EQ(r.out, "");
        }

        // The harness works on the connection the command used, and SetMainConnection points the
        // global code at it, so both paths read the same database state.
        logintest::Harness h(TConexao::getInstancia().GetConnection());
        SetMainConnection(&TConexao::getInstancia().GetConnection());
        ASSERT_TRUE(h.Open());
        std::string user = c.user;
        // The harness gets the user upper-cased, the same name the command prints.
        std::transform(user.begin(), user.end(), user.begin(), ::toupper);
        h.Login(user, c.password, c.branch ? std::optional<std::string>(c.branch) : std::nullopt,
                c.date ? std::optional<std::string>(c.date) : std::nullopt);
        EXPECT_EQ(h.check.LoggedIn(), c.status == 0) << c.user;
        EXPECT_EQ(h.notices.empty() ? std::string() : h.notices[0].text, c.firstMessage) << c.user;
        if (c.filial) {
            // gCodFilial followed by a tab must equal the first three characters of the expected
            // FILIAL text. For "02\tLoja Trindade" those are 02 and a tab.
            EXPECT_EQ(gCodFilial + "\t", std::string(c.filial).substr(0, 3));
        }
        // Both singletons hold state from this login. They are reset so the next case starts with
        // neither this login's parameters nor its session.
        TParametrosBO::DestroyInstancia();
        TSessao::ResetForTests();
    }
}

TEST_F(CliLogin, DateOfTheServerForUsersWhoMayNotChangeIt) {
    const auto r = Run({"login", "--user", "OPERADOR", "--password", "-", "--date", "01/01/2020"}, "1234\n");
    ASSERT_EQ(r.status, cli::kOk) << r.err;
    // The requested date is not printed back. A DATA line still appears, with some other date.
    EXPECT_EQ(r.out.find("DATA\t01/01/2020"), std::string::npos);
    EXPECT_NE(r.out.find("DATA\t"), std::string::npos);
}

TEST_F(CliLogin, SecretsNeverOnlyOnTheCommandLine) {
    // No password and no terminal: refused as wrong usage.
    const auto r = Run({"login", "--user", "MESTRE"});
    // With no password option and no terminal, the refusal is a usage error that points to
    // --password -. A password given on the command line itself is still accepted.
    EXPECT_EQ(r.status, cli::kUsage);
    EXPECT_NE(r.err.find("--password -"), std::string::npos);
    EXPECT_EQ(Run({"login", "--user", "MESTRE", "--password", "123", "--branch", "01"}).status, cli::kOk);
}

TEST_F(CliLogin, InformationLetsTheLoginGoOnAndAFailedStepFailsTheCommand) {
    Exec("UPDATE FILIAIS SET CGC = NULL WHERE CODEMPRESA = '01'");
    auto r = Run({"login", "--user", "OPERADOR", "--password", "-"}, "1234\n");
    // A missing CGC produces only an informational line on standard error, and the login succeeds.
    EXPECT_EQ(r.status, cli::kOk);
    EXPECT_EQ(r.err, "Atualize o cadastro da filial.\n");

    Exec("DROP TABLE ACESSOMODULO");
    r = Run({"login", "--user", "OPERADOR", "--password", "-"}, "1234\n");
    // Without ACESSOMODULO a start-up step fails and so does the command. The USUARIO line has
    // already been written to standard output by then.
    EXPECT_EQ(r.status, cli::kFailed);
    EXPECT_EQ(r.err.rfind("Foram identificados problemas ao iniciar o sistema.\nProblema: ", 0), 0u) << r.err;
    EXPECT_NE(r.out.find("USUARIO\tOPERADOR\n"), std::string::npos);
}

TEST_F(CliLogin, TheLockAndTheTriggersEndTheLogin) {
    // An inactive MVGERAL_BI0 fails the login with a warning. The trigger is made active again
    // before the update flag is tried.
    Exec("ALTER TRIGGER MVGERAL_BI0 INACTIVE");
    auto r = Run({"login", "--user", "MESTRE", "--password", "-"}, "123\n");
    EXPECT_EQ(r.status, cli::kFailed);
    EXPECT_EQ(r.err.rfind("Atenção!!! Os triggers da MvGeral estão desativados", 0), 0u) << r.err;
    Exec("ALTER TRIGGER MVGERAL_BI0 ACTIVE");
    // With the ATUALIZANDO_BD flag set, MESTRE is refused while ADMIN still logs in.
    Exec("UPDATE PARADIV SET CAMPOINTEGER = 1 WHERE ID_DESCRICAO = 'ATUALIZANDO_BD'");
    r = Run({"login", "--user", "MESTRE", "--password", "-", "--branch", "01"}, "123\n");
    EXPECT_EQ(r.status, cli::kFailed);
    EXPECT_EQ(r.err.rfind("Existe um processo de atualização", 0), 0u) << r.err;
    r = Run({"login", "--user", "ADMIN", "--password", "-", "--branch", "1"}, "ADM123\n");
    EXPECT_EQ(r.status, cli::kOk) << r.err;
}

// Each refused login costs about two seconds and leaves a line in the program's log with the
// user, the workstation and the time; never the password. The program runs as a process of its
// own, so its log is the one of its program folder.
TEST_F(CliLogin, ARefusedLoginAnswersAfterAPauseAndIsLogged) {
    const auto start = std::chrono::steady_clock::now();
    // Runs as a process of its own so the pause and the log file are the real program's. The user
    // name ends in a tab, which is not kept: the log line names OPERADOR.
    const auto r = clitest::RunProgram({"--dir", shop.Folder().string(), "login", "--user", "operador\t", "--password",
                                        "-"},
                                       "ERRADA77\n");
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.status, cli::kFailed);
    EXPECT_EQ(r.err, "Senha inválida!\n");
    // The check allows 1.9 seconds, a margin below the pause of about two seconds.
    EXPECT_GE(waited, std::chrono::milliseconds(1900));

    std::string text;
    // Log files are written in Windows-1252 and converted to UTF-8 so that the accented expected
    // text can match.
    for (const auto& f : std::filesystem::directory_iterator(shop.Folder() / "log"))
        if (f.path().extension() == ".txt") text += platform::Win1252ToUtf8(clitest::ReadAll(f.path()));
    const std::string line = "Login recusado: usuário \"OPERADOR\", estação \"" + LocalComputerName() + "\", em ";
    EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_EQ(text.find("ERRADA77"), std::string::npos);

    // A CR after the name is no part of it, as after the password.
    EXPECT_EQ(Run({"login", "--user", "operador\r", "--password", "-"}, "1234\r\n").status, cli::kOk);
}

// As the window's OK: the version is recorded for every user but ADMIN.
TEST_F(CliLogin, AnAcceptedLoginRecordsTheVersionExceptForAdmin) {
    // Emptying VERSAO_SISTEMA first means any row found afterwards was written by these logins.
    Exec("DELETE FROM VERSAO_SISTEMA");
    auto r = Run({"login", "--user", "ADMIN", "--password", "-", "--branch", "1"}, "ADM123\n");
    ASSERT_EQ(r.status, cli::kOk) << r.err;
    // ADMIN leaves the table empty. OPERADOR then writes one row with this machine's name, system
    // INT and the version.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM VERSAO_SISTEMA"), "0");
    r = Run({"login", "--user", "OPERADOR", "--password", "-"}, "1234\n");
    ASSERT_EQ(r.status, cli::kOk) << r.err;
    EXPECT_EQ(Scalar("SELECT TRIM(MAQUINA) || '|' || TRIM(SISTEMA) || '|' || TRIM(VERSAO) FROM VERSAO_SISTEMA"),
              LocalComputerName() + "|INT|v.29.05vi0");
}

TEST_F(CliLogin, EngineCommand) {
    auto r = Run({"engine"});
    EXPECT_EQ(r.status, cli::kOk) << r.err;
    EXPECT_NE(r.out.find("SERVIDOR\t3.0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nODS\t12.0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nLOCAL\t3.0.11.33637\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");

    // With an empty local engine version, engine fails. Its error is kEngineA with its first CR
    // turned into a newline, plus a final newline, and LOCAL prints empty.
    SetVersaoFirebirdLocalForTests("");
    r = Run({"engine"});
    EXPECT_EQ(r.status, cli::kFailed);
    EXPECT_EQ(r.err, std::string(kEngineA).replace(std::string(kEngineA).find('\r'), 1, "\n") + "\n");
    EXPECT_NE(r.out.find("LOCAL\t\n"), std::string::npos);
    // The login refuses on the same engines.
    r = Run({"login", "--user", "MESTRE", "--password", "-"}, "123\n");
    EXPECT_EQ(r.status, cli::kFailed);
    EXPECT_EQ(r.err.rfind("O Firebird instalado neste computador", 0), 0u);
}

}  // namespace
