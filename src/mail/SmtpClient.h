#pragma once
// Sending one e-mail message through an SMTP server (libcurl underneath).
//
//   mail::SmtpAccount account{"smtp.loja.com.br", 587, mail::SmtpSecurity::StartTls, "user", "pw"};
//   mail::SmtpMessage message;
//   message.fromAddress = "loja@loja.com.br";
//   message.AddRecipients("a@x.com.br; b@y.com.br");
//   message.subject = "Assunto";
//   message.body = "Linha 1\nLinha 2";
//   mail::SmtpClient::Send(account, message);   // throws mail::SmtpError
//
// Texts are UTF-8. Every failure is an SmtpError whose message, in Portuguese, says what
// failed and carries the server's reply when there was one; the password never appears in it.
#include "mail/SmtpMessage.h"

#include <chrono>
#include <filesystem>
#include <string>

namespace mail {

enum class SmtpSecurity {
    None,         // plain connection, no TLS at all
    StartTls,     // plain connection upgraded with STARTTLS; refused when the server can't
    ImplicitTls,  // TLS from the first byte (smtps, usually port 465)
};

// The server and the login. TLS is 1.2 or later and the server certificate is always
// verified: against the system's authorities, or against caFile when it is set.
struct SmtpAccount {
    std::string host;
    int port = 587;
    SmtpSecurity security = SmtpSecurity::None;
    std::string user;      // empty: no authentication
    std::string password;
    std::filesystem::path caFile;  // PEM file of the authorities to trust instead of the system's
    std::chrono::milliseconds connectTimeout{10'000};
    std::chrono::milliseconds replyTimeout{120'000};  // longest wait for one server reply
};

// One SMTP session per Send: connect, greet, secure, authenticate, send, quit.
class SmtpClient {
public:
    // Sends the message to every recipient at once, or to nobody: a refused recipient fails
    // the whole send before the message is transferred. Re-greets (EHLO) after STARTTLS.
    static void Send(const SmtpAccount& account, const SmtpMessage& message);
};

}  // namespace mail
