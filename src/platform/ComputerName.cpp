#include "platform/ComputerName.h"

#include <algorithm>
#include <cctype>
#include <unistd.h>

namespace platform {
std::string ComputerName() {
    char buf[256] = {0};
    // One byte short of the buffer, so the zeroed last byte always ends the string.
    if (::gethostname(buf, sizeof buf - 1) != 0) return {};
    std::string name(buf);
    if (const auto dot = name.find('.'); dot != std::string::npos) name.resize(dot);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // Example: "caixa01.loja.local" becomes "CAIXA01"; a failed gethostname gives an empty name.
    if (name.size() > 15) name.resize(15);
    return name;
}
}  // namespace platform
