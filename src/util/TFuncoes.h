#pragma once
// Utility class functions shared by the suite's programs (no widgets here).
#include <string>
#include <string_view>

class TFuncoes {
public:
    // The blank-separated list of the consumer mail domains whose servers want the re-greeting.
    static constexpr std::string_view kHotmailDomains = "@hotmail.com.br @live.com.br @outlook.com.br";

    // Whether the user name's domain (from its first "@", included, to the end; the whole
    // name when it has no "@") occurs in kHotmailDomains. Being a plain "occurs in", a
    // shorter domain such as "@hotmail.com" matches too. Domains compare without case.
    static bool IsHotmailUser(const std::string& user);
    // Whether the host name contains "hotmail" or "outlook" (case-sensitive).
    static bool IsHotmailHost(const std::string& host);
    // An address with a non-empty part before the first "@", at least five characters after
    // it holding a "." no later than its third-last character, and only letters, digits and
    // "+-._" on both sides.
    static bool IsValidEmail(const std::string& address);
};
