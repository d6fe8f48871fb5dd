/*
 * Drives the offline error-notice mailer end to end against local SMTP test servers and the test
 * database. The fixture builds PARAWEB as the structure upgrade leaves it, with one row for local
 * branch '02'. Helpers then point the client's account at a test server through that row and the
 * support account through EnvioEmailOffline.ini in the program folder. A fixed clock (kNow) makes
 * the notice text and the DATAHORAENVIOEMAILERRO stamp predictable. The tests cover the test mail,
 * the 24-hour throttle of real notices, per-origin notice text, one retry on TLS-library failure,
 * and how errors are worded. They also cover how both accounts are built and the address checks in
 * TFuncoes.
 */
#include "data/CaminhoIni.h"
#include "data/UCriptografiaUtil.h"
#include "db/Query.h"
#include "integration/RotinasComunsConfiguracao.h"
#include "integration/StructureUpgrade.h"
#include "integration/classEnvioEmailOffline.h"
#include "platform/IniFile.h"
#include "tests/support/SmtpServer.h"
#include "tests/support/TestDatabase.h"
#include "util/TFuncoes.h"

#include "tests/support/MessageOf.h"

#include <gtest/gtest.h>

#include <array>
#include <ctime>
#include <functional>
#include <optional>

namespace {

using testsupport::SmtpServer;
using Origin = TEnvioEmailOffline::Origin;
using Mode = SmtpServer::Mode;

// Declares why_<var> and the server variable; when the server cannot start, the test is skipped
// with the reason. Used inside a loop, the skip ends the whole test body, so later cases do not
// run either.
#define START_SERVER(var, options)                     \
    std::string why_##var;                             \
    auto var = SmtpServer::Start(options, &why_##var); \
    if (!var) GTEST_SKIP() << why_##var

// Credentials the test servers demand; the two passwords also feed EncipherText, with their
// lengths passed alongside.
constexpr const char* kSupportUser = "suporte-teste@zel.test";
constexpr const char* kSupportPassword = "abcde1234";
constexpr const char* kClientUser = "loja@boavista.com.br";
constexpr const char* kClientPassword = "Senha da Loja";

using testsupport::MessageOf;

// Reads the broken-down fields as local time so that the DateTime written back by the code under
// test equals kNow. tm_isdst = -1 lets mktime decide on daylight saving itself, instead of
// shifting the result by an hour.
std::chrono::system_clock::time_point LocalTime(const db::DateTime& d) {
    std::tm tm{};
    tm.tm_year = d.year - 1900, tm.tm_mon = d.month - 1, tm.tm_mday = d.day;
    tm.tm_hour = d.hour, tm.tm_min = d.minute, tm.tm_sec = d.second, tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

// Fixed "now" for every notice: it yields "Data do Erro: 15/03/2024" and "Hora do Erro: 14:05"
// (seconds dropped), and it is the expected stamp.
const db::DateTime kNow{2024, 3, 15, 14, 5, 30, 0};

// The notice as the test clock writes it, one line each.
std::vector<std::string> NoticeLines(const std::string& description, Origin origin) {
    // Client notices carry the local branch's city, phone and e-mail, and server notices those of
    // the first branch. Each is otherwise identical apart from the last-but-two type line.
    const bool client = origin == Origin::Client;  // client: local branch 02; server: first branch 01
    return {"*** COMUNICADO DE ERRO DURANTE INTEGRAÇÃO DO QUORVEL OFF-LINE ***",
            "",
            "Data do Erro: 15/03/2024",
            "Hora do Erro: 14:05",
            "Nome da Empresa: Comercial Boa Vista Ltda",
            client ? "Cidade: Florianópolis" : "Cidade: São José",
            "Estado: SC",
            client ? "Telefone: (48) 3234-0002" : "Telefone: (48) 3241-0001",
            client ? "E-mail: trindade@boavista.com.br" : "E-mail: centro@boavista.com.br",
            "Descrição do Erro: " + description,
            "",
            client ? "Tipo do banco de dados de integração: CLIENTE" : "Tipo do banco de dados de integração: SERVIDOR",
            "",
            "ESTE É UM E-MAIL AUTOMÁTICO, FAVOR NÃO RESPONDER"};
}

// Wraps every line with the given prefix and suffix; for example, {"a","b"} with "" and "<br>\n"
// gives "a<br>\nb<br>\n".
std::string Joined(const std::vector<std::string>& lines, const std::string& before, const std::string& after) {
    std::string out;
    for (const auto& l : lines) out += before + l + after;
    return out;
}

class EnvioEmail : public ::testing::Test {
protected:
    // caminho.ini must point at the shop so that SendTestMail, which takes no connection, can open
    // its own. c is the caller's connection used by the other calls.
    void SetUp() override {
        ASSERT_TRUE(CaminhoIni::Save(shop.File().string(), "SYSDBA", "").written);
        c.Open(shop.Settings());
        // PARAWEB as the structure upgrade leaves it, with the shop's one row.
        TRotinasComunsConfiguracao toolkit;
        db::Query command(c);
        // Column name, domain and default for each PARAWEB column the mailer reads; EMAILERRO
        // defaults to the built-in support mailbox, ENVIAEMAILSUPORTE to 0 and PORTAEMAIL to 587.
        const std::vector<std::array<const char*, 3>> columns{
            {"CODEMPRESALOCAL", "VARCHAR2", ""},  {"DATAHORAENVIOEMAILERRO", "DATA", ""},
            {"EMAILERRO", "VARCHAR100", StructureUpgrade::kSupportMailbox},
            {"EMAILERROCLIENTE", "BLOB50", ""},  {"ENVIAEMAILSUPORTE", "INTEIRO", "0"},
            {"USUARIOEMAIL", "VARCHAR100", ""},   {"SENHAEMAIL", "VARCHAR100", ""},
            {"HOSTEMAIL", "VARCHAR100", ""},      {"REMETENTE", "VARCHAR100", ""},
            {"USASSL", "INTEIRO", "0"},           {"PORTAEMAIL", "INTEIRO", "587"}};
        for (const auto& [column, domain, def] : columns)
            toolkit.fbAtualizaEstruturaCampo(c, command, "PARAWEB", column, domain, "", def);
        // The single row; every later UPDATE here has no WHERE, so it always targets this row.
        Exec("INSERT INTO PARAWEB (CODEMPRESALOCAL, REMETENTE) VALUES ('02', 'loja@boavista.com.br')");
    }

    // Runs one statement, binding an optional value to the parameter named V. The variant
    // alternative picks the setter, and any other alternative, such as std::monostate, binds NULL.
    void Exec(const std::string& sql, const std::optional<db::Value>& value = std::nullopt) {
        db::Query q(c);
        q.SetSql(sql);
        if (value) {
            auto& p = q.ParamByName("V");
            if (auto s = std::get_if<std::string>(&*value)) p.SetString(*s);
            else if (auto i = std::get_if<std::int64_t>(&*value)) p.SetInteger(*i);
            else if (auto d = std::get_if<db::DateTime>(&*value)) p.SetDateTime(*d);
            else p.SetNull();
        }
        q.ExecSql();
    }
    // Sets the client list, the "send to support" flag and the support list in that order, each as
    // its own statement.
    void Lists(const std::string& client, int toSupport, const std::string& support) {
        Exec("UPDATE PARAWEB SET EMAILERROCLIENTE = :V", client);
        Exec("UPDATE PARAWEB SET ENVIAEMAILSUPORTE = :V", std::int64_t{toSupport});
        Exec("UPDATE PARAWEB SET EMAILERRO = :V", support);
    }
    // The client's account of PARAWEB on that server; with a login when the server wants one.
    void ClientAccountOn(const SmtpServer& s, int usaSsl, const std::string& user = {},
                         const std::string& password = {}) {
        // Test servers listen on the loopback address at their own port.
        Exec("UPDATE PARAWEB SET HOSTEMAIL = '127.0.0.1'");
        Exec("UPDATE PARAWEB SET PORTAEMAIL = :V", std::int64_t{s.Port()});
        Exec("UPDATE PARAWEB SET USASSL = :V", std::int64_t{usaSsl});
        Exec("UPDATE PARAWEB SET USUARIOEMAIL = :V", user);
        // PARAWEB keeps the password enciphered; the plaintext length is passed with it, so an
        // empty password is enciphered with length 0.
        Exec("UPDATE PARAWEB SET SENHAEMAIL = :V",
             EncipherText(password, static_cast<int>(password.size())));
    }
    // The support account moved to the test server through the program folder's settings.
    void SupportAccountOn(const SmtpServer& s) {
        // Written in the test database's folder, which these tests treat as the program folder the
        // mailer reads its settings from.
        platform::IniFile ini(shop.Folder() / "EnvioEmailOffline.ini");
        ini.WriteString("SUPORTE", "SERVIDOR", "127.0.0.1");
        ini.WriteString("SUPORTE", "PORTA", std::to_string(s.Port()));
        ini.WriteString("SUPORTE", "USUARIO", kSupportUser);
        // 9 is the length of kSupportPassword.
        ini.WriteString("SUPORTE", "SENHA", EncipherText(kSupportPassword, 9));
        // Both sections name the test server's certificate authority, so TLS to the local server
        // can be verified for either account.
        ini.WriteString("SUPORTE", "AUTORIDADES", SmtpServer::AuthorityFile().string());
        ini.WriteString("CLIENTE", "AUTORIDADES", SmtpServer::AuthorityFile().string());
        ini.Save();
    }
    // Returns nullopt when the stamp column is NULL, which is how the tests tell that no notice
    // was recorded.
    std::optional<db::DateTime> Stamp() {
        db::Query q(c);
        q.SetSql("SELECT DATAHORAENVIOEMAILERRO FROM PARAWEB");
        q.Open();
        return q.FieldByName("DATAHORAENVIOEMAILERRO").AsDateTime();
    }
    // Replaces only the clock; any sender passed in s is kept, and without one the real SMTP send
    // runs.
    static TEnvioEmailOffline::Services Clock(TEnvioEmailOffline::Services s = {}) {
        s.now = [] { return LocalTime(kNow); };
        return s;
    }

    testsupport::TestDatabase shop;
    db::Connection c;
};

// Support server: STARTTLS with the support mailbox's login.
SmtpServer::Options SupportServer() { return {Mode::StartTls, kSupportUser, kSupportPassword, true, {}}; }

// Each list goes through its own account; the test never touches the notice timestamp.
TEST_F(EnvioEmail, TestMailGoesToEachListThroughItsAccount) {
    struct Case {
        std::string client, support;
        int usaSsl;
        std::size_t toClient, toSupport;
    } cases[] = {
        {"gerente@boavista.com.br;dono@boavista.com.br", "suporte@zel.test", 1, 1, 1},
        {"gerente@boavista.com.br; dono@boavista.com.br", "", 0, 1, 0},
        {"", "suporte@zel.test", 1, 0, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.client + " | " + k.support);
        // Fresh servers each case, so the message counts start from zero.
        START_SERVER(support, SupportServer());
        SmtpServer::Options clientOptions;
        // With usaSsl 0 the options stay default, and the login passed to ClientAccountOn is
        // empty.
        if (k.usaSsl) clientOptions = {Mode::StartTls, kClientUser, kClientPassword, true, {}};
        START_SERVER(client, clientOptions);
        SupportAccountOn(*support);
        ClientAccountOn(*client, k.usaSsl, clientOptions.user, clientOptions.password);

        // The test mail goes out right away; unlike a real notice it is not held back by the
        // last-notice stamp.
        EXPECT_TRUE(TEnvioEmailOffline::SendTestMail(k.client, k.support, false, Clock()));

        const auto toClient = client->Messages();
        ASSERT_EQ(toClient.size(), k.toClient) << client->Log();
        if (k.toClient) {
            const auto& m = toClient[0];
            // Both addresses become separate RCPT TO entries, trimmed of the space after ';'.
            EXPECT_EQ(m.rcptTos, (std::vector<std::string>{"gerente@boavista.com.br", "dono@boavista.com.br"}));
            // The client's message is sent from PARAWEB's REMETENTE, and the support message from
            // the support login.
            EXPECT_EQ(m.mailFrom, "loja@boavista.com.br");
            EXPECT_EQ(m.login, clientOptions.user);
            EXPECT_EQ(m.tls, k.usaSsl == 1);
            EXPECT_EQ(m.fromName, "Quorvel Off-Line");
            EXPECT_EQ(m.subject, "Comunicado de Erro do Quorvel Off-Line");
            ASSERT_EQ(m.parts.size(), 1u);
            EXPECT_EQ(m.parts[0].contentType, "text/html");
            EXPECT_EQ(m.parts[0].charset, "iso-8859-1");
            // The client side gets HTML in ISO-8859-1, one notice line per <br>, and the support
            // side gets plain text.
            EXPECT_EQ(m.parts[0].text, "<html><body>\n" +
                                           Joined(NoticeLines(TEnvioEmailOffline::kTestDescription, Origin::Client), "",
                                                  "<br>\n") +
                                           "</body></html>\n");
        }
        const auto toSupport = support->Messages();
        ASSERT_EQ(toSupport.size(), k.toSupport) << support->Log();
        if (k.toSupport) {
            const auto& m = toSupport[0];
            EXPECT_EQ(m.rcptTos, std::vector<std::string>{"suporte@zel.test"});
            EXPECT_EQ(m.mailFrom, kSupportUser);
            EXPECT_EQ(m.login, kSupportUser);
            EXPECT_TRUE(m.tls);
            EXPECT_EQ(m.fromName, "Quorvel Off-Line");
            EXPECT_EQ(m.parts.at(0).contentType, "text/plain");
            EXPECT_EQ(m.parts.at(0).text,
                      Joined(NoticeLines(TEnvioEmailOffline::kTestDescription, Origin::Client), "", "\n"));
        }
        // Sending the test mail must leave the stamp column untouched.
        EXPECT_FALSE(Stamp().has_value());
    }
    // A list of blanks and no support address leave no recipient at all, and the call reports
    // false.
    EXPECT_FALSE(TEnvioEmailOffline::SendTestMail("  ", "", false));
}

// kNow is 15/03 14:05:30. after23h lies 23 hours before it, so the notice is held back: false,
// nothing sent, stamp unchanged. after24h lies exactly 24 hours before, so the notice is sent and
// stamped. A stamp later than now also lets the notice through.
TEST_F(EnvioEmail, RealNoticeFollowsThe24HourRule) {
    const db::DateTime after23h{2024, 3, 14, 15, 5, 30, 0}, after24h{2024, 3, 14, 14, 5, 30, 0},
        future{2024, 3, 17, 14, 5, 30, 0};
    struct Case {
        const char* name;
        std::string clientList;
        std::optional<db::DateTime> last;
        bool result;
        std::size_t sent;
        std::optional<db::DateTime> stamp;
    } cases[] = {
        {"first notice", "gerente@boavista.com.br", std::nullopt, true, 1, kNow},
        {"23 hours after", "gerente@boavista.com.br", after23h, false, 0, after23h},
        {"24 hours after", "gerente@boavista.com.br", after24h, true, 1, kNow},
        {"last notice in the future", "gerente@boavista.com.br", future, true, 1, kNow},
        // Support ticked but without an address, and no client list: nothing to send.
        {"both lists empty", "", std::nullopt, true, 0, kNow},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        START_SERVER(server, SmtpServer::Options{});
        ClientAccountOn(*server, 0);
        // Support is ticked with an empty support address, so only the client list can produce a
        // message.
        Lists(k.clientList, 1, "");
        Exec("UPDATE PARAWEB SET DATAHORAENVIOEMAILERRO = :V",
             k.last ? db::Value{*k.last} : db::Value{std::monostate{}});

        EXPECT_EQ(TEnvioEmailOffline::SendErrorNotice(c, Origin::Client, false, false, "", "Falha na tabela X", Clock()),
                  k.result);
        EXPECT_EQ(server->Messages().size(), k.sent);
        EXPECT_EQ(Stamp(), k.stamp);
        // Each call must leave the caller's connection without an open transaction.
        EXPECT_FALSE(c.InTransaction());
    }
}

// Both lists of a real notice, on the origin's branch; HTML for the client's account
// with the error text escaped, plain text for the support's.
TEST_F(EnvioEmail, NoticeLinesFollowTheOrigin) {
    std::vector<std::pair<mail::SmtpAccount, mail::SmtpMessage>> sent;
    // The second Services member records each account and message instead of sending, so no server
    // is needed and the host name need not resolve.
    const auto services = Clock({{}, [&](const mail::SmtpAccount& a, const mail::SmtpMessage& m) { sent.emplace_back(a, m); }});
    const std::string description = "violation of FOREIGN KEY <FK_X> & \"lock\"";
    Lists("gerente@boavista.com.br", 1, "suporte@zel.test");
    Exec("UPDATE PARAWEB SET HOSTEMAIL = 'smtp.boavista.com.br'");
    for (const Origin origin : {Origin::Client, Origin::Server}) {
        SCOPED_TRACE(origin == Origin::Client ? "cliente" : "servidor");
        sent.clear();
        // Clearing the stamp each round keeps the 24-hour rule from suppressing the second origin.
        Exec("UPDATE PARAWEB SET DATAHORAENVIOEMAILERRO = NULL");
        ASSERT_TRUE(TEnvioEmailOffline::SendErrorNotice(c, origin, false, false, "", description, services));
        ASSERT_EQ(sent.size(), 2u);
        const auto lines = NoticeLines(description, origin);
        // The support message is recorded first and the client's second.
        const auto& [supportAccount, supportMessage] = sent[0];
        EXPECT_EQ(supportAccount.host, "smtp.zelinformatica.com.br");
        EXPECT_EQ(supportAccount.user, StructureUpgrade::kSupportMailbox);
        EXPECT_EQ(supportMessage.to.at(0).address, "suporte@zel.test");
        // The plain body built for support ends each line with CRLF; the LF ends checked earlier
        // are the test server's decoded text.
        EXPECT_EQ(supportMessage.body, Joined(lines, "", "\r\n"));
        const auto& [clientAccount, clientMessage] = sent[1];
        EXPECT_EQ(clientAccount.host, "smtp.boavista.com.br");
        EXPECT_EQ(clientMessage.fromAddress, "loja@boavista.com.br");
        EXPECT_EQ(clientMessage.contentType, "text/html");
        // <, >, & and " in the description are turned into entities in the HTML body only; the
        // plain support body carries them as given.
        EXPECT_NE(clientMessage.body.find("Descrição do Erro: violation of FOREIGN KEY &lt;FK_X&gt; &amp; &quot;lock&quot;<br>"),
                  std::string::npos)
            << clientMessage.body;
        EXPECT_EQ(Stamp(), kNow);
    }
}

// When the TLS library cannot be set up the notice is tried once more, and ends false.
TEST_F(EnvioEmail, TlsLibraryFailureIsTriedOnceMore) {
    START_SERVER(server, SmtpServer::Options{});
    ClientAccountOn(*server, 0);
    for (const int failures : {1, 2}) {
        SCOPED_TRACE(failures);
        int attempts = 0;
        // The injected sender throws a TLS-init error on the first `failures` calls, then sends
        // for real. With 1 failure the retry delivers the notice yet the call still returns false.
        // With 2 failures the second error is thrown and nothing arrives. Both runs stop after
        // exactly two attempts.
        const auto services = Clock({{}, [&](const mail::SmtpAccount& a, const mail::SmtpMessage& m) {
                                         if (++attempts <= failures)
                                             throw mail::SmtpError(mail::SmtpError::Kind::TlsInit,
                                                                   "Não foi possível carregar a biblioteca TLS (x).");
                                         mail::SmtpClient::Send(a, m);
                                     }});
        const auto before = server->Messages().size();
        if (failures == 1) {
            // The recipient comes from this argument rather than from the PARAWEB lists.
            EXPECT_FALSE(TEnvioEmailOffline::SendErrorNotice(c, Origin::Client, false, false, "gerente@boavista.com.br",
                                                             "x", services));
            EXPECT_EQ(server->Messages().size(), before + 1);
        } else {
            EXPECT_EQ(MessageOf([&] {
                          TEnvioEmailOffline::SendErrorNotice(c, Origin::Client, false, false,
                                                              "gerente@boavista.com.br", "x", services);
                      }),
                      "Não foi possível carregar a biblioteca TLS (x).");
            EXPECT_EQ(server->Messages().size(), before);
        }
        EXPECT_EQ(attempts, 2);
    }
}

TEST_F(EnvioEmail, FailuresComeOutWithTheirMessages) {
    START_SERVER(server, (SmtpServer::Options{Mode::StartTls, kClientUser, kClientPassword, true, {}}));
    // Only the [CLIENTE] certificate authority entry matters here, so TLS to this server can be
    // verified.
    SupportAccountOn(*server);  // for the authorities of the client's server
    ClientAccountOn(*server, 1, kClientUser, "senha errada");
    const std::string m = MessageOf([&] { TEnvioEmailOffline::SendTestMail("gerente@boavista.com.br", "", false); });
    // A refused login reports host, port, user and the server's full reply, after the test-mail
    // prefix.
    EXPECT_EQ(m, "Não foi possível enviar o email de teste: O servidor SMTP 127.0.0.1 (porta " +
                     std::to_string(server->Port()) +
                     ") recusou a autenticação do usuário loja@boavista.com.br. Resposta do servidor: 535 5.7.8 "
                     "Authentication credentials invalid");

    // The caller's open transaction refuses the timestamp update, and stays as it was:
    // the notice went out, the caller's change is still there to commit.
    ClientAccountOn(*server, 1, kClientUser, kClientPassword);
    Lists("gerente@boavista.com.br", 0, "");
    // The caller's open transaction and uncommitted REMETENTE change are visible to the notice on
    // the same connection, so the mail goes out from the new address. The guarded stamp update
    // then refuses to begin, reporting "não fechada". The caller can still commit its change,
    // while the stamp stays NULL.
    c.StartTransaction();
    Exec("UPDATE PARAWEB SET REMETENTE = 'outra@boavista.com.br'");
    EXPECT_EQ(MessageOf([&] { TEnvioEmailOffline::SendErrorNotice(c, Origin::Client, false, false, "", "x", Clock()); }),
              "Ocorreu um erro ao tentar atualizar a data e hora de envio do e-mail para o suporte da ZEL na tabela "
              "PARAWEB: Detectada falha no controle de transação: Transação não fechada.");
    ASSERT_TRUE(c.InTransaction());
    c.Commit();
    ASSERT_EQ(server->Messages().size(), 1u);
    EXPECT_EQ(server->Messages()[0].mailFrom, "outra@boavista.com.br");
    EXPECT_FALSE(Stamp().has_value());

    // Without the table the settings read fails. Its message starts with the access prefix and
    // holds a bare CR before the request to update the configuration.
    Exec("DROP TABLE PARAWEB");
    const std::string read = MessageOf([&] { TEnvioEmailOffline::SendErrorNotice(c, Origin::Client, false, false, "", "x"); });
    EXPECT_EQ(read.rfind("Ocorreu um erro ao tentar acessar as configurações de envio do e-mail para o suporte da ZEL na "
                         "tabela PARAWEB: ",
                         0),
              0u)
        << read;
    EXPECT_NE(read.find("\rFavor atualizar a configuração do Quorvel Off-Line."), std::string::npos) << read;
}

TEST_F(EnvioEmail, ClientAccountComesFromParaWeb) {
    struct Case {
        std::string host;
        int usaSsl, port;
        mail::SmtpSecurity security;
    } cases[] = {
        {"smtp.boavista.com.br", 0, 25, mail::SmtpSecurity::None},
        {"smtp.boavista.com.br", 1, 587, mail::SmtpSecurity::StartTls},
        {"smtp.boavista.com.br", 1, 465, mail::SmtpSecurity::ImplicitTls},
        {"", 1, 587, mail::SmtpSecurity::None},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.host + " " + std::to_string(k.port));
        Exec("UPDATE PARAWEB SET HOSTEMAIL = :V", k.host);
        Exec("UPDATE PARAWEB SET USASSL = :V", std::int64_t{k.usaSsl});
        Exec("UPDATE PARAWEB SET PORTAEMAIL = :V", std::int64_t{k.port});
        Exec("UPDATE PARAWEB SET USUARIOEMAIL = :V", std::string(kClientUser));
        // 13 is the length of kClientPassword; SetupClientAccount deciphers it back to plaintext.
        Exec("UPDATE PARAWEB SET SENHAEMAIL = :V", EncipherText(kClientPassword, 13));
        db::Query q(c);
        q.SetSql("Select UsuarioEmail, SenhaEmail, HostEmail, Remetente, UsaSSL, PortaEmail From ParaWeb");
        q.Open();
        mail::SmtpMessage message;
        const auto a = TEnvioEmailOffline::SetupClientAccount(q, message);
        EXPECT_EQ(a.host, k.host);
        EXPECT_EQ(a.security, k.security);
        EXPECT_EQ(a.password, k.host.empty() ? "" : kClientPassword);
        EXPECT_EQ(message.fromAddress, k.host.empty() ? "" : "loja@boavista.com.br");
    }
}

TEST_F(EnvioEmail, SupportAccountIsBuiltInUnlessTheSettingsReplaceIt) {
    // Without the ini file the built-in support account is used: port 587 with STARTTLS and the
    // support mailbox as user, with a password of 9 characters.
    auto a = TEnvioEmailOffline::SupportAccount();
    EXPECT_EQ(a.host, "smtp.zelinformatica.com.br");
    EXPECT_EQ(a.port, 587);
    EXPECT_EQ(a.security, mail::SmtpSecurity::StartTls);
    EXPECT_EQ(a.user, StructureUpgrade::kSupportMailbox);
    EXPECT_EQ(a.password.size(), 9u);

    // File name, section and key are matched regardless of case; this file, spelt differently,
    // still overrides the defaults.
    platform::IniFile ini(shop.Folder() / "envioemailoffline.INI");  // any spelling
    ini.WriteString("suporte", "servidor", "smtp.teste.local");
    ini.WriteString("SUPORTE", "PORTA", "2525");
    ini.WriteString("SUPORTE", "SENHA", EncipherText("outra", 5));
    ini.WriteString("SUPORTE", "SEGURANCA", "ssl");
    ini.WriteString("SUPORTE", "AUTORIDADES", "ca.pem");
    ini.Save();
    a = TEnvioEmailOffline::SupportAccount();
    EXPECT_EQ(a.host, "smtp.teste.local");
    EXPECT_EQ(a.port, 2525);
    // Keys absent from the file, here USUARIO, keep their built-in values.
    EXPECT_EQ(a.user, StructureUpgrade::kSupportMailbox);  // not replaced
    EXPECT_EQ(a.password, "outra");
    EXPECT_EQ(a.security, mail::SmtpSecurity::ImplicitTls);
    // A relative AUTORIDADES path is resolved against the program folder.
    EXPECT_EQ(a.caFile, shop.Folder() / "ca.pem");

    // Each round first restores valid SEGURANCA and PORTA so that only one key is bad. "TLS1" is
    // not a known security value, 70000 is above the largest TCP port, and "25x" has trailing
    // text. The message names the key and value and uses the file's canonical spelling.
    for (const auto& [key, value] : {std::pair{"SEGURANCA", "TLS1"}, {"PORTA", "70000"}, {"PORTA", "25x"}}) {
        ini.WriteString("SUPORTE", "SEGURANCA", "NENHUMA");
        ini.WriteString("SUPORTE", "PORTA", "25");
        ini.WriteString("SUPORTE", key, value);
        ini.Save();
        EXPECT_EQ(MessageOf([] { TEnvioEmailOffline::SupportAccount(); }),
                  std::string("Valor inválido para ") + key +
                      " na seção [SUPORTE] do arquivo EnvioEmailOffline.ini: \"" + value + "\".");
    }
}

TEST(Funcoes, HotmailUsersAndHosts) {
    // Matching ignores case and accepts a fragment found within the known list; hence
    // "@live.com.br" and "live" match while "gmail" and an empty string do not.
    const std::pair<const char*, bool> users[] = {
        {"loja@hotmail.com.br", true}, {"loja@live.com.br", true},     {"loja@outlook.com.br", true},
        {"loja@Outlook.COM.br", true}, {"loja@hotmail.com", true},     // "occurs in" the list
        {"loja@gmail.com", false},     {"loja@boavista.com.br", false}, {"@live.com.br", true},
        {"live", true},                {"gmail", false},               {"", false},
    };
    for (const auto& [user, expected] : users) EXPECT_EQ(TFuncoes::IsHotmailUser(user), expected) << user;
    // Only the two listed submission hosts are recognised; other hosts from the same family, such
    // as smtp.live.com, are not.
    const std::pair<const char*, bool> hosts[] = {
        {"smtp.office365.com", false}, {"smtp-mail.outlook.com", true}, {"smtp.live.com", false},
        {"smtp.hotmail.com", true},    {"SMTP.OUTLOOK.COM", false},     {"", false},
    };
    for (const auto& [host, expected] : hosts) EXPECT_EQ(TFuncoes::IsHotmailHost(host), expected) << host;
}

}  // namespace
