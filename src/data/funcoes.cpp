/*
 * Shared helpers for data access and forms: a process-wide main connection and transaction
 * identifier, existence checks against the database system tables, ASCII case and UTF-8 length
 * helpers, decimal rounding, SQL quoting, and completion and validation of typed dd/mm/yyyy dates
 * against one program-wide clock. CompleteDate fills in a missing month, year or century from
 * Today(), ParseDate checks the result, and ValidatePeriod runs both on a pair of fields,
 * reporting problems through Outcome and focusing the offending field. SetMainConnection must be
 * called before MainConnection, SetDatabaseContext or anything else that uses the main connection.
 */
#include "data/funcoes.h"
#include "platform/Today.h"

#include "db/Transaction.h"
#include "platform/ComputerName.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fmt/format.h>
#include <stdexcept>

namespace {

// Not owned; MainConnection throws while it is null, and MainConnectionIfSet returns it as it is.
db::Connection* gMainConnection = nullptr;
// The shared transaction descriptor: only its identifier is observable here (isolation is
// always read-committed on our connections).
int gDescriptorId = 0;

// Blank means empty or made only of spaces, tabs, carriage returns or line feeds.
bool Blank(const std::string& s) { return TrimText(s).empty(); }

// 1-based substring as the date routines describe positions; out of range gives "".
std::string Chars(const std::string& s, std::size_t from, std::size_t to) {
    // Chars("abcdef", 4, 9) gives "def": an end past the last character is cut there, while a
    // start past the end or after the end gives "".
    if (from > s.size() || from > to) return {};
    return s.substr(from - 1, std::min(to, s.size()) - from + 1);
}

// "DATA INICIAL" becomes "Data inicial". Bytes of 0x80 and above belong to multi-byte UTF-8
// characters, so they are left alone to keep those characters intact.
std::string Capitalised(const std::string& label) {
    std::string out = label;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c < 0x80) out[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
    }
    return out;
}

// m must be 1 to 12, which ParseDate checks before calling. Gregorian leap rule: 1900 gives
// February 28 days, 2000 gives 29.
int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

}  // namespace

void SetMainConnection(db::Connection* connection) { gMainConnection = connection; }

// Trims spaces, tabs, CR and LF from both ends; text made only of these gives "".
std::string TrimText(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Only ASCII letters change; the UTF-8 bytes of accented letters pass through untouched.
std::string UpperText(std::string s) {
    for (auto& ch : s)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return s;
}

std::string LowerText(std::string s) {
    for (auto& ch : s)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return s;
}

db::Connection* MainConnectionIfSet() { return gMainConnection; }

db::Connection& MainConnection() {
    if (!gMainConnection) throw std::logic_error("Conexão principal não definida.");
    return *gMainConnection;
}

// An open transaction with the same identifier is kept as it is; otherwise the identifier is
// recorded and Begin is called.
void OpenTransaction(db::Connection& c, int id) {
    if (gDescriptorId == id && c.InTransaction()) return;
    gDescriptorId = id;
    db::Transaction::Begin(c);
}

// With no open transaction nothing happens, and the identifier is not recorded either.
void CommitTransaction(db::Connection& c, int id) {
    if (!c.InTransaction()) return;
    gDescriptorId = id;
    db::Transaction::CommitActive(c);
}

void RollbackTransaction(db::Connection& c, int id) {
    if (!c.InTransaction()) return;
    gDescriptorId = id;
    db::Transaction::RollbackActive(c);
}

// Counts the table's entries in the column catalog, so a table with no columns is not found; the
// name is upper-cased before the comparison.
bool TableExists(db::Connection& c, const std::string& table) {
    db::Query q(c);
    q.SetSql("Select Count(*) As Total From Rdb$Relation_Fields Where Rdb$Relation_Name = :PTabela");
    q.ParamByName("PTabela").SetString(UpperText(table));
    q.Open();
    return q.FieldByName("Total").AsInteger() > 0;
}

bool FieldExists(db::Connection& c, const std::string& table, const std::string& column) {
    db::Query q(c);
    q.SetSql("Select Count(*) As Total From Rdb$Relation_Fields Where Rdb$Relation_Name = :PTabela "
             "And Rdb$Field_Name = :PCampo");
    q.ParamByName("PTabela").SetString(UpperText(table));
    q.ParamByName("PCampo").SetString(UpperText(column));
    q.Open();
    return q.FieldByName("Total").AsInteger() > 0;
}

// Both sides are upper-cased, so letter case never matters; the name goes in as a quoted literal,
// not a parameter.
bool ProcedureExists(const std::string& procedure, db::Connection& c) {
    db::Query q(c);
    q.SetSql("select count(*) as existe from rdb$procedures where upper(rdb$procedure_name) = " +
             QuotedStr(UpperText(procedure)));
    q.Open();
    return q.FieldByName("existe").AsInteger() > 0;
}

// The result comes back through value: empty text when no row matches, otherwise the first row's
// column as text. Any error is rethrown as runtime_error with the same message.
void LookupValue(const std::string& table, const std::string& column, db::Connection& c,
                 std::string& value, const std::string& condition) {
    try {
        db::Query q(c);
        std::string sql = "    SELECT " + column + " " + "      FROM " + table + " ";
        if (!condition.empty()) sql += " WHERE " + condition;
        q.SetSql(sql);
        q.Open();
        value = q.Eof() ? std::string() : q.FieldByName(column).AsString();
    } catch (const std::exception& e) {
        throw std::runtime_error(e.what());
    }
}

// A user with no CADUSUA row reads as empty text, so that user is a manager only under one of the
// two built-in names.
bool IsManagerUser(db::Connection& c, const std::string& user) {
    std::string gerente;
    LookupValue("CADUSUA", "GERENTE", c, gerente, "USUARIO = " + QuotedStr(user));
    return gerente == "S" || user == "ADMIN" || user == "MESTRE";
}

// Goes through MainConnection, so it throws logic_error when none is set; the three values are
// embedded as quoted literals.
void SetDatabaseContext(const std::string& user, const std::string& branch,
                        const std::string& windowTitle) {
    MainConnection().ExecuteUnparsed(" execute procedure PALTERA_CONTEXTO(" + QuotedStr(user) + "," +
                                     QuotedStr(branch) + "," + QuotedStr(windowTitle) + ")");
}

// Trims, keeps the rightmost width characters, then pads zeros on the left: "  42 " with width 5
// gives "00042", "123456" with 4 gives "3456", and a negative width gives "".
std::string PadZeros(const std::string& text, int width) {
    std::string t = TrimText(text);
    const auto w = static_cast<std::size_t>(std::max(width, 0));
    if (t.size() > w) t = t.substr(t.size() - w);
    return std::string(w - t.size(), '0') + t;
}

std::string DigitsOnly(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c >= '0' && c <= '9') out += c;
    return out;
}

std::string ReplaceAllText(const std::string& text, const std::string& searched,
                           const std::string& replacement) {
    if (searched.empty()) return text;
    // Each search resumes at the start of the inserted replacement, so a replacement containing
    // the searched text would be found again without end; refusing it keeps the loop finite.
    // Matches the replacement forms with the text after it are replaced as well: "aabb" with "ab"
    // replaced by "a" gives "aa".
    if (replacement.find(searched) != std::string::npos)
        throw std::invalid_argument("A substituição não pode conter o texto procurado.");
    std::string out = text;
    for (auto pos = out.find(searched); pos != std::string::npos; pos = out.find(searched, pos))
        out.replace(pos, searched.size(), replacement);
    return out;
}

double RoundDecimal(double x, int decimals) {
    // Rounds the shortest decimal form of x, halves away from zero, as decimal formatting does.
    if (!std::isfinite(x) || decimals < 0) return x;
    char buf[400];
    // With no precision given, to_chars writes the shortest text that reads back as the same
    // double, so 2.675 appears as "2.675" with no binary noise digits.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::fixed);
    std::string digits(buf, res.ptr);
    auto point = digits.find('.');
    // No point means an integer, which needs no rounding.
    if (point == std::string::npos) return x;
    std::string frac = digits.substr(point + 1);
    const auto n = static_cast<std::size_t>(decimals);
    // Already within the requested places: returned unchanged.
    if (frac.size() <= n) return x;
    // Only the first dropped digit decides. For 2.675 to 2 places, kept is "267" and the dropped
    // '5' rounds it to "268", giving 2.68.
    const bool up = frac[n] >= '5';
    std::string kept = digits.substr(0, point) + frac.substr(0, n);  // all digits, no point
    if (up) {
        std::size_t i = kept.size();
        // Carry: trailing 9s turn to 0. When every digit was 9, a leading 1 is added, so 9.995 to
        // 2 places goes "999" to "1000", which reads as 10.00.
        while (i > 0) {
            if (kept[i - 1] == '9') { kept[i - 1] = '0'; --i; }
            else { ++kept[i - 1]; break; }
        }
        if (i == 0) kept.insert(0, "1");
    }
    // The point goes back n digits from the right; with 0 decimals the whole kept text is the
    // integer part.
    std::string text = kept.substr(0, kept.size() - n);
    if (n > 0) text += "." + kept.substr(kept.size() - n);
    const double v = std::stod(text);
    // The sign was set aside and is restored here, so halves round away from zero: -2.675 becomes
    // -2.68.
    return x < 0 ? -v : v;
}

std::string LocalComputerName() { return platform::ComputerName(); }

// Wraps in single quotes and doubles each one inside: it's becomes 'it''s'.
std::string QuotedStr(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

// One clock for the whole program: platform::Today, which the command line's --today sets too.
void SetTodayForTests(const SimpleDate* today) {
    // A null pointer hands platform::SetToday an empty optional instead of a date.
    if (!today) return platform::SetToday(std::nullopt);
    platform::SetToday(std::chrono::year{today->year} / std::chrono::month{static_cast<unsigned>(today->month)} /
                       std::chrono::day{static_cast<unsigned>(today->day)});
}

SimpleDate Today() {
    const auto d = platform::Today();
    return {static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
            static_cast<int>(static_cast<unsigned>(d.day()))};
}

// Works on 1-based positions of a dd/mm/yyyy text. A blank day returns the text unchanged, so the
// empty mask "  /  /    " survives.
std::string CompleteDate(const std::string& typed, Outcome& outcome) {
    const SimpleDate today = Today();
    std::string text = typed;
    // The year slot is read from the trimmed text, so with no year typed it comes out empty.
    const std::string yearPart = Chars(TrimText(text), 7, 10);
    if (Blank(yearPart)) {
        if (Blank(Chars(text, 1, 2))) return text;
        // Day and month present: only the current year is appended.
        if (!Blank(Chars(text, 4, 5))) {
            text = PadZeros(Chars(text, 1, 2), 2) + "/" + PadZeros(Chars(text, 4, 5), 2) + "/" +
                   std::to_string(today.year);
        } else {
            // Only a day present, as in "5/": "5" is padded to "05", then the current month and
            // year are added.
            const std::string day = Chars(text, 2, 2) == "/" ? Chars(text, 1, 1) : Chars(text, 1, 2);
            text = PadZeros(day, 2) + "/" + fmt::format("{:02}", today.month) + "/" +
                   fmt::format("{:04}", today.year);
        }
        if (Chars(text, 6, 6) != "/") text.insert(5, "/");
    }
    // A year of three characters gets the current year's first digit inserted in front of it.
    if (TrimText(yearPart).size() == 3) text.insert(6, std::to_string(today.year).substr(0, 1));
    // Spaces inside the year slot are removed, pulling its digits together.
    text = Chars(text, 1, 6) + ReplaceAllText(Chars(text, 7, 10), " ", "");
    // Something at positions 9 to 10 means a four-character year and ends completion; a lone
    // character there triggers the invalid-period warning, yet the text is still returned.
    if (!Blank(Chars(TrimText(text), 9, 10))) {
        if (TrimText(Chars(TrimText(text), 9, 10)).size() == 1)
            outcome.Add({DialogKind::MessageBox, "Período inválido.\r" + text, "Alerta", DialogIcon::Warning}, true);
        return text;
    }
    // Nothing at positions 7 to 8 means no year to extend.
    if (Blank(Chars(text, 7, 8))) return text;
    // Two-digit years belong to the current century.
    const std::string century = fmt::format("{:04}", today.year).substr(0, 2);
    // "05/03/24" becomes "05/03/" plus the current century's two digits plus "24".
    return Chars(text, 1, 6) + century + PadZeros(Chars(text, 7, 8), 2);
}

bool ParseDate(const std::string& text, SimpleDate& out) {
    // Accepts exactly dd/mm/yyyy. The digits are checked first so stoi cannot throw, then the day
    // must fit the month, so day 31 in month 04 fails.
    if (text.size() != 10 || text[2] != '/' || text[5] != '/') return false;
    for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u})
        if (text[i] < '0' || text[i] > '9') return false;
    const int d = std::stoi(text.substr(0, 2)), m = std::stoi(text.substr(3, 2)),
              y = std::stoi(text.substr(6, 4));
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
    out = {y, m, d};
    return true;
}

bool ValidatePeriod(DateField& ini, DateField& fim, const std::string& iniLabel,
                    const std::string& which, const std::string& fimLabel, Outcome& outcome) {
    // If either field is disabled, nothing is checked and the period passes.
    if (!ini.enabled() || !fim.enabled()) return true;
    const std::string iniName = Capitalised(iniLabel);
    const std::string fimName = Capitalised(fimLabel);
    // The field takes the focus once the notice has been seen.
    auto refuse = [&outcome](const std::string& message, DateField& field) {
        outcome.Add({DialogKind::MessageBox, message, "Alerta", DialogIcon::Warning}, true);
        if (field.focus) field.focus();
        return false;
    };
    // Both fields are completed and written back before parsing, even though only one is being
    // validated.
    ini.setText(CompleteDate(ini.text(), outcome));
    fim.setText(CompleteDate(fim.text(), outcome));
    SimpleDate a{}, b{};
    const bool iniValid = ParseDate(ini.text(), a);
    if (!iniValid) {
        // which names the field being validated, "Ini" or "Fim"; an invalid date in the other
        // field is not reported here.
        if (which != "Ini") return true;
        // The text equals the unchanged empty mask only when nothing was typed, so this tells a
        // blank field from a malformed one.
        return refuse(iniName + (ini.text() != "  /  /    " ? " inválida." : " não pode ficar em branco."), ini);
    }
    const bool fimValid = ParseDate(fim.text(), b);
    if (!fimValid) {
        if (which != "Fim") return true;
        return refuse(fimName + (fim.text() != "  /  /    " ? " inválida." : " não pode ficar em branco."), fim);
    }
    // Compares year, then month, then day, so an end earlier than the start is inverted while
    // equal dates pass.
    const bool inverted = std::tie(b.year, b.month, b.day) < std::tie(a.year, a.month, a.day);
    if (which == "Ini" && inverted)
        return refuse(iniName + " não pode ser maior que " + LowerText(fimName) + ".", ini);
    if (which == "Fim" && inverted)
        return refuse(fimName + " não pode ser menor que " + LowerText(iniName) + ".", fim);
    return true;
}

void BindConnection(std::initializer_list<db::Query*> queries, db::Connection& connection) {
    // Null entries in the list are skipped.
    for (db::Query* q : queries)
        if (q) q->SetConnection(connection);
}

// Counts code points by skipping continuation bytes (10xxxxxx): "ação" is 6 bytes and 4
// characters.
std::size_t Utf8Length(const std::string& text) {
    std::size_t n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// Fits when it has at most width characters and converts to Windows-1252; any exception from the
// conversion counts as not fitting.
bool FitsColumn(const std::string& text, std::size_t width) {
    if (Utf8Length(text) > width) return false;
    try {
        platform::Utf8ToWin1252(text);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

std::string Utf8Left(const std::string& text, std::size_t chars) {
    std::size_t i = 0;
    // Each step passes a lead byte and its continuation bytes, so no character is cut:
    // Utf8Left("ação", 2) gives "aç", 3 bytes.
    for (std::size_t n = 0; i < text.size() && n < chars; ++n) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return text.substr(0, i);
}
