/*
 * Turns typed text into what a login field holds: ASCII and Latin-1 lower-case letters become
 * upper case, other characters pass through, and at most maxChars UTF-8 characters are kept.
 */
#include "login/LoginFieldText.h"

#include <algorithm>

std::string LoginFieldText(const std::string& typed, std::size_t maxChars) {
    std::string out;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < typed.size() && chars < maxChars; ++chars) {
        const auto b = static_cast<unsigned char>(typed[i]);
        // The lead byte gives the sequence length, clamped below to the bytes left. For example
        // "é" (C3 A9) becomes C3 89, which is "É".
        std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
        len = std::min(len, typed.size() - i);
        if (b >= 'a' && b <= 'z') {
            out += static_cast<char>(b - 'a' + 'A');
        } else if (b == 0xC3 && len == 2) {
            // U+00E0..U+00FE (but U+00F7) are the lower-case letters of Latin-1.
            const auto next = static_cast<unsigned char>(typed[i + 1]);
            out += typed[i];
            out += static_cast<char>(next >= 0xA0 && next <= 0xBE && next != 0xB7 ? next - 0x20 : next);
        } else {
            out += typed.substr(i, len);
        }
        i += len;
    }
    return out;
}
