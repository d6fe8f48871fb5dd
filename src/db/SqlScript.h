#pragma once
// Splits a script written for the isql tool into statements: ";" ends a statement,
// "SET TERM x ;" changes the terminator for PSQL bodies, quotes and comments are respected.
#include <string>
#include <string_view>
#include <vector>

namespace db {

std::vector<std::string> SplitSqlScript(std::string_view script);

}  // namespace db
