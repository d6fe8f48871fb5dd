/*
 * Prints a double in the shortest text that reads back to the same value.
 */
#include "data/ModelProperty.h"

#include <charconv>

namespace model {

std::string FormatNumber(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace model
