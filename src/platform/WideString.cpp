#include "platform/WideString.h"

#include "platform/Utf8.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace platform {
namespace {

// UTF-8 to UTF-16 units. A byte that is not part of well-formed UTF-8 becomes the lone low surrogate
// U+DC00 + byte, which no well-formed text holds, so the way back restores it exactly.
template <class Put>
void Utf8ToUnits(std::string_view in, Put put) {
    for (std::size_t at = 0; at < in.size();) {
        const auto [cp, length] = DecodeUtf8(in, at);
        if (length == 0) {
            put(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(in[at])));
            ++at;
            continue;
        }
        if (cp >= 0x10000) {
            put(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            put(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            put(static_cast<char16_t>(cp));
        }
        at += static_cast<std::size_t>(length);
    }
}

// UTF-16 units to UTF-8: U+DC80..U+DCFF alone is the byte it stands for (above); any other
// lone surrogate becomes U+FFFD.
std::string UnitsToUtf8(const char16_t* in, std::size_t count) {
    std::string out;
    out.reserve(count + count / 2);
    for (std::size_t i = 0; i < count; ++i) {
        char32_t cp = in[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < count && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[++i] - 0xDC00u);
        } else if (cp >= 0xDC80 && cp <= 0xDCFF) {
            out.push_back(static_cast<char>(cp - 0xDC00));
            continue;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        AppendUtf8(cp, out);
    }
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
    // One pass: never more units than bytes; the count is stored once known.
    if (utf8.size() > 0x7FFFFFFFu / sizeof(char16_t)) throw std::length_error("texto longo demais");
    char16_t* text = Allocate(static_cast<std::uint32_t>(utf8.size() * sizeof(char16_t)));
    char16_t* at = text;
    Utf8ToUnits(utf8, [&at](char16_t unit) { *at++ = unit; });
    const auto bytes = static_cast<std::uint32_t>(static_cast<std::size_t>(at - text) * sizeof(char16_t));
    std::memcpy(reinterpret_cast<unsigned char*>(text) - sizeof bytes, &bytes, sizeof bytes);
    std::memset(at, 0, sizeof(char16_t));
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
    return UnitsToUtf8(text, WideStringBytes(text) / sizeof(char16_t));
}

void FreeWideString(char16_t* text) {
    if (text) std::free(reinterpret_cast<unsigned char*>(text) - sizeof(std::uint32_t));
}

}  // namespace platform
