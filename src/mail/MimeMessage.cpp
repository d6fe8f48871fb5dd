/*
 * Builds an Internet message with MIME from an SmtpMessage and hands out its bytes. The
 * MimeMessage constructor validates the addresses and converts the body to ISO-8859-1 or UTF-8. It
 * also checks that each attachment can be read and prepares the Date, From, To, Subject and
 * Message-ID headers. TextPart picks the body's transfer encoding once the server's 8BITMIME
 * support is known. MimeStream lays the message out as segments of literal text and attachment
 * files, and Refill base64-encodes each file in chunks as Read asks for bytes. Compose drains such
 * a stream, so it yields the same bytes an upload reads.
 */
#include "mail/MimeMessage.h"

#include "platform/TextCodec.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace mail {
namespace {

using Kind = SmtpError::Kind;

// An invalid UTF-8 sequence is an input error, never guessed at.
void RequireUtf8(std::string_view s, const std::string& what) {
    // A nonzero position means invalid text and is reported. Zero passes.
    if (const std::size_t position = platform::InvalidUtf8Position(s))
        throw SmtpError(Kind::Input, "Texto com codificação UTF-8 inválida em " + what + ", na posição " +
                                         std::to_string(position) + ".");
}

// The text in the mail's charset: ISO-8859-1 when every character fits, else UTF-8 as it is.
struct Charset {
    std::string bytes;
    const char* name;
};

Charset ToMailCharset(std::string_view utf8, const std::string& what, TextCharset choice = TextCharset::Smallest) {
    RequireUtf8(utf8, what);
    // An explicit Utf8 choice keeps the bytes as they are. Headers always use the default, so
    // EncodedWords only ever sees the "UTF-8" spelling from the fallback below.
    if (choice == TextCharset::Utf8) return {std::string(utf8), "utf-8"};
    // Latin-1 is tried first. When the conversion yields no value, the UTF-8 text is kept
    // unchanged.
    if (auto latin1 = platform::Utf8ToCharset(utf8, "ISO-8859-1")) return {std::move(*latin1), "ISO-8859-1"};
    return {std::string(utf8), "UTF-8"};
}

// A lone CR, a lone LF and a CR LF pair all become CR LF, so "a\r\nb\nc\r" becomes
// "a\r\nb\r\nc\r\n".
std::string NormalizeLineEnds(std::string_view s) {
    std::string out;
    out.reserve(s.size() + s.size() / 32);
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            out += "\r\n";
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else if (s[i] == '\n') {
            out += "\r\n";
        } else {
            out += s[i];
        }
    }
    return out;
}

// Header texts are one line: control characters (CR and LF above all) become blanks.
std::string OneLine(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return out;
}

// Tabs and other control characters fail the test. Any "=?" also forces encoding, so that a reader
// cannot take the plain text for an encoded word.
bool IsPlainAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c <= 0x7E; }) &&
           s.find("=?") == std::string_view::npos;
}

constexpr char kHex[] = "0123456789ABCDEF";

std::string HexByte(unsigned char b) { return {'=', kHex[b >> 4], kHex[b & 0x0F]}; }

// RFC 2047 "Q" encoded words; a character's bytes never straddle two words.
std::string EncodedWords(std::string_view utf8, std::size_t used) {
    const Charset cs = ToMailCharset(utf8, "um cabeçalho");
    const std::string prefix = std::string("=?") + cs.name + "?Q?";
    // Only UTF-8 characters span several bytes; Latin-1 is one byte each. The lead byte gives the
    // length: below 0x80 one, 110xxxxx two, 1110xxxx three, anything else four.
    const bool multiByte = std::string_view(cs.name) == "UTF-8";
    std::vector<std::string> chars;  // each character, encoded
    for (std::size_t i = 0; i < cs.bytes.size();) {
        std::size_t len = 1;
        const auto b = static_cast<unsigned char>(cs.bytes[i]);
        if (multiByte) len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
        std::string enc;
        for (std::size_t k = i; k < i + len; ++k) {
            const auto c = static_cast<unsigned char>(cs.bytes[k]);
            // Q encoding: a blank becomes '_', ASCII letters, digits and !*+-/ stay as they are,
            // and every other byte becomes =XX.
            if (c == ' ') enc += '_';
            else if (std::isalnum(c) && c < 0x80) enc += static_cast<char>(c);
            else if (c == '!' || c == '*' || c == '+' || c == '-' || c == '/') enc += static_cast<char>(c);
            else enc += HexByte(c);
        }
        chars.push_back(enc);
        i += len;
    }
    std::string out, word;
    // With used 9 ("Subject: ") the first word may take 67 columns. When the line already passes
    // column 40 it gets 36. Continuation lines start with one blank and get 75.
    std::size_t room = used < 40 ? 76 - used : 36;  // room on the current line
    auto flush = [&] {
        if (!out.empty()) out += "\r\n ";
        out += prefix + word + "?=";
        word.clear();
        room = 75;
    };
    for (const auto& c : chars) {
        // A word is closed when the next character, with the prefix and the closing "?=", would
        // not fit. A word is never closed while empty, so an over-long character still gets a word
        // of its own.
        if (prefix.size() + word.size() + c.size() + 2 > room && !word.empty()) flush();
        word += c;
    }
    if (!word.empty() || out.empty()) flush();
    return out;
}

// A plain name is quoted, with '"' and '\' escaped by a backslash: x "y" becomes "x \"y\"".
std::string QuotedPhrase(std::string_view name, std::size_t used) {
    const std::string line = OneLine(name);
    if (!IsPlainAscii(line)) return EncodedWords(line, used);
    std::string q = "\"";
    for (char c : line) {
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + "\"";
}

// An envelope address: printable ASCII without blanks or the characters that delimit it.
void CheckAddress(const std::string& address) {
    // The first '@' must have text on both sides: "@b" and "a@" fail.
    const auto at = address.find('@');
    const bool ok = !address.empty() &&
                    std::all_of(address.begin(), address.end(),
                                [](char c) {
                                    return c > 0x20 && c < 0x7F && c != '<' && c != '>' &&
                                           c != '"' && c != ',' && c != ';' && c != '(' &&
                                           c != ')' && c != '\\';
                                }) &&
                    at != std::string::npos && at > 0 && at + 1 < address.size();
    if (!ok) throw SmtpError(Kind::Input, "Endereço de e-mail inválido: \"" + OneLine(address) + "\".");
}

// Without a display name the bare address is written, with no angle brackets.
std::string MailboxText(const Mailbox& m, std::size_t used) {
    if (m.name.empty()) return m.address;
    return QuotedPhrase(m.name, used) + " <" + m.address + ">";
}

// 57 bytes make one base64 line of 76 characters.
constexpr std::size_t kBase64LineBytes = 57;

// Writes the base64 of `data` at `out` (4 characters for every 3 bytes, "=" padded); returns
// the end of what it wrote.
char* Base64Into(std::string_view data, char* out) {
    static constexpr char kTable[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    std::size_t n = data.size();
    // Each group of 3 bytes gives four 6-bit indices: bytes 0x4D 0x61 0x6E give v = 0x4D616E and
    // "TWFu". The caller must supply room for 4 characters per started group of 3 bytes.
    for (; n >= 3; n -= 3, p += 3) {
        const std::uint32_t v = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
        *out++ = kTable[(v >> 18) & 63];
        *out++ = kTable[(v >> 12) & 63];
        *out++ = kTable[(v >> 6) & 63];
        *out++ = kTable[v & 63];
    }
    // One leftover byte gives two characters and "=="; two leftover bytes give three characters
    // and "=".
    if (n > 0) {
        const std::uint32_t v = (std::uint32_t{p[0]} << 16) | (n > 1 ? std::uint32_t{p[1]} << 8 : 0u);
        *out++ = kTable[(v >> 18) & 63];
        *out++ = kTable[(v >> 12) & 63];
        *out++ = n > 1 ? kTable[(v >> 6) & 63] : '=';
        *out++ = '=';
    }
    return out;
}

// An attachment must be readable when the message is built: a missing file fails before
// any connection.
void CheckReadable(const std::filesystem::path& file) {
    // The file is opened and closed only to prove that it can be read. A directory is refused even
    // when the open succeeds.
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open() || std::filesystem::is_directory(file))
        throw SmtpError(Kind::Input, "Não foi possível ler o anexo " + file.string() + ".");
}

// Letters, digits and -.+_ only; an empty string is not a token.
bool IsToken(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '+' || c == '_';
    });
}

// "type/subtype" made of token characters, lower case.
bool IsMediaType(std::string_view s) {
    // Splits at the first '/', so a second '/' ends up in the subtype and fails IsToken. Case is
    // not checked here: callers pass lower-cased text.
    const auto slash = s.find('/');
    return slash != std::string_view::npos && IsToken(s.substr(0, slash)) && IsToken(s.substr(slash + 1));
}

std::string ToLower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string GuessContentType(const std::filesystem::path& file) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {".xml", "application/xml"}, {".pdf", "application/pdf"}, {".zip", "application/zip"},
        {".txt", "text/plain"},      {".htm", "text/html"},       {".html", "text/html"},
        {".csv", "text/csv"},        {".json", "application/json"}, {".png", "image/png"},
        {".jpg", "image/jpeg"},      {".jpeg", "image/jpeg"}};
    // The extension is compared in lower case, so "A.XML" gets application/xml. An unknown or
    // missing extension gets application/octet-stream.
    const std::string ext = ToLower(file.extension().string());
    for (const auto& [e, t] : kTypes)
        if (ext == e) return t;
    return "application/octet-stream";
}

// A file name parameter: quoted when it is plain ASCII, else RFC 2231 in UTF-8.
std::string FileNameParam(const char* param, const std::string& name) {
    const std::string line = OneLine(name);
    // A '"' or '\' also forces the extended form, because the quoted form writes the value without
    // escapes.
    if (IsPlainAscii(line) && line.find('"') == std::string::npos && line.find('\\') == std::string::npos)
        return std::string(param) + "=\"" + line + "\"";
    // Extended form: the prefix "UTF-8''", then every byte other than ASCII letters, digits and
    // .-_ is percent-encoded. "ç" (bytes C3 A7) becomes %C3%A7.
    std::string out = std::string(param) + "*=UTF-8''";
    for (const char ch : line) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) && c < 0x80) out += static_cast<char>(c);
        else if (c == '.' || c == '-' || c == '_') out += static_cast<char>(c);
        else out += '%', out += kHex[c >> 4], out += kHex[c & 0x0F];
    }
    return out;
}

std::string RandomHex(std::size_t n) {
    // One generator per thread, seeded once from random_device. Each hex digit takes the low 4
    // bits of one draw.
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    std::string s;
    while (s.size() < n) s += kHex[rng() & 0x0F];
    return s;
}

// RFC 5322 date with fixed English names: the process locale must not leak into it.
std::string MailDate(std::time_t t) {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    // Local time, with the UTC offset in minutes taken from tm_gmtoff: an offset of -180 prints as
    // "-0300".
    localtime_r(&t, &tm);
    const long off = tm.tm_gmtoff / 60;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[tm.tm_wday],
                  tm.tm_mday, kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                  tm.tm_sec, off < 0 ? '-' : '+', std::labs(off) / 60, std::labs(off) % 60);
    return buf;
}

// "To: a, b" folded before a recipient that would pass column 78.
std::string AddressListHeader(const char* field, const std::vector<Mailbox>& list) {
    // col is the column where the next text starts. An encoded name can itself contain CR LF, so
    // after such a name col becomes the length after its last break.
    std::string out = field;
    std::size_t col = out.size();
    for (std::size_t i = 0; i < list.size(); ++i) {
        // col + 1 counts the blank that is written before the item.
        std::string item = MailboxText(list[i], col + 1);
        if (i + 1 < list.size()) item += ",";
        // The first item is never moved to a new line. A later item moves when it would pass
        // column 78, and the blank added below then starts the continuation line.
        if (i > 0 && col + 1 + item.size() > 78) {
            out += "\r\n";
            col = 0;
        }
        out += " " + item;
        const auto lastBreak = item.rfind("\r\n");
        col = lastBreak == std::string::npos ? col + 1 + item.size() : item.size() - lastBreak - 2;
    }
    return out + "\r\n";
}

}  // namespace

// Expects CR LF line ends, as NormalizeLineEnds gives them. A bare CR or LF is encoded as =0D or
// =0A.
std::string EncodeQuotedPrintable(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    std::size_t col = 0;
    auto emit = [&](std::string_view piece) {
        // 75 visible characters plus the soft break's '=' keep every line at 76 at most. An =XX
        // triple is never split, because it is emitted as one piece.
        if (col + piece.size() > 75) {  // leave room for the soft break's "="
            out += "=\r\n";
            col = 0;
        }
        out += piece;
        col += piece.size();
    };
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // Hard line breaks pass through unchanged and reset the column.
        if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') {
            out += "\r\n";
            col = 0;
            ++i;
            continue;
        }
        // A blank or tab right before a line end, or at the very end, is sent as =20 or =09.
        const bool lineEnd = i + 1 == n || bytes.substr(i + 1, 2) == "\r\n";
        if ((c == ' ' || c == '\t') && !lineEnd) emit(std::string_view(&bytes[i], 1));
        else if (c >= 33 && c <= 126 && c != '=') emit(std::string_view(&bytes[i], 1));
        else emit(HexByte(c));
    }
    return out;
}

std::string EncodeHeaderText(std::string_view utf8, std::size_t used) {
    const std::string line = OneLine(utf8);
    if (!IsPlainAscii(line)) return EncodedWords(line, used);
    // Short plain text is returned as it is: after "Subject: " (9 columns), up to 69 characters
    // fit in 78.
    if (used + line.size() <= 78) return line;
    // Fold at blanks; a word too long for one line stays whole (up to the 998 limit).
    std::string out;
    std::size_t col = used;
    // Splitting with >> treats any run of whitespace as one break, so several blanks in a row come
    // out as one.
    std::istringstream words(line);
    for (std::string w; words >> w;) {
        if (!out.empty() && col + 1 + w.size() > 78) {
            out += "\r\n";
            col = 0;
        }
        // The first word follows the caller's text directly. A word after a fold gets the leading
        // blank that marks a continuation line.
        if (!out.empty() || col != used) out += ' ', ++col;
        out += w;
        col += w.size();
        // A single word that pushes a line past 998 characters turns the whole value into encoded
        // words.
        if (col > 998) return EncodedWords(line, used);
    }
    return out;
}

// The checks run in order: sender, recipients, content type, body, then each attachment. The first
// failure throws Input before any header is built.
MimeMessage::MimeMessage(const SmtpMessage& m) {
    if (m.fromAddress.empty()) throw SmtpError(Kind::Input, "Endereço do remetente não informado.");
    CheckAddress(m.fromAddress);
    if (m.to.empty()) throw SmtpError(Kind::Input, "Nenhum destinatário informado.");
    for (const auto& r : m.to) {
        CheckAddress(r.address);
        recipients_.push_back(r.address);
    }
    sender_ = m.fromAddress;
    const std::string type = ToLower(m.contentType.empty() ? "text/plain" : m.contentType);
    if (type.rfind("text/", 0) != 0 || !IsMediaType(type))
        throw SmtpError(Kind::Input, "Tipo de conteúdo do e-mail inválido: \"" + OneLine(m.contentType) + "\".");

    // Line ends are normalized before the conversion, so textBytes_ always has CR LF lines.
    const Charset body = ToMailCharset(NormalizeLineEnds(m.body), "o corpo do e-mail", m.charset);
    textBytes_ = body.bytes;
    textType_ = type + "; charset=" + body.name;

    for (const auto& a : m.attachments) {
        CheckReadable(a.file);
        const std::string name = a.name.empty() ? a.file.filename().string() : a.name;
        RequireUtf8(name, "o nome do anexo");
        // The guess uses the extension of the display name, not of the file path.
        const std::string ctype = a.contentType.empty() ? GuessContentType(name) : ToLower(a.contentType);
        if (!IsMediaType(ctype))
            throw SmtpError(Kind::Input, "Tipo de conteúdo do anexo inválido: \"" + OneLine(a.contentType) + "\".");
        Part p;
        p.headers = "Content-Type: " + ctype + "; " + FileNameParam("name", name) + "\r\n" +
                    "Content-Disposition: attachment; " + FileNameParam("filename", name) + "\r\n" +
                    "Content-Transfer-Encoding: base64\r\n";
        p.file = a.file;
        attachments_.push_back(std::move(p));
    }
    // The boundary is drawn again until it does not occur in the text body. Base64 output never
    // contains '_', so the attachments cannot contain the boundary either.
    do boundary_ = "=_Quorvel_" + RandomHex(24);
    while (textBytes_.find(boundary_) != std::string::npos);

    const std::time_t now = std::time(nullptr);
    // at always finds an '@' here, because CheckAddress required one in the sender.
    const auto at = sender_.rfind('@');
    headers_ = "Date: " + MailDate(now) + "\r\n";
    headers_ += AddressListHeader("From:", {{m.fromAddress, m.fromName}});
    headers_ += AddressListHeader("To:", m.to);
    headers_ += "Subject: " + EncodeHeaderText(m.subject, 9) + "\r\n";
    // Seconds since the epoch, a dot, 16 hex digits, then the sender's part from '@' onward.
    headers_ += "Message-ID: <" + std::to_string(now) + "." + RandomHex(16) + sender_.substr(at) + ">\r\n";
    headers_ += "MIME-Version: 1.0\r\n";
}

// 7bit is chosen for ASCII with short lines, and 8bit for non-ASCII with short lines when the
// server announced 8BITMIME. Otherwise quoted-printable is used, and a NUL byte always forces it.
std::string MimeMessage::TextPart(bool serverTakes8Bit) const {
    bool ascii = true, lineFits = true;
    std::size_t lineLen = 0;
    for (char c : textBytes_) {
        if (c == '\n') {
            lineLen = 0;
            continue;
        }
        if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
        if (c == '\0') lineFits = false;
        // lineLen counts bytes since the last LF, CR included, so the limit of 999 allows 998
        // characters plus the CR.
        if (++lineLen > 998 + 1) lineFits = false;  // + the CR before the LF
    }
    std::string encoding = "quoted-printable";
    if (lineFits && ascii) encoding = "7bit";
    else if (lineFits && serverTakes8Bit) encoding = "8bit";
    std::string out = "Content-Type: " + textType_ + "\r\nContent-Transfer-Encoding: " + encoding + "\r\n\r\n";
    out += encoding == "quoted-printable" ? EncodeQuotedPrintable(textBytes_) : textBytes_;
    return out;
}

std::string MimeMessage::Compose(bool serverTakes8Bit) const {
    // Draining the stream gives exactly the bytes an SMTP upload reads.
    MimeStream stream(*this, serverTakes8Bit);
    std::string out;
    char buffer[65536];
    while (const std::size_t n = stream.Read(buffer, sizeof buffer)) out.append(buffer, n);
    return out;
}

MimeStream::MimeStream(const MimeMessage& m, bool serverTakes8Bit) {
    // Without attachments the message is one segment, with no multipart wrapper.
    if (m.attachments_.empty()) {
        segments_.push_back({m.headers_ + m.TextPart(serverTakes8Bit), {}});
        return;
    }
    // With attachments, the headers, preamble and text part go in front of the first attachment's
    // delimiter. Each file is its own segment, and the closing delimiter comes last.
    std::string head = m.headers_ + "Content-Type: multipart/mixed; boundary=\"" + m.boundary_ + "\"\r\n\r\n";
    head += "This is a multi-part message in MIME format.\r\n";
    head += "\r\n--" + m.boundary_ + "\r\n" + m.TextPart(serverTakes8Bit);
    for (const auto& p : m.attachments_) {
        segments_.push_back({std::move(head) + "\r\n--" + m.boundary_ + "\r\n" + p.headers + "\r\n", {}});
        // head was moved into the first segment and is cleared here, so later attachments get only
        // their delimiter and headers.
        head.clear();
        segments_.push_back({{}, p.file});  // the CR LF after its last line belongs to the delimiter
    }
    segments_.push_back({"\r\n--" + m.boundary_ + "--\r\n", {}});
}

// Loads the next nonempty piece. Literal text is handed over whole. A file is read in chunks of
// 1024 base64 lines, so one file segment may take many calls. Returns false only after the last
// segment.
bool MimeStream::Refill() {
    pending_.clear();
    pendingAt_ = 0;
    while (index_ < segments_.size()) {
        Segment& seg = segments_[index_];
        if (seg.file.empty()) {
            // The text is moved out, so each segment can be read only once: the stream is
            // single-pass.
            pending_ = std::move(seg.text);
            ++index_;
            if (!pending_.empty()) return true;
            continue;
        }
        if (!fileOpen_) {
            file_ = std::ifstream(seg.file, std::ios::binary);
            if (!file_.is_open())
                throw SmtpError(Kind::Input, "Não foi possível ler o anexo " + seg.file.string() + ".");
            fileOpen_ = true;
            // firstLine_ leaves out the CR LF before a file's first line. Chunks end on whole
            // 57-byte lines, so later chunks go on with CR LF between them.
            firstLine_ = true;
        }
        constexpr std::size_t kLines = 1024;
        char raw[kBase64LineBytes * kLines];
        file_.read(raw, sizeof raw);
        const auto got = static_cast<std::size_t>(file_.gcount());
        // bad() separates a real read error from the eof and fail flags that a short last read
        // sets.
        if (file_.bad())
            throw SmtpError(Kind::Input, "Não foi possível ler o anexo " + seg.file.string() + ".");
        // Lines of 76 characters, joined by CR LF: at most 78 bytes a line.
        pending_.resize((got / kBase64LineBytes + 1) * 78);
        char* out = pending_.data();
        for (std::size_t i = 0; i < got; i += kBase64LineBytes) {
            if (!firstLine_) *out++ = '\r', *out++ = '\n';
            firstLine_ = false;
            out = Base64Into(std::string_view(raw + i, std::min(kBase64LineBytes, got - i)), out);
        }
        pending_.resize(static_cast<std::size_t>(out - pending_.data()));
        // A short read means the end of the file. When a file's size is an exact multiple of the
        // chunk, the next call reads 0 bytes, produces nothing and moves on; an empty file does
        // the same.
        if (got < sizeof raw) {  // end of the file
            file_.close();
            fileOpen_ = false;
            ++index_;
        }
        if (!pending_.empty()) return true;
    }
    return false;
}

// Copies from pending_ and refills it when it runs dry. A count below size comes back only at the
// end of the message, and 0 means done.
std::size_t MimeStream::Read(char* buffer, std::size_t size) {
    std::size_t n = 0;
    while (n < size) {
        if (pendingAt_ >= pending_.size() && !Refill()) break;
        const std::size_t take = std::min(size - n, pending_.size() - pendingAt_);
        std::memcpy(buffer + n, pending_.data() + pendingAt_, take);
        pendingAt_ += take;
        n += take;
    }
    return n;
}

}  // namespace mail
