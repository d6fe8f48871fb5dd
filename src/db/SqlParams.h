#pragma once
// Named parameters of the parsed statement path: ":NAME" becomes a positional "?".
#include <string>
#include <string_view>
#include <vector>

namespace db {

struct ParsedSql {
    std::string sql;                 // the text with every :NAME replaced by ?
    std::vector<std::string> names;  // upper-cased name of each ?, in order (names may repeat)
};

// Quoted texts ('...' and dialect-1 "..."), -- and /* */ comments are left alone.
ParsedSql ParseNamedParams(std::string_view sql);

}  // namespace db
