// password change: the password-change window's check and save, through the same classes.
#include "cli/Cli.h"
#include "cli/CommandSupport.h"
#include "data/Globals.h"
#include "data/funcoes.h"
#include "login/LoginCheck.h"
#include "login/NovaSenhaCheck.h"

#include <optional>
#include <ostream>

namespace cli {
namespace {

// Used when the login check refuses without posting any notice of its own.
const char* const kAdminNaoAltera = "A senha do usuário ADMIN não é alterada por esta rotina.";

// Collects the current password, the new password and its confirmation. It then runs the login
// window's steps to prove the current password, checks the new one twice and saves it against the
// code that login matched.
int PasswordChange(Context& c) {
    const Options o(c.args, {"user", "password", "new-password"});
    const std::string user = o.Required("user");
    // Read before the new password, so with "-" on both the standard input gives the current
    // password first.
    const std::string atual = SecretOption(o, c, "password", "Senha atual: ");
    std::string nova, confirma;
    // A literal --new-password serves as both the new password and its confirmation, so the two
    // can never differ.
    if (o.Has("new-password") && o.Value("new-password") != "-") {
        nova = confirma = o.Value("new-password");
    } else if (o.Has("new-password")) {
        // Two reads in order: the new password, then the confirmation.
        nova = SecretValue(c, "-");
        confirma = SecretValue(c, "-");
    } else {
        const auto a = PromptSecret(c, "Nova senha: ");
        // The confirmation prompt appears only if the first prompt produced a value. A missing
        // value at either prompt is a usage error.
        const auto b = a ? PromptSecret(c, "Confirme a senha: ") : std::nullopt;
        if (!a || !b) throw UsageError("falta --new-password: - lê a nova senha e a confirmação da entrada padrão");
        nova = *a;
        confirma = *b;
    }

    // Set before the login logic runs, so the check acts for that system.
    gSistema = "INT";
    MainDatabase database;
    LoginLogic check(database.Get(), {}, [&c](const Notice& n) { c.outcome.Add(n, true); });
    // The window's lifecycle in its order: create, timer, then activate. A refused activation ends
    // the command.
    check.FormCreate();
    check.Timer1Timer();
    if (!check.FormActivate()) return kFailed;
    check.Usuario.text = LoginFieldText(TrimText(user), kUsuarioColumnWidth);
    check.Senha.text = LoginFieldText(atual, 8);
    // Runs the login check with the two fields filled in. The code it matched becomes CheckedCode.
    if (!check.Image1Click()) {
        // The outcome is inspected first, so a refusal that already posted its own notice is not
        // overwritten.
        if (!c.outcome.Failed()) c.outcome.Error(kAdminNaoAltera);  // the login keeps ADMIN out silently
        return kFailed;
    }
    // What a field could never hold is refused as typed, before the fields' upper case and cut.
    if (const auto r = NovaSenhaCheck::Check(nova, confirma); r && r->text != NovaSenhaCheck::kDiferente) {
        c.outcome.Warning(r->text);
        return kFailed;
    }
    // Both entries are normalised before the second check. That check also rejects a mismatch that
    // is left after normalising.
    nova = NovaSenhaCheck::FieldText(nova);
    confirma = NovaSenhaCheck::FieldText(confirma);
    if (const auto r = NovaSenhaCheck::Check(nova, confirma)) {
        c.outcome.Warning(r->text);
        return kFailed;
    }
    try {
        // Written only while the code the current password matched is still stored.
        const std::string codigo = check.CheckedCode();
        // A save exception becomes a warning and kFailed.
        NovaSenhaCheck::Save(database.Get(), check.Usuario.text, nova, &codigo);
    } catch (const std::exception& e) {
        c.outcome.Warning(e.what());
        return kFailed;
    }
    return kOk;
}

}  // namespace

void RegisterPasswordCommands(std::vector<Command>& into) {
    into.push_back({{"password", "change"}, "password change --user USUARIO [--password SENHA|-] [--new-password NOVA|-]",
                    "troca a senha do usuário como a janela Altera Senha; com -, a entrada padrão dá a senha atual "
                    "e depois a nova senha e a confirmação, uma por linha",
                    PasswordChange});
}

}  // namespace cli
