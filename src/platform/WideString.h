#pragma once
// The strings that cross the REST library boundary: length-prefixed UTF-16 (a 32-bit byte
// count, the code units, a 0 unit) allocated with the C library's allocator, which the program
// and the library share, so either side may free what the other allocated. The pointer points
// at the first code unit; a null pointer reads as an empty text.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// A new wide string holding `utf8`. Each byte that is not part of well-formed UTF-8 becomes the
// lone surrogate U+DC00 + byte, so the text comes back byte for byte (a document stays as
// received, never silently repaired).
char16_t* NewWideString(std::string_view utf8);
// A new wide string holding the same code units as `text` (null stays null).
char16_t* CopyWideString(const char16_t* text);
// The UTF-8 text of a wide string; U+DC80..U+DCFF alone give back their byte (above), other
// unpaired surrogates become U+FFFD.
std::string WideStringToUtf8(const char16_t* text);
// The byte count stored before the first unit (0 for null).
std::uint32_t WideStringBytes(const char16_t* text);
// Frees a wide string made by either side (null is fine).
void FreeWideString(char16_t* text);

}  // namespace platform
