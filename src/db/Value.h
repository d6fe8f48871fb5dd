#pragma once
// One value of a parameter or a field: null, text, integer, double or dialect-1 date.
#include "db/DateTime.h"

#include <cstdint>
#include <string>
#include <variant>

namespace db {

using Value = std::variant<std::monostate, std::string, std::int64_t, double, DateTime>;

}  // namespace db
