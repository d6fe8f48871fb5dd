#pragma once
// An SmtpMessage turned into the bytes of an Internet message (RFC 5322 with MIME).
#include "mail/SmtpMessage.h"

#include <fstream>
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
    // announced 8BITMIME. Holds every attachment in memory: the sender streams instead.
    std::string Compose(bool serverTakes8Bit) const;

    const std::string& EnvelopeSender() const { return sender_; }
    const std::vector<std::string>& EnvelopeRecipients() const { return recipients_; }

private:
    friend class MimeStream;
    struct Part {
        std::string headers;  // Content-Type and Content-Disposition lines, CR LF ended
        std::filesystem::path file;  // encoded while it is read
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

// The message's bytes in pieces, as Compose gives them at once: the attachments are read from
// their files and encoded as the bytes are asked for, so memory stays small for any size.
class MimeStream {
public:
    MimeStream(const MimeMessage& message, bool serverTakes8Bit);
    // Up to `size` bytes; 0 at the end. Throws SmtpError(Kind::Input) when a file can no
    // longer be read.
    std::size_t Read(char* buffer, std::size_t size);

private:
    struct Segment {
        std::string text;            // literal bytes, or
        std::filesystem::path file;  // an attachment, base64 lines joined by CR LF
    };
    bool Refill();

    std::vector<Segment> segments_;
    std::size_t index_ = 0;
    std::string pending_;  // bytes ready to hand out
    std::size_t pendingAt_ = 0;
    std::ifstream file_;
    bool fileOpen_ = false;
    bool firstLine_ = true;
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
