/*
 * Tests TEmailSender's SMTP path and its path through an external xdg-email program. The
 * EmailSender fixture opens a fresh database per test. ConfigMail stores the server's port in the
 * database and writes ConfigMail.ini with the host, sender, credentials, SSL flag and certificate
 * authority file. Tests then start a local SmtpServer in the mode they need and check the
 * messages, SMTP commands and log lines it leaves. MailProgram builds on the same fixture, puts a
 * recording xdg-email script first on PATH, and restores PATH in TearDown.
 */
#include "data/ParametrosDao.h"
#include "data/UCriptografiaUtil.h"
#include "mailing/ClassEmailMAPI.h"
#include "mailing/UEmailSender.h"
#include "tests/mail/MailTestSupport.h"
#include "tests/support/MessageOf.h"
#include "tests/support/SmtpServer.h"

#include <gtest/gtest.h>

namespace {

using testsupport::SmtpServer;
using Mode = SmtpServer::Mode;
using mailtest::LogLines;
using mailtest::WriteFile;

// GTEST_SKIP returns from the enclosing function, so this macro must be used at statement level in
// the test body, and the server variable must be checked before anything else uses it.
#define START_SERVER(var, options)                     \
    std::string why_##var;                             \
    auto var = SmtpServer::Start(options, &why_##var); \
    if (!var) GTEST_SKIP() << why_##var

// Every failed send is expected to log exactly one line starting with this prefix, and the tests
// count lines that contain it.
constexpr const char* kSendError = "Erro ao enviar e-mail. Motivo:";

class EmailSender : public ::testing::Test {
protected:
    void SetUp() override {
        mailtest::ProcessLog();
        // A fresh database and folder per test keep ConfigMail.ini, EnvioEmailOffline.ini and
        // stored settings from leaking between tests.
        shop_ = std::make_unique<testsupport::TestDatabase>();
        connection_.Open(shop_->Settings());
    }
    std::filesystem::path Folder() const { return shop_->Folder(); }

    // ConfigMail.ini for the server, with the given [Email] lines after the usual ones.
    void ConfigMail(const SmtpServer& server, const std::string& extra, bool ssl) {
        // The SMTP port is read from the database (PARACAD.PORTACOMUNICACAO, as the last check of
        // TheSecurityFollowsTheSslKeyAndThePort shows), not from ConfigMail.ini, so it is set
        // there.
        mailtest::SetPort(connection_, server.Port());
        // Extra lines go after the usual keys, so a test can add keys such as OpcaoEnvio without
        // rewriting the file.
        WriteFile(Folder() / "ConfigMail.ini",
                  "[Email]\r\nServidor_smtp=127.0.0.1\r\nNomeEmpresa=Loja Boa Vista\r\nDe=loja@boavista.com.br\r\n"
                  "Usuario=loja@boavista.com.br\r\nSenha=s3nha\r\nSSL=" + std::string(ssl ? "S" : "N") + "\r\n"
                  "Autoridades=" + SmtpServer::AuthorityFile().string() + "\r\n" + extra);
    }

    std::unique_ptr<testsupport::TestDatabase> shop_;
    db::Connection connection_;
};

// Byte i is (7i + i/251) & 0xFF, e.g. byte 251 is (1757 + 1) & 0xFF = 222; the slow i/251 term
// keeps the 256-byte cycle of 7i from repeating exactly.
std::string Bytes(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
}

TEST_F(EmailSender, ConfigMailAccountSendsHtmlWithTheAttachmentAndPlainTextWithout) {
    SmtpServer::Options o;
    o.mode = Mode::StartTls;
    o.user = "loja@boavista.com.br", o.password = "s3nha";
    START_SERVER(server, o);
    ConfigMail(*server, "", true);
    const std::string data = Bytes(200'003);  // several read pieces, a short last line
    WriteFile(Folder() / "XMLS_NF_E.zip", data);
    // The second path does not exist, yet both sends still succeed and only the existing file
    // arrives, which is why the HTML message has exactly two parts.
    const std::vector<std::string> files{(Folder() / "XMLS_NF_E.zip").string(), "/nao/anexado.zip"};

    TEmailSender html(connection_);
    html.SetSubject("Notas Fiscais Eletrônicas");
    html.SetBody("<p>Emissão de notas</p>");
    html.AddAttachments(&files);
    // The second argument picks the format: false sends the body as HTML, true as plain text.
    ASSERT_TRUE(html.Send("contador@escritorio.com.br", false));

    TEmailSender plain(connection_);
    plain.SetSubject("Assunto");
    plain.SetBody("Configuração\r\n");
    plain.AddAttachments(&files);
    ASSERT_TRUE(plain.Send("contador@escritorio.com.br", true));

    const auto got = server->Messages();
    ASSERT_EQ(got.size(), 2u) << server->Log();
    const auto& h = got[0];
    EXPECT_TRUE(h.tls);
    EXPECT_EQ(h.login, "loja@boavista.com.br");
    EXPECT_EQ(h.fromName, "Loja Boa Vista");
    EXPECT_EQ(h.fromAddress, "loja@boavista.com.br");
    EXPECT_EQ(h.rcptTos, std::vector<std::string>{"contador@escritorio.com.br"});
    // The recipient's display name is not ASCII, so it is encoded as an ISO-8859-1 Q-word while
    // the address stays plain.
    EXPECT_EQ(h.Header("To"), "=?ISO-8859-1?Q?Destinat=E1rio?= <contador@escritorio.com.br>");
    EXPECT_EQ(h.subject, "Notas Fiscais Eletrônicas");
    EXPECT_TRUE(h.defects.empty()) << h.raw.substr(0, 2000);
    ASSERT_EQ(h.parts.size(), 2u);
    EXPECT_EQ(h.parts[0].contentType, "text/html");
    EXPECT_EQ(h.parts[0].charset, "utf-8");
    EXPECT_EQ(h.parts[0].text, "<p>Emissão de notas</p>");
    EXPECT_EQ(h.parts[1].filename, "XMLS_NF_E.zip");
    // Comparing with == inside EXPECT_TRUE keeps a failure from printing both 200 KB strings.
    EXPECT_TRUE(h.parts[1].data == data) << "the attachment changed on the way";

    const auto& p = got[1];
    ASSERT_EQ(p.parts.size(), 1u);
    EXPECT_EQ(p.parts[0].contentType, "text/plain");
    EXPECT_EQ(p.parts[0].charset, "utf-8");
    // The CRLF written into the body arrives as a single LF in the decoded text.
    EXPECT_EQ(p.parts[0].text, "Configuração\n");
}

TEST_F(EmailSender, AccountsThatCannotSendAnswerFalse) {
    START_SERVER(server, SmtpServer::Options{});
    mailtest::SetPort(connection_, server->Port());
    {
        SCOPED_TRACE("no ConfigMail.ini: an HTML send stops before connecting, without a log line");
        LogLines log;
        TEmailSender s(connection_);
        // With no ConfigMail.ini an HTML send fails silently and never connects, while a plain
        // send gets as far as finding no host and logs one line.
        EXPECT_FALSE(s.Send("a@b.com.br", false));
        EXPECT_TRUE(log.Get().empty());
        EXPECT_TRUE(server->Commands().empty());
        EXPECT_FALSE(s.Send("a@b.com.br", true));  // no host: logged
        EXPECT_EQ(log.With(kSendError).size(), 1u);
    }
    {
        SCOPED_TRACE("OpcaoEnvio 2 sends nothing");
        // ConfigMail is still called so the port is stored; only OpcaoEnvio=2 keeps the send from
        // reaching the server.
        ConfigMail(*server, "OpcaoEnvio=2\r\n", false);
        TEmailSender s(connection_);
        EXPECT_FALSE(s.Send("a@b.com.br", true));
        EXPECT_TRUE(server->Commands().empty());
    }
    {
        SCOPED_TRACE("SSL \"s\" counts as off: the plain server takes the message");
        ConfigMail(*server, "", false);
        // The file is rewritten after ConfigMail stored the port, with an empty user and a
        // lowercase "s", so only the upper-case value turns TLS on.
        WriteFile(Folder() / "ConfigMail.ini",
                  "[Email]\r\nServidor_smtp=127.0.0.1\r\nDe=loja@boavista.com.br\r\nUsuario=\r\nSSL=s\r\n");
        TEmailSender s(connection_);
        EXPECT_TRUE(s.Send("a@b.com.br", true));
        ASSERT_EQ(server->Messages().size(), 1u);
        EXPECT_FALSE(server->Messages()[0].tls);
    }
}

TEST_F(EmailSender, TlsThatCannotBeHadSendsNothingAndLogsWhy) {
    struct Case {
        const char* name;
        Mode server;
        bool trusted;
    } cases[] = {{"server without STARTTLS", Mode::Plain, true}, {"untrusted certificate", Mode::StartTls, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SmtpServer::Options o;
        o.mode = c.server;
        START_SERVER(server, o);
        ConfigMail(*server, "", true);
        if (!c.trusted)
            WriteFile(Folder() / "ConfigMail.ini", "[Email]\r\nServidor_smtp=127.0.0.1\r\nDe=loja@boavista.com.br\r\n"
                                                   "Usuario=loja@boavista.com.br\r\nSenha=segredo-123\r\n");
        LogLines log;
        TEmailSender s(connection_);
        EXPECT_FALSE(s.Send("a@b.com.br", true));
        EXPECT_TRUE(server->Messages().empty());
        const auto lines = log.With(kSendError);
        ASSERT_EQ(lines.size(), 1u);
        // No log line may contain the password, even when the send fails.
        for (const auto& l : log.Get()) EXPECT_EQ(l.find("segredo-123"), std::string::npos) << l;
        // The failure must come before MAIL, so no part of the message reaches a server whose TLS
        // could not be had.
        for (const auto& cmd : server->Commands()) EXPECT_NE(cmd.verb, "MAIL");
    }
}

TEST_F(EmailSender, DefaultAccountSendsPlainTextOverTlsFromTheFirstByte) {
    SmtpServer::Options o;
    o.mode = Mode::ImplicitTls;
    o.user = "envio@zel.test", o.password = "Padr@o 465";
    START_SERVER(server, o);
    // Port 25 in the database shows that the default account takes its port from
    // EnvioEmailOffline.ini instead.
    mailtest::SetPort(connection_, 25);  // the default account does not use it
    TParaDivDao paradiv(connection_);
    TParaDiv address, password;
    address.SetId_descricao("EMAILPADRAOENVIO");
    address.CampoString = "envio@zel.test";
    password.SetId_descricao("SENHAEMAILPADRAOENVIO");
    // The stored password is enciphered the way the sender reads it back, and the server accepts
    // only the deciphered value.
    password.CampoString = EncipherText("Padr@o 465", 20);
    ASSERT_TRUE(paradiv.Save(address));
    ASSERT_TRUE(paradiv.Save(password));
    WriteFile(Folder() / "EnvioEmailOffline.ini", "[PADRAO]\r\nSERVIDOR=127.0.0.1\r\nPORTA=" +
                                                      std::to_string(server->Port()) + "\r\nAUTORIDADES=" +
                                                      SmtpServer::AuthorityFile().string() + "\r\n");
    LogLines log;
    TEmailSender html(connection_, TEmailSender::ContaPadrao{});
    // As with ConfigMail.ini, an HTML send through the default account returns false with no log
    // line and no connection.
    EXPECT_FALSE(html.Send("contador@escritorio.com.br", false));
    EXPECT_TRUE(log.Get().empty());
    EXPECT_TRUE(server->Commands().empty());

    TEmailSender s(connection_, TEmailSender::ContaPadrao{});
    s.SetSubject("Notas");
    s.SetBody("Emissão");
    ASSERT_TRUE(s.Send("contador@escritorio.com.br", true)) << log.Get().size();
    const auto got = server->Messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].tls);
    EXPECT_EQ(got[0].login, "envio@zel.test");
    EXPECT_EQ(got[0].fromAddress, "envio@zel.test");
    // The sender name comes from neither the database nor the ini written here.
    EXPECT_EQ(got[0].fromName, "ZEL Informatica");
    EXPECT_EQ(got[0].parts.at(0).text, "Emissão\n");  // a plain message ends with its line end
    // A fresh sender shows that the default account always selects TLS from the first byte.
    EXPECT_EQ(TEmailSender(connection_, TEmailSender::ContaPadrao{}).Account().security,
              mail::SmtpSecurity::ImplicitTls);
}

// Port 465 speaks TLS from the first byte; any other port with SSL on requires STARTTLS.
TEST_F(EmailSender, TheSecurityFollowsTheSslKeyAndThePort) {
    struct Case {
        const char* ssl;
        int port;
        mail::SmtpSecurity security;
    } cases[] = {{"S", 465, mail::SmtpSecurity::ImplicitTls},
                 {"S", 587, mail::SmtpSecurity::StartTls},
                 {"N", 465, mail::SmtpSecurity::None},
                 {"s", 587, mail::SmtpSecurity::None}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ssl) + " " + std::to_string(c.port));
        mailtest::SetPort(connection_, c.port);
        WriteFile(Folder() / "ConfigMail.ini", std::string("[Email]\r\nSSL=") + c.ssl + "\r\nAUTENTICASERVIDORHH=N\r\n");
        const TEmailSender s(connection_);
        EXPECT_EQ(s.Account().port, c.port);
        EXPECT_EQ(s.Account().security, c.security);
        // With no Servidor_smtp key the host falls back to the key's default while the port and
        // security still follow the database and the SSL key.
        EXPECT_EQ(s.Account().host, "smtp.servidor.com.br");  // the key's default
    }
    // Once the port column is gone, the constructor itself throws, and its message names the table
    // and column it could not read.
    connection_.ExecuteUnparsed("ALTER TABLE PARACAD DROP PORTACOMUNICACAO");
    const std::string m = testsupport::MessageOf([&] { TEmailSender s(connection_); });
    EXPECT_EQ(m.rfind("Não foi possível ler a porta SMTP (PARACAD.PORTACOMUNICACAO). Motivo: ", 0), 0u) << m;
}

TEST_F(EmailSender, EncodedCredentialsAndAMissingAttachment) {
    SmtpServer::Options o;
    o.user = "abc", o.password = "xyz";
    START_SERVER(server, o);
    ConfigMail(*server, "", false);
    // ConfigMail only stored the port; with Criptografia=S the Usuario and Senha values are
    // decoded before login, and the server accepts only abc/xyz.
    WriteFile(Folder() / "ConfigMail.ini", "[Email]\r\nServidor_smtp=127.0.0.1\r\nDe=loja@boavista.com.br\r\n"
                                           "Usuario=099098097\r\nSenha=122121120\r\nSSL=N\r\nCriptografia=S\r\n");
    LogLines log;
    TEmailSender s(connection_);
    const std::vector<std::string> missing{(Folder() / "sumiu.zip").string()};
    s.AddAttachments(&missing);
    // A missing attachment is logged when it is added, not when the message is sent, and the send
    // still succeeds without it.
    EXPECT_EQ(log.With("Anexo não encontrado: " + missing[0]).size(), 1u);
    ASSERT_TRUE(s.Send("a@b.com.br", true));
    ASSERT_EQ(server->Messages().size(), 1u);
    EXPECT_EQ(server->Messages()[0].login, "abc");

    WriteFile(Folder() / "ConfigMail.ini", "[Email]\r\nUsuario=0990980971\r\nSenha=4242424242\r\nCriptografia=S\r\n");
    // Values that cannot be decoded make the constructor throw; the message names the key but
    // never repeats the stored value.
    const std::string m = testsupport::MessageOf([&] { TEmailSender bad(connection_); });
    EXPECT_NE(m.find("Usuario"), std::string::npos) << m;
    EXPECT_EQ(m.find("0990980971"), std::string::npos) << m;
}

}  // namespace

namespace {

// A recording xdg-email first on PATH: its arguments, NUL-separated, in a file; the exit
// status the test asks for.
class MailProgram : public EmailSender {
protected:
    // The script empties the record file, appends each argument followed by a NUL, and exits with
    // XDG_EXIT or 0, so each run leaves only its own arguments.
    void SetUp() override {
        EmailSender::SetUp();
        const char* old = std::getenv("PATH");
        oldPath_ = old ? old : "";
        bin_ = Folder() / "bin";
        std::filesystem::create_directories(bin_);
        record_ = Folder() / "args.bin";
        WriteFile(bin_ / "xdg-email", "#!/bin/sh\n: > '" + record_.string() +
                                          "'\nfor a in \"$@\"; do printf '%s\\0' \"$a\" >> '" + record_.string() +
                                          "'; done\nexit ${XDG_EXIT:-0}\n");
        // The script must be executable for PATH lookup to run it.
        std::filesystem::permissions(bin_ / "xdg-email", std::filesystem::perms::owner_all);
        ::setenv("PATH", (bin_.string() + ":" + oldPath_).c_str(), 1);
        mailtest::SetPort(connection_, 25);
        // With OpcaoEnvio=1, the sends in these tests go to the program instead of an SMTP server.
        WriteFile(Folder() / "ConfigMail.ini", "[Email]\r\nOpcaoEnvio=1\r\nNomeEmpresa=Loja\r\nDe=loja@boavista.com.br\r\n");
    }
    // PATH and XDG_EXIT are process-wide, so they are restored before later tests run.
    void TearDown() override {
        ::setenv("PATH", oldPath_.c_str(), 1);
        ::unsetenv("XDG_EXIT");
        EmailSender::TearDown();
    }
    // Splitting on NUL keeps arguments that contain spaces, quotes or line breaks whole; a missing
    // record file gives an empty list.
    std::vector<std::string> Args() const {
        std::ifstream in(record_, std::ios::binary);
        std::vector<std::string> out;
        for (std::string a; std::getline(in, a, '\0');) out.push_back(a);
        return out;
    }
    std::string oldPath_;
    std::filesystem::path bin_, record_;
};

TEST_F(MailProgram, TheMessageReachesTheProgramAsSeparateArguments) {
    TMail mail;
    // Line breaks in the sender's name are dropped, so "Loja\r\nBoa Vista" becomes "LojaBoa
    // Vista".
    mail.NomeRemetente = "Loja\r\nBoa Vista";
    mail.EmailRemetente = "loja@boavista.com.br";
    mail.Destinatarios = "a@x.com.br\r\nb@y.com.br";
    mail.Assunto = "Notas \"fiscais\"; março";
    mail.Corpo = "Linha 1\nLinha 2";
    const MapiMessage m = MontarMensagemMAPI(mail);
    ASSERT_TRUE(m.lpOriginator);
    EXPECT_EQ(m.lpOriginator->lpszName, "LojaBoa Vista");
    EXPECT_EQ(m.lpOriginator->lpszAddress, "SMTP:loja@boavista.com.br");
    ASSERT_EQ(m.lpRecips.size(), 2u);
    EXPECT_EQ(m.lpRecips[1].ulRecipClass, 1u);
    EXPECT_EQ(m.lpRecips[1].lpszName, "b@y.com.br");
    EXPECT_EQ(m.lpRecips[1].lpszAddress, "SMTP:b@y.com.br");
    EXPECT_TRUE(m.lpFiles.empty());

    EnviarMAPI(mail);
    EXPECT_EQ(mail.Resultado, 0);
    // Recipients come last, after every option, and each line of Destinatarios becomes its own
    // argument.
    EXPECT_EQ(Args(), (std::vector<std::string>{"--utf8", "--subject", "Notas \"fiscais\"; março", "--body",
                                                "Linha 1\nLinha 2", "a@x.com.br", "b@y.com.br"}));

    const std::vector<std::string> files{"/tmp/a b/XMLS.zip", "/tmp/c.xml"};
    mail.Anexos = &files;
    // An empty subject leaves out --subject entirely, as the next expected argument list shows.
    mail.Assunto.clear();
    const MapiMessage withFiles = MontarMensagemMAPI(mail);
    ASSERT_EQ(withFiles.lpFiles.size(), 2u);
    EXPECT_EQ(withFiles.lpFiles[0].lpszFileName, "XMLS.zip");
    EXPECT_EQ(withFiles.lpFiles[0].nPosition, 0xFFFFFFFFu);
    EnviarMAPI(mail);
    EXPECT_EQ(Args(), (std::vector<std::string>{"--utf8", "--body", "Linha 1\nLinha 2", "--attach", "/tmp/a b/XMLS.zip",
                                                "--attach", "/tmp/c.xml", "a@x.com.br", "b@y.com.br"}));

    // Each address that could pass as an option, a mailto query, or a list of several addresses
    // makes the call throw before the program runs.
    for (const char* bad : {"-x@y.com.br", "--attach=/etc/passwd", "nao e endereco",
                            "x@y.com.br?attach=/etc/passwd", "mailto:x@y.com.br", "x@y.com.br,z@w.com.br",
                            "x@y.com.br&cc=z@w.com.br", "x@y.com.br#frag", "x%3Fa@y.com.br"}) {
        mail.Destinatarios = std::string("a@x.com.br\n") + bad;
        // The record is removed first, so its absence afterwards proves the program never started.
        std::filesystem::remove(record_);
        EXPECT_THROW(EnviarMAPI(mail), std::runtime_error) << bad;
        EXPECT_FALSE(std::filesystem::exists(record_)) << bad;
    }
}

TEST_F(MailProgram, SendAnswersFalseWhenTheProgramFailsOrIsMissing) {
    const std::vector<std::string> files{(Folder() / "ConfigMail.ini").string()};
    {
        TEmailSender s(connection_);
        s.SetSubject("Assunto");
        s.AddAttachments(&files);
        // An HTML send through the program succeeds, and the attachment becomes an --attach
        // argument.
        EXPECT_TRUE(s.Send("contador@escritorio.com.br", false));
        EXPECT_EQ(Args(), (std::vector<std::string>{"--utf8", "--subject", "Assunto", "--attach", files[0],
                                                    "contador@escritorio.com.br"}));
    }
    // The program's real end is logged; the caller's result stays the one failure code.
    for (const auto& [exit, why] : {std::pair{"4", "o programa de e-mail terminou com o código 4."},
                                    std::pair{"kill", "o programa de e-mail foi encerrado pelo sinal 9 (SIGKILL)."}}) {
        ::setenv("XDG_EXIT", exit, 1);
        // For the signal case the script is replaced by one that kills its own shell with SIGKILL.
        if (std::string(exit) == "kill")
            WriteFile(bin_ / "xdg-email", "#!/bin/sh\nkill -9 $$\n");
        LogLines log;
        TEmailSender s(connection_);
        EXPECT_FALSE(s.Send("contador@escritorio.com.br", false));
        const auto lines = log.With(kSendError);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(why), std::string::npos) << lines[0];
    }
    // One recipient: a line break never hands the program a second one.
    std::filesystem::remove(record_);
    {
        LogLines log;
        TEmailSender s(connection_);
        // A line break in the single recipient is rejected as an invalid address before the
        // program runs, so it never becomes a second recipient.
        EXPECT_FALSE(s.Send("contador@escritorio.com.br\noutro@fora.com", false));
        const auto lines = log.With(kSendError);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("Endereço de e-mail inválido: \"contador@escritorio.com.br\\noutro@fora.com\""),
                  std::string::npos)
            << lines[0];
        EXPECT_FALSE(std::filesystem::exists(record_));
    }
    ::setenv("PATH", "/nonexistent", 1);
    {
        LogLines log;
        TEmailSender s(connection_);
        // With PATH pointing nowhere the program cannot be found, and the one logged failure names
        // xdg-email.
        EXPECT_FALSE(s.Send("contador@escritorio.com.br", false));
        const auto lines = log.With(kSendError);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("xdg-email"), std::string::npos) << lines[0];
    }
}

}  // namespace
