#pragma once
// Reading UTF-8 one code point at a time, strictly: overlong forms, surrogates and values
// above U+10FFFF are malformed.
#include <cstddef>
#include <string_view>
#include <utility>

namespace platform {

// The code point of the well-formed sequence at `at` (at < text.size()) and its length in
// bytes; length 0 when the bytes there are malformed.
inline std::pair<char32_t, int> DecodeUtf8(std::string_view text, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + at;
    const std::size_t left = text.size() - at;
    const unsigned c = *p;
    if (c < 0x80) return {c, 1};
    std::size_t n = 0;
    char32_t cp = 0, min = 0;
    if ((c & 0xE0) == 0xC0) n = 1, cp = c & 0x1F, min = 0x80;
    else if ((c & 0xF0) == 0xE0) n = 2, cp = c & 0x0F, min = 0x800;
    else if ((c & 0xF8) == 0xF0) n = 3, cp = c & 0x07, min = 0x10000;
    else return {0, 0};
    if (left <= n) return {0, 0};
    for (std::size_t k = 1; k <= n; ++k) {
        if ((p[k] & 0xC0) != 0x80) return {0, 0};
        cp = (cp << 6) | (p[k] & 0x3Fu);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
    return {cp, static_cast<int>(n + 1)};
}

// Appends the UTF-8 form of a code point.
template <class String>
void AppendUtf8(char32_t cp, String& out) {
    using C = typename String::value_type;
    if (cp < 0x80) {
        out.push_back(static_cast<C>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<C>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<C>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<C>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<C>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<C>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<C>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<C>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<C>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<C>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace platform
