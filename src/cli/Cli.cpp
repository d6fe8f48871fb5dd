/*
 * Runs one command of the command-line tool: Run hands the arguments to RunCommand, then
 * CheckOutput flushes standard output and turns a failed write into a failure status. RunCommand
 * takes the common options before the command, picks the registered command with the longest
 * matching words, builds a Context from the remaining arguments and an Outcome that prints notices
 * to standard error, and swaps the dialog backend for one writing to standard error while the
 * command runs. Options parses a command's own arguments; MainDatabase opens the database named in
 * caminho.ini and is the main connection while it lives. FileOutput is a stream buffer over a file
 * descriptor that keeps the first write error for CheckOutput.
 */
#include "cli/Cli.h"
#include "cli/StopSignals.h"

#include "db/DbError.h"
#include "data/CaminhoIni.h"
#include "data/Globals.h"
#include "data/funcoes.h"
#include "data/uMessageUtil.h"
#include "db/Connection.h"
#include "platform/ProgramFolder.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ibase.h>
#include <iostream>
#include <istream>
#include <ostream>
#include <termios.h>
#include <unistd.h>

namespace cli {
namespace {

constexpr const char* kProgram = "quorvel-integ-cli";

// The help lists every registered command with its synopsis and help text.
void PrintUsage(std::ostream& s) {
    s << "uso: " << kProgram << " [--dir PASTA] COMANDO [opções]\n\n"
      << "Pasta do programa: --dir, senão a variável QUORVEL_DIR, senão a pasta do executável.\n"
      << "O banco de dados é o indicado no caminho.ini dessa pasta.\n\nComandos:\n";
    for (const auto& c : Commands()) s << "  " << c.synopsis << "\n      " << c.help << "\n";
    s << "\nUse " << kProgram << " COMANDO --help para a ajuda de um comando.\n";
}

// Messages of the general routines that show dialogs themselves go to standard error.
class CliDialogs : public IDialogBackend {
public:
    explicit CliDialogs(std::ostream& err) : err_(err) {}
    bool Show(const DialogRequest& r) override {
        PrintMessage(err_, r.text);
        // Information, warnings and errors are acknowledged with true, so a routine waiting for an
        // OK goes on.
        return r.kind != DialogKind::Confirmation;  // a question nobody answered is a no
    }

private:
    std::ostream& err_;
};

// Why a command that needs an error's remedy gets one: the engine's "Column unknown" on a
// database whose upgrade stopped half-way says nothing to the user.
bool MissingStructure(const std::exception& e) {
    // Only engine errors count; a query naming a column or table the database lacks yields one of
    // these two codes.
    const auto* engine = dynamic_cast<const db::DbError*>(&e);
    return engine && (engine->GdsCode() == isc_dsql_field_err || engine->GdsCode() == isc_dsql_relation_err);
}

const char* ErrnoText(int error) {
    switch (error) {
        case ENOSPC: return "não há espaço livre no dispositivo";
        case EIO: return "erro de entrada e saída";
        case EBADF: return "a saída padrão está fechada";
        case EFBIG: return "arquivo grande demais";
        case EDQUOT: return "cota de disco esgotada";
        // Any other code falls back to the C library's text.
        default: return std::strerror(error);
    }
}

// The output of every command is flushed and checked here.
int CheckOutput(std::ostream& out, std::ostream& err, int status) {
    out.flush();
    // A stream that is still good has written everything, so the command's own status stands.
    if (out) return status;
    int reason = 0;
    // The errno is known only when the stream's buffer is a FileOutput; otherwise the message is
    // given without a reason.
    if (const auto* file = dynamic_cast<const FileOutput*>(out.rdbuf())) reason = file->Error();
    // A reader that stopped early (| head) has all it wanted: not a failure.
    if (reason == EPIPE) return status;
    err << "Não foi possível gravar a saída do comando";
    if (reason) err << ": " << ErrnoText(reason);
    err << "." << std::endl;
    // A failed write turns even a successful command into a failure.
    return kFailed;
}

}  // namespace

void PrintMessage(std::ostream& err, std::string_view text) {
    // The suite's texts break lines with "\r" (or "\r\n"): on a terminal a bare one would
    // write the next line over the first.
    std::string lines;
    lines.reserve(text.size());
    // Example: "A\r\nB\rC" becomes "A\nB\nC"; a "\r\n" pair yields one newline, not two.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            lines += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            lines += text[i];
        }
    }
    // Control characters other than newline and tab are escaped, so a message cannot move the
    // cursor or change the terminal.
    err << platform::EscapeControlCharacters(lines, "\n\t") << std::endl;
}

bool FileOutput::Drain() {
    // Writes from pbase to pptr; a partial write advances p and the loop writes the rest.
    const char* p = pbase();
    while (p < pptr()) {
        const ssize_t n = ::write(fd_, p, static_cast<std::size_t>(pptr() - p));
        if (n < 0) {
            if (errno == EINTR) continue;
            // Only the first error is kept, so the reason reported is the one that started the
            // failure.
            if (!error_) error_ = errno;
            // The buffer is emptied even on failure: the unwritten bytes are dropped and later
            // output can still be tried.
            setp(buffer_, buffer_ + sizeof buffer_);
            return false;
        }
        p += n;
    }
    // All of buffer_ is free again for the next output.
    setp(buffer_, buffer_ + sizeof buffer_);
    return true;
}

FileOutput::int_type FileOutput::overflow(int_type c) {
    // Returning eof tells the stream the write failed, which sets its badbit; CheckOutput then
    // sees the stream as failed.
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

// A flush that cannot write returns -1, which also puts the stream in a failed state.
int FileOutput::sync() { return Drain() ? 0 : -1; }

std::string SecretValue(Context& c, const std::string& value, const char* nothingRead) {
    // Only "-" reads standard input; any other text is the secret itself.
    if (value != "-") return value;
    std::string line;
    // End of input with nothing read is an error; a last line without a newline is still used.
    if (!std::getline(c.in, line) && line.empty()) throw std::runtime_error(nothingRead);
    // A line ending in "\r\n" keeps no trailing carriage return.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// The program's version text: the windows' main sets gVersao; the command line, which has
// no such start-up, reports the same text.
std::string ProgramVersion() { return gVersao.empty() ? std::string("v.29.05vi0") : gVersao; }

// Prompts are only made on the real standard input when it is a terminal; a test stream or a pipe
// never prompts.
bool InteractiveInput(const Context& c) { return &c.in == &std::cin && ::isatty(STDIN_FILENO) == 1; }

std::optional<std::string> PromptSecret(Context& c, const std::string& prompt) {
    // nullopt means nobody could be asked, and callers then use their default.
    if (!InteractiveInput(c)) return std::nullopt;
    termios saved{};
    if (::tcgetattr(STDIN_FILENO, &saved) != 0) return std::nullopt;
    struct Restore {
        const termios& t;
        // Restores the saved terminal settings on every exit, including the throw below.
        ~Restore() { ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &t); }
    } restore{saved};
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // ECHO off hides the typed secret; ECHONL still echoes the newline, so the next output starts
    // on a new line.
    quiet.c_lflag |= ECHONL;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    // The prompt goes to standard error, keeping standard output for the command's result.
    c.err << prompt << std::flush;
    std::string line;
    // Reads std::cin directly; InteractiveInput has already made sure c.in is that stream.
    if (!std::getline(std::cin, line)) throw std::runtime_error("Nenhuma senha foi informada.");
    return line;
}

MainDatabase::MainDatabase() : connection_(std::make_unique<db::Connection>()) {
    const std::string folder = CaminhoIni::FilePath().parent_path().string();
    // Each missing setting gives a message pointing to caminho set before any connection is tried.
    switch (CaminhoIni::State()) {
        case CaminhoIni::FileState::Missing:
            throw std::runtime_error("Arquivo caminho.ini não encontrado em " + folder + ". Use o comando caminho set.");
        case CaminhoIni::FileState::NotAFile:
            throw std::runtime_error("Em " + folder + ", caminho.ini é uma pasta, não um arquivo. Remova ou renomeie "
                                     "a pasta e use o comando caminho set.");
        case CaminhoIni::FileState::File: break;
    }
    if (CaminhoIni::Read().caminho.empty())
        throw std::runtime_error("O arquivo " + CaminhoIni::FilePath().string() +
                                 " não informa o caminho do banco de dados (CAMINHO na seção DATABASEESTOQUE). "
                                 "Use o comando caminho set.");
    {
        // Our handlers go on top of the engine's once it has put them in place.
        const HoldStopSignals hold;
        // The connection is opened while the hold is in place; on failure the error is thrown
        // again with a leading explanation.
        try {
            connection_->Open(CaminhoIni::ConnectionSettings());
        } catch (const std::exception& e) {
            db::ThrowWrapped(e, std::string("Impossível conectar ao banco de dados pelo seguinte motivo: \n") +
                                     e.what());
        }
    }
    // Registered only after a successful open; the destructor clears it, so the connection is the
    // main one exactly for this object's lifetime.
    SetMainConnection(connection_.get());
}

MainDatabase::~MainDatabase() { SetMainConnection(nullptr); }

// Success unless the outcome recorded a failure.
int Context::Finish() const { return outcome.Failed() ? kFailed : kOk; }

Options::Options(const std::vector<std::string>& args, const std::vector<std::string>& withValue,
                 const std::vector<std::string>& flags) {
    auto known = [](const std::vector<std::string>& list, const std::string& n) {
        return std::find(list.begin(), list.end(), n) != list.end();
    };
    // Every argument must be an option; both "--name=value" and "--name value" give a value, but
    // only for names in withValue.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0) throw UsageError("argumento inesperado: " + a);
        std::string name = a.substr(2), value;
        const auto eq = name.find('=');
        const bool inlineValue = eq != std::string::npos;
        if (inlineValue) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (known(withValue, name)) {
            if (!inlineValue) {
                if (i + 1 >= args.size()) throw UsageError("falta o valor de --" + name);
                value = args[++i];
            }
        } else if (!known(flags, name) || inlineValue) {
            throw UsageError("opção desconhecida: --" + name);
        }
        // Repeats are kept in order and Value takes the last, so "--branch 1 --branch=02" yields
        // "02".
        values_.emplace_back(name, value);
    }
}

std::vector<std::string> PositionalArguments(const std::vector<std::string>& args,
                                             const std::vector<std::string>& withValue,
                                             std::vector<std::string>& options) {
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) == 0) {
            options.push_back(a);
            const bool known = std::find(withValue.begin(), withValue.end(), a.substr(2)) != withValue.end();
            // Example: {"x","--user","bob","y"} with "user" in withValue gives positional
            // {"x","y"} and options {"--user","bob"}.
            if (known && a.find('=') == std::string::npos && i + 1 < args.size()) options.push_back(args[++i]);
        } else {
            positional.push_back(a);
        }
    }
    return positional;
}

bool Options::Has(const std::string& name) const {
    return std::any_of(values_.begin(), values_.end(), [&](const auto& v) { return v.first == name; });
}

std::string Options::Value(const std::string& name) const {
    for (auto it = values_.rbegin(); it != values_.rend(); ++it)
        if (it->first == name) return it->second;
    return {};
}

std::string Options::Required(const std::string& name) const {
    // An empty value counts as missing: "--user=" fails just like no --user.
    if (!Has(name) || Value(name).empty()) throw UsageError("falta --" + name);
    return Value(name);
}

namespace {

int RunCommand(const std::vector<std::string>& argsIn, std::istream& in, std::ostream& out, std::ostream& err) {
    std::vector<std::string> args = argsIn;
    // Common options before the command.
    while (!args.empty() && args.front().rfind("--", 0) == 0) {
        const std::string a = args.front();
        if (a == "--help" || a == "-h") {
            PrintUsage(out);
            return kOk;
        }
        if (a == "--dir" || a.rfind("--dir=", 0) == 0) {
            std::string dir;
            if (a == "--dir") {
                if (args.size() < 2) {
                    err << "falta o valor de --dir\n";
                    PrintUsage(err);
                    return kUsage;
                }
                dir = args[1];
                args.erase(args.begin(), args.begin() + 2);
            } else {
                dir = a.substr(6);
                args.erase(args.begin());
            }
            // The folder must exist before it is set, so caminho.ini is never looked for in a
            // folder that is not there.
            if (!std::filesystem::is_directory(dir)) {
                err << "A pasta " << dir << " não existe.\n";
                return kFailed;
            }
            platform::SetProgramFolder(dir);
            continue;
        }
        err << "opção desconhecida: " << a << "\n";
        PrintUsage(err);
        return kUsage;
    }
    if (args.empty()) {
        PrintUsage(err);
        return kUsage;
    }

    // The longest command whose words begin the arguments.
    const Command* found = nullptr;
    // Example: with "caminho set" and "caminho show" registered, "caminho set --user x" matches
    // the two-word command and the Context gets only "--user x".
    for (const auto& c : Commands()) {
        if (c.words.size() <= args.size() &&
            std::equal(c.words.begin(), c.words.end(), args.begin()) &&
            (!found || c.words.size() > found->words.size()))
            found = &c;
    }
    if (!found) {
        err << "comando desconhecido: " << args.front() << "\n";
        PrintUsage(err);
        return kUsage;
    }
    Context ctx{std::vector<std::string>(args.begin() + static_cast<long>(found->words.size()), args.end()),
                out, err, in, Outcome([&err](const Notice& n) { PrintMessage(err, n.text); })};
    // --help anywhere among the command's arguments prints its help before any work or database
    // access.
    if (std::find(ctx.args.begin(), ctx.args.end(), "--help") != ctx.args.end()) {
        out << "uso: " << kProgram << " " << found->synopsis << "\n" << found->help << "\n";
        return kOk;
    }
    // The previous backend is reinstalled by Restore's destructor on every return and throw.
    auto previous = TMessageUtil::Install(std::make_shared<CliDialogs>(err));
    struct Restore {
        std::shared_ptr<IDialogBackend> p;
        ~Restore() { TMessageUtil::Install(p); }
    } restore{previous};
    // A stop asked for by a signal ends the work through the engine's error; the user is told
    // why instead of the engine's text.
    const auto stopped = [&] {
        err << StopMessage() << "\n";
        return kFailed;
    };
    try {
        const int status = found->run(ctx);
        // A stop recorded during the run replaces the command's status, unless the command has
        // taken the stop over itself.
        return StopSignal() && !StopLeftToCommand() ? stopped() : status;
    } catch (const UsageError& e) {
        err << e.what() << "\nuso: " << kProgram << " " << found->synopsis << "\n";
        // Usage errors exit with kUsage and repeat the command's synopsis.
        return kUsage;
    } catch (const std::exception& e) {
        if (StopSignal() && !StopLeftToCommand()) return stopped();
        PrintMessage(err, e.what());
        // The upgrade command is itself the remedy, so it gets no hint pointing to itself.
        if (MissingStructure(e) && found->words.front() != "upgrade")
            err << "A estrutura do banco de dados está incompleta: a atualização pode ter sido interrompida. "
                   "Execute a atualização abrindo a Configuração ou com o comando quorvel-integ-cli upgrade.\n";
        return kFailed;
    }
}

}  // namespace

int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    // Output is checked after every command, including help and usage failures.
    return CheckOutput(out, err, RunCommand(args, in, out, err));
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Secrets and other input are then read from the process's standard input.
    return Run(args, std::cin, out, err);
}

}  // namespace cli
