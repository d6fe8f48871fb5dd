/*
 * Runs the fiscal-alert, offline status and mail send commands against the shared test database.
 * Each test sets up rows or files, runs the program with Run, and checks status and both outputs.
 * The mail test needs a local SMTP server and is skipped when none starts.
 */
#include "tests/cli/CliRun.h"
#include "tests/data/SharedDatabase.h"
#include "tests/mail/MailTestSupport.h"
#include "tests/support/SmtpServer.h"
#include "platform/Today.h"

#include <gtest/gtest.h>

namespace {

using testsupport::SmtpServer;

class SenderAlertCommands : public testsupport::SharedDatabaseTest {
protected:
    void TearDown() override {
        platform::SetToday(std::nullopt);
        SharedDatabaseTest::TearDown();
    }
    clitest::Result Run(std::vector<std::string> args, const std::string& input = {}) {
        return clitest::RunCliIn(shop.Folder(), std::move(args), input);
    }
};

TEST_F(SenderAlertCommands, FiscalAlertPrintsTheDueMonth) {
    // The alert for branch 01 starts on day 10, counting from 01/2020, with MESTRE as its only
    // user.
    Exec("INSERT INTO CONFIGURAALERTAFISCAL (ID, CODEMPRESA, ATIVO, ALERTASINTEGRA, DIAINICIOALERTA, "
         "MESANOINICIOALERTA) VALUES (1, '01', 1, 1, 10, '01/2020')");
    Exec("INSERT INTO USUARIOALERTAFISCAL (ID, ID_CONFIGURAALERTAFISCAL, USUARIO) VALUES (1, 1, 'MESTRE')");
    // Before day 10 the due month is two months back: 05/03/2026 gives 01/2026. From day 10 on it
    // is the previous month: 15/03/2026 gives 02/2026. A user not listed gets nothing, and 31/02
    // is bad use.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
    } cases[] = {
        {{"--user", "mestre", "--today", "05/03/2026"}, 0, "ALERTA\t01/2026\tJaneiro\n"},
        {{"--user", "MESTRE", "--today", "15/03/2026"}, 0, "ALERTA\t02/2026\tFevereiro\n"},
        {{"--user", "OPERADOR", "--today", "15/03/2026"}, 0, ""},
        {{"--user", "MESTRE", "--today", "31/02/2026"}, 2, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"fiscal-alert", "--branch", "01"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = Run(args);
        SCOPED_TRACE(c.args[1] + " " + c.args[3] + ": " + r.err);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        // The reminder's text, its line breaks as a terminal shows them.
        if (!c.out.empty()) {
            // substr(15, size-16) takes the month name. In ALERTA\t01/2026\tJaneiro\n, 23
            // characters, it skips the 15 before the name and drops the final newline, which
            // leaves Janeiro.
            EXPECT_EQ(r.err, "ALERTA DE GERAÇÃO DO ARQUIVO SINTEGRA\n\nO arquivo do Sintegra referente ao mês \"" +
                                 c.out.substr(15, c.out.size() - 16) +
                                 "\" deve ser gerado.\nUtilize a rotina de geração do Sintegra dos módulos Livros, \n"
                                 "Sintegra ou Retaguarda ECF para efetuar a geração do arquivo.\n");
        } else if (c.status == 0) {
            EXPECT_EQ(r.err, "");
        }
    }
    // A month of xx makes the start date 10/xx/2020, built from the day and the month-year, and
    // the program refuses it with status 1.
    Exec("UPDATE CONFIGURAALERTAFISCAL SET MESANOINICIOALERTA = 'xx/2020'");
    const auto bad = Run({"fiscal-alert", "--branch", "01", "--user", "MESTRE", "--today", "15/03/2026"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("'10/xx/2020' não é uma data válida"), std::string::npos) << bad.err;
}

TEST_F(SenderAlertCommands, OfflineStatusAnswersEachCheck) {
    auto none = Run({"offline", "status"});  // no PARAWEB: the server check fails, nothing half-printed
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_NE(none.err.find("PARAWEB"), std::string::npos) << none.err;
    Exec("CREATE TABLE PARAWEB (CLIENTESERVIDOR VARCHAR(8), UTILIZAINTEGWEBSERVICE VARCHAR(1))");
    Exec("INSERT INTO PARAWEB (CLIENTESERVIDOR, UTILIZAINTEGWEBSERVICE) VALUES ('SERVIDOR', 'N')");
    // With UTILIZAINTEGWEBSERVICE set to N and the role SERVIDOR, offline integration and server
    // are both S. --machine 01 adds the MAQUINA_CADASTRADA line.
    auto r = Run({"offline", "status", "--machine", "01"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "INTEGRACAO_OFFLINE\tS\nSERVIDOR_OFFLINE\tS\nCADASTRO_CENTRALIZADO\tN\nMAQUINA_CADASTRADA\tS\n");
    Exec("UPDATE PARAWEB SET UTILIZAINTEGWEBSERVICE = 'S', CLIENTESERVIDOR = 'CLIENTE'");
    r = Run({"offline", "status"});
    // Turning the web service on and setting the role to CLIENTE makes both N, and without
    // --machine no machine line is printed.
    EXPECT_EQ(r.out, "INTEGRACAO_OFFLINE\tN\nSERVIDOR_OFFLINE\tN\nCADASTRO_CENTRALIZADO\tN\n");
}

TEST_F(SenderAlertCommands, MailSendReportsWhetherTheMessageWent) {
    std::string why;
    auto server = SmtpServer::Start({}, &why);
    if (!server) GTEST_SKIP() << why;
    // The SMTP port goes into the shared database and the rest into ConfigMail.ini, with SSL=N.
    mailtest::SetPort(Shared(), server->Port());
    mailtest::WriteFile(shop.Folder() / "ConfigMail.ini",
                        "[Email]\r\nServidor_smtp=127.0.0.1\r\nDe=loja@boavista.com.br\r\nUsuario=\r\nSSL=N\r\n");
    // The body comes from standard input and arrives unchanged as the message's first part.
    auto r = Run({"mail", "send", "--to", "contador@escritorio.com.br", "--subject", "Teste", "--plain"},
                 "Olá, contador.\n");
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(server->Messages().size(), 1u);
    EXPECT_EQ(server->Messages()[0].parts.at(0).text, "Olá, contador.\n");

    // With SSL=S against the same server, the send fails with status 1 and no second message
    // arrives.
    mailtest::WriteFile(shop.Folder() / "ConfigMail.ini",
                        "[Email]\r\nServidor_smtp=127.0.0.1\r\nDe=loja@boavista.com.br\r\nUsuario=\r\nSSL=S\r\n");
    r = Run({"mail", "send", "--to", "contador@escritorio.com.br", "--subject", "Teste", "--plain"}, "x");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Erro ao enviar e-mail. Motivo:"), std::string::npos) << r.err;
    EXPECT_EQ(server->Messages().size(), 1u);
}

}  // namespace
