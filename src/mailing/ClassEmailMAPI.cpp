/*
 * Turns a TMail record into MAPI-style descriptors, turns those into an xdg-email argument vector,
 * then runs that program with posix_spawn and waits for it. MontarMensagemMAPI only copies and
 * reshapes fields, and ArgumentosXdgEmail does the checking, so a refused recipient throws before
 * any process exists. EnviarMAPI writes the outcome into the record: Resultado is 26 while it runs
 * and stays so when it throws, then 0 or 2, with Situacao describing an abnormal end. The
 * originator and the recipients' names are built but never reach the argument vector.
 */
#include "mailing/ClassEmailMAPI.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr const char* kProgram = "xdg-email";

std::string WithoutLineBreaks(std::string s) {
    std::erase(s, '\r');
    std::erase(s, '\n');
    return s;
}

// Splits on "\n", drops one trailing "\r" per line and skips empty lines: "a\r\n\r\nb" gives a and
// b.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) out.push_back(std::move(line));
        start = end + 1;
    }
    return out;
}

// One mailbox address: no blanks or controls, one "@" with text on both sides; a leading "-"
// would be read as an option. The program puts the addresses into a mailto: link as they
// stand, so nothing that means something there ("?", "&", "#", "%", ",", ";", ":") may pass:
// "x@y.com?attach=/home/u/file" would attach a file of the user's.
bool IsAddress(const std::string& a) {
    const auto at = a.find('@');
    // Examples: "a@b" passes; "@b", "a@", "a@b@c", "-a@b" and "a b@c" fail; the control test also
    // rejects space (0x20) and DEL.
    return !a.empty() && a[0] != '-' && at != std::string::npos && at > 0 && at + 1 < a.size() &&
           a.find('@', at + 1) == std::string::npos && a.find_first_of("?&#%,;:\"<>()[]\\") == std::string::npos &&
           std::none_of(a.begin(), a.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; });
}

std::filesystem::path FindOnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    std::size_t start = 0;
    // An empty entry, and so an unset or empty PATH, is searched as "."; the first regular file
    // with execute permission wins, in PATH order.
    while (start <= dirs.size()) {
        auto end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::filesystem::path dir = end == start ? std::filesystem::path(".") : std::filesystem::path(dirs.substr(start, end - start));
        const auto candidate = dir / program;
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

}  // namespace

MapiMessage MontarMensagemMAPI(const TMail& mail) {
    MapiMessage m;
    if (!mail.Assunto.empty()) m.lpszSubject = mail.Assunto;
    if (!mail.Corpo.empty()) m.lpszNoteText = mail.Corpo;
    if (!mail.EmailRemetente.empty()) {
        MapiRecipDesc o;
        o.ulRecipClass = 0;
        // The display name falls back to the address and loses its line breaks; class 0 marks the
        // originator.
        o.lpszName = WithoutLineBreaks(mail.NomeRemetente.empty() ? mail.EmailRemetente : mail.NomeRemetente);
        o.lpszAddress = "SMTP:" + mail.EmailRemetente;
        m.lpOriginator = o;
    }
    for (const auto& line : Lines(mail.Destinatarios))
        m.lpRecips.push_back({1, mail.NomeDestinatario.empty() ? line : mail.NomeDestinatario, "SMTP:" + line});
    if (mail.Anexos)
        for (const auto& path : *mail.Anexos)
            m.lpFiles.push_back({0, 0, 0xFFFFFFFFu, path, std::filesystem::path(path).filename().string()});
    return m;
}

std::vector<std::string> ArgumentosXdgEmail(const MapiMessage& m) {
    std::vector<std::string> args{"--utf8"};
    // An empty subject or body is left out rather than passed as an empty option; "--utf8" always
    // comes first.
    if (!m.lpszSubject.empty()) args.insert(args.end(), {"--subject", m.lpszSubject});
    if (!m.lpszNoteText.empty()) args.insert(args.end(), {"--body", m.lpszNoteText});
    for (const auto& f : m.lpFiles) args.insert(args.end(), {"--attach", f.lpszPathName});
    for (const auto& r : m.lpRecips) {
        // Strips the "SMTP:" prefix that MontarMensagemMAPI adds; addresses are positional
        // arguments placed after every option.
        const std::string address = r.lpszAddress.rfind("SMTP:", 0) == 0 ? r.lpszAddress.substr(5) : r.lpszAddress;
        if (!IsAddress(address))
            throw std::runtime_error("Destinatário inválido para o programa de e-mail: \"" + address + "\".");
        args.push_back(address);
    }
    return args;
}

void EnviarMAPI(TMail& mail) {
    // Set before anything can throw, so an exception leaves 26 in the record.
    mail.Resultado = 26;
    const MapiMessage message = MontarMensagemMAPI(mail);
    const std::vector<std::string> args = ArgumentosXdgEmail(message);
    const std::filesystem::path program = FindOnPath(kProgram);
    if (program.empty())
        throw std::runtime_error(std::string("Não foi possível carregar o programa de e-mail (") + kProgram +
                                 " não encontrado).");
    std::vector<char*> argv;
    std::string name = kProgram;
    argv.push_back(name.data());
    // posix_spawn takes non-const char*, so the arguments are copied into strings this function
    // owns, alive until the spawn returns.
    std::vector<std::string> copies = args;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (const int rc = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ); rc != 0)
        throw std::runtime_error(std::string("Não foi possível iniciar o programa de e-mail: ") + std::strerror(rc) + ".");
    int status = 0;
    pid_t waited = 0;
    // Retried only when a signal interrupts the wait; any other failure leaves waited below zero.
    do waited = waitpid(pid, &status, 0);
    while (waited < 0 && errno == EINTR);
    // Only a normal exit with status 0 counts as sent; a signal, a nonzero status or a failed wait
    // all give 2.
    mail.Resultado = waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 2;
    // The caller keeps the one failure code; the log says what really happened.
    if (waited != pid)
        mail.Situacao = std::string("não pôde ser acompanhado: ") + std::strerror(errno);
    else if (WIFSIGNALED(status))
        mail.Situacao = "foi encerrado pelo sinal " + std::to_string(WTERMSIG(status)) + " (" +
                        (sigabbrev_np(WTERMSIG(status)) ? std::string("SIG") + sigabbrev_np(WTERMSIG(status)) : "?") + ")";
    else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        mail.Situacao = "terminou com o código " + std::to_string(WEXITSTATUS(status));
}
