#pragma once
// Conversion between the program's UTF-8 text and Windows-1252, the character set of the
// shop database and of the suite's ini files.
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// A text holds a character that Windows-1252 cannot represent.
class CharsetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws CharsetError naming the offending character; never substitutes a '?'.
std::string Utf8ToWin1252(std::string_view utf8);
// One-based byte position of the first malformed UTF-8 sequence; 0 when the text is well formed.
std::size_t InvalidUtf8Position(std::string_view utf8);
// A well-formed UTF-8 text in the named character set, or nothing when one of its characters
// has no place there.
std::optional<std::string> Utf8ToCharset(std::string_view utf8, const char* charset);

// One-based byte position of the first control character (C0, DEL or C1: line breaks, tabs and
// the like); 0 when there is none. Values of ini files and one-line settings never hold one.
std::size_t ControlCharacterPosition(std::string_view utf8);

// The text with every control character written as a visible escape, so a value from outside
// can never break or forge a line: "\t", "\n", "\r", "\xNN" for the other C0 characters and
// DEL, "\u00NN" for C1. The characters in `keep` pass unchanged; with `escapeBackslash` a
// backslash is written "\\" (the escaping can then be undone).
std::string EscapeControlCharacters(std::string_view utf8, std::string_view keep = {}, bool escapeBackslash = false);

// Total: every byte has a meaning (the five unassigned bytes map to the C1 code points).
std::string Win1252ToUtf8(std::string_view win1252);

}  // namespace platform
