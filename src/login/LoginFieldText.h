#pragma once
// How a login field holds what was typed; below the login check and the personal menu, which both read it.
#include <cstddef>
#include <string>

// Text as a login field holds it once typed: letters in upper case (the accented ones of Latin-1
// included), cut at maxChars characters. The command line fills the fields and finds users with it.
std::string LoginFieldText(const std::string& typed, std::size_t maxChars = std::string::npos);
