#pragma once
// An SmtpMessage turned into the bytes of an Internet message (RFC 5322 with MIME).
#include "mail/SmtpClient.h"

#include <string>
#include <string_view>
#include <vector>

namespace mail {

// Everything that does not depend on the server (checking the addresses, converting the
// texts, reading the attachments) happens in the constructor, so that a message that
// cannot be sent fails before any connection is made. Compose only picks the body's
// transfer encoding once the server's capabilities are known.
class MimeMessage {
public:
    // Throws SmtpError(Kind::Input).
    explicit MimeMessage(const SmtpMessage& message);

    // The whole message, CR LF lines, ending with CR LF. serverTakes8Bit: the server
    // announced 8BITMIME.
    std::string Compose(bool serverTakes8Bit) const;

    const std::string& EnvelopeSender() const { return sender_; }
    const std::vector<std::string>& EnvelopeRecipients() const { return recipients_; }

private:
    struct Part {
        std::string headers;  // Content-Type and Content-Disposition lines, CR LF ended
        std::string base64;   // encoded content
    };
    std::string TextPart(bool serverTakes8Bit) const;

    std::string sender_;
    std::vector<std::string> recipients_;
    std::string headers_;      // Date .. Subject, MIME-Version, CR LF ended
    std::string textBytes_;    // body in its charset, CR LF lines
    std::string textType_;     // "text/plain; charset=ISO-8859-1"
    std::vector<Part> attachments_;
    std::string boundary_;
};

// Building blocks (also used by the tests).

// Quoted-printable of bytes whose lines end in CR LF (RFC 2045): lines of at most 76
// characters, soft line breaks, blanks before a line end encoded.
std::string EncodeQuotedPrintable(std::string_view bytes);

// A header field's text: as it stands when it is printable ASCII, else RFC 2047 encoded
// words (ISO-8859-1 when every character fits, else UTF-8). `used` is the length of the
// line before the text ("Subject: " = 9); long values are folded.
std::string EncodeHeaderText(std::string_view utf8, std::size_t used);

}  // namespace mail
