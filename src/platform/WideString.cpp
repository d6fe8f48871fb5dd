#include "platform/WideString.h"

#include <algorithm>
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
    return Convert("UTF-8", "UTF-16LE", units, "\xEF\xBF\xBD", 2);
}

void FreeWideString(char16_t* text) {
    if (text) std::free(reinterpret_cast<unsigned char*>(text) - sizeof(std::uint32_t));
}

}  // namespace platform
