// login: the login window's check, through the same class.
#include "cli/Cli.h"
#include "data/Globals.h"
#include "data/funcoes.h"
#include "log/LogArquivo.h"
#include "login/LoginCheck.h"
#include "web/VersaoSistemaController.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

namespace cli {
namespace {

// How long a refused login keeps its answer back: each try costs the time the login programs
// take, so passwords cannot be guessed at the speed of a loop.
constexpr std::chrono::seconds kEsperaLoginRecusado{2};

// Who tried, from where and when; never the password.
void RegistraLoginRecusado(const std::string& usuario) {
    const std::time_t agora = std::time(nullptr);
    std::tm t{};
    localtime_r(&agora, &t);
    TLogArquivo::getInstancia().LogWarning(
        "login", fmt::format("Login recusado: usuário \"{}\", estação \"{}\", em {:02}/{:02}/{:04} {:02}:{:02}:{:02}.",
                             usuario, LocalComputerName(), t.tm_mday, t.tm_mon + 1,
                             t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec));
    std::this_thread::sleep_for(kEsperaLoginRecusado);
}

// The password from the option, standard input ("-") or a prompt without echo; none when no
// terminal can be asked.
std::optional<std::string> Password(const Options& o, Context& c) {
    if (o.Has("password")) return SecretValue(c, o.Value("password"));
    return PromptSecret(c, "Senha: ");
}

int Login(Context& c) {
    const Options o(c.args, {"user", "password", "branch", "date"});
    o.Required("user");
    const auto password = Password(o, c);
    if (!password)
        throw UsageError("falta a senha: --password - lê a senha da primeira linha da entrada padrão");
    // Blanks, tabs and a CR around the name are no part of it, as around the password.
    const std::string usuario = LoginFieldText(TrimText(o.Value("user")), kUsuarioColumnWidth);
    // The login's messages are held back until the answer is known: a refusal is said only
    // after its pause.
    std::vector<Notice> notices;
    std::optional<std::string> error;
    const auto answer = [&](int status, bool refused) {
        if (refused) RegistraLoginRecusado(usuario);
        for (const Notice& n : notices) c.outcome.Add(n, false);
        if (error) c.outcome.Error(*error);
        return status;
    };

    gSistema = "INT";
    MainDatabase database;
    LoginLogic::Window window;
    // As the window's OK: the version registry for every user but ADMIN.
    window.registraVersao = [] { TVersaoSistemaModelController::getInstancia().RegistrarVersao(ProgramVersion(), gSistema); };
    LoginLogic check(database.Get(), window, [&notices](const Notice& n) { notices.push_back(n); });
    try {
        check.FormCreate();
        check.Timer1Timer();
        if (!check.FormActivate()) return answer(kFailed, false);
        check.Usuario.text = usuario;
        check.Senha.text = LoginFieldText(*password, 8);
        if (!check.UsuarioExit2()) return answer(kFailed, true);
        // The user's bound branch, the workstation's branch and the server's date leave
        // their fields disabled: the options do not replace them.
        if (o.Has("branch") && check.CodEmpresa.enabled && check.CodEmpresa.visible) {
            std::string branch = o.Value("branch");
            branch.erase(std::remove_if(branch.begin(), branch.end(),
                                        [](char ch) { return !(ch >= '0' && ch <= '9') && ch != '.'; }),
                         branch.end());
            check.CodEmpresa.text = branch.substr(0, 2);
        }
        if (o.Has("date") && check.DataMov.enabled) check.DataMov.text = o.Value("date").substr(0, 10);
    } catch (const std::exception& e) {
        error = e.what();
        return answer(kFailed, true);
    }
    check.BtOkClick();
    if (check.Encerrado() || !check.Accepted()) return answer(kFailed, true);
    answer(kOk, false);
    c.out << "USUARIO\t" << gUsuario << "\nFILIAL\t" << gCodFilial << '\t' << check.BranchName(gCodFilial)
          << "\nEMPRESA\t" << gEmpresa << "\nDATA\t" << gDataMovimento << '\n';
    return check.StepFailed() ? kFailed : kOk;
}

}  // namespace

void RegisterLoginCommand(std::vector<Command>& into) {
    into.push_back({{"login"}, "login --user USUARIO [--password SENHA|-] [--branch NN] [--date DD/MM/AAAA]",
                    "faz o login como a janela de senha: USUARIO, FILIAL<TAB>código<TAB>nome, EMPRESA e DATA; "
                    "sem --password pede a senha sem eco num terminal",
                    Login});
}

}  // namespace cli
