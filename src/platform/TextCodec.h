#pragma once
// Conversion between the program's UTF-8 text and Windows-1252, the character set of the
// shop database and of the suite's ini files.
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
// Total: every byte has a meaning (the five unassigned bytes map to the C1 code points).
std::string Win1252ToUtf8(std::string_view win1252);

}  // namespace platform
