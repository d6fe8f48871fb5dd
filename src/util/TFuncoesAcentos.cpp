/*
 * Strips accents from UTF-8 text. The text is trimmed of blank and control bytes at both ends and
 * decoded into code points. Each letter found in the accented table is replaced by the letter at
 * the same position in a second table, and code points found in a symbols table are dropped.
 * Everything else is encoded back to UTF-8.
 */
#include "util/TFuncoes.h"

#include <string_view>

namespace {

// Decodes UTF-8; a byte that starts no valid sequence stands for itself.
std::u32string Decodificar(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and
        // 11110xxx is 4. For example, 0xC3 >> 5 is 6, so the length is 2. A continuation byte, or
        // 0xF8 and above, gives 0 and fails at once.
        const int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A sequence cut off by the end of the text also fails.
        bool ok = n > 0 && i + static_cast<std::size_t>(n) <= s.size();
        char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1Fu) : n == 3 ? (c & 0x0Fu) : (c & 0x07u);
        for (int k = 1; ok && k < n; ++k) {
            const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            // Every following byte must be 10xxxxxx. If one is not, only the lead byte is emitted,
            // as its own value, and decoding resumes at the next byte. So "\xC3A" gives U+00C3
            // followed by 'A'.
            if ((b >> 6) != 2) ok = false;
            cp = (cp << 6) | (b & 0x3Fu);
        }
        if (!ok) {
            out += c;
            ++i;
        } else {
            out += cp;
            i += static_cast<std::size_t>(n);
        }
    }
    return out;
}

// Picks 1 to 4 bytes by the code point's range. For example, U+00E9 is below 0x800, so it becomes
// 0xC3 0xA9.
void Codificar(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string TFuncoes::RemoveAcentos(const std::string& texto) {
    static const std::u32string comAcento =
        U"àáâãäåèéêëìíîïòóôõöùúûüçýÿñÀÁÂÃÄÅÈÉÊËÌÍÎÏÒÓÔÕÖÙÚÛÜÇÝŸÑ€";
    // Must stay the same length and order as comAcento, since the match position indexes it. 'é'
    // sits at index 7 in both, giving 'e', and the final '€' gives 'C'.
    static const std::u32string semAcento = U"aaaaaaeeeeiiiiooooouuuucyynAAAAAAEEEEIIIIOOOOOUUUUCYYNC";
    static const std::u32string simbolos = U"&;ØøÐÞþðÆßæ¼½¡¾£©¥®§ª¤²¦³«¹¬¯µº¶´·¨°±¸»¿×¢÷^;ºª`~";
    std::string_view t(texto);
    // The trim works on raw bytes before decoding, so every byte up to space, including control
    // characters, is removed from both ends.
    const auto branco = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!t.empty() && branco(t.front())) t.remove_prefix(1);
    while (!t.empty() && branco(t.back())) t.remove_suffix(1);
    std::string out;
    out.reserve(t.size());
    for (const char32_t c : Decodificar(t)) {
        if (const auto p = comAcento.find(c); p != std::u32string::npos) {
            Codificar(semAcento[p], out);
        } else if (simbolos.find(c) == std::u32string::npos) {
            Codificar(c, out);
        }
    }
    return out;
}
