// engine, login: the login window's engine checks and login check, through the same class.
#include "cli/Cli.h"
#include "data/Globals.h"
#include "login/EngineCheck.h"
#include "login/LoginCheck.h"

#include <algorithm>
#include <iostream>
#include <ostream>

#include <termios.h>
#include <unistd.h>

namespace cli {
namespace {

// Carriage returns in a message become newlines, so a text that uses CR as a line break prints as
// separate lines; a newline always ends it.
void Print(std::ostream& err, const std::string& text) {
    std::string t = text;
    std::replace(t.begin(), t.end(), '\r', '\n');
    err << t << '\n';
}

// Flushes standard output and checks the stream, so a write that failed turns an otherwise
// successful command into kFailed.
int Written(Context& c) {
    c.out.flush();
    if (!c.out) {
        c.err << "Não foi possível escrever a saída.\n";
        return kFailed;
    }
    return kOk;
}

int Engine(Context& c) {
    const Options o(c.args, {});
    MainDatabase database;
    TEngineVersions v;
    try {
        v = ReadEngineVersions(database.Get());
    } catch (const std::exception& e) {
        Print(c.err, e.what());
        return kFailed;
    }
    c.out << "SERVIDOR\t" << v.servidor << "\nODS\t" << v.ods << "\nLOCAL\t" << v.local << '\n';
    const TEngineVerdict verdict = CheckEngines(v);
    // In this variant every verdict message goes to standard error as text, whatever its kind.
    for (const auto& m : verdict.messages) Print(c.err, m.text);
    const int written = Written(c);
    // encerra wins; otherwise the status is whether the output could be written.
    return verdict.encerra ? kFailed : written;
}

// As the login's fields hold it: letters in upper case (accented Latin-1 ones included), cut
// at the field's length in characters.
std::string AsTyped(const std::string& text, std::size_t maxChars) {
    // Works on UTF-8 bytes but counts characters: "joão" with a limit of 10 gives "JOÃO", and
    // "abcdefghijk" gives "ABCDEFGHIJ".
    std::string out;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size() && chars < maxChars; ++chars) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The sequence length comes from the lead byte: below 0x80 is one byte, 110xxxxx two,
        // 1110xxxx three, anything else four.
        std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
        // A sequence cut short at the end of the text is clamped to the bytes left, so the copy
        // never reads past the string.
        len = std::min(len, text.size() - i);
        if (b >= 'a' && b <= 'z') {
            out += static_cast<char>(b - 'a' + 'A');
        } else if (b == 0xC3 && len == 2) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            out += text[i];
            out += static_cast<char>(next >= 0xA0 && next <= 0xBE && next != 0xB7 ? next - 0x20 : next);
        } else {
            out += text.substr(i, len);
        }
        i += len;
    }
    return out;
}

bool ReadLine(std::string& value) {
    if (!std::getline(std::cin, value)) return false;
    // Drops a single trailing CR, so a password piped from a CRLF file does not carry it.
    if (!value.empty() && value.back() == '\r') value.pop_back();
    return true;
}

// The password from the option, standard input ("-") or a prompt without echo.
bool Password(const Options& o, Context& c, std::string& password) {
    // With "-" the first line of standard input is the password; if none can be read, the password
    // is empty, but the call still succeeds.
    if (o.Has("password")) {
        password = o.Value("password");
        if (password == "-" && !ReadLine(password)) password.clear();
        return true;
    }
    // Without a terminal there is no prompt and false is returned, which Login turns into a usage
    // error.
    if (!::isatty(STDIN_FILENO)) return false;
    termios old{};
    // Echo is switched off only when the terminal's settings could be read, and those same
    // settings are restored after the read, whether or not it succeeded.
    const bool echoOff = tcgetattr(STDIN_FILENO, &old) == 0;
    if (echoOff) {
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    // The prompt goes to standard error, leaving standard output for the login's result lines.
    c.err << "Senha: " << std::flush;
    const bool read = ReadLine(password);
    if (echoOff) tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    // With echo off the user's Enter was not shown, so a newline is written here.
    c.err << '\n';
    return read;
}

int Login(Context& c) {
    const Options o(c.args, {"user", "password", "branch", "date"});
    // The user must be given and non-empty; the password is only asked for after this.
    if (!o.Has("user") || o.Value("user").empty()) throw UsageError("falta --user");
    std::string password;
    if (!Password(o, c, password))
        throw UsageError("falta a senha: --password - lê a senha da primeira linha da entrada padrão");

    gSistema = "INT";
    MainDatabase database;
    // Each notice the check raises is printed on standard error at once, not held back.
    TLoginCheck check(database.Get(), {}, [&c](const Notice& n) { Print(c.err, n.text); });
    try {
        // Steps follow the window's own order: creation, the timer, then activation, before any
        // field is filled.
        check.FormCreate();
        check.Timer1Timer();
        if (!check.FormActivate()) return kFailed;
        // The user field takes 10 characters and the password field 8, upper-cased as the window's
        // fields hold them.
        check.Usuario.text = AsTyped(o.Value("user"), 10);
        check.Senha.text = AsTyped(password, 8);
        // User and password are checked before the branch and date fields are looked at, because
        // that check decides which of those fields stay enabled.
        if (!check.UsuarioExit2()) return kFailed;
        // The user's bound branch, the workstation's branch and the server's date leave
        // their fields disabled: the options do not replace them.
        if (o.Has("branch") && check.CodEmpresa.enabled && check.CodEmpresa.visible) {
            // Only digits and dots are kept, then the first two characters: "filial 03" gives
            // "03".
            std::string branch = o.Value("branch");
            branch.erase(std::remove_if(branch.begin(), branch.end(),
                                        [](char ch) { return !(ch >= '0' && ch <= '9') && ch != '.'; }),
                         branch.end());
            check.CodEmpresa.text = branch.substr(0, 2);
        }
        // Only the first 10 characters, the length of DD/MM/AAAA, are taken.
        if (o.Has("date") && check.DataMov.enabled) check.DataMov.text = o.Value("date").substr(0, 10);
    } catch (const std::exception& e) {
        Print(c.err, e.what());
        return kFailed;
    }
    // Called outside the try, so an exception from the OK step leaves Login instead of being
    // printed here.
    check.BtOkClick();
    if (check.Encerrado() || !check.Accepted()) return kFailed;
    c.out << "USUARIO\t" << gUsuario << "\nFILIAL\t" << gCodFilial << '\t' << check.BranchName(gCodFilial)
          << "\nEMPRESA\t" << gEmpresa << "\nDATA\t" << gDataMovimento << '\n';
    const int written = Written(c);
    // The result lines are printed even when a later step failed; StepFailed then sets the status,
    // and otherwise the write status decides.
    return check.StepFailed() ? kFailed : written;
}

}  // namespace

void RegisterLoginCommands(std::vector<Command>& into) {
    into.push_back({{"engine"}, "engine",
                    "as versões do Firebird que o login compara: SERVIDOR<TAB>versão, ODS<TAB>versão, "
                    "LOCAL<TAB>versão deste computador; sai com 1 quando o login encerraria o sistema",
                    Engine});
    into.push_back({{"login"}, "login --user USUARIO [--password SENHA|-] [--branch NN] [--date DD/MM/AAAA]",
                    "faz o login como a janela de senha: USUARIO, FILIAL<TAB>código<TAB>nome, EMPRESA e DATA; "
                    "sem --password pede a senha sem eco num terminal",
                    Login});
}

}  // namespace cli
