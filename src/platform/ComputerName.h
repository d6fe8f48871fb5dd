#pragma once
#include <string>

namespace platform {
// The workstation's name as the suite records it: the host name, upper-cased, at most 15
// characters (the length of a Windows computer name).
std::string ComputerName();
}  // namespace platform
