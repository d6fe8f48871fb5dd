#include "platform/WideString.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <new>
#include <stdexcept>

namespace platform {
namespace {

// One conversion through iconv; a byte sequence the source set cannot decode is replaced
// with `replacement` (already in the target set) and skipped by `skip` bytes.
std::string Convert(const char* to, const char* from, std::string_view in, std::string_view replacement,
                    std::size_t skip) {
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open falhou");
    std::string out;
    std::string buffer(4 * in.size() + 16, '\0');
    char* src = const_cast<char*>(in.data());
    std::size_t left = in.size();
    while (left > 0) {
        char* dst = buffer.data();
        std::size_t room = buffer.size();
        const std::size_t r = ::iconv(cd, &src, &left, &dst, &room);
        out.append(buffer.data(), buffer.size() - room);
        if (r != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL (a truncated sequence at the end): replace and go on.
        out.append(replacement);
        const std::size_t n = std::min(skip, left);
        src += n;
        left -= n;
    }
    ::iconv_close(cd);
    return out;
}

// Well-formed UTF-8 straight to UTF-16 units, without iconv's set-up and buffers (REST answers
// are large); false at the first malformed sequence, which the iconv path then handles.
bool Utf8ToUnits(std::string_view in, std::u16string& out) {
    out.clear();
    out.reserve(in.size());
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    const auto* end = p + in.size();
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            out.push_back(static_cast<char16_t>(c));
            ++p;
            continue;
        }
        int n = 0;
        char32_t cp = 0, min = 0;
        if ((c & 0xE0) == 0xC0) n = 1, cp = c & 0x1F, min = 0x80;
        else if ((c & 0xF0) == 0xE0) n = 2, cp = c & 0x0F, min = 0x800;
        else if ((c & 0xF8) == 0xF0) n = 3, cp = c & 0x07, min = 0x10000;
        else return false;
        if (end - p <= n) return false;
        for (int k = 1; k <= n; ++k) {
            if ((p[k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[k] & 0x3Fu);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        p += n + 1;
    }
    return true;
}

// Well-formed UTF-16 units to UTF-8; false at a lone surrogate.
bool UnitsToUtf8(const char16_t* in, std::size_t count, std::string& out) {
    out.clear();
    out.reserve(count + count / 2);
    for (std::size_t i = 0; i < count; ++i) {
        char32_t cp = in[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 >= count || in[i + 1] < 0xDC00 || in[i + 1] > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[++i] - 0xDC00u);
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return true;
}

char16_t* Allocate(std::uint32_t bytes) {
    auto* block = static_cast<unsigned char*>(std::malloc(sizeof(std::uint32_t) + bytes + sizeof(char16_t)));
    if (!block) throw std::bad_alloc();
    std::memcpy(block, &bytes, sizeof bytes);
    std::memset(block + sizeof bytes + bytes, 0, sizeof(char16_t));
    return reinterpret_cast<char16_t*>(block + sizeof bytes);
}

}  // namespace

std::uint32_t WideStringBytes(const char16_t* text) {
    if (!text) return 0;
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<const unsigned char*>(text) - sizeof bytes, sizeof bytes);
    return bytes;
}

char16_t* NewWideString(std::string_view utf8) {
    static constexpr char kReplacement[] = {'\xFD', '\xFF'};  // U+FFFD, little endian
    static_assert(std::endian::native == std::endian::little);
    std::u16string direct;
    if (Utf8ToUnits(utf8, direct)) {
        const auto bytes = static_cast<std::uint32_t>(direct.size() * sizeof(char16_t));
        char16_t* text = Allocate(bytes);
        std::memcpy(text, direct.data(), bytes);
        return text;
    }
    const std::string units = Convert("UTF-16LE", "UTF-8", utf8, std::string_view(kReplacement, 2), 1);
    char16_t* text = Allocate(static_cast<std::uint32_t>(units.size()));
    std::memcpy(text, units.data(), units.size());
    return text;
}

char16_t* CopyWideString(const char16_t* text) {
    if (!text) return nullptr;
    const std::uint32_t bytes = WideStringBytes(text);
    char16_t* copy = Allocate(bytes);
    std::memcpy(copy, text, bytes);
    return copy;
}

std::string WideStringToUtf8(const char16_t* text) {
    if (!text) return {};
    const std::string_view units(reinterpret_cast<const char*>(text), WideStringBytes(text) & ~1u);
    std::string direct;
    if (UnitsToUtf8(text, units.size() / 2, direct)) return direct;
    return Convert("UTF-8", "UTF-16LE", units, "\xEF\xBF\xBD", 2);
}

void FreeWideString(char16_t* text) {
    if (text) std::free(reinterpret_cast<unsigned char*>(text) - sizeof(std::uint32_t));
}

}  // namespace platform
