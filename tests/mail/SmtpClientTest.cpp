#include "mail/SmtpClient.h"
#include "tests/support/SmtpServer.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace {

using testsupport::SmtpServer;
using Mode = SmtpServer::Mode;
using Security = mail::SmtpSecurity;
using Kind = mail::SmtpError::Kind;

// The server and its reason string are declared in the enclosing scope. When Start returns empty,
// GTEST_SKIP returns from the test body, so the whole test is skipped, even from inside a loop.
#define START_SERVER(var, options)                              \
    std::string why_##var;                                      \
    auto var = SmtpServer::Start(options, &why_##var);          \
    if (!var) GTEST_SKIP() << why_##var

mail::SmtpAccount AccountFor(const SmtpServer& server, Security security, std::string user = {},
                             std::string password = {}) {
    mail::SmtpAccount a;
    a.host = "127.0.0.1";
    a.port = server.Port();
    a.security = security;
    a.user = std::move(user);
    a.password = std::move(password);
    // The test authority file lets the client verify the server's certificate; the cases that
    // clear it expect a certificate error.
    a.caFile = SmtpServer::AuthorityFile();
    return a;
}

mail::SmtpMessage Message(std::string body) {
    mail::SmtpMessage m;
    m.fromAddress = "loja@boavista.com.br";
    m.fromName = "Quorvel Off-Line";
    // The list has stray spaces and a trailing semicolon, and the tests expect exactly two
    // addresses to come out of it.
    m.AddRecipients(" suporte@zel.test ;gerente@boavista.com.br; ");
    m.subject = "Comunicado de Erro do Quorvel Off-Line";
    m.body = std::move(body);
    return m;
}

// Every mode of the account against the server that speaks it, with and without a login.
TEST(SmtpClient, SendsInEverySecurityModeWithAndWithoutLogin) {
    struct Case {
        Mode server;
        Security client;
        bool login;
    } cases[] = {
        {Mode::Plain, Security::None, false},           {Mode::Plain, Security::None, true},
        {Mode::StartTls, Security::StartTls, false},    {Mode::StartTls, Security::StartTls, true},
        {Mode::ImplicitTls, Security::ImplicitTls, false}, {Mode::ImplicitTls, Security::ImplicitTls, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << int(c.server) << " login " << c.login);
        SmtpServer::Options o;
        o.mode = c.server;
        // The password has a space and a non-ASCII letter, and the server must still accept the
        // login.
        if (c.login) o.user = "loja@boavista.com.br", o.password = "s3nh@ Çerta";
        START_SERVER(server, o);

        mail::SmtpMessage m = Message("Descrição do Erro: Email de Teste. Não Responder.\nTipo: CLIENTE\n");
        // Without a login the user and password are empty, and the expected commands then contain
        // no AUTH.
        mail::SmtpClient::Send(AccountFor(*server, c.client, o.user, o.password), m);

        const auto got = server->Messages();
        ASSERT_EQ(got.size(), 1u) << server->Log();
        const auto& r = got[0];
        EXPECT_EQ(r.mailFrom, "loja@boavista.com.br");
        EXPECT_EQ(r.rcptTos, (std::vector<std::string>{"suporte@zel.test", "gerente@boavista.com.br"}));
        EXPECT_EQ(r.login, o.user);
        // TLS is expected in both the StartTls and ImplicitTls modes.
        EXPECT_EQ(r.tls, c.server != Mode::Plain);
        EXPECT_EQ(r.fromName, "Quorvel Off-Line");
        EXPECT_EQ(r.fromAddress, "loja@boavista.com.br");
        EXPECT_EQ(r.to, r.rcptTos);
        EXPECT_EQ(r.subject, "Comunicado de Erro do Quorvel Off-Line");
        EXPECT_FALSE(r.Header("Date").empty());
        EXPECT_FALSE(r.Header("Message-ID").empty());
        EXPECT_TRUE(r.defects.empty()) << r.raw;
        ASSERT_EQ(r.parts.size(), 1u);
        EXPECT_EQ(r.parts[0].contentType, "text/plain");
        // An all-Latin-1 body arrives here as iso-8859-1 in 8bit.
        EXPECT_EQ(r.parts[0].charset, "iso-8859-1");
        EXPECT_EQ(r.parts[0].transferEncoding, "8bit");
        EXPECT_EQ(r.parts[0].text, "Descrição do Erro: Email de Teste. Não Responder.\nTipo: CLIENTE\n");

        if (c.server == Mode::StartTls) {
            // libcurl greets again after STARTTLS by itself; AUTH and MAIL only over TLS.
            std::vector<std::string> seen;
            for (const auto& cmd : server->Commands())
                if (cmd.verb != "QUIT") seen.push_back(cmd.verb + (cmd.tls ? "+tls" : ""));
            std::vector<std::string> expected{"EHLO", "STARTTLS", "EHLO+tls"};
            if (c.login) expected.push_back("AUTH+tls");
            // One RCPT per recipient that Message set up.
            expected.insert(expected.end(), {"MAIL+tls", "RCPT+tls", "RCPT+tls", "DATA+tls"});
            EXPECT_EQ(seen, expected);
        }
    }
}

// The decoded body is the text given, whatever encoding the server's capabilities call for.
TEST(SmtpClient, BodyArrivesIntactInEveryTransferEncoding) {
    // Two 150-character runs joined by "ção" make a line over 300 bytes, still within the 998-byte
    // limit of 8bit.
    const std::string longLine(150, 'x');
    // The body mixes accents, trailing spaces, a lone dot, a leading dot, a line starting with
    // "From", a tab and a literal "=3D". The received text must match it byte for byte.
    const std::string tricky = "Olá, açúcar é doce; preço = R$ 10\n"
                               "linha com espaços no fim   \n"
                               ".\n"
                               ".começa com ponto\n"
                               "From the start\n"
                               "\ttabulação\n" +
                               longLine + "ção" + longLine + "\n=3D não é código\n";
    // Each case pairs a body and the server's 8BITMIME offer with the encoding and charset the
    // part must carry. The 1200-character line goes quoted-printable even with 8BITMIME because it
    // exceeds 998.
    struct Case {
        std::string body;
        bool server8Bit;
        std::string encoding, charset;
    } cases[] = {
        {tricky, true, "8bit", "iso-8859-1"},
        {tricky, false, "quoted-printable", "iso-8859-1"},
        {"Only ASCII here.\n.\nEnd\n", true, "7bit", "iso-8859-1"},
        {"Preço em € e → setas\n", true, "8bit", "utf-8"},  // outside Latin-1: UTF-8, not '?'
        {"Preço em € e → setas\n", false, "quoted-printable", "utf-8"},
        {std::string(1200, 'a') + "\n", true, "quoted-printable", "iso-8859-1"},  // too long for 8bit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.substr(0, 30) + (c.server8Bit ? " 8BITMIME" : ""));
        SmtpServer::Options o;
        o.announce8BitMime = c.server8Bit;
        START_SERVER(server, o);
        mail::SmtpClient::Send(AccountFor(*server, Security::None), Message(c.body));
        const auto got = server->Messages();
        ASSERT_EQ(got.size(), 1u) << server->Log();
        const auto& part = got[0].parts.at(0);
        EXPECT_EQ(part.transferEncoding, c.encoding);
        EXPECT_EQ(part.charset, c.charset);
        EXPECT_EQ(part.text, c.body);
        EXPECT_TRUE(got[0].defects.empty()) << got[0].raw;
        // Every line of the message stays within the limit of its encoding.
        const std::size_t limit = c.encoding == "quoted-printable" || c.encoding == "7bit" ? 76 : 998;
        // Only the body is measured, from just after the blank line that ends the headers.
        std::istringstream lines(got[0].raw.substr(got[0].raw.find("\r\n\r\n") + 4));
        // getline splits on LF and keeps the CR of each CRLF, hence the extra character allowed.
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(line.size(), limit + 1) << line;  // + the CR
    }
}

TEST(SmtpClient, HeadersAreEncodedAndCannotBeInjected) {
    START_SERVER(server, SmtpServer::Options{});
    mail::SmtpMessage m = Message("corpo\n");
    // The subject has a CR LF followed by a Bcc line. The received subject shows the break turned
    // into two spaces, and no Bcc header appears.
    m.subject = "Comunicação de erro: integração da filial São José não concluída às 14:05 de hoje\r\nBcc: x@evil.test";
    m.fromName = "Loja \"Boa Vista\" Ção";
    // The comma in the display name must not split it into a second recipient, in the To header or
    // in RCPT.
    m.to = {{"gerente@boavista.com.br", "Gerente, Loja"}};
    mail::SmtpClient::Send(AccountFor(*server, Security::None), m);

    const auto got = server->Messages();
    ASSERT_EQ(got.size(), 1u);
    const auto& r = got[0];
    EXPECT_EQ(r.subject, "Comunicação de erro: integração da filial São José não concluída às 14:05 de hoje  "
                         "Bcc: x@evil.test");
    // A non-ASCII subject goes out as an ISO-8859-1 Q-encoded word.
    EXPECT_EQ(r.Header("Subject").rfind("=?ISO-8859-1?Q?", 0), 0u) << r.Header("Subject");
    EXPECT_TRUE(r.Header("Bcc").empty());
    EXPECT_EQ(r.fromName, "Loja \"Boa Vista\" Ção");
    EXPECT_EQ(r.to, std::vector<std::string>{"gerente@boavista.com.br"});
    EXPECT_EQ(r.rcptTos, std::vector<std::string>{"gerente@boavista.com.br"});
    EXPECT_TRUE(r.defects.empty()) << r.raw;
    std::istringstream lines(r.raw.substr(0, r.raw.find("\r\n\r\n")));
    // Folding keeps every header line within 78 characters plus the CR.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

TEST(SmtpClient, AttachmentsMakeAMultipartMessage) {
    START_SERVER(server, SmtpServer::Options{});
    testsupport::TempFolder folder;
    const auto xml = folder.Path() / "nota.xml";
    const std::string xmlText = "<?xml version=\"1.0\"?><nfe>Ação</nfe>\n";
    std::ofstream(xml, std::ios::binary) << xmlText;
    std::string bytes;
    // All 256 byte values, so the binary part must come through its encoding unchanged.
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    const auto bin = folder.Path() / "dados.bin";
    std::ofstream(bin, std::ios::binary) << bytes;

    mail::SmtpMessage m = Message("Segue a nota.\n");
    // The first attachment keeps its file name; the second is given a display name with a space
    // and an accented letter.
    m.attachments = {{xml, {}, {}}, {bin, "relatório de vendas.bin", {}}};
    mail::SmtpClient::Send(AccountFor(*server, Security::None), m);

    const auto got = server->Messages();
    ASSERT_EQ(got.size(), 1u);
    const auto& r = got[0];
    EXPECT_TRUE(r.defects.empty()) << r.raw;
    EXPECT_EQ(r.Header("Content-Type").rfind("multipart/mixed;", 0), 0u);
    ASSERT_EQ(r.parts.size(), 3u);
    EXPECT_EQ(r.parts[0].text, "Segue a nota.\n");
    // Content type follows the extension here: .xml gives application/xml, and .bin gives
    // application/octet-stream.
    EXPECT_EQ(r.parts[1].contentType, "application/xml");
    EXPECT_EQ(r.parts[1].filename, "nota.xml");
    EXPECT_EQ(r.parts[1].data, xmlText);
    EXPECT_EQ(r.parts[2].contentType, "application/octet-stream");
    EXPECT_EQ(r.parts[2].filename, "relatório de vendas.bin");
    EXPECT_EQ(r.parts[2].data, bytes);

    // A file that cannot be read stops the send before any connection.
    m.attachments = {{folder.Path() / "nao-existe.xml", {}, {}}};
    try {
        mail::SmtpClient::Send(AccountFor(*server, Security::None), m);
        ADD_FAILURE() << "sent with a missing attachment";
    } catch (const mail::SmtpError& e) {
        // A missing attachment raises an Input error that names the path.
        EXPECT_EQ(e.kind(), Kind::Input);
        EXPECT_EQ(std::string(e.what()), "Não foi possível ler o anexo " + (folder.Path() / "nao-existe.xml").string() + ".");
    }
    // Still one message: the failed send added nothing on the server.
    EXPECT_EQ(server->Messages().size(), 1u);
}

// Each failure says what failed, with the server's reply when there is one, never shows
// the password, and nothing reaches anybody.
TEST(SmtpClient, FailuresSayWhatFailedAndSendNothing) {
    // Neither this password nor the wrong one, "errada", may appear in any error text.
    const std::string password = "s3nh@-Certa";
    // Each case gives the server's options, a change made to the account and message before
    // sending, the error kind expected and fragments its text must contain.
    struct Case {
        const char* name;
        SmtpServer::Options server;
        std::function<void(mail::SmtpAccount&, mail::SmtpMessage&)> change;
        Kind kind;
        std::vector<std::string> fragments;  // "{port}" stands for the server's port
    } cases[] = {
        {"senha errada", {Mode::StartTls, "loja@boavista.com.br", password, true, {}},
         [](auto& a, auto&) { a.user = "loja@boavista.com.br", a.password = "errada"; },
         Kind::Authentication,
         {"O servidor SMTP 127.0.0.1 (porta {port}) recusou a autenticação do usuário loja@boavista.com.br.",
          "Resposta do servidor: 535"}},
        {"conexão recusada", {}, [](auto& a, auto&) { a.port = SmtpServer::ClosedPort(); },
         Kind::Connection, {"Não foi possível conectar ao servidor SMTP 127.0.0.1", "conexão recusada"}},
        {"servidor inexistente", {}, [](auto& a, auto&) { a.host = "nao-existe.invalid"; }, Kind::Connection,
         {"Servidor SMTP não encontrado: nao-existe.invalid."}},
        {"certificado não confiável (STARTTLS)", {Mode::StartTls, {}, {}, true, {}},
         [](auto& a, auto&) { a.caFile.clear(); }, Kind::Certificate,
         {"O certificado do servidor SMTP 127.0.0.1 (porta {port}) não é confiável"}},
        {"certificado não confiável (SSL)", {Mode::ImplicitTls, {}, {}, true, {}},
         [](auto& a, auto&) { a.caFile.clear(); }, Kind::Certificate, {"não é confiável"}},
        {"servidor sem STARTTLS", {}, [](auto& a, auto&) { a.security = Security::StartTls; }, Kind::Tls,
         {"O servidor SMTP 127.0.0.1 (porta {port}) não oferece conexão criptografada (STARTTLS)."}},
        {"login sem TLS num servidor que só autentica com TLS", {Mode::StartTls, "u@x.test", password, true, {}},
         [&](auto& a, auto&) { a.security = Security::None, a.user = "u@x.test", a.password = password; },
         Kind::Authentication,
         {"O servidor SMTP 127.0.0.1 não oferece autenticação nesta conexão; ele exige uma conexão criptografada (STARTTLS)."}},
        {"destinatário recusado", {Mode::Plain, {}, {}, true, {"gerente@boavista.com.br"}}, [](auto&, auto&) {},
         Kind::Recipient,
         {"O servidor SMTP recusou o destinatário gerente@boavista.com.br. Resposta do servidor: 550 5.1.1 Mailbox unavailable"}},
        {"sem remetente", {}, [](auto&, auto& m) { m.fromAddress.clear(); }, Kind::Input,
         {"Endereço do remetente não informado."}},
        {"sem destinatário", {}, [](auto&, auto& m) { m.to.clear(), m.AddRecipients(" ; "); }, Kind::Input,
         {"Nenhum destinatário informado."}},
        {"endereço com comando embutido", {},
         [](auto&, auto& m) { m.to = {{"a@b.test>\r\nRSET", {}}}; }, Kind::Input, {"Endereço de e-mail inválido"}},
        {"sem servidor", {}, [](auto& a, auto&) { a.host.clear(); }, Kind::Input, {"Servidor SMTP não informado."}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        START_SERVER(server, c.server);
        // The account's security follows the server's mode, so each case changes only the part it
        // sets out to break.
        mail::SmtpAccount account = AccountFor(*server, c.server.mode == Mode::ImplicitTls ? Security::ImplicitTls
                                                      : c.server.mode == Mode::StartTls ? Security::StartTls
                                                                                        : Security::None);
        mail::SmtpMessage message = Message("corpo\n");
        c.change(account, message);
        try {
            mail::SmtpClient::Send(account, message);
            ADD_FAILURE() << "no failure";
        } catch (const mail::SmtpError& e) {
            const std::string what = e.what();
            EXPECT_EQ(e.kind(), c.kind) << what;
            for (auto f : c.fragments) {
                // The placeholder takes the port this round's server was given, since each server
                // has its own.
                if (auto p = f.find("{port}"); p != std::string::npos) f.replace(p, 6, std::to_string(server->Port()));
                EXPECT_NE(what.find(f), std::string::npos) << what;
            }
            EXPECT_EQ(what.find(password), std::string::npos);
            EXPECT_EQ(what.find("errada"), std::string::npos);
        }
        // No case may deliver a message.
        EXPECT_TRUE(server->Messages().empty());
        // Input errors stop before any connection, so the server sees no command at all.
        if (c.kind == Kind::Input) {
            EXPECT_TRUE(server->Commands().empty());
        }
    }
}

}  // namespace
