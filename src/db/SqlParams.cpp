/*
 * Rewrites a statement for the positional path in one pass: each ":name" becomes "?" and its
 * upper-cased name is recorded, while quoted texts and comments are copied unchanged. For example,
 * "ID = :id OR P = :Id" gives "ID = ? OR P = ?" with the names ID and ID.
 */
#include "db/SqlParams.h"

#include <cctype>

namespace db {
namespace {
bool IdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IdentChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}
}  // namespace

ParsedSql ParseNamedParams(std::string_view s) {
    ParsedSql out;
    out.sql.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\'' || c == '"') {
            // A doubled quote inside is part of the text; scanning on finds the real end.
            std::size_t j = i + 1;
            while (j < s.size() && s[j] != c) ++j;
            // An unclosed quote takes the rest of the text.
            j = (j < s.size()) ? j + 1 : j;
            out.sql.append(s.substr(i, j - i));
            i = j;
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            // A line comment runs up to the newline, which the next step copies like any other
            // character.
            std::size_t j = s.find('\n', i);
            j = (j == std::string_view::npos) ? s.size() : j;
            out.sql.append(s.substr(i, j - i));
            i = j;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            std::size_t j = s.find("*/", i + 2);
            j = (j == std::string_view::npos) ? s.size() : j + 2;
            out.sql.append(s.substr(i, j - i));
            i = j;
        } else if (c == ':' && i + 1 < s.size() && IdentStart(s[i + 1])) {
            std::size_t j = i + 1;
            while (j < s.size() && IdentChar(s[j])) ++j;
            std::string name(s.substr(i + 1, j - i - 1));
            for (auto& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            out.names.push_back(std::move(name));
            out.sql += '?';
            i = j;
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

}  // namespace db
