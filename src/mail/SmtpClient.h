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
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

struct Mailbox {
    std::string address;
    std::string name;  // display name, may be empty
};

struct Attachment {
    std::filesystem::path file;  // read when the message is sent
    std::string name;            // shown name; the file's name when empty
    std::string contentType;     // guessed from the extension when empty
};

// The charset of the text part: the smallest that holds the text (ISO-8859-1, else UTF-8), or
// always UTF-8.
enum class TextCharset { Smallest, Utf8 };

struct SmtpMessage {
    std::string fromAddress;
    std::string fromName;
    std::vector<Mailbox> to;
    std::string subject;
    // Lines may end in "\n" or "\r\n". Sent as ISO-8859-1 when every character fits, else
    // as UTF-8 (never a lossy substitution); 8bit when the server announces 8BITMIME and
    // every line is short enough, else quoted-printable.
    std::string body;
    std::string contentType = "text/plain";  // "text/plain" or "text/html"
    TextCharset charset = TextCharset::Smallest;  // Utf8: "charset=utf-8" whatever the text
    // multipart/mixed when not empty. Each file must be readable when the message is built;
    // it is read and encoded piece by piece while the message is sent, never held whole.
    std::vector<Attachment> attachments;

    // Adds the addresses of a ";"-separated text; blanks around them and empty entries are
    // ignored.
    void AddRecipients(std::string_view list);
};

class SmtpError : public std::runtime_error {
public:
    enum class Kind {
        Input,           // the message or account cannot be sent as given (nothing sent)
        Connection,      // host not found, connection refused, timed out or dropped
        TlsInit,         // the TLS library could not be set up
        Tls,             // TLS negotiation failed, or the server offers no STARTTLS
        Certificate,     // server certificate not trusted / not for this host
        Authentication,  // login refused, or no authentication offered
        Sender,          // MAIL FROM refused
        Recipient,       // RCPT TO refused (nothing is sent to anybody)
        Message,         // DATA or the message itself refused
        Protocol,        // anything else the server or the transfer got wrong
    };
    SmtpError(Kind kind, const std::string& message, std::string serverReply = {});
    Kind kind() const { return kind_; }
    // The server's last reply (code and text, lines joined by " | "), when there was one.
    const std::string& serverReply() const { return serverReply_; }

private:
    Kind kind_;
    std::string serverReply_;
};

// One SMTP session per Send: connect, greet, secure, authenticate, send, quit.
class SmtpClient {
public:
    // Sends the message to every recipient at once, or to nobody: a refused recipient fails
    // the whole send before the message is transferred. Re-greets (EHLO) after STARTTLS.
    static void Send(const SmtpAccount& account, const SmtpMessage& message);
};

}  // namespace mail
