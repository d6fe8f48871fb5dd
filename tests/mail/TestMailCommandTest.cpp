/*
 * Tests the command-line "test-mail" command against a local SMTP server started for the test, and
 * skips the test when that server cannot start. Each test gets a fresh database. SetUp writes its
 * settings file and upgrades it through the same cli::Run entry point the test drives. Run points
 * every call at that database's folder and captures the exit status and both output streams. Store
 * replaces the PARAWEB settings row before each run, so each step sees only the values it just
 * wrote.
 */
#include "cli/Cli.h"
#include "data/CaminhoIni.h"
#include "db/Query.h"
#include "tests/support/SmtpServer.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using testsupport::SmtpServer;

struct Result {
    int status;
    std::string out, err;
};

class TestMailCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings file must exist before the upgrade runs, and an ASSERT here stops the test
        // before any step uses a half-built database.
        ASSERT_TRUE(CaminhoIni::Save(shop.File().string(), "SYSDBA", "").written);
        const auto r = Run({"upgrade"});
        ASSERT_EQ(r.status, cli::kOk) << r.err;
    }
    Result Run(std::vector<std::string> args) {
        // Every call works on this test's own folder, so callers pass only the command and its
        // options.
        args.insert(args.begin(), {"--dir", shop.Folder().string()});
        std::ostringstream out, err;
        const int status = cli::Run(args, out, err);
        return {status, out.str(), err.str()};
    }
    // The stored settings: the client's account on a plain server without login.
    void Store(const std::string& clientAddresses, int port, int sendToSupport, const std::string& support) {
        db::Connection c;
        c.Open(shop.Settings());
        db::Query q(c);
        // Deleting first leaves exactly one PARAWEB row, so the command reads the values just
        // stored and not those of an earlier step.
        q.SetSql("DELETE FROM PARAWEB");
        q.ExecSql();
        q.SetSql("INSERT INTO PARAWEB (CODEMPRESALOCAL, EMAILERROCLIENTE, ENVIAEMAILSUPORTE, EMAILERRO, USUARIOEMAIL, "
                 "SENHAEMAIL, HOSTEMAIL, REMETENTE, USASSL, PORTAEMAIL) "
                 "VALUES ('01', :CLIENTE, :ENVIA, :SUPORTE, '', '', '127.0.0.1', 'loja@boavista.com.br', 0, :PORTA)");
        q.ParamByName("CLIENTE").SetString(clientAddresses);
        q.ParamByName("ENVIA").SetInteger(sendToSupport);
        q.ParamByName("SUPORTE").SetString(support);
        q.ParamByName("PORTA").SetInteger(port);
        q.ExecSql();
    }
    testsupport::TestDatabase shop;
};

TEST_F(TestMailCommand, SendsTheTestMailWithTheStoredSettings) {
    std::string why;
    auto server = SmtpServer::Start({}, &why);
    if (!server) GTEST_SKIP() << why;

    // The support address takes part only when its box is ticked.
    Store("gerente@boavista.com.br; dono@boavista.com.br", server->Port(), 0, "suporte@zel.test");
    auto r = Run({"test-mail"});
    ASSERT_EQ(r.status, cli::kOk) << r.err;
    EXPECT_EQ(r.err, "Teste realizado com sucesso!\n");
    EXPECT_EQ(r.out, "");
    const auto got = server->Messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].rcptTos, (std::vector<std::string>{"gerente@boavista.com.br", "dono@boavista.com.br"}));
    const std::string& body = got[0].parts.at(0).text;
    EXPECT_NE(body.find("Descrição do Erro: Email de Teste. Não Responder."), std::string::npos) << body;
    EXPECT_NE(body.find("Tipo do banco de dados de integração: CLIENTE"), std::string::npos) << body;

    Store("", server->Port(), 0, "suporte@zel.test");
    r = Run({"test-mail"});
    EXPECT_EQ(r.status, cli::kFailed);
    EXPECT_EQ(r.err, "Nenhum email informado para teste.\n");

    // The window's own checks run on the stored settings before anything is sent.
    Store("gerente@boavista.com.br; gerente@boavista", server->Port(), 0, "");
    r = Run({"test-mail"});
    EXPECT_EQ(r.status, cli::kFailed);
    EXPECT_EQ(r.err, "O email de cliente: \"gerente@boavista\" informado é inválido.\n");

    // Nothing listens on ClosedPort, so the connection fails; the server still holds only the
    // message from the first step, which shows that no failing step sent anything.
    Store("gerente@boavista.com.br", SmtpServer::ClosedPort(), 0, "");
    r = Run({"test-mail"});
    EXPECT_EQ(r.status, cli::kFailed);
    EXPECT_EQ(r.err.rfind("Não foi possível testar o envio de e-mail: Não foi possível enviar o email de teste: "
                          "Não foi possível conectar ao servidor SMTP 127.0.0.1",
                          0),
              0u)
        << r.err;
    EXPECT_EQ(server->Messages().size(), 1u);

    // An option the command does not know gives the usage status, not a failure status.
    EXPECT_EQ(Run({"test-mail", "--now"}).status, cli::kUsage);
}

}  // namespace
