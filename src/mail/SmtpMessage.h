#pragma once
// One e-mail message as the program fills it in, and the error every step of sending it
// throws. Below both the MIME writer and the SMTP session, which read the message.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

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

}  // namespace mail
