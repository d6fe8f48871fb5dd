#pragma once
// General routines shared by every window and toolkit: transactions with the shared
// descriptor, catalogue probes, lookups, small text and date routines.
#include "data/Outcome.h"
#include "data/uMessageUtil.h"
#include "db/Connection.h"
#include "db/Query.h"

#include <initializer_list>
#include <string>
#include <variant>

// The main window's connection, which some routines always use. Set once at start-up.
void SetMainConnection(db::Connection* connection);
db::Connection& MainConnection();  // throws when none is set
db::Connection* MainConnectionIfSet();

// Transactions with the shared descriptor, kept for callers that know them by name (every one
// passes identifier 1); the program's own work uses db::Transaction scopes.
void OpenTransaction(db::Connection& connection, int identifier);
void CommitTransaction(db::Connection& connection, int identifier);
void RollbackTransaction(db::Connection& connection, int identifier);

bool TableExists(db::Connection& connection, const std::string& table);
bool FieldExists(db::Connection& connection, const std::string& table, const std::string& column);
bool ProcedureExists(const std::string& procedure, db::Connection& connection);

// Empty text when no row; database errors come back as plain std::runtime_error.
void LookupValue(const std::string& table, const std::string& column, db::Connection& connection,
                 std::string& value, const std::string& condition);
bool IsManagerUser(db::Connection& connection, const std::string& user);
// Runs PALTERA_CONTEXTO on the main connection (callers check ProcedureExists first).
void SetDatabaseContext(const std::string& user, const std::string& branch,
                        const std::string& windowTitle);

// Spaces, tabs and line breaks cut from both ends.
std::string TrimText(const std::string& text);
// ASCII letters changed; catalogue names and SQL words are ASCII.
std::string UpperText(std::string text);
std::string LowerText(std::string text);
// Characters of UTF-8 text: a continuation byte belongs to the character it follows.
std::size_t Utf8Length(const std::string& text);
// The first `chars` characters of UTF-8 text, never cut inside one.
std::string Utf8Left(const std::string& text, std::size_t chars);

// Widths of the key columns that typed names are looked up in.
inline constexpr std::size_t kUsuarioColumnWidth = 10;  // CADUSUA.USUARIO
inline constexpr std::size_t kFilialColumnWidth = 2;    // CODEMPRESA
inline constexpr std::size_t kMaquinaColumnWidth = 20;  // IGFMAQUINA.MAQUINA
inline constexpr std::size_t kParametroColumnWidth = 50;  // PARADIV.ID_DESCRICAO
// A typed value that a column of `width` characters can hold: no wider, and every character has
// a place in the database's Windows-1252. No row holds any other, so it is looked up no further.
bool FitsColumn(const std::string& text, std::size_t width);

std::string PadZeros(const std::string& text, int width);
std::string DigitsOnly(const std::string& text);
// Throws std::invalid_argument when the replacement holds the searched text.
std::string ReplaceAllText(const std::string& text, const std::string& searched,
                           const std::string& replacement);
double RoundDecimal(double x, int decimals);
template <class T>
T IfThenValue(bool condition, const T& a, const T& b) {
    return condition ? a : b;
}
std::string LocalComputerName();

// A single-quoted SQL literal with inner quotes doubled.
std::string QuotedStr(const std::string& text);

struct SimpleDate {
    int year, month, day;
};
// Today, replaceable in tests.
void SetTodayForTests(const SimpleDate* today);
SimpleDate Today();

// Completes a "dd/mm/yyyy" mask text as typed (blanks where nothing was typed). A year cut
// short by a blank is reported to `outcome` as an invalid period.
std::string CompleteDate(const std::string& typed, Outcome& outcome);
// A valid "dd/mm/yyyy" date, or nothing.
bool ParseDate(const std::string& text, SimpleDate& out);

// One date field of a period, as the window gives it.
struct DateField {
    std::function<std::string()> text;
    std::function<void(const std::string&)> setText;
    std::function<bool()> enabled;
    FocusTarget focus;  // brings its tab page to the front, then focuses the field
};
// Completes both fields, then checks the one named by `which` ("Ini" or "Fim"). A refusal is
// reported to `outcome`, then the refused field gets the focus.
bool ValidatePeriod(DateField& initial, DateField& final, const std::string& initialLabel,
                    const std::string& which, const std::string& finalLabel, Outcome& outcome);

// Binds a window's queries to the connection it works on.
void BindConnection(std::initializer_list<db::Query*> queries, db::Connection& connection);
