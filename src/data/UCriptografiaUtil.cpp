/*
 * Implements the two credential codes. The cipher walks the bytes with a 16-bit running key that
 * mixes in each plain byte and a fixed key text. It writes each byte as two alphabet characters
 * offset by the key's high byte, and deciphering replays the same key steps. The digit-triple code
 * writes byte values as three decimal digits in reverse order, and the stored-password helpers
 * check a code before decoding it.
 */
#include "data/UCriptografiaUtil.h"

#include "platform/TextCodec.h"

#include <fmt/format.h>
#include <stdexcept>
#include <string_view>

namespace {

constexpr std::string_view kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kKeyText = "KUBRAN";

// Running key after the i-th character (i counts from 1); stays below 17185.
std::uint16_t AdvanceKey(std::uint16_t k, std::size_t i) {
    // i % kKeyText.size() picks the key text character, so the first step uses index 1 and the
    // index wraps every six steps. The value of c + k stays far below the 32-bit limit before the
    // multiply.
    const auto c = static_cast<std::uint32_t>(static_cast<unsigned char>(kKeyText[i % kKeyText.size()]));
    const std::uint32_t t = (c + k) * 17u;
    return static_cast<std::uint16_t>(t % 17185u);
}

unsigned Position(char ch) {
    const auto p = kAlphabet.find(ch);  // lower case and anything else count as "0"
    return p == std::string_view::npos ? 0u : static_cast<unsigned>(p);
}

}  // namespace

std::string EncipherText(const std::string& plain, int padLength) {
    std::string bytes = platform::Utf8ToWin1252(plain);
    if (padLength > 0 && bytes.size() < static_cast<std::size_t>(padLength))
        bytes.append(static_cast<std::size_t>(padLength) - bytes.size(), '\0');
    std::string out;
    out.reserve(bytes.size() * 2);
    std::uint16_t k = 0;
    for (std::size_t i = 1; i <= bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i - 1]);
        // The shift s is at most 18 and each nibble is at most 15, so every index stays within the
        // 36-character alphabet. Example: with k at 0 the byte 'A' (0x41) gives "14", low nibble
        // first.
        const unsigned s = (k >> 8) % 19u;
        const unsigned x = (b ^ (k & 0xFFu)) & 0xFFu;
        out += kAlphabet[s + (x & 15u)];
        out += kAlphabet[s + (x >> 4)];
        k = static_cast<std::uint16_t>(k ^ b);
        k = AdvanceKey(k, i);
    }
    return out;
}

std::string DecipherText(const std::string& cipher) {
    std::string bytes;
    std::uint16_t k = 0;
    // Each pair yields one byte. A lone last character yields 0, which the NUL cut below removes
    // along with anything after it.
    for (std::size_t p = 1; p <= cipher.size(); p += 2) {
        unsigned char b = 0;
        if (p + 1 <= cipher.size()) {
            const unsigned s = (k >> 8) % 19u;
            const unsigned lo = (Position(cipher[p - 1]) + 256u - s) % 256u;
            const unsigned hi = (Position(cipher[p]) + 256u - s) % 256u;
            b = static_cast<unsigned char>(((lo + 16u * hi) % 256u) ^ (k & 0xFFu));
        }
        bytes += static_cast<char>(b);
        k = static_cast<std::uint16_t>(k ^ b);
        // p / 2 + 1 gives 1, 2, 3 for p of 1, 3, 5, the same step numbers the cipher used.
        k = AdvanceKey(k, p / 2 + 1);
    }
    if (const auto nul = bytes.find('\0'); nul != std::string::npos) bytes.resize(nul);
    return platform::Win1252ToUtf8(bytes);
}

std::string StoredPasswordFault(const std::string* stored) {
    constexpr std::size_t kDigits = 3 * 8;
    if (!stored) return "está nula (sem valor)";
    // The checks run in this order: null, blank, non-digits in the first 24 characters, fewer than
    // 24 digits, then any triple above 255. Characters after the 24th are never examined.
    if (stored->find_first_not_of(" \t\r\n") == std::string::npos) return "está em branco";
    const std::string_view code = std::string_view(*stored).substr(0, kDigits);
    if (code.find_first_not_of("0123456789") != std::string_view::npos) return "não é um valor inteiro válido";
    if (code.size() < kDigits) return fmt::format("está incompleta: tem menos de {} dígitos", kDigits);
    for (std::size_t i = 0; i < kDigits; i += 3)
        if (std::stoi(std::string(code.substr(i, 3))) > 255) return "tem um código de caractere acima de 255";
    return {};
}

std::string StoredPasswordError(const std::string& usuario, const std::string& fault) {
    const auto begin = usuario.find_first_not_of(' ');
    const auto end = usuario.find_last_not_of(' ');
    const std::string name = begin == std::string::npos ? std::string() : usuario.substr(begin, end - begin + 1);
    return "A senha gravada do usuário \"" + name + "\" " + fault + ".";
}

std::string DecodeStoredPassword(const std::string& usuario, const std::string& stored) {
    if (const std::string fault = StoredPasswordFault(&stored); !fault.empty())
        throw std::runtime_error(StoredPasswordError(usuario, fault));
    return DecodeDigitTriples(stored, 8);
}

std::string EncodeDigitTriples(const std::string& text, std::uint16_t n) {
    std::string bytes = platform::Utf8ToWin1252(text);
    // Short codes are space-padded to 11 bytes first. Example: "AB" with n of 2 becomes "AB" plus
    // nine spaces, and only bytes[1] and bytes[0] are written, giving "066065".
    if (n < 10 && bytes.size() <= 10) bytes.append(11 - bytes.size(), ' ');
    if (bytes.size() < n)
        throw std::invalid_argument(
            fmt::format("Texto de {} caracteres não pode ser codificado em {} posições.",
                        bytes.size(), n));
    std::string out;
    out.reserve(3u * n);
    for (std::size_t k = n; k >= 1; --k)
        out += fmt::format("{:03}", static_cast<unsigned char>(bytes[k - 1]));
    return out;
}

std::string DecodeDigitTriples(const std::string& digits, std::uint16_t n) {
    std::string bytes;
    for (std::size_t i = 0; i < n; ++i) {
        // Triple i is read from the end, so the last triple becomes the first byte. Example:
        // "066065" with n of 2 reads "065" and then "066", giving "AB"; digits past 3n are
        // ignored.
        const std::size_t start = (n - i) * 3 - 2;  // one-based
        const std::string triple =
            start - 1 < digits.size() ? digits.substr(start - 1, 3) : std::string();
        const bool numeric = triple.size() == 3 &&
                             triple.find_first_not_of("0123456789") == std::string::npos;
        if (!numeric) throw std::invalid_argument("'" + triple + "' não é um valor inteiro válido");
        const int code = std::stoi(triple);
        if (code > 255) throw std::invalid_argument("'" + triple + "' não é um código de caractere válido");
        bytes += static_cast<char>(code);
    }
    return platform::Win1252ToUtf8(bytes);
}
