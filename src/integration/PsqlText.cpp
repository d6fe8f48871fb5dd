/*
 * Normalises PSQL source text by collapsing whitespace and dropping a leading AS. It also cuts a
 * statement down to the part that starts at an AS standing alone on its line.
 */
#include "integration/PsqlText.h"

namespace psql {

std::string Normalised(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    bool space = false;
    for (char ch : text) {
        if (ch == ' ' || ch == '\r' || ch == '\n' || ch == '\t') {
            // A run of whitespace becomes one space, with none at the start or end: "  a \r\n b "
            // gives "a b".
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += ch;
    }
    // Triggers are stored from AS on, procedures from after it.
    if (out.size() >= 3 && (out[0] == 'A' || out[0] == 'a') && (out[1] == 'S' || out[1] == 's') && out[2] == ' ')
        out.erase(0, 3);
    return out;
}

std::string StoredPart(const std::string& statement) {
    for (std::size_t at = statement.find("AS"); at != std::string::npos; at = statement.find("AS", at + 1)) {
        // Only an AS alone on its line counts; an AS inside a word, or at the text's very start,
        // is passed over.
        const bool lineStart = at > 0 && (statement[at - 1] == '\r' || statement[at - 1] == '\n');
        const bool lineEnd = at + 2 < statement.size() && (statement[at + 2] == '\r' || statement[at + 2] == '\n');
        if (lineStart && lineEnd) return statement.substr(at);
    }
    return statement;
}

}  // namespace psql
