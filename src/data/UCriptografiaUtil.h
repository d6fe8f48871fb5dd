#pragma once
// The suite's two credential codes, in one module every caller shares:
//  - the stored-credential cipher (database user and password in the ini files, the e-mail
//    password column): text of "0".."X" characters, two per plain character;
//  - the digit-triple code of user passwords: each character's code in three digits,
//    last character first.
// Plain texts are UTF-8 in the program and are coded as their Windows-1252 bytes.
#include <cstdint>
#include <string>

// Pads the plain text with NULs to padLength characters (a longer text is used whole).
std::string EncipherText(const std::string& plain, int padLength);
// Never fails: a foreign value simply deciphers to some other text, cut at its first NUL.
std::string DecipherText(const std::string& cipher);

// Throws std::invalid_argument when the text cannot give n characters (n of 10 or more
// with a shorter text).
std::string EncodeDigitTriples(const std::string& text, std::uint16_t n);
// Throws std::invalid_argument ("... não é um valor inteiro válido") for a triple that is
// not a decimal number or lies beyond the end of the text.
std::string DecodeDigitTriples(const std::string& digits, std::uint16_t n);
// A user's stored password (8 characters), decoded. The stored code is a secret: a malformed one
// raises std::runtime_error naming the user, never the code.
std::string DecodeStoredPassword(const std::string& usuario, const std::string& stored);
// Why a user's stored password code (none for NULL) cannot be decoded, as the end of a sentence
// naming the user; empty when it can. It names the cause, never the code.
std::string StoredPasswordFault(const std::string* stored);
// "A senha gravada do usuário "NAME" " + the fault + ".", with the name trimmed.
std::string StoredPasswordError(const std::string& usuario, const std::string& fault);

// The same routines as class functions, for the connection wrapper's callers.
class TCriptografia {
public:
    static std::string DecipherText(const std::string& cipher) { return ::DecipherText(cipher); }
    static std::string DecodeDigitTriples(const std::string& digits, std::uint16_t n) {
        return ::DecodeDigitTriples(digits, n);
    }
};
