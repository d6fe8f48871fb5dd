/*
 * Pins the text cipher and the digit-triple encoding with fixed expected outputs, round trips and
 * edge cases. EncipherText takes a padding count that sets a minimum output size, and DecipherText
 * must accept any input without throwing. The digit-triple pair works to a given length and throws
 * on bad input.
 */
#include "data/UCriptografiaUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(Cipher, KnownAnswers) {
    // pad is the padding argument passed to EncipherText. The expected ciphertexts are fixed, so
    // any change to the algorithm shows up here.
    struct Case { const char* plain; int pad; const char* cipher; };
    const Case cases[] = {
        {"SYSDBA", 32, "35CI9MGJJBA6RPNFG8CPD7HB8GKL8BJKQQAK94WPCA9DTHFEJUQJOI7LJLNB7LJA"},
        {"masterkey", 32, "D6FECVGYKMNCB7P111CHNPPLKN7FTJR8SYK3WJFSFWLODNWYMJF0MGRLSZNU17CZ"},
        {"ç", 0, "7E"},  // coded as its Windows-1252 byte
        {"Configuração", 0, "34HHJGCESPDEECCGD6J5KJMH"},
        {"", 4, "00AFKHEE"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncipherText(c.plain, c.pad), c.cipher) << c.plain;
        // Deciphering must restore the plain text exactly, accented letters included.
        EXPECT_EQ(DecipherText(c.cipher), c.plain) << c.plain;
    }
}

TEST(Cipher, RoundTripsAndShape) {
    const std::string texts[] = {"", "a", "SYSDBA", "senha com espaço", "ÀÉÎÕÜ çãõ €", std::string(40, 'z')};
    for (const auto& t : texts) {
        for (int pad : {0, 1, 8, 32}) {
            const std::string c = EncipherText(t, pad);
            EXPECT_EQ(DecipherText(c), t) << t << " / " << pad;
            // Every output uses only digits and the upper-case letters A to X.
            EXPECT_EQ(c.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWX"), std::string::npos);
        }
    }
    // With padding 32, both the empty text and 20 letters give 64 characters, while 40 letters
    // exceed the padding and give 80, two characters per letter.
    EXPECT_EQ(EncipherText("", 32).size(), 64u);
    EXPECT_EQ(EncipherText(std::string(20, 'u'), 32).size(), 64u);
    EXPECT_EQ(EncipherText(std::string(40, 'u'), 32).size(), 80u);  // longer text used whole
    // The running key depends only on the characters before: shared beginnings agree.
    EXPECT_EQ(EncipherText("SYSDBA", 0), EncipherText("SYSDBAXYZ", 0).substr(0, 12));
}

TEST(Cipher, ForeignCiphertextsNeverFail) {
    // With no padding, "AB" gives four characters, so the appended fifth character is left on its
    // own.
    const std::string c = EncipherText("AB", 0);
    EXPECT_EQ(DecipherText(c + "7"), "AB");  // the lone last character decodes to NUL
    // Lower-case letters count as "0", not as their upper-case forms.
    EXPECT_EQ(DecipherText("a5"), DecipherText("05"));
    EXPECT_NE(DecipherText("a5"), DecipherText("A5"));
    // Spaces, punctuation and lower-case letters outside the alphabet must not make DecipherText
    // throw.
    EXPECT_NO_THROW(DecipherText("!!  ~~zz"));
}

TEST(DigitTriples, KnownAnswersAndLimits) {
    // Eight characters give 24 digits, three per character, and the spaces added to "abc" come
    // back as spaces when decoded.
    EXPECT_EQ(EncodeDigitTriples("abc", 8), "032032032032032099098097");
    EXPECT_EQ(DecodeDigitTriples("032032032032032099098097", 8), "abc     ");
    // Text longer than the length is cut to its first 8 characters before encoding.
    EXPECT_EQ(EncodeDigitTriples("abcdefghijkl", 8), EncodeDigitTriples("abcdefgh", 8));
    // "ç" becomes a single triple, so it is coded as one byte rather than as a multi-byte
    // sequence.
    EXPECT_EQ(EncodeDigitTriples("ç", 1), "231");
    EXPECT_EQ(DecodeDigitTriples(EncodeDigitTriples("Ação", 8), 8), "Ação    ");
    EXPECT_EQ(DecodeDigitTriples(EncodeDigitTriples("0123456789AB", 12), 12), "0123456789AB");
    EXPECT_THROW(EncodeDigitTriples("curto", 12), std::invalid_argument);
    // A triple containing a non-digit throws.
    EXPECT_THROW(DecodeDigitTriples("03203a", 2), std::invalid_argument);
    // Asking for two characters from a single triple reads past the end and throws.
    EXPECT_THROW(DecodeDigitTriples("032", 2), std::invalid_argument);  // beyond the end
}

}  // namespace
