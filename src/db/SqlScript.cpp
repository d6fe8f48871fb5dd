/*
 * Splits a script into statements at the current terminator, which starts as ";" and changes
 * through SET TERM. Quoted texts and comments are copied into the current statement without being
 * searched for the terminator. Each statement is trimmed, kept with its comments and without its
 * terminator, and dropped when nothing but comments and blanks remains.
 */
#include "db/SqlScript.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <stdexcept>

namespace db {
namespace {

std::string Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

// The statement without the comments and blanks that lead it (empty when nothing else).
std::string WithoutLeadingComments(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        if (std::isspace(static_cast<unsigned char>(s[i]))) { ++i; continue; }
        // A line comment with no newline after it, or an unclosed block comment, means the
        // statement holds nothing but comment.
        if (s.compare(i, 2, "--") == 0) { i = s.find('\n', i); if (i == std::string::npos) return {}; continue; }
        if (s.compare(i, 2, "/*") == 0) { i = s.find("*/", i); if (i == std::string::npos) return {}; i += 2; continue; }
        return s.substr(i);
    }
    return {};
}

}  // namespace

std::vector<std::string> SplitSqlScript(std::string_view s) {
    // Matches the whole statement after its leading comments, in any case. "SET TERM ^" ended by
    // ";" makes "^" the terminator, and "SET TERM ;" ended by "^" switches back, so procedure
    // bodies keep their inner semicolons.
    static const std::regex setTerm(R"(^\s*SET\s+TERM\s+(\S+)\s*$)", std::regex::icase);
    std::vector<std::string> out;
    std::string term = ";";
    std::string current;
    std::size_t i = 0;
    auto flush = [&] {
        const std::string stmt = Trim(current);
        current.clear();
        const std::string bare = WithoutLeadingComments(stmt);
        if (bare.empty()) return;
        std::smatch m;
        // "SET TERM ^ ;": the statement holds the new terminator, ended by the old one.
        if (std::regex_match(bare, m, setTerm)) { term = m[1]; return; }
        out.push_back(stmt);
    };
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\'' || c == '"') {
            std::size_t j = i + 1;
            while (j < s.size() && s[j] != c) ++j;
            // Unlike the parameter parser, an unclosed quote stops the whole split.
            if (j >= s.size()) throw std::runtime_error("Texto entre aspas não terminado no script.");
            current.append(s.substr(i, j + 1 - i));
            i = j + 1;
        } else if (s.compare(i, 2, "--") == 0) {
            std::size_t j = s.find('\n', i);
            j = (j == std::string_view::npos) ? s.size() : j;
            current.append(s.substr(i, j - i));
            i = j;
        } else if (s.compare(i, 2, "/*") == 0) {
            std::size_t j = s.find("*/", i + 2);
            j = (j == std::string_view::npos) ? s.size() : j + 2;
            current.append(s.substr(i, j - i));
            i = j;
        } else if (s.compare(i, term.size(), term) == 0) {
            i += term.size();
            flush();
        } else {
            current += c;
            ++i;
        }
    }
    // The text after the last terminator still counts as a statement.
    flush();
    return out;
}

}  // namespace db
