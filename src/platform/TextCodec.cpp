#include "platform/TextCodec.h"

#include "platform/Utf8.h"

#include <cerrno>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iconv.h>

namespace platform {
namespace {

// One conversion descriptor per call keeps the routines thread-safe.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw CharsetError(std::string("Conversão de caracteres indisponível: ") + from +
                               " para " + to + ".");
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much as it can; returns false at an input sequence it cannot convert,
    // leaving `in` pointing at it.
    bool Run(std::string_view& in, std::string& out) {
        char buffer[4096];
        while (!in.empty()) {
            char* src = const_cast<char*>(in.data());
            std::size_t srcLeft = in.size();
            char* dst = buffer;
            std::size_t dstLeft = sizeof buffer;
            const std::size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            in.remove_prefix(in.size() - srcLeft);
            if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) return false;
        }
        return true;
    }

private:
    iconv_t cd_;
};

// Plain ASCII reads the same in UTF-8 and Windows-1252: no converter to open (most names and
// values the database layer moves are ASCII, and opening one costs more than converting).
bool IsAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::size_t InvalidUtf8Position(std::string_view s) {
    std::size_t at = 0;
    while (at < s.size()) {
        // Documents are mostly ASCII: eight bytes at a time while no byte has its top bit set.
        if (s.size() - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, s.data() + at, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                at += 8;
                continue;
            }
        }
        const int length = DecodeUtf8(s, at).second;
        if (length == 0) return at + 1;
        at += static_cast<std::size_t>(length);
    }
    return 0;
}

std::optional<std::string> Utf8ToCharset(std::string_view s, const char* charset) {
    Converter conv(charset, "UTF-8");
    std::string out;
    out.reserve(s.size());
    std::string_view rest = s;
    if (conv.Run(rest, out)) return out;
    return std::nullopt;
}

std::string Utf8ToWin1252(std::string_view s) {
    if (IsAscii(s)) return std::string(s);
    Converter conv("WINDOWS-1252", "UTF-8");
    std::string out;
    out.reserve(s.size());
    std::string_view rest = s;
    if (conv.Run(rest, out)) return out;
    if (const std::size_t position = InvalidUtf8Position(s))
        throw CharsetError("Texto com codificação UTF-8 inválida na posição " + std::to_string(position) + ".");
    // Well-formed, so the conversion stopped at a character Windows-1252 has no place for.
    const auto len = static_cast<std::size_t>(DecodeUtf8(rest, 0).second);
    throw CharsetError("O caractere '" + std::string(rest.substr(0, len)) +
                       "' não pode ser gravado no padrão Windows-1252 do banco de dados.");
}

std::string Win1252ToUtf8(std::string_view s) {
    if (IsAscii(s)) return std::string(s);
    Converter conv("UTF-8", "WINDOWS-1252");
    std::string out;
    out.reserve(s.size() + s.size() / 8);
    std::string_view rest = s;
    while (!conv.Run(rest, out)) {
        // The five bytes Windows-1252 leaves unassigned: Windows reads them as C1 controls.
        const auto b = static_cast<unsigned char>(rest.front());
        out += static_cast<char>(0xC0 | (b >> 6));
        out += static_cast<char>(0x80 | (b & 0x3F));
        rest.remove_prefix(1);
    }
    return out;
}

std::size_t ControlCharacterPosition(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x20 || c == 0x7F) return i + 1;
        // U+0080..U+009F (NEL among them) are C2 80..C2 9F in UTF-8.
        if (c == 0xC2 && i + 1 < utf8.size()) {
            const auto next = static_cast<unsigned char>(utf8[i + 1]);
            if (next >= 0x80 && next <= 0x9F) return i + 1;
        }
    }
    return 0;
}

std::string EscapeControlCharacters(std::string_view utf8, std::string_view keep, bool escapeBackslash) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char ch = utf8[i];
        const auto c = static_cast<unsigned char>(ch);
        const bool c1 = c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(utf8[i + 1]) <= 0x9F;
        if (ch == '\\' && escapeBackslash) {
            out += "\\\\";
        } else if ((c < 0x20 || c == 0x7F) && keep.find(ch) == std::string_view::npos) {
            switch (ch) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
            }
        } else if (c1) {
            const auto next = static_cast<unsigned char>(utf8[++i]);
            out += {'\\', 'u', '0', '0', kHex[next >> 4], kHex[next & 15]};
        } else {
            out += ch;
        }
    }
    return out;
}

}  // namespace platform
