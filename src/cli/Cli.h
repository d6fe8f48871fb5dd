#pragma once
// The command-line front end: the console's operations without a display, through the very
// same classes as the windows.
#include "data/Outcome.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace db {
class Connection;
}

namespace cli {

// Exit statuses.
inline constexpr int kOk = 0;
inline constexpr int kFailed = 1;
inline constexpr int kUsage = 2;

struct Context {
    std::vector<std::string> args;  // the command's own arguments (after the command words)
    std::ostream& out;              // data for scripts: UTF-8, TAB-separated, no header
    std::ostream& err;              // the console's Portuguese messages
    std::istream& in;               // standard input: secrets given as "-"
    Outcome outcome;                // what the operations report, printed on `err` as it comes
    int Finish() const;             // the exit status the outcome gives
};

// Prints one of the console's messages on `err` and ends the line: "\r" and "\r\n" (the
// suite's line breaks) become line breaks; control characters other than line feed and tab
// are written as visible escapes.
void PrintMessage(std::ostream& err, std::string_view text);

// A secret option's value: "-" reads the first line of standard input (throws a Portuguese
// message, `nothingRead`, when there is none); anything else is the value itself.
std::string SecretValue(Context& c, const std::string& value,
                        const char* nothingRead = "Nenhuma senha foi lida da entrada padrão.");
// The version this program records and reports.
std::string ProgramVersion();
// Standard input is the terminal: a person can be asked.
bool InteractiveInput(const Context& c);
// Asks for a secret without echo when standard input is the terminal; nothing otherwise.
std::optional<std::string> PromptSecret(Context& c, const std::string& prompt);

struct Command {
    std::vector<std::string> words;  // e.g. {"caminho", "set"}
    std::string synopsis;            // one usage line
    std::string help;                // what it does
    std::function<int(Context&)> run;
};

// The commands; each subsystem adds its own to this list.
std::vector<Command>& Commands();

// Runs the program with its arguments (argv[0] excluded). Whatever the command, the output is
// flushed and checked: a failed write is a failure with a message.
int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);
// The same, reading standard input from std::cin.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Standard output of the program: written straight to the descriptor, remembering why a write
// failed so the message can say it (a full disk, a closed pipe).
class FileOutput : public std::streambuf {
public:
    explicit FileOutput(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof buffer_); }
    ~FileOutput() override { sync(); }
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;
    int Error() const { return error_; }  // errno of the first failed write, 0 when none

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool Drain();
    int fd_;
    int error_ = 0;
    char buffer_[8192];
};

// Option parsing shared by the commands: "--name value" or "--name=value".
class Options {
public:
    // Throws UsageError for an unknown option, a missing value or a stray argument.
    Options(const std::vector<std::string>& args, const std::vector<std::string>& withValue,
            const std::vector<std::string>& flags = {});
    bool Has(const std::string& name) const;
    std::string Value(const std::string& name) const;
    // The value, or UsageError "falta --NAME" when the option is missing or empty.
    std::string Required(const std::string& name) const;

private:
    std::vector<std::pair<std::string, std::string>> values_;
};

// The words of a command that are neither options nor an option's value, in order; the options
// (with their values) go to `options`, for Options to read.
std::vector<std::string> PositionalArguments(const std::vector<std::string>& args,
                                             const std::vector<std::string>& withValue,
                                             std::vector<std::string>& options);

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The database of caminho.ini, opened as the console opens it and registered as the main
// connection for as long as the object lives.
class MainDatabase {
public:
    MainDatabase();
    ~MainDatabase();
    db::Connection& Get() { return *connection_; }

private:
    std::unique_ptr<db::Connection> connection_;
};

}  // namespace cli
